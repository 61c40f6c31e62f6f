// Pixel handles: position, layer access and the text form.
#include <cmath>

#include "imagelayer.h"
#include "support.h"

namespace {
// Source path expected in failures from the pixel handle's own checks.
const char* lpixelH = "../include/lpixel.h";
}

TEST(LPixel, PositionOnAFourByThreeImage) {
  ImageLayer<unsigned char> image(4, 3, 1);
  LPixel<unsigned char> p(&image, 3, 2);
  // Position is row * width + column: 2 * 4 + 3 = 11 on the 4-wide image.
  EXPECT_EQ(p.position(), 11);
  EXPECT_EQ(p.column(), 3);
  EXPECT_EQ(p.row(), 2);
  // Construction from a column and a row refuses either one negative or past the image.
  for (auto [x, y] : {std::pair{4, 0}, {0, 3}, {-1, 0}, {0, -1}})
    EXPECT_TRUE(failsWith<Error>([&, x = x, y = y] { LPixel<unsigned char>(&image, x, y); }, "lpixel out of range", lpixelH));
}

TEST(LPixel, LayerAccessReadsAndWritesTheSharedStorage) {
  ImageLayer<float> image(2, 2, 3);
  ImageLayer<float> sharer(image);
  LPixel<float> p = image(1, 1);
  // p[2] writes layer 2 at (1, 1) in storage shared with sharer; !p gives the layer count 3.
  p[2] = 5.0f;
  EXPECT_EQ(sharer(1, 1, 2), 5.0f);
  const LPixel<float> c = p;
  EXPECT_EQ(c[2], 5.0f);
  EXPECT_EQ(!p, 3);
  EXPECT_TRUE(failsWith<Error>([&] { p[3]; }, "layer out of range", lpixelH));
  EXPECT_TRUE(failsWith<Error>([&] { c[-1]; }, "layer out of range", lpixelH));
  EXPECT_EQ(!image[0], 2);  // handles take no share
}

TEST(LPixel, IndexOutsideTheLayerFailsAtTheLayerAccess) {
  ImageLayer<float> image(3, 2, 1);
  for (int index : {-1, 6}) {
    // Construction from an index leaves it unchecked; only the layer access fails, at the array.
    LPixel<float> p(&image, index);
    EXPECT_EQ(p.position(), index);
    EXPECT_EQ(!p, 1);
    EXPECT_TRUE(failsWith<Error>([&] { p[0]; }, "Array : operator [] : out of range", "../include/array.h"));
  }
  LPixel<float> before(&image, -1);
  // -1 splits by truncating division into column -1, row 0.
  EXPECT_EQ(before.column(), -1);
  EXPECT_EQ(before.row(), 0);
  ImageLayer<float> none;
  LPixel<float> nowhere(&none, 0);
  EXPECT_EQ(!nowhere, 0);
  EXPECT_EQ(nowhere.column(), 0);  // no division by the width 0
  EXPECT_TRUE(failsWith<Error>([&] { nowhere[0]; }, "layer out of range", lpixelH));
}

TEST(LPixel, TextForm) {
  ImageLayer<unsigned char> none;
  EXPECT_EQ(std::string(LPixel<unsigned char>(&none, 0)), "[<empty>]");
  ImageLayer<unsigned char> grey(1, 1, 1);
  grey(0, 0, 0) = 200;
  EXPECT_EQ(std::string(grey(0, 0)), "[200]");
  ImageLayer<unsigned char> colour(2, 1, 3);
  colour(1, 0, 0) = 10;
  colour(1, 0, 1) = 0;
  colour(1, 0, 2) = 255;
  EXPECT_EQ(colour.pixel(1, 0), "[10,0,255]");
  colour(1, 0, 0) = 7;
  EXPECT_EQ(colour.pixel(1, 0), "[7,0,255]");
  ImageLayer<float> floats(1, 1, 2);
  // Values are joined by commas inside brackets; floats show up to six significant digits, so 1e6
  // reads 1e+06 and 0.1 reads 0.1.
  const std::pair<float, const char*> values[] = {{1.5f, "1.5"}, {-2.0f, "-2"}, {0.25f, "0.25"}, {1e6f, "1e+06"},
                                                   {0.00001f, "1e-05"}, {255.0f, "255"}, {0.1f, "0.1"}};
  for (auto [v, text] : values) {
    floats(0, 0, 0) = v;
    floats(0, 0, 1) = -2.0f;
    EXPECT_EQ(floats.pixel(0, 0), std::string("[") + text + ",-2]");
  }
  // pixel(1, 0) lies past the 1 by 1 image and is refused by the handle's position check.
  EXPECT_TRUE(failsWith<Error>([&] { floats.pixel(1, 0); }, "lpixel out of range", lpixelH));
}
