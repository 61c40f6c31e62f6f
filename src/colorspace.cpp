#include "colorspace.h"

#include <cstdlib>
#include <ctime>
#include <iostream>

#include "timing.h"

namespace {

// Whether the image has three layers that each hold width x height pixels, the planes that the
// pixel loop reads (a layer of another size, or one whose storage was released, would be read past
// its end).
bool hasThreeWholeLayers(const ImageLayer<unsigned char>& image) {
  if (image.layers() != 3) return false;
  const int w = image.width(), h = image.height();
  for (int k = 0; k < 3; ++k) {
    const Layer<unsigned char> layer = image.getLayer(k);
    if (layer.width() != w || layer.height() != h || layer.size() != w * h) return false;
  }
  return true;
}

}  // namespace

ImageLayer<float> convertColorSpace(ImageLayer<unsigned char>& image, Conversion& conversion) {
  std::cout << "color space conversion" << std::endl;
  if (!hasThreeWholeLayers(image)) {
    std::cerr << "Color space conversion error" << std::endl;
    std::exit(1);
  }
  const std::clock_t t0 = std::clock();

  ImageLayer<float> result(image.width(), image.height(), 3);
  // The handles keep the six planes alive while the loop walks their raw element pointers.
  const Layer<unsigned char> source[3] = {image.getLayer(0), image.getLayer(1), image.getLayer(2)};
  const Layer<float> target[3] = {result.getLayer(0), result.getLayer(1), result.getLayer(2)};
  const unsigned char* const from[3] = {*source[0], *source[1], *source[2]};
  float* const to[3] = {*target[0], *target[1], *target[2]};
  convertPlanes(conversion, from, to, static_cast<long long>(image.width()) * image.height());

  printDone(t0);
  return result;
}
