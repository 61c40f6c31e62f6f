// Helpers for the operator tests: small RGB images with chosen values, the conversions that make
// the converted values the tests' own choice, and running an operator with its console output
// captured.
#ifndef MIRDASK_TEST_OPERATORS_H
#define MIRDASK_TEST_OPERATORS_H

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "borders.h"
#include "colorspace.h"
#include "conversion.h"
#include "dif.h"
#include "imagelayer.h"
#include "support.h"

using Colour = std::vector<int>;

// Makes an operator on (reference, compared image, conversion, neighbourhood).
using Maker = std::function<dif*(ImageLayer<unsigned char>&, ImageLayer<unsigned char>&, Conversion&, Neighbour)>;

// The RGB identity conversion: the converted image is the bytes themselves, layer 0 the red
// channel.
extern RgbToRgb identity;

// A conversion for tests that maps every byte value through a table, channel by channel: lets a
// byte image stand for any chosen converted values.
class Lookup : public Conversion {
 public:
  explicit Lookup(std::vector<double> table) : table(std::move(table)) {}
  void convert(const double in[3], double out[3]) override {
    for (int k = 0; k < 3; ++k) out[k] = table[static_cast<int>(in[k])];
  }

 private:
  std::vector<double> table;
};

// A w by h three-layer byte image whose pixel (x, y) holds rgb(x, y).
ImageLayer<unsigned char> rgbImage(int w, int h, const std::function<std::vector<int>(int x, int y)>& rgb);

// Runs compute() on the operator made by `make` (its constructor's output is captured too) and
// returns layer 0 of its result; `printed` receives what the construction and compute wrote.
Layer<float> computeMap(const std::function<dif*()>& make, std::string* printed = nullptr);

// Two 2 by 1 images with the colours (ref0, ref1) and (cmp0, cmp1); the value at pixel 0 over the
// neighbourhood of the pixel itself and its right neighbour.
float pairValue(const Maker& make, const Colour& ref0, const Colour& ref1, const Colour& cmp0, const Colour& cmp1,
                Conversion& conv = identity);

// Whether every value of the map has the bits of expected(x, y), or is a NaN where that is a NaN.
// expected is called once per pixel, in row-major order. Names the first pixels that differ.
::testing::AssertionResult mapIs(const Layer<float>& map, const std::function<float(int x, int y)>& expected);

// The map values that the correlation and Fisher operators make of their per-pixel members' results.
inline float correlationValue(float coefficient) { return static_cast<float>(255.0 * coefficient); }
inline float fisherValue(float criterion) { return 255.0f * (1.0f - criterion); }

// compute() of a correlation or Fisher operator (threshold 0.5) against its per-pixel member,
// called through iterators on the same converted images: value(member result) must give every map
// value exactly.
template <class Op, class Member, class Value>
::testing::AssertionResult mapFromMember(ImageLayer<unsigned char>& ref, ImageLayer<unsigned char>& cmp, const Neighbour& n,
                                         Member member, Value value, Conversion& conv = identity) {
  StdoutCapture capture;
  Op op(ref, cmp, conv, n, 0.5f);
  op.compute();
  const Layer<float> map = op.result()[0];
  ImlBorder<float> a(convertColorSpace(ref, conv)), b(convertColorSpace(cmp, conv));
  capture.text();
  ImlBorder<float>::Iterator ia(a), ib(b);
  return mapIs(map, [&](int, int) {
    const float v = value((op.*member)(ia, ib));
    ++ia;
    ++ib;
    return v;
  });
}

#endif
