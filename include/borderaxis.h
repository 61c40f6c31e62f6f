// Where a coordinate c outside an axis of n >= 1 elements lands under each border mode that maps
// positions (shown on n = 4 elements a b c d, the axis between the bars):
//   mirror      d c b | a b c d | c b a     period 2(n - 1); on a one-element axis always 0
//   periodic    b c d | a b c d | a b c     period n
//   replicate   a a a | a b c d | d d d
//   symmetric   c b a | a b c d | d c b     period 2n
// Shared by the border mapping of reads and by the border extension of layers.
#ifndef MIRDASK_BORDERAXIS_H
#define MIRDASK_BORDERAXIS_H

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

#endif
