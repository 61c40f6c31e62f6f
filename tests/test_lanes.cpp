// The lane kinds against each other: every lane of Pack<N> must hold exactly the bits that One
// computes on that lane's inputs, for each operation the pixel kernels use. The operands are the
// values where float arithmetic has its corners (NaNs with and without payload and sign, signed
// zeros, infinities, the extremes, a denormal) and doubles whose rounding to float is a tie.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lanes.h"

namespace {

using lanes::One;
using lanes::Pack;

template <class T>
using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;

template <class T>
Bits<T> bits(T v) {
  return std::bit_cast<Bits<T>>(v);
}

template <class T>
std::string show(T v) {
  std::ostringstream s;
  s << std::setprecision(17) << v << " (0x" << std::hex << bits(v) << ")";
  return s.str();
}

float floatOf(std::uint32_t b) { return std::bit_cast<float>(b); }
double doubleOf(std::uint64_t b) { return std::bit_cast<double>(b); }

// Built at run time, so that no operation on them is folded at compile time.
const std::vector<float> floats = {
    floatOf(0x7fc00000u),  // quiet NaN
    floatOf(0x7fc12345u),  // quiet NaN with a payload
    floatOf(0xffc00000u),  // negative NaN (what x86 makes of 0 / 0)
    0.0f, -0.0f, INFINITY, -INFINITY, FLT_MAX, -FLT_MAX, FLT_MIN,
    floatOf(0x00000001u),  // the smallest denormal
    floatOf(0x80400000u),  // a negative denormal
    1.0f, -1.0f, 3.0f, 0.1f, 255.0f, 1.0f + FLT_EPSILON,
};

// The floats widened, and doubles whose rounding to float lands on a tie or next to one.
const std::vector<double> doubles = [] {
  std::vector<double> d(floats.begin(), floats.end());
  const double tie = std::ldexp(1.0, -24);  // half an ulp of 1.0f
  d.insert(d.end(), {
                        1.0 + tie,                             // tie: to the even 1
                        1.0 + 3 * tie,                         // tie: to the even 1 + 2^-22
                        1.0 + tie + std::ldexp(1.0, -50),      // just above the tie: up
                        -(1.0 + tie),
                        double(FLT_MAX) + std::ldexp(1.0, 103),  // tie above FLT_MAX: to infinity
                        double(FLT_MAX) + std::ldexp(1.0, 102),  // below that tie: FLT_MAX
                        std::ldexp(1.0, -150),                 // tie between 0 and the smallest denormal: 0
                        3 * std::ldexp(1.0, -150),             // tie between two denormals: the even one
                        -std::ldexp(1.0, -151),                // below every float: -0
                        DBL_MAX, DBL_MIN, -DBL_MIN, 0.1,
                        doubleOf(0x7ff8000012345678ull),  // NaN with a payload below the float's bits
                        doubleOf(0x7ffabcde00000000ull),  // NaN with a payload the float keeps
                        doubleOf(0xfff8000000000000ull),  // negative NaN
                    });
  return d;
}();

// The float and double packs of N lanes.
template <int N, class T>
using PackOf = std::conditional_t<std::is_same_v<T, float>, typename Pack<N>::F, typename Pack<N>::D>;

// A pack's lanes as they lie in memory, read without the pack's own accessors.
template <int N, class T>
std::array<T, N> lanesOf(const PackOf<N, T>& p) {
  static_assert(sizeof p == N * sizeof(T));
  std::array<T, N> out;
  std::memcpy(out.data(), &p, sizeof p);
  return out;
}

template <int N, class T>
PackOf<N, T> packOf(const std::array<T, N>& values) {
  PackOf<N, T> p;
  static_assert(sizeof p == sizeof values);
  std::memcpy(&p, values.data(), sizeof p);
  return p;
}

// How an operation treats two NaN operands. x86 returns the first operand's NaN, but for + and *
// the compiler may put either operand first, in one form or the other: the source fixes only that
// the result is one of the two.
enum class NaNs { exact, eitherOperand };

// Every ordered pair (a, b) of the operands, N pairs to a pack so that each lane sees another
// pair (the last pack wraps round to the first pairs): lane l of op on the packs must be op on
// (a_l, b_l).
template <int N, class T, class Op>
void expectEveryPair(const char* name, const std::vector<T>& operands, Op op, NaNs nans = NaNs::exact) {
  const std::size_t m = operands.size(), pairs = m * m;
  for (std::size_t first = 0; first < pairs; first += N) {
    std::array<T, N> a, b;
    for (int l = 0; l < N; ++l) {
      const std::size_t pair = (first + l) % pairs;
      a[l] = operands[pair / m];
      b[l] = operands[pair % m];
    }
    const std::array<T, N> got = lanesOf<N, T>(op(packOf<N, T>(a), packOf<N, T>(b)));
    for (int l = 0; l < N; ++l) {
      const T want = op(a[l], b[l]);
      if (nans == NaNs::eitherOperand && std::isnan(a[l]) && std::isnan(b[l])) {
        for (T result : {got[l], want})
          EXPECT_TRUE(bits(result) == bits(a[l]) || bits(result) == bits(b[l]))
              << name << " on Pack<" << N << "> lane " << l << ": a = " << show(a[l]) << ", b = " << show(b[l])
              << ": packed " << show(got[l]) << ", one pixel " << show(want);
        continue;
      }
      EXPECT_EQ(bits(got[l]), bits(want))
          << name << " on Pack<" << N << "> lane " << l << ": a = " << show(a[l]) << ", b = " << show(b[l])
          << ": packed " << show(got[l]) << ", one pixel " << show(want);
    }
  }
}

// The same for an operation of one operand: each lane another operand.
template <int N, class From, class To, class Packed, class Single>
void expectEveryValue(const char* name, const std::vector<From>& operands, Packed packed, Single one) {
  for (std::size_t first = 0; first < operands.size(); first += N) {
    std::array<From, N> a;
    for (int l = 0; l < N; ++l) a[l] = operands[(first + l) % operands.size()];
    const std::array<To, N> got = lanesOf<N, To>(packed(packOf<N, From>(a)));
    for (int l = 0; l < N; ++l) {
      const To want = one(a[l]);
      EXPECT_EQ(bits(got[l]), bits(want)) << name << " on Pack<" << N << "> lane " << l << ": " << show(a[l])
                                          << ": packed " << show(got[l]) << ", one pixel " << show(want);
    }
  }
}

// The operations of two operands, each written once for the packs and for plain values.
const auto plus = [](auto a, const auto& b) { return a + b; };
const auto plusAssign = [](auto a, const auto& b) { return a += b; };
const auto minus = [](auto a, const auto& b) { return a - b; };
const auto times = [](auto a, const auto& b) { return a * b; };
const auto lower = [](auto a, const auto& b) { return lanes::lower(a, b); };
const auto higher = [](auto a, const auto& b) { return lanes::higher(a, b); };

// Runs check<N>() for both pack widths the kernels use.
template <class Check>
void forEachPack(Check check) {
  check.template operator()<4>();
  check.template operator()<8>();
}

}  // namespace

TEST(Lanes, SplatLoadAndLaneGiveTheValuesInLaneOrder) {
  forEachPack([]<int N>() {
    using P = Pack<N>;
    for (float x : floats) {
      const std::array<float, N> got = lanesOf<N, float>(P::splat(x));
      for (int l = 0; l < N; ++l)
        EXPECT_EQ(bits(got[l]), bits(x)) << "splat " << show(x) << " on Pack<" << N << "> lane " << l;
    }
    // Loads from every alignment of a buffer whose element i is the operand i: lane l of the load
    // at start s is element s + l, and lane() reads back what memory holds.
    std::vector<float> buffer(floats);
    buffer.insert(buffer.end(), floats.begin(), floats.end());
    for (std::size_t start = 0; start + N <= buffer.size(); ++start) {
      const typename P::F f = P::load(buffer.data() + start);
      const std::array<float, N> got = lanesOf<N, float>(f);
      for (int l = 0; l < N; ++l) {
        EXPECT_EQ(bits(got[l]), bits(buffer[start + l])) << "load at " << start << " on Pack<" << N << "> lane " << l;
        EXPECT_EQ(bits(P::lane(f, l)), bits(got[l])) << "float lane " << l << " of Pack<" << N << ">";
      }
    }
    for (std::size_t first = 0; first + N <= doubles.size(); ++first) {
      std::array<double, N> values;
      for (int l = 0; l < N; ++l) values[l] = doubles[first + l];
      const typename P::D d = packOf<N, double>(values);
      for (int l = 0; l < N; ++l)
        EXPECT_EQ(bits(P::lane(d, l)), bits(values[l])) << "double lane " << l << " of Pack<" << N << ">";
    }
  });
  // The one-pixel forms are the value itself.
  for (float x : floats) {
    EXPECT_EQ(bits(One::splat(x)), bits(x));
    EXPECT_EQ(bits(One::load(&x)), bits(x));
    EXPECT_EQ(bits(One::lane(x, 0)), bits(x));
  }
}

TEST(Lanes, ArithmeticGivesTheOnePixelBitsInEveryLane) {
  forEachPack([]<int N>() {
    expectEveryPair<N>("+", floats, plus, NaNs::eitherOperand);
    expectEveryPair<N>("+=", floats, plusAssign, NaNs::eitherOperand);
    expectEveryPair<N>("-", floats, minus);
    expectEveryPair<N>("*", floats, times, NaNs::eitherOperand);
    expectEveryPair<N>("double +", doubles, plus, NaNs::eitherOperand);
    expectEveryPair<N>("double +=", doubles, plusAssign, NaNs::eitherOperand);
    expectEveryPair<N>("double -", doubles, minus);
    expectEveryPair<N>("double *", doubles, times, NaNs::eitherOperand);
    // Division by one scalar for the whole pack, each lane dividing another operand.
    for (float divisor : floats) {
      const auto divide = [divisor](const auto& a) { return a / divisor; };
      expectEveryValue<N, float, float>("/", floats, divide, divide);
    }
  });
}

TEST(Lanes, LowerAndHigherKeepTheLaterOperandUnlessTheFirstIsStrictlyBeyond) {
  // Every pair includes NaN on either side, +0 against -0 in both orders and equal operands, where
  // a minimum or maximum may pick either; both forms must pick the same one, the one minps and
  // maxps pick.
#if defined(__SSE2__)
  for (float a : floats)
    for (float b : floats) {
      const float minps = _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(a), _mm_set_ss(b)));
      const float maxps = _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(a), _mm_set_ss(b)));
      EXPECT_EQ(bits(lanes::lower(a, b)), bits(minps)) << "lower(" << show(a) << ", " << show(b) << ")";
      EXPECT_EQ(bits(lanes::higher(a, b)), bits(maxps)) << "higher(" << show(a) << ", " << show(b) << ")";
    }
#endif
  forEachPack([]<int N>() {
    expectEveryPair<N>("lower", floats, lower);
    expectEveryPair<N>("higher", floats, higher);
  });
}

TEST(Lanes, WidenNarrowAndRootGiveTheOnePixelBitsInEveryLane) {
  forEachPack([]<int N>() {
    using P = Pack<N>;
    expectEveryValue<N, float, double>("widen", floats, [](const typename P::F& f) { return P::widen(f); },
                                       [](float f) { return One::widen(f); });
    expectEveryValue<N, double, float>("narrow", doubles, [](const typename P::D& d) { return P::narrow(d); },
                                       [](double d) { return One::narrow(d); });
    expectEveryValue<N, double, double>("root", doubles, [](const typename P::D& d) { return P::root(d); },
                                        [](double d) { return One::root(d); });
  });
  // The ties round to the even neighbour, as the kernels' single-precision partial sums assume.
  EXPECT_EQ(One::narrow(1.0 + std::ldexp(1.0, -24)), 1.0f);
  EXPECT_EQ(One::narrow(1.0 + 3 * std::ldexp(1.0, -24)), 1.0f + std::ldexp(1.0f, -22));
  EXPECT_EQ(One::narrow(double(FLT_MAX) + std::ldexp(1.0, 103)), INFINITY);
}
