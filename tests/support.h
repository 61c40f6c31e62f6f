// Test helpers: stderr capture, checks of the report line of a failed check, scratch files.
#ifndef MIRDASK_TEST_SUPPORT_H
#define MIRDASK_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "failure.h"

// Runs f with the standard error stream going to a buffer; returns what it wrote.
std::string captureStderr(const std::function<void()>& f);

// Standard output goes to a buffer from construction until text() or the end of the scope, so a
// test that throws part way cannot leave the capture open for the tests after it.
class StdoutCapture {
 public:
  StdoutCapture();
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;
  // Ends the capture and returns what was written; once only.
  std::string text();

 private:
  bool open;
};

// Checks that `report` is exactly one report line "<prefix><message> (file '<source>' at line N)"
// and that line N of that source really holds a check with this message.
::testing::AssertionResult isReport(const std::string& report, const std::string& prefix,
                                     const std::string& message, const std::string& source);

// Runs f, expecting it to write the report line of a failed check and then throw E (Error for
// "failed assumption : ", FileError for "failed file assumption : ").
template <class E>
::testing::AssertionResult failsWith(const std::function<void()>& f, const std::string& message,
                                     const std::string& source) {
  const char* expected = std::is_same_v<E, Error> ? "Error" : "FileError";
  std::string got = "no exception";
  std::string report = captureStderr([&] {
    try {
      f();
    } catch (const Error&) {
      got = "Error";
    } catch (const FileError&) {
      got = "FileError";
    }
  });
  if (got != expected)
    return ::testing::AssertionFailure() << "expected " << expected << ", got " << got << "; stderr: " << report;
  return isReport(report, std::is_same_v<E, Error> ? "failed assumption : " : "failed file assumption : ",
                  message, source);
}

// Runs f in a death test's child and ends the process: status 0 after a FileError, 1 after an
// Error, 2 when f returns.
[[noreturn]] void exitWithOutcome(const std::function<void()>& f);

// Runs save(path) with files limited to 4096 bytes, so that a header is written and a longer
// raster fails part way, and ends the process as exitWithOutcome does.
[[noreturn]] void saveWithSmallFileLimit(const std::function<void(const char*)>& save, const std::string& path);

// A fresh scratch directory for one test, removed with everything in it afterwards.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  std::string path(const std::string& name) const { return dir + "/" + name; }

 private:
  std::string dir;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
// A byte string from a list of byte values (for rasters).
std::string bytes(const std::vector<int>& values);

#endif
