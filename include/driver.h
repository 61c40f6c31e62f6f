// The command line of the tool: option lookup, usage text, version banner and the input checks.
#ifndef MIRDASK_DRIVER_H
#define MIRDASK_DRIVER_H

#include "imagelayer.h"

// The argument after the first occurrence of `name` among argv[1 .. argc-1]; every argument takes
// part in the search, other options' values included. A missing option, or one given last with no
// value after it, prints the usage text and ends the run with status 1 (endRun).
const char* requiredOption(char** argv, int& argc, const char* name);

// The same, but an absent option gives `fallback`. One given last, without a value, is a usage
// error as well.
const char* optionalOption(char** argv, int& argc, const char* name, const char* fallback);

// The usage text, on standard error.
void printUsage();

// The version banner, on standard output.
void printBanner();

// Returns only when the reference `a` is square, at most 450 pixels wide, and `b` has its size;
// otherwise prints why on standard error and ends the run with status 1 (endRun).
void checkImages(ImlImage& a, ImlImage& b);

// How the driver ends a run before its end: usage errors and failed image checks call endRun with
// the exit status. By default it ends the process with that status through std::exit, which
// flushes the standard streams. A program that runs the tool in its own process (a fuzz target)
// can install a handler instead; the handler must not return, it may throw. Should it return, the
// process ends as by default.
using RunEndHandler = void (*)(int status);
[[noreturn]] void endRun(int status);
// Installs `handler` (nullptr restores the default) and returns the one it replaces.
RunEndHandler setRunEndHandler(RunEndHandler handler);

#endif
