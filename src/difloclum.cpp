#include "difloclum.h"

#include <cfloat>
#include <cmath>

#include "colorspace.h"

namespace {

// 255 (1 - |ln m1 - ln m2| / (ln hi - ln lo)); equal means are agreement, also where the formula
// would divide 0 by 0 (a flat or black area).
float luminanceValue(float m1, float m2, float lo, float hi) {
  if (m1 == m2) return 255.0f;
  const double spread = std::log(static_cast<double>(hi)) - std::log(static_cast<double>(lo));
  const double gap = std::fabs(std::log(static_cast<double>(m1)) - std::log(static_cast<double>(m2)));
  return static_cast<float>(255.0 * (1.0 - gap / spread));
}

// Sums and extremes of layer 0 of both images over the inside neighbours, in entry order: each
// reference value, then the compared value at the same neighbour.
struct LuminanceKernel {
  const float* ref;
  const float* cmp;

  template <class P>
  void pixels(int index, const int* offsets, int count, float* out) const {
    using F = typename P::F;
    F s1 = P::splat(0.0f), s2 = s1;
    F lo = P::splat(FLT_MAX), hi = P::splat(FLT_MIN);
    for (int i = 0; i < count; ++i) {
      const F v = P::load(ref + index + offsets[i]);
      s1 += v;
      lo = lanes::lower(lo, v);
      hi = lanes::higher(hi, v);
      const F w = P::load(cmp + index + offsets[i]);
      s2 += w;
      lo = lanes::lower(lo, w);
      hi = lanes::higher(hi, w);
    }
    const F m1 = s1 / static_cast<float>(count), m2 = s2 / static_cast<float>(count);
    for (int l = 0; l < P::size; ++l) out[l] = luminanceValue(P::lane(m1, l), P::lane(m2, l), P::lane(lo, l), P::lane(hi, l));
  }
};

}  // namespace

difLocLum::difLocLum(ImageLayer<unsigned char>& ref, ImageLayer<unsigned char>& cmp, Conversion& conv,
                     Neighbour neighbourhood)
    : resultImage(ref.width(), ref.height(), 1) {
  requireSameSize(ref, cmp);
  name = "local luminance difference";
  refLum = LBorder<float>(convertColorSpace(ref, conv)[0]);
  cmpLum = LBorder<float>(convertColorSpace(cmp, conv)[0]);
  this->neighbourhood = neighbourhood;
}

difLocLum::~difLocLum() {}

ImageLayer<float> difLocLum::result() { return resultImage; }

// The inside test is made on the reference grid; the compared layer is read at the same positions.
void difLocLum::compute() {
  LuminanceKernel kernel{*refLum, *cmpLum};
  walkRows<lanes::Pack<8>>(name, refLum.width(), refLum.height(), resultImage, neighbourhood, kernel);
}
