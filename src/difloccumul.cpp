#include "difloccumul.h"

#include <cmath>
#include <iostream>

// lum, the first member built, refuses images of different sizes before anything is converted.
difLocCumul::difLocCumul(ImageLayer<unsigned char>& ref, ImageLayer<unsigned char>& cmp, Conversion& conv,
                         Neighbour neighbourhood, float lumWeight, float chroWeight, float emergWeight, float corrWeight,
                         bool useCont, float corrThreshold, float contAlpha)
    : lum(ref, cmp, conv, neighbourhood),
      lumWeight(lumWeight),
      chro(ref, cmp, conv, neighbourhood),
      chroWeight(chroWeight),
      emerg(ref, cmp, conv, neighbourhood),
      emergWeight(emergWeight),
      corr(ref, cmp, conv, neighbourhood, corrThreshold),
      corrWeight(corrWeight),
      cont(ref, cmp, conv, neighbourhood, contAlpha),
      useCont(useCont),
      resultImage(ref.width(), ref.height(), 1),
      gridWidth(ref.width()),
      gridHeight(ref.height()) {
  name = "cumulated differences";
}

difLocCumul::~difLocCumul() {}

ImageLayer<float> difLocCumul::result() { return resultImage; }

namespace {

// Whether a layer of the result still holds the images' grid. A caller may have resized, bordered
// or freed its storage through a copy of the result.
bool holdsGrid(const Layer<float>& layer, int w, int h) {
  return layer.width() == w && layer.height() == h && layer.size() == w * h;
}

}  // namespace

void difLocCumul::compute() {
  // Layers 1 to 4, the maps of an earlier compute, are what the sum reads, pixel by pixel on the
  // images' grid. One that no longer holds that grid is refused here, before any member runs, so
  // that the failure leaves the result as the caller left it. The first compute finds only layer 0.
  for (int l = 1; l <= 4 && l < resultImage.layers(); ++l)
    assume(holdsGrid(resultImage[l], gridWidth, gridHeight), "difLocCumul : a layer it combines no longer has the images' size");
  // Layer 0 is only written: if it lost the grid, it gets a new layer of it.
  if (!holdsGrid(resultImage[0], gridWidth, gridHeight)) resultImage[0] = Layer<float>(gridWidth, gridHeight);
  // The stand-in for a map not computed holds 0, so that its zero weight keeps it out of the sum.
  Layer<float> placeholder(gridWidth, gridHeight);
  for (int i = 0; i < placeholder.size(); ++i) (*placeholder)[i] = 0.0f;
  const std::pair<dif*, float> weighted[] = {{&lum, lumWeight}, {&chro, chroWeight}, {&emerg, emergWeight}, {&corr, corrWeight}};
  for (const auto& [op, weight] : weighted) {
    if (weight == 0) {
      resultImage.addLayer(placeholder);
      continue;
    }
    op->compute();
    resultImage.addLayer(op->result()[0]);
  }
  if (useCont) {
    cont.compute();
    resultImage.addLayer(cont.result()[0]);
  } else {
    resultImage.addLayer(placeholder);
  }

  std::cout << name << std::endl;
  const float total = lumWeight + chroWeight + emergWeight + corrWeight;
  const int n = resultImage.size();
  float largest = 0;
  ImageLayer<float>::Iterator it(resultImage);
  for (int remaining = n - 1; remaining >= 0; --remaining, ++it) {
    printProgress(remaining, n);
    LPixel<float> p = it.get();
    const float sum = lumWeight * p[1] * p[1] + chroWeight * p[2] * p[2] + emergWeight * p[3] * p[3] + corrWeight * p[4] * p[4];
    const float c = std::sqrt(sum / total);
    p[0] = c;
    if (c > largest) largest = c;
  }
  // A map whose largest value is 0 stays 0 (no 0 / 0).
  const float scale = largest > 0 ? 255.0f / largest : 0.0f;
  for (it.reset(); it; ++it) {
    LPixel<float> p = it.get();
    p[0] = scale * p[0];
  }
}
