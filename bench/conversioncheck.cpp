// Exhaustive check of the whole-image colour conversion. For every conversion the tool builds, the
// XYZ-based ones under each illuminant 0 to 3, it converts an image that holds each of the 2^24 RGB
// triples once with convertColorSpace, and compares every float, bit for bit, with the
// conversion's own convert of that triple rounded to float. One line per conversion gives its name
// and a digest of all its floats (FNV-1a over their bits, pixel by pixel, layer 0 to 2), so that two
// builds can be compared too. Exit status 0 when all agree, 1 at the first difference.
//
//   build/release/conversioncheck
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "colorspace.h"
#include "conversion.h"

namespace {

constexpr int side = 4096;  // side * side = 2^24 pixels

struct Named {
  std::string name;
  std::unique_ptr<Conversion> conversion;
};

std::vector<Named> conversions() {
  std::vector<Named> list;
  list.push_back({"RgbToRgb", std::make_unique<RgbToRgb>()});
  list.push_back({"RgbToO1O2O3", std::make_unique<RgbToO1O2O3>()});
  list.push_back({"RgbToI1i2i3", std::make_unique<RgbToI1i2i3>()});
  for (int k = 0; k < 4; ++k) list.push_back({"RgbToXyz(" + std::to_string(k) + ")", std::make_unique<RgbToXyz>(k)});
  for (int k = 0; k < 4; ++k) list.push_back({"RgbToLuv(" + std::to_string(k) + ")", std::make_unique<RgbToLuv>(k)});
  for (int k = 0; k < 4; ++k) list.push_back({"RgbToLab(" + std::to_string(k) + ")", std::make_unique<RgbToLab>(k)});
  return list;
}

std::uint32_t bitsOf(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

}  // namespace

int main() {
  // Pixel p holds R = bits 0-7 of p, G = bits 8-15, B = bits 16-23.
  ImageLayer<unsigned char> image(side, side, 3);
  for (int k = 0; k < 3; ++k) {
    unsigned char* plane = *image.getLayer(k);
    for (int p = 0; p < side * side; ++p) plane[p] = static_cast<unsigned char>(p >> (8 * k));
  }
  std::streambuf* console = std::cout.rdbuf();
  for (Named& c : conversions()) {
    std::cout.rdbuf(nullptr);  // silence the progress lines of the conversion
    ImageLayer<float> result = convertColorSpace(image, *c.conversion);
    std::cout.rdbuf(console);
    const float* planes[3] = {*result.getLayer(0), *result.getLayer(1), *result.getLayer(2)};
    std::uint64_t digest = 14695981039346656037ull;
    for (int p = 0; p < side * side; ++p) {
      const double in[3] = {double(p & 255), double((p >> 8) & 255), double(p >> 16)};
      double want[3];
      c.conversion->convert(in, want);
      for (int k = 0; k < 3; ++k) {
        const std::uint32_t got = bitsOf(planes[k][p]);
        if (got != bitsOf(static_cast<float>(want[k]))) {
          std::printf("%s: RGB (%g, %g, %g) layer %d: image gives %.9g, convert %.9g\n", c.name.c_str(), in[0], in[1],
                      in[2], k, double(planes[k][p]), double(static_cast<float>(want[k])));
          return 1;
        }
        for (int byte = 0; byte < 4; ++byte) digest = (digest ^ ((got >> (8 * byte)) & 255)) * 1099511628211ull;
      }
    }
    std::printf("%-12s %d triples identical, digest %016llx\n", c.name.c_str(), side * side,
                static_cast<unsigned long long>(digest));
  }
  return 0;
}
