// Times the edge filter alone: gradientMagnitude of one image converted to L*u*v*, run repeatedly;
// prints the median and the fastest call in milliseconds.
//
//   build/release/edgefilter image.ppm [calls]       (built with the benchmark helpers: make test)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <vector>

#include "colorspace.h"
#include "conversion.h"
#include "deriche.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: edgefilter image.ppm [calls]\n");
    return 1;
  }
  const int calls = argc > 2 ? std::atoi(argv[2]) : 51;
  ImageLayer<unsigned char> image;
  image.loadPPM(argv[1]);
  RgbToLuv luv(2);
  std::ostringstream quiet;  // the conversion's progress lines
  std::streambuf* out = std::cout.rdbuf(quiet.rdbuf());
  const ImageLayer<float> converted = convertColorSpace(image, luv);
  std::cout.rdbuf(out);

  std::vector<double> ms;
  float check = 0;
  for (int i = 0; i < calls; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const ImageLayer<float> edges = gradientMagnitude(converted, 10.0f);
    const auto end = std::chrono::steady_clock::now();
    check += edges(0, 0, 0);
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("gradientMagnitude %dx%dx%d: median %.3f ms, fastest %.3f ms (%d calls; %g)\n", converted.width(),
              converted.height(), converted.layers(), ms[ms.size() / 2], ms[0], calls, check);
  return 0;
}
