// The recursive (Deriche) edge filter; see deriche.h for the buffer layouts.
//
// Every pass sees its input as bundles of lines: a bundle is a block of `length` rows of `lanes`
// contiguous values, and each lane (a column of that block) is one line, value n of lane k at
// n * lanes + k. A row pass takes each image row as one bundle of its L layers (length W,
// lanes L); a column pass takes the whole buffer as one bundle (length H, lanes W*L), so that
// every step of its recursions sweeps one whole row of the buffer.
//
// All arithmetic of the passes is single precision, evaluated from left to right as the
// recurrences are written, and every value is stored as a float.
#include "deriche.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

// The buffer checks below must end the process in every build type, release builds included,
// which define NDEBUG and would otherwise compile assert() away. <cassert> honours the NDEBUG
// setting in force where it is included, so it comes last, after every other header.
#undef NDEBUG
#include <cassert>

namespace {

// Room for `count` floats from std::malloc, or null when they cannot be had. A block larger than
// PTRDIFF_MAX bytes cannot be an object, so it is refused without asking. At least one float is
// requested, so that an empty image still gets a real block (malloc(0) may give null).
DericheBuffer newBuffer(std::size_t count) {
  if (count > static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(float)) return nullptr;
  return DericheBuffer(static_cast<float*>(std::malloc((count > 0 ? count : 1) * sizeof(float))));
}

// a * b, or SIZE_MAX when the product does not fit: a count that no buffer can hold.
std::size_t product(std::size_t a, std::size_t b) { return a != 0 && b > SIZE_MAX / a ? SIZE_MAX : a * b; }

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

// The image's sizes and the two working buffers of one recursive pass, causal and anticausal.
struct PassBuffers {
  std::size_t W, H, L, count;
  DericheBuffer Yp;
  DericheBuffer Ym;
};

PassBuffers passBuffers(int width, int height, int layerCount) {
  const std::size_t W = static_cast<std::size_t>(width);
  const std::size_t H = static_cast<std::size_t>(height);
  const std::size_t L = static_cast<std::size_t>(layerCount);
  const std::size_t count = product(product(W, H), L);
  DericheBuffer Yp = newBuffer(count);
  assert(Yp);
  DericheBuffer Ym = newBuffer(count);
  assert(Ym);
  return {W, H, L, count, std::move(Yp), std::move(Ym)};
}

// The length and the lane count of a bundle of lines.
struct Lines {
  std::size_t length;  // N, values per line
  std::size_t lanes;   // lines side by side
};

// The causal recursion of the derivative passes, from the start values Yp[0] and Yp[1]:
//   Yp[n] = x[n-1] - b1*Yp[n-1] - b2*Yp[n-2],   n = 2 .. N-1
void derivCausal(const float* x, float* Yp, Lines g, float b1, float b2) {
  const std::size_t k = g.lanes;
  for (std::size_t n = 2; n < g.length; ++n) {
    const float* in = x + (n - 1) * k;
    float* out = Yp + n * k;
    const float* back1 = out - k;
    const float* back2 = back1 - k;
    for (std::size_t j = 0; j < k; ++j) out[j] = in[j] - b1 * back1[j] - b2 * back2[j];
  }
}

// The anticausal recursion of the derivative passes, from the start values Ym[N-1] and Ym[N-2]:
//   Ym[m] = x[m+1] - b1*Ym[m+1] - b2*Ym[m+2],   m = N-3 down to 0
void derivAnticausal(const float* x, float* Ym, Lines g, float b1, float b2) {
  const std::size_t k = g.lanes;
  for (std::size_t m = g.length - 2; m-- > 0;) {
    const float* in = x + (m + 1) * k;
    float* out = Ym + m * k;
    const float* ahead1 = out + k;
    const float* ahead2 = ahead1 + k;
    for (std::size_t j = 0; j < k; ++j) out[j] = in[j] - b1 * ahead1[j] - b2 * ahead2[j];
  }
}

// The causal recursion of the smoothing passes, from the start values Yp[0] and Yp[1]:
//   Yp[n] = a0*x[n] + a1*x[n-1] - b1*Yp[n-1] - b2*Yp[n-2],   n = 2 .. N-1
void smoothCausal(const float* x, float* Yp, Lines g, const DericheState& s) {
  const std::size_t k = g.lanes;
  for (std::size_t n = 2; n < g.length; ++n) {
    const float* in = x + n * k;
    const float* inBack = in - k;
    float* out = Yp + n * k;
    const float* back1 = out - k;
    const float* back2 = back1 - k;
    for (std::size_t j = 0; j < k; ++j)
      out[j] = s.a0 * in[j] + s.a1 * inBack[j] - s.b1 * back1[j] - s.b2 * back2[j];
  }
}

// The anticausal recursion of the smoothing passes, from the start values Ym[N-1] and Ym[N-2]:
//   Ym[m] = a2*x[m+1] + a3*x[m+2] - b1*Ym[m+1] - b2*Ym[m+2],   m = N-3 down to 0
void smoothAnticausal(const float* x, float* Ym, Lines g, const DericheState& s) {
  const std::size_t k = g.lanes;
  for (std::size_t m = g.length - 2; m-- > 0;) {
    const float* in1 = x + (m + 1) * k;
    const float* in2 = in1 + k;
    float* out = Ym + m * k;
    const float* ahead1 = out + k;
    const float* ahead2 = ahead1 + k;
    for (std::size_t j = 0; j < k; ++j)
      out[j] = s.a2 * in1[j] + s.a3 * in2[j] - s.b1 * ahead1[j] - s.b2 * ahead2[j];
  }
}

// The smoothing pass's own start values of one bundle (N >= 2), shared by the row and the column
// pass on the causal side:
//   Yp[0] = a0*x[0];   Yp[1] = a0*x[1] + a1*x[0] - b1*Yp[0]
void smoothCausalStart(const float* x, float* Yp, Lines g, const DericheState& s) {
  const std::size_t k = g.lanes;
  for (std::size_t j = 0; j < k; ++j) {
    Yp[j] = s.a0 * x[j];
    Yp[k + j] = s.a0 * x[k + j] + s.a1 * x[j] - s.b1 * Yp[j];
  }
}

// out = derivScale*(Yp - Ym), written over Yp.
void combineDerivative(float* Yp, const float* Ym, std::size_t count, float derivScale) {
  for (std::size_t i = 0; i < count; ++i) Yp[i] = derivScale * (Yp[i] - Ym[i]);
}

// out = Yp + Ym, written over Yp.
void combineSmoothing(float* Yp, const float* Ym, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) Yp[i] = Yp[i] + Ym[i];
}

// A line of a single value carries no gradient: its derivative is 0.
void noDerivative(float* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out[i] = 0.0f;
}

// A line of a single value is smoothed by its causal start alone: out = a0*x[0]. (The
// anticausal part starts beyond the line's only value and contributes nothing.)
void singleValueSmoothing(const float* x, float* out, std::size_t count, float a0) {
  for (std::size_t i = 0; i < count; ++i) out[i] = a0 * x[i];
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
  DericheBuffer x = interleave();
  DericheBuffer gx = derivX(x.get());
  DericheBuffer gy = derivY(x.get());
  x.reset();
  float max = 0.0f;
  const DericheBuffer m = multiChannelMagnitude(gx.get(), gy.get(), max);
  gx.reset();
  gy.reset();
  return toImage(m.get(), max);
}

namespace {
// The magnitude of one derivative alone, over the layers, scaled to 255.
ImageLayer<float> singleDerivative(const DericheState& state, DericheBuffer (DericheState::*derivative)(const float*) const) {
  const DericheBuffer g = (state.*derivative)(state.interleave().get());
  float max = 0.0f;
  const DericheBuffer m = state.normOverLayers(g.get(), max);
  return state.toImage(m.get(), max);
}
}  // namespace

ImageLayer<float> DericheState::magnitudeX() { return singleDerivative(*this, &DericheState::derivX); }

ImageLayer<float> DericheState::magnitudeY() { return singleDerivative(*this, &DericheState::derivY); }

DericheBuffer DericheState::interleave() const {
  const std::size_t layersPerPixel = static_cast<std::size_t>(layerCount);
  const std::size_t pixels = product(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
  DericheBuffer interleaved = newBuffer(product(pixels, layersPerPixel));
  assert(interleaved);
  const std::vector<const float*> planes = layerPlanes(*this);
  for (int l = 0; l < layerCount; ++l) {
    const float* from = planes[static_cast<std::size_t>(l)];
    float* to = interleaved.get() + l;
    for (std::size_t i = 0; i < pixels; ++i) to[i * layersPerPixel] = from[i];
  }
  return interleaved;
}

DericheBuffer DericheState::derivRows(const float* x) const {
  auto [W, H, L, count, Yp, Ym] = passBuffers(width, height, layerCount);
  if (W < 2) {
    noDerivative(Yp.get(), count);
    return std::move(Yp);
  }
  const Lines row{W, L};
  const std::size_t rowSize = W * L;
  const std::size_t last = (W - 1) * L;
  const std::size_t prev = (W - 2) * L;
  for (std::size_t y = 0; y < H; ++y) {
    const float* in = x + y * rowSize;
    float* p = Yp.get() + y * rowSize;
    float* m = Ym.get() + y * rowSize;
    for (std::size_t l = 0; l < L; ++l) {
      // Yp[0] = x[0];   Yp[1] = x[0] - b1*x[1] - b2*x[1]
      p[l] = in[l];
      p[L + l] = in[l] - b1 * in[L + l] - b2 * in[L + l];
      // Ym[N-1] = x[N-1];   Ym[N-2] = x[N-1] - b1*x[N-2] - b2*x[N-2]
      m[last + l] = in[last + l];
      m[prev + l] = in[last + l] - b1 * in[prev + l] - b2 * in[prev + l];
    }
    derivCausal(in, p, row, b1, b2);
    derivAnticausal(in, m, row, b1, b2);
  }
  combineDerivative(Yp.get(), Ym.get(), count, derivScale);
  return std::move(Yp);
}

DericheBuffer DericheState::derivCols(const float* x) const {
  auto [W, H, L, count, Yp, Ym] = passBuffers(width, height, layerCount);
  if (H < 2) {
    noDerivative(Yp.get(), count);
    return std::move(Yp);
  }
  const std::size_t rowSize = W * L;
  const Lines columns{H, rowSize};
  const std::size_t last = (H - 1) * rowSize;
  const std::size_t prev = (H - 2) * rowSize;
  for (std::size_t j = 0; j < rowSize; ++j) {
    // Yp[0] = 0;   Yp[1] = 0
    Yp[j] = 0.0f;
    Yp[rowSize + j] = 0.0f;
    // Ym[N-1] = x[N-2];   Ym[N-2] = x[N-2]
    Ym[last + j] = x[prev + j];
    Ym[prev + j] = x[prev + j];
  }
  derivCausal(x, Yp.get(), columns, b1, b2);
  derivAnticausal(x, Ym.get(), columns, b1, b2);
  combineDerivative(Yp.get(), Ym.get(), count, derivScale);
  return std::move(Yp);
}

DericheBuffer DericheState::smoothRows(const float* x) const {
  auto [W, H, L, count, Yp, Ym] = passBuffers(width, height, layerCount);
  if (W < 2) {
    singleValueSmoothing(x, Yp.get(), count, a0);
    return std::move(Yp);
  }
  const Lines row{W, L};
  const std::size_t rowSize = W * L;
  const std::size_t last = (W - 1) * L;
  const std::size_t prev = (W - 2) * L;
  for (std::size_t y = 0; y < H; ++y) {
    const float* in = x + y * rowSize;
    float* p = Yp.get() + y * rowSize;
    float* m = Ym.get() + y * rowSize;
    smoothCausalStart(in, p, row, *this);
    for (std::size_t l = 0; l < L; ++l) {
      // Ym[N-1] = 0;   Ym[N-2] = a2*x[N-1]
      m[last + l] = 0.0f;
      m[prev + l] = a2 * in[last + l];
    }
    smoothCausal(in, p, row, *this);
    smoothAnticausal(in, m, row, *this);
  }
  combineSmoothing(Yp.get(), Ym.get(), count);
  return std::move(Yp);
}

DericheBuffer DericheState::smoothCols(const float* x) const {
  auto [W, H, L, count, Yp, Ym] = passBuffers(width, height, layerCount);
  if (H < 2) {
    singleValueSmoothing(x, Yp.get(), count, a0);
    return std::move(Yp);
  }
  const std::size_t rowSize = W * L;
  const Lines columns{H, rowSize};
  const std::size_t last = (H - 1) * rowSize;
  const std::size_t prev = (H - 2) * rowSize;
  smoothCausalStart(x, Yp.get(), columns, *this);
  for (std::size_t j = 0; j < rowSize; ++j) {
    // Ym[N-1] = a2*x[N-2] + a3*x[N-2];   Ym[N-2] = the same value
    const float start = a2 * x[prev + j] + a3 * x[prev + j];
    Ym[last + j] = start;
    Ym[prev + j] = start;
  }
  smoothCausal(x, Yp.get(), columns, *this);
  smoothAnticausal(x, Ym.get(), columns, *this);
  combineSmoothing(Yp.get(), Ym.get(), count);
  return std::move(Yp);
}

DericheBuffer DericheState::derivX(const float* x) const { return smoothCols(derivRows(x).get()); }

DericheBuffer DericheState::derivY(const float* x) const { return derivCols(smoothRows(x).get()); }

DericheBuffer DericheState::multiChannelMagnitude(const float* gx, const float* gy, float& max) const {
  const std::size_t pixels = product(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
  const std::size_t L = static_cast<std::size_t>(layerCount);
  DericheBuffer magnitudes = newBuffer(pixels);
  assert(magnitudes);
  max = 0.0f;
  for (std::size_t i = 0; i < pixels; ++i) {
    // gxx = sum gx^2, gyy = sum gy^2, gxy = sum gx*gy over the layers, in layer order
    float gxx = 0.0f;
    float gyy = 0.0f;
    float gxy = 0.0f;
    const float* u = gx + i * L;
    const float* v = gy + i * L;
    for (std::size_t l = 0; l < L; ++l) {
      gxx += u[l] * u[l];
      gyy += v[l] * v[l];
      gxy += u[l] * v[l];
    }
    // s = gxx + gyy + sqrt((gxx - gyy)^2 + 4*gxy^2) / 2: only the root is halved.
    const double difference = static_cast<double>(gxx) - gyy;
    const double root = std::sqrt(difference * difference + 4.0 * gxy * static_cast<double>(gxy));
    const float s = static_cast<float>(static_cast<double>(gxx) + gyy + root / 2.0);
    const float value = std::sqrt(s);
    magnitudes[i] = value;
    if (value > max) max = value;
  }
  return magnitudes;
}

DericheBuffer DericheState::normOverLayers(const float* g, float& max) const {
  const std::size_t pixels = product(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
  const std::size_t L = static_cast<std::size_t>(layerCount);
  DericheBuffer magnitudes = newBuffer(pixels);
  assert(magnitudes);
  max = 0.0f;
  for (std::size_t i = 0; i < pixels; ++i) {
    // m = sqrt(sum g^2 over the layers), summed in the output element in layer order
    const float* values = g + i * L;
    magnitudes[i] = 0.0f;
    for (std::size_t l = 0; l < L; ++l) magnitudes[i] += values[l] * values[l];
    magnitudes[i] = std::sqrt(magnitudes[i]);
    if (magnitudes[i] > max) max = magnitudes[i];
  }
  return magnitudes;
}

ImageLayer<float> DericheState::toImage(const float* m, float max) const {
  ImageLayer<float> result(width, height, 1);
  float* out = *result[0];
  const int pixels = result.size();
  // out = m * 255 / max. In double the product m * 255 is exact, so the largest value becomes
  // exactly 255 and no value exceeds it. Without any gradient (max 0) the map is 0, not 0 / 0.
  for (int i = 0; i < pixels; ++i)
    out[i] = max > 0.0f ? static_cast<float>(static_cast<double>(m[i]) * 255.0 / max) : 0.0f;
  return result;
}
