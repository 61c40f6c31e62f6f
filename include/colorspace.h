// Conversion of a whole 8-bit RGB image into a float image of another colour space.
#ifndef MIRDASK_COLORSPACE_H
#define MIRDASK_COLORSPACE_H

#include "conversion.h"
#include "imagelayer.h"

// A three-layer float image of the image's size holding, pixel by pixel, the conversion of the
// bytes of layers 0, 1, 2 (R, G, B). Writes the heading "color space conversion" and, when done,
// "done (<processor seconds>s)" to standard output; the seconds cover the creation of the result
// and the pixel loop. An image without exactly three layers, or with a layer that does not hold
// width x height pixels (a layer of another size, or one without storage), ends the process with
// status 1 after "Color space conversion error" on standard error. Neither argument is changed.
// The pixels are converted by convertPlanes (conversion.h).
ImageLayer<float> convertColorSpace(ImageLayer<unsigned char>& image, Conversion& conversion);

#endif
