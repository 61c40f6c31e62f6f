// The file-type probe, fileType, on the input as a file. Property: the code follows from the first
// two bytes alone (1 "P5", 2 "P6", 3 "PF", 0 anything else or fewer than two bytes), and the probe
// throws nothing.
#include <cstdint>

#include "imagefile.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* const input = fuzz::asFile(data, size);

  int expected = 0;
  if (size >= 2 && data[0] == 'P') expected = data[1] == '5' ? 1 : data[1] == '6' ? 2 : data[1] == 'F' ? 3 : 0;
  fuzz::require(fileType(input) == expected, "fileType names the first two bytes");
  return 0;
}
