// The PPM reader, ImageLayer<T>::loadPPM, on the input as a file, for both element types.
// Properties: the two instances accept the same files and give the same samples; an image that
// was read comes back unchanged from the PPM writer and the reader.
#include <cstdint>

#include "imagelayer.h"
#include "support.h"

namespace {

template <class A, class B>
bool sameSamples(const ImageLayer<A>& a, const ImageLayer<B>& b) {
  if (a.layers() != b.layers()) return false;
  for (int l = 0; l < a.layers(); ++l)
    if (!fuzz::samePlanes(a.getLayer(l), b.getLayer(l))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* const input = fuzz::asFile(data, size);
  static fuzz::ScratchFile copy;

  ImageLayer<unsigned char> bytes;
  ImageLayer<float> floats;
  const bool readBytes = fuzz::completes([&] { bytes.loadPPM(input); });
  const bool readFloats = fuzz::completes([&] { floats.loadPPM(input); });
  fuzz::require(readBytes == readFloats, "both loadPPM instances accept the same files");
  if (!readBytes) return 0;
  fuzz::require(bytes.layers() == 3, "loadPPM gives three layers");
  fuzz::require(sameSamples(bytes, floats), "both loadPPM instances give the same samples");

  ImageLayer<unsigned char> again;
  fuzz::completes([&] { bytes.savePPM(copy.name()); });
  fuzz::require(fuzz::completes([&] { again.loadPPM(copy.name()); }), "a written PPM is read back");
  fuzz::require(sameSamples(bytes, again), "a PPM comes back from the writer unchanged");
  return 0;
}
