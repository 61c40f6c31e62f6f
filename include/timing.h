// Processor-time readings for the "done (<seconds>s)" progress lines.
#ifndef MIRDASK_TIMING_H
#define MIRDASK_TIMING_H

#include <ctime>

// Processor seconds since `start` (a clock() reading): the difference of the two readings taken
// as an unsigned 32-bit tick count, divided by the clock's tick rate, stored as a float.
float secondsSince(std::clock_t start);

// Writes "done (<seconds since start>s)" and a line end (which flushes) to standard output.
void printDone(std::clock_t start);

#endif
