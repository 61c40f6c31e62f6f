// Whole-image colour conversion: pixel placement, progress lines and the layer-count check.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "colorspace.h"
#include "conversion.h"
#include "support.h"

namespace {

// The image is 4 by 3, so for layers 0 to 2 every place value fits in a byte: the largest, at (3,
// 2, 2), is 200 + 20 + 3 = 223.
constexpr int width = 4;
constexpr int height = 3;

// Element (x, y) of layer l holds 100 l + 10 y + x, so every value names its place.
unsigned char placeValue(int x, int y, int l) { return static_cast<unsigned char>(100 * l + 10 * y + x); }

// The layer count is a parameter so that the exit tests can build images with too few or too many
// layers; each element of each layer is filled with its place value.
ImageLayer<unsigned char> placeImage(int layers) {
  ImageLayer<unsigned char> image(width, height, layers);
  for (int l = 0; l < layers; ++l)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image(x, y, l) = placeValue(x, y, l);
  return image;
}

// The bit pattern of a float, so that comparisons tell apart what == would not (-0 and 0, NaNs).
std::uint32_t bitsOf(float f) {
  std::uint32_t bits;
  // Copying the bytes is the well-defined way to read a float's representation, where a pointer
  // cast would break strict aliasing.
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// Runs the conversion with standard output going to a buffer, which it returns.
std::string convertQuietly(ImageLayer<unsigned char>& image, Conversion& conversion, ImageLayer<float>& result) {
  StdoutCapture capture;
  // If convertColorSpace throws, this assignment never happens and result keeps what it held; the
  // empty-step test relies on this to find zero layers afterwards.
  result = convertColorSpace(image, conversion);
  return capture.text();
}

}  // namespace

// Every byte value is exact as a float, so the identity conversion must give each byte back
// unchanged, compared with plain equality.
TEST(ColorSpace, RgbToRgbGivesTheBytesAsFloatsLayerByLayer) {
  ImageLayer<unsigned char> image = placeImage(3);
  RgbToRgb identity;
  ImageLayer<float> result;
  convertQuietly(image, identity, result);
  // These are ASSERTs so that the loops below never index outside a result of the wrong shape.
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
      // Layers 0, 1 and 2 are fed as the triple's three components; pixel (1, 2), for example,
      // gives (21, 121, 221). The expected floats come from the same object's convert, so any
      // difference shows a different computation inside the whole-image loop.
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
  // The pattern takes the heading line and then a time in seconds, written either as a plain
  // decimal such as "done (0.0012s)" or with a negative exponent such as "done (5e-05s)".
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
  // Unary * on a layer gives its data pointer, so the two results must not share storage.
  EXPECT_NE(*first[0], *second[0]);  // each call builds its own result
  for (int l = 0; l < 3; ++l)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        EXPECT_EQ(first(x, y, l), second(x, y, l));
        // The input bytes are checked as well, so the conversion must not write into the image it
        // reads.
        EXPECT_EQ(image(x, y, l), placeValue(x, y, l));
      }
  EXPECT_EQ(image.layers(), 3);
}

TEST(ColorSpace, ImageWithoutThreeLayersEndsTheProcessWithStatusOne) {
  RgbToRgb identity;
  // With four layers, layer 3 holds 300 and more, which wraps around the byte (300 becomes 44);
  // the values do not matter here, only the count.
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
  // The third case keeps 12 pixels in a 3 by 4 shape, so a check that compared only element counts
  // would let it through; width and height must both be compared.
  const Case cases[] = {
      {"layer 1 of 2 by 2", [](ImageLayer<unsigned char>& image) { image[1].alloc(2, 2); }},
      {"layer 0 of 2 by 2, the others larger", [](ImageLayer<unsigned char>& image) { image[0].alloc(2, 2); }},
      {"layer 2 of 3 by 4, as many pixels in another shape",
       [](ImageLayer<unsigned char>& image) { image[2].alloc(height, width); }},
      {"layer 1 without storage", [](ImageLayer<unsigned char>& image) { image[1].destroy(); }},
  };
  for (const Case& c : cases) {
    // A fresh image for each case, so that no spoiled layer carries over into the next case.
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

// The fused loops of the conversions the tool builds give, bit for bit, the floats of each
// pixel's own convert. The image holds every triple of a set of byte values that takes all low
// values (where the lightness changes branch) and a spread above them; bench/conversioncheck runs
// all 2^24 triples.
TEST(ColorSpace, KnownConversionsGiveTheFloatsOfTheirConvertBitForBit) {
  std::vector<int> values;
  // The set is 0 to 15, then 16, 29, up to 250 (19 values), then 255: 36 values in all, giving 36
  // cubed = 46656 pixels.
  for (int v = 0; v < 16; ++v) values.push_back(v);
  for (int v = 16; v < 255; v += 13) values.push_back(v);
  values.push_back(255);
  const int count = static_cast<int>(values.size());
  // Red and green share the x axis and blue is y: value indices r = 2, g = 1, b = 3 go to x = 1 *
  // 36 + 2 = 38, y = 3.
  ImageLayer<unsigned char> image(count * count, count, 3);
  for (int b = 0; b < count; ++b)
    for (int g = 0; g < count; ++g)
      for (int r = 0; r < count; ++r) {
        image(g * count + r, b, 0) = static_cast<unsigned char>(values[r]);
        image(g * count + r, b, 1) = static_cast<unsigned char>(values[g]);
        image(g * count + r, b, 2) = static_cast<unsigned char>(values[b]);
      }

  struct Case {
    std::string name;
    // Each conversion is owned through a unique_ptr to the base, which the virtual destructor of
    // Conversion makes sound.
    std::unique_ptr<Conversion> conversion;
  };
  std::vector<Case> cases;
  cases.push_back({"RgbToRgb", std::make_unique<RgbToRgb>()});
  cases.push_back({"RgbToO1O2O3", std::make_unique<RgbToO1O2O3>()});
  cases.push_back({"RgbToI1i2i3", std::make_unique<RgbToI1i2i3>()});
  // Illuminants 0 to 3 for each of the three parameterised classes, plus the three fixed ones: 15
  // cases.
  for (int k = 0; k < 4; ++k) {
    cases.push_back({"RgbToXyz(" + std::to_string(k) + ")", std::make_unique<RgbToXyz>(k)});
    cases.push_back({"RgbToLuv(" + std::to_string(k) + ")", std::make_unique<RgbToLuv>(k)});
    cases.push_back({"RgbToLab(" + std::to_string(k) + ")", std::make_unique<RgbToLab>(k)});
  }
  for (Case& c : cases) {
    ImageLayer<float> result;
    convertQuietly(image, *c.conversion, result);
    // Every mismatch is counted, but only the first three of each case are reported; ++differences
    // is evaluated only when the bits differ, because && stops short.
    int differences = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const double in[3] = {double(image(x, y, 0)), double(image(x, y, 1)), double(image(x, y, 2))};
        double want[3];
        c.conversion->convert(in, want);
        for (int l = 0; l < 3; ++l)
          if (bitsOf(result(x, y, l)) != bitsOf(static_cast<float>(want[l])) && ++differences <= 3)
            ADD_FAILURE() << c.name << " of RGB (" << in[0] << ", " << in[1] << ", " << in[2] << ") layer " << l
                          << ": image " << result(x, y, l) << ", convert " << static_cast<float>(want[l]);
      }
    // The final count reports the case even when more than three differences were left unprinted.
    EXPECT_EQ(differences, 0) << c.name;
  }
}

// A subclass of a known conversion with a convert of its own, counting its calls.
class ShiftedLuv : public RgbToLuv {
 public:
  ShiftedLuv() : RgbToLuv(2) {}
  // The override replaces the inherited conversion entirely, so the whole-image code must notice
  // the subclass and call this convert rather than the loop it would use for RgbToLuv itself.
  void convert(const double in[3], double out[3]) override {
    ++calls;
    for (int k = 0; k < 3; ++k) out[k] = in[k] + 0.5;
  }
  int calls = 0;
};

TEST(ColorSpace, SubclassOfAKnownConversionIsCalledPerPixel) {
  ImageLayer<unsigned char> image = placeImage(3);
  ShiftedLuv shifted;
  ImageLayer<float> result;
  convertQuietly(image, shifted, result);
  // One call per pixel: 4 * 3 = 12.
  EXPECT_EQ(shifted.calls, width * height);
  // Byte plus 0.5 is exact in float, so equality holds; for example place value 21 gives 21.5.
  for (int l = 0; l < 3; ++l)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) EXPECT_EQ(result(x, y, l), placeValue(x, y, l) + 0.5f) << x << ", " << y << ", layer " << l;
}

// The steps array is public, so a composite can be changed after construction; the whole-image
// code must then follow the changed steps rather than the loop it would use for the unchanged
// class.
TEST(ColorSpace, CompositeWhoseStepsWereChangedRunsItsSteps) {
  ImageLayer<unsigned char> image = placeImage(3);
  RgbToRgb identity;
  RgbToXyz xyz(2);
  RgbToLuv luv(2);
  RgbToLab lab(2);
  luv.steps[1] = &identity;  // RGB to XYZ, then unchanged
  lab.steps[0] = &identity;  // unchanged, then XYZ to L*a*b*
  ImageLayer<float> fromLuv;
  ImageLayer<float> fromLab;
  ImageLayer<float> want;
  // With slot 1 set to the identity, RgbToLuv stops after RGB to XYZ, so its result must equal
  // that of a plain RgbToXyz of the same illuminant.
  convertQuietly(image, luv, fromLuv);
  convertQuietly(image, lab, fromLab);
  convertQuietly(image, xyz, want);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double in[3] = {double(placeValue(x, y, 0)), double(placeValue(x, y, 1)), double(placeValue(x, y, 2))};
      double labOfRgb[3];
      // lab here already runs its changed chain (identity, then XYZ to L*a*b*), so the expected
      // values apply the second step straight to the RGB bytes.
      lab.convert(in, labOfRgb);
      for (int l = 0; l < 3; ++l) {
        EXPECT_EQ(fromLuv(x, y, l), want(x, y, l)) << x << ", " << y << ", layer " << l;
        EXPECT_EQ(fromLab(x, y, l), static_cast<float>(labOfRgb[l])) << x << ", " << y << ", layer " << l;
      }
    }
}

TEST(ColorSpace, ConversionWithAnEmptyStepSlotFailsBeforeAnyPixel) {
  ImageLayer<unsigned char> image = placeImage(3);
  // A fresh conversion in each pass, so that only one slot is empty at a time.
  for (int missing = 0; missing < 2; ++missing) {
    RgbToLuv luv(2);
    luv.steps[missing] = nullptr;
    ImageLayer<float> result;
    // The expected message and the source file are given to failsWith; the check must come before
    // any pixel is written.
    EXPECT_TRUE(failsWith<Error>([&] { convertQuietly(image, luv, result); }, "conversion step not set", "conversion.cpp"))
        << "slot " << missing;
    // The failed call must leave the result as default-constructed, without layers.
    EXPECT_EQ(result.layers(), 0);
  }
}
