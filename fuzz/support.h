// Shared pieces of the fuzz targets: scratch files for the readers, which take file names; quiet
// standard streams; the expected outcomes of a call; and the stop on a broken property.
#ifndef MIRDASK_FUZZ_SUPPORT_H
#define MIRDASK_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "failure.h"
#include "imagelayer.h"

namespace fuzz {

// A temporary file of this process (in $TMPDIR, else /tmp), removed when the object goes. Every
// write replaces the whole content.
class ScratchFile {
 public:
  ScratchFile();
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const char* name() const { return path.c_str(); }
  void write(const std::uint8_t* data, std::size_t size);

 private:
  std::string path;
  int fd;
};

// The input as a file of this process, replaced at every call: the readers take file names.
const char* asFile(const std::uint8_t* data, std::size_t size);

// Sends std::cout and std::cerr to nowhere: the readers' report lines and the run's progress would
// drown the fuzzer's own output and slow it down. MIRDASK_FUZZ_VERBOSE=1 in the environment keeps
// them, to watch what one input does. The support library's LLVMFuzzerInitialize calls it for every
// target.
void quietStreams();

// Runs f; a failed check (Error or FileError) is an expected outcome and gives false. Anything
// else that f throws passes on, and the fuzzer reports it.
template <class F>
bool completes(F f) {
  try {
    f();
    return true;
  } catch (const Error&) {
  } catch (const FileError&) {
  }
  return false;
}

// Whether two planes have one size and, element by element, the same values as floats.
template <class A, class B>
bool samePlanes(const Layer<A>& a, const Layer<B>& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.size() != b.size()) return false;
  for (int i = 0; i < a.size(); ++i)
    if (static_cast<float>((*a)[i]) != static_cast<float>((*b)[i])) return false;
  return true;
}

// Ends the process with a message on the real standard error (the fuzzer saves the input) when a
// property that must hold for every input does not.
void require(bool holds, const char* what);

}  // namespace fuzz

#endif
