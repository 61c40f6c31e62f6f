// difLocEmerg: the local emergence operator. It treats the three converted values of a pixel as
// one colour and measures, over each pixel's neighbourhood, four mean Euclidean distances: from
// the reference centre colour to the reference neighbours (meanRefRef) and to the compared
// neighbours (meanRefCmp), and from the compared centre to both (meanCmpRef, meanCmpCmp):
//
//   D = max(|meanRefRef - meanRefCmp|, |meanCmpRef - meanCmpCmp|)
//   value = 255 * (1 - D / (max4 - min4))        (max4, min4: extremes of the four means)
//
// 255 where D is 0: the two images agree as seen from both centres.
#ifndef MIRDASK_DIFLOCEMERG_H
#define MIRDASK_DIFLOCEMERG_H

#include "borders.h"
#include "conversion.h"
#include "dif.h"

class difLocEmerg : public dif {
 public:
  difLocEmerg(ImageLayer<unsigned char>& ref, ImageLayer<unsigned char>& cmp, Conversion& conversion, Neighbour neighbourhood);
  ~difLocEmerg() override;
  void compute() override;
  ImageLayer<float> result() override;
  // Sets the four means for the pixel on which both iterators stand (the inside test is made on
  // the compared image's iterator). Leaves the neighbourhood's cursor past its last entry.
  void emergence(ImlBorder<float>::Iterator& refIt, ImlBorder<float>::Iterator& cmpIt);

 private:
  ImlBorder<float> ref;
  ImlBorder<float> cmp;
  ImageLayer<float> resultImage;
  Neighbour neighbourhood;
  float meanRefRef = 0;
  float meanRefCmp = 0;
  float meanCmpRef = 0;
  float meanCmpCmp = 0;
};

#endif
