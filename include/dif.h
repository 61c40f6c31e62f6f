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
  // Fills the operator's one-layer similarity image on the grid of the images it was made from:
  // layer 0 gets a map of their width and height, whatever a caller did to the storage that
  // copies of the result share.
  virtual void compute() = 0;
  // A copy of the similarity image, sharing its pixels.
  virtual ImageLayer<float> result() = 0;
  virtual ~dif() {}

 protected:
  const char* name = nullptr;  // the operator's description, printed as the heading of compute
};

// The first check of every operator's constructor, made before anything is converted or printed:
// the reference and the compared image have the same width and height ("images of different
// sizes", Error).
void requireSameSize(const ImageLayer<unsigned char>& ref, const ImageLayer<unsigned char>& cmp);

// The neighbourhood's linear offsets dx + dy * width, one per entry. An offset beyond the int
// range belongs to an entry that lies outside every image of that width; it is stored saturated.
void fillOffsets(Neighbour& neighbourhood, int width);

// Before each pixel whose count of pixels still to do (`remaining`) is a multiple of 2048:
// the percentage done, (n - remaining) * 100 / n, then "%\r" and a flush.
void printProgress(int remaining, int n);

// The pixel walk of the neighbourhood operators, on the shared row walk (neighbourwalk.h), over
// the w by h grid of the operator's own planes: the heading, the offsets table for width w, the
// kernel's values for every pixel in row-major order with the progress figures, the values
// becoming layer 0 of resultImage as a new w by h layer, and the "done (" line. The kernel reads
// its planes through raw pointers, P::size pixels at a time in the middle of each row: every
// plane it reads has that grid, as the operator's constructor made sure (requireSameSize).
//
// The grid comes from the planes, never from resultImage: copies of the result share its storage,
// and a caller may resize or grow that storage between two computes. The cursor is left past the
// last entry, as a loop over the entries leaves it.
template <class Pack, class Kernel>
void walkRows(const char* name, int w, int h, ImageLayer<float>& resultImage, Neighbour& neighbourhood, Kernel& kernel) {
  const std::clock_t start = std::clock();
  std::cout << name << std::endl;
  Layer<float> work(w, h);
  const int n = work.size();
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

// The mean byte of the layer as a percentage of 255.
double quality(Layer<unsigned char>& layer);
// The same for float elements, each taken as CnvSat writes it (below 0 and NaN as 0, above 255 as
// 255): the quality of an operator's result is the figure the tool prints for its written map.
double quality(Layer<float>& layer);

#endif
