// difLocLum: the local luminance operator. It compares layer 0 of the two converted images (the
// lightness-like channel) through the means m1, m2 of that channel over each pixel's
// neighbourhood, on a logarithmic scale relative to the spread of every value met there:
//
//   value = 255 * (1 - |ln m1 - ln m2| / (ln hi - ln lo))
//
// lo and hi being the smallest and largest value of both neighbourhoods; 255 where m1 == m2.
#ifndef MIRDASK_DIFLOCLUM_H
#define MIRDASK_DIFLOCLUM_H

#include "borders.h"
#include "conversion.h"
#include "dif.h"

class difLocLum : public dif {
 public:
  difLocLum(ImageLayer<unsigned char>& ref, ImageLayer<unsigned char>& cmp, Conversion& conv, Neighbour neighbourhood);
  ~difLocLum() override;
  void compute() override;
  ImageLayer<float> result() override;

 private:
  LBorder<float> refLum;
  LBorder<float> cmpLum;
  ImageLayer<float> resultImage;
  Neighbour neighbourhood;
};

#endif
