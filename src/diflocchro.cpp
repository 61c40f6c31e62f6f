#include "diflocchro.h"

#include <cfloat>
#include <cmath>

#include "colorspace.h"

namespace {

// 255 (1 - sqrt((d1^2 + d2^2) / (r1^2 + r2^2))) in double precision; equal means are agreement,
// also where both ranges are 0 and the formula would give 0 / 0.
float chrominanceValue(float a1, float b1, float a2, float b2, float min1, float max1, float min2, float max2, int count) {
  const double d1 = static_cast<double>(a1) / count - static_cast<double>(b1) / count;
  const double d2 = static_cast<double>(a2) / count - static_cast<double>(b2) / count;
  if (d1 == 0 && d2 == 0) return 255.0f;
  const double r1 = static_cast<double>(max1) - min1;
  const double r2 = static_cast<double>(max2) - min2;
  return static_cast<float>(255.0 * (1.0 - std::sqrt((d1 * d1 + d2 * d2) / (r1 * r1 + r2 * r2))));
}

// Sums and extremes of layers 1 and 2 of both images over the inside neighbours, in entry order:
// per neighbour a (reference 1), c (reference 2), b (compared 1), d (compared 2); the channel 1
// extremes take a then b, the channel 2 extremes c then d.
struct ChrominanceKernel {
  const float* ref1;
  const float* cmp1;
  const float* ref2;
  const float* cmp2;

  template <class P>
  void pixels(int index, const int* offsets, int count, float* out) const {
    using F = typename P::F;
    F a1 = P::splat(0.0f), b1 = a1, a2 = a1, b2 = a1;
    F min1 = P::splat(FLT_MAX), min2 = min1, max1 = P::splat(FLT_MIN), max2 = max1;
    for (int i = 0; i < count; ++i) {
      const int at = index + offsets[i];
      const F a = P::load(ref1 + at), c = P::load(ref2 + at), b = P::load(cmp1 + at), d = P::load(cmp2 + at);
      a1 += a;
      a2 += c;
      b1 += b;
      b2 += d;
      min1 = lanes::lower(lanes::lower(min1, a), b);
      max1 = lanes::higher(lanes::higher(max1, a), b);
      min2 = lanes::lower(lanes::lower(min2, c), d);
      max2 = lanes::higher(lanes::higher(max2, c), d);
    }
    for (int l = 0; l < P::size; ++l)
      out[l] = chrominanceValue(P::lane(a1, l), P::lane(b1, l), P::lane(a2, l), P::lane(b2, l), P::lane(min1, l),
                                P::lane(max1, l), P::lane(min2, l), P::lane(max2, l), count);
  }
};

}  // namespace

difLocChro::difLocChro(ImageLayer<unsigned char>& ref, ImageLayer<unsigned char>& cmp, Conversion& conversion,
                       Neighbour neighbourhood)
    : resultImage(ref.width(), ref.height(), 1) {
  requireSameSize(ref, cmp);
  name = "local chrominance difference ";
  ImageLayer<float> converted = convertColorSpace(ref, conversion);
  refChroma1 = LBorder<float>(converted[1]);
  refChroma2 = LBorder<float>(converted[2]);
  converted = convertColorSpace(cmp, conversion);
  cmpChroma1 = LBorder<float>(converted[1]);
  cmpChroma2 = LBorder<float>(converted[2]);
  this->neighbourhood = neighbourhood;
}

difLocChro::~difLocChro() {}

ImageLayer<float> difLocChro::result() { return resultImage; }

// The inside test is made on the reference grid; the compared layers are read at the same positions.
void difLocChro::compute() {
  ChrominanceKernel kernel{*refChroma1, *cmpChroma1, *refChroma2, *cmpChroma2};
  walkRows<lanes::Pack<8>>(name, refChroma1.width(), refChroma1.height(), resultImage, neighbourhood, kernel);
}
