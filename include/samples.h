// The colours of two images at the inside neighbours of one pixel, with their means and their
// deviations from the means: the statistics that the correlation and Fisher operators share.
// The storage is made once for a neighbourhood and reused at every pixel.
#ifndef MIRDASK_SAMPLES_H
#define MIRDASK_SAMPLES_H

#include <vector>

#include "borders.h"

class NeighbourSamples {
 public:
  // Room for the samples of a neighbourhood of `entries` entries.
  void reserve(int entries);

  // Reads layers 0, 1, 2 of both images at every entry whose neighbour lies inside the compared
  // image (the test made on cmpIt), in entry order; leaves the cursor past the last entry. Then
  // the per-channel means (sums / count) and the deviations from them, all in single precision.
  void gather(ImlBorder<float>::Iterator& refIt, ImlBorder<float>::Iterator& cmpIt, Neighbour& neighbourhood);

  int count = 0;        // inside neighbours
  float refMean[3] = {};
  float cmpMean[3] = {};
  // Deviation of sample i of channel k: ref(k)[i] - refMean[k], cmp(k)[i] - cmpMean[k]. Pointers,
  // not element references: a neighbourhood without entries has no storage to index.
  const float* refDeviation(int k) const { return deviations.data() + k * stride; }
  const float* cmpDeviation(int k) const { return deviations.data() + (3 + k) * stride; }

 private:
  int stride = 0;
  std::vector<float> samples;     // six rows of `stride`: reference channels 0..2, compared 0..2
  std::vector<float> deviations;  // the same layout
};

#endif
