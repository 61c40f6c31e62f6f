/*
 * Computes a local emergence similarity. For each pixel, the mean colour distances from the
 * reference centre and from the compared centre to every inside neighbour of both images give four
 * means. The larger gap seen from one centre, divided by the spread of the four means, sets the
 * value. Distances accumulates those sums, EmergenceKernel runs it over packs of four pixels
 * through walkRows, and emergence handles one pixel with iterators, storing the four means in the
 * operator's fields. compute also leaves the last pixel's means in those same fields.
 */
#include "diflocemerg.h"

#include <algorithm>
#include <cmath>

#include "colorspace.h"

namespace {

// 255 (1 - D / (max4 - min4)) with D the larger of the differences seen from the two centres.
float emergenceValue(float meanRefRef, float meanRefCmp, float meanCmpRef, float meanCmpCmp) {
  const float means[] = {meanRefRef, meanRefCmp, meanCmpRef, meanCmpCmp};
  const double min4 = *std::min_element(means, means + 4);
  const double max4 = *std::max_element(means, means + 4);
  const double d1 = std::fabs(static_cast<double>(meanRefRef) - meanRefCmp);
  const double d2 = std::fabs(static_cast<double>(meanCmpRef) - meanCmpCmp);
  const double d = std::max(d1, d2);
  // No difference as seen from either centre is agreement, also where the four means are equal
  // and the formula would give 0 / 0.
  if (d == 0) return 255.0f;
  // Example: means 10, 12, 11 and 15 give d = max(2, 4) = 4 and a spread of 15 - 10 = 5, so the
  // value is 255 * (1 - 0.8) = 51.
  return static_cast<float>(255.0 * (1.0 - d / (max4 - min4)));
}

// The four sums of colour distances of P::size pixels: from the reference centre r and the
// compared centre c to each reference neighbour p and compared neighbour q. Each distance in
// double precision, each partial sum stored in single precision.
template <class P>
struct Distances {
  using F = typename P::F;
  using D = typename P::D;
  D r[3], c[3];
  F refRef = P::splat(0.0f), refCmp = refRef, cmpRef = refRef, cmpCmp = refRef;

  Distances(const F ref[3], const F cmp[3]) {
    MIRDASK_LANES_UNROLL
    for (int k = 0; k < 3; ++k) {
      r[k] = P::widen(ref[k]);
      c[k] = P::widen(cmp[k]);
    }
  }
  // The Euclidean distance over three channels, computed in double lanes.
  MIRDASK_LANES_INLINE static D distance(const D a[3], const D b[3]) {
    const D e0 = a[0] - b[0], e1 = a[1] - b[1], e2 = a[2] - b[2];
    return P::root(e0 * e0 + e1 * e1 + e2 * e2);
  }
  MIRDASK_LANES_INLINE void add(const F ref[3], const F cmp[3]) {
    const D p[3] = {P::widen(ref[0]), P::widen(ref[1]), P::widen(ref[2])};
    const D q[3] = {P::widen(cmp[0]), P::widen(cmp[1]), P::widen(cmp[2])};
    // Each sum is widened, added to in double, then narrowed back, so rounding to single precision
    // happens after every neighbour.
    refRef = P::narrow(P::widen(refRef) + distance(r, p));
    refCmp = P::narrow(P::widen(refCmp) + distance(r, q));
    cmpRef = P::narrow(P::widen(cmpRef) + distance(c, p));
    cmpCmp = P::narrow(P::widen(cmpCmp) + distance(c, q));
  }
};

struct EmergenceKernel {
  const float* planes[6];
  int last;            // the last pixel, whose means the operator keeps
  float* lastMeans[4];

  template <class P>
  void pixels(int index, const int* offsets, int count, float* out) const {
    using F = typename P::F;
    F ref[3], cmp[3];
    MIRDASK_LANES_UNROLL
    for (int k = 0; k < 3; ++k) {
      // The centres are loaded before the loop reuses ref and cmp for the neighbours.
      ref[k] = P::load(planes[k] + index);
      cmp[k] = P::load(planes[3 + k] + index);
    }
    Distances<P> sums(ref, cmp);
    for (int i = 0; i < count; ++i) {
      const int at = index + offsets[i];
      MIRDASK_LANES_UNROLL
      for (int k = 0; k < 3; ++k) {
        ref[k] = P::load(planes[k] + at);
        cmp[k] = P::load(planes[3 + k] + at);
      }
      sums.add(ref, cmp);
    }
    const F means[4] = {sums.refRef / static_cast<float>(count), sums.refCmp / static_cast<float>(count),
                        sums.cmpRef / static_cast<float>(count), sums.cmpCmp / static_cast<float>(count)};
    for (int l = 0; l < P::size; ++l)
      out[l] = emergenceValue(P::lane(means[0], l), P::lane(means[1], l), P::lane(means[2], l), P::lane(means[3], l));
    // Only the pack that contains the last pixel writes lastMeans, and the lane is that pixel's
    // position within the pack, so compute ends with that pixel's means in the operator's fields.
    if (last >= index && last < index + P::size)
      for (int m = 0; m < 4; ++m) *lastMeans[m] = P::lane(means[m], last - index);
  }
};

}  // namespace

difLocEmerg::difLocEmerg(ImageLayer<unsigned char>& ref, ImageLayer<unsigned char>& cmp, Conversion& conversion,
                         Neighbour neighbourhood)
    : resultImage(ref.width(), ref.height(), 1) {
  requireSameSize(ref, cmp);
  name = "local emergence difference ";
  this->ref = ImlBorder<float>(convertColorSpace(ref, conversion));
  this->cmp = ImlBorder<float>(convertColorSpace(cmp, conversion));
  this->neighbourhood = neighbourhood;
}

difLocEmerg::~difLocEmerg() {}

ImageLayer<float> difLocEmerg::result() { return resultImage; }

void difLocEmerg::compute() {
  // The planes are ordered reference 0 to 2, then compared 0 to 2, as the kernel reads them; last
  // is the index of the final pixel of the plane.
  EmergenceKernel kernel{{*ref[0], *ref[1], *ref[2], *cmp[0], *cmp[1], *cmp[2]},
                         ref.size() - 1,
                         {&meanRefRef, &meanRefCmp, &meanCmpRef, &meanCmpCmp}};
  walkRows<lanes::Pack<4>>(name, ref.width(), ref.height(), resultImage, neighbourhood, kernel);
}

void difLocEmerg::emergence(ImlBorder<float>::Iterator& refIt, ImlBorder<float>::Iterator& cmpIt) {
  int count = 0;
  LPixel<float> refCentre = refIt.get(), cmpCentre = cmpIt.get();
  const float r[3] = {refCentre[0], refCentre[1], refCentre[2]};
  const float c[3] = {cmpCentre[0], cmpCentre[1], cmpCentre[2]};
  Distances<lanes::One> sums(r, c);
  for (neighbourhood.current = 0; neighbourhood.current < neighbourhood.size(); ++neighbourhood.current) {
    // The validity test is made on the compared iterator; the reference is read at the same
    // neighbour.
    if (!cmpIt.valid(neighbourhood)) continue;
    ++count;
    LPixel<float> p = refIt.fastGet(neighbourhood);
    LPixel<float> q = cmpIt.fastGet(neighbourhood);
    const float pv[3] = {p[0], p[1], p[2]};
    const float qv[3] = {q[0], q[1], q[2]};
    sums.add(pv, qv);
  }
  // The sums are divided by the inside count, the same n that the kernel divides by.
  meanRefRef = sums.refRef / count;
  meanRefCmp = sums.refCmp / count;
  meanCmpRef = sums.cmpRef / count;
  meanCmpCmp = sums.cmpCmp / count;
}
