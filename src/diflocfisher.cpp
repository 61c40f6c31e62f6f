#include "diflocfisher.h"

#include <cmath>

#include "colorspace.h"

difLocFisher::difLocFisher(ImageLayer<unsigned char>& ref, ImageLayer<unsigned char>& cmp, Conversion& conv,
                           Neighbour neighbourhood, float varianceThreshold)
    : resultImage(ref.width(), ref.height(), 1) {
  name = "Fisher difference";
  this->ref = ImlBorder<float>(convertColorSpace(ref, conv));
  this->cmp = ImlBorder<float>(convertColorSpace(cmp, conv));
  this->neighbourhood = neighbourhood;
  this->varianceThreshold = varianceThreshold;
}

difLocFisher::~difLocFisher() {}

ImageLayer<float> difLocFisher::result() { return resultImage; }

void difLocFisher::compute() {
  ImlBorder<float>::Iterator refIt(ref), cmpIt(cmp);
  samples.reserve(neighbourhood.size());
  walkPixels(name, resultImage, neighbourhood, [&] {
    const float value = 255.0f * (1.0f - fisher(refIt, cmpIt));
    ++refIt;
    ++cmpIt;
    return value;
  });
}

float difLocFisher::fisher(ImlBorder<float>::Iterator& refIt, ImlBorder<float>::Iterator& cmpIt) {
  samples.gather(refIt, cmpIt, neighbourhood);
  const int n = samples.count;
  float squares[6] = {};  // per channel: reference 0..2, compared 0..2
  for (int k = 0; k < 3; ++k) {
    const float* a = samples.refDeviation(k);
    const float* b = samples.cmpDeviation(k);
    for (int i = 0; i < n; ++i) {
      squares[k] += a[i] * a[i];
      squares[3 + k] += b[i] * b[i];
    }
  }
  float d[3];
  for (int l = 0; l < 3; ++l) d[l] = samples.refMean[l] - samples.cmpMean[l];
  const double v1 = (static_cast<double>(squares[0]) + squares[1] + squares[2]) / n;
  const double v2 = (static_cast<double>(squares[3]) + squares[4] + squares[5]) / n;
  const double t = varianceThreshold;
  if (v1 >= t || v2 >= t) {
    const double distance = static_cast<double>(d[0]) * d[0] + static_cast<double>(d[1]) * d[1] + static_cast<double>(d[2]) * d[2];
    return static_cast<float>(static_cast<float>(n) * distance / (v1 + v2));
  }
  return std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]);
}
