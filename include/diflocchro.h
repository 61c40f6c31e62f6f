// difLocChro: the local chrominance operator. It compares the chromatic channels, layers 1 and 2
// of the two converted images: over each pixel's neighbourhood, the differences d1, d2 of the
// channel means (reference minus compared) against the ranges r1, r2 of each channel over both
// images' samples:
//
//   value = 255 * (1 - sqrt((d1^2 + d2^2) / (r1^2 + r2^2)))
//
// 255 where both mean differences are 0.
#ifndef MIRDASK_DIFLOCCHRO_H
#define MIRDASK_DIFLOCCHRO_H

#include "borders.h"
#include "conversion.h"
#include "dif.h"

class difLocChro : public dif {
 public:
  difLocChro(ImageLayer<unsigned char>& ref, ImageLayer<unsigned char>& cmp, Conversion& conversion, Neighbour neighbourhood);
  ~difLocChro() override;
  void compute() override;
  ImageLayer<float> result() override;

 private:
  LBorder<float> refChroma1;
  LBorder<float> cmpChroma1;
  LBorder<float> refChroma2;
  LBorder<float> cmpChroma2;
  ImageLayer<float> resultImage;
  Neighbour neighbourhood;
};

#endif
