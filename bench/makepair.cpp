// Writes the benchmark inputs: a 450 by 450 reference image with texture and gradients, a copy
// with deterministic noise and a colour shift, and a 15 by 15 square neighbourhood file.
//
//   makepair <directory>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

namespace {

const int size = 450;

void writePpm(const std::string& path, int shift, std::uint32_t seed) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << size << ' ' << size << "\n255\n";
  std::uint32_t state = seed;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int base[3] = {(x * 255) / size, (y * 255) / size, ((x ^ y) & 63) * 3 + 40};
      for (int c = 0; c < 3; ++c) {
        int v = base[c];
        if (seed != 0) {
          state = state * 1664525u + 1013904223u;  // a fixed linear congruential sequence
          v += static_cast<int>(state >> 28) - 8 + (c == 0 ? shift : 0);
        }
        out.put(static_cast<char>(v < 0 ? 0 : v > 255 ? 255 : v));
      }
    }
}

void writeSquare(const std::string& path, int side) {
  std::ofstream out(path);
  out << "[neighbourhood]\n# a " << side << " by " << side << " square\n" << side * side << "\n";
  for (int dy = -side / 2; dy <= side / 2; ++dy)
    for (int dx = -side / 2; dx <= side / 2; ++dx) out << dx << ' ' << dy << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: makepair <directory>" << std::endl;
    return 1;
  }
  const std::string dir = argv[1];
  writePpm(dir + "/reference.ppm", 0, 0);
  writePpm(dir + "/compared.ppm", 6, 12345);
  writeSquare(dir + "/square15.ngb", 15);
  return 0;
}
