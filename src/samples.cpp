/*
 * Copies reference and compared pixel values over a neighbourhood into one flat array of six rows.
 * The rows are three channels per image, each stride entries long.
 */
#include "samples.h"

void NeighbourSamples::reserve(int entries) {
  stride = entries > 0 ? entries : 0;
  samples.assign(6 * static_cast<std::size_t>(stride), 0.0f);
}

void NeighbourSamples::gather(ImlBorder<float>::Iterator& refIt, ImlBorder<float>::Iterator& cmpIt,
                              Neighbour& neighbourhood) {
  if (neighbourhood.size() > stride) reserve(neighbourhood.size());
  count = 0;
  for (neighbourhood.current = 0; neighbourhood.current < neighbourhood.size(); ++neighbourhood.current) {
    // Offsets that the compared iterator rejects are skipped, so count can end below the
    // neighbourhood size.
    if (!cmpIt.valid(neighbourhood)) continue;
    LPixel<float> p = refIt.fastGet(neighbourhood);
    LPixel<float> q = cmpIt.fastGet(neighbourhood);
    for (int k = 0; k < 3; ++k) {
      samples[static_cast<std::size_t>(k) * stride + count] = p[k];
      samples[static_cast<std::size_t>(3 + k) * stride + count] = q[k];
    }
    ++count;
  }
}
