// Array<T>: a bounds-checked one- or two-dimensional array of T, stored row by row in shared
// storage (see ref.h). Element (x, y) is buffer element x + y * width; a one-dimensional array of
// n elements is n by 1. After every operation capacity == width * height, except after destroy()
// on a sole owner, which keeps width and height with capacity 0.
#ifndef MIRDASK_ARRAY_H
#define MIRDASK_ARRAY_H

#include <cstring>

#include "ref.h"
#include "vz2.h"

template <class T>
class Array : public Reference<T, ArrayInfo<T>> {
  using Base = Reference<T, ArrayInfo<T>>;

 public:
  class Iterator;

  Array() {}
  Array(const Array& other) : Base(other) {}
  explicit Array(int n) { alloc(n); }
  Array(int w, int h) { alloc(w, h); }
  ~Array() override {}

  // n elements, shaped n by 1.
  T* alloc(int n) override {
    T* data = Base::alloc(n);
    this->info->dimX = n;
    this->info->dimY = 1;
    return data;
  }

  // w * h elements through the virtual one-count form, then shaped w by h.
  virtual T* alloc(int w, int h) {
    T* data = alloc(Base::checkedCount(w, h));
    this->info->dimX = w;
    this->info->dimY = h;
    return data;
  }

  virtual T& operator()(int i) {
    assume(i >= 0 && i < this->info->capacity, "Array : operator() : out of range");
    return (*this)[i];
  }
  virtual T operator()(int i) const {
    assume(i >= 0 && i < this->info->capacity, "Array : operator() : out of range");
    return (*this)[i];
  }
  virtual T& operator()(int x, int y) {
    assume(x >= 0 && x < this->info->dimX && y >= 0 && y < this->info->dimY, "Image : operator () : out of range");
    return (*this)[x + y * this->info->dimX];
  }
  virtual T operator()(int x, int y) const {
    assume(x >= 0 && x < this->info->dimX && y >= 0 && y < this->info->dimY, "Image : operator () : out of range");
    return (*this)[x + y * this->info->dimX];
  }

  T& operator[](int i) {
    assume(i >= 0 && i < this->info->capacity, "Array : operator [] : out of range");
    return this->info->data[i];
  }
  T operator[](int i) const {
    assume(i >= 0 && i < this->info->capacity, "Array : operator [] : out of range");
    return this->info->data[i];
  }

  Array& operator=(const Array& other) {
    Base::operator=(other);
    return *this;
  }

  // The buffer itself, null when there is none.
  T* operator*() const { return this->info->data; }
  // The reference count of the shared storage (not an emptiness test).
  int operator!() const { return this->info->refCount; }
  explicit operator bool() const { return this->info->data != nullptr; }

  // Same buffer, not same contents; two arrays without a buffer compare equal.
  bool operator==(const Array& other) const { return this->info->data == other.info->data; }
  bool operator!=(const Array& other) const { return !(*this == other); }

  // A deep copy: the only operation that copies elements. An array emptied by destroy() keeps a
  // size whose elements it no longer holds and fails the element access's check instead.
  Array clone() const {
    requireElements();
    Array copy(width(), height());
    if (size() > 0) std::memcpy(*copy, this->info->data, static_cast<std::size_t>(size()) * sizeof(T));
    return copy;
  }

  int size() const { return this->info->capacity; }
  int width() const { return this->info->dimX; }
  int height() const { return this->info->dimY; }
  bool sameSize(const Array& other) const { return width() == other.width() && height() == other.height(); }
  bool valid(vZ2 p) const { return p.x >= 0 && p.x < width() && p.y >= 0 && p.y < height(); }
  bool valid(int i) const { return i >= 0 && i < size(); }

 protected:
  // Refuses, through the check of operator[], an array whose buffer holds fewer elements than its
  // width x height (only after destroy() on a sole owner): what copies the whole grid calls this
  // before it allocates.
  void requireElements() const {
    if (static_cast<long long>(width()) * height() > size()) (void)(*this)[size()];
  }
};

// A row-major cursor over an Array<T> that keeps a pointer to its current element.
// Invariant: element is non-null exactly when 0 <= index < size, and then it is the address of
// element number index. Without a current element the position tells where the cursor stands:
// size (past the end), -1 (before the start) or 0 on an array without elements.
// The cursor takes no share of the storage: the array must outlive it, and after the array is
// reallocated or reassigned it must be placed again (moveTopLeft, moveBottomRight, reset, moveTo).
template <class T>
class Array<T>::Iterator {
 public:
  explicit Iterator(Array<T>& a) : array(&a), element(a.size() > 0 ? *a : nullptr), index(0) {}

  T get() const {
    assume(element != nullptr, "Iterator : out of range");
    return *element;
  }
  T& get() {
    assume(element != nullptr, "Iterator : out of range");
    return *element;
  }

  Iterator& operator++() {
    assume(element != nullptr, "Iterator : out of range");
    stepForward();
    return *this;
  }
  Iterator operator++(int) {
    assume(element != nullptr, "Iterator : out of range");
    Iterator before(*this);
    stepForward();
    return before;
  }
  Iterator& operator--() {
    assume(element != nullptr, "Iterator : out of range");
    stepBack();
    return *this;
  }
  Iterator operator--(int) {
    assume(element != nullptr, "Iterator : out of range");
    Iterator before(*this);
    stepBack();
    return before;
  }

  // Jumps never reach the past-the-end or before-the-start positions. A negative count moves the
  // other way, under the check of that direction.
  Iterator& operator+=(int n) { return n >= 0 ? jumpForward(n) : jumpBack(-static_cast<long long>(n)); }
  Iterator& operator-=(int n) { return n >= 0 ? jumpBack(n) : jumpForward(-static_cast<long long>(n)); }

  bool operator<(int n) const { return index < n; }
  int position() const { return index; }
  // Remainder and quotient of the position by the width, truncating toward zero; 0 on a 0-wide array.
  int column() const { return array->width() > 0 ? index % array->width() : 0; }
  int row() const { return array->width() > 0 ? index / array->width() : 0; }

  void moveTopLeft() {
    index = 0;
    element = array->size() > 0 ? **array : nullptr;
  }
  void moveBottomRight() {
    index = array->size() - 1;
    element = array->size() > 0 ? **array + index : nullptr;
  }
  // Position 0 through the array's bounds-tested access: fails on an array without elements.
  void reset() {
    element = &(*array)[0];
    index = 0;
  }

  // One-step moves: false at the border, and the position is left as it was. They never pass
  // from the end of one row to the start of the next.
  bool moveRight() {
    assume(element != nullptr, "Iterator : out of range");
    if (column() + 1 >= array->width()) return false;
    return shift(1);
  }
  bool moveLeft() {
    assume(element != nullptr, "Iterator : out of range");
    if (column() - 1 < 0) return false;
    return shift(-1);
  }
  bool moveUp() {
    assume(element != nullptr, "Iterator : out of range");
    if (row() - 1 < 0) return false;
    return shift(-array->width());
  }
  bool moveDown() {
    assume(element != nullptr, "Iterator : out of range");
    if (row() + 1 >= array->height()) return false;
    return shift(array->width());
  }

  // Jumps: the target must lie inside the array, else "Iterator : out of range" and no change.
  void moveRow(int y) {
    assume(element != nullptr, "Iterator : out of range");
    assume(array->width() >= 1 && y >= 0 && y < array->height(), "Iterator : out of range");
    shift((y - row()) * array->width());
  }
  void moveColumn(int x) {
    assume(element != nullptr, "Iterator : out of range");
    assume(x >= 0 && x < array->width() && array->height() >= 1, "Iterator : out of range");
    shift(x - column());
  }
  void move(int dx, int dy) {
    assume(element != nullptr, "Iterator : out of range");
    const int w = array->width();
    const long long c = column() + static_cast<long long>(dx);
    const long long r = row() + static_cast<long long>(dy);
    assume(c >= 0 && c < w && r >= 0 && r < array->height(), "Iterator : out of range");
    shift(static_cast<int>(c + r * w) - index);
  }
  // The only move that takes its element afresh from the array's storage.
  void moveTo(int x, int y) {
    assume(x >= 0 && x < array->width() && y >= 0 && y < array->height(), "Iterator : out of range");
    index = x + y * array->width();
    element = &(*array)[index];
  }

 protected:
  Array<T>* array;  // the array walked (not owned)
  T* element;       // the current element, null when there is none
  int index;        // the linear position, x + y * width

 private:
  void stepForward() {
    if (++index >= array->size()) element = nullptr;
    else ++element;
  }
  void stepBack() {
    if (--index < 0) element = nullptr;
    else --element;
  }
  Iterator& jumpForward(long long n) {
    assume(element != nullptr && index + n < array->size(), "Iterator : out of range");
    shift(static_cast<int>(n));
    return *this;
  }
  Iterator& jumpBack(long long n) {
    assume(element != nullptr && index - n >= 0, "Iterator : out of range");
    shift(-static_cast<int>(n));
    return *this;
  }
  // Moves position and element together by d elements; the target is known to be inside.
  bool shift(int d) {
    index += d;
    element += d;
    return true;
  }
};

#endif
