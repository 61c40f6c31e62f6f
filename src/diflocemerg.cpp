#include "diflocemerg.h"

#include <algorithm>
#include <cmath>

#include "colorspace.h"

difLocEmerg::difLocEmerg(ImageLayer<unsigned char>& ref, ImageLayer<unsigned char>& cmp, Conversion& conversion,
                         Neighbour neighbourhood)
    : resultImage(ref.width(), ref.height(), 1) {
  name = "local emergence difference ";
  this->ref = ImlBorder<float>(convertColorSpace(ref, conversion));
  this->cmp = ImlBorder<float>(convertColorSpace(cmp, conversion));
  this->neighbourhood = neighbourhood;
}

difLocEmerg::~difLocEmerg() {}

ImageLayer<float> difLocEmerg::result() { return resultImage; }

void difLocEmerg::compute() {
  ImlBorder<float>::Iterator refIt(ref), cmpIt(cmp);
  walkPixels(name, resultImage, neighbourhood, [&] {
    emergence(refIt, cmpIt);
    ++refIt;
    ++cmpIt;
    const float means[] = {meanRefRef, meanRefCmp, meanCmpRef, meanCmpCmp};
    const double min4 = *std::min_element(means, means + 4);
    const double max4 = *std::max_element(means, means + 4);
    const double d1 = std::fabs(static_cast<double>(meanRefRef) - meanRefCmp);
    const double d2 = std::fabs(static_cast<double>(meanCmpRef) - meanCmpCmp);
    const double d = std::max(d1, d2);
    // No difference as seen from either centre is agreement, also where the four means are equal
    // and the formula would give 0 / 0.
    if (d == 0) return 255.0f;
    return static_cast<float>(255.0 * (1.0 - d / (max4 - min4)));
  });
}

namespace {
// The Euclidean distance of two colours, in double precision.
double distance(const float a[3], LPixel<float>& b) {
  const double e0 = static_cast<double>(a[0]) - b[0];
  const double e1 = static_cast<double>(a[1]) - b[1];
  const double e2 = static_cast<double>(a[2]) - b[2];
  return std::sqrt(e0 * e0 + e1 * e1 + e2 * e2);
}
}  // namespace

void difLocEmerg::emergence(ImlBorder<float>::Iterator& refIt, ImlBorder<float>::Iterator& cmpIt) {
  int count = 0;
  meanRefRef = meanRefCmp = meanCmpRef = meanCmpCmp = 0;
  LPixel<float> refCentre = refIt.get(), cmpCentre = cmpIt.get();
  const float r[3] = {refCentre[0], refCentre[1], refCentre[2]};
  const float c[3] = {cmpCentre[0], cmpCentre[1], cmpCentre[2]};
  for (neighbourhood.current = 0; neighbourhood.current < neighbourhood.size(); ++neighbourhood.current) {
    if (!cmpIt.valid(neighbourhood)) continue;
    ++count;
    LPixel<float> p = refIt.fastGet(neighbourhood);
    LPixel<float> q = cmpIt.fastGet(neighbourhood);
    // Each distance in double precision, each partial sum stored in single precision.
    meanRefRef = static_cast<float>(meanRefRef + distance(r, p));
    meanRefCmp = static_cast<float>(meanRefCmp + distance(r, q));
    meanCmpRef = static_cast<float>(meanCmpRef + distance(c, p));
    meanCmpCmp = static_cast<float>(meanCmpCmp + distance(c, q));
  }
  meanRefRef /= count;
  meanRefCmp /= count;
  meanCmpRef /= count;
  meanCmpCmp /= count;
}
