// Shared, reference-counted element storage: one ArrayInfo record reached through Reference
// handles. Copying or assigning a handle shares the record; the last handle to let go frees the
// buffer and the record. There is no copy-on-write: a write or a resize through one handle is
// seen through every handle that shares the record.
#ifndef MIRDASK_REF_H
#define MIRDASK_REF_H

#include <climits>
#include <cstdlib>

#include "failure.h"

template <class T>
struct ArrayInfo {
  int refCount;  // handles sharing this record
  T* data;       // element buffer, null while nothing is allocated; never initialised here
  int capacity;  // elements in the buffer
  int dimX;      // width; the element count of a one-dimensional array
  int dimY;      // height; 1 for a one-dimensional array

  explicit operator bool() const { return data != nullptr; }
};

template <class T, class Info>
class Reference {
 public:
  Reference() : info(freshRecord()) {}
  Reference(const Reference& other) : info(other.info) { ++info->refCount; }
  // A record with n elements (not initialised); the dimensions stay 0. Delegating to the default
  // constructor makes the handle complete first, so a failed allocation still releases the record.
  explicit Reference(int n) : Reference() { Reference::alloc(n); }

  // Releases the element buffer of the shared record; width and height are kept.
  virtual void free() {
    std::free(info->data);
    info->data = nullptr;
    info->capacity = 0;
  }

  virtual ~Reference() { release(); }

  // Resizes the shared buffer to n elements, keeping the first min(old, n) of them. The byte size
  // must fit a 32-bit signed int. Zero elements release the buffer and succeed with capacity 0.
  // On failure the record keeps its old buffer and capacity.
  virtual T* alloc(int n) {
    T* grown = nullptr;
    if (n > 0 && static_cast<long long>(n) * static_cast<long long>(sizeof(T)) <= INT_MAX)
      grown = static_cast<T*>(std::realloc(info->data, static_cast<std::size_t>(n) * sizeof(T)));
    assume(n == 0 || grown != nullptr, "reallocation error");
    if (n == 0) {
      std::free(info->data);
      info->data = nullptr;
    } else {
      info->data = grown;
    }
    info->capacity = n;
    return info->data;
  }

  // Takes the other's share before dropping its own, so self-assignment changes nothing.
  Reference& operator=(const Reference& other) {
    ++other.info->refCount;
    release();
    info = other.info;
    return *this;
  }

  // Drops this handle's share; at zero the buffer and the record are freed. The handle refers to
  // no valid record afterwards until a new one is stored.
  void release() {
    if (--info->refCount == 0) freeRecord(info);
  }

  // Empties this handle without touching the other sharers: a shared record is left to them and
  // this handle takes a fresh one; a record owned alone is emptied in place (dimensions kept).
  void destroy() {
    if (info->refCount > 1) {
      --info->refCount;
      info = freshRecord();
    } else {
      free();
    }
  }

 protected:
  // w * h for a w by h buffer, refused when either is negative or the product, or its byte size,
  // does not fit a 32-bit signed int.
  static int checkedCount(int w, int h) {
    long long n = static_cast<long long>(w) * static_cast<long long>(h);
    assume(w >= 0 && h >= 0 && n * static_cast<long long>(sizeof(T)) <= INT_MAX, "reallocation error");
    return static_cast<int>(n);
  }

  Info* info;

 private:
  static Info* freshRecord() { return new Info{1, nullptr, 0, 0, 0}; }
  // Out of line: seeing the release inlined next to other sharers' uses of the same record makes
  // the compiler warn of a use after free that the count rules out.
  [[gnu::noinline]] static void freeRecord(Info* record) {
    std::free(record->data);
    delete record;
  }
};

#endif
