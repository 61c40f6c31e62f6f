/*
 * Gives the fuzz targets files to hand to readers that take names, and a way to stop. A
 * ScratchFile is a mkstemp file whose write replaces its whole content. asFile reuses one such
 * file for every input. quietStreams swaps the buffers of std::cout and std::cerr, and require
 * aborts when a property fails.
 */
#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <streambuf>

#include <fcntl.h>
#include <unistd.h>

namespace fuzz {

ScratchFile::ScratchFile() : fd(-1) {
  const char* dir = std::getenv("TMPDIR");
  path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/mirdask-fuzz-XXXXXX";
  fd = mkstemp(path.data());
  if (fd < 0) {
    std::perror("mirdask fuzz: cannot create a scratch file");
    std::abort();
  }
}

ScratchFile::~ScratchFile() {
  close(fd);
  unlink(path.c_str());
}

void ScratchFile::write(const std::uint8_t* data, std::size_t size) {
  // Truncating first and writing at explicit offsets leaves no bytes of a longer earlier input; a
  // size of 0 leaves an empty file. A pwrite result of 0 or -1 ends the loop as a failure.
  bool written = ftruncate(fd, 0) == 0;
  for (std::size_t done = 0; written && done < size;) {
    const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    written = n > 0;
    if (written) done += static_cast<std::size_t>(n);
  }
  if (!written) {
    std::perror("mirdask fuzz: cannot write a scratch file");
    std::abort();
  }
}

const char* asFile(const std::uint8_t* data, std::size_t size) {
  static ScratchFile input;
  input.write(data, size);
  return input.name();
}

namespace {

// Takes every character and keeps none.
class NullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

void quietStreams() {
  const char* verbose = std::getenv("MIRDASK_FUZZ_VERBOSE");
  // Only an unset or empty value, or one starting with '0', silences the streams.
  if (verbose != nullptr && *verbose != '\0' && *verbose != '0') return;
  static NullBuffer nowhere;
  std::cout.rdbuf(&nowhere);
  std::cerr.rdbuf(&nowhere);
}

void require(bool holds, const char* what) {
  if (holds) return;
  // fprintf goes to the C stderr, which the std::cerr buffer swap in quietStreams does not touch,
  // so this line is still seen.
  std::fprintf(stderr, "mirdask fuzz: property broken: %s\n", what);
  std::abort();
}

}  // namespace fuzz

// Every target starts with quiet streams (the comparison target also sets its own handler of the
// run's ends, at static initialisation).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietStreams();
  return 0;
}
