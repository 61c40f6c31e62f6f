#include "operators.h"

#include <gtest/gtest.h>

#include <memory>

ImageLayer<unsigned char> rgbImage(int w, int h, const std::function<std::vector<int>(int x, int y)>& rgb) {
  ImageLayer<unsigned char> image(w, h, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::vector<int> v = rgb(x, y);
      for (int l = 0; l < 3; ++l) image(x, y, l) = static_cast<unsigned char>(v[l]);
    }
  return image;
}

StdoutCapture::StdoutCapture(std::string* printed) : printed(printed) { testing::internal::CaptureStdout(); }

StdoutCapture::~StdoutCapture() {
  const std::string out = testing::internal::GetCapturedStdout();
  if (printed) *printed = out;
}

Layer<float> computeMap(const std::function<dif*()>& make, std::string* printed) {
  ImageLayer<float> result;
  {
    StdoutCapture capture(printed);
    std::unique_ptr<dif> op(make());
    op->compute();
    result = op->result();
  }
  return result[0];
}
