// The command line of the tool: option lookup, usage text, version banner and the input checks.
#ifndef MIRDASK_DRIVER_H
#define MIRDASK_DRIVER_H

#include "imagelayer.h"

// The argument after the first occurrence of `name` among argv[1 .. argc-1]; every argument takes
// part in the search, other options' values included. A missing option, or one given last with no
// value after it, prints the usage text and ends the process with status 1.
const char* requiredOption(char** argv, int& argc, const char* name);

// The same, but an absent option gives `fallback`. One given last, without a value, is a usage
// error as well.
const char* optionalOption(char** argv, int& argc, const char* name, const char* fallback);

// The usage text, on standard error.
void printUsage();

// The version banner, on standard output.
void printBanner();

// Returns only when the reference `a` is square, at most 450 pixels wide, and `b` has its size;
// otherwise prints why on standard error and ends the process with status 1.
void checkImages(ImlImage& a, ImlImage& b);

#endif
