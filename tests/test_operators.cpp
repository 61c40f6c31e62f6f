// The chrominance, emergence, correlation, Fisher and contour operators on chosen converted
// values: RgbToRgb makes the converted image the bytes themselves, Lookup any table of values.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <memory>
#include <regex>
#include <sstream>

#include "colorspace.h"
#include "deriche.h"
#include "difloccont.h"
#include "difloccumul.h"
#include "difloccorr.h"
#include "diflocchro.h"
#include "diflocemerg.h"
#include "diflocfisher.h"
#include "difloclum.h"
#include "operators.h"
#include "support.h"
#include "tool.h"

namespace {
const std::pair<const char*, Maker> neighbourhoodOperators[] = {
    {"chro", [](auto& r, auto& c, auto& v, Neighbour n) -> dif* { return new difLocChro(r, c, v, n); }},
    {"emerg", [](auto& r, auto& c, auto& v, Neighbour n) -> dif* { return new difLocEmerg(r, c, v, n); }},
    {"corr", [](auto& r, auto& c, auto& v, Neighbour n) -> dif* { return new difLocCorr(r, c, v, n, 0.5f); }},
    {"fisher", [](auto& r, auto& c, auto& v, Neighbour n) -> dif* { return new difLocFisher(r, c, v, n, 0.5f); }},
};

const Maker& op(const char* name) {
  for (const auto& [n, make] : neighbourhoodOperators)
    if (std::string(n) == name) return make;
  throw std::logic_error(name);
}

// Every operator, the cumulated one included (all weights 1, the contour operator run).
const std::vector<std::pair<const char*, Maker>>& everyOperator() {
  static const std::vector<std::pair<const char*, Maker>> operators = {
      {"lum", [](auto& r, auto& c, auto& v, Neighbour n) -> dif* { return new difLocLum(r, c, v, n); }},
      {"chro", op("chro")},
      {"emerg", op("emerg")},
      {"corr", op("corr")},
      {"fisher", op("fisher")},
      {"cont", [](auto& r, auto& c, auto& v, Neighbour n) -> dif* { return new difLocCont(r, c, v, n, 10.0f); }},
      {"cumul", [](auto& r, auto& c, auto& v, Neighbour n) -> dif* {
         return new difLocCumul(r, c, v, n, 1, 1, 1, 1, true, 0.5f, 10.0f);
       }},
  };
  return operators;
}

// A 10 by 7 pair, so that a width taken for the height shows: the reference, or the compared
// image.
ImageLayer<unsigned char> tenBySeven(bool compared) {
  return rgbImage(10, 7, [&](int x, int y) {
    return compared ? Colour{(10 * y + x) % 13 + 20, 3 * x + 41, 95 - y} : Colour{10 * y + x, 3 * x + 40, 90 - y};
  });
}

// Strips the seconds from the "done (" lines of what an operator printed.
std::string withoutSeconds(const std::string& printed) {
  return std::regex_replace(printed, std::regex("done \\([^)]*s\\)"), "done");
}

ImageLayer<unsigned char> textured(int size, int seed) {
  return rgbImage(size, size, [&](int x, int y) {
    return Colour{(37 * x + 11 * y + seed) % 256, (x * y + 3 * seed) % 256, (13 * x + 29 * y * y) % 256};
  });
}
}  // namespace

TEST(Operators, IdenticalImagesGive255AtEveryPixel) {
  ImageLayer<unsigned char> image = textured(6, 0);
  ImageLayer<unsigned char> flat = rgbImage(6, 6, [](int, int) { return Colour{30, 30, 30}; });
  ImageLayer<unsigned char> black = rgbImage(6, 6, [](int, int) { return Colour{0, 0, 0}; });
  for (const auto& [name, make] : neighbourhoodOperators)
    for (ImageLayer<unsigned char>* img : {&image, &flat, &black}) {
      SCOPED_TRACE(name);
      Layer<float> map = computeMap([&, make = make] { return make(*img, *img, identity, Neighbour(3, 3)); });
      for (int i = 0; i < map.size(); ++i) EXPECT_NEAR(map[i], 255.0f, 1e-3) << "pixel " << i;
    }
}

TEST(Operators, HeadingsAndOutputLines) {
  ImageLayer<unsigned char> image = textured(4, 0);
  const char* headings[] = {"local chrominance difference ", "local emergence difference ",
                            "local correlation difference", "Fisher difference"};
  int k = 0;
  for (const auto& [name, make] : neighbourhoodOperators) {
    std::string printed;
    computeMap([&, make = make] { return make(image, image, identity, Neighbour(3, 3)); }, &printed);
    const std::string conversion = "color space conversion\ndone \\([0-9.e+-]+s\\)\n";
    EXPECT_TRUE(std::regex_match(printed, std::regex(conversion + conversion + headings[k++] +
                                                     std::string("\n100%\rdone \\([0-9.e+-]+s\\)\n"))))
        << name << ": " << printed;
  }
}

TEST(Chrominance, MeanDifferencesAgainstTheRanges) {
  const Maker& chro = op("chro");
  // Channel 1 is v in the reference and v + s in the compared image, channel 2 one common value.
  EXPECT_FLOAT_EQ(pairValue(chro, {0, 10, 5}, {0, 10, 5}, {0, 14, 5}, {0, 14, 5}), 0.0f);
  // Only layers 1 and 2 matter.
  EXPECT_FLOAT_EQ(pairValue(chro, {0, 10, 5}, {9, 20, 5}, {200, 10, 5}, {1, 20, 5}), 255.0f);
  const float v = pairValue(chro, {0, 10, 0}, {0, 20, 4}, {0, 12, 0}, {0, 20, 2});
  const double d1 = 15.0 - 16.0, d2 = 2.0 - 1.0, r1 = 10.0, r2 = 4.0;
  EXPECT_NEAR(v, 255 * (1 - std::sqrt((d1 * d1 + d2 * d2) / (r1 * r1 + r2 * r2))), 1e-4);
}

TEST(Chrominance, NegativeChannelsKeepTheTinyMaximum) {
  // All channel-1 samples negative: the maximum stays at the smallest normal float.
  Lookup table({0, -4, -8, 1});
  const float v = pairValue(op("chro"), {0, 1, 0}, {0, 2, 0}, {0, 2, 0}, {0, 2, 0}, table);
  const double d1 = -6.0 - -8.0, r1 = 1.17549435e-38 - -8.0;
  EXPECT_NEAR(v, 255 * (1 - std::fabs(d1) / r1), 1e-3);
}

TEST(Emergence, WorkedExample) {
  EXPECT_FLOAT_EQ(pairValue(op("emerg"), {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {2, 0, 0}), 127.5f);
}

TEST(Emergence, TheLargerOfTheTwoDifferencesCounts) {
  // Means from the reference centre 1 and 4.5 (d1 = 3.5), from the compared centre 3 and 0.5
  // (d2 = 2.5); the four span 0.5 to 4.5, so D = 3.5 gives 255 (1 - 3.5 / 4).
  EXPECT_FLOAT_EQ(pairValue(op("emerg"), {0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {5, 0, 0}), 31.875f);
}

TEST(Emergence, SingleEntryAndUniformAreas) {
  ImageLayer<unsigned char> ref = rgbImage(3, 3, [](int, int) { return Colour{10, 10, 10}; });
  ImageLayer<unsigned char> cmp = rgbImage(3, 3, [](int, int) { return Colour{20, 10, 10}; });
  Layer<float> single = computeMap([&] { return new difLocEmerg(ref, cmp, identity, Neighbour(1, 1)); });
  Layer<float> square = computeMap([&] { return new difLocEmerg(ref, cmp, identity, Neighbour(3, 3)); });
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(single[i], 0.0f);
    EXPECT_EQ(square[i], 0.0f);
  }
}

TEST(Correlation, TieAtTheThreshold) {
  const Maker& corr = op("corr");
  EXPECT_NEAR(pairValue(corr, {0, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 0, 0}), 255 / std::sqrt(2.0), 1e-3);  // about 180.31
  EXPECT_FLOAT_EQ(pairValue(corr, {0, 0, 0}, {1, 1, 0}, {0, 0, 0}, {2, 0, 0}), 0.0f);  // V1 = T, V2 above
}

TEST(Correlation, VarianceRules) {
  const Maker& corr = op("corr");
  EXPECT_FLOAT_EQ(pairValue(corr, {5, 5, 5}, {5, 5, 5}, {9, 1, 0}, {9, 1, 0}), 255.0f);   // both flat
  EXPECT_FLOAT_EQ(pairValue(corr, {5, 5, 5}, {5, 5, 5}, {0, 0, 0}, {4, 0, 0}), 0.0f);     // one varies
  EXPECT_FLOAT_EQ(pairValue(corr, {0, 0, 0}, {4, 0, 0}, {5, 5, 5}, {5, 5, 5}), 0.0f);     // the other
  EXPECT_NEAR(pairValue(corr, {0, 10, 0}, {4, 2, 0}, {9, 0, 3}, {5, 8, 3}), 255.0f, 1e-3);  // mirrored: k - v
}

TEST(Operators, AnEmptyNeighbourhoodGivesWhatTheEmptySumsGive) {
  // No inside sample at all: the variances are 0 / 0. The correlation's flat rule takes them (255);
  // the Fisher criterion's absolute differences are NaN.
  ImageLayer<unsigned char> ref = textured(3, 0), cmp = textured(3, 5);
  Layer<float> corr = computeMap([&] { return new difLocCorr(ref, cmp, identity, Neighbour(0), 0.5f); });
  Layer<float> fisher = computeMap([&] { return new difLocFisher(ref, cmp, identity, Neighbour(0), 0.5f); });
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(corr[i], 255.0f) << "pixel " << i;
    EXPECT_TRUE(std::isnan(fisher[i])) << "pixel " << i << ": " << fisher[i];
  }
}

TEST(Fisher, FlatAreasUseTheAbsoluteDifferences) {
  Lookup halves({0, 0.25, 0.5, 1});
  const Maker& fisher = op("fisher");
  EXPECT_FLOAT_EQ(pairValue(fisher, {0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}, halves), 127.5f);
  EXPECT_FLOAT_EQ(pairValue(fisher, {0, 0, 0}, {0, 0, 0}, {2, 2, 0}, {2, 2, 0}, halves), 0.0f);
  EXPECT_FLOAT_EQ(pairValue(fisher, {0, 0, 0}, {0, 0, 0}, {3, 3, 0}, {3, 3, 0}, halves), -255.0f);
}

TEST(Fisher, QuotientAboveTheThresholdIsUnclamped) {
  // Nine samples of channel 0: 1.5 and -1.5 once each in the reference (variance 0.5), and the
  // same minus 1 in the compared image: n = 9, V1 = V2 = 0.5, d = (1, 0, 0), F = 9.
  Lookup table({0, 1.5, -1.5, -1, 0.5, -2.5});
  ImageLayer<unsigned char> ref = rgbImage(3, 3, [](int x, int y) { return Colour{x == 1 && y == 1 ? 1 : x == 0 && y == 0 ? 2 : 0, 0, 0}; });
  ImageLayer<unsigned char> cmp = rgbImage(3, 3, [](int x, int y) { return Colour{x == 1 && y == 1 ? 4 : x == 0 && y == 0 ? 5 : 3, 0, 0}; });
  Layer<float> map = computeMap([&] { return new difLocFisher(ref, cmp, table, Neighbour(3, 3), 0.5f); });
  EXPECT_FLOAT_EQ(map[4], -2040.0f);
  // A variance at the threshold already takes the quotient: V1 = 0.5, V2 = 0.
  ImageLayer<unsigned char> flat = rgbImage(3, 3, [](int, int) { return Colour{3, 0, 0}; });
  Layer<float> tie = computeMap([&] { return new difLocFisher(ref, flat, table, Neighbour(3, 3), 0.5f); });
  EXPECT_FLOAT_EQ(tie[4], 255.0f * (1.0f - 9.0f * 1.0f / 0.5f));
}

TEST(Operators, CornersUseTheirFourInsideNeighbours) {
  // A difference (in every channel the operators look at) at (2, 2) of a 4 by 4 image is seen by the corner (3, 3) and not by (0, 0).
  ImageLayer<unsigned char> ref = rgbImage(4, 4, [](int x, int y) { return Colour{10 + x, 20 + y, 30}; });
  ImageLayer<unsigned char> cmp = rgbImage(4, 4, [](int x, int y) { return Colour{x == 2 && y == 2 ? 90 : 10 + x, x == 2 && y == 2 ? 80 : 20 + y, 30}; });
  for (const auto& [name, make] : neighbourhoodOperators) {
    SCOPED_TRACE(name);
    Layer<float> map = computeMap([&, make = make] { return make(ref, cmp, identity, Neighbour(3, 3)); });
    EXPECT_NEAR(map[0], 255.0f, 1e-3);
    EXPECT_LT(map[15], 254.0f) << map[15];
    EXPECT_LT(map[10], 254.0f) << map[10];
  }
}

TEST(Operators, TheRowWalkFindsTheNeighboursTheIteratorsAdmit) {
  // Rows of 13 pixels (not a multiple of the pixels computed side by side) and entries reaching
  // out unevenly, one of them beyond every pixel of the image.
  const auto colours = [](int seed) {
    return [seed](int x, int y) { return Colour{(37 * x + 11 * y + seed) % 256, (x * y + 3 * seed) % 256, (13 * x + 29 * y * y) % 256}; };
  };
  ImageLayer<unsigned char> ref = rgbImage(13, 11, colours(0)), cmp = rgbImage(13, 11, colours(7));
  const Neighbour uneven(8, 0, 0, -3, 1, 2, -2, 5, 0, 1, 4, -1, -6, 40, 0, -12, 3);
  for (const Neighbour& n : {uneven, Neighbour(3, 3), Neighbour(5, 7)}) {
    EXPECT_TRUE(mapFromMember<difLocCorr>(ref, cmp, n, &difLocCorr::correlation, correlationValue));
    EXPECT_TRUE(mapFromMember<difLocFisher>(ref, cmp, n, &difLocFisher::fisher, fisherValue));
  }
}

// Every operator, the cumulated one included, refuses a pair of different sizes with one check
// made before it converts or prints anything, whichever of the two images is the larger.
TEST(Operators, ImagesOfDifferentSizesAreRefusedBeforeAnythingRuns) {
  const auto sized = [](int w, int h) { return rgbImage(w, h, [](int x, int y) { return Colour{7 * x, 5 * y, x * y}; }); };
  ImageLayer<unsigned char> ref = sized(6, 6);
  const std::pair<const char*, ImageLayer<unsigned char>> others[] = {
      {"larger", sized(8, 8)},  {"smaller", sized(4, 4)}, {"one column more", sized(7, 6)},
      {"one row less", sized(6, 5)}, {"the same pixel count in another shape", sized(4, 9)},
      {"without layers", ImageLayer<unsigned char>()},
  };
  for (const auto& [opName, maker] : everyOperator())
    for (const auto& [otherName, other] : others)
      for (bool otherIsCompared : {true, false}) {
        SCOPED_TRACE(std::string(opName) + ", " + otherName + (otherIsCompared ? " compared image" : " reference"));
        ImageLayer<unsigned char> cmp = other;
        ImageLayer<unsigned char>& a = otherIsCompared ? ref : cmp;
        ImageLayer<unsigned char>& b = otherIsCompared ? cmp : ref;
        StdoutCapture printed;
        EXPECT_TRUE(failsWith<Error>([&, maker = maker] { delete maker(a, b, identity, Neighbour(3, 3)); },
                                     "images of different sizes", "dif.cpp"));
        EXPECT_EQ(printed.text(), "");
      }
}

// An operator computes on the grid of the images it was made from. A copy of its result shares
// the result's storage, so a caller can resize or grow that storage. Whatever becomes of it,
// compute() walks the images' grid, prints the progress figures of that many pixels and leaves a
// result of that size: the map that a new operator on the same images gives.
TEST(Operators, ComputeKeepsToTheGridOfTheImagesWhateverBecomesOfTheResult) {
  ImageLayer<unsigned char> ref = tenBySeven(false), cmp = tenBySeven(true);
  using Change = std::function<void(ImageLayer<float>)>;
  const std::pair<const char*, Change> changes[] = {
      {"layer grown by alloc(20, 20)", [](ImageLayer<float> r) { r[0].alloc(20, 20); }},
      {"layer reshaped by alloc(400)", [](ImageLayer<float> r) { r[0].alloc(400); }},
      {"layer shrunk by alloc(3, 3)", [](ImageLayer<float> r) { r[0].alloc(3, 3); }},
      {"layer makeBorder", [](ImageLayer<float> r) { r[0].makeBorder(5, 5, 5, 5, 1); }},
      {"image makeBorder", [](ImageLayer<float> r) { r.makeBorder(2, 2, 2, 2, 3); }},
      {"layer freed", [](ImageLayer<float> r) { r[0].free(); }},
  };
  // compute() of a new operator after `change` (if any) has had its way with the operator's
  // result: its result and what it printed, seconds left out.
  const auto run = [&](const Maker& make, const Change& change) {
    StdoutCapture before;
    std::unique_ptr<dif> op(make(ref, cmp, identity, Neighbour(3, 3)));
    if (change) change(op->result());
    before.text();
    StdoutCapture computed;
    try {
      op->compute();
    } catch (const Error&) {
      ADD_FAILURE() << "compute failed a check";
      return std::make_pair(ImageLayer<float>(), computed.text());
    }
    return std::make_pair(op->result(), withoutSeconds(computed.text()));
  };
  // Layer by layer, the grid and the bits of every value.
  const auto sameAs = [](const ImageLayer<float>& got, const ImageLayer<float>& want) {
    ASSERT_EQ(got.layers(), want.layers());
    for (int l = 0; l < got.layers(); ++l) {
      SCOPED_TRACE("layer " + std::to_string(l));
      EXPECT_EQ(got[l].width(), 10);
      EXPECT_EQ(got[l].height(), 7);
      ASSERT_EQ(got[l].size(), 70);
      EXPECT_TRUE(mapIs(got[l], [&](int x, int y) { return want(x, y, l); }));
    }
  };
  for (const auto& [opName, make] : everyOperator()) {
    const auto [fresh, freshPrinted] = run(make, nullptr);
    ASSERT_EQ(fresh.layers(), std::string(opName) == "cumul" ? 6 : 1);
    for (const auto& [changeName, change] : changes) {
      SCOPED_TRACE(std::string(opName) + ", " + changeName);
      const auto [result, printed] = run(make, change);
      sameAs(result, fresh);
      EXPECT_EQ(printed, freshPrinted);
    }
  }
}

// The float overload of quality counts each value as the saturating writer writes it, so the
// quality of every operator's result, in every colour space, is the figure the tool prints for the
// map it writes and reads back. Fisher values below 0 are where counting as CnvEpp would differ.
TEST(Operators, QualityOfTheResultIsTheFigureTheToolPrints) {
  ScratchDir dir;
  ImageLayer<unsigned char> images[2];
  const char* files[][2] = {{"astronaut.ppm", "ref.ppm"}, {"astronaut-noisy.ppm", "cmp.ppm"}};
  for (int i = 0; i < 2; ++i) {
    images[i].loadPPM((std::string(MIRDASK_SOURCE_DIR) + "/examples/" + files[i][0]).c_str());
    images[i].crop(150, 170, 24, 24);
    images[i].savePPM(dir.path(files[i][1]).c_str());
  }
  RgbToLuv luv(2);
  RgbToLab lab(2);
  RgbToXyz xyz(2);
  RgbToRgb rgb;
  RgbToI1i2i3 i1i2i3;
  RgbToO1O2O3 o1o2o3;
  const std::pair<const char*, Conversion*> spaces[] = {{"LUV", &luv}, {"LAB", &lab}, {"XYZ", &xyz},
                                                        {"RGB", &rgb}, {"I1I2I3", &i1i2i3}, {"O1O2O3", &o1o2o3}};
  int negative = 0;
  for (const auto& [opName, make] : everyOperator()) {
    if (std::string(opName) == "cumul") continue;  // no -dif name selects it
    for (const auto& [spaceName, conversion] : spaces) {
      SCOPED_TRACE(std::string(opName) + " in " + spaceName);
      Layer<float> map = computeMap(
          [&, make = make, conversion = conversion] { return make(images[0], images[1], *conversion, Neighbour(3, 3)); });
      for (int i = 0; i < map.size(); ++i) negative += map[i] < 0;
      CnvSat saturate;
      Layer<unsigned char> written = convertLayer(map, saturate);
      EXPECT_EQ(quality(map), quality(written));
      std::ostringstream figure;
      figure << std::fixed << std::showpoint << std::setprecision(1) << "Quality: " << quality(map) << "%\n";
      const ToolRun r = runTool({"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "map.pgm", "-dif", opName, "-space", spaceName},
                                dir.path(""));
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_NE(r.out.find(figure.str()), std::string::npos) << figure.str() << " not in " << r.out;
    }
  }
  EXPECT_GT(negative, 0);
}

TEST(Contour, ComparesTheTwoEdgeMapsPointByPoint) {
  ImageLayer<unsigned char> ref = textured(8, 0);
  std::string printed;
  Layer<float> same = computeMap([&] { return new difLocCont(ref, ref, identity, Neighbour(3, 3), 10.0f); }, &printed);
  for (int i = 0; i < same.size(); ++i) EXPECT_EQ(same[i], 255.0f);
  const std::string conversion = "color space conversion\ndone \\([0-9.e+-]+s\\)\n";
  EXPECT_TRUE(std::regex_match(printed, std::regex("local contour difference \n" + conversion + conversion +
                                                   "done \\([0-9.e+-]+s\\)\n100%\r")))
      << printed;
  // Identical edge maps from different colours: only the gradients are compared.
  ImageLayer<unsigned char> shifted = rgbImage(8, 8, [&](int x, int y) {
    return Colour{ref(x, y, 0) / 2, ref(x, y, 1) / 2, ref(x, y, 2) / 2};
  });
  // The filter is linear and each map is scaled to its own largest value, so twice the values give
  // the same map.
  ImageLayer<unsigned char> doubled = rgbImage(8, 8, [&](int x, int y) {
    return Colour{ref(x, y, 0) / 2 * 2, ref(x, y, 1) / 2 * 2, ref(x, y, 2) / 2 * 2};
  });
  Layer<float> colours = computeMap([&] { return new difLocCont(shifted, doubled, identity, Neighbour(3, 3), 10.0f); });
  for (int i = 0; i < colours.size(); ++i) EXPECT_NEAR(colours[i], 255.0f, 1e-2) << i;
}

TEST(Contour, EachValueComesFromTheTwoMagnitudesAtThatPixel) {
  // A flat image against one with a vertical edge: where only the edge image has a gradient the
  // value is 0, where both have one it follows 255 (1 - |a - b| / (a + b)).
  ImageLayer<unsigned char> flat = rgbImage(6, 6, [](int, int) { return Colour{50, 50, 50}; });
  ImageLayer<unsigned char> edge = rgbImage(6, 6, [](int x, int y) { return Colour{x < 3 ? 0 : 200, 10 * y, 0}; });
  Layer<float> map = computeMap([&] { return new difLocCont(flat, edge, identity, Neighbour(3, 3), 10.0f); });
  StdoutCapture capture;
  const Layer<float> a = gradientMagnitude(convertColorSpace(flat, identity), 10.0f)[0];
  const Layer<float> b = gradientMagnitude(convertColorSpace(edge, identity), 10.0f)[0];
  capture.text();
  bool zero = false, between = false;
  for (int i = 0; i < map.size(); ++i) {
    const double want = a[i] == b[i] ? 255.0 : 255.0 * (1.0 - std::fabs(double(a[i]) - b[i]) / (double(a[i]) + b[i]));
    EXPECT_NEAR(map[i], want, 1e-3) << "pixel " << i;
    zero = zero || map[i] == 0.0f;
    between = between || (map[i] > 0.0f && map[i] < 255.0f);
  }
  EXPECT_TRUE(zero);
  EXPECT_TRUE(between);
}

TEST(Contour, FlatIdenticalImagesAgree) {
  ImageLayer<unsigned char> black = rgbImage(5, 5, [](int, int) { return Colour{0, 0, 0}; });
  Layer<float> map = computeMap([&] { return new difLocCont(black, black, identity, Neighbour(3, 3), 10.0f); });
  for (int i = 0; i < map.size(); ++i) EXPECT_EQ(map[i], 255.0f);
}

TEST(Cumulated, WeightedQuadraticMeanRescaledTo255) {
  ImageLayer<unsigned char> ref = textured(5, 0);
  ImageLayer<unsigned char> cmp = textured(5, 9);
  std::string printed;
  Layer<float> lum = computeMap([&] { return new difLocLum(ref, cmp, identity, Neighbour(3, 3)); });
  Layer<float> emerg = computeMap([&] { return new difLocEmerg(ref, cmp, identity, Neighbour(3, 3)); });
  StdoutCapture capture;
  difLocCumul op(ref, cmp, identity, Neighbour(3, 3), 1.0f, 0.0f, 3.0f, 0.0f, false, 0.5f, 10.0f);
  op.compute();
  printed = capture.text();
  ImageLayer<float> result = op.result();
  ASSERT_EQ(result.layers(), 6);
  float largest = 0;
  std::vector<float> combined;
  for (int i = 0; i < 25; ++i) {
    combined.push_back(std::sqrt((lum[i] * lum[i] + 3 * emerg[i] * emerg[i]) / 4));
    largest = std::max(largest, combined.back());
  }
  for (int i = 0; i < 25; ++i) {
    EXPECT_NEAR(result(i % 5, i / 5, 0), combined[i] * 255 / largest, 1e-3) << i;
    EXPECT_EQ(result(i % 5, i / 5, 1), lum[i]);
    EXPECT_EQ(result(i % 5, i / 5, 2), 0.0f);  // not run: the placeholder
    EXPECT_EQ(result(i % 5, i / 5, 5), 0.0f);
  }
  // Construction prints ten conversions and the contour lines; compute runs only lum and emerg.
  EXPECT_EQ(printed.find("local chrominance difference"), std::string::npos);
  EXPECT_NE(printed.find("local luminance difference\n"), std::string::npos);
  EXPECT_NE(printed.find("local emergence difference \n"), std::string::npos);
  EXPECT_TRUE(printed.size() > 24 && printed.substr(printed.size() - 27) == "cumulated differences\n100%\r") << printed;
}

TEST(Cumulated, ScaleFreeWeightsContourAndAZeroMap) {
  ImageLayer<unsigned char> ref = textured(4, 1);
  ImageLayer<unsigned char> cmp = textured(4, 5);
  auto combined = [&](float scale, bool useCont) {
    StdoutCapture capture;
    difLocCumul op(ref, cmp, identity, Neighbour(3, 3), scale, scale, 2 * scale, scale, useCont, 0.5f, 10.0f);
    op.compute();
    capture.text();
    return op.result();
  };
  ImageLayer<float> one = combined(1.0f, false), ten = combined(10.0f, true);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(one[0][i], ten[0][i], 1e-3);
  EXPECT_FLOAT_EQ(*std::max_element(*one[0], *one[0] + 16), 255.0f);
  EXPECT_EQ(one[5][0], 0.0f);  // without the contour operator: the placeholder
  bool contour = false;         // with it, its map
  for (int i = 0; i < 16; ++i) contour = contour || ten[5][i] != 0.0f;
  EXPECT_TRUE(contour);
  // Every combined value 0: the luminance operator alone, on values v and 2v, gives 0 everywhere.
  ImageLayer<unsigned char> black = rgbImage(3, 3, [](int, int) { return Colour{10, 10, 10}; });
  ImageLayer<unsigned char> grey = rgbImage(3, 3, [](int, int) { return Colour{20, 20, 20}; });
  StdoutCapture capture;
  difLocCumul zero(black, grey, identity, Neighbour(3, 3), 1.0f, 0.0f, 0.0f, 0.0f, false, 0.5f, 10.0f);
  zero.compute();
  capture.text();
  for (int i = 0; i < 9; ++i) EXPECT_EQ(zero.result()[0][i], 0.0f);
}

// Computing again appends five more maps and combines layers 1 to 4 again into layer 0, which
// keeps its storage: a copy of the result taken before sees the new sum.
TEST(Cumulated, ComputingAgainAppendsFiveMapsAndKeepsTheSum) {
  ImageLayer<unsigned char> ref = textured(4, 1), cmp = textured(4, 5);
  StdoutCapture capture;
  difLocCumul op(ref, cmp, identity, Neighbour(3, 3), 1.0f, 1.0f, 2.0f, 1.0f, true, 0.5f, 10.0f);
  op.compute();
  ImageLayer<float> first = op.result();
  const std::vector<float> sum(*first[0], *first[0] + 16);
  first[0][5] = -1.0f;  // the second sum writes over it
  op.compute();
  capture.text();
  ImageLayer<float> second = op.result();
  ASSERT_EQ(second.layers(), 11);
  EXPECT_TRUE(second[0] == first[0]);
  EXPECT_TRUE(mapIs(first[0], [&](int x, int y) { return sum[4 * y + x]; }));
  for (int l = 1; l <= 5; ++l) {
    SCOPED_TRACE("map " + std::to_string(l));
    EXPECT_TRUE(mapIs(second[5 + l], [&](int x, int y) { return first(x, y, l); }));
  }
}

// A second compute combines layers 1 to 4 as they stand: values set through a copy of the result
// count, and layers 0 and 5, which the sum does not read, may have become anything. A layer 1 to 4
// that no longer holds the images' grid is refused before any member runs: nothing is printed or
// appended, and every layer keeps its storage, grid and values as the caller left them.
TEST(Cumulated, ComputingAgainRefusesACombinedLayerOffTheImagesGrid) {
  ImageLayer<unsigned char> ref = tenBySeven(false), cmp = tenBySeven(true);
  const Maker& cumul = everyOperator().back().second;  // all weights 1, the contour operator run
  using Change = std::function<void(ImageLayer<float>)>;
  struct Case {
    const char* name;
    Change change;
    bool refused;
  };
  const Case cases[] = {
      {"image makeBorder", [](ImageLayer<float> r) { r.makeBorder(2, 2, 2, 2, 3); }, true},
      {"luminance map makeBorder", [](ImageLayer<float> r) { r[1].makeBorder(1, 1, 1, 1, 3); }, true},
      {"luminance map grown by alloc(20, 20)", [](ImageLayer<float> r) { r[1].alloc(20, 20); }, true},
      {"chrominance map shrunk by alloc(3, 3)", [](ImageLayer<float> r) { r[2].alloc(3, 3); }, true},
      {"emergence map freed", [](ImageLayer<float> r) { r[3].free(); }, true},
      {"correlation map transposed by alloc(7, 10)", [](ImageLayer<float> r) { r[4].alloc(7, 10); }, true},
      {"correlation map reshaped by alloc(70)", [](ImageLayer<float> r) { r[4].alloc(70); }, true},
      {"a chrominance value set", [](ImageLayer<float> r) { r[2][13] = 1000.0f; }, false},
      {"combined map grown by alloc(20, 20)", [](ImageLayer<float> r) { r[0].alloc(20, 20); }, false},
      {"combined map makeBorder", [](ImageLayer<float> r) { r[0].makeBorder(1, 1, 1, 1, 3); }, false},
      {"combined map freed", [](ImageLayer<float> r) { r[0].free(); }, false},
      {"contour map grown by alloc(20, 20)", [](ImageLayer<float> r) { r[5].alloc(20, 20); }, false},
      {"contour map makeBorder", [](ImageLayer<float> r) { r[5].makeBorder(5, 5, 5, 5, 1); }, false},
      {"contour map shrunk by alloc(3, 3)", [](ImageLayer<float> r) { r[5].alloc(3, 3); }, false},
      {"contour map freed", [](ImageLayer<float> r) { r[5].free(); }, false},
  };
  // A layer's grid and the bits of its values.
  struct Copy {
    int width, height, size;
    std::vector<std::uint32_t> bits;
  };
  const auto copyOf = [](const Layer<float>& layer) {
    Copy c{layer.width(), layer.height(), layer.size(), {}};
    for (int i = 0; i < layer.size(); ++i) c.bits.push_back(std::bit_cast<std::uint32_t>((*layer)[i]));
    return c;
  };
  const auto sameAs = [&](const Layer<float>& got, const Copy& want) {
    const Copy c = copyOf(got);
    EXPECT_EQ(c.width, want.width);
    EXPECT_EQ(c.height, want.height);
    EXPECT_EQ(c.size, want.size);
    EXPECT_EQ(c.bits, want.bits);
  };
  // What a first compute gives and prints.
  const auto firstComputed = [&] {
    StdoutCapture constructed;
    std::unique_ptr<dif> op(cumul(ref, cmp, identity, Neighbour(3, 3)));
    constructed.text();
    StdoutCapture computed;
    op->compute();
    return std::make_pair(std::move(op), withoutSeconds(computed.text()));
  };
  const auto [model, firstPrinted] = firstComputed();
  const ImageLayer<float> fresh = model->result();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<dif> op = firstComputed().first;
    const ImageLayer<float> left = op->result();
    c.change(left);
    std::vector<Copy> asLeft;
    for (int l = 0; l < 6; ++l) asLeft.push_back(copyOf(left[l]));
    // The second compute, its output captured apart from the assertions' own.
    StdoutCapture computed;
    if (c.refused) {
      const ::testing::AssertionResult refusal = failsWith<Error>(
          [&] { op->compute(); }, "difLocCumul : a layer it combines no longer has the images' size",
          "difloccumul.cpp");
      const std::string printed = computed.text();
      EXPECT_TRUE(refusal);
      EXPECT_EQ(printed, "");
      const ImageLayer<float> result = op->result();
      EXPECT_EQ(result.layers(), 6);
      for (int l = 0; l < std::min(result.layers(), 6); ++l) {
        SCOPED_TRACE("layer " + std::to_string(l));
        EXPECT_TRUE(result[l] == left[l]);
        sameAs(result[l], asLeft[l]);
      }
      continue;
    }
    bool failed = false;
    try {
      op->compute();
    } catch (const Error&) {
      failed = true;
    }
    const std::string printed = computed.text();
    EXPECT_FALSE(failed) << "compute failed a check";
    EXPECT_EQ(withoutSeconds(printed), firstPrinted);
    const ImageLayer<float> result = op->result();
    EXPECT_EQ(result.layers(), 11);
    if (result.layers() != 11) continue;
    // Layers 1 to 5 stay as the caller left them; layers 6 to 10 are the members' new maps.
    for (int l = 1; l <= 5; ++l) {
      SCOPED_TRACE("layer " + std::to_string(l));
      sameAs(result[l], asLeft[l]);
      sameAs(result[5 + l], copyOf(fresh[l]));
    }
    // Layer 0: c = sqrt((p1^2 + p2^2 + p3^2 + p4^2) / 4) of layers 1 to 4 as they stand, times
    // 255 / the largest c.
    std::vector<float> combined;
    float largest = 0;
    for (int i = 0; i < 70; ++i) {
      const float p1 = left[1][i], p2 = left[2][i], p3 = left[3][i], p4 = left[4][i];
      combined.push_back(std::sqrt((p1 * p1 + p2 * p2 + p3 * p3 + p4 * p4) / 4.0f));
      largest = std::max(largest, combined.back());
    }
    EXPECT_EQ(result[0].width(), 10);
    EXPECT_EQ(result[0].height(), 7);
    EXPECT_EQ(result[0].size(), 70);
    if (result[0].size() == 70) {
      EXPECT_TRUE(mapIs(result[0], [&](int x, int y) { return 255.0f / largest * combined[10 * y + x]; }));
    }
  }
}
