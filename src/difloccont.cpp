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
  Layer<float> work(resultImage.width(), resultImage.height());
  const int n = resultImage.size();
  const float* a = *refEdges;
  const float* b = *cmpEdges;
  float* out = *work;
  // The three planes have the size of the reference image (the driver admits only equal sizes).
  for (int i = 0; i < n; ++i) {
    printProgress(n - 1 - i, n);
    if (a[i] == b[i]) out[i] = 255.0f;
    else out[i] = static_cast<float>(255.0 * (1.0 - std::fabs(static_cast<double>(a[i]) - b[i]) / (static_cast<double>(a[i]) + b[i])));
  }
  resultImage[0] = work;
}
