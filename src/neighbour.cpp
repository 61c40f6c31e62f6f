#include "neighbour.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "scan.h"

Neighbour::Neighbour() : current(0) {}

Neighbour::Neighbour(int n, ...) : current(0) {
  alloc(n);
  va_list pairs;
  va_start(pairs, n);
  for (int i = 0; i < n; ++i) {
    const int x = va_arg(pairs, int);
    const int y = va_arg(pairs, int);
    (*this)[i] = vZ2(x, y);
  }
  va_end(pairs);
}

Neighbour::Neighbour(int w, int h) : current(0) {
  alloc(checkedCount(w, h));
  int k = 0;
  const pZ2 first(-(w / 2), (-h) / 2);
  pZ2 position = first;
  for (position.y = first.y; position.y < first.y + h; ++position.y)
    for (position.x = first.x; position.x < first.x + w; ++position.x)
      if (position != pZ2(0, 0)) (*this)[k++] = position;
  (*this)[k] = pZ2(0, 0);
}

Neighbour::Neighbour(const Neighbour& other) : Array<vZ2>(other), current(other.current), offsets(other.offsets) {}

Neighbour& Neighbour::operator=(const Neighbour& other) {
  Array<vZ2>::operator=(other);
  current = other.current;
  offsets = other.offsets;
  return *this;
}

Neighbour::~Neighbour() {}

vZ2 Neighbour::append(const vZ2& v) {
  const vZ2 entry = v;  // v may be one of this list's own entries, which the growth may move
  alloc(size() + 1);
  (*this)[size() - 1] = entry;
  return entry;
}

Neighbour Neighbour::operator++(int) {
  Neighbour before(*this);
  ++current;
  return before;
}

void Neighbour::loadNGB(const char* name) {
  std::ifstream in(name);
  assumeFile(!in.fail(), "loadNGB : file not found");
  std::string line;
  std::getline(in, line);
  assumeFile(line == "[neighbourhood]", "not a NGB file");
  bool more;
  do more = static_cast<bool>(std::getline(in, line));
  while (more && !line.empty() && line[0] == '#');
  assumeFile(more, "loadNGB : unexpected end of file");
  const char* p = line.c_str();
  int count = 0;
  assumeFile(scanInt(p, count) && count >= 0, "loadNGB : bad neighbour count");
  std::cout << "loading of " << count << " neighbours" << std::endl;
  // The offsets are gathered in storage that grows geometrically with the lines really read (a
  // count the file does not back up costs nothing), then handed to the list in one growth, so a
  // file that fails part way adds no entry.
  std::vector<vZ2> read;
  for (int i = 0; i < count; ++i) {
    assumeFile(static_cast<bool>(std::getline(in, line)), "loadNGB : unexpected end of file");
    const char* q = line.c_str();
    int dx = 0, dy = 0;
    assumeFile(scanInt(q, dx) && scanInt(q, dy), "loadNGB : bad neighbour offset");
    read.push_back(vZ2(dx, dy));
  }
  if (read.empty()) return;
  const int first = size();
  const long long total = static_cast<long long>(first) + static_cast<long long>(read.size());
  vZ2* entries = alloc(total <= INT_MAX ? static_cast<int>(total) : -1);
  std::copy(read.begin(), read.end(), entries + first);
}
