// vZ2: an integer offset (dx, dy) on the pixel lattice; pZ2: an integer point (x, y).
// Both are two plain 32-bit ints, trivially copyable so that arrays of them can be reallocated and
// cloned as raw memory. Integer arithmetic wraps in 32-bit two's complement (never undefined).
#ifndef MIRDASK_VZ2_H
#define MIRDASK_VZ2_H

#include <iosfwd>

class pZ2;

namespace z2 {
// Wrapping 32-bit arithmetic: computed on unsigned values, converted back modulo 2^32.
inline int add(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b)); }
inline int sub(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b)); }
inline int mul(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b)); }
// v + 0.5 truncated toward zero: the nearest integer for v >= -0.5, halves going up; below -0.5
// one step toward zero. Values beyond the int range saturate, NaN gives 0.
int roundUp(double v);
}  // namespace z2

class vZ2 {
 public:
  int x;
  int y;

  vZ2(int x, int y) : x(x), y(y) {}
  vZ2(const vZ2& v) = default;
  vZ2(const pZ2& p);
  // The offset from one point to another: (to.x - from.x, to.y - from.y).
  vZ2(const pZ2& from, const pZ2& to);

  vZ2& operator=(const vZ2& v) = default;
  vZ2& operator=(const pZ2& p);

  vZ2 operator+(const vZ2& v) const { return vZ2(z2::add(x, v.x), z2::add(y, v.y)); }
  vZ2& operator+=(const vZ2& v) { x = z2::add(x, v.x); y = z2::add(y, v.y); return *this; }
  vZ2 operator-() const { return vZ2(z2::sub(0, x), z2::sub(0, y)); }
  vZ2 operator-(const vZ2& v) const { return vZ2(z2::sub(x, v.x), z2::sub(y, v.y)); }
  vZ2& operator-=(const vZ2& v) { x = z2::sub(x, v.x); y = z2::sub(y, v.y); return *this; }
  vZ2 operator*(int k) const { return vZ2(z2::mul(k, x), z2::mul(k, y)); }
  vZ2& operator*=(int k) { x = z2::mul(k, x); y = z2::mul(k, y); return *this; }

  // Real-valued forms: each coordinate becomes z2::roundUp of the real result.
  vZ2 operator*(double d) const;
  vZ2& operator*=(double d);
  vZ2 operator/(int n) const;     // (0, 0) when n is 0
  vZ2& operator/=(int n);         // no test of n
  vZ2 operator/(double d) const;  // (0, 0) when d is 0.0
  vZ2& operator/=(double d);      // no test of d

  pZ2 operator+(const pZ2& p) const;

  int dot(const vZ2& v) const { return z2::add(z2::mul(x, v.x), z2::mul(y, v.y)); }
  // The length sqrt(x^2 + y^2), exact up to the rounding of the sum to double for every pair.
  double norm() const;

  bool operator==(const vZ2& v) const { return x == v.x && y == v.y; }
  bool operator!=(const vZ2& v) const { return !(*this == v); }
  // Strictly smaller (greater) in both coordinates: a partial order.
  bool operator<(const vZ2& v) const { return x < v.x && y < v.y; }
  bool operator>(const vZ2& v) const { return x > v.x && y > v.y; }
};

// "[x,y]", the coordinates in the stream's integer format, no blanks, no line end.
std::ostream& operator<<(std::ostream& os, const vZ2& v);

class pZ2 {
 public:
  int x;
  int y;

  pZ2(int x, int y) : x(x), y(y) {}
  pZ2(const pZ2& p) = default;
  pZ2(const vZ2& v) : x(v.x), y(v.y) {}

  pZ2& operator=(const pZ2& p) = default;
  pZ2& operator=(const vZ2& v) { x = v.x; y = v.y; return *this; }

  pZ2 operator+(const vZ2& v) const { return pZ2(z2::add(x, v.x), z2::add(y, v.y)); }
  vZ2 offsetTo(const pZ2& p) const { return vZ2(z2::sub(p.x, x), z2::sub(p.y, y)); }

  bool operator==(const pZ2& p) const { return x == p.x && y == p.y; }
  bool operator!=(const pZ2& p) const { return !(*this == p); }
  // Raster order, row first.
  bool operator>(const pZ2& p) const { return y != p.y ? y > p.y : x > p.x; }
  bool operator<=(const pZ2& p) const { return !(*this > p); }
};

inline vZ2::vZ2(const pZ2& p) : x(p.x), y(p.y) {}
inline vZ2::vZ2(const pZ2& from, const pZ2& to) : x(z2::sub(to.x, from.x)), y(z2::sub(to.y, from.y)) {}
inline vZ2& vZ2::operator=(const pZ2& p) { x = p.x; y = p.y; return *this; }
inline pZ2 vZ2::operator+(const pZ2& p) const { return pZ2(z2::add(x, p.x), z2::add(y, p.y)); }

#endif
