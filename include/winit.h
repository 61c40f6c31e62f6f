// WinIterator<T>: walks the rectangular window (x0, y0) .. (x1, y1) of an array, both corners
// included, row by row. The base iterator always stands on the current element (x, y):
//
//        x0    x1
//   y0   [a  b  c]      ++ visits a b c d e f, then raises "WinIterator : out of window";
//   y1   [d  e  f]      -- walks back to a, then raises.
//
// Only the first corner is tested (by placing the base there); a window with its second corner
// outside the array is walked under the base iterator's own checks.
#ifndef MIRDASK_WINIT_H
#define MIRDASK_WINIT_H

#include "array.h"

template <class T>
class WinIterator : public Array<T>::Iterator {
  using Base = typename Array<T>::Iterator;

 public:
  WinIterator(Array<T>& a, int x0, int y0, int x1, int y1)
      : Base(a), x0(x0), x1(x1), y0(y0), y1(y1), x(x0), y(y0) {
    Base::moveTo(x0, y0);
  }

  WinIterator& operator++() {
    if (x < x1) {
      Base::operator++();
      ++x;
    } else {
      assume(y < y1, "WinIterator : out of window");
      ++y;
      x = x0;
      Base::moveTo(x0, y);
    }
    return *this;
  }
  WinIterator operator++(int) {
    WinIterator before(*this);
    ++*this;
    return before;
  }
  WinIterator& operator--() {
    if (x > x0) {
      Base::operator--();
      --x;
    } else {
      assume(y > y0, "WinIterator : out of window");
      --y;
      x = x1;
      Base::moveTo(x1, y);
    }
    return *this;
  }
  WinIterator operator--(int) {
    WinIterator before(*this);
    --*this;
    return before;
  }

  void reset() {
    Base::moveTo(x0, y0);
    x = x0;
    y = y0;
  }

  // The position inside the window, (0, 0) at its first corner.
  int windowX() { return x - x0; }
  int windowY() { return y - y0; }

 private:
  int x0;
  int x1;
  int y0;
  int y1;
  int x;  // the current column, in the array's coordinates
  int y;  // the current row, in the array's coordinates
};

#endif
