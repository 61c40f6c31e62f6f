// Colour conversions of single triples: pinned values, round trips and the step chain.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <type_traits>
#include <vector>

#include "conversion.h"
#include "support.h"

namespace {

// The array is wrapped in a struct so that a triple can be returned and copied by value.
struct Triple {
  double v[3];
};

Triple run(Conversion& c, double a, double b, double d) {
  const double in[3] = {a, b, d};
  // Every output starts at -1, so a test can tell whether convert wrote anything at all.
  Triple out{{-1, -1, -1}};
  c.convert(in, out.v);
  return out;
}

::testing::AssertionResult near(const Triple& got, double a, double b, double d, double tolerance) {
  const double want[3] = {a, b, d};
  for (int k = 0; k < 3; ++k)
    if (!(std::fabs(got.v[k] - want[k]) <= tolerance))
      return ::testing::AssertionFailure() << "component " << k << ": got (" << got.v[0] << ", " << got.v[1] << ", "
                                           << got.v[2] << "), want (" << a << ", " << b << ", " << d << ")";
  return ::testing::AssertionSuccess();
}

// RGB triples from 0 to 255: a coarse grid plus every corner of the cube.
std::vector<Triple> rgbSamples() {
  std::vector<Triple> samples;
  // Steps of 51 give 0, 51, ..., 255: six values per axis, 216 triples, including 0 and 255 on
  // every axis.
  for (int r = 0; r <= 255; r += 51)
    for (int g = 0; g <= 255; g += 51)
      for (int b = 0; b <= 255; b += 51) samples.push_back({{double(r), double(g), double(b)}});
  for (int corner = 0; corner < 8; ++corner)
    samples.push_back({{corner & 1 ? 255.0 : 0.0, corner & 2 ? 255.0 : 0.0, corner & 4 ? 255.0 : 0.0}});
  samples.push_back({{17, 130, 201}});
  return samples;
}

// The white points (Xn, Yn, Zn) of the four illuminants.
const double white[4][3] = {{98.04, 100, 118.1}, {100, 100, 100}, {95.02, 100, 108.81}, {109.83, 100, 35.55}};

}  // namespace

TEST(Conversion, ClassesAreNeitherCopiedNorAssigned) {
  static_assert(!std::is_copy_constructible_v<Conversion> && !std::is_copy_assignable_v<Conversion>);
  static_assert(!std::is_copy_constructible_v<RgbToLuv> && !std::is_copy_assignable_v<RgbToLab>);
  static_assert(!std::is_copy_constructible_v<XyzToLuv> && !std::is_copy_assignable_v<RgbToI1i2i3>);
  // The virtual destructor lets a Conversion pointer own and delete any subclass, as the
  // whole-image tests do.
  static_assert(std::has_virtual_destructor_v<Conversion>);
}

TEST(Conversion, WithoutStepsLeavesOutputAsItWas) {
  Conversion bare;
  EXPECT_EQ(bare.steps, nullptr);
  EXPECT_EQ(bare.stepCount, 0u);
  // With no steps, convert writes nothing, so the -1 start values come back.
  EXPECT_TRUE(near(run(bare, 1, 2, 3), -1, -1, -1, 0));
  XyzToLuvLab base(2);
  EXPECT_EQ(base.stepCount, 0u);
  // XyzToLuvLab is constructed without steps and likewise leaves its output untouched.
  EXPECT_TRUE(near(run(base, 50, 60, 70), -1, -1, -1, 0));
}

TEST(Conversion, ChainFeedsEachStepThePreviousResult) {
  // Two steps that do not commute: XYZ of I1I2I3 differs from I1I2I3 of XYZ.
  RgbToI1i2i3 first;
  RgbToXyz second(2);
  Conversion chain(2);
  EXPECT_EQ(chain.stepCount, 2u);
  chain.steps[0] = &first;
  chain.steps[1] = &second;
  const Triple mid = run(first, 10, 200, 40);
  const Triple want = run(second, mid.v[0], mid.v[1], mid.v[2]);
  const Triple got = run(chain, 10, 200, 40);
  // Tolerance 0: the chain must give exactly second(first(input)), in slot order.
  EXPECT_TRUE(near(got, want.v[0], want.v[1], want.v[2], 0));
  // A chain whose step is itself a chain, all of its slots set.
  RgbToLuv luv(2);
  Conversion outer(2);
  outer.steps[0] = &chain;
  outer.steps[1] = &luv;
  const Triple luvOfChain = run(luv, got.v[0], got.v[1], got.v[2]);
  // The inner chain runs as a single step whose result feeds the next slot.
  EXPECT_TRUE(near(run(outer, 10, 200, 40), luvOfChain.v[0], luvOfChain.v[1], luvOfChain.v[2], 0));
}

TEST(Conversion, CompositesAreXyzStepsAfterRgbToXyz) {
  for (int k = 0; k < 4; ++k) {
    RgbToXyz toXyz(k);
    XyzToLuv toLuv(k);
    XyzToLab toLab(k);
    RgbToLuv rgbToLuv(k);
    RgbToLab rgbToLab(k);
    const Triple xyz = run(toXyz, 30, 140, 250);
    const Triple luv = run(toLuv, xyz.v[0], xyz.v[1], xyz.v[2]);
    const Triple lab = run(toLab, xyz.v[0], xyz.v[1], xyz.v[2]);
    // For every illuminant, each composite must equal its two steps run one after the other,
    // exactly.
    EXPECT_TRUE(near(run(rgbToLuv, 30, 140, 250), luv.v[0], luv.v[1], luv.v[2], 0)) << "illuminant " << k;
    EXPECT_TRUE(near(run(rgbToLab, 30, 140, 250), lab.v[0], lab.v[1], lab.v[2], 0)) << "illuminant " << k;
  }
}

TEST(Conversion, RgbToRgbIsIdentityForAnyValue) {
  RgbToRgb identity;
  // The identity neither clamps nor rounds: negative, fractional and large values come back as
  // given.
  EXPECT_TRUE(near(run(identity, -3.25, 0.5, 1e6), -3.25, 0.5, 1e6, 0));
}

// One pinned result per plain conversion, worked out by hand from the tables and formulas.
struct PinnedCase {
  const char* name;
  // The pointers refer to the conversion objects of this test and own nothing.
  Conversion* conversion;
  double in[3];
  double out[3];
};

TEST(Conversion, PinnedValues) {
  RgbToXyz rgbToXyz2(2);
  XyzToRgb xyzToRgb1(1);
  RgbToO1O2O3 opponent;
  RgbToI1i2i3 toI1i2i3;
  I1i2i3ToRgb fromI1i2i3;
  XyzToLuv luv2(2);
  XyzToLab lab2(2);
  const PinnedCase cases[] = {
      {"RgbToXyz(2) white", &rgbToXyz2, {255, 255, 255}, {242.76, 254.745, 277.44}},
      {"XyzToRgb(1)", &xyzToRgb1, {100, 200, 300}, {-14.79901, 46.09407, 53.16048}},
      {"RgbToO1O2O3", &opponent, {10, 20, 40}, {40.414518843273804, -7.071067811865475, -20.412414523193153}},
      {"RgbToI1i2i3", &toI1i2i3, {10, 20, 40}, {23.33333329998, -30, -5}},
      {"I1i2i3ToRgb", &fromI1i2i3, {30, 6, 9}, {30.0000000003, 36.0000000003, 24.000000003}},
      // Z / Zn lies below the threshold, so b* mixes both branches of f.
      {"XyzToLuv(2)", &luv2, {50, 20, 0.5}, {51.837211526538496, 250.1329090500131, 29.44519893893229}},
      {"XyzToLab(2)", &lab2, {50, 20, 0.5}, {51.837211526538496, 111.26375454479492, 82.2179912819032}},
      {"XyzToLuv(2) of (0, 1, 0)", &luv2, {0, 1, 0}, {8.991442404369852, -23.12164072845383, 15.38299645075805}},
  };
  for (const PinnedCase& c : cases)
    EXPECT_TRUE(near(run(*c.conversion, c.in[0], c.in[1], c.in[2]), c.out[0], c.out[1], c.out[2], 1e-9)) << c.name;
}

TEST(Conversion, WhitePointOfEachIlluminantIsLightnessHundredWithoutColour) {
  for (int k = 0; k < 4; ++k) {
    XyzToLuv luv(k);
    XyzToLab lab(k);
    EXPECT_TRUE(near(run(luv, white[k][0], white[k][1], white[k][2]), 100, 0, 0, 1e-9)) << "illuminant " << k;
    EXPECT_TRUE(near(run(lab, white[k][0], white[k][1], white[k][2]), 100, 0, 0, 1e-9)) << "illuminant " << k;
    // The lightness of the white point alone must also be 100, since its Y equals Yn.
    EXPECT_NEAR(luv.lightness(white[k]), 100, 1e-9) << "illuminant " << k;
  }
}

TEST(Conversion, WhitePixelHasLightnessAboveHundredAndBlackIsZero) {
  RgbToLuv luv(2);
  RgbToLab lab(2);
  // White (255, 255, 255) has Y = 254.745 against Yn = 100, so L = 116 * cbrt(2.54745) - 16 = 116
  // * 1.36574 - 16, about 142.43.
  EXPECT_NEAR(run(luv, 255, 255, 255).v[0], 142.43, 0.005);
  EXPECT_NEAR(run(lab, 255, 255, 255).v[0], 142.43, 0.005);
  EXPECT_TRUE(near(run(luv, 0, 0, 0), 0, 0, 0, 1e-9));
  EXPECT_TRUE(near(run(lab, 0, 0, 0), 0, 0, 0, 1e-9));
}

TEST(Conversion, LightnessTakesCubeRootFromThresholdOnAndLinearBelow) {
  const double threshold = 0.008856;
  const double y = threshold * 100;
  // y / 100 must equal the threshold exactly, so that y lies on the cube-root side and not one
  // step below it.
  ASSERT_EQ(y / 100, threshold);  // the white point of illuminant 2 has Yn = 100
  // below is the largest double less than y, so it takes the linear branch.
  const double below = std::nextafter(y, 0.0);
  const double cubeRoot = 116 * std::cbrt(threshold) - 16;
  const double linear = 116 * (7.787 * (below / 100) + 16.0 / 116.0) - 16;
  ASSERT_GT(std::fabs(cubeRoot - linear), 1e-5);  // the branches differ enough to tell apart
  XyzToLuvLab lightness(2);
  XyzToLuv luv(2);
  XyzToLab lab(2);
  const double at[3] = {0, y, 0};
  const double under[3] = {0, below, 0};
  EXPECT_NEAR(lightness.lightness(at), cubeRoot, 1e-9);
  EXPECT_NEAR(lightness.lightness(under), linear, 1e-9);
  // Both branches nearly meet at the threshold, so the lightness barely jumps there.
  EXPECT_LT(std::fabs(lightness.lightness(at) - lightness.lightness(under)), 0.0001);
  // X and Z are set to 1 and must not change L, which depends only on Y.
  EXPECT_NEAR(run(luv, 1, y, 1).v[0], cubeRoot, 1e-9);
  EXPECT_NEAR(run(lab, 1, y, 1).v[0], cubeRoot, 1e-9);
  EXPECT_NEAR(run(lab, 1, below, 1).v[0], linear, 1e-9);
}

TEST(Conversion, LuvGuardsOnlyTheAllZeroTriple) {
  XyzToLuv luv(2);
  EXPECT_TRUE(near(run(luv, 0, 0, 0), 0, 0, 0, 1e-9));
  const Triple green = run(luv, 0, 1, 0);
  // Y alone is not the all-zero triple, so u and v still come out nonzero (pinned above as -23.12
  // and 15.38).
  EXPECT_NE(green.v[1], 0);
  EXPECT_NE(green.v[2], 0);
}

TEST(Conversion, OpponentAxesOfGreyLieOnTheFirstAxis) {
  RgbToO1O2O3 opponent;
  // A grey triple (g, g, g) lies entirely on the first axis, of length the square root of 3 times
  // g.
  for (double g : {0.0, 1.0, 128.0, 255.0})
    EXPECT_TRUE(near(run(opponent, g, g, g), std::sqrt(3.0) * g, 0, 0, 1e-9)) << "grey " << g;
}

TEST(Conversion, I1i2i3RoundTripReturnsTheRgbTriple) {
  RgbToI1i2i3 forward;
  I1i2i3ToRgb backward;
  for (const Triple& rgb : rgbSamples()) {
    const Triple i = run(forward, rgb.v[0], rgb.v[1], rgb.v[2]);
    // Going forward then back must return each sample within 1e-5.
    EXPECT_TRUE(near(run(backward, i.v[0], i.v[1], i.v[2]), rgb.v[0], rgb.v[1], rgb.v[2], 0.00001));
  }
}

TEST(Conversion, XyzRoundTripReturnsTheRgbTripleForEveryIlluminant) {
  for (int k = 0; k < 4; ++k) {
    RgbToXyz forward(k);
    XyzToRgb backward(k);
    for (const Triple& rgb : rgbSamples()) {
      const Triple xyz = run(forward, rgb.v[0], rgb.v[1], rgb.v[2]);
      // The XYZ round trip is held to a looser tolerance, 1e-4.
      EXPECT_TRUE(near(run(backward, xyz.v[0], xyz.v[1], xyz.v[2]), rgb.v[0], rgb.v[1], rgb.v[2], 0.0001))
          << "illuminant " << k;
    }
  }
}

TEST(Conversion, SameInputGivesSameResultEveryTime) {
  RgbToLuv luv(2);
  RgbToO1O2O3 opponent;
  const Triple first = run(luv, 12, 34, 56);
  const Triple firstOpponent = run(opponent, 12, 34, 56);
  for (int i = 0; i < 3; ++i) {
    // Repeated calls must give exactly the first results, so no state carries over from one call
    // to the next.
    EXPECT_TRUE(near(run(luv, 12, 34, 56), first.v[0], first.v[1], first.v[2], 0));
    EXPECT_TRUE(near(run(opponent, 12, 34, 56), firstOpponent.v[0], firstOpponent.v[1], firstOpponent.v[2], 0));
  }
}

TEST(Conversion, IlluminantOutsideTheTablesFailsAtConstruction) {
  struct Case {
    const char* name;
    std::function<void(int)> make;
  };
  const Case cases[] = {
      {"RgbToXyz", [](int k) { RgbToXyz c(k); }},   {"XyzToRgb", [](int k) { XyzToRgb c(k); }},
      {"XyzToLuvLab", [](int k) { XyzToLuvLab c(k); }}, {"XyzToLuv", [](int k) { XyzToLuv c(k); }},
      {"XyzToLab", [](int k) { XyzToLab c(k); }},   {"RgbToLuv", [](int k) { RgbToLuv c(k); }},
      {"RgbToLab", [](int k) { RgbToLab c(k); }},
  };
  for (const Case& c : cases) {
    // INT_MIN and INT_MAX are also refused at construction, as are -1 and 4, just outside the four
    // table rows.
    for (int k : {-1, 4, INT_MIN, INT_MAX})
      EXPECT_TRUE(failsWith<Error>([&] { c.make(k); }, "illuminant out of range", "conversion.cpp"))
          << c.name << "(" << k << ")";
    // The valid illuminants 0 to 3 must build without writing anything to standard error.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(captureStderr([&] { c.make(k); }), "") << c.name << "(" << k << ")";
  }
}

TEST(Conversion, NegativeStepCountFailsAtConstruction) {
  for (int n : {-1, INT_MIN})
    EXPECT_TRUE(failsWith<Error>([n] { Conversion c(n); }, "negative step count", "conversion.cpp")) << n;
  Conversion none(0);
  EXPECT_EQ(none.stepCount, 0u);
  // A count of 0 is allowed and behaves like the bare conversion, leaving the output at -1.
  EXPECT_TRUE(near(run(none, 1, 2, 3), -1, -1, -1, 0));
}

namespace {
// A step that counts its runs: shows whether anything ran before a check failed.
struct Counted : RgbToRgb {
  void convert(const double in[3], double out[3]) override {
    ++calls;
    // Counted converts like the identity and only adds a count, so a nonzero count shows that a
    // step ran.
    RgbToRgb::convert(in, out);
  }
  int calls = 0;
};
}  // namespace

TEST(Conversion, StepSlotsNeverSetFailBeforeAnyStepRuns) {
  Counted first;
  Conversion none(2), lastMissing(2);
  lastMissing.steps[0] = &first;
  RgbToLuv composite(2);
  // The composite's slot 1 is emptied, so the class itself has an empty slot.
  composite.steps[1] = nullptr;
  // The empty slot one and two chains down, behind a step that would run first.
  Conversion nested(2), deeper(2), inner(1);
  nested.steps[0] = &first;
  nested.steps[1] = &lastMissing;
  deeper.steps[0] = &first;
  // deeper reaches composite through inner, so its empty slot lies three chains down.
  deeper.steps[1] = &inner;
  inner.steps[0] = &composite;
  // The incomplete chain in a middle slot, between two complete steps.
  Conversion middle(3);
  middle.steps[0] = &first;
  middle.steps[1] = &lastMissing;
  middle.steps[2] = &first;
  // The cast gives the braced list a single element type, Conversion*.
  for (Conversion* c : {&none, &lastMissing, static_cast<Conversion*>(&composite), &nested, &deeper, &middle}) {
    Triple out{{-1, -1, -1}};
    const double in[3] = {1, 2, 3};
    EXPECT_TRUE(failsWith<Error>([&] { c->convert(in, out.v); }, "conversion step not set", "conversion.cpp"));
    // Neither the check nor any step may write to the output before failing.
    EXPECT_TRUE(near(out, -1, -1, -1, 0));
  }
  // first sits in slot 0 before every empty slot, yet it must never run: the whole tree is checked
  // before any step runs.
  EXPECT_EQ(first.calls, 0);
}

// A chain that reaches itself, directly or through nested chains, fails before any step runs;
// sharing is no loop: a step in two slots, or one chain twice inside another, still converts.
TEST(Conversion, ChainsThatContainThemselvesFailBeforeAnyStepRuns) {
  Counted first;
  Conversion self(2), a(2), b(1), outer(3), ring1(2), ring2(2), ring3(1);
  self.steps[0] = &first;
  self.steps[1] = &self;
  a.steps[0] = &first;  // a and b hold each other
  a.steps[1] = &b;
  b.steps[0] = &a;
  // A ring of three, entered from the middle slot of a chain outside it.
  ring1.steps[0] = &first;
  ring1.steps[1] = &ring2;
  ring2.steps[0] = &first;
  ring2.steps[1] = &ring3;
  ring3.steps[0] = &ring1;
  outer.steps[0] = &first;
  outer.steps[1] = &ring2;
  outer.steps[2] = &first;
  const std::pair<const char*, Conversion*> loops[] = {
      {"itself", &self}, {"each other, from a", &a}, {"each other, from b", &b}, {"a ring of three", &ring1},
      {"a ring behind a middle slot", &outer}};
  for (const auto& [name, c] : loops) {
    SCOPED_TRACE(name);
    Triple out{{-1, -1, -1}};
    const double in[3] = {1, 2, 3};
    // The init-capture c = c copies the pointer, since a structured binding cannot be captured
    // directly before C++20.
    EXPECT_TRUE(failsWith<Error>([&, c = c] { c->convert(in, out.v); }, "conversion chain contains itself", "conversion.cpp"));
    EXPECT_TRUE(near(out, -1, -1, -1, 0));
  }
  // Loop detection must also finish before any step runs.
  EXPECT_EQ(first.calls, 0);

  // RgbToXyz in two slots of one chain, and that chain twice inside another: four products.
  RgbToXyz xyz(1);
  Conversion twice(2), shared(2);
  twice.steps[0] = &xyz;
  twice.steps[1] = &xyz;
  // The same chain in both slots is sharing, not a loop, so detection must look only at the chains
  // on the current path.
  shared.steps[0] = &twice;
  shared.steps[1] = &twice;
  Triple want{{10, 20, 30}};
  // twice runs xyz two times and shared runs twice two times, so xyz is applied four times in a
  // row.
  for (int k = 0; k < 4; ++k) want = run(xyz, want.v[0], want.v[1], want.v[2]);
  EXPECT_TRUE(near(run(shared, 10, 20, 30), want.v[0], want.v[1], want.v[2], 0));
}
