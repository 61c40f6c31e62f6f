// The PF readers on the input as a file: ImageLayer<T>::loadPFM and Layer<T>::loadPFM, for both
// element types. The plane reader is given a plane of the size the image reader found (0 by 0 when
// it found none).
// Properties: the four readers accept the same files (given a plane of the right size); the float
// instances keep every sample bit for bit; the byte instances give the sample truncated toward
// zero to a 32-bit int, low eight bits (0 for NaN, infinities and values beyond the int range).
#include <cmath>
#include <cstdint>
#include <cstring>

#include "imagelayer.h"
#include "support.h"

namespace {

unsigned char expectedByte(float sample) {
  const double t = std::trunc(static_cast<double>(sample));
  if (!(t >= -2147483648.0 && t <= 2147483647.0)) return 0;
  return static_cast<unsigned char>(static_cast<std::uint32_t>(static_cast<std::int32_t>(t)) & 0xFFu);
}

bool sameBits(const Layer<float>& a, const Layer<float>& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  return a.size() == 0 || std::memcmp(*a, *b, static_cast<std::size_t>(a.size()) * sizeof(float)) == 0;
}

bool asBytes(const Layer<float>& samples, const Layer<unsigned char>& bytes) {
  if (samples.width() != bytes.width() || samples.height() != bytes.height()) return false;
  for (int i = 0; i < samples.size(); ++i)
    if ((*bytes)[i] != expectedByte((*samples)[i])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* const input = fuzz::asFile(data, size);

  ImageLayer<float> floats;
  ImageLayer<unsigned char> bytes;
  const bool readFloats = fuzz::completes([&] { floats.loadPFM(input); });
  const bool readBytes = fuzz::completes([&] { bytes.loadPFM(input); });
  fuzz::require(readFloats == readBytes, "both ImageLayer loadPFM instances accept the same files");

  Layer<float> floatPlane(floats.width(), floats.height());
  Layer<unsigned char> bytePlane(floats.width(), floats.height());
  const bool planeFloats = fuzz::completes([&] { floatPlane.loadPFM(input); });
  const bool planeBytes = fuzz::completes([&] { bytePlane.loadPFM(input); });
  fuzz::require(planeFloats == planeBytes, "both Layer loadPFM instances accept the same files");
  if (!readFloats) return 0;

  fuzz::require(floats.layers() == 1 && bytes.layers() == 1, "loadPFM gives one layer");
  const Layer<float> samples = floats.getLayer(0);
  fuzz::require(asBytes(samples, bytes.getLayer(0)), "ImageLayer<unsigned char> loadPFM gives the low bytes");
  fuzz::require(planeFloats, "Layer loadPFM takes a file that ImageLayer loadPFM took");
  fuzz::require(sameBits(samples, floatPlane), "Layer<float> loadPFM keeps the samples");
  fuzz::require(asBytes(samples, bytePlane), "Layer<unsigned char> loadPFM gives the low bytes");
  return 0;
}
