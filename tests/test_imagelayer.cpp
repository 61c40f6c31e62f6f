// Multi-layer images: construction, sharing, sizes, layer and pixel access, layer management.
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "imagelayer.h"
#include "support.h"

namespace {
const char* layerH = "../include/imagelayer.h";
const char* lpixelH = "../include/lpixel.h";

// A w by h image of n layers whose value at (x, y) in layer l is 100 * l + 10 * y + x.
template <class T>
ImageLayer<T> numbered(int w, int h, int n) {
  ImageLayer<T> image(w, h, n);
  for (int l = 0; l < n; ++l)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image(x, y, l) = static_cast<T>(100 * l + 10 * y + x);
  return image;
}
}  // namespace

TEST(ImageLayer, ImageWithoutLayers) {
  ImageLayer<float> image;
  EXPECT_EQ(image.width(), 0);
  EXPECT_EQ(image.height(), 0);
  EXPECT_EQ(image.size(), 0);
  EXPECT_EQ(image.layers(), 0);
  EXPECT_EQ(!image, 0);
  EXPECT_FALSE(image.valid(0));
  EXPECT_FALSE(image.valid(0, 0));
  EXPECT_FALSE(image.valid(0, 0, 0));
  EXPECT_TRUE(failsWith<Error>([&] { image[0]; }, "layer out of range", layerH));
  EXPECT_TRUE(failsWith<Error>([&] { image(0); }, "out of range", layerH));
  EXPECT_TRUE(failsWith<Error>([&] { image(0, 0); }, "lpixel out of range", lpixelH));
  EXPECT_TRUE(failsWith<Error>([&] { image.pixel(0, 0); }, "lpixel out of range", lpixelH));
  ImageLayer<unsigned char> none(5, 4, 0);
  EXPECT_EQ(none.width(), 0);
  EXPECT_EQ(none.height(), 0);
}

TEST(ImageLayer, SizesAndBounds) {
  ImageLayer<unsigned char> image(5, 4, 3);
  EXPECT_EQ(image.width(), 5);
  EXPECT_EQ(image.height(), 4);
  EXPECT_EQ(image.size(), 20);
  EXPECT_EQ(image.layers(), 3);
  EXPECT_EQ(!image, 3);
  EXPECT_TRUE(image.valid(4, 3, 2));
  EXPECT_FALSE(image.valid(5, 0));
  EXPECT_FALSE(image.valid(0, 4));
  EXPECT_FALSE(image.valid(0, 0, 3));
  EXPECT_TRUE(image.valid(19));
  EXPECT_FALSE(image.valid(20));
  const ImlImage& anyImage = image;
  EXPECT_EQ(anyImage.width(), 5);
  EXPECT_EQ(anyImage.size(), 20);
}

TEST(ImageLayer, NegativeLayerCountIsAMemoryFault) {
  EXPECT_TRUE(failsWith<Error>([] { ImageLayer<float> image(2, 2, -1); }, "memory fault", layerH));
}

TEST(ImageLayer, LayerAllocationFailureReleasesWhatWasBuilt) {
  EXPECT_TRUE(failsWith<Error>([] { ImageLayer<float> image(-2, 2, 3); }, "reallocation error", "../include/ref.h"));
}

TEST(ImageLayer, CopiesShareEveryLayer) {
  ImageLayer<float> image = numbered<float>(3, 3, 3);
  ImageLayer<float> copied(image);
  ImageLayer<float> assigned;
  ImageLayer<float> returned = (assigned = image);
  copied(1, 2, 0) = -1.0f;
  EXPECT_EQ(image(1, 2, 0), -1.0f);
  assigned(1, 2, 1) = -2.0f;
  EXPECT_EQ(image(1, 2, 1), -2.0f);
  returned(0, 0, 2) = -3.0f;
  EXPECT_EQ(image(0, 0, 2), -3.0f);
  const ImageLayer<float>& c = image;
  Layer<float> viaConst = c[2];
  Layer<float> viaGet = image.getLayer(2);
  viaConst[1] = -4.0f;
  EXPECT_EQ(image(1, 0, 2), -4.0f);
  viaGet[2] = -5.0f;
  EXPECT_EQ(image(2, 0, 2), -5.0f);
  EXPECT_EQ(!image[0], 4);  // image, copied, assigned, returned
}

TEST(ImageLayer, AssignmentReplacesTheLayers) {
  ImageLayer<unsigned char> image = numbered<unsigned char>(2, 2, 3);
  Layer<unsigned char> formerRed = image[0];
  ImageLayer<unsigned char>& self = image;
  image = self;
  EXPECT_EQ(image.layers(), 3);
  EXPECT_EQ(image(1, 1, 2), 211);
  image = numbered<unsigned char>(4, 1, 1);
  EXPECT_EQ(image.layers(), 1);
  EXPECT_EQ(image.width(), 4);
  EXPECT_EQ(!formerRed, 1);  // the three former layers were given up
  EXPECT_EQ(formerRed[3], 11);
}

// An image whose layer count, the count that copies and assignments take, is one that no handle
// list can be had for.
class Miscounted : public ImageLayer<float> {
 public:
  int operator!() const override { return -1; }
};

TEST(ImageLayer, FailedAssignmentLeavesTheImageAsItWas) {
  const Miscounted bad;
  for (int n : {3, 6}) {  // layer lists inside the image object and on the heap
    SCOPED_TRACE(std::to_string(n) + " layers");
    ImageLayer<float> image = numbered<float>(2, 2, n);
    const float* last = *image[n - 1];
    EXPECT_TRUE(failsWith<Error>([&] { image = bad; }, "memory fault", layerH));
    ASSERT_EQ(image.layers(), n);
    EXPECT_EQ(*image[n - 1], last);
    EXPECT_EQ(image(1, 1, n - 1), 100.0f * (n - 1) + 11);
    EXPECT_EQ(!image[0], 1);
  }
  EXPECT_TRUE(failsWith<Error>([&] { ImageLayer<float> copy(bad); }, "memory fault", layerH));
}

TEST(ImageLayer, ManyLayersCopyAndAssign) {
  ImageLayer<float> image = numbered<float>(2, 1, 6);
  ImageLayer<float> copied(image);
  EXPECT_EQ(copied.layers(), 6);
  EXPECT_EQ(copied(1, 0, 5), 501.0f);
  ImageLayer<float> small = numbered<float>(2, 1, 2);
  small = image;
  EXPECT_EQ(small(0, 0, 4), 400.0f);
  image = ImageLayer<float>();
  EXPECT_EQ(copied(1, 0, 5), 501.0f);
}

TEST(ImageLayer, PixelAndLayerAccess) {
  ImageLayer<float> image = numbered<float>(3, 2, 2);
  const ImageLayer<float>& c = image;
  EXPECT_EQ(c(2, 1, 1), 112.0f);
  EXPECT_EQ(image(1, 0).position(), 1);
  EXPECT_EQ(image(2, 1).position(), 5);
  EXPECT_EQ(image(4).position(), 4);
  EXPECT_TRUE(failsWith<Error>([&] { image(3, 0, 0); }, "pixel or layer out of range", layerH));
  EXPECT_TRUE(failsWith<Error>([&] { c(0, 2, 0); }, "pixel or layer out of range", layerH));
  EXPECT_TRUE(failsWith<Error>([&] { c(1, 1, 2); }, "pixel or layer out of range", layerH));
  EXPECT_TRUE(failsWith<Error>([&] { image(6); }, "out of range", layerH));
  EXPECT_TRUE(failsWith<Error>([&] { image(-1); }, "out of range", layerH));
  EXPECT_TRUE(failsWith<Error>([&] { image(-1, 0); }, "lpixel out of range", lpixelH));
  EXPECT_TRUE(failsWith<Error>([&] { image[2]; }, "layer out of range", layerH));
  EXPECT_TRUE(failsWith<Error>([&] { c[-1]; }, "layer out of range", layerH));
  EXPECT_TRUE(failsWith<Error>([&] { image.getLayer(2); }, "layer out of range", layerH));
  ImageLayer<unsigned char> bytes = numbered<unsigned char>(3, 2, 3);
  bytes(0, 0, 2) = 255;
  const ImageLayer<unsigned char>& cb = bytes;
  EXPECT_EQ(cb(0, 0, 2), 255);
}

TEST(LayerManagement, AddLayerSharesAndChecksTheSize) {
  ImageLayer<float> image;
  Layer<float> plane(7, 2);
  ImageLayer<float> returned = image.addLayer(plane);
  EXPECT_EQ(image.width(), 7);
  EXPECT_EQ(image.height(), 2);
  EXPECT_EQ(image.size(), 14);
  EXPECT_EQ(image.layers(), 1);
  plane[3] = 8.0f;
  EXPECT_EQ(image(3, 0, 0), 8.0f);
  image(4, 1, 0) = 9.0f;
  EXPECT_EQ(plane[11], 9.0f);
  EXPECT_EQ(returned(4, 1, 0), 9.0f);
  EXPECT_TRUE(failsWith<Error>([&] { image.addLayer(Layer<float>(4, 3)); }, "incorrect layer dimension", layerH));
  EXPECT_EQ(image.layers(), 1);
  for (int n = 2; n <= 7; ++n) {  // past the in-object slots too
    image.addLayer(Layer<float>(7, 2));
    EXPECT_EQ(image.layers(), n);
  }
  EXPECT_EQ(image(3, 0, 0), 8.0f);
}

TEST(LayerManagement, AddLayerOfTheImagesOwnLayer) {
  for (int n : {1, 4, 5}) {
    SCOPED_TRACE(n);
    ImageLayer<unsigned char> image = numbered<unsigned char>(2, 2, n);
    image.addLayer(image[0]);
    EXPECT_EQ(image.layers(), n + 1);
    image(1, 1, n) = 77;
    EXPECT_EQ(image(1, 1, 0), 77);
    EXPECT_TRUE(image[0] == image[n]);
  }
}

// An independent copy of a layer is the plane's crop of the whole plane. clone belongs to the
// array and gives an Array, which addLayer does not take.
TEST(LayerManagement, AddLayerOfAWholePlaneCropIsIndependent) {
  static_assert(std::is_same_v<decltype(std::declval<Layer<float>&>().clone()), Array<float>>);
  static_assert(!std::is_convertible_v<Array<float>, Layer<float>>);
  ImageLayer<float> image = numbered<float>(3, 2, 1);
  image.addLayer(image[0].crop(0, 0, image.width(), image.height()));
  ASSERT_EQ(image.layers(), 2);
  EXPECT_FALSE(image[0] == image[1]);
  EXPECT_EQ(image(2, 1, 1), 12.0f);
  image(2, 1, 1) = -1.0f;
  EXPECT_EQ(image(2, 1, 0), 12.0f);
}

TEST(LayerManagement, AllocGivesSharedLayersStorageOfTheirOwn) {
  ImageLayer<float> image = numbered<float>(3, 2, 2);
  ImageLayer<float> other;
  other.addLayer(image[0]);
  image.alloc(3, 3);
  EXPECT_EQ(image.width(), 3);
  EXPECT_EQ(image.height(), 3);
  EXPECT_EQ(image[1].size(), 9);
  EXPECT_EQ(other.width(), 3);
  EXPECT_EQ(other.height(), 2);
  EXPECT_EQ(other(2, 1, 0), 12.0f);
  EXPECT_EQ(image(2, 1, 0), 12.0f);  // the prefix survives the resize
  ImageLayer<float> none;
  EXPECT_EQ(none.alloc(3, 3).layers(), 0);
}

TEST(LayerManagement, AllocToTheSameSizeKeepsValuesAndUnshares) {
  ImageLayer<float> image = numbered<float>(3, 2, 1);
  ImageLayer<float> other(image);
  image.alloc(3, 2);
  EXPECT_EQ(image(2, 1, 0), 12.0f);
  image(0, 0, 0) = -1.0f;
  EXPECT_EQ(other(0, 0, 0), 0.0f);
  other(1, 0, 0) = -2.0f;
  EXPECT_EQ(image(1, 0, 0), 1.0f);
}

// A shrink keeps the leading values and writes nothing beyond the new size: a copy of the old
// element count would run some hundred kilobytes past the two-element buffer.
TEST(LayerManagement, AllocShrinksToTheLeadingValues) {
  ImageLayer<float> image = numbered<float>(600, 500, 3);
  ImageLayer<float> before(image);
  image.alloc(2, 1);
  EXPECT_EQ(image.width(), 2);
  EXPECT_EQ(image.height(), 1);
  for (int l = 0; l < 3; ++l) {
    EXPECT_EQ(image[l].size(), 2);
    EXPECT_EQ(image(0, 0, l), 100.0f * l);
    EXPECT_EQ(image(1, 0, l), 100.0f * l + 1);
  }
  EXPECT_EQ(before(599, 499, 2), 200.0f + 10 * 499 + 599);
}

// alloc, crop, makeBorder, swap, remove and extract keep the image's list of layers: a reference
// to a layer taken before the call is still the image's layer object at that place, and names the
// layer that the call leaves there. An array iterator on it, placed again, reads and writes that
// layer's storage.
TEST(LayerManagement, CallsThatKeepTheListKeepReferencesToTheLayers) {
  struct Case {
    const char* name;
    std::function<void(ImageLayer<unsigned char>&)> call;
    int width, height;            // of every layer after the call
    std::vector<int> first, last;  // each place's first and last values after the call
  };
  const Case cases[] = {
      {"crop(1, 1, 2, 2)", [](auto& i) { i.crop(1, 1, 2, 2); }, 2, 2, {11, 111, 211}, {22, 122, 222}},
      {"alloc(1, 1)", [](auto& i) { i.alloc(1, 1); }, 1, 1, {0, 100, 200}, {0, 100, 200}},
      {"makeBorder(0, 1, 0, 1, 4)", [](auto& i) { i.makeBorder(0, 1, 0, 1, 4); }, 5, 4, {0, 100, 200}, {0, 0, 0}},
      {"swap(0, 2)", [](auto& i) { i.swap(0, 2); }, 4, 3, {200, 100, 0}, {223, 123, 23}},
      {"remove(1)", [](auto& i) { i.remove(1); }, 4, 3, {0, 200}, {23, 223}},
      {"extract(0)", [](auto& i) { i.extract(0); }, 4, 3, {100, 200}, {123, 223}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageLayer<unsigned char> image = numbered<unsigned char>(4, 3, 3);
    Layer<unsigned char>* const before[] = {&image[0], &image[1], &image[2]};
    Array<unsigned char>::Iterator it(image[1]);
    c.call(image);
    ASSERT_EQ(image.layers(), static_cast<int>(c.first.size()));
    for (int l = 0; l < image.layers(); ++l) {
      SCOPED_TRACE("place " + std::to_string(l));
      Layer<unsigned char>& kept = *before[l];
      EXPECT_EQ(&image[l], &kept);
      EXPECT_EQ(kept.width(), c.width);
      EXPECT_EQ(kept.height(), c.height);
      EXPECT_EQ(kept[0], c.first[l]);
      EXPECT_EQ(kept[kept.size() - 1], c.last[l]);
    }
    it.moveTopLeft();
    EXPECT_EQ(it.get(), c.first[1]);
    it.moveBottomRight();
    EXPECT_EQ(it.get(), c.last[1]);
    it.get() = 7;
    EXPECT_EQ(image(c.width - 1, c.height - 1, 1), 7);
  }
}

TEST(LayerManagement, CropCutsEveryLayer) {
  ImageLayer<unsigned char> image = numbered<unsigned char>(4, 4, 3);
  ImageLayer<unsigned char> before(image);
  image.crop(1, 1, 2, 2);
  EXPECT_EQ(image.width(), 2);
  EXPECT_EQ(image.height(), 2);
  const int want[][2] = {{0, 11}, {1, 12}, {2, 21}, {3, 22}};
  for (int l = 0; l < 3; ++l)
    for (auto [i, v] : want) EXPECT_EQ(image[l][i], 100 * l + v);
  EXPECT_EQ(before.width(), 4);
  EXPECT_EQ(before(3, 3, 2), 233);
  EXPECT_TRUE(failsWith<Error>([&] { image.crop(1, 1, 2, 2); }, "out of layer", layerH));
  EXPECT_TRUE(failsWith<Error>([&] { image.crop(0, 0, 0, 2); }, "out of layer", layerH));
  EXPECT_EQ(image.width(), 2);
  EXPECT_EQ(image(1, 1, 1), 122);
}

// A crop or a resize that fails on one layer leaves every layer as it was: the layers before it
// are neither cut nor given storage of their own.
TEST(LayerManagement, FailedCropOrAllocChangesNoLayer) {
  ImageLayer<float> image = numbered<float>(4, 4, 3);
  ImageLayer<float> sharer(image);
  image[2].destroy();  // shared, so layer 2 alone becomes an empty 0 by 0 plane
  const std::vector<const float*> buffers = {*image[0], *image[1]};
  const auto unchanged = [&] {
    EXPECT_EQ(image.width(), 4);
    EXPECT_EQ(*image[0], buffers[0]);
    EXPECT_EQ(*image[1], buffers[1]);
    EXPECT_EQ(!image[0], 2);  // still shared with the other image
    EXPECT_EQ(image(3, 3, 1), 133.0f);
    EXPECT_EQ(image[2].size(), 0);
  };
  EXPECT_TRUE(failsWith<Error>([&] { image.crop(1, 1, 2, 2); }, "out of layer", layerH));
  unchanged();
  EXPECT_TRUE(failsWith<Error>([&] { image.alloc(-1, 2); }, "reallocation error", "../include/ref.h"));
  unchanged();
  // A layer that kept its size without its elements is refused by the element access's check.
  ImageLayer<unsigned char> bytes = numbered<unsigned char>(3, 2, 2);
  bytes[1].destroy();  // the sole owner: 3 by 2 without elements
  const unsigned char* first = *bytes[0];
  EXPECT_TRUE(failsWith<Error>([&] { bytes.crop(0, 0, 2, 2); }, "Array : operator [] : out of range", "../include/array.h"));
  EXPECT_EQ(*bytes[0], first);
  EXPECT_EQ(bytes.width(), 3);
}

TEST(LayerManagement, ExtractRemoveSwap) {
  ImageLayer<unsigned char> image = numbered<unsigned char>(2, 1, 3);
  Layer<unsigned char> last = image.extract(2);
  EXPECT_EQ(last[0], 200);
  EXPECT_EQ(image.layers(), 2);
  EXPECT_EQ(!last, 1);
  image = numbered<unsigned char>(2, 1, 3);
  Layer<unsigned char> first = image.extract(0);
  EXPECT_EQ(first[1], 1);
  EXPECT_EQ(image(1, 0, 0), 101);
  EXPECT_EQ(image(1, 0, 1), 201);
  image = numbered<unsigned char>(2, 1, 3);
  image.remove(1);
  EXPECT_EQ(image.layers(), 2);
  EXPECT_EQ(image(0, 0, 0), 0);
  EXPECT_EQ(image(0, 0, 1), 200);
  image.swap(0, 1);
  EXPECT_EQ(image(0, 0, 0), 200);
  EXPECT_EQ(image(0, 0, 1), 0);
  image.swap(1, 1);
  EXPECT_EQ(image(0, 0, 1), 0);
  image.remove(0);
  image.remove(0);
  EXPECT_EQ(image.width(), 0);
  EXPECT_EQ(image.size(), 0);
  image.addLayer(Layer<unsigned char>(3, 3));
  EXPECT_EQ(image.width(), 3);
}

TEST(LayerManagement, OutOfRangeLayersChangeNothing) {
  ImageLayer<float> image = numbered<float>(2, 1, 3);
  EXPECT_TRUE(failsWith<Error>([&] { image.extract(3); }, "layer out of range", layerH));
  EXPECT_TRUE(failsWith<Error>([&] { image.remove(-1); }, "layer out of range", layerH));
  EXPECT_TRUE(failsWith<Error>([&] { image.remove(3); }, "layer out of range", layerH));
  EXPECT_TRUE(failsWith<Error>([&] { image.swap(0, 3); }, "layer out of range", layerH));
  EXPECT_TRUE(failsWith<Error>([&] { image.swap(-1, 0); }, "layer out of range", layerH));
  EXPECT_EQ(image.layers(), 3);
  EXPECT_EQ(image(1, 0, 2), 201.0f);
}
