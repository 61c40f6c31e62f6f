// The local luminance operator, on converted values chosen through the RGB identity conversion:
// layer 0 is the red channel.
#include <cmath>
#include <regex>

#include "conversion.h"
#include "difloclum.h"
#include "operators.h"
#include "support.h"

namespace {
// Reference red values a, compared red values b, over the pixel (0, 0) and its right neighbour,
// in 2 by 1 images; the value at pixel 0.
float pairValue(int a0, int a1, int b0, int b1) {
  const Maker lum = [](auto& r, auto& c, auto& v, Neighbour n) -> dif* { return new difLocLum(r, c, v, n); };
  return pairValue(lum, {a0, 1, 2}, {a1, 1, 2}, {b0, 9, 9}, {b1, 9, 9});
}
}  // namespace

TEST(DifLocLum, WorkedCases) {
  EXPECT_FLOAT_EQ(pairValue(10, 20, 10, 20), 255.0f);  // identical
  EXPECT_FLOAT_EQ(pairValue(10, 10, 20, 20), 0.0f);    // means v and 2v, lo = v, hi = 2v
  EXPECT_FLOAT_EQ(pairValue(10, 20, 20, 10), 255.0f);  // equal means, different images
  EXPECT_FLOAT_EQ(pairValue(0, 20, 10, 20), 255.0f);   // a 0: ln lo is -inf, the spread infinite
  EXPECT_TRUE(std::isnan(pairValue(0, 0, 0, 10)));     // ln m1 = -inf: inf / inf
  const float v = pairValue(10, 20, 15, 25);
  const double expected = 255 * (1 - std::fabs(std::log(15.0) - std::log(20.0)) / (std::log(25.0) - std::log(10.0)));
  EXPECT_NEAR(v, expected, 1e-4);
}

TEST(DifLocLum, EqualMeansAgreeWhereTheFormulaWouldDivideZeroByZero) {
  EXPECT_FLOAT_EQ(pairValue(7, 7, 7, 7), 255.0f);  // flat
  EXPECT_FLOAT_EQ(pairValue(0, 0, 0, 0), 255.0f);  // black
}

TEST(DifLocLum, IdenticalImagesGive255EverywhereAndOnlyLayerZeroMatters) {
  ImageLayer<unsigned char> ref = rgbImage(5, 4, [](int x, int y) { return std::vector<int>{10 * x + y, 3 * y, 7}; });
  ImageLayer<unsigned char> other = rgbImage(5, 4, [](int x, int y) { return std::vector<int>{10 * x + y, 99, x}; });
  std::string printed;
  Layer<float> map = computeMap([&] { return new difLocLum(ref, other, identity, Neighbour(3, 3)); }, &printed);
  for (int i = 0; i < map.size(); ++i) EXPECT_EQ(map[i], 255.0f) << i;
  EXPECT_EQ(map.width(), 5);
  EXPECT_EQ(map.height(), 4);
}

TEST(DifLocLum, CornerUsesItsFourInsideNeighbours) {
  // Reference 10 everywhere except 40 at (3, 3), compared 10 everywhere: the corner (0, 0) sees
  // none of it, the far corner (4, 4) sees it among its 4 neighbours.
  ImageLayer<unsigned char> ref = rgbImage(5, 5, [](int x, int y) { return std::vector<int>{x == 3 && y == 3 ? 40 : 10, 0, 0}; });
  ImageLayer<unsigned char> cmp = rgbImage(5, 5, [](int, int) { return std::vector<int>{10, 0, 0}; });
  Layer<float> map = computeMap([&] { return new difLocLum(ref, cmp, identity, Neighbour(3, 3)); });
  EXPECT_EQ(map[0], 255.0f);
  const double m1 = (40.0 + 30.0) / 4;  // 4 inside entries
  EXPECT_NEAR(map[24], 255 * (1 - std::log(m1 / 10) / std::log(4.0)), 1e-3);
}

TEST(DifLocLum, PrintsItsHeadingProgressAndTime) {
  ImageLayer<unsigned char> ref = rgbImage(3, 3, [](int x, int y) { return std::vector<int>{x + 1, y + 1, 1}; });
  std::string printed;
  computeMap([&] { return new difLocLum(ref, ref, identity, Neighbour(3, 3)); }, &printed);
  EXPECT_TRUE(std::regex_match(printed, std::regex("color space conversion\ndone \\([0-9.e+-]+s\\)\n"
                                                   "color space conversion\ndone \\([0-9.e+-]+s\\)\n"
                                                   "local luminance difference\n100%\rdone \\([0-9.e+-]+s\\)\n")))
      << printed;
}

TEST(DifLocLum, ResultSharesThePixels) {
  ImageLayer<unsigned char> ref = rgbImage(2, 2, [](int x, int y) { return std::vector<int>{x + 1, y + 1, 1}; });
  difLocLum op(ref, ref, identity, Neighbour(3, 3));
  StdoutCapture capture;
  op.compute();
  capture.text();
  ImageLayer<float> a = op.result(), b = op.result();
  EXPECT_TRUE(a[0] == b[0]);
}
