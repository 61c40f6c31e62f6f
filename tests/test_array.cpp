// Shared storage and arrays: sharing without copy-on-write, resizing, bounds checks, cloning.
#include <climits>

#include "array.h"
#include "support.h"

namespace {
// Sources are given as the report prints them, relative to the tests directory; sourcePath maps
// the ../include/ prefix.
const char* arrayH = "../include/array.h";
const char* refH = "../include/ref.h";

// A w by h float array whose element (x, y) holds 100 * y + x.
Array<float> numbered(int w, int h) {
  // Elements are stored row by row at index x + y * w, so on a 3 by 2 array (2, 1) is index 5 and
  // holds 102.
  Array<float> a(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) a[x + y * w] = static_cast<float>(100 * y + x);
  return a;
}
}  // namespace

TEST(Array, ShapeAndLayout) {
  Array<float> a = numbered(3, 2);
  EXPECT_EQ(a.size(), 6);
  EXPECT_EQ(a.width(), 3);
  EXPECT_EQ(a.height(), 2);
  // a(x, y), a[x + y * width] and the one-argument a(i) all reach the same element.
  EXPECT_EQ(a(2, 1), 102.0f);
  EXPECT_EQ(&a(2, 1), &a[5]);
  EXPECT_EQ(a(5), 102.0f);
  Array<int> line(4);
  EXPECT_EQ(line.width(), 4);
  EXPECT_EQ(line.height(), 1);
  Array<vZ2> none;
  EXPECT_EQ(none.size(), 0);
  EXPECT_EQ(none.width(), 0);
  EXPECT_EQ(none.height(), 0);
  EXPECT_FALSE(none);
  // An array without elements has no buffer: *none gives a null pointer and none converts to
  // false.
  EXPECT_EQ(*none, nullptr);
}

TEST(Array, CopiesShareElementsAndCount) {
  Array<float> a = numbered(3, 2);
  // Unary ! returns the number of arrays sharing the storage, which is 1 before any copy.
  EXPECT_EQ(!a, 1);
  {
    Array<float> b(a);
    Array<float> c;
    c = a;
    // b, c and a now share one storage, so the count is 3 and a write through b is seen through a
    // and c.
    EXPECT_EQ(!a, 3);
    b[0] = 7.0f;
    EXPECT_EQ(a[0], 7.0f);
    EXPECT_EQ(c[0], 7.0f);
    EXPECT_TRUE(a == b);
    b.alloc(10);  // a resize through one sharer is seen by all
    EXPECT_EQ(a.size(), 10);
    EXPECT_EQ(a.width(), 10);
    EXPECT_EQ(a.height(), 1);
  }
  // b and c are destroyed at the end of the block, which brings the count back to 1.
  EXPECT_EQ(!a, 1);
}

TEST(Array, SelfAssignmentAndAssignmentBetweenSharersChangeNothing) {
  Array<int> a(3);
  a[1] = 42;
  Array<int> b(a);
  Array<int>& self = a;
  // Assigning a to itself, or to an array that already shares its storage, must leave the count at
  // 2.
  a = self;
  a = b;
  b = a;
  EXPECT_EQ(!a, 2);
  EXPECT_EQ(a[1], 42);
}

// The sole owner assigned to itself must not give up its storage on the way: the share it takes
// is the one it would otherwise drop last.
TEST(Array, SelfAssignmentOfTheSoleOwnerKeepsItsStorage) {
  Array<int> a(3);
  a[1] = 42;
  const int* buffer = *a;
  Array<int>& self = a;
  a = self;
  Array<int> next(3);  // would be given the storage that a wrongly let go
  next[1] = 7;
  EXPECT_EQ(!a, 1);
  EXPECT_EQ(*a, buffer);
  // next gets a different buffer only if a kept its own storage.
  EXPECT_NE(*a, *next);
  EXPECT_EQ(a.size(), 3);
  EXPECT_EQ(a[1], 42);
  Array<float> plane(2, 2);
  plane[3] = 101.0f;
  Array<float>& same = plane;
  // The self-assignment is repeated so that the second one starts from the state the first one
  // left.
  plane = same;
  plane = same;
  EXPECT_EQ(!plane, 1);
  EXPECT_EQ(plane.width(), 2);
  EXPECT_EQ(plane(1, 1), 101.0f);
}

TEST(Array, AllocKeepsLeadingElements) {
  Array<float> a = numbered(2, 2);
  // alloc keeps the leading elements and sets the shape to a single row: growing the 2 by 2 array
  // to 4 keeps 0, 1, 100 and 101.
  a.alloc(4);
  EXPECT_EQ(a.width(), 4);
  EXPECT_EQ(a.height(), 1);
  EXPECT_EQ(a[3], 101.0f);
  a.alloc(2);
  EXPECT_EQ(a.size(), 2);
  EXPECT_EQ(a[1], 1.0f);
  // Growing from 2 elements to 3 by 5 keeps the values 0 and 1 at the front.
  a.alloc(3, 5);
  EXPECT_EQ(a.size(), 15);
  EXPECT_EQ(a[0], 0.0f);
  EXPECT_EQ(a[1], 1.0f);
}

TEST(Array, ZeroElementsSucceedWithoutBuffer) {
  Array<float> a = numbered(2, 2);
  // alloc(0) frees the buffer and returns null without raising an error.
  EXPECT_EQ(a.alloc(0), nullptr);
  EXPECT_FALSE(a);
  EXPECT_EQ(a.size(), 0);
  EXPECT_EQ(*a, nullptr);
  Array<int> empty(0);
  EXPECT_EQ(empty.width(), 0);
  // The one-argument constructor gives height 1 even for width 0, whereas the default constructor
  // gives 0 by 0.
  EXPECT_EQ(empty.height(), 1);
  EXPECT_FALSE(empty);
  Array<vZ2> flat(0, 7);
  EXPECT_EQ(flat.height(), 7);
  EXPECT_EQ(flat.size(), 0);
}

TEST(Array, RefusedSizesLeaveTheArrayAsItWas) {
  Array<float> a = numbered(3, 2);
  // The sizes are negative sides, products beyond int such as 65536 * 65536 and INT_MAX * 2, and 1
  // << 29 elements. Each one must be refused.
  const std::pair<int, int> sizes[] = {{-1, 1}, {1, -1}, {-3, -3}, {65536, 65536}, {INT_MAX, 2}, {1 << 29, 1}};
  for (auto [w, h] : sizes) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    // w and h are copied into the lambda because structured bindings cannot be captured by
    // reference before C++20.
    EXPECT_TRUE(failsWith<Error>([&, w = w, h = h] { a.alloc(w, h); }, "reallocation error", refH));
    // After each refusal the array must keep its size, its width and its contents.
    EXPECT_EQ(a.size(), 6);
    EXPECT_EQ(a.width(), 3);
    EXPECT_EQ(a(2, 1), 102.0f);
  }
  EXPECT_TRUE(failsWith<Error>([&] { a.alloc(-1); }, "reallocation error", refH));
  // A constructor asked for INT_MAX / 2 ints is refused in the same way.
  EXPECT_TRUE(failsWith<Error>([] { Array<int> big(INT_MAX / 2); }, "reallocation error", refH));
  EXPECT_TRUE(failsWith<Error>([] { Array<vZ2> big(-2, 3); }, "reallocation error", refH));
  EXPECT_EQ(a[5], 102.0f);
}

TEST(Array, BoundsChecks) {
  Array<float> a = numbered(3, 2);
  const Array<float>& c = a;
  // Each accessor reports its own message. The two-argument form checks x against the width, so
  // (3, 0) fails although linear index 3 exists.
  EXPECT_TRUE(failsWith<Error>([&] { a[-1]; }, "Array : operator [] : out of range", arrayH));
  EXPECT_TRUE(failsWith<Error>([&] { c[6]; }, "Array : operator [] : out of range", arrayH));
  EXPECT_TRUE(failsWith<Error>([&] { a(6); }, "Array : operator() : out of range", arrayH));
  EXPECT_TRUE(failsWith<Error>([&] { c(-1); }, "Array : operator() : out of range", arrayH));
  EXPECT_TRUE(failsWith<Error>([&] { a(3, 0); }, "Image : operator () : out of range", arrayH));
  EXPECT_TRUE(failsWith<Error>([&] { c(0, 2); }, "Image : operator () : out of range", arrayH));
  EXPECT_TRUE(failsWith<Error>([&] { a(-1, 1); }, "Image : operator () : out of range", arrayH));
  EXPECT_EQ(c(2, 1), 102.0f);
  Array<int> none;
  EXPECT_TRUE(failsWith<Error>([&] { none[0]; }, "Array : operator [] : out of range", arrayH));
  EXPECT_TRUE(failsWith<Error>([&] { none(0, 0); }, "Image : operator () : out of range", arrayH));
}

TEST(Array, ValidTestsTheCapacityOrTheGrid) {
  Array<int> a(3, 2);
  EXPECT_TRUE(a.valid(vZ2(2, 1)));
  EXPECT_FALSE(a.valid(vZ2(3, 0)));
  EXPECT_FALSE(a.valid(vZ2(0, 2)));
  EXPECT_FALSE(a.valid(vZ2(-1, 0)));
  EXPECT_TRUE(a.valid(5));
  EXPECT_FALSE(a.valid(6));
  EXPECT_FALSE(a.valid(-1));
  EXPECT_TRUE(a.sameSize(Array<int>(3, 2)));
  EXPECT_FALSE(a.sameSize(Array<int>(2, 3)));
}

TEST(Array, EqualityComparesBuffersNotContents) {
  Array<float> a = numbered(2, 1), b = numbered(2, 1);
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(a == Array<float>(a));
  // A clone has storage of its own, so it compares unequal even with identical contents. Two empty
  // arrays compare equal because neither has a buffer.
  EXPECT_TRUE(a != a.clone());
  EXPECT_TRUE(Array<float>() == Array<float>());
}

TEST(Array, CloneCopiesEveryElementIntoStorageOfItsOwn) {
  Array<float> a = numbered(3, 2);
  Array<float> twin = a.clone();
  EXPECT_EQ(twin.width(), 3);
  EXPECT_EQ(twin.height(), 2);
  // The clone starts as the only owner of its storage.
  EXPECT_EQ(!twin, 1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(twin[i], a[i]);
  twin[0] = -1.0f;
  EXPECT_EQ(a[0], 0.0f);
  Array<vZ2> offsets(2);
  offsets[0] = vZ2(1, 2);
  offsets[1] = vZ2(-3, 4);
  EXPECT_EQ(offsets.clone()[1], vZ2(-3, 4));
  EXPECT_EQ(Array<int>().clone().size(), 0);
}

TEST(Array, DestroyLeavesOtherSharersTheirElements) {
  Array<float> a = numbered(3, 2);
  Array<float> b(a);
  // destroy on one of two sharers detaches only b, leaving b at 0 by 0 and a as the only owner.
  b.destroy();
  EXPECT_EQ(a[5], 102.0f);
  EXPECT_EQ(!a, 1);
  EXPECT_EQ(b.size(), 0);
  EXPECT_EQ(b.width(), 0);
  EXPECT_EQ(b.height(), 0);
  a.destroy();  // sole owner: width and height stay, the buffer goes
  EXPECT_EQ(a.width(), 3);
  EXPECT_EQ(a.height(), 2);
  EXPECT_EQ(a.size(), 0);
  EXPECT_FALSE(a);
  // With the buffer gone but the width and height kept, (0, 0) reaches linear index 0 and fails
  // with the [] message.
  EXPECT_TRUE(failsWith<Error>([&] { a(0, 0); }, "Array : operator [] : out of range", arrayH));
}
