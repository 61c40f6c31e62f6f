/*
 * Helpers shared by the difference operators: a check that two images have one size, flat index
 * offsets for a neighbourhood, a progress figure, and the mean of a layer as a percentage of 255.
 */
#include "dif.h"

#include <climits>

#include "conv.h"

void requireSameSize(const ImageLayer<unsigned char>& ref, const ImageLayer<unsigned char>& cmp) {
  assume(ref.width() == cmp.width() && ref.height() == cmp.height(), "images of different sizes");
}

void fillOffsets(Neighbour& neighbourhood, int width) {
  Array<int> table(neighbourhood.size());
  for (int k = neighbourhood.size() - 1; k >= 0; --k) {
    const vZ2 e = neighbourhood[k];
    // The product is taken in long long and then clamped to int: a neighbour (-1, 2) on width 100
    // gives 2 * 100 - 1 = 199.
    const long long offset = static_cast<long long>(width) * e.y + e.x;
    table[k] = offset > INT_MAX ? INT_MAX : offset < INT_MIN ? INT_MIN : static_cast<int>(offset);
  }
  neighbourhood.offsets = table;
}

void printProgress(int remaining, int n) {
  // Prints only when remaining is a multiple of 2048.
  if ((remaining & 2047) != 0) return;
  std::cout << (static_cast<long long>(n) - remaining) * 100 / n << "%\r" << std::flush;
}

double quality(Layer<unsigned char>& layer) {
  long double sum = 0;
  const unsigned char* e = *layer;
  for (int i = 0; i < layer.size(); ++i) sum += e[i];
  return static_cast<double>(sum / (static_cast<long double>(layer.size()) * 255) * 100.0L);
}

double quality(Layer<float>& layer) {
  long double sum = 0;
  const float* e = *layer;
  for (int i = 0; i < layer.size(); ++i) sum += bytevalue::saturate(e[i]);
  return static_cast<double>(sum / (static_cast<long double>(layer.size()) * 255) * 100.0L);
}
