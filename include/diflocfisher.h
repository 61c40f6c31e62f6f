// difLocFisher: the Fisher operator. Over each pixel's neighbourhood it sets the squared distance
// of the two images' mean colours against their colour variances (summed over the three channels,
// divided by the inside count n):
//
//   F = n (d0^2 + d1^2 + d2^2) / (V1 + V2)    when V1 >= T or V2 >= T
//   F = |d0| + |d1| + |d2|                    when both are below the threshold T
//
// d_l being the difference of the channel means. The value is 255 (1 - F): 255 where the mean
// colours agree, below 0 wherever F > 1 (clamped only when the map is written).
#ifndef MIRDASK_DIFLOCFISHER_H
#define MIRDASK_DIFLOCFISHER_H

#include "borders.h"
#include "conversion.h"
#include "dif.h"
#include "samples.h"

class difLocFisher : public dif {
 public:
  difLocFisher(ImageLayer<unsigned char>& ref, ImageLayer<unsigned char>& cmp, Conversion& conv, Neighbour neighbourhood,
               float varianceThreshold);
  ~difLocFisher() override;
  void compute() override;
  ImageLayer<float> result() override;
  // The criterion F at the pixel on which both iterators stand.
  float fisher(ImlBorder<float>::Iterator& refIt, ImlBorder<float>::Iterator& cmpIt);

 private:
  ImlBorder<float> ref;
  ImlBorder<float> cmp;
  ImageLayer<float> resultImage;
  Neighbour neighbourhood;
  float varianceThreshold;
  NeighbourSamples samples;
};

#endif
