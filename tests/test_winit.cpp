// The window iterator on a 4 by 3 array whose element (x, y) holds 100 * y + x.
#include "support.h"
#include "winit.h"

namespace {
// The message expected whenever a step would leave the window.
const char* outOfWindow = "WinIterator : out of window";

Array<float> numbered(int w, int h) {
  Array<float> a(w, h);
  // Element i lies at x = i % w, y = i / w, so its value reads as its coordinates: 102 is (2, 1).
  for (int i = 0; i < w * h; ++i) a[i] = static_cast<float>(100 * (i / w) + i % w);
  return a;
}
}  // namespace

TEST(WinIterator, WalksTheWindowRowByRowAndStopsAtItsLastElement) {
  Array<float> a = numbered(4, 3);
  // The corners are inclusive, so the window is 2 by 2, starting at index 1 + 1 × 4 = 5.
  WinIterator<float> it(a, 1, 1, 2, 2);
  EXPECT_EQ(it.position(), 5);
  EXPECT_EQ(it.windowX(), 0);
  EXPECT_EQ(it.windowY(), 0);
  // After 6 the walk goes back to column 1 of the next row: 1 + 2 × 4 = 9.
  const int positions[] = {6, 9, 10};
  const int windowPoints[][2] = {{1, 0}, {0, 1}, {1, 1}};
  for (int k = 0; k < 3; ++k) {
    ++it;
    EXPECT_EQ(it.position(), positions[k]);
    EXPECT_EQ(it.get(), a[positions[k]]);
    EXPECT_EQ(it.windowX(), windowPoints[k][0]);
    EXPECT_EQ(it.windowY(), windowPoints[k][1]);
  }
  // A failed step leaves the position and window coordinates where they were.
  EXPECT_TRUE(failsWith<Error>([&] { ++it; }, outOfWindow, "../include/winit.h"));
  EXPECT_EQ(it.position(), 10);
  EXPECT_EQ(it.windowX(), 1);
}

TEST(WinIterator, StepsBackAcrossRowsAndStopsAtTheFirstCorner) {
  Array<float> a = numbered(4, 3);
  WinIterator<float> it(a, 1, 1, 2, 2);
  ++it;
  ++it;
  EXPECT_EQ(it.position(), 9);
  // Stepping back from the start of a row goes to the last window column of the row above.
  --it;
  EXPECT_EQ(it.position(), 6);
  EXPECT_EQ(it.get(), 102.0f);  // (2, 1)
  EXPECT_EQ(it.windowX(), 1);
  --it;
  EXPECT_EQ(it.position(), 5);
  EXPECT_TRUE(failsWith<Error>([&] { --it; }, outOfWindow, "../include/winit.h"));
  // Postfix decrement fails the same way, and the position stays at the first corner.
  EXPECT_TRUE(failsWith<Error>([&] { it--; }, outOfWindow, "../include/winit.h"));
  EXPECT_EQ(it.position(), 5);
}

TEST(WinIterator, PostfixAndReset) {
  Array<float> a = numbered(4, 3);
  WinIterator<float> it(a, 1, 1, 2, 2);
  // Postfix increment returns a copy taken before the step.
  WinIterator<float> before = it++;
  EXPECT_EQ(before.position(), 5);
  EXPECT_EQ(before.windowX(), 0);
  EXPECT_EQ(it.position(), 6);
  ++it;
  ++it;
  it.reset();
  EXPECT_EQ(it.position(), 5);
  EXPECT_EQ(it.get(), 101.0f);
  EXPECT_EQ(it.windowX(), 0);
  EXPECT_EQ(it.windowY(), 0);
}

TEST(WinIterator, WholeArrayWindowVisitsEveryElementInOrder) {
  Array<float> a = numbered(4, 3);
  WinIterator<float> it(a, 0, 0, 3, 2);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(it.position(), i);
    // get returns a reference to the array's own element, not a copy.
    EXPECT_EQ(&it.get(), &a[i]);
    if (i < 11) ++it;
  }
  EXPECT_TRUE(failsWith<Error>([&] { ++it; }, outOfWindow, "../include/winit.h"));
}

TEST(WinIterator, WindowAtTheLastColumnGoesBackToItsFirstColumn) {
  Array<float> a = numbered(4, 3);
  // After (3, 0) the walk goes to (2, 1), index 6, the window's first column.
  WinIterator<float> it(a, 2, 0, 3, 1);
  ++it;
  ++it;
  EXPECT_EQ(it.position(), 6);  // (2, 1), not (0, 1)
}

TEST(WinIterator, OneElementWindow) {
  Array<float> a = numbered(4, 3);
  // A one-element window at (3, 2), index 11, refuses steps in both directions.
  WinIterator<float> it(a, 3, 2, 3, 2);
  EXPECT_EQ(it.get(), 203.0f);
  EXPECT_TRUE(failsWith<Error>([&] { ++it; }, outOfWindow, "../include/winit.h"));
  EXPECT_TRUE(failsWith<Error>([&] { --it; }, outOfWindow, "../include/winit.h"));
  it.reset();
  EXPECT_EQ(it.position(), 11);
}

TEST(WinIterator, FirstCornerOutsideFailsInTheBaseIterator) {
  Array<float> a = numbered(4, 3);
  // x = 4 is outside the 4-wide array, so the array's own iterator fails before any window check.
  EXPECT_TRUE(failsWith<Error>([&] { WinIterator<float> it(a, 4, 0, 4, 0); }, "Iterator : out of range",
                               "../include/array.h"));
}

TEST(WinIterator, SecondCornerOutsideStaysInsideTheArray) {
  Array<float> a = numbered(4, 3);
  // The second corner's x of 9 lies beyond the width; from index 11 the next steps fail with the
  // array's range error, not the window's.
  WinIterator<float> it(a, 2, 2, 9, 2);
  ++it;
  EXPECT_EQ(it.position(), 11);
  EXPECT_TRUE(failsWith<Error>([&] { ++it; ++it; }, "Iterator : out of range", "../include/array.h"));
}
