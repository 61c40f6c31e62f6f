// The report line of a failed check and the two unrelated exception types.
#include <type_traits>

#include "seventh_line.h"
#include "support.h"

TEST(Failure, OrdinaryCheckWritesOneLineAndThrowsError) {
  int line = 0;
  std::string report = captureStderr([&] {
    try {
      line = __LINE__ + 1;
      // The report must carry the line of this call, which the line above records as its own line
      // plus one, so the two lines must stay together.
      assume(1 + 1 == 3, "arithmetic broke");
      // Reached only if the failed check returns instead of throwing.
      ADD_FAILURE() << "no exception";
    } catch (const Error&) {
    }
  });
  // The report names only the file's base name and ends with one newline.
  EXPECT_EQ(report, "failed assumption : arithmetic broke (file 'test_failure.cpp' at line " +
                        std::to_string(line) + ")\n");
}

TEST(Failure, FileCheckUsesItsOwnPrefixAndThrowsFileError) {
  EXPECT_TRUE(failsWith<FileError>([] { assumeFile(false, "no such file"); }, "no such file", "test_failure.cpp"));
}

// The report line of a check failed in the file at path, on line 1.
std::string reportFrom(const char* path) {
  // The Error is swallowed so that only the text written to std::cerr is returned.
  return captureStderr([&] {
    try {
      failedAssumption("m", path, 1);
    } catch (const Error&) {
    }
  });
}

TEST(Failure, HeaderOfTheSourceTreeOrOfAnInstallIsNamedFromTheIncludeFolder) {
  const std::string expected = "failed assumption : m (file '../include/array.h' at line 1)\n";
  // Paths in a source tree's include folder and in an installed include/mirdask folder are both
  // reported as '../include/array.h'.
  EXPECT_EQ(reportFrom("/home/u/mirdask/include/array.h"), expected);
  EXPECT_EQ(reportFrom("../include/array.h"), expected);
  EXPECT_EQ(reportFrom("/usr/local/include/mirdask/array.h"), expected);
  EXPECT_EQ(reportFrom("include/mirdask/array.h"), expected);
}

TEST(Failure, FileOutsideAnIncludeFolderIsNamedPlainly) {
  const std::string expected = "failed assumption : m (file 'array.h' at line 1)\n";
  EXPECT_EQ(reportFrom("/home/u/mirdask/array.h"), expected);
  // Only a folder named exactly include counts, and mirdask must sit directly under it: myinclude
  // and the extra folder below mirdask both lose the prefix.
  EXPECT_EQ(reportFrom("/usr/myinclude/mirdask/array.h"), expected);
  EXPECT_EQ(reportFrom("/usr/include/mirdask/extra/array.h"), expected);
  EXPECT_EQ(reportFrom("/usr/myinclude/array.h"), expected);
  EXPECT_EQ(reportFrom("/array.h"), expected);
}

TEST(Failure, HoldingConditionWritesNothingAndEvaluatesOnce) {
  int evaluations = 0;
  // The increment shows that the condition is evaluated once and that a true condition prints
  // nothing.
  std::string report = captureStderr([&] { assume(++evaluations == 1, "never"); });
  EXPECT_EQ(report, "");
  EXPECT_EQ(evaluations, 1);
}

TEST(Failure, ErrorAndFileErrorAreUnrelated) {
  static_assert(!std::is_base_of_v<Error, FileError> && !std::is_base_of_v<FileError, Error>);
  static_assert(std::is_empty_v<Error> && std::is_empty_v<FileError>);
  bool reachedErrorHandler = false;
  bool reachedFileErrorHandler = false;
  captureStderr([&] {
    try {
      try {
        // The FileError goes past the inner handler for Error and is caught only by the outer one.
        assumeFile(false, "missing");
      } catch (const Error&) {
        reachedErrorHandler = true;
      }
    } catch (const FileError&) {
      reachedFileErrorHandler = true;
    }
  });
  EXPECT_FALSE(reachedErrorHandler);
  EXPECT_TRUE(reachedFileErrorHandler);
}

TEST(Failure, LineNumberIsPlainDecimalWhateverTheStreamFormat) {
  // A single-digit line, and a line of this file, with the stream set to print integers in hex.
  const std::ios::fmtflags saved = std::cerr.flags();
  // With these flags an integer 7 would print as 0X7, so the expected reports check that the line
  // number ignores the stream's format.
  std::cerr << std::hex << std::showbase << std::uppercase;
  int line = 0;
  const std::string seven = captureStderr([] {
    try {
      failOnLineSeven();
    } catch (const Error&) {
    }
  });
  const std::string here = captureStderr([&] {
    try {
      line = __LINE__ + 1;
      assume(false, "here");
    } catch (const Error&) {
    }
  });
  // Restores the saved flags so that later output on std::cerr is formatted as before.
  std::cerr.flags(saved);
  EXPECT_EQ(seven, "failed assumption : seven (file 'seventh_line.h' at line 7)\n");
  EXPECT_EQ(here, "failed assumption : here (file 'test_failure.cpp' at line " + std::to_string(line) + ")\n");
}
