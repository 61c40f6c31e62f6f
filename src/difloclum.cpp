#include "difloclum.h"

#include <cfloat>
#include <cmath>

#include "colorspace.h"

difLocLum::difLocLum(ImageLayer<unsigned char>& ref, ImageLayer<unsigned char>& cmp, Conversion& conv,
                     Neighbour neighbourhood)
    : resultImage(ref.width(), ref.height(), 1) {
  name = "local luminance difference";
  refLum = LBorder<float>(convertColorSpace(ref, conv)[0]);
  cmpLum = LBorder<float>(convertColorSpace(cmp, conv)[0]);
  this->neighbourhood = neighbourhood;
}

difLocLum::~difLocLum() {}

ImageLayer<float> difLocLum::result() { return resultImage; }

void difLocLum::compute() {
  LBorder<float>::Iterator refIt(refLum);
  LBorder<float>::Iterator cmpIt(cmpLum);
  walkPixels(name, resultImage, neighbourhood, [&] {
    const float value = pixelValue(refIt, cmpIt);
    ++refIt;
    ++cmpIt;
    return value;
  });
}

float difLocLum::pixelValue(LBorder<float>::Iterator& refIt, LBorder<float>::Iterator& cmpIt) {
  float s1 = 0, s2 = 0;
  float lo = FLT_MAX, hi = FLT_MIN;
  int count = 0;
  // Only the reference iterator answers the inside test; both images have the same size.
  for (neighbourhood.current = 0; neighbourhood.current < neighbourhood.size(); ++neighbourhood.current) {
    if (!refIt.valid(neighbourhood)) continue;
    ++count;
    const float v = refIt.fastGet(neighbourhood);
    s1 += v;
    widenRange(v, lo, hi);
    const float w = cmpIt.fastGet(neighbourhood);
    s2 += w;
    widenRange(w, lo, hi);
  }
  const float m1 = s1 / count;
  const float m2 = s2 / count;
  // Equal means are agreement, also where the formula would divide 0 by 0 (a flat or black area).
  if (m1 == m2) return 255.0f;
  const double spread = std::log(static_cast<double>(hi)) - std::log(static_cast<double>(lo));
  const double gap = std::fabs(std::log(static_cast<double>(m1)) - std::log(static_cast<double>(m2)));
  return static_cast<float>(255.0 * (1.0 - gap / spread));
}
