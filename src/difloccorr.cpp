#include "difloccorr.h"

#include <cmath>

#include "colorspace.h"

difLocCorr::difLocCorr(ImageLayer<unsigned char>& ref, ImageLayer<unsigned char>& cmp, Conversion& conversion,
                       Neighbour neighbourhood, float varianceThreshold)
    : resultImage(ref.width(), ref.height(), 1) {
  name = "local correlation difference";
  this->ref = ImlBorder<float>(convertColorSpace(ref, conversion));
  this->cmp = ImlBorder<float>(convertColorSpace(cmp, conversion));
  this->neighbourhood = neighbourhood;
  this->varianceThreshold = varianceThreshold;
}

difLocCorr::~difLocCorr() {}

ImageLayer<float> difLocCorr::result() { return resultImage; }

void difLocCorr::compute() {
  ImlBorder<float>::Iterator refIt(ref), cmpIt(cmp);
  samples.reserve(neighbourhood.size());
  walkPixels(name, resultImage, neighbourhood, [&] {
    const float value = static_cast<float>(255.0 * correlation(refIt, cmpIt));
    ++refIt;
    ++cmpIt;
    return value;
  });
}

float difLocCorr::correlation(ImlBorder<float>::Iterator& refIt, ImlBorder<float>::Iterator& cmpIt) {
  samples.gather(refIt, cmpIt, neighbourhood);
  const int n = samples.count;
  float sa[3] = {}, sb[3] = {}, p[3] = {};
  for (int k = 0; k < 3; ++k) {
    const float* a = samples.refDeviation(k);
    const float* b = samples.cmpDeviation(k);
    for (int i = n - 1; i >= 0; --i) {
      sa[k] += a[i] * a[i];
      sb[k] += b[i] * b[i];
      p[k] += a[i] * b[i];
    }
  }
  const double v1 = (static_cast<double>(sa[0]) + sa[1] + sa[2]) / n;
  const double v2 = (static_cast<double>(sb[0]) + sb[1] + sb[2]) / n;
  const double t = varianceThreshold;
  // Written so that undefined variances (no inside neighbour) count as flat.
  if (!(v1 >= t) && !(v2 >= t)) return 1.0f;
  if ((v1 > t) != (v2 > t)) return 0.0f;
  const double covariance = (static_cast<double>(p[0]) + p[1] + p[2]) / n;
  return static_cast<float>(std::fabs(covariance) / (std::sqrt(v1) * std::sqrt(v2)));
}
