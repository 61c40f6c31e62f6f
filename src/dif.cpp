#include "dif.h"

#include <climits>

#include "conv.h"

void fillOffsets(Neighbour& neighbourhood, int width) {
  Array<int> table(neighbourhood.size());
  for (int k = neighbourhood.size() - 1; k >= 0; --k) {
    const vZ2 e = neighbourhood[k];
    const long long offset = static_cast<long long>(width) * e.y + e.x;
    table[k] = offset > INT_MAX ? INT_MAX : offset < INT_MIN ? INT_MIN : static_cast<int>(offset);
  }
  neighbourhood.offsets = table;
}

bool sameGrid(const ImageLayer<float>& result, const ImageLayer<float>& a, const ImageLayer<float>& b) {
  for (const ImageLayer<float>* image : {&a, &b}) {
    if (image->layers() != 3) return false;
    for (int l = 0; l < 3; ++l) {
      const Layer<float> plane = (*image)[l];
      if (plane.width() != result.width() || plane.height() != result.height() || plane.size() != result.size())
        return false;
    }
  }
  return true;
}

void requirePixels(const Array<float>& plane, const Neighbour& neighbourhood, int w, int h) {
  // The furthest element any inside neighbour reaches: the bottom-right pixel moved by the entry,
  // or the last column or row where the entry points right or down.
  long long furthest = -1;
  for (int k = 0; k < neighbourhood.size(); ++k) {
    const vZ2 e = neighbourhood[k];
    if (e.x <= -w || e.x >= w || e.y <= -h || e.y >= h) continue;  // never inside
    const long long x = e.x < 0 ? w - 1 + e.x : w - 1, y = e.y < 0 ? h - 1 + e.y : h - 1;
    if (x + y * w > furthest) furthest = x + y * w;
  }
  if (furthest >= plane.size()) (void)plane[static_cast<int>(furthest)];
}

void printProgress(int remaining, int n) {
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
  CnvEpp asByte;
  long double sum = 0;
  const float* e = *layer;
  for (int i = 0; i < layer.size(); ++i) sum += asByte(e[i]);
  return static_cast<double>(sum / (static_cast<long double>(layer.size()) * 255) * 100.0L);
}
