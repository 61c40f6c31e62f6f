// The neighbourhood file reader, Neighbour::loadNGB, on the input as a file, and then the neighbour
// access of layers and images (valid and get) with every entry it read, on a few fixed shapes:
// layers of 4 by 3, 1 by 5 and 0 by 0, an image of 3 by 2 with three layers, one of 2 by 2 with
// one layer, and one without layers.
// Properties: where valid says the neighbour is inside, get returns the element at
// pos + dx + dy * width (for a layer: that very element); a cursor past the last entry is refused.
// To keep large neighbourhoods fast, get is also tried where valid says outside (it may refuse)
// for the first entries only.
#include <cstdint>
#include <type_traits>

#include "imagelayer.h"
#include "neighbour.h"
#include "support.h"

namespace {

constexpr int probedEntries = 16;  // entries for which get is tried at every position

// The positions tried: every pixel of a small plane, and one before and one after it.
template <class Plane>
void probe(Plane& plane, Neighbour& n, bool everyGet) {
  const int w = plane.width();
  for (int pos = -1; pos <= plane.size(); ++pos) {
    bool inside = false;
    fuzz::completes([&] { inside = plane.valid(pos, n); });
    if (inside) {
      const vZ2 e = n[n.current];
      const long long p = pos + static_cast<long long>(e.x) + static_cast<long long>(e.y) * w;
      fuzz::require(p >= 0 && p < plane.size(), "valid keeps the neighbour inside");
      bool got = false;
      if constexpr (std::is_base_of_v<ImlImage, Plane>) {
        got = fuzz::completes([&] { fuzz::require(plane.get(pos, n).position() == p, "image get names the neighbour"); });
      } else {
        got = fuzz::completes([&] { fuzz::require(&plane.get(pos, n) == &plane[static_cast<int>(p)], "layer get names the neighbour"); });
      }
      fuzz::require(got, "get reaches a neighbour that valid found inside");
    } else if (everyGet) {
      fuzz::completes([&] { (void)plane.get(pos, n); });
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* const input = fuzz::asFile(data, size);

  Neighbour n;
  if (!fuzz::completes([&] { n.loadNGB(input); })) return 0;

  Layer<unsigned char> wide(4, 3);
  Layer<float> column(1, 5);
  Layer<unsigned char> empty(0, 0);
  ImageLayer<unsigned char> colour(3, 2, 3);
  ImageLayer<float> grey(2, 2, 1);
  ImageLayer<float> none;
  for (n.current = 0; n.current < n.size(); ++n.current) {
    const bool everyGet = n.current < probedEntries;
    probe(wide, n, everyGet);
    probe(column, n, everyGet);
    probe(empty, n, everyGet);
    probe(colour, n, everyGet);
    probe(grey, n, everyGet);
    fuzz::require(!fuzz::completes([&] { (void)none.valid(0, n); }), "valid refuses an image without layers");
    if (everyGet) fuzz::require(!fuzz::completes([&] { (void)none.get(0, n); }), "get refuses an image without layers");
  }
  fuzz::require(!fuzz::completes([&] { (void)wide.valid(0, n); }), "a cursor past the entries is refused");
  return 0;
}
