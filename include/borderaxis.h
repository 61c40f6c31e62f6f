// The grid logic shared by the border handling, the neighbour access and the border extension:
// the border modes, where each mode sends a coordinate outside an axis, the inside test of a grid
// and the narrowing of a 64-bit index to an element index.
//
// Where a coordinate c outside an axis of n >= 1 elements lands under each border mode that maps
// positions (shown on n = 4 elements a b c d, the axis between the bars):
//   mirror      d c b | a b c d | c b a     period 2(n - 1); on a one-element axis always 0
//   periodic    b c d | a b c d | a b c     period n
//   replicate   a a a | a b c d | d d d
//   symmetric   c b a | a b c d | d c b     period 2n
#ifndef MIRDASK_BORDERAXIS_H
#define MIRDASK_BORDERAXIS_H

#include <climits>

namespace bordermode {
// One numbering for the whole library: the mode of a border-aware layer or image and the mode
// argument of the border extension.
enum BorderMode : int { none = 0, mirror = 1, periodic = 2, replicate = 3, zero = 4, symmetric = 5 };
}  // namespace bordermode

namespace borderaxis {

inline long long mirror(long long c, long long n) {
  if (c >= 0 && c < n) return c;
  if (n == 1) return 0;
  const long long m = n - 1, a = c < 0 ? -c : c, q = a / m, r = a % m;
  return q % 2 == 0 ? r : m - r;
}

inline long long periodic(long long c, long long n) {
  const long long r = c % n;
  return r < 0 ? r + n : r;
}

inline long long replicate(long long c, long long n) { return c < 0 ? 0 : c >= n ? n - 1 : c; }

inline long long symmetric(long long c, long long n) {
  if (c >= 0 && c < n) return c;
  const long long a = c >= 0 ? c : -c - 1, q = a / n, r = a % n;
  return q % 2 == 0 ? r : n - 1 - r;
}

}  // namespace borderaxis

namespace grid {

// Whether (x, y) lies inside a grid of w columns and h rows.
inline bool inside(long long x, long long y, long long w, long long h) { return x >= 0 && x < w && y >= 0 && y < h; }

// Whether the position at linear index pos of a grid w wide (column pos % w, row pos / w, both
// truncating toward zero), moved by (dx, dy), lies inside the w by h grid. Computed in 64 bits;
// a grid without columns has no inside.
inline bool insideMoved(int pos, int dx, int dy, int w, int h) {
  if (w <= 0) return false;
  return inside(pos % w + static_cast<long long>(dx), pos / w + static_cast<long long>(dy), w, h);
}

// The element index i itself when it fits an int, else -1, which no element access accepts.
inline int narrow(long long i) { return i >= INT_MIN && i <= INT_MAX ? static_cast<int>(i) : -1; }

}  // namespace grid

#endif
