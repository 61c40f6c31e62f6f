/*
 * Runs one comparison from the command line. It loads the two PPM images, then builds the colour
 * conversion and the neighbourhood that the options name. The chosen difference operator computes
 * its map, which is saved as PGM, and the quality is measured on the file read back. Error and
 * FileError exceptions reach mirdaskMain, which turns them into exit status 2; unknown option
 * values return 1 directly.
 */
#include "run.h"

#include <cstring>
#include <iomanip>
#include <iostream>
#include <memory>

#include "colorspace.h"
#include "conversion.h"
#include "difloccont.h"
#include "difloccorr.h"
#include "diflocchro.h"
#include "diflocemerg.h"
#include "diflocfisher.h"
#include "difloclum.h"
#include "driver.h"
#include "neighbour.h"

namespace {

// Returns a new conversion that the caller owns, or nullptr when the name matches none of the six
// exactly; matching is case-sensitive.
Conversion* makeConversion(const char* space) {
  if (std::strcmp(space, "I1I2I3") == 0) return new RgbToI1i2i3();
  if (std::strcmp(space, "LAB") == 0) return new RgbToLab(2);
  if (std::strcmp(space, "LUV") == 0) return new RgbToLuv(2);
  if (std::strcmp(space, "O1O2O3") == 0) return new RgbToO1O2O3();
  if (std::strcmp(space, "RGB") == 0) return new RgbToRgb();
  if (std::strcmp(space, "XYZ") == 0) return new RgbToXyz(2);
  return nullptr;
}

// Returns a new operator that the caller owns, or nullptr for an unknown name; the correlation,
// contrast and Fisher operators get an extra constant fixed here.
dif* makeOperator(const char* name, ImageLayer<unsigned char>& ref, ImageLayer<unsigned char>& cmp,
                  Conversion& conversion, const Neighbour& neighbourhood) {
  if (std::strcmp(name, "lum") == 0) return new difLocLum(ref, cmp, conversion, neighbourhood);
  if (std::strcmp(name, "chro") == 0) return new difLocChro(ref, cmp, conversion, neighbourhood);
  if (std::strcmp(name, "emerg") == 0) return new difLocEmerg(ref, cmp, conversion, neighbourhood);
  if (std::strcmp(name, "corr") == 0) return new difLocCorr(ref, cmp, conversion, neighbourhood, 0.5f);
  if (std::strcmp(name, "cont") == 0) return new difLocCont(ref, cmp, conversion, neighbourhood, 10.0f);
  if (std::strcmp(name, "fisher") == 0) return new difLocFisher(ref, cmp, conversion, neighbourhood, 0.5f);
  return nullptr;
}

int run(int argc, char** argv) {
  printBanner();
  ImageLayer<unsigned char> reference;
  ImageLayer<unsigned char> compared;
  const char* referenceName = requiredOption(argv, argc, "-i1");
  std::cout << "Loading " << referenceName << std::endl;
  reference.loadPPM(referenceName);
  const char* comparedName = requiredOption(argv, argc, "-i2");
  std::cout << "Loading " << comparedName << std::endl << std::endl;
  compared.loadPPM(comparedName);
  checkImages(reference, compared);

  // The map has the reference's width and height and a single layer.
  ImageLayer<float> resultImage(reference.width(), reference.height(), 1);
  const char* outputName = requiredOption(argv, argc, "-o");

  // LUV is used when -space is absent. An unknown space is reported, with the usage text, before
  // any neighbourhood file is read.
  std::unique_ptr<Conversion> conversion(makeConversion(optionalOption(argv, argc, "-space", "LUV")));
  if (conversion == nullptr) {
    std::cerr << " Unknown color space" << std::endl;
    printUsage();
    return 1;
  }

  Neighbour neighbourhood;
  const char* neighbourhoodName = optionalOption(argv, argc, "-n", "NULL");
  // The string NULL stands for an absent -n option. In that case the 3 by 3 window is used, which
  // lists its eight neighbours first and the centre offset last.
  if (std::strcmp(neighbourhoodName, "NULL") == 0) neighbourhood = Neighbour(3, 3);
  else neighbourhood.loadNGB(neighbourhoodName);

  std::unique_ptr<dif> comparison(makeOperator(requiredOption(argv, argc, "-dif"), reference, compared, *conversion, neighbourhood));
  // Unlike an unknown colour space, an unknown operator returns 1 without printing the usage text.
  if (comparison == nullptr) {
    std::cerr << " Unknown difference operator" << std::endl;
    return 1;
  }
  // Every operator has converted both images into float images of its own and never reads the
  // bytes again; the reference image takes the written map back below. Their storage goes now, so
  // that it does not add to the compute's memory.
  reference = ImageLayer<unsigned char>();
  compared = ImageLayer<unsigned char>();
  comparison->compute();
  resultImage = comparison->result();

  std::cout << "Saving " << outputName << std::endl;
  CnvSat saturate;
  resultImage[0].savePGM(outputName, saturate);
  // The saved map is read back into the reference, so the quality is measured on the saturated
  // bytes that were written, not on the float values.
  reference.loadPGM(outputName);

  std::cout << std::endl << std::fixed << std::showpoint << std::setprecision(1);
  std::cout << "Quality: " << quality(reference[0]) << "%" << std::endl << std::endl;
  return 0;
}

}  // namespace

int mirdaskMain(int argc, char** argv) {
  // A failed check has written its report line; the run ends there, with nothing more written.
  try {
    return run(argc, argv);
  } catch (const Error&) {
    return 2;
  } catch (const FileError&) {
    return 2;
  }
}
