#include "diflocchro.h"

#include <cfloat>
#include <cmath>

#include "colorspace.h"

difLocChro::difLocChro(ImageLayer<unsigned char>& ref, ImageLayer<unsigned char>& cmp, Conversion& conversion,
                       Neighbour neighbourhood)
    : resultImage(ref.width(), ref.height(), 1) {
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

void difLocChro::compute() {
  LBorder<float>::Iterator ref1(refChroma1), cmp1(cmpChroma1), ref2(refChroma2), cmp2(cmpChroma2);
  walkPixels(name, resultImage, neighbourhood, [&] {
    const float value = pixelValue(ref1, cmp1, ref2, cmp2);
    ++ref1;
    ++cmp1;
    ++ref2;
    ++cmp2;
    return value;
  });
}

float difLocChro::pixelValue(LBorder<float>::Iterator& ref1, LBorder<float>::Iterator& cmp1,
                             LBorder<float>::Iterator& ref2, LBorder<float>::Iterator& cmp2) {
  float a1 = 0, b1 = 0, a2 = 0, b2 = 0;
  float min1 = FLT_MAX, max1 = FLT_MIN, min2 = FLT_MAX, max2 = FLT_MIN;
  int count = 0;
  // The inside test is made on the reference's first channel; all four layers have one size.
  for (neighbourhood.current = 0; neighbourhood.current < neighbourhood.size(); ++neighbourhood.current) {
    if (!ref1.valid(neighbourhood)) continue;
    ++count;
    const float a = ref1.fastGet(neighbourhood);
    const float c = ref2.fastGet(neighbourhood);
    const float b = cmp1.fastGet(neighbourhood);
    const float d = cmp2.fastGet(neighbourhood);
    a1 += a;
    a2 += c;
    b1 += b;
    b2 += d;
    widenRange(a, min1, max1);
    widenRange(b, min1, max1);
    widenRange(c, min2, max2);
    widenRange(d, min2, max2);
  }
  const double d1 = static_cast<double>(a1) / count - static_cast<double>(b1) / count;
  const double d2 = static_cast<double>(a2) / count - static_cast<double>(b2) / count;
  // Equal means are agreement, also where both ranges are 0 and the formula would give 0 / 0.
  if (d1 == 0 && d2 == 0) return 255.0f;
  const double r1 = static_cast<double>(max1) - min1;
  const double r2 = static_cast<double>(max2) - min2;
  return static_cast<float>(255.0 * (1.0 - std::sqrt((d1 * d1 + d2 * d2) / (r1 * r1 + r2 * r2))));
}
