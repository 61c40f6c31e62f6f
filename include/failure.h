// Failed checks: one report line on standard error, then an exception that carries no data.
//
//   failed assumption : <message> (file '<source>' at line <n>)          -> throws Error
//   failed file assumption : <message> (file '<source>' at line <n>)     -> throws FileError
//
// <source> is "../include/<header>" for a library header and the plain file name for a compiled
// source. The condition is tested inline; everything else happens out of line, on failure only.
#ifndef MIRDASK_FAILURE_H
#define MIRDASK_FAILURE_H

// Raised after an ordinary check has been reported. Unrelated to FileError.
class Error {};

// Raised after a check on an outside file has been reported. Unrelated to Error.
class FileError {};

// Write the report line of a failed ordinary check and throw Error.
[[noreturn]] void failedAssumption(const char* message, const char* file, int line);

// Write the report line of a failed file check and throw FileError.
[[noreturn]] void failedFileAssumption(const char* message, const char* file, int line);

#define assume(condition, message)                                                                 \
  do {                                                                                             \
    if (__builtin_expect(!(condition), 0)) failedAssumption((message), __FILE__, __LINE__);        \
  } while (0)

#define assumeFile(condition, message)                                                             \
  do {                                                                                             \
    if (__builtin_expect(!(condition), 0)) failedFileAssumption((message), __FILE__, __LINE__);    \
  } while (0)

#endif
