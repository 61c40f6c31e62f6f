#include "difloccont.h"

#include <cmath>
#include <ctime>
#include <iostream>

#include "colorspace.h"
#include "deriche.h"

// The neighbourhood is taken as the other operators take it, and not used.
difLocCont::difLocCont(ImageLayer<unsigned char>& ref, ImageLayer<unsigned char>& cmp, Conversion& conversion,
                       Neighbour, float alpha)
    : resultImage(ref.width(), ref.height(), 1) {
  requireSameSize(ref, cmp);
  name = "local contour difference ";
  const std::clock_t start = std::clock();
  std::cout << name << std::endl;
  refEdges = gradientMagnitude(convertColorSpace(ref, conversion), alpha)[0];
  cmpEdges = gradientMagnitude(convertColorSpace(cmp, conversion), alpha)[0];
  printDone(start);
}

difLocCont::~difLocCont() {}

ImageLayer<float> difLocCont::result() { return resultImage; }

void difLocCont::compute() {
  // The grid is the edge maps', which the constructor made from images of one size; not the
  // result's, whose storage copies of the result share and may have resized.
  Layer<float> work(refEdges.width(), refEdges.height());
  const int n = work.size();
  const float* a = *refEdges;
  const float* b = *cmpEdges;
  float* out = *work;
  auto value = [&](int i) {
    if (a[i] == b[i]) return 255.0f;
    return static_cast<float>(255.0 * (1.0 - std::fabs(static_cast<double>(a[i]) - b[i]) / (static_cast<double>(a[i]) + b[i])));
  };
  // A progress figure comes before each pixel with a multiple of 2048 pixels still to do after it,
  // the first at index (n - 1) % 2048; the pixels between two figures run on their own.
  int i = 0;
  for (int figure = (n - 1) % 2048; i < n; figure += 2048) {
    for (; i < figure; ++i) out[i] = value(i);
    printProgress(n - 1 - i, n);
    out[i] = value(i);
    ++i;
  }
  resultImage[0] = work;
}
