// The recursive (Deriche) edge filter; see deriche.h for the buffer layouts.
//
// Every recursion works on rows of `lanes` values side by side, lane j of row n being value n of
// one line. A column pass takes the image rows as they are: an image row holds value n of the W*L
// columns of every layer, so every step of its recursions sweeps one whole image row. A row pass
// turns a tile of up to tileRows image rows into the same shape (row n of the tile holds value n
// of every layer of every row of the tile), runs the same recursions over it and turns the result
// back.
//
// The passes that take and return image buffers work on whole buffers. The front ends run the
// same passes streamed block by block over the image rows (see streamPipelines): the values are
// the same, and no image-sized working buffer is needed.
//
// All arithmetic of the passes is single precision, evaluated from left to right as the
// recurrences are written, and every value is stored as a float. The lanes of a row are computed
// four at a time in a GCC vector type, each lane exactly as a lone float would be.
#include "deriche.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The buffer checks below must end the process in every build type, release builds included,
// which define NDEBUG and would otherwise compile assert() away. <cassert> honours the NDEBUG
// setting in force where it is included, so it comes last, after every other header.
#undef NDEBUG
#include <cassert>

namespace {

// ---------------------------------------------------------------------------------------------
// Buffers

// Room for `count` floats from std::malloc, or null when they cannot be had. A block larger than
// PTRDIFF_MAX bytes cannot be an object, so it is refused without asking. At least one float is
// requested, so that an empty image still gets a real block (malloc(0) may give null).
DericheBuffer newBuffer(std::size_t count) {
  if (count > static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(float)) return nullptr;
  return DericheBuffer(static_cast<float*>(std::malloc((count > 0 ? count : 1) * sizeof(float))));
}

// a * b and a + b, or SIZE_MAX when the result does not fit: a count that no buffer can hold.
std::size_t product(std::size_t a, std::size_t b) { return a != 0 && b > SIZE_MAX / a ? SIZE_MAX : a * b; }
std::size_t sum(std::size_t a, std::size_t b) { return a > SIZE_MAX - b ? SIZE_MAX : a + b; }

// The sizes of the image as counts: W, H, L, the K = W*L values of an image row and the W*H*L
// values of an image buffer.
struct Shape {
  std::size_t W, H, L, K, count;
};

Shape shapeOf(const DericheState& s) {
  const std::size_t W = static_cast<std::size_t>(s.width);
  const std::size_t H = static_cast<std::size_t>(s.height);
  const std::size_t L = static_cast<std::size_t>(s.layerCount);
  const std::size_t K = product(W, L);
  return {W, H, L, K, product(K, H)};
}

// The raw elements of every layer, each checked first to have the image's width and height (the
// readers walk every layer with W*H values).
std::vector<const float*> layerPlanes(const DericheState& s) {
  std::vector<const float*> planes;
  for (int l = 0; l < s.layerCount; ++l) {
    const Layer<float> plane = s.image[l];
    assume(plane.width() == s.width && plane.height() == s.height, "DericheState : layers of different sizes");
    planes.push_back(*plane);
  }
  return planes;
}

// Rows of `stride` values one after the other: row r at base + r * stride.
template <class T>
struct Consecutive {
  T* base;
  std::size_t stride;
  T* operator()(std::size_t r) const { return base + r * stride; }
};

// A ring of `count` rows: row r at slot r % count. Any `count` consecutive rows are held at once,
// each always in the same place.
struct Ring {
  float* base;
  std::size_t count;
  std::size_t stride;
  float* operator()(std::size_t r) const { return base + r % count * stride; }
};

// ---------------------------------------------------------------------------------------------
// One row of lanes

using Lanes4 = float __attribute__((vector_size(16)));

template <class V>
V load(const float* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class V>
void store(float* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

// Runs body(lane, j) over the values j of a row: four at a time with lane a Lanes4, the rest one
// by one with lane a float. The body computes a value of the lane's type.
template <class Body>
inline void eachLane(std::size_t lanes, Body body) {
  std::size_t j = 0;
  for (; j + 4 <= lanes; j += 4) body(Lanes4{}, j);
  for (; j < lanes; ++j) body(0.0f, j);
}

void zeroRow(float* out, std::size_t lanes) { std::fill(out, out + lanes, 0.0f); }

void copyRow(float* out, const float* u, std::size_t lanes) { std::copy(u, u + lanes, out); }

// out = f*u
void scaledRow(float* out, float f, const float* u, std::size_t lanes) {
  eachLane(lanes, [&](auto lane, std::size_t j) { store(out + j, f * load<decltype(lane)>(u + j)); });
}

// out = f*u + g*v
void twoTerms(float* out, float f, const float* u, float g, const float* v, std::size_t lanes) {
  eachLane(lanes, [&](auto lane, std::size_t j) {
    using V = decltype(lane);
    store(out + j, f * load<V>(u + j) + g * load<V>(v + j));
  });
}

// out = u - b1*p - b2*q
void derivTerms(float* out, const float* u, const float* p, const float* q, std::size_t lanes, const DericheState& s) {
  const float b1 = s.b1, b2 = s.b2;
  eachLane(lanes, [&](auto lane, std::size_t j) {
    using V = decltype(lane);
    store(out + j, load<V>(u + j) - b1 * load<V>(p + j) - b2 * load<V>(q + j));
  });
}

// out = f*u + g*v - b1*p - b2*q
void smoothTerms(float* out, float f, const float* u, float g, const float* v, const float* p, const float* q,
                 std::size_t lanes, const DericheState& s) {
  const float b1 = s.b1, b2 = s.b2;
  eachLane(lanes, [&](auto lane, std::size_t j) {
    using V = decltype(lane);
    store(out + j, f * load<V>(u + j) + g * load<V>(v + j) - b1 * load<V>(p + j) - b2 * load<V>(q + j));
  });
}

// out = a0*u + a1*v - b1*p
void smoothStart(float* out, const float* u, const float* v, const float* p, std::size_t lanes, const DericheState& s) {
  const float a0 = s.a0, a1 = s.a1, b1 = s.b1;
  eachLane(lanes, [&](auto lane, std::size_t j) {
    using V = decltype(lane);
    store(out + j, a0 * load<V>(u + j) + a1 * load<V>(v + j) - b1 * load<V>(p + j));
  });
}

// ---------------------------------------------------------------------------------------------
// The recursions, a row at a time

enum class Pass { derivRows, derivCols, smoothRows, smoothCols };

bool isDerivative(Pass pass) { return pass == Pass::derivRows || pass == Pass::derivCols; }

// Row n of the causal part Yp of `pass`, from the input rows x:
//               n = 0      n = 1                          n >= 2
//   derivRows   x[0]       x[0] - b1*x[1] - b2*x[1]        x[n-1] - b1*Yp[n-1] - b2*Yp[n-2]
//   derivCols   0          0                               as derivRows
//   smoothing   a0*x[0]    a0*x[1] + a1*x[0] - b1*Yp[0]    a0*x[n] + a1*x[n-1] - b1*Yp[n-1] - b2*Yp[n-2]
template <class In, class Out>
void causalRow(const DericheState& s, Pass pass, std::size_t n, const In& x, const Out& yp, std::size_t lanes) {
  float* out = yp(n);
  if (isDerivative(pass)) {
    if (n >= 2) derivTerms(out, x(n - 1), yp(n - 1), yp(n - 2), lanes, s);
    else if (pass == Pass::derivCols) zeroRow(out, lanes);
    else if (n == 0) copyRow(out, x(0), lanes);
    else derivTerms(out, x(0), x(1), x(1), lanes, s);
  } else {
    if (n >= 2) smoothTerms(out, s.a0, x(n), s.a1, x(n - 1), yp(n - 1), yp(n - 2), lanes, s);
    else if (n == 0) scaledRow(out, s.a0, x(0), lanes);
    else smoothStart(out, x(1), x(0), yp(0), lanes, s);
  }
}

// Row m of the anticausal part Ym of `pass` over lines of N >= 2 values:
//                m = N-1                 m = N-2                           m <= N-3
//   derivRows    x[N-1]                  x[N-1] - b1*x[N-2] - b2*x[N-2]     x[m+1] - b1*Ym[m+1] - b2*Ym[m+2]
//   derivCols    x[N-2]                  x[N-2]                             as derivRows
//   smoothRows   0                       a2*x[N-1]                          a2*x[m+1] + a3*x[m+2] - b1*Ym[m+1] - b2*Ym[m+2]
//   smoothCols   a2*x[N-2] + a3*x[N-2]   a2*x[N-2] + a3*x[N-2]              as smoothRows
template <class In, class Out>
void anticausalRow(const DericheState& s, Pass pass, std::size_t m, std::size_t N, const In& x, const Out& ym,
                   std::size_t lanes) {
  float* out = ym(m);
  if (m + 2 < N) {
    if (isDerivative(pass)) derivTerms(out, x(m + 1), ym(m + 1), ym(m + 2), lanes, s);
    else smoothTerms(out, s.a2, x(m + 1), s.a3, x(m + 2), ym(m + 1), ym(m + 2), lanes, s);
    return;
  }
  const bool last = m + 1 == N;
  switch (pass) {
    case Pass::derivRows:
      if (last) copyRow(out, x(m), lanes);
      else derivTerms(out, x(m + 1), x(m), x(m), lanes, s);
      break;
    case Pass::derivCols: copyRow(out, x(N - 2), lanes); break;
    case Pass::smoothRows:
      if (last) zeroRow(out, lanes);
      else scaledRow(out, s.a2, x(m + 1), lanes);
      break;
    case Pass::smoothCols: twoTerms(out, s.a2, x(N - 2), s.a3, x(N - 2), lanes); break;
  }
}

// The pass's output of a row, written over Yp: derivScale*(Yp - Ym) for a derivative, Yp + Ym for
// a smoothing.
void combineRow(const DericheState& s, Pass pass, float* yp, const float* ym, std::size_t lanes) {
  const float derivScale = s.derivScale;
  if (isDerivative(pass)) {
    eachLane(lanes, [&](auto lane, std::size_t j) {
      using V = decltype(lane);
      store(yp + j, derivScale * (load<V>(yp + j) - load<V>(ym + j)));
    });
  } else {
    eachLane(lanes, [&](auto lane, std::size_t j) {
      using V = decltype(lane);
      store(yp + j, load<V>(yp + j) + load<V>(ym + j));
    });
  }
}

// The output of lines of a single value: no derivative (0); the smoothing is the causal start
// alone, a0*x[0] (the anticausal part starts beyond the line's only value).
void singleValueRow(const DericheState& s, Pass pass, float* out, const float* x, std::size_t lanes) {
  if (isDerivative(pass)) zeroRow(out, lanes);
  else scaledRow(out, s.a0, x, lanes);
}

// Passes over the same lines of N values (N rows of `lanes` values), run side by side: the causal
// and the anticausal recursion of every pass are independent of each other, so their steps are
// interleaved to overlap. Pass i leaves its output in yp[i].
template <class In, class Out>
void runPasses(const DericheState& s, const Pass* passes, std::size_t count, std::size_t N, const In& x, const Out* yp,
               const Out* ym, std::size_t lanes) {
  if (N < 2) {
    for (std::size_t n = 0; n < N; ++n)
      for (std::size_t i = 0; i < count; ++i) singleValueRow(s, passes[i], yp[i](n), x(n), lanes);
    return;
  }
  for (std::size_t n = 0; n < N; ++n)
    for (std::size_t i = 0; i < count; ++i) {
      causalRow(s, passes[i], n, x, yp[i], lanes);
      anticausalRow(s, passes[i], N - 1 - n, N, x, ym[i], lanes);
    }
  for (std::size_t n = 0; n < N; ++n)
    for (std::size_t i = 0; i < count; ++i) combineRow(s, passes[i], yp[i](n), ym[i](n), lanes);
}

// ---------------------------------------------------------------------------------------------
// Row passes, a tile of image rows at a time

constexpr std::size_t tileRows = 8;
constexpr std::size_t maxPasses = 2;

// W rows of lanes = tileRows*L values: lane g*L + l of row n is value n of layer l of the tile's
// image row g. The input, and per pass the causal part (then the output) and the anticausal part.
struct Tile {
  float* x;
  float* yp[maxPasses];
  float* ym[maxPasses];
  std::size_t lanes;
};

std::size_t tileSize(const Shape& shape) { return product(shape.W, product(tileRows, shape.L)); }

// The room of a tile for `count` passes.
std::size_t tileRoom(const Shape& shape, std::size_t count) { return product(1 + 2 * count, tileSize(shape)); }

Tile tileAt(float* room, const Shape& shape, std::size_t count) {
  const std::size_t size = tileSize(shape);
  Tile t{room, {}, {}, tileRows * shape.L};
  for (std::size_t i = 0; i < count; ++i) {
    t.yp[i] = room + (1 + 2 * i) * size;
    t.ym[i] = room + (2 + 2 * i) * size;
  }
  return t;
}

// Four vectors of four values turned over: before, ai holds values 0 .. 3 of line i; after, ak
// holds value k of lines 0 .. 3 (and the other way round).
struct Four {
  Lanes4 a0, a1, a2, a3;

  void transpose() {
    const Lanes4 t0 = __builtin_shufflevector(a0, a1, 0, 4, 1, 5);
    const Lanes4 t1 = __builtin_shufflevector(a0, a1, 2, 6, 3, 7);
    const Lanes4 t2 = __builtin_shufflevector(a2, a3, 0, 4, 1, 5);
    const Lanes4 t3 = __builtin_shufflevector(a2, a3, 2, 6, 3, 7);
    a0 = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    a1 = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    a2 = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    a3 = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
  }
};

static_assert(tileRows % 4 == 0, "a tile's lanes come in fours");

// Values 0 .. W-1 of the tile's lines, line j at lines[j], into the tile: value n of line j
// becomes lane j of tile row n.
void linesToTile(const float* const* lines, float* tile, std::size_t lanes, std::size_t W) {
  std::size_t n = 0;
  for (; n + 4 <= W; n += 4) {
    float* to = tile + n * lanes;
    for (std::size_t j = 0; j < lanes; j += 4, to += 4) {
      Four f{load<Lanes4>(lines[j] + n), load<Lanes4>(lines[j + 1] + n), load<Lanes4>(lines[j + 2] + n),
             load<Lanes4>(lines[j + 3] + n)};
      f.transpose();
      store(to, f.a0);
      store(to + lanes, f.a1);
      store(to + 2 * lanes, f.a2);
      store(to + 3 * lanes, f.a3);
    }
  }
  for (; n < W; ++n)
    for (std::size_t j = 0; j < lanes; ++j) tile[n * lanes + j] = lines[j][n];
}

// The reverse: lane j of tile row n becomes value n of the line at lines[j].
void tileToLines(const float* tile, float* const* lines, std::size_t lanes, std::size_t W) {
  std::size_t n = 0;
  for (; n + 4 <= W; n += 4) {
    const float* from = tile + n * lanes;
    for (std::size_t j = 0; j < lanes; j += 4, from += 4) {
      Four f{load<Lanes4>(from), load<Lanes4>(from + lanes), load<Lanes4>(from + 2 * lanes), load<Lanes4>(from + 3 * lanes)};
      f.transpose();
      store(lines[j] + n, f.a0);
      store(lines[j + 1] + n, f.a1);
      store(lines[j + 2] + n, f.a2);
      store(lines[j + 3] + n, f.a3);
    }
  }
  for (; n < W; ++n)
    for (std::size_t j = 0; j < lanes; ++j) lines[j][n] = tile[n * lanes + j];
}

// Image-buffer rows y0 .. y0+rows-1 into the tile.
template <class In>
void loadRows(const Tile& t, const In& x, const Shape& shape, std::size_t y0, std::size_t rows) {
  for (std::size_t g = 0; g < rows; ++g) {
    const float* from = x(y0 + g);
    float* to = t.x + g * shape.L;
    for (std::size_t n = 0; n < shape.W; ++n)
      for (std::size_t l = 0; l < shape.L; ++l) to[n * t.lanes + l] = from[n * shape.L + l];
  }
}

// The output of the tile's pass i into image-buffer rows y0 .. y0+rows-1.
template <class Out>
void storeRows(const Tile& t, std::size_t i, const Out& out, const Shape& shape, std::size_t y0, std::size_t rows) {
  for (std::size_t g = 0; g < rows; ++g) {
    const float* from = t.yp[i] + g * shape.L;
    float* to = out(y0 + g);
    for (std::size_t n = 0; n < shape.W; ++n)
      for (std::size_t l = 0; l < shape.L; ++l) to[n * shape.L + l] = from[n * t.lanes + l];
  }
}

// Row passes over the lines of the tile.
void filterTile(const DericheState& s, const Pass* passes, std::size_t count, const Tile& t, const Shape& shape) {
  Consecutive<float> yp[maxPasses], ym[maxPasses];
  for (std::size_t i = 0; i < count; ++i) {
    yp[i] = {t.yp[i], t.lanes};
    ym[i] = {t.ym[i], t.lanes};
  }
  runPasses(s, passes, count, shape.W, Consecutive<const float>{t.x, t.lanes}, yp, ym, t.lanes);
}

DericheBuffer rowPass(const DericheState& s, Pass pass, const float* x) {
  const Shape shape = shapeOf(s);
  DericheBuffer result = newBuffer(shape.count);
  assert(result);
  DericheBuffer tiles = newBuffer(tileRoom(shape, 1));
  assert(tiles);
  const Tile t = tileAt(tiles.get(), shape, 1);
  zeroRow(t.x, tileSize(shape));  // the lanes beyond a short last tile are run, never stored
  const Consecutive<const float> in{x, shape.K};
  const Consecutive<float> rows{result.get(), shape.K};
  for (std::size_t y0 = 0; y0 < shape.H; y0 += tileRows) {
    const std::size_t count = std::min(tileRows, shape.H - y0);
    loadRows(t, in, shape, y0, count);
    filterTile(s, &pass, 1, t, shape);
    storeRows(t, 0, rows, shape, y0, count);
  }
  return result;
}

DericheBuffer columnPass(const DericheState& s, Pass pass, const float* x) {
  const Shape shape = shapeOf(s);
  DericheBuffer Yp = newBuffer(shape.count);
  assert(Yp);
  DericheBuffer Ym = newBuffer(shape.count);
  assert(Ym);
  const Consecutive<float> causal{Yp.get(), shape.K}, anticausal{Ym.get(), shape.K};
  runPasses(s, &pass, 1, shape.H, Consecutive<const float>{x, shape.K}, &causal, &anticausal, shape.K);
  return Yp;
}

// ---------------------------------------------------------------------------------------------
// The derivative pipelines of the front ends, streamed over the image rows

// A derivative: a row pass of the layers, then a column pass of its result.
struct Pipeline {
  Pass rows;
  Pass columns;
};

constexpr Pipeline alongX{Pass::derivRows, Pass::smoothCols};
constexpr Pipeline alongY{Pass::smoothRows, Pass::derivCols};

// One or two pipelines, run together.
struct Pipelines {
  Pipeline pipe[maxPasses];
  std::size_t count;
};

constexpr std::size_t blockRows = 32;  // a multiple of tileRows

// Runs the pipelines over the image and hands each row y of their results to sink(y, rows),
// rows[p] holding the K values of row y of pipeline p, layer by layer: layer l of column x at
// l*W + x. The rows are handed over from the last one up to the first.
//
// No image-sized buffer is used. The output of a row needs both parts of the column recursions,
// the causal one run down the rows and the anticausal one run up, so the rows are swept twice,
// block by block of blockRows rows:
//   down: each block's input rows (the row pass of the layers' rows) and causal rows; the causal
//         state entering every block (Yp of the two rows above it, x of the row above) is kept;
//   up:   from the last block to the first, the block's input and causal rows are made again from
//         the kept state (the last block's are still at hand), then its anticausal rows run up
//         through it and every row is combined and handed over.
// The rows live in rings that hold a block together with the rows beside it that the recursions
// reach, so rows shared by two neighbouring blocks stay where they are. The causal rows of a tile
// are run as soon as its input rows are made, while they are at hand in the cache.
template <class Sink>
void streamPipelines(const DericheState& s, const Pipelines& pipelines, Sink sink) {
  const Shape shape = shapeOf(s);
  const std::size_t W = shape.W, H = shape.H, L = shape.L, K = shape.K, count = pipelines.count;
  const std::size_t blocks = (H + blockRows - 1) / blockRows;
  const std::size_t inputRows = std::min(H, blockRows + 3);  // x[n0-1] .. x[n0+blockRows+1]
  const std::size_t causalRows = std::min(H, blockRows + 2);  // Yp[n0-2] .. Yp[n0+blockRows-1]
  const std::size_t anticausalRows = std::min<std::size_t>(H, 3);  // Ym[m] .. Ym[m+2]
  const std::size_t keptRows = blocks > 1 ? 3 * (blocks - 1) : 0;
  const std::size_t perPipeline = product(K, inputRows + causalRows + anticausalRows + keptRows);
  const std::size_t tileFloats = tileRoom(shape, count);
  DericheBuffer work = newBuffer(sum(sum(tileFloats, product(2, W)), product(count, perPipeline)));
  assert(work);
  const std::vector<const float*> planes = layerPlanes(s);

  // Stand-ins for the lines of the rows beyond a short last tile: zeros to read, room to write.
  float* const zeros = work.get() + tileFloats;
  float* const spill = zeros + W;
  zeroRow(zeros, W);
  const Tile t = tileAt(work.get(), shape, count);
  struct Lines {
    Ring x, yp, ym;
    float* kept;
  } lines[maxPasses];
  Pass rowPasses[maxPasses];
  float* room = spill + W;
  for (std::size_t p = 0; p < count; ++p, room += perPipeline) {
    float* const yp = room + K * inputRows;
    float* const ym = yp + K * causalRows;
    lines[p] = {{room, inputRows, K}, {yp, causalRows, K}, {ym, anticausalRows, K}, ym + K * anticausalRows};
    rowPasses[p] = pipelines.pipe[p].rows;
  }
  std::vector<const float*> from(t.lanes);
  std::vector<float*> to(t.lanes);

  // Rows r0 .. r1-1 of every pipeline: the row pass of the layers' rows a tile at a time, each
  // tile followed by the causal rows of the column pass.
  auto rows = [&](std::size_t r0, std::size_t r1) {
    for (std::size_t y0 = r0; y0 < r1; y0 += tileRows) {
      const std::size_t n = std::min(tileRows, r1 - y0);
      for (std::size_t g = 0; g < tileRows; ++g)
        for (std::size_t l = 0; l < L; ++l) from[g * L + l] = g < n ? planes[l] + (y0 + g) * W : zeros;
      linesToTile(from.data(), t.x, t.lanes, W);
      filterTile(s, rowPasses, count, t, shape);
      for (std::size_t p = 0; p < count; ++p) {
        for (std::size_t g = 0; g < tileRows; ++g)
          for (std::size_t l = 0; l < L; ++l) to[g * L + l] = g < n ? lines[p].x(y0 + g) + l * W : spill;
        tileToLines(t.yp[p], to.data(), t.lanes, W);
      }
      for (std::size_t y = y0; y < y0 + n; ++y)
        for (std::size_t p = 0; p < count; ++p) causalRow(s, pipelines.pipe[p].columns, y, lines[p].x, lines[p].yp, K);
    }
  };
  // The causal state entering block b > 0: Yp[n0-2], Yp[n0-1] and x[n0-1], kept or restored.
  auto state = [&](std::size_t b, bool keep) {
    const std::size_t n0 = b * blockRows;
    for (std::size_t p = 0; p < count; ++p) {
      float* kept = lines[p].kept + 3 * (b - 1) * K;
      float* at[3] = {lines[p].yp(n0 - 2), lines[p].yp(n0 - 1), lines[p].x(n0 - 1)};
      for (std::size_t i = 0; i < 3; ++i) {
        if (keep) copyRow(kept + i * K, at[i], K);
        else copyRow(at[i], kept + i * K, K);
      }
    }
  };
  const float* out[maxPasses] = {};

  if (H < 2) {  // columns of a single value
    rows(0, H);
    for (std::size_t y = 0; y < H; ++y) {
      for (std::size_t p = 0; p < count; ++p) {
        singleValueRow(s, pipelines.pipe[p].columns, lines[p].yp(y), lines[p].x(y), K);
        out[p] = lines[p].yp(y);
      }
      sink(y, out);
    }
    return;
  }
  for (std::size_t b = 0; b < blocks; ++b) {
    if (b > 0) state(b, true);
    rows(b * blockRows, std::min(H, (b + 1) * blockRows));
  }
  for (std::size_t b = blocks; b-- > 0;) {
    const std::size_t n0 = b * blockRows, n1 = std::min(H, n0 + blockRows);
    if (b + 1 < blocks) {
      if (b > 0) state(b, false);
      rows(n0, n1);
    }
    for (std::size_t m = n1; m-- > n0;) {
      for (std::size_t p = 0; p < count; ++p) {
        const Lines& at = lines[p];
        anticausalRow(s, pipelines.pipe[p].columns, m, H, at.x, at.ym, K);
        combineRow(s, pipelines.pipe[p].columns, at.yp(m), at.ym(m), K);
        out[p] = at.yp(m);
      }
      sink(m, out);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Magnitudes and scaling

// Where the derivative values of pixel i, layer l lie: at i*pixelStep + l*layerStep.
struct Layout {
  std::size_t pixelStep, layerStep;
};

// The magnitudes of `pixels` pixels from their L values along x (gx) and along y (gy); max takes
// every greater one.
void multiChannelPixels(const float* gx, const float* gy, float* magnitudes, std::size_t pixels, std::size_t L,
                        Layout at, float& max) {
  float largest = max;
  for (std::size_t i = 0; i < pixels; ++i) {
    // gxx = sum gx^2, gyy = sum gy^2, gxy = sum gx*gy over the layers, in layer order
    float gxx = 0.0f;
    float gyy = 0.0f;
    float gxy = 0.0f;
    const float* u = gx + i * at.pixelStep;
    const float* v = gy + i * at.pixelStep;
    for (std::size_t l = 0; l < L; ++l) {
      const float ul = u[l * at.layerStep], vl = v[l * at.layerStep];
      gxx += ul * ul;
      gyy += vl * vl;
      gxy += ul * vl;
    }
    // s = gxx + gyy + sqrt((gxx - gyy)^2 + 4*gxy^2) / 2: only the root is halved.
    const double difference = static_cast<double>(gxx) - gyy;
    const double root = std::sqrt(difference * difference + 4.0 * gxy * static_cast<double>(gxy));
    const float s = static_cast<float>(static_cast<double>(gxx) + gyy + root / 2.0);
    const float value = std::sqrt(s);
    magnitudes[i] = value;
    if (value > largest) largest = value;
  }
  max = largest;
}

// m = sqrt(sum g^2 over the layers) for `pixels` pixels, summed from 0 in layer order; max takes
// every greater one.
void normPixels(const float* g, float* magnitudes, std::size_t pixels, std::size_t L, Layout at, float& max) {
  float largest = max;
  for (std::size_t i = 0; i < pixels; ++i) {
    const float* values = g + i * at.pixelStep;
    float sumOfSquares = 0.0f;
    for (std::size_t l = 0; l < L; ++l) sumOfSquares += values[l * at.layerStep] * values[l * at.layerStep];
    const float value = std::sqrt(sumOfSquares);
    magnitudes[i] = value;
    if (value > largest) largest = value;
  }
  max = largest;
}

// out = m * 255 / max over n values (out may be m). In double the product m * 255 is exact, so
// the largest value becomes exactly 255 and no value exceeds it. Without any gradient (max 0) the
// map is 0, not 0 / 0.
void scaleTo255(const float* m, float* out, std::size_t n, float max) {
  for (std::size_t i = 0; i < n; ++i)
    out[i] = max > 0.0f ? static_cast<float>(static_cast<double>(m[i]) * 255.0 / max) : 0.0f;
}

// The one-layer image of the pipelines' magnitudes scaled to 255: magnitudes(g, out, max) turns
// the rows g of one image row into the row's W magnitudes.
template <class Magnitudes>
ImageLayer<float> magnitudeImage(const DericheState& s, const Pipelines& pipelines, Magnitudes magnitudes) {
  const Shape shape = shapeOf(s);
  ImageLayer<float> result(s.width, s.height, 1);
  float* m = *result[0];
  float max = 0.0f;
  streamPipelines(s, pipelines, [&](std::size_t y, const float* const* g) { magnitudes(g, m + y * shape.W, max); });
  scaleTo255(m, m, product(shape.W, shape.H), max);
  return result;
}

// The image of one pipeline's magnitude over the layers.
ImageLayer<float> singleDerivative(const DericheState& s, Pipeline pipeline) {
  const Shape shape = shapeOf(s);
  return magnitudeImage(s, {{pipeline, pipeline}, 1}, [&](const float* const* g, float* out, float& max) {
    normPixels(g[0], out, shape.W, shape.L, {1, shape.W}, max);
  });
}

}  // namespace

DericheState::DericheState(ImageLayer<float> source, float alpha) {
  image = source;
  layerCount = image.layers();
  width = image.width();
  height = image.height();

  const double a = alpha;
  expAlpha = static_cast<float>(std::exp(-a));
  const double c = expAlpha;
  derivFactor = static_cast<float>(-(1.0 - c) * (1.0 - c) / c);
  derivScale = static_cast<float>(static_cast<double>(derivFactor) * c);
  b1 = static_cast<float>(-2.0 * c);
  b2 = static_cast<float>(c * c);
  const double k = (1.0 - c) * (1.0 - c) / (1.0 + 2.0 * a * c - c * c);
  a0 = static_cast<float>(k);
  a1 = static_cast<float>(k * c * (a - 1.0));
  a2 = static_cast<float>(k * c * (a + 1.0));
  a3 = static_cast<float>(-k * c * c);
}

DericheState::~DericheState() {}

ImageLayer<float> gradientMagnitude(ImageLayer<float> image, float alpha) {
  DericheState state(image, alpha);
  return state.magnitude();
}

ImageLayer<float> gradientX(ImageLayer<float> image, float alpha) {
  DericheState state(image, alpha);
  return state.magnitudeX();
}

ImageLayer<float> gradientY(ImageLayer<float> image, float alpha) {
  DericheState state(image, alpha);
  return state.magnitudeY();
}

ImageLayer<float> DericheState::magnitude() {
  const Shape shape = shapeOf(*this);
  return magnitudeImage(*this, {{alongX, alongY}, 2}, [&](const float* const* g, float* out, float& max) {
    multiChannelPixels(g[0], g[1], out, shape.W, shape.L, {1, shape.W}, max);
  });
}

ImageLayer<float> DericheState::magnitudeX() { return singleDerivative(*this, alongX); }

ImageLayer<float> DericheState::magnitudeY() { return singleDerivative(*this, alongY); }

DericheBuffer DericheState::interleave() const {
  const Shape shape = shapeOf(*this);
  DericheBuffer interleaved = newBuffer(shape.count);
  assert(interleaved);
  const std::vector<const float*> planes = layerPlanes(*this);
  const std::size_t pixels = product(shape.W, shape.H);
  for (std::size_t l = 0; l < shape.L; ++l) {
    const float* from = planes[l];
    float* to = interleaved.get() + l;
    for (std::size_t i = 0; i < pixels; ++i) to[i * shape.L] = from[i];
  }
  return interleaved;
}

DericheBuffer DericheState::derivRows(const float* x) const { return rowPass(*this, Pass::derivRows, x); }

DericheBuffer DericheState::derivCols(const float* x) const { return columnPass(*this, Pass::derivCols, x); }

DericheBuffer DericheState::smoothRows(const float* x) const { return rowPass(*this, Pass::smoothRows, x); }

DericheBuffer DericheState::smoothCols(const float* x) const { return columnPass(*this, Pass::smoothCols, x); }

DericheBuffer DericheState::derivX(const float* x) const { return smoothCols(derivRows(x).get()); }

DericheBuffer DericheState::derivY(const float* x) const { return derivCols(smoothRows(x).get()); }

DericheBuffer DericheState::multiChannelMagnitude(const float* gx, const float* gy, float& max) const {
  const Shape shape = shapeOf(*this);
  const std::size_t pixels = product(shape.W, shape.H);
  DericheBuffer magnitudes = newBuffer(pixels);
  assert(magnitudes);
  max = 0.0f;
  multiChannelPixels(gx, gy, magnitudes.get(), pixels, shape.L, {shape.L, 1}, max);
  return magnitudes;
}

DericheBuffer DericheState::normOverLayers(const float* g, float& max) const {
  const Shape shape = shapeOf(*this);
  const std::size_t pixels = product(shape.W, shape.H);
  DericheBuffer magnitudes = newBuffer(pixels);
  assert(magnitudes);
  max = 0.0f;
  normPixels(g, magnitudes.get(), pixels, shape.L, {shape.L, 1}, max);
  return magnitudes;
}

ImageLayer<float> DericheState::toImage(const float* m, float max) const {
  ImageLayer<float> result(width, height, 1);
  scaleTo255(m, *result[0], static_cast<std::size_t>(result.size()), max);
  return result;
}
