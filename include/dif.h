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
#include "neighbourwalk.h"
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

// The same frame on the shared row walk (neighbourwalk.h): the kernel reads the planes through raw
// pointers, P::size pixels at a time in the middle of each row. The progress figures come out
// as walkPixels prints them, and the cursor is left past the last entry as the per-pixel loops
// leave it.
template <class Pack, class Kernel>
void walkRows(const char* name, ImageLayer<float>& resultImage, Neighbour& neighbourhood, Kernel& kernel) {
  const std::clock_t start = std::clock();
  std::cout << name << std::endl;
  const int w = resultImage.width(), h = resultImage.height(), n = resultImage.size();
  Layer<float> work(w, h);
  fillOffsets(neighbourhood, w);
  // Figures stand before the pixels p with n - 1 - p a multiple of 2048.
  int nextFigure = n > 0 ? (n - 1) % 2048 : 0;
  walkNeighbourhood<Pack>(neighbourhood, w, h, *work, kernel, [&](int end) {
    for (; nextFigure < end; nextFigure += 2048) printProgress(n - 1 - nextFigure, n);
  });
  neighbourhood.current = neighbourhood.size();
  resultImage[0] = work;
  printDone(start);
}

// Whether the row walk may read both converted images through raw pointers: each has three layers
// of the result's width and height. Any other pair goes through the iterators pixel by pixel.
bool sameGrid(const ImageLayer<float>& result, const ImageLayer<float>& a, const ImageLayer<float>& b);

// A plane that the row walk reads through raw pointers must hold every pixel of the w by h grid
// that a neighbour can reach. One that holds fewer (images of different sizes, which the driver
// never passes) fails the bounds check that the first read beyond it would fail.
void requirePixels(const Array<float>& plane, const Neighbour& neighbourhood, int w, int h);

// The mean byte of the layer as a percentage of 255.
double quality(Layer<unsigned char>& layer);
// The same for float elements, each taken as CnvEpp writes it.
double quality(Layer<float>& layer);

#endif
