// Colour conversions: each maps one colour triple of three doubles to a triple of another colour
// space. RGB enters on its byte scale (0 to 255); the white points are on a scale where Yn = 100,
// so XYZ values made from RGB stay on the byte scale and a white pixel has an L* above 100.
//
// Conversion is the base of the family and runs a chain of step conversions, the output of each
// step feeding the next; the composites (RgbToLuv, RgbToLab) are such chains of their own members.
// The plain conversions override convert and compute their result directly.
//
// The illuminant index (0 to 3) selects an entry of whitePoints, rgbToXyzMatrices and
// xyzToRgbMatrices; a constructor given any other index fails the check "illuminant out of range"
// (Error). Conversions are never copied or assigned. convert allocates nothing, so that it can run
// once per pixel; `in` and `out` must be distinct arrays.
//
// convertPlanes applies a conversion to whole pixel planes. For the conversions the tool builds it
// runs one loop with the formulas inlined, the same double arithmetic in the same order as their
// convert, so the floats are the same bit for bit; every other conversion is called per pixel.
#ifndef MIRDASK_CONVERSION_H
#define MIRDASK_CONVERSION_H

#include <cstdint>

class Conversion;

// Converts n pixels held in three byte planes (R, G, B) into three float planes: element p of
// to[k] is component k of `conversion.convert` of the three bytes at p, rounded to float. An
// object of exactly the class RgbToRgb, RgbToXyz, RgbToO1O2O3, RgbToI1i2i3, RgbToLuv or RgbToLab
// (the composites with the steps their constructor set) is converted by a fused loop chosen once
// for all pixels; any other conversion, a subclass included, by a call of its convert per pixel.
void convertPlanes(Conversion& conversion, const unsigned char* const from[3], float* const to[3], long long n);

// White points (Xn, Yn, Zn) by illuminant index.
extern const double whitePoints[4][3];
// 3 by 3 matrices, row by row: output component i is row i times the input vector.
// Rows give X, Y, Z from R, G, B.
extern const double rgbToXyzMatrices[4][3][3];
// Rows give R, G, B from X, Y, Z: the inverse of rgbToXyzMatrices of the same index, rounded to
// seven decimals.
extern const double xyzToRgbMatrices[4][3][3];
// Rows give I1, I2, I3 from R, G, B.
extern const double rgbToI1i2i3Matrix[3][3];
// Rows give R, G, B from I1, I2, I3 (the inverse of rgbToI1i2i3Matrix).
extern const double i1i2i3ToRgbMatrix[3][3];

class Conversion {
 public:
  // No steps: convert leaves `out` as it was.
  Conversion();
  // n steps, the pointers left for the derived constructor to fill; n < 0 fails the check
  // "negative step count" (Error).
  explicit Conversion(int n);
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;
  // Frees the pointer array, not the conversions it points to.
  virtual ~Conversion();

  // Runs the steps in turn, each on the previous step's result (the first on `in`); the last
  // step's result ends in `out`. Before any step runs, this chain and the chains of its steps at
  // every depth are checked, and `out` is left untouched by a failure (Error): a step slot still
  // empty fails "conversion step not set", a step that is this chain or one of the chains it lies
  // in fails "conversion chain contains itself". A step in several slots, or a chain used twice
  // inside another, is no such loop.
  virtual void convert(const double in[3], double out[3]);

  Conversion** steps;       // stepCount pointers to the steps, not owned; null without steps
  std::uint32_t stepCount;  // 0 without steps

 private:
  enum class ChainFault { none, stepNotSet, containsItself };
  // The chains that hold this one, innermost first.
  struct Outer {
    const Conversion* chain;
    const Outer* next;
  };
  // The first fault of this chain's slots, each slot's own chain checked before the next slot.
  ChainFault chainFault(const Outer* outer) const;
};

// out = in.
class RgbToRgb : public Conversion {
 public:
  RgbToRgb();
  void convert(const double in[3], double out[3]) override;
};

// out = rgbToXyzMatrices[illuminant] x in.
class RgbToXyz : public Conversion {
 public:
  explicit RgbToXyz(int illuminant);
  void convert(const double in[3], double out[3]) override;

 private:
  friend void convertPlanes(Conversion&, const unsigned char* const[3], float* const[3], long long);
  int illuminant;
};

// out = xyzToRgbMatrices[illuminant] x in.
class XyzToRgb : public Conversion {
 public:
  explicit XyzToRgb(int illuminant);
  void convert(const double in[3], double out[3]) override;

 private:
  int illuminant;
};

// Opponent axes: O1 = (R + G + B) / sqrt(3), O2 = (R - G) / sqrt(2), O3 = (R + G - 2B) / sqrt(6).
class RgbToO1O2O3 : public Conversion {
 public:
  RgbToO1O2O3();
  void convert(const double in[3], double out[3]) override;
};

// out = rgbToI1i2i3Matrix x in.
class RgbToI1i2i3 : public Conversion {
 public:
  void convert(const double in[3], double out[3]) override;
};

// out = i1i2i3ToRgbMatrix x in.
class I1i2i3ToRgb : public Conversion {
 public:
  void convert(const double in[3], double out[3]) override;
};

// The common base of the CIE 1976 conversions; it has no steps of its own, so convert on a bare
// XyzToLuvLab leaves `out` unchanged.
//
// With f(t) = cbrt(t) for t >= 0.008856, else 7.787 t + 16/116, and (Xn, Yn, Zn) the white point:
//   L* = 116 f(Y / Yn) - 16
class XyzToLuvLab : public Conversion {
 public:
  explicit XyzToLuvLab(int illuminant);

  // L* of the XYZ triple against this object's white point.
  double lightness(const double xyz[3]) const;

 protected:
  friend void convertPlanes(Conversion&, const unsigned char* const[3], float* const[3], long long);
  int illuminant;
};

// CIE 1976 L*u*v*: (L*, u*, v*); the all-zero triple gives (0, 0, 0).
class XyzToLuv : public XyzToLuvLab {
 public:
  explicit XyzToLuv(int illuminant);
  void convert(const double in[3], double out[3]) override;
};

// CIE 1976 L*a*b*: (L*, a*, b*).
class XyzToLab : public XyzToLuvLab {
 public:
  explicit XyzToLab(int illuminant);
  void convert(const double in[3], double out[3]) override;
};

// XyzToLuv of RgbToXyz, both with the same illuminant, as a chain of two steps.
class RgbToLuv : public Conversion {
 public:
  explicit RgbToLuv(int illuminant);

 private:
  friend void convertPlanes(Conversion&, const unsigned char* const[3], float* const[3], long long);
  RgbToXyz rgbToXyz;
  XyzToLuv xyzToLuv;
};

// XyzToLab of RgbToXyz, both with the same illuminant, as a chain of two steps.
class RgbToLab : public Conversion {
 public:
  explicit RgbToLab(int illuminant);

 private:
  friend void convertPlanes(Conversion&, const unsigned char* const[3], float* const[3], long long);
  RgbToXyz rgbToXyz;
  XyzToLab xyzToLab;
};

#endif
