// The pixel walk that the neighbourhood operators share: every pixel of a w by h grid in
// row-major order, each with the entries of its neighbourhood that lie inside the grid on both
// axes, in entry order, as linear offsets dx + dy * w. It hands the set of neighbours that the
// iterators' valid() would admit one by one, without testing any entry in the loop of a pixel.
//
// Per row it keeps the entries whose row is inside. In the middle span of the row, where the
// column of every such entry is inside too, it runs the kernel on P::size pixels at once with that
// one list; only the few columns near the left and right edges test the column of each entry.
//
//        row-inside entries, e.g. 3 by 3 on a 6-wide row:
//        x = 0 | 1 2 3 4 | 5
//        tested| span    | tested
#ifndef MIRDASK_NEIGHBOURWALK_H
#define MIRDASK_NEIGHBOURWALK_H

#include <vector>

#include "lanes.h"
#include "neighbour.h"

// Kernel: an object with
//   template <class P> void pixels(int index, const int* offsets, int count, float* out)
// that computes the values of the P::size pixels index, index + 1, ... (P = lanes::One or
// lanes::Pack<...>), each of which has exactly the `count` neighbours at index + offsets[i], and
// writes them to out[0 .. P::size - 1]. afterRow(end) is called once the pixels before index
// `end` are written.
template <class Pack, class Kernel, class AfterRow>
void walkNeighbourhood(const Neighbour& neighbourhood, int width, int height, float* out, Kernel& kernel,
                       AfterRow afterRow) {
  if (width <= 0 || height <= 0) return;
  const int entries = neighbourhood.size();
  const vZ2* entry = *neighbourhood;
  std::vector<int> rowOffsets(static_cast<std::size_t>(entries) + 1);
  std::vector<int> rowColumns(static_cast<std::size_t>(entries) + 1);
  std::vector<int> pixelOffsets(static_cast<std::size_t>(entries) + 1);
  for (int y = 0; y < height; ++y) {
    // The entries whose row lies inside, and the span of columns at which all of them do.
    int count = 0;
    long long spanStart = 0, spanEnd = width;
    for (int k = 0; k < entries; ++k) {
      const long long dx = entry[k].x, dy = entry[k].y;
      if (y + dy < 0 || y + dy >= height || dx <= -width || dx >= width) continue;
      rowOffsets[count] = static_cast<int>(dx + dy * width);
      rowColumns[count] = static_cast<int>(dx);
      ++count;
      if (-dx > spanStart) spanStart = -dx;
      if (width - dx < spanEnd) spanEnd = width - dx;
    }
    const int row = y * width;
    int x = 0;
    while (x < width) {
      if (x >= spanStart && x + Pack::size <= spanEnd) {
        kernel.template pixels<Pack>(row + x, rowOffsets.data(), count, out + row + x);
        x += Pack::size;
      } else if (x >= spanStart && x < spanEnd) {
        kernel.template pixels<lanes::One>(row + x, rowOffsets.data(), count, out + row + x);
        ++x;
      } else {
        int inside = 0;
        for (int i = 0; i < count; ++i)
          if (x + rowColumns[i] >= 0 && x + rowColumns[i] < width) pixelOffsets[inside++] = rowOffsets[i];
        kernel.template pixels<lanes::One>(row + x, pixelOffsets.data(), inside, out + row + x);
        ++x;
      }
    }
    afterRow(row + width);
  }
}

#endif
