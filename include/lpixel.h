// LPixel<T>: one pixel of an ImageLayer<T> across all its layers, the same linear position
// (x + y * width) in every layer. A two-word value that owns nothing; it is usable as long as the
// image object it points to lives.
#ifndef MIRDASK_LPIXEL_H
#define MIRDASK_LPIXEL_H

#include <sstream>
#include <string>
#include <type_traits>

#include "failure.h"

template <class T>
class Layer;
template <class T>
class ImageLayer;

template <class T>
class LPixel {
 public:
  // No check: the index is tested against a layer's element count at every layer access.
  LPixel(const ImageLayer<T>* image, int index) : image(image), index(index) {}
  LPixel(const ImageLayer<T>* image, int x, int y) : image(image), index(0) {
    assume(y >= 0 && y < image->height() && x >= 0 && x < image->width(), "lpixel out of range");
    index = x + y * image->width();
  }

  // The pixel's element in layer l; writes go to the layer's shared storage.
  T& operator[](int l) {
    assume(l >= 0 && l < !*image, "layer out of range");
    return const_cast<Layer<T>&>(image->layerAt(l))[index];
  }
  T operator[](int l) const {
    assume(l >= 0 && l < !*image, "layer out of range");
    return image->layerAt(l)[index];
  }

  // The number of layers of the image.
  int operator!() const { return !*image; }
  // Column and row of the position, truncating toward zero; 0 on an image without columns.
  int column() const { return image->width() > 0 ? index % image->width() : 0; }
  int row() const { return image->width() > 0 ? index / image->width() : 0; }
  int position() const { return index; }

  // "[v0,v1,...]" with the value of every layer in layer order, or "[<empty>]" without layers.
  // Bytes print as decimal numbers, floats as a default-formatted double.
  operator std::string() const {
    const int n = !*this;
    if (n <= 0) return "[<empty>]";
    std::ostringstream text;
    text << '[';
    for (int l = 0; l < n; ++l) {
      if constexpr (std::is_same_v<T, unsigned char>) text << static_cast<unsigned>((*this)[l]);
      else text << static_cast<double>((*this)[l]);
      text << (l < n - 1 ? ',' : ']');
    }
    return text.str();
  }

 private:
  const ImageLayer<T>* image;
  int index;
};

#endif
