/*
 * Computes a local correlation similarity between two colour-converted images. For each pixel it
 * takes the three channel means of both images over the neighbourhood, then the per-channel
 * squared deviations and cross products, which are summed into variances and a covariance. The
 * normalised absolute covariance is scaled by 255. walkRows drives CorrelationKernel over packs of
 * eight pixels, while correlation handles one pixel through the same correlations template with a
 * one-lane pack, after samples.gather collects its inside neighbours.
 */
#include "difloccorr.h"

#include <cmath>

#include "colorspace.h"

namespace {

// The coefficient from the nine sums of one pixel (in single precision) and its inside count n.
float coefficient(const float sa[3], const float sb[3], const float p[3], int n, float threshold) {
  // Each variance is summed over the three channels and divided by the inside count n.
  const double v1 = (static_cast<double>(sa[0]) + sa[1] + sa[2]) / n;
  const double v2 = (static_cast<double>(sb[0]) + sb[1] + sb[2]) / n;
  const double t = threshold;
  // Written so that undefined variances (no inside neighbour) count as flat.
  if (!(v1 >= t) && !(v2 >= t)) return 1.0f;
  // When one variance is above the threshold and the other is not, the result is 0.
  if ((v1 > t) != (v2 > t)) return 0.0f;
  const double covariance = (static_cast<double>(p[0]) + p[1] + p[2]) / n;
  // Example: v1 = 4, v2 = 9 and covariance -3 give |-3| / (2 * 3) = 0.5, which the kernel later
  // scales to 127.5.
  return static_cast<float>(std::fabs(covariance) / (std::sqrt(v1) * std::sqrt(v2)));
}

// The coefficients of P::size pixels with n samples each: the means first, then the squared
// deviations and their products, summed from the last sample down to the first.
template <class P, class Samples>
MIRDASK_LANES_INLINE void correlations(const Samples& samples, int n, float threshold, float* out) {
  using F = typename P::F;
  F mean[6];
  channelMeans<P>(samples, n, mean);
  F sa[3], sb[3], p[3];
  MIRDASK_LANES_UNROLL
  for (int k = 0; k < 3; ++k) sa[k] = sb[k] = p[k] = P::splat(0.0f);
  for (int i = n - 1; i >= 0; --i)
    MIRDASK_LANES_UNROLL
    for (int k = 0; k < 3; ++k) {
      const F a = samples.get(k, i) - mean[k];
      const F b = samples.get(3 + k, i) - mean[3 + k];
      sa[k] += a * a;
      sb[k] += b * b;
      p[k] += a * b;
    }
  for (int l = 0; l < P::size; ++l) {
    const float la[3] = {P::lane(sa[0], l), P::lane(sa[1], l), P::lane(sa[2], l)};
    const float lb[3] = {P::lane(sb[0], l), P::lane(sb[1], l), P::lane(sb[2], l)};
    const float lp[3] = {P::lane(p[0], l), P::lane(p[1], l), P::lane(p[2], l)};
    out[l] = coefficient(la, lb, lp, n, threshold);
  }
}

float similarity(float coefficient) { return static_cast<float>(255.0 * coefficient); }

struct CorrelationKernel {
  const float* planes[6];
  float threshold;

  template <class P>
  void pixels(int index, const int* offsets, int count, float* out) const {
    correlations<P>(PlaneSamples<P>{planes, index, offsets}, count, threshold, out);
    for (int l = 0; l < P::size; ++l) out[l] = similarity(out[l]);
  }
};

}  // namespace

difLocCorr::difLocCorr(ImageLayer<unsigned char>& ref, ImageLayer<unsigned char>& cmp, Conversion& conversion,
                       Neighbour neighbourhood, float varianceThreshold)
    : resultImage(ref.width(), ref.height(), 1) {
  requireSameSize(ref, cmp);
  name = "local correlation difference";
  this->ref = ImlBorder<float>(convertColorSpace(ref, conversion));
  this->cmp = ImlBorder<float>(convertColorSpace(cmp, conversion));
  this->neighbourhood = neighbourhood;
  this->varianceThreshold = varianceThreshold;
}

difLocCorr::~difLocCorr() {}

ImageLayer<float> difLocCorr::result() { return resultImage; }

void difLocCorr::compute() {
  // Plane order matters: reference channels 0 to 2, then compared channels 0 to 2, matching get(k,
  // i) and get(3 + k, i) in correlations.
  CorrelationKernel kernel{{*ref[0], *ref[1], *ref[2], *cmp[0], *cmp[1], *cmp[2]}, varianceThreshold};
  walkRows<lanes::Pack<8>>(name, ref.width(), ref.height(), resultImage, neighbourhood, kernel);
}

float difLocCorr::correlation(ImlBorder<float>::Iterator& refIt, ImlBorder<float>::Iterator& cmpIt) {
  samples.gather(refIt, cmpIt, neighbourhood);
  float value;
  // The one-lane pack gives the raw coefficient, not the value scaled by 255 that compute stores.
  correlations<lanes::One>(samples, samples.count, varianceThreshold, &value);
  return value;
}
