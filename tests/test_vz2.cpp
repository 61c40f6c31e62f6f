// Integer offsets and points: arithmetic, the add-a-half rounding rule, orders and text form.
#include <cmath>
#include <sstream>
#include <type_traits>

#include <gtest/gtest.h>

#include "vz2.h"

// Trivially copyable, so both types can be copied byte for byte.
static_assert(std::is_trivially_copyable_v<vZ2> && std::is_trivially_copyable_v<pZ2>);

TEST(Vz2, IntegerArithmetic) {
  const vZ2 a(3, 4), b(2, -1);
  EXPECT_EQ(a + b, vZ2(5, 3));
  EXPECT_EQ(a - b, vZ2(1, 5));
  EXPECT_EQ(-a, vZ2(-3, -4));
  EXPECT_EQ(a * 3, vZ2(9, 12));
  EXPECT_EQ(a.dot(b), 2);
  EXPECT_DOUBLE_EQ(a.norm(), 5.0);
  vZ2 c = a;
  c += b;
  EXPECT_EQ(c, vZ2(5, 3));
  c -= b;
  c *= -2;
  EXPECT_EQ(c, vZ2(-6, -8));
}

// INT_MAX + 1 wraps to INT_MIN, negating INT_MIN gives INT_MIN again, and 65536 times 65536 is
// 2^32, which wraps to 0.
TEST(Vz2, IntegerOverflowWrapsInTwosComplement) {
  EXPECT_EQ(vZ2(2147483647, 0) + vZ2(1, 0), vZ2(-2147483647 - 1, 0));
  EXPECT_EQ(-vZ2(-2147483647 - 1, 0), vZ2(-2147483647 - 1, 0));
  EXPECT_EQ(vZ2(65536, 1) * 65536, vZ2(0, 65536));
}

TEST(Vz2, NormOfLongVectorsIsTheirLength) {
  // From a length of about 46,341 the squares no longer fit 32 bits; the dot product still wraps.
  const int min = -2147483647 - 1, max = 2147483647;
  const struct {
    vZ2 v;
    double length;
  } cases[] = {
      {vZ2(30000, 40000), 50000.0},
      {vZ2(46341, 0), 46341.0},
      {vZ2(0, -46341), 46341.0},
      {vZ2(max, 0), 2147483647.0},
      {vZ2(min, 0), 2147483648.0},
      {vZ2(min, min), 2147483648.0 * std::sqrt(2.0)},
      {vZ2(max, min), std::hypot(2147483647.0, 2147483648.0)},
  };
  // (INT_MIN, 0) gives 2147483648, a length no int can hold, so norm does not rest on the 32-bit
  // dot product.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.v.norm(), c.length) << c.v;
  // 30000² + 40000² = 2,500,000,000, above INT_MAX; subtracting 2^32 leaves -1,794,967,296.
  EXPECT_EQ(vZ2(30000, 40000).dot(vZ2(30000, 40000)), -1794967296);
}

// Each coordinate c becomes c op d + 0.5, truncated toward zero.
TEST(Vz2, RealFormsAddAHalfAndTruncate) {
  struct Case {
    vZ2 got;
    vZ2 want;
  };
  // Dividing by zero, integer or real, gives (0, 0) in this binary form, unlike the in-place
  // division below, which saturates.
  const Case cases[] = {
      {vZ2(5, -5) / 2, vZ2(3, -2)},       // 2.5 -> 3, -2.5 -> -2
      {vZ2(-5, 7) * 0.5, vZ2(-2, 4)},     // -2.5 -> -2, 3.5 -> 4
      {vZ2(-5, 7) * 1.0, vZ2(-4, 7)},     // negative coordinates move one step toward zero
      {vZ2(-5, 7) / 1, vZ2(-4, 7)},
      {vZ2(-1, -3) / 2.0, vZ2(0, -1)},    // -0.5 -> 0, -1.5 -> -1
      {vZ2(24, -24) / 10.0, vZ2(2, -1)},  // 2.4 -> 2, -2.4 -> -1
      {vZ2(7, 9) / 0, vZ2(0, 0)},
      {vZ2(7, 9) / 0.0, vZ2(0, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << "got " << c.got;
  vZ2 v(5, -5);
  v /= 2;
  EXPECT_EQ(v, vZ2(3, -2));
  v *= 0.5;
  // From (3, -2): 1.5 + 0.5 = 2 and -1 + 0.5 = -0.5, which truncates to 0; -0 is plain 0.
  EXPECT_EQ(v, vZ2(2, -0));
  v = vZ2(9, -9);
  // 4.5 + 0.5 = 5 and -4.5 + 0.5 = -4, which truncates toward zero.
  v /= 2.0;
  EXPECT_EQ(v, vZ2(5, -4));
}

TEST(Vz2, OutOfRangeRealResultsSaturate) {
  // 2147483647 × 4 rounds past INT_MAX and stays at INT_MAX; -2147483647 × 4 falls below INT_MIN
  // and stays at INT_MIN.
  EXPECT_EQ(vZ2(2147483647, -2147483647) * 4.0, vZ2(2147483647, -2147483647 - 1));
  vZ2 v(3, 0);
  v /= 0;  // no test of the divisor in place: infinities saturate, 0/0 gives 0
  // 3 / 0 is infinity, which saturates to INT_MAX; 0 / 0 gives 0.
  EXPECT_EQ(v, vZ2(2147483647, 0));
}

// Less and greater hold only when both coordinates differ strictly the same way, so (1, 5) and (2,
// 3) compare neither way, and (1, 2) is not less than (1, 3).
TEST(Vz2, PartialOrder) {
  EXPECT_TRUE(vZ2(1, 2) < vZ2(2, 3));
  EXPECT_TRUE(vZ2(2, 3) > vZ2(1, 2));
  EXPECT_FALSE(vZ2(1, 5) < vZ2(2, 3));
  EXPECT_FALSE(vZ2(1, 5) > vZ2(2, 3));
  EXPECT_FALSE(vZ2(1, 2) < vZ2(1, 3));
  EXPECT_TRUE(vZ2(1, 2) != vZ2(1, 3));
}

// The row, y, is compared first; x decides only within one row.
TEST(Pz2, RasterOrderRowFirst) {
  EXPECT_FALSE(pZ2(5, 1) > pZ2(0, 2));
  EXPECT_TRUE(pZ2(5, 2) > pZ2(0, 2));
  EXPECT_TRUE(pZ2(0, 2) <= pZ2(0, 2));
  EXPECT_TRUE(pZ2(0, 3) > pZ2(9, 2));
}

TEST(Pz2, OffsetsBetweenPointsAndMoves) {
  const pZ2 from(1, 1), to(4, 0);
  // The offset is the destination minus the start: (4 - 1, 0 - 1).
  EXPECT_EQ(from.offsetTo(to), vZ2(3, -1));
  EXPECT_EQ(vZ2(from, to), vZ2(3, -1));
  EXPECT_EQ(from + vZ2(3, -1), to);
  EXPECT_EQ(vZ2(3, -1) + from, to);
  vZ2 v(0, 0);
  v = pZ2(7, 8);
  pZ2 p(0, 0);
  p = vZ2(-7, -8);
  EXPECT_EQ(v, vZ2(7, 8));
  EXPECT_EQ(p, pZ2(-7, -8));
  EXPECT_EQ(vZ2(pZ2(2, 3)), vZ2(2, 3));
  EXPECT_EQ(pZ2(vZ2(2, 3)), pZ2(2, 3));
}

// The coordinates are written with the stream's own integer flags, so std::hex applies to both.
TEST(Vz2, TextFormFollowsTheStreamsIntegerFormat) {
  std::ostringstream text;
  text << vZ2(3, -1);
  EXPECT_EQ(text.str(), "[3,-1]");
  std::ostringstream hex;
  hex << std::hex << vZ2(255, 16);
  EXPECT_EQ(hex.str(), "[ff,10]");
}
