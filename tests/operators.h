// Helpers for the operator tests: small RGB images with chosen values, and running an operator
// with its console output captured.
#ifndef MIRDASK_TEST_OPERATORS_H
#define MIRDASK_TEST_OPERATORS_H

#include <functional>
#include <string>
#include <vector>

#include "dif.h"
#include "imagelayer.h"

// A w by h three-layer byte image whose pixel (x, y) holds rgb(x, y).
ImageLayer<unsigned char> rgbImage(int w, int h, const std::function<std::vector<int>(int x, int y)>& rgb);

// Runs compute() on the operator made by `make` (its constructor's output is captured too) and
// returns layer 0 of its result; `printed` receives what the construction and compute wrote.
Layer<float> computeMap(const std::function<dif*()>& make, std::string* printed = nullptr);

#endif
