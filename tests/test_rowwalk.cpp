// The row walk that the neighbourhood operators share (neighbourwalk.h), against a plain walk:
// for every pixel, every entry in entry order, kept when its neighbour lies inside the grid. On
// random cases from fixed seeds: rows 1 to 20 pixels wide (narrower than a pack, and around the
// multiples of 4 and 8), 1 to 6 rows, byte images through conversions to bytes, positive fractions
// and signed fractions, and neighbourhoods with entries far beyond the grid (to the ends of the int
// range), duplicates, the centre or not, or no entry at all.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "diflocchro.h"
#include "difloccorr.h"
#include "diflocemerg.h"
#include "diflocfisher.h"
#include "difloclum.h"
#include "neighbourwalk.h"
#include "operators.h"
#include "support.h"

namespace {

struct Case {
  int width, height;
  Neighbour neighbourhood;
  ImageLayer<unsigned char> ref, cmp;
  Conversion* conversion;
  std::string name;  // the case as failure messages name it
};

// Each byte value to a random value of [0, 256) with 24 fraction bits, so that sums round and
// their order shows; or to one of [-128, 128), with 0 going to -0 and 1 to +0.
std::vector<double> fractions(std::mt19937& random, bool signedValues) {
  std::vector<double> table(256);
  for (double& v : table) v = std::ldexp(static_cast<double>(random()), -24) - (signedValues ? 128.0 : 0.0);
  if (signedValues) {
    table[0] = -0.0;
    table[1] = 0.0;
  }
  return table;
}

int near(std::mt19937& random) { return static_cast<int>(random() % 7) - 3; }

// `entries` entries of five kinds: near ones, the centre, ones far out in x or in y, and copies of
// an earlier entry.
Neighbour randomNeighbourhood(std::mt19937& random, int w, int h, int entries) {
  const int far[] = {40, -40, 21, -21, w, -w, w - 1, 1 - w, h, -h, h - 1, 1 - h,
                     INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1};
  const int farCount = sizeof far / sizeof far[0];
  Neighbour n;
  for (int k = 0; k < entries; ++k) {
    switch (random() % 6) {
      case 0: n.append(vZ2(0, 0)); break;
      case 1: n.append(vZ2(far[random() % farCount], near(random))); break;
      case 2: n.append(vZ2(near(random), far[random() % farCount])); break;
      case 3:
        if (k > 0) {
          n.append(vZ2(n[static_cast<int>(random() % k)]));
          break;
        }
        [[fallthrough]];
      default: n.append(vZ2(near(random), near(random)));
    }
  }
  return n;
}

// Four cases of every width from 1 to 20; a few of them without any entry.
std::vector<Case>& cases() {
  static std::mt19937 random(20240611);
  static Lookup positive(fractions(random, false)), withSigns(fractions(random, true));
  static std::vector<Case> all = [] {
    std::vector<Case> made;
    const std::pair<Conversion*, const char*> conversions[] = {
        {&identity, "bytes"}, {&positive, "fractions"}, {&withSigns, "signed fractions"}};
    for (int width = 1; width <= 20; ++width)
      for (int trial = 0; trial < 4; ++trial) {
        const int height = 1 + static_cast<int>(random() % 6);
        const int entries = trial == 0 && width % 3 == 0 ? 0 : 1 + static_cast<int>(random() % 9);
        const Neighbour n = randomNeighbourhood(random, width, height, entries);
        // Three levels make ties and flat areas common; 256 make every value likely distinct.
        const int levels = random() % 2 ? 3 : 256;
        const auto noise = [&](int, int) {
          return Colour{static_cast<int>(random() % levels), static_cast<int>(random() % levels),
                        static_cast<int>(random() % levels)};
        };
        ImageLayer<unsigned char> ref = rgbImage(width, height, noise), cmp = rgbImage(width, height, noise);
        const auto& [conversion, conversionName] = conversions[random() % 3];
        std::ostringstream name;
        name << "width " << width << ", height " << height << ", " << levels << " levels as " << conversionName
             << ", neighbourhood {";
        for (int k = 0; k < n.size(); ++k) name << (k ? " " : "") << n[k];
        name << "}";
        made.push_back(Case{width, height, n, ref, cmp, conversion, name.str()});
      }
    return made;
  }();
  return all;
}

// The linear indices of the neighbours of (x, y) that lie inside the grid, in entry order.
std::vector<int> insideNeighbours(const Case& c, int x, int y) {
  std::vector<int> inside;
  for (int k = 0; k < c.neighbourhood.size(); ++k) {
    const vZ2 e = c.neighbourhood[k];
    const long long nx = x + static_cast<long long>(e.x), ny = y + static_cast<long long>(e.y);
    if (nx >= 0 && nx < c.width && ny >= 0 && ny < c.height) inside.push_back(static_cast<int>(nx + ny * c.width));
  }
  return inside;
}

// What the walk hands the kernel: the offsets of every pixel, how often it came, and how many
// pixels it handed beyond the grid (which are not written).
struct Recorder {
  std::vector<std::vector<int>> offsets;
  std::vector<int> visits;
  int beyond = 0;

  template <class P>
  void pixels(int index, const int* at, int count, float* out) {
    for (int l = 0; l < P::size; ++l) {
      if (index + l < 0 || index + l >= static_cast<int>(visits.size())) {
        ++beyond;
        continue;
      }
      offsets[index + l].assign(at, at + count);
      ++visits[index + l];
      out[l] = static_cast<float>(index + l);
    }
  }
};

std::string list(const std::vector<int>& v) {
  std::ostringstream s;
  for (std::size_t i = 0; i < v.size(); ++i) s << (i ? " " : "") << v[i];
  return "{" + s.str() + "}";
}

template <class P>
::testing::AssertionResult walkHandsTheInsideEntries(Case& c) {
  const int w = c.width, n = c.width * c.height;
  Recorder recorder{std::vector<std::vector<int>>(n), std::vector<int>(n)};
  std::vector<float> out(n, -1.0f);
  std::vector<int> rowEnds;
  walkNeighbourhood<P>(c.neighbourhood, w, c.height, out.data(), recorder, [&](int end) { rowEnds.push_back(end); });
  if (recorder.beyond > 0) return ::testing::AssertionFailure() << recorder.beyond << " pixels handed beyond the grid";
  for (int i = 0; i < n; ++i) {
    std::vector<int> want = insideNeighbours(c, i % w, i / w);
    for (int& at : want) at -= i;
    if (recorder.visits[i] != 1 || recorder.offsets[i] != want || out[i] != static_cast<float>(i))
      return ::testing::AssertionFailure()
             << "pixel (" << i % w << ", " << i / w << "): handed " << recorder.visits[i] << " times, offsets "
             << list(recorder.offsets[i]) << ", written " << out[i] << "; the inside entries give " << list(want);
  }
  std::vector<int> wantEnds;
  for (int end = w; end <= n; end += w) wantEnds.push_back(end);
  if (rowEnds != wantEnds) return ::testing::AssertionFailure() << "rows ended at " << list(rowEnds);
  return ::testing::AssertionSuccess();
}

ImageLayer<float> converted(Case& c, ImageLayer<unsigned char>& image) {
  StdoutCapture capture;
  return convertColorSpace(image, *c.conversion);
}

// The row walk's choice of extreme: b unless a is strictly beyond it.
float lower(float a, float b) { return a < b ? a : b; }
float higher(float a, float b) { return a > b ? a : b; }

// The plain forms of the luminance, chrominance and emergence values, computed as the operators
// compute them operation by operation, from the reference planes r and compared planes c at the
// inside neighbours `at` (and, for emergence, the centre).
float luminance(const float* r, const float* c, const std::vector<int>& at) {
  float s1 = 0, s2 = 0, lo = FLT_MAX, hi = FLT_MIN;
  for (int i : at) {
    s1 += r[i];
    s2 += c[i];
    for (float v : {r[i], c[i]}) {
      lo = lower(lo, v);
      hi = higher(hi, v);
    }
  }
  const float n = static_cast<float>(at.size()), m1 = s1 / n, m2 = s2 / n;
  if (m1 == m2) return 255.0f;
  const double spread = std::log(static_cast<double>(hi)) - std::log(static_cast<double>(lo));
  const double gap = std::fabs(std::log(static_cast<double>(m1)) - std::log(static_cast<double>(m2)));
  return static_cast<float>(255.0 * (1.0 - gap / spread));
}

float chrominance(const float* r1, const float* r2, const float* c1, const float* c2, const std::vector<int>& at) {
  float a1 = 0, a2 = 0, b1 = 0, b2 = 0, min1 = FLT_MAX, min2 = FLT_MAX, max1 = FLT_MIN, max2 = FLT_MIN;
  for (int i : at) {
    a1 += r1[i];
    a2 += r2[i];
    b1 += c1[i];
    b2 += c2[i];
    min1 = lower(lower(min1, r1[i]), c1[i]);
    max1 = higher(higher(max1, r1[i]), c1[i]);
    min2 = lower(lower(min2, r2[i]), c2[i]);
    max2 = higher(higher(max2, r2[i]), c2[i]);
  }
  const int n = static_cast<int>(at.size());
  const double d1 = static_cast<double>(a1) / n - static_cast<double>(b1) / n;
  const double d2 = static_cast<double>(a2) / n - static_cast<double>(b2) / n;
  if (d1 == 0 && d2 == 0) return 255.0f;
  const double s1 = static_cast<double>(max1) - min1, s2 = static_cast<double>(max2) - min2;
  return static_cast<float>(255.0 * (1.0 - std::sqrt((d1 * d1 + d2 * d2) / (s1 * s1 + s2 * s2))));
}

// The colour distance of the pixels i and j of two three-plane images, in double precision.
double distance(const float* const a[3], int i, const float* const b[3], int j) {
  const double e0 = static_cast<double>(a[0][i]) - b[0][j], e1 = static_cast<double>(a[1][i]) - b[1][j],
               e2 = static_cast<double>(a[2][i]) - b[2][j];
  return std::sqrt(e0 * e0 + e1 * e1 + e2 * e2);
}

float emergence(const float* const r[3], const float* const c[3], int centre, const std::vector<int>& at) {
  // Each partial sum is kept in single precision.
  float refRef = 0, refCmp = 0, cmpRef = 0, cmpCmp = 0;
  for (int i : at) {
    refRef = static_cast<float>(static_cast<double>(refRef) + distance(r, centre, r, i));
    refCmp = static_cast<float>(static_cast<double>(refCmp) + distance(r, centre, c, i));
    cmpRef = static_cast<float>(static_cast<double>(cmpRef) + distance(c, centre, r, i));
    cmpCmp = static_cast<float>(static_cast<double>(cmpCmp) + distance(c, centre, c, i));
  }
  const float n = static_cast<float>(at.size());
  const float means[] = {refRef / n, refCmp / n, cmpRef / n, cmpCmp / n};
  const double min4 = *std::min_element(means, means + 4), max4 = *std::max_element(means, means + 4);
  const double d = std::max(std::fabs(static_cast<double>(means[0]) - means[1]),
                            std::fabs(static_cast<double>(means[2]) - means[3]));
  if (d == 0) return 255.0f;
  return static_cast<float>(255.0 * (1.0 - d / (max4 - min4)));
}

}  // namespace

TEST(RowWalk, HandsEveryPixelOnceWithTheInsideEntriesInEntryOrder) {
  for (Case& c : cases()) {
    EXPECT_TRUE(walkHandsTheInsideEntries<lanes::Pack<4>>(c)) << c.name << ", Pack<4>";
    EXPECT_TRUE(walkHandsTheInsideEntries<lanes::Pack<8>>(c)) << c.name << ", Pack<8>";
  }
}

TEST(RowWalk, LuminanceIsThePlainFormulaAtEveryPixel) {
  for (Case& c : cases()) {
    const Layer<float> map = computeMap([&] { return new difLocLum(c.ref, c.cmp, *c.conversion, c.neighbourhood); });
    const ImageLayer<float> r = converted(c, c.ref), m = converted(c, c.cmp);
    EXPECT_TRUE(mapIs(map, [&](int x, int y) { return luminance(*r[0], *m[0], insideNeighbours(c, x, y)); })) << c.name;
  }
}

TEST(RowWalk, ChrominanceIsThePlainFormulaAtEveryPixel) {
  for (Case& c : cases()) {
    const Layer<float> map = computeMap([&] { return new difLocChro(c.ref, c.cmp, *c.conversion, c.neighbourhood); });
    const ImageLayer<float> r = converted(c, c.ref), m = converted(c, c.cmp);
    EXPECT_TRUE(mapIs(map, [&](int x, int y) {
      return chrominance(*r[1], *r[2], *m[1], *m[2], insideNeighbours(c, x, y));
    })) << c.name;
  }
}

TEST(RowWalk, EmergenceIsThePlainFormulaAtEveryPixel) {
  // The per-pixel member keeps its four means to itself, so the plain form is written out here.
  for (Case& c : cases()) {
    const Layer<float> map = computeMap([&] { return new difLocEmerg(c.ref, c.cmp, *c.conversion, c.neighbourhood); });
    const ImageLayer<float> r = converted(c, c.ref), m = converted(c, c.cmp);
    const float* const rp[3] = {*r[0], *r[1], *r[2]};
    const float* const mp[3] = {*m[0], *m[1], *m[2]};
    EXPECT_TRUE(mapIs(map, [&](int x, int y) { return emergence(rp, mp, x + y * c.width, insideNeighbours(c, x, y)); }))
        << c.name;
  }
}

TEST(RowWalk, CorrelationAndFisherAreTheirPerPixelMembersAtEveryPixel) {
  for (Case& c : cases()) {
    EXPECT_TRUE(mapFromMember<difLocCorr>(c.ref, c.cmp, c.neighbourhood, &difLocCorr::correlation, correlationValue,
                                          *c.conversion))
        << "correlation, " << c.name;
    EXPECT_TRUE(
        mapFromMember<difLocFisher>(c.ref, c.cmp, c.neighbourhood, &difLocFisher::fisher, fisherValue, *c.conversion))
        << "Fisher, " << c.name;
  }
}
