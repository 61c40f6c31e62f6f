#include "failure.h"

#include <iostream>
#include <string>

namespace {

// Headers are named as seen from the build directory ("../include/array.h"), compiled sources by
// their plain name, whatever absolute or relative path the compiler was given.
std::string sourceName(const char* file) {
  std::string path(file);
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return path;
  std::string base = path.substr(slash + 1);
  std::string::size_type parentStart = path.rfind('/', slash == 0 ? 0 : slash - 1);
  parentStart = parentStart == std::string::npos ? 0 : parentStart + 1;
  if (slash > 0 && path.compare(parentStart, slash - parentStart, "include") == 0)
    return "../include/" + base;
  return base;
}

void report(const char* prefix, const char* message, const char* file, int line) {
  // The line number goes through to_string so that no stream formatting can change its digits.
  std::cerr << prefix << message << " (file '" << sourceName(file) << "' at line "
            << std::to_string(line) << ")" << std::endl;
}

}  // namespace

void failedAssumption(const char* message, const char* file, int line) {
  report("failed assumption : ", message, file, line);
  throw Error();
}

void failedFileAssumption(const char* message, const char* file, int line) {
  report("failed file assumption : ", message, file, line);
  throw FileError();
}
