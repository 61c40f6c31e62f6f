/*
 * Command-line support: option lookup by exact name, usage and banner text, an image check, and a
 * run end that calls an optional handler before exiting. usageError and checkImages both end the
 * run through endRun, so an installed handler sees the exit status they pass.
 */
#include "driver.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

RunEndHandler runEndHandler = nullptr;

// The position of the first argument equal to `name`, or argc when there is none.
int find(char** argv, int argc, const char* name) {
  // The search starts at 1, past the program name.
  int i = 1;
  while (i < argc && std::strcmp(argv[i], name) != 0) ++i;
  return i;
}

[[noreturn]] void usageError() {
  printUsage();
  endRun(1);
}

}  // namespace

const char* requiredOption(char** argv, int& argc, const char* name) {
  const int i = find(argv, argc, name);
  // A name that is missing, or found only as the last argument, has no value and ends the run.
  if (i + 1 >= argc) usageError();
  return argv[i + 1];
}

const char* optionalOption(char** argv, int& argc, const char* name, const char* fallback) {
  const int i = find(argv, argc, name);
  // An absent option takes the fallback; one present without a value is a usage error.
  if (i == argc) return fallback;
  if (i + 1 >= argc) usageError();
  return argv[i + 1];
}

void printUsage() {
  const char* lines[] = {
      "",
      "Mirdask",
      "Usage:",
      "",
      "-i1 img.ppm   reference image",
      "-i2 img.ppm   image to compare",
      "-space I1I2I3/LAB/LUV/O1O2O3/RGB/XYZ   color space to use (default: LUV)",
      "-dif lum/chro/emerg/corr/cont/fisher   difference operator",
      "-n file.ngb   neighbourhod to use(default: 3x3 square)",
      "-o img.ppm    output image",
  };
  for (const char* line : lines) std::cerr << line << std::endl;
}

void printBanner() {
  const char* lines[] = {
      "",
      "Mirdask 1.0 - free software, distributed without any warranty",
      "Local similarity of a colour image to its reference",
      "by the Mirdask developers",
      "",
  };
  for (const char* line : lines) std::cout << line << std::endl;
}

void checkImages(ImlImage& a, ImlImage& b) {
  const char* problem = nullptr;
  // The checks run in order, and only the first problem found is reported.
  if (a.width() != a.height()) problem = "images must be squared";
  else if (a.width() > 450) problem = "images must 450*450 max";
  else if (b.width() != a.width() || b.height() != a.height()) problem = "images must have identical size";
  if (problem == nullptr) return;
  std::cerr << problem << std::endl;
  endRun(1);
}

void endRun(int status) {
  if (runEndHandler != nullptr) runEndHandler(status);
  std::exit(status);
}

RunEndHandler setRunEndHandler(RunEndHandler handler) {
  // Returns the previous handler so that a caller can restore it.
  const RunEndHandler previous = runEndHandler;
  runEndHandler = handler;
  return previous;
}
