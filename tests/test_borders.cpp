// Border modes, the border-aware layer and image, and their neighbour-reaching iterators.
#include <climits>

#include "borders.h"
#include "support.h"

namespace {
// The source of the Border messages, in the form that isReport expects.
const char* bordersH = "../include/borders.h";

// Map c on an axis of n elements alone: the x coordinate of a one-row plane.
int axis(int mode, int c, int n) { return Border::index(mode, c, n, 0, 1); }

// A w by h plane whose element i holds i.
LBorder<float> numbered(int w, int h, int mode) {
  LBorder<float> l(w, h);
  for (int i = 0; i < w * h; ++i) l[i] = static_cast<float>(i);
  // The mode is a public field that is read by later accesses, so setting it after filling the
  // plane is enough.
  l.mode = mode;
  return l;
}

// A w by h image of `layers` layers, value 100 * l + i at pixel i.
ImlBorder<float> numberedImage(int w, int h, int layers, int mode) {
  ImlBorder<float> image(w, h, layers);
  for (int l = 0; l < layers; ++l)
    for (int i = 0; i < w * h; ++i) image[l][i] = static_cast<float>(100 * l + i);
  image.mode = mode;
  return image;
}
}  // namespace

TEST(Border, AxisRulesOnFourElements) {
  // c, mirror, periodic, replicate, symmetric
  const int table[][5] = {{-9, 3, 3, 0, 0}, {-6, 0, 2, 0, 2}, {-5, 1, 3, 0, 3}, {-4, 2, 0, 0, 3}, {-3, 3, 1, 0, 2},
                          {-2, 2, 2, 0, 1}, {-1, 1, 3, 0, 0}, {0, 0, 0, 0, 0},  {3, 3, 3, 3, 3},  {4, 2, 0, 3, 3},
                          {5, 1, 1, 3, 2},  {6, 0, 2, 3, 1},  {7, 1, 3, 3, 0},  {8, 2, 0, 3, 0},  {9, 3, 1, 3, 1}};
  // Each row gives c followed by the index expected under mirror, periodic, replicate and
  // symmetric for n = 4. For c = -1, mirror reflects about 0 without repeating it and gives 1,
  // periodic adds 4 and gives 3, and replicate and symmetric both give 0. Mirror repeats every
  // 2(n-1) = 6, periodic every 4 and symmetric every 2n = 8.
  for (auto& row : table) {
    SCOPED_TRACE(row[0]);
    EXPECT_EQ(axis(Border::mirror, row[0], 4), row[1]);
    EXPECT_EQ(axis(Border::periodic, row[0], 4), row[2]);
    EXPECT_EQ(axis(Border::replicate, row[0], 4), row[3]);
    EXPECT_EQ(axis(Border::symmetric, row[0], 4), row[4]);
  }
}

TEST(Border, ShortAxes) {
  // With n = 2 the mirror period is 2, so -1 and 3 map to 1 and 2 maps to 0.
  for (int c : {-1, 2, 3}) EXPECT_EQ(axis(Border::mirror, c, 2), c == 2 ? 0 : 1);
  // With a single element, every mode maps every coordinate to 0.
  for (int mode : {Border::mirror, Border::periodic, Border::replicate, Border::symmetric})
    for (int c : {-5, -1, 1, 7}) EXPECT_EQ(axis(mode, c, 1), 0) << mode << " " << c;
  // With width 0 there is no column to map to, so every mode must refuse.
  for (int mode : {Border::mirror, Border::periodic, Border::replicate, Border::symmetric})
    EXPECT_TRUE(failsWith<Error>([&] { Border::index(mode, 0, 0, 0, 3); }, "Out of range", bordersH));
}

TEST(Border, ExtremeCoordinatesMapWithoutOverflow) {
  // INT_MIN % 6 is -2, so mirror must give what it gives for 4, namely 2, without overflowing
  // along the way.
  EXPECT_EQ(axis(Border::mirror, INT_MIN, 4), axis(Border::mirror, INT_MIN % 6 + 6, 4));
  // INT_MIN is a multiple of 4, so periodic gives 0.
  EXPECT_EQ(axis(Border::periodic, INT_MIN, 4), 0);
  // INT_MAX % 8 is 7, which symmetric maps to 0, as the table does for 7.
  EXPECT_EQ(axis(Border::symmetric, INT_MAX, 4), 0);
  // The raw index INT_MAX + INT_MAX * 4 does not fit in int.
  EXPECT_EQ(Border::index(7, INT_MAX, 4, INT_MAX, 4), -1);  // unmapped and beyond int: no element
}

TEST(Border, PlaneOfFourByThree) {
  // Inside the plane every mode, named or not, gives x + y * width, which is 2 + 1 * 4 = 6.
  EXPECT_EQ(Border::index(Border::none, 2, 4, 1, 3), 6);
  for (int mode : {0, 1, 2, 3, 4, 5, 6, -1}) EXPECT_EQ(Border::index(mode, 2, 4, 1, 3), 6) << mode;
  // When only x is outside, the axis rule from the table applies within row 0: mirror gives column
  // 1, periodic 3, replicate 0 and symmetric 0.
  EXPECT_EQ(Border::index(Border::mirror, -1, 4, 0, 3), 1);
  EXPECT_EQ(Border::index(Border::periodic, -1, 4, 0, 3), 3);
  EXPECT_EQ(Border::index(Border::replicate, -1, 4, 0, 3), 0);
  EXPECT_EQ(Border::index(Border::symmetric, -1, 4, 0, 3), 0);
  // For (4, 3) both axes are mapped. Mirror gives column 2 and row 1, which is index 6. Periodic
  // gives (0, 0). Replicate and symmetric give (3, 2), which is index 11.
  EXPECT_EQ(Border::index(Border::mirror, 4, 4, 3, 3), 6);
  EXPECT_EQ(Border::index(Border::periodic, 4, 4, 3, 3), 0);
  EXPECT_EQ(Border::index(Border::replicate, 4, 4, 3, 3), 11);
  EXPECT_EQ(Border::index(Border::symmetric, 4, 4, 3, 3), 11);
  // The y axis follows the same rules with height 3: row -1 becomes 0 under replicate and 1 under
  // mirror, which is index 1 + 4 = 5.
  EXPECT_EQ(Border::index(Border::replicate, 1, 4, -1, 3), 1);
  EXPECT_EQ(Border::index(Border::mirror, 1, 4, -1, 3), 5);
  // Mode -1 with (-1, 1) gives the raw linear index -1 + 1 * 4 = 3.
  EXPECT_EQ(Border::index(-1, -1, 4, 1, 3), 3);
  // Outside the plane, none and zero both refuse, each with its own message.
  EXPECT_TRUE(failsWith<Error>([] { Border::index(Border::none, -1, 4, 0, 3); }, "Out of range", bordersH));
  EXPECT_TRUE(failsWith<Error>([] { Border::index(Border::zero, -1, 4, 0, 3); }, "zero-ing border_op", bordersH));
}

// A 3 by 2 layer holding 0 1 2 / 3 4 5.
TEST(LBorder, PositionAccessByMode) {
  EXPECT_EQ(numbered(3, 2, Border::replicate)(vZ2(-1, -1)), 0.0f);
  // On the 3 by 2 layer, replicate sends (5, 1) to (2, 1), which holds 5.
  EXPECT_EQ(numbered(3, 2, Border::replicate)(vZ2(5, 1)), 5.0f);
  EXPECT_EQ(numbered(3, 2, Border::mirror)(vZ2(-1, 0)), 1.0f);
  EXPECT_EQ(numbered(3, 2, Border::mirror)(vZ2(3, 1)), 4.0f);
  // Periodic sends (-1, 2) to (2, 0), and symmetric sends (3, -1) to (2, 0); both hold 2.
  EXPECT_EQ(numbered(3, 2, Border::periodic)(vZ2(-1, 2)), 2.0f);
  EXPECT_EQ(numbered(3, 2, Border::symmetric)(vZ2(3, -1)), 2.0f);
  const LBorder<float> zero = numbered(3, 2, Border::zero);
  LBorder<float> zeroRef = zero;
  // Under zero the const access reads 0 outside the plane, while the non-const access of a copy
  // fails there.
  EXPECT_EQ(zero(vZ2(-1, 0)), 0.0f);
  EXPECT_EQ(zero(vZ2(1, 1)), 4.0f);
  EXPECT_EQ(zeroRef(vZ2(1, 1)), 4.0f);
  EXPECT_TRUE(failsWith<Error>([&] { zeroRef(vZ2(-1, 0)); }, "zero-ing border_op out of range", bordersH));
  const LBorder<float> none = numbered(3, 2, Border::none);
  LBorder<float> noneRef = none;
  EXPECT_EQ(none(vZ2(2, 1)), 5.0f);
  // Under none, both the const and the non-const access fail outside the plane.
  EXPECT_TRUE(failsWith<Error>([&] { none(vZ2(-1, 0)); }, "Out of range", bordersH));
  EXPECT_TRUE(failsWith<Error>([&] { noneRef(vZ2(-1, 0)); }, "Out of range", bordersH));
}

TEST(LBorder, WritesThroughTheMappedElementReachEverySharer) {
  LBorder<float> l = numbered(3, 2, Border::replicate);
  Layer<float> sharer = l;
  // The write lands on the element that (-1, -1) maps to, element 0, in storage shared with
  // sharer.
  l(vZ2(-1, -1)) = 9.0f;
  EXPECT_EQ(sharer[0], 9.0f);
}

TEST(LBorder, LinearAccessIgnoresTheMode) {
  LBorder<float> l = numbered(3, 2, Border::periodic);
  // Integer arguments bypass the mode. l(6) fails in imagelayer.h, while l(-1) and l(3, 0) fail in
  // array.h instead of being wrapped around.
  EXPECT_EQ(l(5), 5.0f);
  EXPECT_TRUE(failsWith<Error>([&] { l(6); }, "Out of range", "../include/imagelayer.h"));
  EXPECT_TRUE(failsWith<Error>([&] { l(-1); }, "Array : operator [] : out of range", "../include/array.h"));
  EXPECT_TRUE(failsWith<Error>([&] { l(3, 0); }, "Image : operator () : out of range", "../include/array.h"));
}

TEST(LBorder, ConstructionAndAssignmentCarryTheMode) {
  LBorder<float> a = numbered(3, 2, Border::mirror);
  LBorder<float> copy(a);
  EXPECT_EQ(copy.mode, Border::mirror);
  // When the layer is built from a plain Layer, the mode starts as none, although the storage is
  // still shared.
  LBorder<float> fromLayer{Layer<float>(a)};
  EXPECT_EQ(fromLayer.mode, Border::none);
  EXPECT_TRUE(fromLayer == a);
  LBorder<float> target;
  target = a;
  EXPECT_EQ(target.mode, Border::mirror);
  EXPECT_TRUE(target == a);
  LBorder<float>& self = target;
  target = self;
  EXPECT_EQ(target(vZ2(2, 1)), 5.0f);
}

// Iterating a 3 by 2 layer holding 0 .. 5, with offsets filled for width 3.
TEST(LBorderIterator, FastPathNeedsTheInsideTest) {
  LBorder<float> l = numbered(3, 2, Border::none);
  Neighbour n(4, 0, 0, 1, 0, -1, 1, 0, -1);
  n.offsets = Array<int>(4);
  // Offsets are x + 3 * y for width 3, so neighbour 1 at (1, 0) has offset 1 and neighbour 2 at
  // (-1, 1) has offset 2.
  for (int k = 0; k < 4; ++k) n.offsets[k] = n[k].x + 3 * n[k].y;
  LBorder<float>::Iterator it(l);
  it += 2;  // column 2, row 0
  n.current = 1;  // (1, 0)
  // From column 2 the neighbour (1, 0) leaves the row, so valid is false. fastGet still adds
  // offset 1 to index 2 and reads element 3 in the next row.
  EXPECT_FALSE(it.valid(n));
  EXPECT_EQ(it.fastGet(n), 3.0f);  // another row, without complaint
  n.current = 2;  // (-1, 1)
  EXPECT_TRUE(it.valid(n));
  EXPECT_EQ(it.fastGet(n), 4.0f);
  it.fastGet(n) = 40.0f;
  EXPECT_EQ(l[4], 40.0f);
  it.moveTopLeft();
  n.current = 3;  // (0, -1)
  // From (0, 0) the neighbour (0, -1) has offset -3, before the start, so fastGet fails in the
  // array's check.
  EXPECT_FALSE(it.valid(n));
  EXPECT_TRUE(failsWith<Error>([&] { it.fastGet(n); }, "Array : operator [] : out of range", "../include/array.h"));
  n.current = 4;
  // current 4 is past the four offsets, so valid itself fails on the offsets array.
  EXPECT_TRUE(failsWith<Error>([&] { it.valid(n); }, "Array : operator [] : out of range", "../include/array.h"));
}

TEST(LBorderIterator, GuardedNeighbourByMode) {
  // The neighbour (-1, -1) seen from the top-left corner becomes (0, 0) under replicate, holding
  // 0, and (1, 1) under mirror, holding 4.
  Neighbour n(1, -1, -1);
  for (auto [mode, want] : {std::pair{Border::replicate, 0.0f}, {Border::mirror, 4.0f}}) {
    LBorder<float> l = numbered(3, 2, mode);
    LBorder<float>::Iterator it(l);
    const LBorder<float>::Iterator& c = it;
    EXPECT_EQ(c.get(n), want);
    EXPECT_EQ(it.get(n), want);
  }
  LBorder<float> zero = numbered(3, 2, Border::zero);
  LBorder<float>::Iterator z(zero);
  const LBorder<float>::Iterator& cz = z;
  EXPECT_TRUE(failsWith<Error>([&] { cz.get(n); }, "zero-ing border_op out of range", bordersH));
  LBorder<float> none = numbered(3, 2, Border::none);
  LBorder<float>::Iterator it(none);
  EXPECT_TRUE(failsWith<Error>([&] { it.get(n); }, "Out of range", bordersH));
}

TEST(LBorderIterator, GuardedChecksAndTheModeReadWhenCalled) {
  LBorder<float> l = numbered(3, 2, Border::none);
  LBorder<float>::Iterator it(l);
  const LBorder<float>::Iterator& c = it;
  Neighbour up(1, 0, -1);
  l.mode = Border::replicate;  // read at the call
  EXPECT_EQ(it.get(up), 0.0f);
  it.moveBottomRight();
  ++it;  // past the end: position (0, 2)
  // The const get requires the iterator to be on an element. The non-const get maps (0, 1) from
  // the past-the-end position (0, 2) and returns 3.
  EXPECT_TRUE(failsWith<Error>([&] { c.get(up); }, "Iterator : out of range", bordersH));
  EXPECT_EQ(it.get(up), 3.0f);
  up.current = 1;
  // current 1 is past the single neighbour, and both forms of get check for that.
  EXPECT_TRUE(failsWith<Error>([&] { it.get(up); }, "Neighbour : out of neighbourhood", bordersH));
  it.moveTopLeft();
  EXPECT_TRUE(failsWith<Error>([&] { c.get(up); }, "Neighbour : out of neighbourhood", bordersH));
  EXPECT_EQ(c.get(), 0.0f);
}

TEST(LBorderIterator, EmptyLayerNeverDividesByZero) {
  LBorder<float> empty;
  LBorder<float>::Iterator it(empty);
  Neighbour n(1, 1);
  // With width 0, valid answers false instead of dividing by zero, and get fails because there is
  // no element.
  EXPECT_FALSE(it.valid(n));
  EXPECT_TRUE(failsWith<Error>([&] { it.get(n); }, "Out of range", bordersH));
}

TEST(ImlBorder, AccessByMode) {
  ImlBorder<float> image = numberedImage(5, 3, 2, Border::mirror);
  // Mirror sends (-1, 3) on the 5 by 3 image to (1, 1), which is position 6. A third argument
  // picks the layer, so layer 1 there holds 106.
  EXPECT_EQ(image(-1, 3).position(), 6);  // (1, 1)
  EXPECT_EQ(image(-1, 3, 1), 106.0f);
  image.mode = Border::replicate;
  // Replicate clamps (-2, 5) to (0, 2), which is position 10.
  EXPECT_EQ(image(-2, 5).position(), 10);  // (0, 2)
  image(-2, 5, 0) = -1.0f;
  EXPECT_EQ(image[0][10], -1.0f);
  image.mode = Border::zero;
  const ImlBorder<float>& c = image;
  // Under zero the const three-argument access reads 0 outside the plane, but the two-argument
  // pixel access and the non-const access both fail there.
  EXPECT_EQ(c(-1, 0, 1), 0.0f);
  EXPECT_EQ(c(1, 1, 1), 106.0f);
  EXPECT_TRUE(failsWith<Error>([&] { c(-1, 0); }, "zero-ing border_op out of range", bordersH));
  EXPECT_TRUE(failsWith<Error>([&] { image(-1, 0, 0); }, "zero-ing border_op out of range", bordersH));
  image.mode = Border::none;
  EXPECT_TRUE(failsWith<Error>([&] { c(5, 0); }, "Out of range", bordersH));
  EXPECT_TRUE(failsWith<Error>([&] { c(5, 0, 0); }, "Out of range", bordersH));
  EXPECT_EQ(c(4, 2, 1), 114.0f);
  // The layer is tested first, even outside.
  EXPECT_TRUE(failsWith<Error>([&] { c(-1, 0, 2); }, "layer out of range", bordersH));
  EXPECT_TRUE(failsWith<Error>([&] { image(-1, 0, -1); }, "layer out of range", bordersH));
  // Linear access ignores the mode.
  image.mode = Border::periodic;
  EXPECT_EQ(c(14).position(), 14);
  // Linear indices 15 and -1 lie outside the 15 pixels, and they fail in imagelayer.h.
  EXPECT_TRUE(failsWith<Error>([&] { c(15); }, "out of range", "../include/imagelayer.h"));
  EXPECT_TRUE(failsWith<Error>([&] { c(-1); }, "out of range", "../include/imagelayer.h"));
}

TEST(ImlBorder, SharingAndModes) {
  ImageLayer<float> plain(2, 2, 3);
  // When built from a plain image, it shares that image's layers and starts with mode none.
  ImlBorder<float> border(plain);
  EXPECT_EQ(border.mode, Border::none);
  border(1, 1, 2) = 5.0f;
  EXPECT_EQ(plain(1, 1, 2), 5.0f);
  border.mode = Border::symmetric;
  ImlBorder<float> copy(border);
  EXPECT_EQ(copy.mode, Border::symmetric);
  ImlBorder<float> assigned;
  assigned = border;
  EXPECT_EQ(assigned.mode, Border::symmetric);
  EXPECT_EQ(assigned(1, 1, 2), 5.0f);
  ImageLayer<float>& asImage = border;  // no mapping through the plain image
  EXPECT_TRUE(failsWith<Error>([&] { asImage(2, 0, 0); }, "pixel or layer out of range", "../include/imagelayer.h"));
  // Deleting through the ImlImage pointer uses the layered image through that base.
  ImlImage* polymorphic = new ImlBorder<float>(2, 2, 1);
  EXPECT_EQ(polymorphic->layers(), 1);
  delete polymorphic;
  ImlBorder<float> none;
  // An empty image has no layers, so the layer check fails first.
  EXPECT_TRUE(failsWith<Error>([&] { none(0, 0, 0); }, "layer out of range", bordersH));
}

TEST(ImlBorderIterator, InsideNeighboursOfTheSquareOnFourByThree) {
  ImlBorder<float> image = numberedImage(4, 3, 1, Border::none);
  ImlBorder<float>::Iterator it(image);
  Neighbour n(3, 3);
  auto insideCount = [&] {
    int count = 0;
    for (n.current = 0; n.current < n.size(); ++n.current) count += it.valid(n);
    return count;
  };
  // The counts at (0, 0), (1, 0) and (1, 1) are 4, 6 and 9: the cells of the 3 by 3 square around
  // each point that lie on the 4 by 3 grid.
  EXPECT_EQ(insideCount(), 4);
  ++it;
  EXPECT_EQ(insideCount(), 6);
  it.moveTo(1, 1);
  EXPECT_EQ(insideCount(), 9);
}

TEST(ImlBorderIterator, NeighbourReads) {
  ImlBorder<float> image = numberedImage(4, 3, 2, Border::none);
  Neighbour n(2, -1, 0, -1, -1);
  n.offsets = Array<int>(2);
  n.offsets[0] = -1;
  // Neighbour 0 is (-1, 0) with offset -1, and neighbour 1 is (-1, -1) with offset -(4 + 1) = -5.
  n.offsets[1] = -5;
  ImlBorder<float>::Iterator it(image);
  it.moveTo(0, 1);  // index 4
  // At (0, 1), index 4, the neighbour (-1, 0) leaves the row. fastGet still returns index 3, the
  // last pixel of row 0, and get refuses under none.
  EXPECT_FALSE(it.valid(n));
  EXPECT_EQ(it.fastGet(n).position(), 3);  // the last pixel of row 0
  EXPECT_TRUE(failsWith<Error>([&] { it.get(n); }, "Out of range", bordersH));
  image.mode = Border::replicate;
  ImlBorder<float>::Iterator replicate(image);
  n.current = 1;
  // From (0, 0), replicate clamps (-1, -1) to (0, 0), where layer 1 holds 100.
  EXPECT_EQ(replicate.get(n).position(), 0);
  EXPECT_EQ(replicate.get(n)[1], 100.0f);
  image.mode = Border::mirror;
  ImlBorder<float>::Iterator mirror(image);
  // Mirror sends the same neighbour to (1, 1), which is position 5.
  EXPECT_EQ(mirror.get(n).position(), 5);
  image.mode = Border::zero;
  ImlBorder<float>::Iterator zero(image);
  EXPECT_TRUE(failsWith<Error>([&] { zero.get(n); }, "zero-ing border_op", bordersH));
  zero.moveTo(1, 1);
  // From (1, 1) the neighbour (-1, -1) is (0, 0), which is inside, so zero returns it.
  EXPECT_EQ(zero.get(n).position(), 0);
  image.mode = Border::replicate;  // the iterator keeps the mode it was built with
  EXPECT_EQ(zero.get(n).position(), 0);
  zero.moveTo(0, 0);
  EXPECT_TRUE(failsWith<Error>([&] { zero.get(n); }, "zero-ing border_op", bordersH));
}

TEST(ImlBorderIterator, Checks) {
  ImlBorder<float> image = numberedImage(2, 2, 1, Border::replicate);
  ImlBorder<float>::Iterator it(image);
  Neighbour n(1, 0, 0);
  n.offsets = Array<int>(1);
  n.current = 1;
  EXPECT_TRUE(failsWith<Error>([&] { it.get(n); }, "Neighbour : out of neighbourhood", bordersH));
  // current 1 is past the single offset, so valid and fastGet fail inside the offsets array.
  EXPECT_TRUE(failsWith<Error>([&] { it.valid(n); }, "Array : operator [] : out of range", "../include/array.h"));
  EXPECT_TRUE(failsWith<Error>([&] { it.fastGet(n); }, "Array : operator [] : out of range", "../include/array.h"));
  it.moveBottomRight();
  ++it;
  n.current = 0;
  EXPECT_TRUE(failsWith<Error>([&] { it.get(n); }, "Iterator : out of range", bordersH));
  // The plain get reports from imagelayer.h, and the neighbour get reports from borders.h.
  EXPECT_TRUE(failsWith<Error>([&] { it.get(); }, "Iterator : out of range", "../include/imagelayer.h"));
}

// A fast read whose index leaves the int range reaches no element: it is not wrapped around into
// the plane. A negative index inside the int range stays what it is.
TEST(BorderIterators, FastReadsBeyondTheIntRangeReachNoElement) {
  Neighbour n(2, 0, 0, 0, 0);
  n.offsets = Array<int>(2);
  n.offsets[0] = INT_MAX;
  n.offsets[1] = -3;
  ImlBorder<float> image = numberedImage(3, 2, 1, Border::none);
  ImlBorder<float>::Iterator pixels(image);
  LBorder<float> layer = numbered(3, 2, Border::none);
  LBorder<float>::Iterator elements(layer);
  pixels.moveTo(2, 1);
  for (int i = 0; i < 5; ++i) ++elements;  // index 5
  // Pixel 5 plus INT_MAX lies beyond int, so the pixel's position is -1 and reading it fails. The
  // layer iterator's read fails in the same way.
  EXPECT_EQ(pixels.fastGet(n).position(), -1);
  EXPECT_TRUE(failsWith<Error>([&] { pixels.fastGet(n)[0]; }, "Array : operator [] : out of range", "../include/array.h"));
  EXPECT_TRUE(failsWith<Error>([&] { elements.fastGet(n); }, "Array : operator [] : out of range", "../include/array.h"));
  n.current = 1;
  // Offset -3 from index 5 gives index 2, one row up.
  EXPECT_EQ(elements.fastGet(n), 2.0f);
  pixels.moveTopLeft();
  elements.moveTopLeft();
  // From index 0, the pixel keeps position -3, while the layer read fails in the array's check.
  EXPECT_EQ(pixels.fastGet(n).position(), -3);
  EXPECT_TRUE(failsWith<Error>([&] { elements.fastGet(n); }, "Array : operator [] : out of range", "../include/array.h"));
}

TEST(ImlBorderIterator, PixelsOutliveTheImage) {
  auto* image = new ImlBorder<float>(numberedImage(2, 2, 1, Border::none));
  ImlBorder<float>::Iterator it(*image);
  delete image;
  // Stepping and reading pixel 1 after the image is deleted relies on the iterator keeping the
  // layers alive.
  ++it;
  EXPECT_EQ(it.get()[0], 1.0f);
  ImlBorder<float> none;
  ImlBorder<float>::Iterator empty(none);
  Neighbour n(1, 1);
  EXPECT_FALSE(empty.valid(n));  // no columns: outside, not a division by zero
}
