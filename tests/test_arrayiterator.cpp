// The array iterator: steps, jumps, placements, the two-dimensional moves, and the invariant that
// the current element is always the element at the iterator's position.
#include <climits>

#include "array.h"
#include "support.h"

namespace {
// Every iterator failure in these tests reports this one message from array.h.
const char* arrayH = "../include/array.h";
const char* outOfRange = "Iterator : out of range";

// A w by h int array whose element (x, y) holds 100 * y + x.
Array<int> numbered(int w, int h) {
  Array<int> a(w, h);
  // i / w is the row and i % w the column, so with width 3 index 4 holds 101.
  for (int i = 0; i < w * h; ++i) a[i] = 100 * (i / w) + i % w;
  return a;
}

// The iterator stands at `position` and its element is the array's element there.
::testing::AssertionResult at(Array<int>::Iterator& it, Array<int>& a, int position) {
  // Checks both the position and that get() refers into a at that position, which catches an
  // element pointer that has fallen out of step with the position.
  if (it.position() != position) return ::testing::AssertionFailure() << "at " << it.position();
  if (&it.get() != &a[position]) return ::testing::AssertionFailure() << "element is not that of " << position;
  return ::testing::AssertionSuccess();
}
}  // namespace

TEST(ArrayIterator, StepsForwardToPastTheEnd) {
  Array<int> a = numbered(3, 1);
  Array<int>::Iterator it(a);
  EXPECT_TRUE(at(it, a, 0));
  ++it;
  ++it;
  EXPECT_TRUE(at(it, a, 2));
  ++it;
  // The iterator may stand one past the end, but it has no element there: get, ++ and the postfix
  // -- all fail and the position stays at 3.
  EXPECT_EQ(it.position(), 3);
  EXPECT_TRUE(failsWith<Error>([&] { it.get(); }, outOfRange, arrayH));
  EXPECT_TRUE(failsWith<Error>([&] { ++it; }, outOfRange, arrayH));
  EXPECT_TRUE(failsWith<Error>([&] { it--; }, outOfRange, arrayH));
  EXPECT_EQ(it.position(), 3);
}

TEST(ArrayIterator, PostfixReturnsTheOldPosition) {
  Array<int> a = numbered(3, 1);
  Array<int>::Iterator it(a);
  ++it;
  Array<int>::Iterator before = it++;
  EXPECT_TRUE(at(before, a, 1));
  EXPECT_TRUE(at(it, a, 2));
  Array<int>::Iterator again = it--;
  EXPECT_TRUE(at(again, a, 2));
  EXPECT_TRUE(at(it, a, 1));
}

TEST(ArrayIterator, StepsBackToBeforeTheStart) {
  Array<int> a = numbered(3, 1);
  Array<int>::Iterator it(a);
  --it;
  // Decrementing from 0 reaches -1, one before the start, where it < 0 holds and get fails.
  EXPECT_EQ(it.position(), -1);
  EXPECT_TRUE(it < 0);
  EXPECT_TRUE(failsWith<Error>([&] { it.get(); }, outOfRange, arrayH));
  // From -1 neither -- nor ++ is allowed.
  EXPECT_TRUE(failsWith<Error>([&] { --it; }, outOfRange, arrayH));
  EXPECT_TRUE(failsWith<Error>([&] { it++; }, outOfRange, arrayH));
}

TEST(ArrayIterator, EmptyArrayHasNoCurrentElement) {
  Array<float> none;
  Array<float>::Iterator it(none);
  // On an empty array the starting position 0 is already past the end.
  EXPECT_EQ(it.position(), 0);
  EXPECT_TRUE(failsWith<Error>([&] { it.get(); }, outOfRange, arrayH));
  EXPECT_TRUE(failsWith<Error>([&] { ++it; }, outOfRange, arrayH));
  it.moveTopLeft();
  EXPECT_EQ(it.position(), 0);
  it.moveBottomRight();
  // moveBottomRight goes to size - 1, which is -1 here.
  EXPECT_EQ(it.position(), -1);
  EXPECT_TRUE(failsWith<Error>([&] { it.get(); }, outOfRange, arrayH));
  // reset reports through the array's [] check, not with the iterator's message.
  EXPECT_TRUE(failsWith<Error>([&] { it.reset(); }, "Array : operator [] : out of range", arrayH));
  EXPECT_EQ(it.column(), 0);  // no division by the width 0
  EXPECT_EQ(it.row(), 0);
}

TEST(ArrayIterator, JumpsStayOnElements) {
  Array<int> a = numbered(3, 1);
  Array<int>::Iterator it(a);
  it += 2;
  EXPECT_TRUE(at(it, a, 2));
  it -= 2;
  EXPECT_TRUE(at(it, a, 0));
  it += 0;
  EXPECT_TRUE(at(it, a, 0));
  // A jump that would leave the range 0..size-1 fails and keeps the position; 0 + 3 would be past
  // the end of 3 elements.
  EXPECT_TRUE(failsWith<Error>([&] { it += 3; }, outOfRange, arrayH));
  EXPECT_TRUE(at(it, a, 0));
  it += 2;
  // From 2, -= 3 would give -1 and is also refused.
  EXPECT_TRUE(failsWith<Error>([&] { it -= 3; }, outOfRange, arrayH));
  EXPECT_TRUE(at(it, a, 2));
}

// A negative count moves the other way under that direction's check, never off the array.
TEST(ArrayIterator, NegativeJumpsActAsTheOtherDirection) {
  Array<int> a = numbered(4, 1);
  Array<int>::Iterator it(a);
  // -= -3 from position 0 moves forward to 3.
  it -= -3;
  EXPECT_TRUE(at(it, a, 3));
  it += -2;
  EXPECT_TRUE(at(it, a, 1));
  EXPECT_TRUE(failsWith<Error>([&] { it += -2; }, outOfRange, arrayH));
  EXPECT_TRUE(failsWith<Error>([&] { it -= -3; }, outOfRange, arrayH));
  // INT_MIN has no positive counterpart, and 1 + INT_MAX overflows. Each of these jumps must be
  // refused rather than wrap onto a valid index.
  EXPECT_TRUE(failsWith<Error>([&] { it += INT_MIN; }, outOfRange, arrayH));
  EXPECT_TRUE(failsWith<Error>([&] { it -= INT_MIN; }, outOfRange, arrayH));
  EXPECT_TRUE(failsWith<Error>([&] { it += INT_MAX; }, outOfRange, arrayH));
  EXPECT_TRUE(at(it, a, 1));
}

TEST(ArrayIterator, PositionQueriesAndPlacements) {
  Array<int> a = numbered(4, 3);
  Array<int>::Iterator it(a);
  // Position 5 with width 4 is column 5 % 4 = 1 and row 5 / 4 = 1.
  it += 5;
  EXPECT_EQ(it.column(), 1);
  EXPECT_EQ(it.row(), 1);
  it.moveBottomRight();
  EXPECT_TRUE(at(it, a, 11));
  EXPECT_EQ(it.column(), 3);
  EXPECT_EQ(it.row(), 2);
  EXPECT_EQ(it.get(), 203);
  ++it;
  // Past the end, position 12 reads as column 0 of row 3, a row that the 4 by 3 array does not
  // have.
  EXPECT_EQ(it.position(), 12);
  EXPECT_EQ(it.column(), 0);
  EXPECT_EQ(it.row(), 3);
  EXPECT_FALSE(it < 12);
  it.reset();
  EXPECT_TRUE(at(it, a, 0));
  --it;
  // At -1 the column is -1 and the row is 0, because C++ / and % truncate toward zero.
  EXPECT_EQ(it.column(), -1);
  EXPECT_EQ(it.row(), 0);
  it.moveTopLeft();
  EXPECT_TRUE(at(it, a, 0));
}

TEST(ArrayIterator, WritesReachEverySharerAndCopiesMoveIndependently) {
  Array<float> plane(2, 2);
  Array<float> sharer(plane);
  Array<float>::Iterator it(plane);
  it.get() = 7.0f;
  EXPECT_EQ(sharer[0], 7.0f);
  const Array<float>::Iterator& view = it;
  // Changing a copy of an element read through a const iterator leaves the array unchanged.
  float copy = view.get();
  copy += 2.0f;
  EXPECT_EQ(copy, 9.0f);
  EXPECT_EQ(plane[0], 7.0f);
  Array<float>::Iterator other(it);
  ++other;
  EXPECT_EQ(it.position(), 0);
  EXPECT_EQ(other.position(), 1);
  EXPECT_EQ(!plane, 2);  // iterators take no share
}

// On a 3 by 2 array (row 0: positions 0..2, row 1: positions 3..5).
TEST(ArrayIterator, OneStepMovesNeverWrapRows) {
  Array<int> a = numbered(3, 2);
  Array<int>::Iterator it(a);
  it.moveTo(1, 1);
  // moveUp from (1, 1) reaches position 1 and returns true. From row 0 it returns false and does
  // not move.
  EXPECT_TRUE(it.moveUp());
  EXPECT_TRUE(at(it, a, 1));
  EXPECT_FALSE(it.moveUp());
  EXPECT_TRUE(at(it, a, 1));
  it.moveTo(2, 0);
  // moveRight on the last column returns false instead of stepping to position 3 in the next row.
  EXPECT_FALSE(it.moveRight());
  EXPECT_TRUE(at(it, a, 2));
  it.moveTo(0, 1);
  // From (0, 1), moving left would land on position 2 of the row above, and moving down would
  // leave the array, so both return false.
  EXPECT_FALSE(it.moveLeft());
  EXPECT_FALSE(it.moveDown());
  EXPECT_TRUE(at(it, a, 3));
  EXPECT_TRUE(it.moveRight());
  EXPECT_TRUE(it.moveUp());
  EXPECT_TRUE(it.moveLeft());
  EXPECT_TRUE(it.moveDown());
  EXPECT_TRUE(at(it, a, 3));
}

TEST(ArrayIterator, JumpsToRowsColumnsOffsetsAndPoints) {
  Array<int> a = numbered(3, 2);
  Array<int>::Iterator it(a);
  it.moveTo(1, 1);
  // moveRow keeps the column, moveColumn keeps the row, and move adds a column offset and a row
  // offset.
  it.moveRow(0);
  EXPECT_TRUE(at(it, a, 1));
  it.moveTo(1, 1);
  it.moveColumn(2);
  EXPECT_TRUE(at(it, a, 5));
  it.moveTo(1, 1);
  it.move(-1, -1);
  EXPECT_TRUE(at(it, a, 0));
  it.move(0, 0);
  it.moveRow(0);
  it.moveColumn(0);
  EXPECT_TRUE(at(it, a, 0));
  it.moveTo(2, 1);
  EXPECT_TRUE(at(it, a, 5));
}

TEST(ArrayIterator, JumpsOutsideRaiseAndChangeNothing) {
  Array<int> a = numbered(3, 2);
  Array<int>::Iterator it(a);
  it.moveTo(2, 0);
  EXPECT_TRUE(failsWith<Error>([&] { it.move(1, 0); }, outOfRange, arrayH));  // position 3 exists, column 3 does not
  EXPECT_TRUE(at(it, a, 2));
  it.moveTo(1, 1);
  // Each jump starts from (1, 1), which is position 4, and lands off the 3 by 2 grid; the list
  // includes INT_MAX offsets that would overflow. After each failure the iterator must still stand
  // at 4.
  for (auto jump : std::initializer_list<std::function<void()>>{
           [&] { it.move(2, 0); }, [&] { it.move(0, -2); }, [&] { it.moveRow(2); }, [&] { it.moveRow(-1); },
           [&] { it.moveColumn(-1); }, [&] { it.moveColumn(3); }, [&] { it.moveTo(3, 0); },
           [&] { it.moveTo(0, -1); }, [&] { it.move(INT_MAX, INT_MAX); }}) {
    EXPECT_TRUE(failsWith<Error>(jump, outOfRange, arrayH));
    EXPECT_TRUE(at(it, a, 4));
  }
}

TEST(ArrayIterator, MovesNeedACurrentElementButMoveToPlacesAfresh) {
  Array<int> a = numbered(3, 2);
  Array<int>::Iterator it(a);
  it.moveBottomRight();
  ++it;
  // Every relative move needs the iterator to be on an element, so at position 6, past the end,
  // each one fails.
  for (auto move : std::initializer_list<std::function<void()>>{
           [&] { it.moveRight(); }, [&] { it.moveLeft(); }, [&] { it.moveUp(); }, [&] { it.moveDown(); },
           [&] { it.moveRow(0); }, [&] { it.moveColumn(0); }, [&] { it.move(0, 0); }})
    EXPECT_TRUE(failsWith<Error>(move, outOfRange, arrayH));
  EXPECT_EQ(it.position(), 6);
  // moveTo does not depend on the current position, so it puts the iterator back on the grid.
  it.moveTo(0, 0);
  EXPECT_TRUE(at(it, a, 0));
  Array<int> none;
  Array<int>::Iterator empty(none);
  // An empty array has no cell, so even moveTo(0, 0) fails.
  EXPECT_TRUE(failsWith<Error>([&] { empty.moveTo(0, 0); }, outOfRange, arrayH));
  EXPECT_TRUE(failsWith<Error>([&] { empty.moveRight(); }, outOfRange, arrayH));
}

TEST(ArrayIterator, OneDimensionalArrayHasOneRow) {
  Array<int> line = numbered(5, 1);
  Array<int>::Iterator it(line);
  it += 3;
  EXPECT_EQ(it.column(), 3);
  EXPECT_EQ(it.row(), 0);
  // With height 1 there is no row above or below.
  EXPECT_FALSE(it.moveUp());
  EXPECT_FALSE(it.moveDown());
  it.moveRow(0);
  EXPECT_TRUE(at(it, line, 3));
  EXPECT_TRUE(failsWith<Error>([&] { it.moveRow(1); }, outOfRange, arrayH));
}
