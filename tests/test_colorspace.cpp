// Whole-image colour conversion: pixel placement, progress lines and the layer-count check.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <regex>
#include <string>

#include "colorspace.h"
#include "conversion.h"

namespace {

constexpr int width = 4;
constexpr int height = 3;

// Element (x, y) of layer l holds 100 l + 10 y + x, so every value names its place.
unsigned char placeValue(int x, int y, int l) { return static_cast<unsigned char>(100 * l + 10 * y + x); }

ImageLayer<unsigned char> placeImage(int layers) {
  ImageLayer<unsigned char> image(width, height, layers);
  for (int l = 0; l < layers; ++l)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image(x, y, l) = placeValue(x, y, l);
  return image;
}

// Runs the conversion with standard output going to a buffer, which it returns.
std::string convertQuietly(ImageLayer<unsigned char>& image, Conversion& conversion, ImageLayer<float>& result) {
  testing::internal::CaptureStdout();
  result = convertColorSpace(image, conversion);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(ColorSpace, RgbToRgbGivesTheBytesAsFloatsLayerByLayer) {
  ImageLayer<unsigned char> image = placeImage(3);
  RgbToRgb identity;
  ImageLayer<float> result;
  convertQuietly(image, identity, result);
  ASSERT_EQ(result.layers(), 3);
  ASSERT_EQ(result.width(), width);
  ASSERT_EQ(result.height(), height);
  for (int l = 0; l < 3; ++l)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        EXPECT_EQ(result(x, y, l), static_cast<float>(placeValue(x, y, l))) << x << ", " << y << ", layer " << l;
}

TEST(ColorSpace, EachPixelIsTheConversionOfItsThreeBytesRoundedToFloat) {
  ImageLayer<unsigned char> image = placeImage(3);
  RgbToLuv luv(2);
  ImageLayer<float> result;
  convertQuietly(image, luv, result);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double in[3] = {double(placeValue(x, y, 0)), double(placeValue(x, y, 1)), double(placeValue(x, y, 2))};
      double want[3];
      luv.convert(in, want);
      for (int l = 0; l < 3; ++l)
        EXPECT_EQ(result(x, y, l), static_cast<float>(want[l])) << x << ", " << y << ", layer " << l;
    }
}

TEST(ColorSpace, PrintsHeadingThenDoneLine) {
  ImageLayer<unsigned char> image = placeImage(3);
  RgbToO1O2O3 opponent;
  ImageLayer<float> result;
  const std::string printed = convertQuietly(image, opponent, result);
  EXPECT_TRUE(std::regex_match(printed, std::regex("color space conversion\ndone \\([0-9]+(\\.[0-9]+)?(e-[0-9]+)?s\\)\n")))
      << printed;
}

TEST(ColorSpace, RepeatedConversionIsIdenticalAndLeavesInputAlone) {
  ImageLayer<unsigned char> image = placeImage(3);
  RgbToLab lab(2);
  ImageLayer<float> first;
  ImageLayer<float> second;
  convertQuietly(image, lab, first);
  convertQuietly(image, lab, second);
  EXPECT_NE(*first[0], *second[0]);  // each call builds its own result
  for (int l = 0; l < 3; ++l)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        EXPECT_EQ(first(x, y, l), second(x, y, l));
        EXPECT_EQ(image(x, y, l), placeValue(x, y, l));
      }
  EXPECT_EQ(image.layers(), 3);
}

TEST(ColorSpace, ImageWithoutThreeLayersEndsTheProcessWithStatusOne) {
  RgbToRgb identity;
  for (int layers : {1, 4}) {
    ImageLayer<unsigned char> image = placeImage(layers);
    // The heading goes to standard output; it is sent to standard error here to check the order.
    EXPECT_EXIT(
        {
          std::cout.rdbuf(std::cerr.rdbuf());
          convertColorSpace(image, identity);
        },
        ::testing::ExitedWithCode(1), ::testing::Eq("color space conversion\nColor space conversion error\n"))
        << layers << " layers";
  }
}

TEST(ColorSpace, LayersThatDoNotAllHoldWidthByHeightPixelsEndTheProcessWithStatusOne) {
  RgbToRgb identity;
  struct Case {
    const char* name;
    std::function<void(ImageLayer<unsigned char>&)> spoil;
  };
  const Case cases[] = {
      {"layer 1 of 2 by 2", [](ImageLayer<unsigned char>& image) { image[1].alloc(2, 2); }},
      {"layer 0 of 2 by 2, the others larger", [](ImageLayer<unsigned char>& image) { image[0].alloc(2, 2); }},
      {"layer 2 of 3 by 4, as many pixels in another shape",
       [](ImageLayer<unsigned char>& image) { image[2].alloc(height, width); }},
      {"layer 1 without storage", [](ImageLayer<unsigned char>& image) { image[1].destroy(); }},
  };
  for (const Case& c : cases) {
    ImageLayer<unsigned char> image = placeImage(3);
    c.spoil(image);
    EXPECT_EXIT(
        {
          std::cout.rdbuf(std::cerr.rdbuf());
          convertColorSpace(image, identity);
        },
        ::testing::ExitedWithCode(1), ::testing::Eq("color space conversion\nColor space conversion error\n"))
        << c.name;
  }
}
