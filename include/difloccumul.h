// difLocCumul: the weighted combination of four neighbourhood operators. At every pixel it takes
// the weighted quadratic mean of the luminance, chrominance, emergence and correlation maps,
//
//   c = sqrt((wLum p1^2 + wChro p2^2 + wEmerg p3^2 + wCorr p4^2) / (wLum + wChro + wEmerg + wCorr))
//
// and rescales the whole map so that its largest value is 255. The contour operator is carried
// along and run on request; its map is handed out beside the others and does not enter c.
// A weight of exactly 0 leaves its operator unrun.
//
// Layers of the result: 0 the combined map, 1 luminance, 2 chrominance, 3 emergence,
// 4 correlation, 5 contour (a layer of zeros for every operator not run). Layers 1 to 5 share the
// storage of the maps the members hand out. Each compute appends five more such layers and
// combines layers 1 to 4 again, pixel by pixel over the images' grid, with any values a caller
// changed there through a copy of the result; one of them that no longer holds that grid fails a
// check before any member runs, so that compute prints nothing and leaves the result as it was.
// Layer 0 keeps its storage as long as it holds the grid, and gets a new layer of it otherwise.
#ifndef MIRDASK_DIFLOCCUMUL_H
#define MIRDASK_DIFLOCCUMUL_H

#include "difloccont.h"
#include "difloccorr.h"
#include "diflocchro.h"
#include "diflocemerg.h"
#include "difloclum.h"

class difLocCumul : public dif {
 public:
  difLocCumul(ImageLayer<unsigned char>& ref, ImageLayer<unsigned char>& cmp, Conversion& conv, Neighbour neighbourhood,
              float lumWeight, float chroWeight, float emergWeight, float corrWeight, bool useCont, float corrThreshold,
              float contAlpha);
  ~difLocCumul() override;
  void compute() override;
  ImageLayer<float> result() override;

 private:
  difLocLum lum;
  float lumWeight;
  difLocChro chro;
  float chroWeight;
  difLocEmerg emerg;
  float emergWeight;
  difLocCorr corr;
  float corrWeight;
  difLocCont cont;
  bool useCont;
  ImageLayer<float> resultImage;
  // The grid of the images, which the members compute on, kept for the stand-in layers and the sum.
  int gridWidth;
  int gridHeight;
};

#endif
