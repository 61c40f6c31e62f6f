// A pixel's neighbour reached directly from a layer or an image: on a 4 by 3 plane whose element
// i holds i, with the 3 by 3 square (entry 0 is (-1, -1), entry 4 is (1, 0), entry 8 the centre).
#include "imagelayer.h"
#include "support.h"

namespace {
const char* layerH = "../include/imagelayer.h";

template <class T>
Layer<T> numbered() {
  Layer<T> l(4, 3);
  for (int i = 0; i < 12; ++i) l[i] = static_cast<T>(i);
  return l;
}
}  // namespace

TEST(NeighbourAccess, LayerTestsBothAxesButReadsByLinearIndex) {
  Layer<unsigned char> l = numbered<unsigned char>();
  Neighbour n(3, 3);
  n.current = 0;  // (-1, -1)
  EXPECT_FALSE(l.valid(0, n));
  EXPECT_TRUE(failsWith<Error>([&] { l.get(0, n); }, "Neighbour out of range", layerH));
  EXPECT_TRUE(l.valid(5, n));
  EXPECT_EQ(l.get(5, n), 0);
  n.current = 4;  // (1, 0)
  EXPECT_FALSE(l.valid(3, n));
  EXPECT_EQ(l.get(3, n), 4);  // the first pixel of the next row
  l.get(3, n) = 40;
  EXPECT_EQ(l[4], 40);
  n.current = 8;  // the centre
  for (int pos = 0; pos < 12; ++pos) {
    EXPECT_TRUE(l.valid(pos, n));
    EXPECT_EQ(&l.get(pos, n), &l[pos]);
  }
}

TEST(NeighbourAccess, PositionsOutsideAreNeverValid) {
  Layer<float> l = numbered<float>();
  Neighbour n(3, 3);
  n.current = 8;
  for (int pos : {-1, 12, 2147483647}) EXPECT_FALSE(l.valid(pos, n)) << pos;
  Neighbour far(1, 2147483647, 2147483647);
  EXPECT_FALSE(l.valid(11, far));
  EXPECT_TRUE(failsWith<Error>([&] { l.get(11, far); }, "Neighbour out of range", layerH));
  EXPECT_FALSE(Layer<float>().valid(0, n));  // no division by the width 0
  n.current = 9;
  EXPECT_TRUE(failsWith<Error>([&] { l.valid(0, n); }, "Array : operator [] : out of range", "../include/array.h"));
}

TEST(NeighbourAccess, ImageGivesThePixelAcrossItsLayers) {
  ImageLayer<float> image;
  image.addLayer(numbered<float>());
  image.addLayer(numbered<float>() + 100.0f);
  Neighbour n(3, 3);
  n.current = 0;
  EXPECT_FALSE(image.valid(0, n));
  EXPECT_TRUE(image.valid(5, n));
  EXPECT_EQ(image.get(5, n).position(), 0);
  EXPECT_EQ(image.get(5, n)[1], 100.0f);
  EXPECT_TRUE(failsWith<Error>([&] { image.get(0, n); }, "Neighbour out of range", layerH));
  n.current = 4;
  EXPECT_FALSE(image.valid(3, n));
  EXPECT_EQ(image.get(3, n).position(), 4);
  ImageLayer<unsigned char> none;
  EXPECT_TRUE(failsWith<Error>([&] { none.valid(0, n); }, "layer out of range", layerH));
  EXPECT_TRUE(failsWith<Error>([&] { none.get(0, n); }, "Neighbour out of range", layerH));
}
