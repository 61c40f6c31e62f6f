// The report line of a failed check and the two unrelated exception types.
#include <type_traits>

#include "support.h"

TEST(Failure, OrdinaryCheckWritesOneLineAndThrowsError) {
  int line = 0;
  std::string report = captureStderr([&] {
    try {
      line = __LINE__ + 1;
      assume(1 + 1 == 3, "arithmetic broke");
      ADD_FAILURE() << "no exception";
    } catch (const Error&) {
    }
  });
  EXPECT_EQ(report, "failed assumption : arithmetic broke (file 'test_failure.cpp' at line " +
                        std::to_string(line) + ")\n");
}

TEST(Failure, FileCheckUsesItsOwnPrefixAndThrowsFileError) {
  EXPECT_TRUE(failsWith<FileError>([] { assumeFile(false, "no such file"); }, "no such file", "test_failure.cpp"));
}

TEST(Failure, HoldingConditionWritesNothingAndEvaluatesOnce) {
  int evaluations = 0;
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
  std::cerr << std::hex << std::showbase;
  std::string report = captureStderr([] {
    try {
#line 7
      assume(false, "seven");
    } catch (const Error&) {
    }
  });
  std::cerr << std::dec << std::noshowbase;
  EXPECT_EQ(report, "failed assumption : seven (file 'test_failure.cpp' at line 7)\n");
}
