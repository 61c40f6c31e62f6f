// difLocCont: the contour operator. Both converted images become gradient-magnitude maps (scaled
// to 0..255 by the edge filter), compared point by point without a neighbourhood:
//
//   value = 255                                 where a == b
//   value = 255 * (1 - |a - b| / (a + b))       elsewhere
//
// The costly work (conversions and edge filtering) is done, timed and announced by the
// constructor; compute prints only the progress figures.
#ifndef MIRDASK_DIFLOCCONT_H
#define MIRDASK_DIFLOCCONT_H

#include "conversion.h"
#include "dif.h"

class difLocCont : public dif {
 public:
  difLocCont(ImageLayer<unsigned char>& ref, ImageLayer<unsigned char>& cmp, Conversion& conversion, Neighbour neighbourhood,
             float alpha);
  ~difLocCont() override;
  void compute() override;
  ImageLayer<float> result() override;

 private:
  Layer<float> refEdges;
  Layer<float> cmpEdges;
  ImageLayer<float> resultImage;
};

#endif
