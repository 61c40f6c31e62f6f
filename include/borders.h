// Border handling: the border modes, the mapping of a position outside a plane to the element
// that stands for it, and the border-aware layer and image with their neighbour-reaching iterators.
//
// Modes: mirror, periodic, replicate and symmetric map each coordinate into its axis (drawn in
// borderaxis.h); zero reads 0 outside (the mapping itself refuses it); none refuses outside
// positions; any other code leaves the position as it is.
#ifndef MIRDASK_BORDERS_H
#define MIRDASK_BORDERS_H

#include "borderaxis.h"
#include "imagelayer.h"
#include "neighbour.h"

class Border {
 public:
  using BorderMode = bordermode::BorderMode;
  static constexpr BorderMode none = bordermode::none, mirror = bordermode::mirror, periodic = bordermode::periodic,
                              replicate = bordermode::replicate, zero = bordermode::zero, symmetric = bordermode::symmetric;

  int mode = none;

  // The row-major index x' + w * y' of the element of a w by h plane that stands for (x, y).
  static int index(int mode, int x, int w, int y, int h) { return index(mode, static_cast<long long>(x), w, static_cast<long long>(y), h); }

  // The same for coordinates that may lie beyond the int range (a position moved by an offset).
  // A result beyond the int range comes back as -1, which no element access accepts.
  static int index(int mode, long long x, int w, long long y, int h) {
    if (grid::inside(x, y, w, h)) return static_cast<int>(x + static_cast<long long>(w) * y);
    switch (static_cast<unsigned>(mode)) {
      case none:
        assume(false, "Out of range");
        break;
      case zero:
        assume(false, "zero-ing border_op");
        break;
      case mirror:
      case periodic:
      case replicate:
      case symmetric:
        assume(w > 0 && h > 0, "Out of range");  // an axis without elements has nothing to map to
        x = mapAxis(mode, x, w);
        y = mapAxis(mode, y, h);
        break;
      default:
        break;
    }
    return grid::narrow(x + static_cast<long long>(w) * y);
  }

 private:
  // c mapped into [0, n) on an axis of n >= 1 elements.
  static long long mapAxis(int mode, long long c, long long n) {
    switch (mode) {
      case mirror: return borderaxis::mirror(c, n);
      case periodic: return borderaxis::periodic(c, n);
      case replicate: return borderaxis::replicate(c, n);
      default: return borderaxis::symmetric(c, n);
    }
  }
};

// An image plane whose access by position answers for positions outside it by its border mode.
// Access by linear index, and by (x, y) through the array's own operator, ignores the mode.
template <class T>
class LBorder : public Border, public Layer<T> {
 public:
  class Iterator;

  LBorder() {}
  explicit LBorder(const Layer<T>& l) : Layer<T>(l) {}
  LBorder(const LBorder& b) : Border(b), Layer<T>(b) {}
  explicit LBorder(int n) : Layer<T>(n) {}
  LBorder(int w, int h) : Layer<T>(w, h) {}
  ~LBorder() override {}

  LBorder& operator=(const LBorder& b) {
    mode = b.mode;
    Layer<T>::operator=(b);
    return *this;
  }

  using Layer<T>::operator();
  T& operator()(int i) override { return Layer<T>::operator()(i); }
  T operator()(int i) const override { return Layer<T>::operator()(i); }

  // The value standing for p; 0 outside the plane under `zero`.
  T operator()(vZ2 p) const {
    if (mode == zero && !inside(p.x, p.y)) return T(0);
    return (*this)[Border::index(mode, p.x, this->width(), p.y, this->height())];
  }
  // The element standing for p; refused outside the plane under `zero`.
  T& operator()(vZ2 p) { return at(p.x, p.y); }

 private:
  bool inside(long long x, long long y) const { return grid::inside(x, y, this->width(), this->height()); }
  T& at(long long x, long long y) {
    assume(mode != zero || inside(x, y), "zero-ing border_op out of range");
    return (*this)[Border::index(mode, x, this->width(), y, this->height())];
  }
};

// A cursor over a border-aware layer that also reaches the neighbours of its element: the guarded
// way get(n) maps an outside neighbour by the layer's mode (read when called); the fast way is
// valid(n), an inside test on both axes, then fastGet(n), a read at index + n.offsets[n.current].
template <class T>
class LBorder<T>::Iterator : public Array<T>::Iterator {
  using Base = typename Array<T>::Iterator;

 public:
  explicit Iterator(LBorder<T>& b) : Base(b) {}

  using Base::get;
  T get(const Neighbour& n) const {
    assume(this->element != nullptr, "Iterator : out of range");
    assume(n.current >= 0 && n.current < n.size(), "Neighbour : out of neighbourhood");
    return neighbour(n);
  }
  // Works from the position alone, so it answers past the end as well.
  T& get(const Neighbour& n) {
    assume(n.current >= 0 && n.current < n.size(), "Neighbour : out of neighbourhood");
    return neighbour(n);
  }

  // No border handling and no axis test: only after valid(n).
  T fastGet(const Neighbour& n) const { return (*this->array)[shifted(n)]; }
  T& fastGet(const Neighbour& n) { return (*this->array)[shifted(n)]; }

  // Whether the neighbour of entry n.current lies inside the layer on both axes.
  bool valid(const Neighbour& n) {
    const vZ2 e = n[n.current];
    return grid::insideMoved(this->index, e.x, e.y, this->array->width(), this->array->height());
  }

 private:
  LBorder<T>& layer() const { return static_cast<LBorder<T>&>(static_cast<Layer<T>&>(*this->array)); }
  int shifted(const Neighbour& n) const { return grid::narrow(this->index + static_cast<long long>(n.offsets[n.current])); }
  T& neighbour(const Neighbour& n) const {
    const vZ2 e = n[n.current];
    return layer().at(this->column() + static_cast<long long>(e.x), this->row() + static_cast<long long>(e.y));
  }
};

// A multi-layer image whose access by column and row maps positions outside it by its border mode.
// Access by linear index, and everything reached through ImageLayer<T>, ignores the mode.
template <class T>
class ImlBorder : public Border, public ImageLayer<T> {
 public:
  class Iterator;

  ImlBorder() {}
  explicit ImlBorder(const ImageLayer<T>& image) : ImageLayer<T>(image) {}
  ImlBorder(const ImlBorder& other) : Border(other), ImageLayer<T>(other) {}
  ImlBorder(int w, int h, int n) : ImageLayer<T>(w, h, n) {}
  ~ImlBorder() override {}

  // The layers first: a failure to get the new handle list leaves the mode as it was too.
  ImlBorder& operator=(const ImlBorder& other) {
    ImageLayer<T>::operator=(other);
    mode = other.mode;
    return *this;
  }

  using ImageLayer<T>::operator();
  LPixel<T> operator()(int x, int y) const {
    assume(mode != zero || inside(x, y), "zero-ing border_op out of range");
    return LPixel<T>(this, Border::index(mode, x, this->width(), y, this->height()));
  }
  T operator()(int x, int y, int l) const {
    assume(l >= 0 && l < this->layers(), "layer out of range");
    if (mode == zero && !inside(x, y)) return T(0);
    return this->layer[l][Border::index(mode, x, this->width(), y, this->height())];
  }
  T& operator()(int x, int y, int l) {
    assume(l >= 0 && l < this->layers(), "layer out of range");
    assume(mode != zero || inside(x, y), "zero-ing border_op out of range");
    return this->layer[l][Border::index(mode, x, this->width(), y, this->height())];
  }

 private:
  bool inside(int x, int y) const { return grid::inside(x, y, this->width(), this->height()); }
};

// A cursor over a border-aware image that also reaches the neighbours of its pixel. It copies the
// image's mode when built. Pixel handles point into the iterator's own copy of the image.
template <class T>
class ImlBorder<T>::Iterator : public ImageLayer<T>::Iterator {
  using Base = typename ImageLayer<T>::Iterator;

 public:
  explicit Iterator(ImlBorder<T>& b) : Base(b), mode(b.mode) {}

  using Base::get;
  // The neighbour of entry n.current, mapped into the image by the mode when it lies outside.
  LPixel<T> get(const Neighbour& n) {
    assume(this->index < this->image.size(), "Iterator : out of range");
    assume(n.current >= 0 && n.current < n.size(), "Neighbour : out of neighbourhood");
    const vZ2 e = n[n.current];
    const long long x = this->column() + static_cast<long long>(e.x);
    const long long y = this->row() + static_cast<long long>(e.y);
    return LPixel<T>(&this->image, Border::index(mode, x, this->image.width(), y, this->image.height()));
  }
  // No border handling and no axis test: only after valid(n).
  LPixel<T> fastGet(const Neighbour& n) {
    return LPixel<T>(&this->image, grid::narrow(this->index + static_cast<long long>(n.offsets[n.current])));
  }
  // Whether the neighbour of entry n.current lies inside the image on both axes.
  bool valid(const Neighbour& n) {
    const vZ2 e = n[n.current];
    return grid::insideMoved(this->index, e.x, e.y, this->image.width(), this->image.height());
  }

 private:
  int mode;
};

#endif
