// Neighbour: a pixel's neighbourhood, the ordered list of offsets (dx, dy) from the pixel to its
// neighbours (dx to the right, dy downwards; the centre (0, 0) is an entry like any other), with a
// cursor `current` naming the entry that the neighbour accessors use and a table `offsets` of the
// same offsets as linear element offsets dx + dy * width, filled by its users for one width.
//
// Copies share the entry list and the offsets table; `current` belongs to each object alone.
#ifndef MIRDASK_NEIGHBOUR_H
#define MIRDASK_NEIGHBOUR_H

#include "array.h"

class Neighbour : public Array<vZ2> {
 public:
  Neighbour();
  // n entries from the n pairs of int values (x, y) that follow n.
  explicit Neighbour(int n, ...);
  // The w by h rectangle around the pixel, row by row from the top-left corner, the centre left
  // out and stored last. Neighbour(3, 3):
  //   (-1,-1) (0,-1) (1,-1)
  //   (-1, 0)   *    (1, 0)     then (0, 0)
  //   (-1, 1) (0, 1) (1, 1)
  Neighbour(int w, int h);
  Neighbour(const Neighbour& other);
  Neighbour& operator=(const Neighbour& other);
  ~Neighbour() override;

  // Adds v as the new last entry; returns a copy of it.
  vZ2 append(const vZ2& v);
  // Advances `current`; returns the neighbourhood as it was before (sharing its storage).
  Neighbour operator++(int);

  // Appends the entries of a neighbourhood file:
  //   [neighbourhood]
  //   # comment lines, only here
  //   <count>
  //   <dx> <dy>          (count lines)
  // Prints "loading of <count> neighbours".
  void loadNGB(const char* name);

  int current;
  Array<int> offsets;
};

#endif
