// Helpers for the operator tests: small RGB images with chosen values, and running an operator
// with its console output captured.
#ifndef MIRDASK_TEST_OPERATORS_H
#define MIRDASK_TEST_OPERATORS_H

#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "dif.h"
#include "imagelayer.h"

// A w by h three-layer byte image whose pixel (x, y) holds rgb(x, y).
ImageLayer<unsigned char> rgbImage(int w, int h, const std::function<std::vector<int>(int x, int y)>& rgb);

// Standard output goes to a buffer while this guard lives, also when a check throws; what was
// written lands in *printed (when given) at the end.
class StdoutCapture {
 public:
  explicit StdoutCapture(std::string* printed = nullptr);
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

 private:
  std::string* printed;
};

// Runs compute() on the operator made by `make` (its constructor's output is captured too) and
// returns layer 0 of its result; `printed` receives what the construction and compute wrote.
Layer<float> computeMap(const std::function<dif*()>& make, std::string* printed = nullptr);

#include "conversion.h"

// A conversion for tests that maps every byte value through a table, channel by channel: lets a
// byte image stand for any chosen converted values.
class Lookup : public Conversion {
 public:
  explicit Lookup(std::vector<double> table) : table(std::move(table)) {}
  void convert(const double in[3], double out[3]) override {
    for (int k = 0; k < 3; ++k) out[k] = table[static_cast<int>(in[k])];
  }

 private:
  std::vector<double> table;
};

#endif
