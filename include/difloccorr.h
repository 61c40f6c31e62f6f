// difLocCorr: the local correlation operator. Over each pixel's neighbourhood it takes the colours
// of both converted images as two series of three-channel samples and computes the absolute
// correlation coefficient pooled over the channels (k = 0, 1, 2; sums over the inside samples):
//
//   V1 = sum_k SA_k / N,  V2 = sum_k SB_k / N      (SA_k, SB_k: squared deviations per channel)
//   rho = |sum_k P_k / N| / (sqrt(V1) * sqrt(V2))  (P_k: products of the two deviations)
//
// against the variance threshold T:   V2 < T   V2 = T   V2 > T
//                             V1 < T     1        rho      0
//                             V1 = T    rho       rho      0
//                             V1 > T     0         0      rho
// The value is 255 * that coefficient.
#ifndef MIRDASK_DIFLOCCORR_H
#define MIRDASK_DIFLOCCORR_H

#include "borders.h"
#include "conversion.h"
#include "dif.h"
#include "samples.h"

class difLocCorr : public dif {
 public:
  difLocCorr(ImageLayer<unsigned char>& ref, ImageLayer<unsigned char>& cmp, Conversion& conversion, Neighbour neighbourhood,
             float varianceThreshold);
  ~difLocCorr() override;
  void compute() override;
  ImageLayer<float> result() override;
  // The coefficient (0 to 1) at the pixel on which both iterators stand.
  float correlation(ImlBorder<float>::Iterator& refIt, ImlBorder<float>::Iterator& cmpIt);

 private:
  ImlBorder<float> ref;
  ImlBorder<float> cmp;
  ImageLayer<float> resultImage;
  Neighbour neighbourhood;
  float varianceThreshold;
  NeighbourSamples samples;
};

#endif
