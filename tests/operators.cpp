/*
 * Builds small byte images pixel by pixel from a colour function. An operator runs with standard
 * output captured, and layer 0 of its result is returned. Maps are compared with expected values
 * bit for bit.
 */
#include "operators.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <memory>
#include <sstream>

#include "support.h"

RgbToRgb identity;

ImageLayer<unsigned char> rgbImage(int w, int h, const std::function<std::vector<int>(int x, int y)>& rgb) {
  ImageLayer<unsigned char> image(w, h, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::vector<int> v = rgb(x, y);
      // Each colour entry is cast to a byte, so values outside 0..255 wrap; every colour needs at
      // least three entries.
      for (int l = 0; l < 3; ++l) image(x, y, l) = static_cast<unsigned char>(v[l]);
    }
  return image;
}

Layer<float> computeMap(const std::function<dif*()>& make, std::string* printed) {
  StdoutCapture capture;
  std::unique_ptr<dif> op(make());
  op->compute();
  ImageLayer<float> result = op->result();
  const std::string out = capture.text();
  if (printed) *printed = out;
  return result[0];
}

float pairValue(const Maker& make, const Colour& ref0, const Colour& ref1, const Colour& cmp0, const Colour& cmp1,
                Conversion& conv) {
  ImageLayer<unsigned char> ref = rgbImage(2, 1, [&](int x, int) { return x ? ref1 : ref0; });
  ImageLayer<unsigned char> cmp = rgbImage(2, 1, [&](int x, int) { return x ? cmp1 : cmp0; });
  return computeMap([&] { return make(ref, cmp, conv, Neighbour(2, 0, 0, 1, 0)); })[0];
}

::testing::AssertionResult mapIs(const Layer<float>& map, const std::function<float(int x, int y)>& expected) {
  std::ostringstream first;
  first << std::setprecision(9);
  int differ = 0;
  for (int i = 0; i < map.size(); ++i) {
    // Index i gives the pixel (i % width, i / width); on a width of 3, index 4 is (1, 1).
    const int x = i % map.width(), y = i / map.width();
    const float want = expected(x, y), got = map[i];
    const bool same =
        std::isnan(want) ? std::isnan(got) : std::bit_cast<std::uint32_t>(got) == std::bit_cast<std::uint32_t>(want);
    if (same) continue;
    // Every differing pixel is counted, but only the first three are described in the message.
    if (++differ <= 3) first << "\n  pixel (" << x << ", " << y << "): " << got << ", expected " << want;
  }
  if (differ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differ << " of " << map.size() << " pixels differ" << first.str();
}
