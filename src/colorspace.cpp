#include "colorspace.h"

#include <cstdlib>
#include <ctime>
#include <iostream>

#include "timing.h"

ImageLayer<float> convertColorSpace(ImageLayer<unsigned char>& image, Conversion& conversion) {
  std::cout << "color space conversion" << std::endl;
  if (image.layers() != 3) {
    std::cerr << "Color space conversion error" << std::endl;
    std::exit(1);
  }
  const std::clock_t t0 = std::clock();

  ImageLayer<float> result(image.width(), image.height(), 3);
  // The handles keep the six planes alive while the loop walks their raw element pointers.
  const Layer<unsigned char> source[3] = {image.getLayer(0), image.getLayer(1), image.getLayer(2)};
  const Layer<float> target[3] = {result.getLayer(0), result.getLayer(1), result.getLayer(2)};
  const unsigned char* from[3] = {*source[0], *source[1], *source[2]};
  float* to[3] = {*target[0], *target[1], *target[2]};

  const long long n = static_cast<long long>(image.width()) * image.height();
  double in[3];
  double res[3];
  for (long long p = 0; p < n; ++p) {
    for (int k = 0; k < 3; ++k) in[k] = static_cast<double>(from[k][p]);
    conversion.convert(in, res);
    for (int k = 0; k < 3; ++k) to[k][p] = static_cast<float>(res[k]);
  }

  printDone(t0);
  return result;
}
