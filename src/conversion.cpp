#include "conversion.h"

#include <cmath>
#include <typeinfo>

#include "failure.h"

const double whitePoints[4][3] = {
    {98.04, 100, 118.1},
    {100, 100, 100},
    {95.02, 100, 108.81},
    {109.83, 100, 35.55},
};

const double rgbToXyzMatrices[4][3][3] = {
    {{0.166, 0.174, 0.093}, {0.06, 0.587, 0.005}, {0, 0.066, 0.45}},
    {{2.769, 1.7518, 1.133}, {1, 4.5907, 0.0601}, {0, 0.0565, 5.5943}},
    {{0.478, 0.299, 0.175}, {0.263, 0.655, 0.081}, {0.02, 0.16, 0.908}},
    {{0.892, 0.33, 0.083}, {0.322, 0.863, 0.004}, {0, 0.011, 0.409}},
};

const double xyzToRgbMatrices[4][3][3] = {
    {{6.6850123, -1.8285341, -1.3612522}, {-0.6841609, 1.8928452, 0.1203616}, {0.1003436, -0.2776173, 2.2045692}},
    {{0.4184372, -0.1586526, -0.0830407}, {-0.0911609, 0.2524246, 0.0157508}, {0.0009207, -0.0025494, 0.1785943}},
    {{2.7410863, -1.147225, -0.4259525}, {-1.1175046, 2.0284359, 0.0344273}, {0.1365408, -0.3321644, 1.1046373}},
    {{1.299226, -0.493508, -0.2588306}, {-0.4848238, 1.3430522, 0.0852522}, {0.0130393, -0.0361212, 2.4426949}},
};

const double rgbToI1i2i3Matrix[3][3] = {
    {0.33333333, 0.333333333333, 0.333333333333},
    {1, 0, -1},
    {-0.5, 1, -0.5},
};

const double i1i2i3ToRgbMatrix[3][3] = {
    {1, 0.5, -0.3333333333},
    {1, 0, 0.6666666667},
    {1, -0.5, -0.333333333},
};

namespace {

// The formulas below are the one place of each conversion's arithmetic: convert applies them to
// one triple, convertPlanes inlines them into its pixel loop, so both give the same doubles.

// result[i] = m[i][0] x + m[i][1] y + m[i][2] z, summed left to right, for (x, y, z) = v. The rows
// are written out so that the pixel loop keeps the triple in registers.
inline void matrixProduct(const double v[3], double result[3], const double m[3][3]) {
  const double x = v[0], y = v[1], z = v[2];
  result[0] = m[0][0] * x + m[0][1] * y + m[0][2] * z;
  result[1] = m[1][0] * x + m[1][1] * y + m[1][2] * z;
  result[2] = m[2][0] * x + m[2][1] * y + m[2][2] * z;
}

// The product into a temporary first, then out = the temporary.
void applyMatrix(const double in[3], double out[3], const double m[3][3]) {
  double result[3];
  matrixProduct(in, result, m);
  for (int i = 0; i < 3; ++i) out[i] = result[i];
}

// f(t) of the CIE lightness: the cube root from the threshold on (inclusive), the linear segment
// below it.
inline double cieF(double t) { return t >= 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; }

// The chromaticity (u'n, v'n) of a white point: u'n = 4 Xn / Dn, v'n = 9 Yn / Dn with
// Dn = Xn + 15 Yn + 3 Zn.
struct WhiteChromaticity {
  double un;
  double vn;
};

WhiteChromaticity chromaticityOf(const double white[3]) {
  const double dn = white[0] + 15.0 * white[1] + 3.0 * white[2];
  return {4.0 * white[0] / dn, 9.0 * white[1] / dn};
}

// L*u*v* of an XYZ triple against `white`, whose chromaticity is `n`:
//   L* = 116 f(Y / Yn) - 16, u* = 13 L* (u' - u'n), v* = 13 L* (v' - v'n)
// with u' = 4X / D, v' = 9Y / D and D = X + 15Y + 3Z. Only the all-zero triple, where D is 0, is
// guarded: it gives u* = v* = 0.
inline void luvOf(const double xyz[3], double out[3], const double white[3], const WhiteChromaticity& n) {
  const double x = xyz[0], y = xyz[1], z = xyz[2];
  const double l = 116.0 * cieF(y / white[1]) - 16.0;
  out[0] = l;
  if (x == 0 && y == 0 && z == 0) {
    out[1] = 0;
    out[2] = 0;
    return;
  }
  const double d = x + 15.0 * y + 3.0 * z;
  const double u = 4.0 * x / d;
  const double v = 9.0 * y / d;
  out[1] = 13.0 * l * (u - n.un);
  out[2] = 13.0 * l * (v - n.vn);
}

// L*a*b* of an XYZ triple against `white`:
//   L* = 116 f(Y/Yn) - 16, a* = 500 (f(X/Xn) - f(Y/Yn)), b* = 200 (f(Y/Yn) - f(Z/Zn)).
inline void labOf(const double xyz[3], double out[3], const double white[3]) {
  const double fx = cieF(xyz[0] / white[0]);
  const double fy = cieF(xyz[1] / white[1]);
  const double fz = cieF(xyz[2] / white[2]);
  out[0] = 116.0 * fy - 16.0;
  out[1] = 500.0 * (fx - fy);
  out[2] = 200.0 * (fy - fz);
}

struct OpponentFactors {
  double invSqrt2;
  double invSqrt3;
  double invSqrt6;
};

// Computed on the first call and kept for the rest of the run.
const OpponentFactors& opponentFactors() {
  static const OpponentFactors factors{1.0 / std::sqrt(2.0), 1.0 / std::sqrt(3.0), 1.0 / std::sqrt(6.0)};
  return factors;
}

// O1 = (R + G + B) / sqrt(3), O2 = (R - G) / sqrt(2), O3 = (R + G - B - B) / sqrt(6).
inline void opponentOf(const double in[3], double out[3], const OpponentFactors& f) {
  const double r = in[0], g = in[1], b = in[2];
  out[0] = (r + g + b) * f.invSqrt3;
  out[1] = (r - g) * f.invSqrt2;
  out[2] = (r + g - b - b) * f.invSqrt6;
}

// The index of a new conversion's illuminant, one of the four table entries.
int checkedIlluminant(int illuminant) {
  assume(illuminant >= 0 && illuminant < 4, "illuminant out of range");
  return illuminant;
}

// The size of a new conversion's step array.
std::uint32_t checkedStepCount(int n) {
  assume(n >= 0, "negative step count");
  return static_cast<std::uint32_t>(n);
}

// The pixel loop of convertPlanes: element p of to[k] = component k of formula(the bytes at p),
// rounded to float. `formula` is inlined, so the known conversions run without a call per pixel.
// A conversion that writes nothing (one without steps) leaves zeros rather than stale values.
template <class Formula>
void eachPixel(const unsigned char* const from[3], float* const to[3], long long n, Formula formula) {
  const unsigned char* const r = from[0];
  const unsigned char* const g = from[1];
  const unsigned char* const b = from[2];
  float* const c0 = to[0];
  float* const c1 = to[1];
  float* const c2 = to[2];
  for (long long p = 0; p < n; ++p) {
    const double in[3] = {static_cast<double>(r[p]), static_cast<double>(g[p]), static_cast<double>(b[p])};
    double out[3] = {0, 0, 0};
    formula(in, out);
    c0[p] = static_cast<float>(out[0]);
    c1[p] = static_cast<float>(out[1]);
    c2[p] = static_cast<float>(out[2]);
  }
}

}  // namespace

Conversion::Conversion() : steps(nullptr), stepCount(0) {}

Conversion::Conversion(int n)
    : steps(new Conversion*[checkedStepCount(n)]()), stepCount(static_cast<std::uint32_t>(n)) {}

Conversion::~Conversion() { delete[] steps; }

// Depth first along the slots; the path of chains leading here is the only memory, so a step
// met again on another path is checked again and is no loop.
Conversion::ChainFault Conversion::chainFault(const Outer* outer) const {
  const Outer here{this, outer};
  for (std::uint32_t i = 0; i < stepCount; ++i) {
    const Conversion* step = steps[i];
    if (step == nullptr) return ChainFault::stepNotSet;
    for (const Outer* o = &here; o != nullptr; o = o->next)
      if (o->chain == step) return ChainFault::containsItself;
    const ChainFault inner = step->chainFault(&here);
    if (inner != ChainFault::none) return inner;
  }
  return ChainFault::none;
}

// The whole chain, nested chains included, is tested before the first step runs, so a chain with
// an empty slot or a loop anywhere converts nothing.
void Conversion::convert(const double in[3], double out[3]) {
  const ChainFault fault = chainFault(nullptr);
  assume(fault != ChainFault::stepNotSet, "conversion step not set");
  assume(fault != ChainFault::containsItself, "conversion chain contains itself");
  double work[3] = {in[0], in[1], in[2]};
  for (std::uint32_t i = 0; i < stepCount; ++i) {
    steps[i]->convert(work, out);
    for (int k = 0; k < 3; ++k) work[k] = out[k];
  }
}

RgbToRgb::RgbToRgb() : Conversion() {}

void RgbToRgb::convert(const double in[3], double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = in[k];
}

RgbToXyz::RgbToXyz(int illuminant) : Conversion(), illuminant(checkedIlluminant(illuminant)) {}

void RgbToXyz::convert(const double in[3], double out[3]) { applyMatrix(in, out, rgbToXyzMatrices[illuminant]); }

XyzToRgb::XyzToRgb(int illuminant) : Conversion(), illuminant(checkedIlluminant(illuminant)) {}

void XyzToRgb::convert(const double in[3], double out[3]) { applyMatrix(in, out, xyzToRgbMatrices[illuminant]); }

RgbToO1O2O3::RgbToO1O2O3() : Conversion() {}

void RgbToO1O2O3::convert(const double in[3], double out[3]) { opponentOf(in, out, opponentFactors()); }

void RgbToI1i2i3::convert(const double in[3], double out[3]) { applyMatrix(in, out, rgbToI1i2i3Matrix); }

void I1i2i3ToRgb::convert(const double in[3], double out[3]) { applyMatrix(in, out, i1i2i3ToRgbMatrix); }

XyzToLuvLab::XyzToLuvLab(int illuminant) : Conversion(), illuminant(checkedIlluminant(illuminant)) {}

double XyzToLuvLab::lightness(const double xyz[3]) const {
  return 116.0 * cieF(xyz[1] / whitePoints[illuminant][1]) - 16.0;
}

XyzToLuv::XyzToLuv(int illuminant) : XyzToLuvLab(illuminant) {}

void XyzToLuv::convert(const double in[3], double out[3]) {
  const double* white = whitePoints[illuminant];
  luvOf(in, out, white, chromaticityOf(white));
}

XyzToLab::XyzToLab(int illuminant) : XyzToLuvLab(illuminant) {}

void XyzToLab::convert(const double in[3], double out[3]) { labOf(in, out, whitePoints[illuminant]); }

RgbToLuv::RgbToLuv(int illuminant) : Conversion(2), rgbToXyz(illuminant), xyzToLuv(illuminant) {
  steps[0] = &rgbToXyz;
  steps[1] = &xyzToLuv;
}

RgbToLab::RgbToLab(int illuminant) : Conversion(2), rgbToXyz(illuminant), xyzToLab(illuminant) {
  steps[0] = &rgbToXyz;
  steps[1] = &xyzToLab;
}

// The kind of conversion is told once, by its exact class, so a subclass with a convert of its own
// is never taken for its base. The composites fuse their two steps (the step chain only copies
// exact doubles between them) as long as their step array still holds their own members.
void convertPlanes(Conversion& conversion, const unsigned char* const from[3], float* const to[3], long long n) {
  const std::type_info& kind = typeid(conversion);
  if (kind == typeid(RgbToRgb)) {
    eachPixel(from, to, n, [](const double in[3], double out[3]) {
      for (int k = 0; k < 3; ++k) out[k] = in[k];
    });
    return;
  }
  if (kind == typeid(RgbToXyz)) {
    const double(&m)[3][3] = rgbToXyzMatrices[static_cast<RgbToXyz&>(conversion).illuminant];
    eachPixel(from, to, n, [&m](const double in[3], double out[3]) { matrixProduct(in, out, m); });
    return;
  }
  if (kind == typeid(RgbToI1i2i3)) {
    eachPixel(from, to, n, [](const double in[3], double out[3]) { matrixProduct(in, out, rgbToI1i2i3Matrix); });
    return;
  }
  if (kind == typeid(RgbToO1O2O3)) {
    const OpponentFactors& f = opponentFactors();
    eachPixel(from, to, n, [&f](const double in[3], double out[3]) { opponentOf(in, out, f); });
    return;
  }
  if (kind == typeid(RgbToLuv)) {
    RgbToLuv& luv = static_cast<RgbToLuv&>(conversion);
    if (luv.stepCount == 2 && luv.steps[0] == &luv.rgbToXyz && luv.steps[1] == &luv.xyzToLuv) {
      const double(&m)[3][3] = rgbToXyzMatrices[luv.rgbToXyz.illuminant];
      const double* white = whitePoints[luv.xyzToLuv.illuminant];
      const WhiteChromaticity chromaticity = chromaticityOf(white);
      eachPixel(from, to, n, [&m, white, &chromaticity](const double in[3], double out[3]) {
        double xyz[3];
        matrixProduct(in, xyz, m);
        luvOf(xyz, out, white, chromaticity);
      });
      return;
    }
  }
  if (kind == typeid(RgbToLab)) {
    RgbToLab& lab = static_cast<RgbToLab&>(conversion);
    if (lab.stepCount == 2 && lab.steps[0] == &lab.rgbToXyz && lab.steps[1] == &lab.xyzToLab) {
      const double(&m)[3][3] = rgbToXyzMatrices[lab.rgbToXyz.illuminant];
      const double* white = whitePoints[lab.xyzToLab.illuminant];
      eachPixel(from, to, n, [&m, white](const double in[3], double out[3]) {
        double xyz[3];
        matrixProduct(in, xyz, m);
        labOf(xyz, out, white);
      });
      return;
    }
  }
  // Any other conversion: its own convert, one virtual call per pixel.
  eachPixel(from, to, n, [&conversion](const double in[3], double out[3]) { conversion.convert(in, out); });
}
