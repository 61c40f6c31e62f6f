// The run called in-process (mirdaskMain) and the way the driver ends a run early (endRun), which
// a program embedding the tool can redirect.
#include "driver.h"
#include "imagelayer.h"
#include "run.h"
#include "support.h"
#include "tool.h"

#include <iostream>
#include <sstream>

namespace {

// The handler's status travels inside this exception, which unwinds out of endRun back to the
// test.
struct RunEnded {
  int status;
};

// Because it always throws, installing it makes every early end catchable by endedWith instead of
// exiting.
[[noreturn]] void throwRunEnded(int status) { throw RunEnded{status}; }

// Installs a handler for the scope and puts the previous one back afterwards.
class HandlerScope {
 public:
  // setRunEndHandler returns the handler it replaces, which is kept so the destructor puts it back
  // and later tests see the default.
  explicit HandlerScope(RunEndHandler handler) : previous(setRunEndHandler(handler)) {}
  ~HandlerScope() { setRunEndHandler(previous); }

 private:
  RunEndHandler previous;
};

// The run sets the standard output's number format for its quality figure; the scope puts it back.
class CoutFormatScope {
 public:
  // Flags and precision are taken at construction, so the scope must exist before the run prints.
  CoutFormatScope() : flags(std::cout.flags()), precision(std::cout.precision()) {}
  ~CoutFormatScope() {
    std::cout.flags(flags);
    std::cout.precision(precision);
  }

 private:
  std::ios::fmtflags flags;
  std::streamsize precision;
};

// The status the handler was given, or -1 when f returned.
int endedWith(const std::function<void()>& f) {
  // Only RunEnded is caught; any other exception passes through to the test.
  try {
    f();
  } catch (const RunEnded& ended) {
    return ended.status;
  }
  return -1;
}

// The argv pointers point into the strings of args, which outlives the call; the null entry ends
// argv as in main, and argc does not count it.
int run(std::vector<std::string> args) {
  args.insert(args.begin(), "mirdask");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return mirdaskMain(static_cast<int>(args.size()), argv.data());
}

}  // namespace

TEST(EndRun, EndsTheProcessWithTheStatusByDefault) {
  EXPECT_EXIT(endRun(1), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(endRun(3), ::testing::ExitedWithCode(3), "");
}

TEST(EndRun, AnInstalledHandlerTakesOverAndNullRestoresTheDefault) {
  // The first result being nullptr needs every earlier test to have restored the default; the
  // second call returns the handler just installed.
  EXPECT_EQ(setRunEndHandler(throwRunEnded), nullptr);
  EXPECT_EQ(setRunEndHandler(nullptr), &throwRunEnded);
  EXPECT_EXIT(endRun(1), ::testing::ExitedWithCode(1), "");
}

TEST(EndRun, AHandlerThatReturnsStillEndsTheProcess) {
  // endRun still exits with the status after a handler that returns.
  HandlerScope scope([](int) {});
  EXPECT_EXIT(endRun(1), ::testing::ExitedWithCode(1), "");
}

TEST(EndRun, ImageChecksAndUsageErrorsEndThroughIt) {
  HandlerScope scope(throwRunEnded);
  ImageLayer<unsigned char> square(4, 4, 3), wide(5, 4, 3), small(3, 3, 3);
  int status = 0;
  // Both square, 4 by 4 against 3 by 3, so the size message is expected; wide against itself has
  // equal sizes but is not square.
  std::string err = captureStderr([&] { status = endedWith([&] { checkImages(square, small); }); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "images must have identical size\n");
  err = captureStderr([&] { status = endedWith([&] { checkImages(wide, wide); }); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "images must be squared\n");
  EXPECT_EQ(endedWith([&] { checkImages(square, square); }), -1);

  // "-o" is the last argument and argc is 2, so no option has a value.
  char program[] = "mirdask", option[] = "-o";
  char* argv[] = {program, option, nullptr};
  int argc = 2;
  err = captureStderr([&] { status = endedWith([&] { requiredOption(argv, argc, "-i1"); }); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, usage);
  err = captureStderr([&] { status = endedWith([&] { optionalOption(argv, argc, "-o", "x"); }); });
  EXPECT_EQ(status, 1) << "an option given last has no value";
}

TEST(MirdaskMain, ReturnsTheToolsExitStatuses) {
  ScratchDir dir;
  const std::string ref = dir.path("ref.ppm"), cmp = dir.path("cmp.ppm"), map = dir.path("map.pgm");
  writeFile(ref, ppm(4, 4, [](int x, int y) { return std::vector<int>{10 * x, 10 * y, 100 + x + y}; }));
  writeFile(cmp, ppm(3, 3, [](int x, int y) { return std::vector<int>{x, y, 7}; }));
  HandlerScope scope(throwRunEnded);
  CoutFormatScope format;
  StdoutCapture out;

  // Identical images give 100% quality and a 4 by 4 map that is all 255: the P5 header followed by
  // 16 bytes 0xff.
  EXPECT_EQ(run({"-i1", ref, "-i2", ref, "-o", map, "-dif", "lum"}), 0);
  const std::string printed = out.text();
  EXPECT_NE(printed.find("Quality: 100.0%\n\n"), std::string::npos) << printed;
  EXPECT_EQ(readFile(map), "P5\n4 4\n255\n" + std::string(16, '\xff'));

  // Operator names match case-sensitively, and this failure comes back as a return value, not
  // through the handler.
  std::string err = captureStderr([&] { EXPECT_EQ(run({"-i1", ref, "-i2", ref, "-o", map, "-dif", "LUM"}), 1); });
  EXPECT_EQ(err, " Unknown difference operator\n");
  err = captureStderr([&] { EXPECT_EQ(run({"-i1", dir.path("none.ppm"), "-i2", ref, "-o", map, "-dif", "lum"}), 2); });
  EXPECT_TRUE(isReport(err, "failed file assumption : ", "loadPPM : filename not found", "../include/imagelayer.h"));
  // A size mismatch ends through the handler, unlike the other failures, which come back as
  // returned statuses.
  err = captureStderr([&] { EXPECT_EQ(endedWith([&] { run({"-i1", ref, "-i2", cmp, "-o", map, "-dif", "lum"}); }), 1); });
  EXPECT_EQ(err, "images must have identical size\n");
}
