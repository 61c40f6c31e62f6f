#include "failure.h"

#include <iostream>
#include <string>

namespace {

// True when the folder path dir is the folder `tail` or ends in it ("/usr/include" and "include"
// end in "include", "/usr/myinclude" does not).
bool endsInFolder(const std::string& dir, const std::string& tail) {
  if (dir.size() < tail.size() || dir.compare(dir.size() - tail.size(), tail.size(), tail) != 0) return false;
  return dir.size() == tail.size() || dir[dir.size() - tail.size() - 1] == '/';
}

// Headers are named as seen from the build directory ("../include/array.h"), compiled sources by
// their plain name, whatever absolute or relative path the compiler was given. A header lies in
// the source tree's include/ or in an install's include/mirdask/.
std::string sourceName(const char* file) {
  std::string path(file);
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return path;
  std::string base = path.substr(slash + 1);
  std::string dir = path.substr(0, slash);
  if (endsInFolder(dir, "include") || endsInFolder(dir, "include/mirdask")) return "../include/" + base;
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
