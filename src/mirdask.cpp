// mirdask: compares an image with its reference and prints the mean similarity.
//
//   mirdask -i1 ref.ppm -i2 cmp.ppm -o map.pgm -dif lum [-space LUV] [-n file.ngb]
//
// Exit status: 0 after a complete run; 1 for a usage error, an unknown option value or input
// images of the wrong shape or size; 2 when a check fails (a missing or malformed file included),
// after its report line on standard error.
#include "run.h"

int main(int argc, char** argv) { return mirdaskMain(argc, argv); }
