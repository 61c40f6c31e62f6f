// Layer<T>: one image plane, an Array<T> with image-oriented access, arithmetic and file I/O.
// ImlImage: the abstract interface of an image. ImageLayer<T>: an ordered list of layers of one
// common size (three for a colour image, one for a grey image) and its pixel iterator.
//
// Copies share pixels: copying or assigning a plane or an image shares the element storage of
// every layer (see ref.h). Pixel values are copied only by clone, crop, the arithmetic, the layer
// management's alloc and crop, the byte conversion and the readers into an existing plane.
#ifndef MIRDASK_IMAGELAYER_H
#define MIRDASK_IMAGELAYER_H

#include <cmath>
#include <cstring>
#include <fstream>
#include <new>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "array.h"
#include "borderaxis.h"
#include "conv.h"
#include "imagefile.h"
#include "lpixel.h"
#include "neighbour.h"
#include "outfile.h"

template <class T>
class ImageLayer;

template <class T>
class Layer : public Array<T> {
  using Base = Array<T>;

 public:
  Layer() {}
  Layer(const Layer& other) : Base(other) {}
  explicit Layer(int n) : Base(n) {}
  Layer(int w, int h) : Base(w, h) {}
  ~Layer() override {}
  Layer& operator=(const Layer& other) = default;  // shares, as the array's assignment

  T* alloc(int n) override { return Base::alloc(n); }
  T* alloc(int w, int h) override { return Base::alloc(w, h); }

  using Base::operator();
  T& operator()(int i) override {
    assume(i < this->size(), "Out of range");
    return Base::operator[](i);
  }
  T operator()(int i) const override {
    assume(i < this->size(), "Out of range");
    return Base::operator[](i);
  }
  T& operator()(vZ2 p) {
    assume(grid::inside(p.x, p.y, this->width(), this->height()), "Out of range");
    return (*this)[p.x + p.y * this->width()];
  }
  T operator()(vZ2 p) const {
    assume(grid::inside(p.x, p.y, this->width(), this->height()), "Out of range");
    return (*this)[p.x + p.y * this->width()];
  }

  // The element buffer, null when there is none (the arithmetic operator* would hide it).
  T* operator*() const { return Base::operator*(); }

  // A new plane holding the w by h rectangle whose top-left element is (x, y).
  Layer crop(int x, int y, int w, int h) const {
    const long long farX = static_cast<long long>(x) + w - 1;
    const long long farY = static_cast<long long>(y) + h - 1;
    assume(w >= 1 && h >= 1 && x >= 0 && y >= 0 && farX < this->width() && farY < this->height(), "out of layer");
    // Both corners through the checked access: a plane without storage keeps no readable rows.
    (void)(*this)[x + y * this->width()];
    (void)(*this)[static_cast<int>(farX + farY * this->width())];
    Layer rectangle(w, h);
    for (int row = 0; row < h; ++row)
      std::memcpy(*rectangle + static_cast<long long>(row) * w,
                  **this + x + static_cast<long long>(y + row) * this->width(),
                  static_cast<std::size_t>(w) * sizeof(T));
    return rectangle;
  }

  // Element-wise arithmetic into a new plane. Bytes wrap modulo 256 (200 + 100 gives 44) and
  // divide as integers; floats follow single-precision arithmetic.
  Layer operator+(const T& v) const { return map([&](T a) { return static_cast<T>(a + v); }); }
  Layer operator-() const { return map([](T a) { return static_cast<T>(-a); }); }
  Layer operator-(const T& v) const { return map([&](T a) { return static_cast<T>(a - v); }); }
  Layer operator*(const T& v) const { return map([&](T a) { return static_cast<T>(a * v); }); }
  Layer operator/(const T& v) const {
    if constexpr (std::is_floating_point_v<T>) {
      assume(std::fabs(static_cast<double>(v)) > 0.00001, "Dividing by zero");
    } else {
      assume(v != 0, "Dividing by zero");
    }
    return map([&](T a) { return static_cast<T>(a / v); });
  }
  Layer operator+(const Layer& b) const {
    assume(this->sameSize(b), "Different sizes");
    return combine(b, [](T a, T c) { return static_cast<T>(a + c); });
  }
  Layer operator-(const Layer& b) const {
    assume(this->sameSize(b), "Different sizes");
    return combine(b, [](T a, T c) { return static_cast<T>(a - c); });
  }
  Layer operator*(const Layer& b) const {
    assume(this->sameSize(b), "Different sizes");
    return combine(b, [](T a, T c) { return static_cast<T>(a * c); });
  }

  using Base::valid;
  // The neighbour of element pos named by the neighbourhood's cursor: element pos + dx + dy * width.
  // Only the linear index is tested, so a neighbour beyond a row's edge is the element at the
  // other end of the row above or below.
  T& get(int pos, const Neighbour& n);
  // Whether that neighbour lies inside the plane on both axes (never for a pos outside it).
  bool valid(int pos, const Neighbour& n) const;

  // Grows the plane in place by bands of `left`, `right` columns and `top`, `bottom` rows, filled
  // from its own content by a border mode (borderaxis.h): 1 mirror, 2 periodic, 3 replicate,
  // 4 zero, 5 symmetric. The storage grown is the shared one: every copy sees the growth.
  // The old element (i, j) moves to (left + i, top + j).
  // A refused request (an empty plane "empty layer", a negative band "negative border width", a
  // grown size beyond the int range "border too large", a mode outside 1 to 5 "operator unknown")
  // leaves the plane as it was.
  void makeBorder(int left, int right, int top, int bottom, int mode);

  // Reads a P5 file of this plane's size into its existing storage.
  void loadPGM(const char* name);

  // Header (kind 2: P5, kind 1: P6 with width / 3, other kinds: none), then one converted byte
  // per element. The caller owns and checks the stream.
  void saveAsPNM(std::ostream& os, int headerKind, Conv& cnv) const;
  // The element storage as it lies in memory.
  void saveAsRaw(std::ostream& os) const;
  // Writes this plane as a P5 file.
  void savePGM(const char* name, Conv& cnv) const;

  // Header (kind 3: PF, other kinds: none), then one native-order float per element.
  void saveAsPFM(std::ostream& os, int headerKind) const;
  void savePFM(const char* name) const;
  // Reads a PF file of this plane's size into its existing storage.
  void loadPFM(const char* name);

 private:
  template <class U>
  friend class ImageLayer;

  // A deep copy as a plane: fresh storage of the same size and values. A plane that no longer
  // holds the elements of its size (destroy() on a sole owner) fails the element access's check.
  Layer copy() const {
    Layer twin;
    twin.Base::operator=(this->clone());
    return twin;
  }
  template <class F>
  Layer map(F f) const {
    Layer r = copy();
    T* e = *r;
    for (int i = 0; i < this->size(); ++i) e[i] = f(e[i]);
    return r;
  }
  template <class F>
  Layer combine(const Layer& b, F f) const {
    Layer r = copy();
    T* e = *r;
    for (int i = 0; i < this->size(); ++i) e[i] = f(e[i], b[i]);
    return r;
  }
  // Copies the values of a plane of the same width and height into this plane's storage.
  void takeValues(const Layer& from);
  // The size of a w by h plane holding `elements` elements once grown by the bands, after every
  // check that makeBorder makes of such a request.
  static vZ2 borderedSize(long long w, long long h, int elements, int left, int right, int top, int bottom, int mode);
};

// The byte plane of the converter's value for every element of src, in fresh storage.
Layer<unsigned char> convertLayer(const Layer<float>& src, Conv& cnv);

class ImlImage {
 public:
  virtual ~ImlImage() {}
  virtual void loadPGM(const char* name) = 0;
  virtual void loadPPM(const char* name) = 0;
  virtual void loadPFM(const char* name) = 0;
  virtual void savePGM(const char* name) = 0;
  virtual void savePPM(const char* name) = 0;
  virtual void savePFM(const char* name) = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual int layers() const = 0;
  virtual int operator!() const = 0;  // the layer count, not an emptiness test
  virtual int size() const = 0;
  virtual std::string pixel(int x, int y) = 0;
};

template <class T>
class ImageLayer : public ImlImage {
 public:
  class Iterator;

  ImageLayer() : layer(nullptr), layerCount(0) {}
  ImageLayer(const ImageLayer& source) : ImageLayer() { shareList(source.layer, !source); }
  // n layers of w by h pixels, values not initialised.
  ImageLayer(int w, int h, int n) : ImageLayer() {
    Layer<T>* to = room(n);
    for (int i = 0; i < n; ++i) new (&to[i]) Layer<T>();
    layer = to;
    layerCount = n;
    for (int i = 0; i < n; ++i) layer[i].alloc(w, h);
  }
  ~ImageLayer() override { dropList(); }

  // Shares the source's layers and returns a (sharing) copy of this image. A failure to get the
  // new handle list ("memory fault") leaves the image as it was.
  ImageLayer operator=(const ImageLayer& source) {
    if (&source != this) replaceList(source.layer, !source);
    return *this;
  }

  void loadPGM(const char* name) override;
  void loadPPM(const char* name) override;
  void loadPFM(const char* name) override;
  void savePGM(const char* name) override {
    CnvEpp cnv;
    savePGM(name, cnv);
  }
  void savePPM(const char* name) override {
    CnvEpp cnv;
    savePPM(name, cnv);
  }
  void savePFM(const char* name) override;
  void savePGM(const char* name, Conv& cnv) const;
  void savePPM(const char* name, Conv& cnv) const;
  // One layer as it is, several layers interleaved pixel by pixel into one plane n times as wide.
  void saveAsPNM(std::ostream& os, int headerKind, Conv& cnv) const;

  int width() const override { return layerCount > 0 ? layer[0].width() : 0; }
  int height() const override { return layerCount > 0 ? layer[0].height() : 0; }
  int layers() const override { return layerCount; }
  int operator!() const override { return layerCount; }
  int size() const override { return layerCount > 0 ? layer[0].size() : 0; }
  std::string pixel(int x, int y) override { return LPixel<T>(this, x, y); }

  Layer<T>& operator[](int l) {
    assume(l >= 0 && l < layerCount, "layer out of range");
    return layer[l];
  }
  Layer<T> operator[](int l) const {
    assume(l >= 0 && l < layerCount, "layer out of range");
    return layer[l];
  }
  Layer<T> getLayer(int l) const {
    assume(l >= 0 && l < layerCount, "layer out of range");
    return layer[l];
  }

  LPixel<T> operator()(int i) const {
    assume(i >= 0 && i < size(), "out of range");
    return LPixel<T>(this, i);
  }
  LPixel<T> operator()(int x, int y) const { return LPixel<T>(this, x, y); }
  T operator()(int x, int y, int l) const {
    assume(y >= 0 && y < height() && x >= 0 && x < width() && l >= 0 && l < layerCount, "pixel or layer out of range");
    return layer[l][x + y * width()];
  }
  T& operator()(int x, int y, int l) {
    assume(y >= 0 && y < height() && x >= 0 && x < width() && l >= 0 && l < layerCount, "pixel or layer out of range");
    return layer[l][x + y * width()];
  }

  bool valid(int i) const { return i >= 0 && i < size(); }
  bool valid(int x, int y) const { return y >= 0 && y < height() && x >= 0 && x < width(); }
  bool valid(int x, int y, int l) const { return valid(x, y) && l >= 0 && l < layerCount; }

  // The neighbour of pixel pos named by the neighbourhood's cursor: pixel pos + dx + dy * width().
  LPixel<T> get(int pos, const Neighbour& n) const;
  // Whether that neighbour lies inside the image on both axes (never for a pos outside it).
  bool valid(int pos, const Neighbour& n) const;

  // Grows every layer by border bands (see Layer<T>::makeBorder); returns a sharing copy.
  ImageLayer makeBorder(int left, int right, int top, int bottom, int mode);

  // Layer management: each changes the image in place and returns a sharing copy of it. Each
  // makes all its checks (and, for alloc and crop, all its new layers) before the first layer
  // changes, so a failed call leaves every layer as it was.
  //
  // What becomes of a reference to one of the image's layers (operator[]) across a call:
  // - alloc, crop, makeBorder and swap keep the image's list of layers: the reference still names
  //   the image's layer at that place (after swap, the layer moved there).
  // - addLayer, the assignment and the readers (loadPGM, loadPPM, loadPFM) put a new list in place
  //   of the old one: every reference taken before dangles.
  // - remove and extract move the layers behind i down one place and release the last slot:
  //   from place i on, a reference names another layer, and one to the last place dangles (as
  //   every reference does once the only layer is gone).
  //
  // What alloc, crop and makeBorder do to a layer's storage, and so to the copies of the layer
  // and to the other images that share it:
  // - alloc and crop give each layer new storage of its own; copies and other sharers keep the old
  //   storage with its size and values.
  // - makeBorder grows each layer's storage in place (Layer<T>::makeBorder); copies and other
  //   sharers see the new size and values. A plane's own alloc and free act in place too.
  // After any of the three, an array iterator on the layer must be placed again (moveTopLeft,
  // moveBottomRight, reset, moveTo) before it reads: the buffer may have moved.
  ImageLayer addLayer(const Layer<T>& newLayer);
  ImageLayer alloc(int w, int h);
  ImageLayer crop(int x, int y, int w, int h);
  Layer<T> extract(int i);
  ImageLayer remove(int i);
  ImageLayer swap(int a, int b);

 protected:
  Layer<T>* layer;  // the layer handles, layer[0] .. layer[layerCount - 1]; null without layers
  int layerCount;

 private:
  friend class LPixel<T>;

  const Layer<T>& layerAt(int l) const { return layer[l]; }
  // Every layer has layer 0's width, height and element count: what the image-wide loops that
  // walk all layers with one pixel count rely on (a layer resized through operator[] breaks it).
  bool layersAgree() const {
    for (int l = 1; l < layerCount; ++l)
      if (!layer[l].sameSize(layer[0]) || layer[l].size() != layer[0].size()) return false;
    return true;
  }
  // Room for n handles, none constructed yet: a block of the heap, null for no handle.
  Layer<T>* room(int n) {
    if (n == 0) return nullptr;
    void* block = n > 0 ? ::operator new(static_cast<std::size_t>(n) * sizeof(Layer<T>), std::nothrow) : nullptr;
    assume(block != nullptr, "memory fault");
    return static_cast<Layer<T>*>(block);
  }
  // Releases every handle, the last first, then the list.
  void dropList() {
    for (int i = layerCount - 1; i >= 0; --i) layer[i].~Layer<T>();
    ::operator delete(layer);
    layer = nullptr;
    layerCount = 0;
  }
  // A new list of n handles sharing the storage of from[0 .. n-1]; the old list must be dropped.
  void shareList(const Layer<T>* from, int n) {
    Layer<T>* to = room(n);
    for (int i = 0; i < n; ++i) new (&to[i]) Layer<T>(from[i]);
    layer = to;
    layerCount = n;
  }
  // Replaces every layer by make(layer), in the image's own list: all the new layers are made
  // aside first, so a make that fails leaves the image as it was; then each is handed into its
  // slot by handle assignment, which cannot fail. The list itself stays, so a reference to one of
  // its layers still names that layer.
  template <class Make>
  void remakeLayers(Make make) {
    ImageLayer made;  // what was made, released by its destructor if a make fails
    made.layer = room(layerCount);
    for (; made.layerCount < layerCount; ++made.layerCount)
      new (&made.layer[made.layerCount]) Layer<T>(make(layer[made.layerCount]));
    // Each assignment drops the slot's share of its old storage; made's destructor then drops
    // its own shares of the new layers, which the image keeps.
    for (int i = 0; i < layerCount; ++i) layer[i] = made.layer[i];
  }
  // Replaces the list by one sharing from[0 .. n-1]. The new list is had before the old one is
  // released, so a failure leaves the image as it was.
  void replaceList(const Layer<T>* from, int n) {
    Layer<T>* to = room(n);
    for (int i = 0; i < n; ++i) new (&to[i]) Layer<T>(from[i]);
    dropList();
    layer = to;
    layerCount = n;
  }
};

// A row-major cursor over the pixels of an image. It holds its own copy of the image (the layers
// shared), so it keeps the pixels alive and stays usable after the image it was built from is gone.
// Positions: 0 .. size - 1 a pixel, size past the end, below 0 before the start. Only the upper
// side is tested: a position before the start counts as valid.
template <class T>
class ImageLayer<T>::Iterator {
 public:
  explicit Iterator(const ImageLayer<T>& source) : image(source), index(0) {}
  Iterator(const Iterator& other) = default;
  Iterator& operator=(const Iterator& other) = default;

  // The handle points into this iterator's own copy of the image.
  LPixel<T> get() const {
    assume(index < image.size(), "Iterator : out of range");
    return LPixel<T>(&image, index);
  }

  Iterator& operator++() {
    assume(index < image.size(), "Iterator : out of range");
    ++index;
    return *this;
  }
  Iterator operator++(int) {
    assume(index < image.size(), "Iterator : out of range");
    Iterator before(*this);
    ++index;
    return before;
  }
  Iterator& operator--() {
    assume(index < image.size(), "Iterator : out of range");
    --index;
    return *this;
  }
  Iterator operator--(int) {
    assume(index < image.size(), "Iterator : out of range");
    Iterator before(*this);
    --index;
    return before;
  }

  explicit operator bool() const { return index < image.size(); }
  bool operator<(int n) const { return index < n; }

  // One-step moves return false at the border and leave the position as it was. On an image
  // without pixels (reached before the start by moveBottomRight) there is nowhere to go.
  bool moveRight() {
    assume(index < image.size(), "Iterator : out of range");
    if (image.size() == 0 || column() + 1 >= image.width()) return false;
    index += 1;
    return true;
  }
  bool moveLeft() {
    assume(index < image.size(), "Iterator : out of range");
    if (image.size() == 0 || column() - 1 < 0) return false;
    index -= 1;
    return true;
  }
  bool moveUp() {
    assume(index < image.size(), "Iterator : out of range");
    if (image.size() == 0 || row() - 1 < 0) return false;
    index -= image.width();
    return true;
  }
  bool moveDown() {
    assume(index < image.size(), "Iterator : out of range");
    if (image.size() == 0 || row() + 1 >= image.height()) return false;
    index += image.width();
    return true;
  }
  // Jumps raise "Iterator : out of range" for a target outside the image and then change nothing.
  void move(int dx, int dy) {
    const long long c = column() + static_cast<long long>(dx);
    const long long r = row() + static_cast<long long>(dy);
    assume(r >= 0 && r < image.height() && c >= 0 && c < image.width(), "Iterator : out of range");
    index = static_cast<int>(c + r * image.width());
  }
  void moveTo(int x, int y) {
    assume(y >= 0 && y < image.height() && x >= 0 && x < image.width(), "Iterator : out of range");
    index = x + y * image.width();
  }
  void moveTopLeft() { index = 0; }
  void moveBottomRight() { index = image.size() - 1; }
  void reset() { index = 0; }

  // Remainder and quotient of the position by the width, truncating toward zero; 0 without columns.
  int column() const { return image.width() > 0 ? index % image.width() : 0; }
  int row() const { return image.width() > 0 ? index / image.width() : 0; }
  int position() const { return index; }

 protected:
  ImageLayer<T> image;  // a copy of the walked image, its layers shared
  int index;            // the current position
};

// ---------------------------------------------------------------------------------------------
// Layer management

template <class T>
ImageLayer<T> ImageLayer<T>::addLayer(const Layer<T>& newLayer) {
  assume(layerCount == 0 || (newLayer.width() == width() && newLayer.height() == height()), "incorrect layer dimension");
  // The longer list takes every share, newLayer's included (it may be one of this image's own
  // layers), before the old list is released.
  Layer<T>* to = room(layerCount + 1);
  for (int i = 0; i < layerCount; ++i) new (&to[i]) Layer<T>(layer[i]);
  new (&to[layerCount]) Layer<T>(newLayer);
  const int n = layerCount + 1;
  dropList();
  layer = to;
  layerCount = n;
  return *this;
}

// Every layer gets storage of its own holding its leading min(old, new) values, as a plane's
// resize keeps them; others that shared a layer keep theirs untouched. All the new layers are had
// before the first is replaced, so a failure leaves every layer as it was.
template <class T>
ImageLayer<T> ImageLayer<T>::alloc(int w, int h) {
  remakeLayers([&](const Layer<T>& old) {
    Layer<T> resized(w, h);
    const int kept = old.size() < resized.size() ? old.size() : resized.size();
    if (kept > 0) std::memcpy(*resized, *old, static_cast<std::size_t>(kept) * sizeof(T));
    return resized;
  });
  return *this;
}

// Every layer is cut before the first is replaced: a rectangle that does not fit, or a layer
// without its elements, leaves every layer as it was.
template <class T>
ImageLayer<T> ImageLayer<T>::crop(int x, int y, int w, int h) {
  remakeLayers([&](const Layer<T>& old) { return old.crop(x, y, w, h); });
  return *this;
}

template <class T>
Layer<T> ImageLayer<T>::extract(int i) {
  Layer<T> taken = getLayer(i);
  remove(i);
  return taken;
}

// The layers behind i move down one place. The dropped slot is released at once.
template <class T>
ImageLayer<T> ImageLayer<T>::remove(int i) {
  assume(i >= 0 && i < layerCount, "layer out of range");
  --layerCount;
  for (int j = i; j < layerCount; ++j) layer[j] = layer[j + 1];
  layer[layerCount].~Layer<T>();
  if (layerCount == 0) {
    ::operator delete(layer);
    layer = nullptr;
  }
  return *this;
}

template <class T>
ImageLayer<T> ImageLayer<T>::swap(int a, int b) {
  assume(a >= 0 && a < layerCount && b >= 0 && b < layerCount, "layer out of range");
  Layer<T> held(layer[a]);
  layer[a] = layer[b];
  layer[b] = held;
  return *this;
}

// ---------------------------------------------------------------------------------------------
// Neighbour access

namespace neighbouraccess {
// Whether pixel pos of a w by h grid, moved by the entry, stays inside it; never for a pos outside.
inline bool inside(int pos, vZ2 e, int w, int h) {
  return pos >= 0 && pos < static_cast<long long>(w) * h && grid::insideMoved(pos, e.x, e.y, w, h);
}
// pos + dx + dy * w, computed in 64 bits so that it never wraps.
inline long long shifted(int pos, vZ2 e, int w) {
  return pos + static_cast<long long>(e.x) + static_cast<long long>(e.y) * w;
}
}  // namespace neighbouraccess

template <class T>
T& Layer<T>::get(int pos, const Neighbour& n) {
  const long long p = neighbouraccess::shifted(pos, n[n.current], this->width());
  assume(p >= 0 && p < this->size(), "Neighbour out of range");
  return (*this)[static_cast<int>(p)];
}

template <class T>
bool Layer<T>::valid(int pos, const Neighbour& n) const {
  return neighbouraccess::inside(pos, n[n.current], this->width(), this->height());
}

template <class T>
LPixel<T> ImageLayer<T>::get(int pos, const Neighbour& n) const {
  const long long p = neighbouraccess::shifted(pos, n[n.current], width());
  assume(p >= 0 && p < size(), "Neighbour out of range");
  return LPixel<T>(this, static_cast<int>(p));
}

template <class T>
bool ImageLayer<T>::valid(int pos, const Neighbour& n) const {
  assume(layerCount >= 1, "layer out of range");
  return neighbouraccess::inside(pos, n[n.current], layer[0].width(), layer[0].height());
}

// ---------------------------------------------------------------------------------------------
// Border extension
//
// The plane grows to W = left + w + right by H = top + h + bottom, its old rows moved into the
// image area; then every band element takes the value of the image-area element its column and
// row map to (mirror, periodic, replicate, symmetric), or 0 (zero). Corners map on both axes.
//
//          left    w    right
//   top    . . | . . . | . .
//     h    . . | a b c | . .
//   bottom . . | . . . | . .

template <class T>
vZ2 Layer<T>::borderedSize(long long w, long long h, int elements, int left, int right, int top, int bottom, int mode) {
  assume(elements != 0, "empty layer");
  assume(left >= 0 && right >= 0 && top >= 0 && bottom >= 0, "negative border width");
  const long long grownW = w + left + right;
  const long long grownH = h + top + bottom;
  assume(grownW <= INT_MAX && grownH <= INT_MAX && grownW * grownH <= INT_MAX, "border too large");
  assume(mode >= bordermode::mirror && mode <= bordermode::symmetric, "operator unknown");
  const vZ2 grown(static_cast<int>(grownW), static_cast<int>(grownH));
  (void)Base::checkedCount(grown.x, grown.y);  // the byte size, as the growth's alloc tests it
  return grown;
}

// Every check comes before the growth, so a refused call leaves the plane as it was.
template <class T>
void Layer<T>::makeBorder(int left, int right, int top, int bottom, int mode) {
  const int w = this->width(), h = this->height();
  const vZ2 grown = borderedSize(w, h, this->size(), left, right, top, bottom, mode);
  const int W = grown.x, H = grown.y;
  this->alloc(W, H);
  T* e = **this;
  // The last row first: every destination lies at or after its source and after the rows that
  // are still to move.
  for (int j = h - 1; j >= 0; --j)
    std::memmove(e + static_cast<long long>(top + j) * W + left, e + static_cast<long long>(j) * w, sizeof(T) * w);
  long long (*map)(long long, long long) = nullptr;  // stays null for zero
  switch (mode) {
    case bordermode::mirror: map = borderaxis::mirror; break;
    case bordermode::periodic: map = borderaxis::periodic; break;
    case bordermode::replicate: map = borderaxis::replicate; break;
    case bordermode::symmetric: map = borderaxis::symmetric; break;
    default: break;
  }
  // The side bands of the image-area rows, then whole band rows copied from the rows they map to.
  for (int y = top; y < top + h; ++y) {
    T* row = e + static_cast<long long>(y) * W;
    for (int x = 0; x < W; ++x) {
      if (x == left) x = left + w;
      if (x >= W) break;
      row[x] = map ? row[left + map(x - left, w)] : T(0);
    }
  }
  for (int y = 0; y < H; ++y) {
    if (y == top) y = top + h;
    if (y >= H) break;
    T* row = e + static_cast<long long>(y) * W;
    if (map) std::memcpy(row, e + (top + map(y - top, h)) * W, sizeof(T) * W);
    else std::memset(row, 0, sizeof(T) * W);
  }
}

// Every layer's request is checked before the first layer grows, so a refused call changes no
// layer. A storage that several of the image's handles hold grows once per handle, each time from
// the size the growth before gave it, and is checked so.
template <class T>
ImageLayer<T> ImageLayer<T>::makeBorder(int left, int right, int top, int bottom, int mode) {
  assume(layerCount != 0, "No layer");
  std::vector<vZ2> grown(static_cast<std::size_t>(layerCount), vZ2(0, 0));
  for (int i = 0; i < layerCount; ++i) {
    const Layer<T>& l = layer[i];
    vZ2 before(l.width(), l.height());
    int elements = l.size();
    for (int j = i - 1; j >= 0; --j)
      if (layer[j] == l) {  // the same buffer: the layers before are known not to be empty
        before = grown[j];
        elements = before.x * before.y;
        break;
      }
    grown[i] = Layer<T>::borderedSize(before.x, before.y, elements, left, right, top, bottom, mode);
  }
  for (int i = 0; i < layerCount; ++i) layer[i].makeBorder(left, right, top, bottom, mode);
  return *this;
}

// ---------------------------------------------------------------------------------------------
// Image files: one reader and one writer per file kind. The readers report the first fault they
// meet and the public members turn it into their own checks, so that every message and its
// exception stay those of the member. A reader reads the whole raster into fresh planes before a
// member adopts them or copies them in: a failed read leaves images and planes as they were.
//
// PGM (P5) and PPM (P6) files:
//
//   P5\n  <width> <height>\n  255\n  <width * height bytes, row-major>
//   P6\n  <width> <height>\n  255\n  <width * height * 3 bytes: R G B of each pixel>
//
// Readers: the magic line must be exactly "P5" or "P6"; whole lines beginning with '#' are skipped
// before the size line and before the maxval line; the raster starts right after the maxval line.
//
// PF float files, the library's own format (not the published Portable Float Map):
//
//   PF\n  <width> <height>\n  255\n  <width * height native-order 32-bit floats, row-major>
//
// Readers: the first white-space-delimited token must be "PF"; width, height and a third number
// follow anywhere after white space; exactly one byte after the third number is skipped.

namespace imagefile {

// The one PNM reader: a P5 file (one channel) or a P6 file (three channels) into `channels` fresh
// planes. `expected`, when given, is the plane whose size the file must have; then a size of 0
// is accepted. The planes hold the file's raster only when the result is Fault::none.
template <class T>
Fault readPnm(const char* name, int channels, const Layer<T>* expected, Layer<T>* planes) {
  std::ifstream in(name, std::ios::in | std::ios::binary);
  if (!in.is_open()) return Fault::notFound;
  const PnmHeader header = readPnmHeader(in);
  if (!header.isMagic(channels == 1 ? "P5" : "P6")) return Fault::notMagic;
  if (!header.fits(channels) || (expected == nullptr && header.pixels() == 0)) return Fault::noSize;
  if (expected != nullptr && (header.width != expected->width() || header.height != expected->height()))
    return Fault::otherSize;
  if (header.wideSamples) return Fault::wideSamples;
  // Checked before anything is allocated: a file cannot make the reader take more than it holds.
  if (!holds(in, channels * header.pixels())) return Fault::truncated;
  T* to[3];
  for (int c = 0; c < channels; ++c) to[c] = planes[c].alloc(header.width, header.height);
  return readBytes(in, to, channels, header.pixels()) ? Fault::none : Fault::truncated;
}

// The one PF reader: the file's samples into a fresh plane, as the PNM reader does.
template <class T>
Fault readPf(const char* name, const Layer<T>* expected, Layer<T>& plane) {
  std::ifstream in(name, std::ios::in | std::ios::binary);
  if (!in.is_open()) return Fault::notFound;
  const PfHeader header = readPfHeader(in);
  if (!header.magic) return Fault::notMagic;
  if (!header.sized) return Fault::noSize;
  if (expected != nullptr && (header.width != expected->width() || header.height != expected->height()))
    return Fault::otherSize;
  if (!holds(in, 4 * header.pixels())) return Fault::truncated;
  plane.alloc(header.width, header.height);
  return readFloats(in, *plane, header.pixels()) ? Fault::none : Fault::truncated;
}

// The one file opener of the writers: opens the named file for writing only (see outfile.h),
// runs write on it and closes it.
template <class Write>
Written writeFile(const char* name, Write write) {
  OutFile out(name);
  if (!out.isOpen()) return Written::notOpened;
  write(out);
  out.close();
  return out.good() ? Written::done : Written::failed;
}

}  // namespace imagefile

template <class T>
void Layer<T>::takeValues(const Layer& from) {
  if (from.size() == 0) return;
  // The last element through the checked access first: a plane that kept its width and height
  // without storage is refused before anything is written.
  (void)(*this)[from.size() - 1];
  std::memcpy(**this, *from, static_cast<std::size_t>(from.size()) * sizeof(T));
}

template <class T>
void ImageLayer<T>::loadPGM(const char* name) {
  using imagefile::Fault;
  Layer<T> plane;
  const Fault fault = imagefile::readPnm<T>(name, 1, nullptr, &plane);
  assumeFile(fault != Fault::notFound, "loadGM : filename not found");
  assumeFile(fault != Fault::notMagic, "not a PGM image");
  assumeFile(fault != Fault::noSize, "Unable to read size information");
  assumeFile(fault != Fault::wideSamples, "loadPGM : 16-bit samples not supported");
  assumeFile(fault != Fault::truncated, "loadPGM : raster is truncated");
  replaceList(&plane, 1);
}

template <class T>
void ImageLayer<T>::loadPPM(const char* name) {
  using imagefile::Fault;
  Layer<T> planes[3];
  const Fault fault = imagefile::readPnm<T>(name, 3, nullptr, planes);
  assumeFile(fault != Fault::notFound, "loadPPM : filename not found");
  assumeFile(fault != Fault::notMagic, "not a PPM image");
  assume(fault != Fault::noSize, "Unable to read size information");
  assumeFile(fault != Fault::wideSamples, "loadPPM : 16-bit samples not supported");
  assumeFile(fault != Fault::truncated, "loadPPM : raster is truncated");
  replaceList(planes, 3);
}

template <class T>
void Layer<T>::loadPGM(const char* name) {
  using imagefile::Fault;
  Layer plane;
  const Fault fault = imagefile::readPnm<T>(name, 1, this, &plane);
  assumeFile(fault != Fault::notFound, "loadPGM : filename not found");
  assumeFile(fault != Fault::notMagic, "not a PGM image");
  assumeFile(fault != Fault::noSize, "Unable to read size information");
  assume(fault != Fault::otherSize, "source have not same size");
  assumeFile(fault != Fault::wideSamples, "loadPGM : 16-bit samples not supported");
  assumeFile(fault != Fault::truncated, "loadPGM : raster is truncated");
  takeValues(plane);
}

template <class T>
void Layer<T>::saveAsPNM(std::ostream& os, int headerKind, Conv& cnv) const {
  const T* plane = **this;
  imagefile::writePnm(os, headerKind, this->width(), this->height(), &plane, 1, this->size(), cnv);
}

template <class T>
void Layer<T>::saveAsRaw(std::ostream& os) const {
  os.write(reinterpret_cast<const char*>(**this), static_cast<std::streamsize>(this->size()) * sizeof(T));
}

template <class T>
void Layer<T>::savePGM(const char* name, Conv& cnv) const {
  using imagefile::Written;
  assumeFile(**this != nullptr, "unable to save, Layer is empty");
  const Written written = imagefile::writeFile(name, [&](std::ostream& os) { saveAsPNM(os, 2, cnv); });
  assumeFile(written != Written::notOpened, "savePGM : can't open file for writing");
  assumeFile(written != Written::failed, "savePGM : write error");
}

// The layers go out as one plane n times as wide, each pixel's samples side by side, layer 0 first.
template <class T>
void ImageLayer<T>::saveAsPNM(std::ostream& os, int headerKind, Conv& cnv) const {
  const int n = layerCount;
  if (n == 1) layer[0].saveAsPNM(os, headerKind, cnv);
  if (n < 2) return;
  assume(layersAgree(), "incorrect layer dimension");
  // The samples are as many as a plane n times as wide holds, and must fit one.
  const int wide = grid::narrow(static_cast<long long>(width()) * n);
  (void)Layer<T>::checkedCount(wide, height());
  std::vector<const T*> planes(static_cast<std::size_t>(n));
  for (int l = 0; l < n; ++l) planes[l] = *layer[l];
  imagefile::writePnm(os, headerKind, wide, height(), planes.data(), n, size(), cnv);
}

template <class T>
void ImageLayer<T>::savePGM(const char* name, Conv& cnv) const {
  assumeFile(layerCount == 1, "unable to save, ImageLayer must have 1 layer");
  (*this)[0].savePGM(name, cnv);
}

template <class T>
void ImageLayer<T>::savePPM(const char* name, Conv& cnv) const {
  using imagefile::Written;
  assumeFile(layerCount == 3, "unable to save, ImageLayer must have 3 layers");
  assume(layersAgree(), "incorrect layer dimension");
  const Written written = imagefile::writeFile(name, [&](std::ostream& os) { saveAsPNM(os, 1, cnv); });
  assumeFile(written != Written::notOpened, "savePPM : can't open file for writing");
  assumeFile(written != Written::failed, "savePPM : write error");
}

template <class T>
void Layer<T>::saveAsPFM(std::ostream& os, int headerKind) const {
  imagefile::writePf(os, headerKind, this->width(), this->height(), **this, this->size());
}

template <class T>
void Layer<T>::savePFM(const char* name) const {
  using imagefile::Written;
  assumeFile(**this != nullptr, "unable to save, Layer is empty");
  const Written written = imagefile::writeFile(name, [&](std::ostream& os) { saveAsPFM(os, 3); });
  assumeFile(written != Written::notOpened, "savePFM : can't open file for writing");
  assumeFile(written != Written::failed, "savePFM : write error");
}

template <class T>
void ImageLayer<T>::savePFM(const char* name) {
  assumeFile(layerCount == 1, "unable to save, ImageLayer must have 1 layer");
  (*this)[0].savePFM(name);
}

template <class T>
void ImageLayer<T>::loadPFM(const char* name) {
  using imagefile::Fault;
  Layer<T> plane;
  const Fault fault = imagefile::readPf<T>(name, nullptr, plane);
  assumeFile(fault != Fault::notFound, "loadPFM : filename not found");
  assumeFile(fault != Fault::notMagic, "not a PFM image");
  assumeFile(fault != Fault::noSize, "Unable to read size information");
  assumeFile(fault != Fault::truncated, "loadPFM : raster is truncated");
  replaceList(&plane, 1);
}

template <class T>
void Layer<T>::loadPFM(const char* name) {
  using imagefile::Fault;
  Layer plane;
  const Fault fault = imagefile::readPf<T>(name, this, plane);
  assumeFile(fault != Fault::notFound, "loadPFM : filename not found");
  assumeFile(fault != Fault::notMagic, "not a PFM image");
  assumeFile(fault != Fault::noSize, "Unable to read size information");
  assume(fault != Fault::otherSize, "source have not same size");
  assumeFile(fault != Fault::truncated, "loadPFM : raster is truncated");
  takeValues(plane);
}

#endif
