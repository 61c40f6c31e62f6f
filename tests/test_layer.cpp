// Image planes: element access by index and position, crop, and the element-wise arithmetic.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "imagelayer.h"
#include "support.h"

namespace {
// Source path expected in failures raised by the plane's own checks; failures that fall through to
// the underlying array report ../include/array.h instead.
const char* layerH = "../include/imagelayer.h";

// A w by h plane whose element (x, y) holds 10 * y + x.
template <class T>
Layer<T> numbered(int w, int h) {
  // Index i lies at row i / w and column i % w, so on a 3-wide plane i = 5 is (2, 1) and gets 12.
  Layer<T> l(w, h);
  for (int i = 0; i < w * h; ++i) l[i] = static_cast<T>(10 * (i / w) + i % w);
  return l;
}

// Writes the listed values in index order, row after row, from index 0.
template <class T>
Layer<T> filled(int w, int h, std::initializer_list<int> values) {
  Layer<T> l(w, h);
  int i = 0;
  for (int v : values) l[i++] = static_cast<T>(v);
  return l;
}
}  // namespace

// On a 3 by 2 plane, position (2, 1) is index 1 * 3 + 2 = 5, so writes by position and reads by
// index meet at one element through both overloads; valid accepts indexes 0 to 5 and x below 3.
TEST(Layer, AccessByIndexAndPositionReachTheSameElement) {
  Layer<float> l(3, 2);
  EXPECT_EQ(l.size(), 6);
  l(vZ2(2, 1)) = 5.5f;
  EXPECT_EQ(l(5), 5.5f);
  EXPECT_EQ(l(2, 1), 5.5f);
  const Layer<float>& c = l;
  EXPECT_EQ(c(vZ2(2, 1)), 5.5f);
  EXPECT_EQ(c(5), 5.5f);
  EXPECT_TRUE(l.valid(vZ2(2, 1)));
  EXPECT_FALSE(l.valid(vZ2(3, 0)));
  EXPECT_TRUE(l.valid(5));
  EXPECT_FALSE(l.valid(6));
}

TEST(Layer, AccessChecks) {
  Layer<float> l(3, 2);
  const Layer<float>& c = l;
  // Index 6 is refused by the plane's range check, but -1 passes it and is refused by the array's
  // operator [] instead, hence the two messages and sources.
  EXPECT_TRUE(failsWith<Error>([&] { l(6); }, "Out of range", layerH));
  EXPECT_TRUE(failsWith<Error>([&] { c(6); }, "Out of range", layerH));
  EXPECT_TRUE(failsWith<Error>([&] { l(-1); }, "Array : operator [] : out of range", "../include/array.h"));
  for (vZ2 p : {vZ2(3, 0), vZ2(0, 2), vZ2(-1, 0), vZ2(0, -1)}) {
    EXPECT_TRUE(failsWith<Error>([&] { l(p); }, "Out of range", layerH));
    EXPECT_TRUE(failsWith<Error>([&] { c(p); }, "Out of range", layerH));
  }
  // A default-built plane has no elements, so no index or position is valid, not even 0.
  Layer<unsigned char> empty;
  EXPECT_FALSE(empty.valid(vZ2(0, 0)));
  EXPECT_FALSE(empty.valid(0));
  EXPECT_TRUE(failsWith<Error>([&] { empty(0); }, "Out of range", layerH));
  EXPECT_TRUE(failsWith<Error>([&] { empty(vZ2(0, 0)); }, "Out of range", layerH));
}

// Copies share one storage: writes through either are seen by the other, alloc on one resizes
// both, and !a counts the handles a, b and c as 3.
TEST(Layer, CopiesShareAndResizeTogether) {
  Layer<float> a(2, 2);
  Layer<float> b(a);
  b(vZ2(1, 1)) = 3.0f;
  EXPECT_EQ(a(3), 3.0f);
  a(0) = 4.0f;
  EXPECT_EQ(b(0), 4.0f);
  b.alloc(4, 4);
  EXPECT_EQ(a.width(), 4);
  EXPECT_EQ(a.height(), 4);
  EXPECT_TRUE(a == b);
  Layer<float> c;
  c = a;
  EXPECT_EQ(!a, 3);
}

// destroy drops the elements but keeps the width, so position reads and crop pass the plane's
// checks and fail at the array access.
TEST(Layer, PlaneEmptiedByDestroyCannotBeReadThroughItsKeptSize) {
  Layer<float> l = numbered<float>(3, 2);
  l.destroy();
  EXPECT_EQ(l.width(), 3);
  EXPECT_TRUE(failsWith<Error>([&] { l(vZ2(0, 0)); }, "Array : operator [] : out of range", "../include/array.h"));
  EXPECT_TRUE(failsWith<Error>([&] { l.crop(0, 0, 1, 1); }, "Array : operator [] : out of range", "../include/array.h"));
}

// What makes a new plane of the source's width and height from its elements refuses a plane that
// kept its size without them, rather than hand back elements that were never written.
TEST(Layer, NothingIsBuiltFromAPlaneEmptiedByDestroy) {
  Layer<float> l = numbered<float>(3, 2);
  l.destroy();
  const Layer<float> whole = numbered<float>(3, 2);
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"plus a scalar", [&] { l + 1.0f; }},   {"minus a scalar", [&] { l - 1.0f; }},
      {"times a scalar", [&] { l * 2.0f; }},  {"over a scalar", [&] { l / 2.0f; }},
      {"negation", [&] { -l; }},              {"plus a plane", [&] { l + whole; }},
      {"a plane plus it", [&] { whole + l; }}, {"times itself", [&] { l * l; }},
      {"clone", [&] { l.clone(); }},
  };
  for (const auto& [name, build] : cases)
    EXPECT_TRUE(failsWith<Error>(build, "Array : operator [] : out of range", "../include/array.h")) << name;
  Array<int> a(2, 2);
  a.destroy();
  EXPECT_TRUE(failsWith<Error>([&] { a.clone(); }, "Array : operator [] : out of range", "../include/array.h"));
  // Width 0 by height 5 holds zero elements, so nothing is missing; negation and clone succeed and
  // keep the height 5.
  Layer<unsigned char> none(0, 5);  // no elements and none missing
  EXPECT_EQ((-none).height(), 5);
  EXPECT_EQ(none.clone().height(), 5);
}

TEST(Layer, CropCopiesTheRectangleIntoStorageOfItsOwn) {
  Layer<unsigned char> l = numbered<unsigned char>(3, 2);  // rows: 0 1 2 / 10 11 12
  // crop(x, y, w, h) here takes columns 1 and 2 of row 1, that is 11 and 12.
  Layer<unsigned char> part = l.crop(1, 1, 2, 1);
  EXPECT_EQ(part.width(), 2);
  EXPECT_EQ(part.height(), 1);
  EXPECT_EQ(part[0], 11);
  EXPECT_EQ(part[1], 12);
  Layer<unsigned char> whole = l.crop(0, 0, 3, 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(whole[i], l[i]);
  // The full-size crop is a copy: writing it leaves the source's element 0 at 0.
  whole[0] = 99;
  EXPECT_EQ(l[0], 0);
  // Crop at (1, 2), 3 by 2, of a 5 by 4 plane: its (0, 0) is source (1, 2) = 21 and its (2, 1) is
  // source (3, 3) = 33.
  Layer<float> wide = numbered<float>(5, 4).crop(1, 2, 3, 2);
  EXPECT_EQ(wide(vZ2(0, 0)), 21.0f);
  EXPECT_EQ(wide(vZ2(2, 1)), 33.0f);
}

TEST(Layer, CropOutsideOrEmptyFailsBeforeAllocating) {
  Layer<float> l = numbered<float>(3, 2);
  // Each rectangle leaves the 3 by 2 plane or is empty: 1 + 3 passes the width, 1 + 2 the height,
  // sizes are zero or negative, or x + 2147483647 passes the int range.
  const int rectangles[][4] = {{1, 0, 3, 1}, {0, 0, 4, 2}, {-1, 0, 1, 1}, {0, 1, 1, 2}, {1, 0, 0, 1},
                               {2, 1, 0, 0}, {1, 1, -1, 1}, {2, 1, 1, -1}, {1, 0, 2147483647, 1}};
  for (auto& r : rectangles) {
    SCOPED_TRACE(testing::Message() << r[0] << "," << r[1] << " " << r[2] << "x" << r[3]);
    EXPECT_TRUE(failsWith<Error>([&] { l.crop(r[0], r[1], r[2], r[3]); }, "out of layer", layerH));
  }
  EXPECT_TRUE(failsWith<Error>([] { Layer<float>().crop(0, 0, 1, 1); }, "out of layer", layerH));
}

TEST(Layer, ByteArithmeticWrapsModulo256) {
  // Byte results wrap modulo 256: 200 + 100 = 300 gives 44, -200 gives 56, 200 * 16 = 3200 gives
  // 128, 200 * 100 = 20000 gives 32 and 10 - 20 gives 246; division truncates, so 1 / 2 is 0.
  const Layer<unsigned char> a = filled<unsigned char>(3, 2, {200, 10, 1, 0, 128, 16});
  const Layer<unsigned char> b = filled<unsigned char>(3, 2, {100, 20, 255, 0, 128, 16});
  struct Case {
    const char* name;
    Layer<unsigned char> result;
    std::vector<int> want;
  };
  const Case cases[] = {
      {"a + 100", a + 100, {44, 110, 101, 100, 228, 116}},
      {"a - 20", a - 20, {180, 246, 237, 236, 108, 252}},
      {"-a", -a, {56, 246, 255, 0, 128, 240}},
      {"a * 16", a * 16, {128, 160, 16, 0, 0, 0}},
      {"a / 2", a / 2, {100, 5, 0, 0, 64, 8}},
      {"a + b", a + b, {44, 30, 0, 0, 0, 32}},
      {"a - b", a - b, {100, 246, 2, 0, 0, 0}},
      {"a * b", a * b, {32, 200, 255, 0, 0, 0}},
      {"a + a", a + a, {144, 20, 2, 0, 0, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.result.width(), 3);
    ASSERT_EQ(c.result.height(), 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(c.result[i], c.want[i]) << "element " << i;
    // Each result holds storage of its own with a single handle and compares unequal to both
    // operands.
    EXPECT_EQ(!c.result, 1);
    EXPECT_TRUE(c.result != a && c.result != b);
  }
  EXPECT_EQ(a[0], 200);  // operands unchanged
  // 255 / 2 truncates to 127.
  EXPECT_EQ((filled<unsigned char>(1, 1, {255}) / 2)[0], 127);
  EXPECT_EQ((filled<unsigned char>(1, 1, {7}) / 1)[0], 7);
}

TEST(Layer, FloatArithmetic) {
  const Layer<float> a = filled<float>(2, 1, {3, -4});
  const Layer<float> b = filled<float>(2, 1, {2, 8});
  EXPECT_EQ((a + 0.5f)[1], -3.5f);
  EXPECT_EQ((-a)[0], -3.0f);
  EXPECT_EQ((a - b)[1], -12.0f);
  EXPECT_EQ((a * b)[1], -32.0f);
  EXPECT_EQ((a / 4.0f)[0], 0.75f);
  EXPECT_EQ((a * 2.0f)[0], 6.0f);
  EXPECT_EQ((a + b)[0], 5.0f);
  EXPECT_EQ((a - 1.0f)[0], 2.0f);
}

TEST(Layer, ArithmeticChecks) {
  Layer<float> a(3, 2), tall(2, 3), row(3, 1);
  // operator* of a plane yields its element buffer, so each plane is set to all ones.
  for (Layer<float>* plane : {&a, &tall, &row}) std::fill(**plane, **plane + plane->size(), 1.0f);
  // 3 by 2 and 2 by 3 both hold six elements yet are refused, so the check compares width and
  // height, not just the count.
  EXPECT_TRUE(failsWith<Error>([&] { a + tall; }, "Different sizes", layerH));
  EXPECT_TRUE(failsWith<Error>([&] { a - tall; }, "Different sizes", layerH));
  EXPECT_TRUE(failsWith<Error>([&] { a * row; }, "Different sizes", layerH));
  const float tolerance = 0.00001f;  // the float nearest to 1e-5 lies just below it
  // Zero, a tiny negative, the tolerance itself and NaN are refused; the next float above the
  // tolerance is accepted.
  for (float divisor : {0.0f, -0.000001f, tolerance, std::numeric_limits<float>::quiet_NaN()})
    EXPECT_TRUE(failsWith<Error>([&] { a / divisor; }, "Dividing by zero", layerH)) << divisor;
  EXPECT_NO_THROW(a / std::nextafter(tolerance, 1.0f));
  // An integer zero divisor on a byte plane is refused the same way.
  EXPECT_TRUE(failsWith<Error>([] { Layer<unsigned char>(2, 2) / 0; }, "Dividing by zero", layerH));
  const Layer<float> one = filled<float>(1, 1, {2});
  EXPECT_EQ((one + one)[0], 4.0f);
}
