// A failed check that stands on line 7 of this file, for the test of the report's line number.
#ifndef MIRDASK_TEST_SEVENTH_LINE_H
#define MIRDASK_TEST_SEVENTH_LINE_H
#include "failure.h"

inline void failOnLineSeven() {
  assume(false, "seven");
}

#endif
