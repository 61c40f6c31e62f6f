// The operators' common frame: offsets table, progress figures, quality figure.
#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "dif.h"
#include "support.h"

namespace {
// Swaps std::cout's buffer for a string stream, reports every remaining count from n - 1 down to
// 0, then puts the old buffer back before returning, so std::cout never keeps pointing at the
// local stream once it is destroyed.
std::string progressOf(int n) {
  std::ostringstream out;
  std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
  for (int remaining = n - 1; remaining >= 0; --remaining) printProgress(remaining, n);
  std::cout.rdbuf(saved);
  return out.str();
}

// Splits the captured text at each carriage return; every piece must end in '%', and std::stoi
// reads the leading digits of a piece such as "37%" as 37.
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
  // These counts fit one figure for each remaining count that is a multiple of 2048: 202500 gives
  // 99 figures, and for 65536 the first is at 63488 remaining, (65536 - 63488) / 65536 ≈ 3.1%,
  // printed as 3.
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
  // With a count of two billion, 100 times any remaining count is far beyond int, yet the expected
  // figures are exact.
  printProgress(0, 2000000000);
  // Rounds down to a multiple of 2048, the spacing the figures above follow, so this call also
  // prints, here 50%.
  printProgress(1000000000 - 1000000000 % 2048, 2000000000);
  std::cout.rdbuf(saved);
  EXPECT_EQ(out.str(), "100%\r50%\r");
}

TEST(DifFrame, OffsetsTableForAWidth) {
  Neighbour n(3, 3);
  fillOffsets(n, 10);
  // For a 3 by 3 neighbourhood in rows 10 wide, ±10 is a row up or down, ±1 a column, ±9 and ±11
  // the diagonals, and the centre 0 comes last.
  const int want[] = {-11, -10, -9, -1, 1, 9, 10, 11, 0};
  ASSERT_EQ(n.offsets.size(), 9);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(n.offsets[k], want[k]);
  Neighbour far(2, 0, 2147483647, 0, -2147483647);
  fillOffsets(far, 4);
  EXPECT_EQ(far.offsets[0], 2147483647);  // saturated: outside every image of that width
  // Written as -2147483647 - 1 because the literal 2147483648 does not fit an int.
  EXPECT_EQ(far.offsets[1], -2147483647 - 1);
}

TEST(DifFrame, QualityIsTheMeanByteInPercent) {
  Layer<unsigned char> half(2, 2);
  half[0] = half[1] = 255;
  half[2] = half[3] = 0;
  // (255 + 255 + 0 + 0) / (4 * 255) is one half, 50%; below, 51 / 255 is 20%.
  EXPECT_DOUBLE_EQ(quality(half), 50.0);
  Layer<unsigned char> one(1, 1);
  one[0] = 51;
  EXPECT_DOUBLE_EQ(quality(one), 20.0);
  // Floats count as the saturating writer writes them.
  Layer<float> floats(6, 1);
  floats[0] = 254.6f;              // 255
  floats[1] = 300.0f;              // 255
  floats[2] = NAN;                 // 0
  floats[3] = -4.0f;               // 0
  floats[4] = 101.49f;             // 101
  floats[5] = -INFINITY;           // 0
  EXPECT_DOUBLE_EQ(quality(floats), (255.0 + 255 + 0 + 0 + 101 + 0) / (6 * 255) * 100);
  // An empty layer: 0 / 0.
  Layer<unsigned char> noBytes;
  Layer<float> noFloats;
  EXPECT_TRUE(std::isnan(quality(noBytes)));
  EXPECT_TRUE(std::isnan(quality(noFloats)));
}

