// The difference operators' common frame: the abstract operator `dif`, the pixel walk that the
// neighbourhood operators share, and the quality figure of a similarity map.
//
// Every operator yields one similarity value per pixel on a scale up to 255, 255 meaning that
// the two images agree around the pixel.
#ifndef MIRDASK_DIF_H
#define MIRDASK_DIF_H

#include <ctime>
#include <iostream>

#include "imagelayer.h"
#include "neighbour.h"
#include "timing.h"

class dif {
 public:
  // Fills the operator's one-layer similarity image.
  virtual void compute() = 0;
  // A copy of the similarity image, sharing its pixels.
  virtual ImageLayer<float> result() = 0;
  virtual ~dif() {}

 protected:
  const char* name = nullptr;  // the operator's description, printed as the heading of compute
};

// The neighbourhood's linear offsets dx + dy * width, one per entry. An offset beyond the int
// range belongs to an entry that lies outside every image of that width; it is stored saturated.
void fillOffsets(Neighbour& neighbourhood, int width);

// Before each pixel whose count of pixels still to do (`remaining`) is a multiple of 2048:
// the percentage done, (n - remaining) * 100 / n, then "%\r" and a flush.
void printProgress(int remaining, int n);

// The pixel walk of the neighbourhood operators: the heading, the offsets table for the result's
// width, one call of pixelValue() per pixel in row-major order (it computes the value at the
// operator's iterators and advances them) with the progress figures, the values becoming layer 0
// of resultImage, and the "done (" line.
template <class PixelValue>
void walkPixels(const char* name, ImageLayer<float>& resultImage, Neighbour& neighbourhood, PixelValue pixelValue) {
  const std::clock_t start = std::clock();
  std::cout << name << std::endl;
  Layer<float> work(resultImage.width(), resultImage.height());
  Array<float>::Iterator out(work);
  const int n = resultImage.size();
  fillOffsets(neighbourhood, resultImage.width());
  for (int remaining = n - 1; remaining >= 0; --remaining) {
    printProgress(remaining, n);
    out.get() = pixelValue();
    ++out;
  }
  resultImage[0] = work;
  printDone(start);
}

// Widens [lo, hi] by v. A value replaces the minimum when it is smaller or unordered (a NaN on
// either side), the maximum likewise.
inline void widenRange(float v, float& lo, float& hi) {
  if (!(v >= lo)) lo = v;
  if (!(v <= hi)) hi = v;
}

// The mean byte of the layer as a percentage of 255.
double quality(Layer<unsigned char>& layer);
// The same for float elements, each taken as CnvEpp writes it.
double quality(Layer<float>& layer);

#endif
