/*
 * Computes a local Fisher-criterion similarity. For each pixel, the six channel means of both
 * images over the neighbourhood, the squared deviations per channel and the mean differences feed
 * criterion, whose result becomes 255 (1 - F). FisherKernel runs criteria over packs of eight
 * pixels through walkRows, while fisher runs it for one pixel after samples.gather and returns the
 * raw criterion.
 */
#include "diflocfisher.h"

#include <cmath>

#include "colorspace.h"

namespace {

// F from the six sums of squared deviations of one pixel, its mean differences d and its inside
// count n.
float criterion(const float squares[6], const float d[3], int n, float threshold) {
  const double v1 = (static_cast<double>(squares[0]) + squares[1] + squares[2]) / n;
  const double v2 = (static_cast<double>(squares[3]) + squares[4] + squares[5]) / n;
  const double t = threshold;
  // If either variance reaches the threshold, F is n times the squared mean distance over the
  // summed variances; otherwise it is the summed absolute mean differences.
  if (v1 >= t || v2 >= t) {
    const double distance = static_cast<double>(d[0]) * d[0] + static_cast<double>(d[1]) * d[1] + static_cast<double>(d[2]) * d[2];
    // Example: n = 9 and d = (1, 2, 2) give a distance of 9; with v1 = 3 and v2 = 6, F = 9 * 9 / 9
    // = 9.
    return static_cast<float>(static_cast<float>(n) * distance / (v1 + v2));
  }
  // Below the threshold, both areas count as flat and only the means are compared.
  return std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]);
}

// The criteria of P::size pixels with n samples each: the means first, then the squared
// deviations summed from the first sample to the last.
template <class P, class Samples>
MIRDASK_LANES_INLINE void criteria(const Samples& samples, int n, float threshold, float* out) {
  using F = typename P::F;
  F mean[6], squares[6];
  channelMeans<P>(samples, n, mean);
  MIRDASK_LANES_UNROLL
  for (int c = 0; c < 6; ++c) squares[c] = P::splat(0.0f);
  for (int i = 0; i < n; ++i)
    MIRDASK_LANES_UNROLL
    for (int c = 0; c < 6; ++c) {
      const F deviation = samples.get(c, i) - mean[c];
      squares[c] += deviation * deviation;
    }
  const F d[3] = {mean[0] - mean[3], mean[1] - mean[4], mean[2] - mean[5]};
  for (int l = 0; l < P::size; ++l) {
    float s[6];
    MIRDASK_LANES_UNROLL
    for (int c = 0; c < 6; ++c) s[c] = P::lane(squares[c], l);
    const float ld[3] = {P::lane(d[0], l), P::lane(d[1], l), P::lane(d[2], l)};
    out[l] = criterion(s, ld, n, threshold);
  }
}

// Not clamped: a criterion above 1 gives a negative similarity.
float similarity(float criterion) { return 255.0f * (1.0f - criterion); }

struct FisherKernel {
  const float* planes[6];
  float threshold;

  template <class P>
  void pixels(int index, const int* offsets, int count, float* out) const {
    criteria<P>(PlaneSamples<P>{planes, index, offsets}, count, threshold, out);
    for (int l = 0; l < P::size; ++l) out[l] = similarity(out[l]);
  }
};

}  // namespace

difLocFisher::difLocFisher(ImageLayer<unsigned char>& ref, ImageLayer<unsigned char>& cmp, Conversion& conv,
                           Neighbour neighbourhood, float varianceThreshold)
    : resultImage(ref.width(), ref.height(), 1) {
  requireSameSize(ref, cmp);
  name = "Fisher difference";
  this->ref = ImlBorder<float>(convertColorSpace(ref, conv));
  this->cmp = ImlBorder<float>(convertColorSpace(cmp, conv));
  this->neighbourhood = neighbourhood;
  this->varianceThreshold = varianceThreshold;
}

difLocFisher::~difLocFisher() {}

ImageLayer<float> difLocFisher::result() { return resultImage; }

void difLocFisher::compute() {
  // The plane order, reference 0 to 2 then compared 0 to 2, matches d = mean[k] - mean[3 + k] in
  // criteria.
  FisherKernel kernel{{*ref[0], *ref[1], *ref[2], *cmp[0], *cmp[1], *cmp[2]}, varianceThreshold};
  walkRows<lanes::Pack<8>>(name, ref.width(), ref.height(), resultImage, neighbourhood, kernel);
}

float difLocFisher::fisher(ImlBorder<float>::Iterator& refIt, ImlBorder<float>::Iterator& cmpIt) {
  samples.gather(refIt, cmpIt, neighbourhood);
  float value;
  criteria<lanes::One>(samples, samples.count, varianceThreshold, &value);
  return value;
}
