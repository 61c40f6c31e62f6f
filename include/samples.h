// The colours of two images at the inside neighbours of one pixel: six channels, reference 0..2
// then compared 0..2, sample i being the i-th inside neighbour in entry order. The correlation
// and Fisher operators read them twice, for the channel means and then for the deviations from
// them, either straight from the planes (the row walk) or from samples gathered through the
// image iterators (their per-pixel members).
#ifndef MIRDASK_SAMPLES_H
#define MIRDASK_SAMPLES_H

#include <vector>

#include "borders.h"
#include "lanes.h"

// The samples of P::size consecutive pixels as the row walk finds them: channel c of sample i
// is the element index + offsets[i] of planes[c].
template <class P>
struct PlaneSamples {
  const float* const* planes;
  int index;
  const int* offsets;

  MIRDASK_LANES_INLINE typename P::F get(int channel, int i) const { return P::load(planes[channel] + index + offsets[i]); }
};

// The samples of one pixel read through the iterators. The storage is made once for a
// neighbourhood and reused at every pixel.
class NeighbourSamples {
 public:
  // Room for the samples of a neighbourhood of `entries` entries.
  void reserve(int entries);

  // Reads layers 0, 1, 2 of both images at every entry whose neighbour lies inside the compared
  // image (the test made on cmpIt), in entry order; leaves the cursor past the last entry.
  void gather(ImlBorder<float>::Iterator& refIt, ImlBorder<float>::Iterator& cmpIt, Neighbour& neighbourhood);

  int count = 0;  // inside neighbours
  float get(int channel, int i) const { return samples[static_cast<std::size_t>(channel) * stride + i]; }

 private:
  int stride = 0;
  std::vector<float> samples;  // six rows of `stride`: reference channels 0..2, compared 0..2
};

// mean[c] = (the sum of channel c over the n samples, in sample order) / n, in single precision.
template <class P, class Samples>
MIRDASK_LANES_INLINE void channelMeans(const Samples& samples, int n, typename P::F mean[6]) {
  MIRDASK_LANES_UNROLL
  for (int c = 0; c < 6; ++c) mean[c] = P::splat(0.0f);
  for (int i = 0; i < n; ++i)
    MIRDASK_LANES_UNROLL
    for (int c = 0; c < 6; ++c) mean[c] += samples.get(c, i);
  MIRDASK_LANES_UNROLL
  for (int c = 0; c < 6; ++c) mean[c] = mean[c] / static_cast<float>(n);
}

#endif
