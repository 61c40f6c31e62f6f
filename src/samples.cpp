#include "samples.h"

void NeighbourSamples::reserve(int entries) {
  stride = entries > 0 ? entries : 0;
  samples.assign(6 * static_cast<std::size_t>(stride), 0.0f);
  deviations.assign(6 * static_cast<std::size_t>(stride), 0.0f);
}

void NeighbourSamples::gather(ImlBorder<float>::Iterator& refIt, ImlBorder<float>::Iterator& cmpIt,
                              Neighbour& neighbourhood) {
  if (neighbourhood.size() > stride) reserve(neighbourhood.size());
  float sums[6] = {};
  count = 0;
  for (neighbourhood.current = 0; neighbourhood.current < neighbourhood.size(); ++neighbourhood.current) {
    if (!cmpIt.valid(neighbourhood)) continue;
    LPixel<float> p = refIt.fastGet(neighbourhood);
    LPixel<float> q = cmpIt.fastGet(neighbourhood);
    for (int k = 0; k < 3; ++k) {
      samples[k * stride + count] = p[k];
      samples[(3 + k) * stride + count] = q[k];
      sums[k] += p[k];
      sums[3 + k] += q[k];
    }
    ++count;
  }
  for (int k = 0; k < 3; ++k) {
    refMean[k] = sums[k] / count;
    cmpMean[k] = sums[3 + k] / count;
  }
  for (int row = 0; row < 6; ++row) {
    const float mean = row < 3 ? refMean[row] : cmpMean[row - 3];
    for (int i = 0; i < count; ++i) deviations[row * stride + i] = samples[row * stride + i] - mean;
  }
}
