/*
 * Integer 2D vectors whose scaling and division go through doubles and round back with roundUp.
 */
#include "vz2.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <ostream>

// Adds one half and truncates toward zero, so 2.5 gives 3 and 2.4 gives 2. NaN gives 0, and
// results beyond int clamp to INT_MAX or INT_MIN.
int z2::roundUp(double v) {
  double t = std::trunc(v + 0.5);
  if (std::isnan(t)) return 0;
  if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(t);
}

vZ2 vZ2::operator*(double d) const {
  return vZ2(z2::roundUp(static_cast<double>(x) * d), z2::roundUp(static_cast<double>(y) * d));
}

vZ2& vZ2::operator*=(double d) { return *this = *this * d; }

vZ2 vZ2::operator/(int n) const {
  // Only the / forms return the zero vector for a zero divisor. With /= the division happens
  // anyway, and roundUp turns x/0 into INT_MAX, INT_MIN or 0 by the sign of x.
  if (n == 0) return vZ2(0, 0);
  return vZ2(x, y) /= n;
}

vZ2& vZ2::operator/=(int n) {
  x = z2::roundUp(static_cast<double>(x) / static_cast<double>(n));
  y = z2::roundUp(static_cast<double>(y) / static_cast<double>(n));
  return *this;
}

vZ2 vZ2::operator/(double d) const {
  if (d == 0.0) return vZ2(0, 0);
  return vZ2(x, y) /= d;
}

vZ2& vZ2::operator/=(double d) {
  x = z2::roundUp(static_cast<double>(x) / d);
  y = z2::roundUp(static_cast<double>(y) / d);
  return *this;
}

// x^2 + y^2 in unsigned 64 bits: each square is at most 2^62, so the sum (at most 2^63) never
// wraps, unlike the 32-bit dot product.
double vZ2::norm() const {
  const auto square = [](int c) {
    // Negating in unsigned arithmetic gives the magnitude even for INT_MIN, whose negation as an
    // int would overflow.
    const std::uint64_t a = c < 0 ? 0 - static_cast<std::uint64_t>(c) : static_cast<std::uint64_t>(c);
    return a * a;
  };
  return std::sqrt(static_cast<double>(square(x) + square(y)));
}

std::ostream& operator<<(std::ostream& os, const vZ2& v) {
  return os << '[' << v.x << ',' << v.y << ']';
}
