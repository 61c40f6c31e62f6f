// Several pixels side by side: the lane kinds of the operators' pixel kernels.
//
// A kernel is written once as a template over a lane kind P and runs either on one pixel
// (P = One: plain float and double) or on P::size consecutive pixels at once (P = Pack<N>: rows
// of 16-byte vectors, four floats or two doubles each, which every 64-bit target holds in its
// vector registers). Every lane computes exactly what the one-pixel form computes for its pixel,
// operation by operation, so both give the same bits. The one freedom left is which of two NaNs a
// sum or a product of two NaNs keeps: the compiler may swap the operands of + and * in either
// form. The NaNs the kernels make themselves (0 / 0) all have the same bits.
//
// A pack is a small array of native vectors rather than one wide vector type: GCC keeps vector
// types wider than the target's registers in memory and selects their lanes one by one.
#ifndef MIRDASK_LANES_H
#define MIRDASK_LANES_H

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The loops over the vectors of a pack are unrolled and the helpers inlined, so that a pack lives
// in registers across a kernel's loop over the neighbours.
#define MIRDASK_LANES_UNROLL _Pragma("GCC unroll 16")
#define MIRDASK_LANES_INLINE [[gnu::always_inline]] inline

namespace lanes {

typedef float f4 __attribute__((vector_size(16)));
typedef double d2 __attribute__((vector_size(16)));

// K groups of four float lanes.
template <int K>
struct Floats {
  f4 v[K];

  MIRDASK_LANES_INLINE Floats& operator+=(const Floats& b) {
    MIRDASK_LANES_UNROLL
    for (int i = 0; i < K; ++i) v[i] += b.v[i];
    return *this;
  }
  MIRDASK_LANES_INLINE friend Floats operator+(Floats a, const Floats& b) { return a += b; }
  MIRDASK_LANES_INLINE friend Floats operator-(Floats a, const Floats& b) {
    MIRDASK_LANES_UNROLL
    for (int i = 0; i < K; ++i) a.v[i] -= b.v[i];
    return a;
  }
  MIRDASK_LANES_INLINE friend Floats operator*(Floats a, const Floats& b) {
    MIRDASK_LANES_UNROLL
    for (int i = 0; i < K; ++i) a.v[i] *= b.v[i];
    return a;
  }
  MIRDASK_LANES_INLINE friend Floats operator/(Floats a, float b) {
    MIRDASK_LANES_UNROLL
    for (int i = 0; i < K; ++i) a.v[i] /= b;
    return a;
  }
};

// a unless b is smaller or the two are unordered (a NaN on either side): then b, the choice that
// minps makes. higher likewise with greater.
MIRDASK_LANES_INLINE float lower(float a, float b) { return a < b ? a : b; }
MIRDASK_LANES_INLINE float higher(float a, float b) { return a > b ? a : b; }
template <int K>
MIRDASK_LANES_INLINE Floats<K> lower(Floats<K> a, const Floats<K>& b) {
  MIRDASK_LANES_UNROLL
  for (int i = 0; i < K; ++i) a.v[i] = a.v[i] < b.v[i] ? a.v[i] : b.v[i];
  return a;
}
template <int K>
MIRDASK_LANES_INLINE Floats<K> higher(Floats<K> a, const Floats<K>& b) {
  MIRDASK_LANES_UNROLL
  for (int i = 0; i < K; ++i) a.v[i] = a.v[i] > b.v[i] ? a.v[i] : b.v[i];
  return a;
}

// 2K groups of two double lanes: the lanes of Floats<K>, widened.
template <int K>
struct Doubles {
  d2 v[2 * K];

  MIRDASK_LANES_INLINE Doubles& operator+=(const Doubles& b) {
    MIRDASK_LANES_UNROLL
    for (int i = 0; i < 2 * K; ++i) v[i] += b.v[i];
    return *this;
  }
  MIRDASK_LANES_INLINE friend Doubles operator+(Doubles a, const Doubles& b) { return a += b; }
  MIRDASK_LANES_INLINE friend Doubles operator-(Doubles a, const Doubles& b) {
    MIRDASK_LANES_UNROLL
    for (int i = 0; i < 2 * K; ++i) a.v[i] -= b.v[i];
    return a;
  }
  MIRDASK_LANES_INLINE friend Doubles operator*(Doubles a, const Doubles& b) {
    MIRDASK_LANES_UNROLL
    for (int i = 0; i < 2 * K; ++i) a.v[i] *= b.v[i];
    return a;
  }
};

// One pixel.
struct One {
  static constexpr int size = 1;
  using F = float;
  using D = double;

  MIRDASK_LANES_INLINE static F splat(float x) { return x; }
  MIRDASK_LANES_INLINE static F load(const float* p) { return *p; }
  MIRDASK_LANES_INLINE static float lane(F v, int) { return v; }
  MIRDASK_LANES_INLINE static double lane(D v, int) { return v; }
  MIRDASK_LANES_INLINE static D widen(F v) { return v; }
  MIRDASK_LANES_INLINE static F narrow(D v) { return static_cast<float>(v); }
  MIRDASK_LANES_INLINE static D root(D v) { return std::sqrt(v); }
};

// N consecutive pixels, N a multiple of 4.
template <int N>
struct Pack {
  static_assert(N % 4 == 0, "pixels come in fours");
  static constexpr int size = N;
  static constexpr int K = N / 4;
  using F = Floats<K>;
  using D = Doubles<K>;

  MIRDASK_LANES_INLINE static F splat(float x) {
    F f;
    MIRDASK_LANES_UNROLL
    for (int i = 0; i < K; ++i) f.v[i] = f4{x, x, x, x};
    return f;
  }
  // The values at p, p + 1, ..., p + N - 1; p need not be aligned.
  MIRDASK_LANES_INLINE static F load(const float* p) {
    F f;
    MIRDASK_LANES_UNROLL
    for (int i = 0; i < K; ++i) std::memcpy(&f.v[i], p + 4 * i, sizeof(f4));
    return f;
  }
  MIRDASK_LANES_INLINE static float lane(const F& f, int i) { return f.v[i / 4][i % 4]; }
  MIRDASK_LANES_INLINE static double lane(const D& d, int i) { return d.v[i / 2][i % 2]; }
  MIRDASK_LANES_INLINE static D widen(const F& f) {
    D d;
    MIRDASK_LANES_UNROLL
    for (int i = 0; i < K; ++i) {
      d.v[2 * i] = d2{f.v[i][0], f.v[i][1]};
      d.v[2 * i + 1] = d2{f.v[i][2], f.v[i][3]};
    }
    return d;
  }
  // Each lane rounded to the nearest float.
  MIRDASK_LANES_INLINE static F narrow(const D& d) {
    F f;
    MIRDASK_LANES_UNROLL
    for (int i = 0; i < K; ++i)
      f.v[i] = f4{static_cast<float>(d.v[2 * i][0]), static_cast<float>(d.v[2 * i][1]),
                  static_cast<float>(d.v[2 * i + 1][0]), static_cast<float>(d.v[2 * i + 1][1])};
    return f;
  }
  // The correctly rounded square root of every lane.
  MIRDASK_LANES_INLINE static D root(D d) {
    MIRDASK_LANES_UNROLL
    for (int i = 0; i < 2 * K; ++i) {
#if defined(__SSE2__)
      __m128d x;
      std::memcpy(&x, &d.v[i], sizeof x);
      x = _mm_sqrt_pd(x);
      std::memcpy(&d.v[i], &x, sizeof x);
#else
      d.v[i] = d2{std::sqrt(d.v[i][0]), std::sqrt(d.v[i][1])};
#endif
    }
    return d;
  }
};

}  // namespace lanes

#endif
