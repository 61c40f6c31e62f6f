// Both PGM readers on the input as a file: the image reader ImageLayer<T>::loadPGM and the plane
// reader Layer<T>::loadPGM, for both element types. The plane reader is given a plane of the size
// the image reader found (0 by 0 when it found none), so that it reaches the raster as well.
// Properties: the two image instances accept the same files and give the same samples; the plane
// reader takes every file the image reader took and gives the same samples; an image that was read
// comes back unchanged from the PGM writer and the reader.
#include <cstdint>

#include "imagelayer.h"
#include "support.h"

using fuzz::samePlanes;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* const input = fuzz::asFile(data, size);
  static fuzz::ScratchFile copy;

  ImageLayer<unsigned char> bytes;
  ImageLayer<float> floats;
  const bool readBytes = fuzz::completes([&] { bytes.loadPGM(input); });
  const bool readFloats = fuzz::completes([&] { floats.loadPGM(input); });
  fuzz::require(readBytes == readFloats, "both ImageLayer loadPGM instances accept the same files");

  Layer<unsigned char> bytePlane(bytes.width(), bytes.height());
  Layer<float> floatPlane(bytes.width(), bytes.height());
  const bool planeBytes = fuzz::completes([&] { bytePlane.loadPGM(input); });
  const bool planeFloats = fuzz::completes([&] { floatPlane.loadPGM(input); });
  fuzz::require(planeBytes == planeFloats, "both Layer loadPGM instances accept the same files");
  if (!readBytes) return 0;

  fuzz::require(bytes.layers() == 1 && floats.layers() == 1, "loadPGM gives one layer");
  fuzz::require(samePlanes(bytes.getLayer(0), floats.getLayer(0)), "both ImageLayer loadPGM instances agree");
  fuzz::require(planeBytes, "Layer loadPGM takes a file that ImageLayer loadPGM took");
  fuzz::require(samePlanes(bytes.getLayer(0), bytePlane), "Layer<unsigned char> loadPGM agrees");
  fuzz::require(samePlanes(bytes.getLayer(0), floatPlane), "Layer<float> loadPGM agrees");

  ImageLayer<unsigned char> again;
  fuzz::completes([&] { bytes.savePGM(copy.name()); });
  fuzz::require(fuzz::completes([&] { again.loadPGM(copy.name()); }), "a written PGM is read back");
  fuzz::require(again.layers() == 1 && samePlanes(bytes.getLayer(0), again.getLayer(0)),
                "a PGM comes back from the writer unchanged");
  return 0;
}
