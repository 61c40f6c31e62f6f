// The operators' common frame: offsets table, progress figures, quality figure.
#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "dif.h"
#include "support.h"

namespace {
std::string progressOf(int n) {
  std::ostringstream out;
  std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
  for (int remaining = n - 1; remaining >= 0; --remaining) printProgress(remaining, n);
  std::cout.rdbuf(saved);
  return out.str();
}

std::vector<int> figures(const std::string& printed) {
  std::vector<int> list;
  std::istringstream in(printed);
  std::string figure;
  while (std::getline(in, figure, '\r')) {
    EXPECT_EQ(figure.back(), '%');
    list.push_back(std::stoi(figure));
  }
  return list;
}
}  // namespace

TEST(DifFrame, ProgressFiguresEndAtOneHundred) {
  const std::vector<int> large = figures(progressOf(450 * 450));
  ASSERT_EQ(large.size(), 99u);
  EXPECT_EQ(large.front(), 0);
  EXPECT_EQ(large.back(), 100);
  const std::vector<int> square = figures(progressOf(256 * 256));
  ASSERT_EQ(square.size(), 32u);
  EXPECT_EQ(square.front(), 3);
  EXPECT_EQ(square.back(), 100);
  EXPECT_EQ(progressOf(40 * 40), "100%\r");
  EXPECT_EQ(progressOf(1), "100%\r");
}

TEST(DifFrame, ProgressOfHugeCountsDoesNotOverflow) {
  std::ostringstream out;
  std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
  printProgress(0, 2000000000);
  printProgress(1000000000 - 1000000000 % 2048, 2000000000);
  std::cout.rdbuf(saved);
  EXPECT_EQ(out.str(), "100%\r50%\r");
}

TEST(DifFrame, OffsetsTableForAWidth) {
  Neighbour n(3, 3);
  fillOffsets(n, 10);
  const int want[] = {-11, -10, -9, -1, 1, 9, 10, 11, 0};
  ASSERT_EQ(n.offsets.size(), 9);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(n.offsets[k], want[k]);
  Neighbour far(2, 0, 2147483647, 0, -2147483647);
  fillOffsets(far, 4);
  EXPECT_EQ(far.offsets[0], 2147483647);  // saturated: outside every image of that width
  EXPECT_EQ(far.offsets[1], -2147483647 - 1);
}

TEST(DifFrame, QualityIsTheMeanByteInPercent) {
  Layer<unsigned char> half(2, 2);
  half[0] = half[1] = 255;
  half[2] = half[3] = 0;
  EXPECT_DOUBLE_EQ(quality(half), 50.0);
  Layer<unsigned char> one(1, 1);
  one[0] = 51;
  EXPECT_DOUBLE_EQ(quality(one), 20.0);
  Layer<float> floats(4, 1);
  floats[0] = 254.6f;              // 255
  floats[1] = 300.0f;              // wraps to 44
  floats[2] = NAN;                 // 0
  floats[3] = -1.6f;               // wraps to 255
  EXPECT_DOUBLE_EQ(quality(floats), (255.0 + 44 + 0 + 255) / (4 * 255) * 100);
}

// The row walk reads the planes through raw pointers only when they hold every element a neighbour
// can reach: on a 5 by 4 grid, a plane one element shorter than the furthest reach is refused by
// the bounds check that the read beyond it would fail, one exactly long enough is accepted.
TEST(DifFrame, PlanesReadThroughRawPointersMustHoldTheFurthestReach) {
  const int w = 5, h = 4;
  const struct {
    const char* name;
    Neighbour neighbourhood;
    int furthest;  // the element index of the furthest neighbour of any pixel, -1 for none
  } cases[] = {
      {"3 by 3 square: the last pixel", Neighbour(3, 3), 19},
      {"up and left only", Neighbour(1, -1, -1), 13},
      {"left only", Neighbour(1, -2, 0), 17},
      {"right and three up: the last column of row 0", Neighbour(1, 4, -3), 4},
      {"straight up: the top of the last column", Neighbour(1, 0, -3), 4},
      {"down and left", Neighbour(1, -4, 3), 15},
      {"one far entry among near ones", Neighbour(2, 0, -1, 0, 4), 14},
      {"entries beyond every pixel", Neighbour(3, 5, 0, 0, -4, -5, 9), -1},
      {"no entries", Neighbour(0), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.furthest >= 0) {
      EXPECT_TRUE(failsWith<Error>([&] { requirePixels(Array<float>(c.furthest), c.neighbourhood, w, h); },
                                   "Array : operator [] : out of range", "../include/array.h"));
    }
    EXPECT_EQ(captureStderr([&] { requirePixels(Array<float>(c.furthest + 1), c.neighbourhood, w, h); }), "");
  }
}

// The operators that walk whole images take the raw-pointer walk only when both images have
// three layers that each hold exactly the result's grid.
TEST(DifFrame, SameGridAcceptsOnlyThreeLayersOfTheResultsGrid) {
  const ImageLayer<float> result(5, 4, 1);
  const struct {
    const char* name;
    std::function<void(ImageLayer<float>&)> spoil;
    bool accepted;
  } cases[] = {
      {"as built", [](ImageLayer<float>&) {}, true},
      {"a layer of the same count, other shape", [](ImageLayer<float>& image) { image[1].alloc(4, 5); }, false},
      {"a layer one element short", [](ImageLayer<float>& image) { image[2].alloc(19); }, false},
      {"a layer that kept its size without elements", [](ImageLayer<float>& image) { image[1].destroy(); }, false},
      {"two layers", [](ImageLayer<float>& image) { image.remove(2); }, false},
  };
  for (const auto& c : cases) {
    for (int which = 0; which < 2; ++which) {
      SCOPED_TRACE(std::string(c.name) + (which ? " in the compared image" : " in the reference"));
      ImageLayer<float> a(5, 4, 3), b(5, 4, 3);
      c.spoil(which ? b : a);
      EXPECT_EQ(sameGrid(result, a, b), c.accepted);
    }
  }
}
