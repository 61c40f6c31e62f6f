// Compares two PPM images with the local luminance operator through the library, as
// `mirdask -i1 <reference> -i2 <compared> -o <map> -dif lum` does, and prints the quality figure.
//   compare reference.ppm compared.ppm map.pgm
#include <iomanip>
#include <iostream>

#include "conversion.h"
#include "dif.h"
#include "difloclum.h"
#include "imagelayer.h"
#include "neighbour.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: compare reference.ppm compared.ppm map.pgm" << std::endl;
    return 1;
  }
  try {
    ImageLayer<unsigned char> reference, compared;
    reference.loadPPM(argv[1]);
    compared.loadPPM(argv[2]);

    RgbToLuv luv(2);  // L*u*v*, illuminant index 2
    difLocLum lum(reference, compared, luv, Neighbour(3, 3));
    lum.compute();  // prints its heading, progress figures and time on standard output

    CnvSat saturate;  // rounds to nearest; values below 0 become 0, above 255 become 255
    lum.result()[0].savePGM(argv[3], saturate);
    ImageLayer<unsigned char> map;
    map.loadPGM(argv[3]);
    std::cout << std::fixed << std::setprecision(1) << "Quality: " << quality(map[0]) << "%" << std::endl;
  } catch (const Error&) {  // a failed check has written its report line to standard error
    return 2;
  } catch (const FileError&) {
    return 2;
  }
  return 0;
}
