/*
 * Helpers shared by the tests. captureStderr sends descriptor 2 to a temporary file while a
 * callback runs, then reads the file back. StdoutCapture wraps gtest's stdout capture so that it
 * always ends. isReport parses a failure report, opens the source it names and confirms that the
 * cited line holds the message. exitWithOutcome and saveWithSmallFileLimit turn how a callback
 * ends into a process exit status for death tests. ScratchDir, writeFile, readFile and bytes
 * handle scratch files and their binary contents.
 */
#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

std::string captureStderr(const std::function<void()>& f) {
  // Both the C++ stream and the C stdio buffer are flushed before the redirect, so that text
  // buffered earlier is not written into the capture file.
  std::cerr.flush();
  std::fflush(stderr);
  // mkstemp replaces the X characters in place, so name must be a writable array and not a string
  // literal.
  char name[] = "/tmp/mirdask-stderr-XXXXXX";
  // Standard error goes to the scratch file until this guard ends, also when f throws.
  struct Redirect {
    int file, saved;
    ~Redirect() {
      std::cerr.flush();
      std::fflush(stderr);
      ::dup2(saved, 2);
      ::close(saved);
      ::close(file);
    }
  };
  {
    // saved holds a duplicate of the original descriptor 2 so that the destructor can put it back.
    // Because the guard exists before dup2 runs, stderr is restored on every way out of the block.
    Redirect redirect{::mkstemp(name), ::dup(2)};
    ::dup2(redirect.file, 2);
    // If f throws, the scratch file is unlinked and the exception is rethrown, while redirect's
    // destructor still restores stderr during unwinding.
    try {
      f();
    } catch (...) {
      ::unlink(name);
      throw;
    }
  }
  // The file is read only after the inner block has closed, when the destructor has flushed stderr
  // and restored descriptor 2.
  std::string text = readFile(name);
  ::unlink(name);
  return text;
}

// open records whether GetCapturedStdout is still owed. The destructor collects the capture only
// when text() has not already done so.
StdoutCapture::StdoutCapture() : open(true) { testing::internal::CaptureStdout(); }

StdoutCapture::~StdoutCapture() {
  if (open) testing::internal::GetCapturedStdout();
}

std::string StdoutCapture::text() {
  open = false;
  return testing::internal::GetCapturedStdout();
}

namespace {

// Maps a source name as it appears in a report to a path in the source tree. 11 is the length of
// "../include/", so "../include/array.h" becomes root/include/array.h. Names that begin with
// "test", and support.cpp, go to tests/, and every other name goes to src/.
std::string sourcePath(const std::string& source) {
  const std::string root = MIRDASK_SOURCE_DIR;
  if (source.rfind("../include/", 0) == 0) return root + "/include/" + source.substr(11);
  if (source.rfind("test", 0) == 0 || source == "support.cpp") return root + "/tests/" + source;
  return root + "/src/" + source;
}

// Reads lines until the one numbered `number`, counting from 1. If the file is shorter or cannot
// be opened, the loop stops early and the result is not that line.
std::string lineOf(const std::string& path, int number) {
  std::ifstream in(path);
  std::string line;
  for (int i = 0; i < number && std::getline(in, line); ++i) {}
  return line;
}

}  // namespace

::testing::AssertionResult isReport(const std::string& report, const std::string& prefix,
                                    const std::string& message, const std::string& source) {
  // head is everything before the line number, for example "failed assumption : reallocation error
  // (file '../include/ref.h' at line ".
  const std::string head = prefix + message + " (file '" + source + "' at line ";
  if (report.compare(0, head.size(), head) != 0)
    return ::testing::AssertionFailure() << "report is \"" << report << "\", expected it to begin \"" << head << "\"";
  std::smatch m;
  const std::string tail = report.substr(head.size());
  // What follows head must be a number without a leading zero, then ')' and a single newline, so
  // any extra text after the report fails the match.
  if (!std::regex_match(tail, m, std::regex("([1-9][0-9]*)\\)\n")))
    return ::testing::AssertionFailure() << "report \"" << report << "\" does not end in a line number, ')' and a newline";
  const int number = std::stoi(m[1]);
  // The cited line is read from the real source and must contain the message in double quotes,
  // which ties the report to the check that raised it.
  const std::string site = lineOf(sourcePath(source), number);
  if (site.find("\"" + message + "\"") == std::string::npos)
    return ::testing::AssertionFailure() << source << " line " << number << " is \"" << site
                                         << "\", which holds no check with \"" << message << "\"";
  return ::testing::AssertionSuccess();
}

// std::_Exit ends the process at once without running destructors or atexit handlers. The status
// tells the parent of the death test which exception ended f, or 2 when f returned.
void exitWithOutcome(const std::function<void()>& f) {
  try {
    f();
  } catch (const FileError&) {
    std::_Exit(0);
  } catch (const Error&) {
    std::_Exit(1);
  }
  std::_Exit(2);
}

void saveWithSmallFileLimit(const std::function<void(const char*)>& save, const std::string& path) {
  std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
  // The soft and the hard limit are both 4096 bytes.
  const rlimit size{4096, 4096};
  ::setrlimit(RLIMIT_FSIZE, &size);
  // The limit stays in force for the rest of this process, and exitWithOutcome ends the process.
  exitWithOutcome([&] { save(path.c_str()); });
}

ScratchDir::ScratchDir() {
  char name[] = "/tmp/mirdask-test-XXXXXX";
  // mkdtemp returns name itself, so dir copies the created path before the local array goes out of
  // scope.
  dir = ::mkdtemp(name);
}

ScratchDir::~ScratchDir() { std::filesystem::remove_all(dir); }

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string bytes(const std::vector<int>& values) {
  std::string text;
  // Each value is cast to char, so both 255 and -1 give the byte 0xFF.
  for (int v : values) text.push_back(static_cast<char>(v));
  return text;
}
