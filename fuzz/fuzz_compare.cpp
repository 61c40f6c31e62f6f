// One whole comparison, as the tool runs it (mirdaskMain), of two small PPMs taken from the input,
// with an operator, a colour space and optionally a neighbourhood file also taken from it.
//
// Input layout:
//   byte 0      operator, value mod 6: lum chro emerg corr cont fisher
//   byte 1      colour space, value mod 6: I1I2I3 LAB LUV O1O2O3 RGB XYZ
//   byte 2      bit 0 set: -n names the neighbourhood file below; clear: no -n (the 3 by 3 square)
//   bytes 3-4   length A of the reference PPM, little-endian
//   bytes 5-6   length B of the compared PPM, little-endian
//   then A bytes of the reference PPM, B bytes of the compared PPM, and all the bytes left: the
//   neighbourhood file. A length beyond the bytes that are left is cut to them.
//
// Inputs shorter than 7 bytes are skipped. To keep each run fast, an input is also skipped whole
// when an image part is longer than 3,328 bytes (a 32 by 32 raster and 256 header bytes) or the
// neighbourhood part longer than 16 KiB; the readers refuse a raster that the file does not hold,
// so no image of a run has more than about 33 by 33 pixels.
//
// Usage errors and failed image checks end the run through endRun; here they throw instead, so the
// fuzzer goes on. Expected outcomes: status 0, 1 (an ended run) or 2 (a failed check). After a
// complete run the output file holds a PGM of the reference image's size.
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "driver.h"
#include "imagelayer.h"
#include "run.h"
#include "support.h"

namespace {

constexpr std::size_t headerBytes = 7;
constexpr std::size_t maxImageBytes = 32 * 32 * 3 + 256;
constexpr std::size_t maxNeighbourhoodBytes = 16 * 1024;

const char* const operators[] = {"lum", "chro", "emerg", "corr", "cont", "fisher"};
const char* const spaces[] = {"I1I2I3", "LAB", "LUV", "O1O2O3", "RGB", "XYZ"};

struct RunEnded {
  int status;
};

[[noreturn]] void throwRunEnded(int status) { throw RunEnded{status}; }

// Usage errors and failed image checks end only the run: they throw instead of exiting.
const bool runEndsThrow = (setRunEndHandler(throwRunEnded), true);

std::size_t lengthAt(const std::uint8_t* data) { return data[0] | static_cast<std::size_t>(data[1]) << 8; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < headerBytes) return 0;
  const char* const op = operators[data[0] % 6];
  const char* const space = spaces[data[1] % 6];
  const bool withNeighbourhood = (data[2] & 1) != 0;
  std::size_t left = size - headerBytes;
  const std::size_t referenceBytes = std::min(lengthAt(data + 3), left);
  left -= referenceBytes;
  const std::size_t comparedBytes = std::min(lengthAt(data + 5), left);
  left -= comparedBytes;
  const std::size_t neighbourhoodBytes = left;
  if (referenceBytes > maxImageBytes || comparedBytes > maxImageBytes || neighbourhoodBytes > maxNeighbourhoodBytes)
    return 0;

  static fuzz::ScratchFile reference;
  static fuzz::ScratchFile compared;
  static fuzz::ScratchFile neighbourhood;
  static fuzz::ScratchFile output;
  const std::uint8_t* part = data + headerBytes;
  reference.write(part, referenceBytes);
  compared.write(part + referenceBytes, comparedBytes);
  neighbourhood.write(part + referenceBytes + comparedBytes, neighbourhoodBytes);

  std::vector<std::string> args = {"mirdask", "-i1", reference.name(), "-i2", compared.name(),
                                   "-o", output.name(), "-dif", op, "-space", space};
  if (withNeighbourhood) {
    args.push_back("-n");
    args.push_back(neighbourhood.name());
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The run sets the output format of std::cout for its quality figure; every run starts afresh.
  const std::ios::fmtflags flags = std::cout.flags();
  const std::streamsize precision = std::cout.precision();
  int status = 1;
  try {
    status = mirdaskMain(static_cast<int>(args.size()), argv.data());
  } catch (const RunEnded& ended) {
    fuzz::require(ended.status == 1, "a run ends early with status 1");
  }
  std::cout.flags(flags);
  std::cout.precision(precision);
  fuzz::require(status == 0 || status == 1 || status == 2, "the run's status is 0, 1 or 2");
  if (status == 0) {
    ImageLayer<unsigned char> image;
    ImageLayer<unsigned char> map;
    fuzz::require(fuzz::completes([&] { image.loadPPM(reference.name()); }) &&
                      fuzz::completes([&] { map.loadPGM(output.name()); }),
                  "a complete run read its reference and wrote its map");
    fuzz::require(map.layers() == 1 && map.width() == image.width() && map.height() == image.height(),
                  "the map has the reference image's size");
  }
  return 0;
}
