// Growing a plane by border bands filled by a border mode.
#include <functional>
#include <string>
#include <vector>

#include "imagelayer.h"
#include "support.h"

namespace {
const char* layerH = "../include/imagelayer.h";

template <class T>
Layer<T> values(int w, int h, std::vector<int> v) {
  Layer<T> l(w, h);
  for (int i = 0; i < w * h; ++i) l[i] = static_cast<T>(v[i]);
  return l;
}

template <class T>
std::vector<int> contents(const Layer<T>& l) {
  std::vector<int> v;
  for (int i = 0; i < l.size(); ++i) v.push_back(static_cast<int>(l[i]));
  return v;
}

const int a = 1, b = 2, c = 3;
}  // namespace

// One row a b c grown by four columns on each side, the image area in the middle.
TEST(MakeBorder, EveryModeOnARowAndOnAColumn) {
  const std::pair<int, std::vector<int>> cases[] = {
      {1, {a, b, c, b, a, b, c, b, a, b, c}},  // mirror
      {2, {c, a, b, c, a, b, c, a, b, c, a}},  // periodic
      {3, {a, a, a, a, a, b, c, c, c, c, c}},  // replicate
      {4, {0, 0, 0, 0, a, b, c, 0, 0, 0, 0}},  // zero
      {5, {c, c, b, a, a, b, c, c, b, a, a}},  // symmetric
  };
  for (const auto& [mode, want] : cases) {
    SCOPED_TRACE(mode);
    Layer<unsigned char> row = values<unsigned char>(3, 1, {a, b, c});
    row.makeBorder(4, 4, 0, 0, mode);
    EXPECT_EQ(row.width(), 11);
    EXPECT_EQ(row.height(), 1);
    EXPECT_EQ(contents(row), want);
    Layer<float> column = values<float>(1, 3, {a, b, c});
    column.makeBorder(0, 0, 4, 4, mode);
    EXPECT_EQ(column.width(), 1);
    EXPECT_EQ(column.height(), 11);
    EXPECT_EQ(contents(column), want);
  }
}

TEST(MakeBorder, CornersMapOnBothAxes) {
  // 2 by 2 plane   1 2
  //                3 4   grown by one band on every side
  const std::pair<int, std::vector<int>> cases[] = {
      {1, {4, 3, 4, 3, 2, 1, 2, 1, 4, 3, 4, 3, 2, 1, 2, 1}},
      {2, {4, 3, 4, 3, 2, 1, 2, 1, 4, 3, 4, 3, 2, 1, 2, 1}},
      {3, {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}},
      {4, {0, 0, 0, 0, 0, 1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0}},
      {5, {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}},
  };
  for (const auto& [mode, want] : cases) {
    SCOPED_TRACE(mode);
    Layer<float> plane = values<float>(2, 2, {1, 2, 3, 4});
    plane.makeBorder(1, 1, 1, 1, mode);
    EXPECT_EQ(contents(plane), want);
  }
}

TEST(MakeBorder, ZeroBandsOfUnequalWidths) {
  Layer<float> l = values<float>(2, 3, {1, 2, 3, 4, 5, 6});
  l.makeBorder(1, 0, 1, 2, 4);
  EXPECT_EQ(l.width(), 3);
  EXPECT_EQ(l.height(), 6);
  EXPECT_EQ(contents(l), (std::vector<int>{0, 0, 0, 0, 1, 2, 0, 3, 4, 0, 5, 6, 0, 0, 0, 0, 0, 0}));
}

TEST(MakeBorder, BandsWiderThanThePlane) {
  Layer<unsigned char> l = values<unsigned char>(3, 1, {a, b, c});
  l.makeBorder(7, 0, 0, 0, 2);  // 2w + 1: two whole copies and the last element
  EXPECT_EQ(contents(l), (std::vector<int>{c, a, b, c, a, b, c, a, b, c}));
  for (int mode : {2, 3, 5}) {
    Layer<unsigned char> column = values<unsigned char>(1, 2, {a, b});
    column.makeBorder(2, 2, 0, 0, mode);
    EXPECT_EQ(contents(column), (std::vector<int>{a, a, a, a, a, b, b, b, b, b})) << mode;
  }
}

TEST(MakeBorder, MirrorOnOneElementRepeatsIt) {
  Layer<unsigned char> column = values<unsigned char>(1, 2, {a, b});
  column.makeBorder(2, 1, 0, 0, 1);
  EXPECT_EQ(contents(column), (std::vector<int>{a, a, a, a, b, b, b, b}));
  Layer<float> single = values<float>(1, 1, {7});
  single.makeBorder(3, 3, 3, 3, 1);
  EXPECT_EQ(contents(single), std::vector<int>(49, 7));
}

TEST(MakeBorder, NoBandsKeepsThePlane) {
  for (int mode = 1; mode <= 5; ++mode) {
    Layer<float> l = values<float>(2, 2, {1, 2, 3, 4});
    l.makeBorder(0, 0, 0, 0, mode);
    EXPECT_EQ(contents(l), (std::vector<int>{1, 2, 3, 4}));
  }
  Layer<float> l = values<float>(2, 2, {1, 2, 3, 4});
  EXPECT_TRUE(failsWith<Error>([&] { l.makeBorder(0, 0, 0, 0, 0); }, "operator unknown", layerH));
  EXPECT_EQ(contents(l), (std::vector<int>{1, 2, 3, 4}));
}

TEST(MakeBorder, UnknownModeFailsBeforeTheGrowth) {
  Layer<float> l = values<float>(2, 2, {1, 2, 3, 4});
  const float* buffer = *l;
  for (int mode : {6, -1, 0})
    EXPECT_TRUE(failsWith<Error>([&] { l.makeBorder(1, 1, 1, 1, mode); }, "operator unknown", layerH)) << mode;
  EXPECT_EQ(l.width(), 2);
  EXPECT_EQ(l.height(), 2);
  EXPECT_EQ(*l, buffer);
  EXPECT_EQ(contents(l), (std::vector<int>{1, 2, 3, 4}));
}

TEST(MakeBorder, RefusedRequestsChangeNothing) {
  EXPECT_TRUE(failsWith<Error>([] { Layer<float>().makeBorder(1, 1, 1, 1, 0); }, "empty layer", layerH));
  Layer<unsigned char> l = values<unsigned char>(2, 2, {1, 2, 3, 4});
  const int bands[][4] = {{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, -5}};
  for (auto& w : bands)
    EXPECT_TRUE(failsWith<Error>([&] { l.makeBorder(w[0], w[1], w[2], w[3], 3); }, "negative border width", layerH));
  EXPECT_TRUE(failsWith<Error>([&] { l.makeBorder(2147483647, 0, 0, 0, 3); }, "border too large", layerH));
  EXPECT_TRUE(failsWith<Error>([&] { l.makeBorder(50000, 0, 50000, 0, 3); }, "border too large", layerH));
  EXPECT_EQ(l.width(), 2);
  EXPECT_EQ(contents(l), (std::vector<int>{1, 2, 3, 4}));
}

TEST(MakeBorder, SharersSeeTheGrownPlane) {
  Layer<float> l = values<float>(2, 1, {1, 2});
  Layer<float> sharer(l);
  l.makeBorder(1, 1, 0, 0, 3);
  EXPECT_EQ(sharer.width(), 4);
  EXPECT_EQ(contents(sharer), (std::vector<int>{1, 1, 2, 2}));
}

TEST(MakeBorder, ImagesGrowEveryLayer) {
  ImageLayer<float> none;
  EXPECT_TRUE(failsWith<Error>([&] { none.makeBorder(1, 1, 1, 1, 3); }, "No layer", layerH));
  ImageLayer<float> image;
  for (int l = 0; l < 3; ++l) image.addLayer(values<float>(2, 1, {10 * l + 1, 10 * l + 2}));
  ImageLayer<float> grown = image.makeBorder(1, 0, 0, 1, 3);
  EXPECT_EQ(image.width(), 3);
  EXPECT_EQ(image.height(), 2);
  EXPECT_EQ(grown.layers(), 3);
  EXPECT_TRUE(grown[2] == image[2]);
  EXPECT_EQ(contents(image[2]), (std::vector<int>{21, 21, 22, 21, 21, 22}));
  // Two handles on one storage: that storage grows twice.
  ImageLayer<float> twice;
  Layer<float> shared = values<float>(1, 1, {5});
  twice.addLayer(shared);
  twice.addLayer(shared);
  twice.makeBorder(1, 0, 0, 0, 3);
  EXPECT_EQ(shared.width(), 3);
}

// A refused request on an image is refused before any layer grows: every layer keeps its size,
// its storage and its values, whichever layer the fault lies in. Layer 2 is spoiled (made empty, or
// wider than the 2 by 1 layers 0 and 1) so that only it fails.
template <class T>
::testing::AssertionResult refusedWithNoLayerChanged(const std::function<void(ImageLayer<T>&)>& spoil, int left,
                                                     int mode, const char* message, const char* source) {
  ImageLayer<T> image;
  for (int l = 0; l < 3; ++l) image.addLayer(values<T>(2, 1, {10 * l + 1, 10 * l + 2}));
  spoil(image);
  const std::vector<const T*> buffers = {*image[0], *image[1], *image[2]};
  const std::vector<int> last = {image[2].width(), image[2].height(), image[2].size()};
  ::testing::AssertionResult refused = failsWith<Error>([&] { image.makeBorder(left, 0, 0, 0, mode); }, message, source);
  if (!refused) return refused;
  for (int l = 0; l < 2; ++l)
    if (*image[l] != buffers[l] || contents(image[l]) != std::vector<int>{10 * l + 1, 10 * l + 2})
      return ::testing::AssertionFailure() << "layer " << l << " changed";
  if (*image[2] != buffers[2] || std::vector<int>{image[2].width(), image[2].height(), image[2].size()} != last)
    return ::testing::AssertionFailure() << "layer 2 changed";
  return ::testing::AssertionSuccess();
}

TEST(MakeBorder, RefusedImageRequestsChangeNoLayer) {
  const auto unspoilt = [](auto&) {};
  EXPECT_TRUE(refusedWithNoLayerChanged<float>(unspoilt, 1, 7, "operator unknown", layerH));
  EXPECT_TRUE(refusedWithNoLayerChanged<float>([](ImageLayer<float>& image) { image[2].destroy(); }, 1, 3,
                                               "empty layer", layerH));
  // Layers 0 and 1 would fit the int range once grown, layer 2 (4 wide) not: in elements, and for
  // floats in bytes.
  const auto widen = [](auto& image) { image[2].alloc(4, 1); };
  EXPECT_TRUE(refusedWithNoLayerChanged<unsigned char>(widen, 2147483647 - 3, 3, "border too large", layerH));
  EXPECT_TRUE(refusedWithNoLayerChanged<float>(widen, 536870909, 3, "reallocation error", "../include/ref.h"));
}

// One storage under several handles grows once per handle, each growth from the size the latest
// one before it gave: every request below passes the int range only at its last growth, which a
// check made from the size the storage had at its first handle (or at none) would let through.
TEST(MakeBorder, StorageHeldSeveralTimesIsCheckedAtTheSizeOfItsLastGrowth) {
  // The layers of the image, by the storage each holds: 's' the shared 1 by 1 storage, 'o' other
  // 1 by 1 storages.
  const struct {
    const char* handles;
    int left;  // a width that the last growth of 's' takes past INT_MAX, the one before it not
  } cases[] = {
      {"ss", 1073741824},     // 1 + 2 * 2^30
      {"sss", 715827883},     // 1 + 3 * 715827883 = INT_MAX + 3
      {"sosos", 715827883},   // the same, other storages between
      {"ssss", 536870912},    // 1 + 4 * 2^29
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handles);
    Layer<unsigned char> shared = values<unsigned char>(1, 1, {5});
    ImageLayer<unsigned char> image;
    for (const char* h = c.handles; *h; ++h) image.addLayer(*h == 's' ? shared : values<unsigned char>(1, 1, {7}));
    EXPECT_TRUE(failsWith<Error>([&] { image.makeBorder(c.left, 0, 0, 0, 3); }, "border too large", layerH));
    for (int l = 0; l < image.layers(); ++l) EXPECT_EQ(image[l].width(), 1) << "layer " << l;
    EXPECT_EQ(shared[0], 5);
  }
  // Within the range, the shared storage grows at each of its handles.
  Layer<unsigned char> shared = values<unsigned char>(2, 1, {1, 2});
  ImageLayer<unsigned char> image;
  for (int l = 0; l < 3; ++l) image.addLayer(shared);
  image.makeBorder(1, 0, 0, 0, 3);
  EXPECT_EQ(contents(shared), (std::vector<int>{1, 1, 1, 1, 2}));
}

namespace {
// Raised in place of an allocation the test does not want made.
struct NotAllocated {};

// A plane whose growth records the size it asks for and allocates nothing: what makeBorder's
// checks accept reaches alloc, what they refuse never does.
template <class T>
class GrowthProbe : public Layer<T> {
 public:
  GrowthProbe() : Layer<T>(1, 1) {}
  T* alloc(int w, int h) override {
    asked = {w, h};
    throw NotAllocated();
  }
  std::vector<int> asked;
};

// The size the growth of a 1 by 1 plane by these bands asks for; {} where the check refuses it
// with `message` (reported from `source`).
template <class T>
std::vector<int> sizeAsked(int left, int right, int top, int bottom, const char* message, const char* source) {
  GrowthProbe<T> probe;
  bool reached = false;
  const std::string report = captureStderr([&] {
    try {
      probe.makeBorder(left, right, top, bottom, 3);
    } catch (const NotAllocated&) {
      reached = true;
    } catch (const Error&) {
    }
  });
  if (!reached) {
    EXPECT_TRUE(isReport(report, "failed assumption : ", message, source));
  }
  return probe.asked;
}
}  // namespace

// The grown size at the very end of the int range: a side, or a count of elements, of exactly
// INT_MAX (a prime, so one side is 1) is accepted, one more is refused, and so is a product one
// step past it. For floats the limit is the byte size, INT_MAX / 4 elements.
TEST(MakeBorder, GrowthToExactlyTheIntRange) {
  const int M = 2147483647;
  const char* ref = "../include/ref.h";
  using V = std::vector<int>;
  EXPECT_EQ(sizeAsked<unsigned char>(M - 1, 0, 0, 0, "", layerH), (V{M, 1}));
  EXPECT_EQ(sizeAsked<unsigned char>(M - 2, 1, 0, 0, "", layerH), (V{M, 1}));
  EXPECT_EQ(sizeAsked<unsigned char>(M, 0, 0, 0, "border too large", layerH), V{});
  EXPECT_EQ(sizeAsked<unsigned char>(M - 1, 1, 0, 0, "border too large", layerH), V{});
  EXPECT_EQ(sizeAsked<unsigned char>(0, 0, M - 1, 0, "", layerH), (V{1, M}));
  EXPECT_EQ(sizeAsked<unsigned char>(0, 0, 1, M - 1, "border too large", layerH), V{});
  // 46340 x 46341 = INT_MAX - 41707 elements; 46341 x 46341 is past INT_MAX.
  EXPECT_EQ(sizeAsked<unsigned char>(46339, 0, 46340, 0, "", layerH), (V{46340, 46341}));
  EXPECT_EQ(sizeAsked<unsigned char>(46340, 0, 46340, 0, "border too large", layerH), V{});
  EXPECT_EQ(sizeAsked<float>(M / 4 - 1, 0, 0, 0, "", layerH), (V{M / 4, 1}));
  EXPECT_EQ(sizeAsked<float>(M / 4, 0, 0, 0, "reallocation error", ref), V{});
}
