// Value converters: how a float becomes a byte on its way into an 8-bit file.
#ifndef MIRDASK_CONV_H
#define MIRDASK_CONV_H

#include <climits>
#include <cmath>

class Conv {
 public:
  virtual unsigned char operator()(float x) = 0;
};

namespace bytevalue {

// x + 0.5 (exact in double precision) truncated toward zero, then its low eight bits: values
// outside 0..255 wrap around (255.5 -> 0, 300.7 -> 45, -1.5 -> 255). NaN, infinities and values
// whose sum lies beyond the int range give 0.
inline unsigned char wrap(float x) {
  const double t = std::trunc(static_cast<double>(x) + 0.5);
  if (!(t >= static_cast<double>(INT_MIN) && t <= static_cast<double>(INT_MAX))) return 0;
  return static_cast<unsigned char>(static_cast<int>(t) & 0xFF);
}

// Above 255 gives 255, below 0 gives 0, NaN gives 0; else x + 0.5 truncated toward zero.
inline unsigned char saturate(float x) {
  if (x > 255) return 255;
  if (x < 0) return 0;
  if (!(x == x)) return 0;
  return static_cast<unsigned char>(static_cast<int>(static_cast<double>(x) + 0.5));
}

}  // namespace bytevalue

// Adds 0.5, truncates toward zero and keeps the low eight bits (bytevalue::wrap). That rounds half
// up from -0.5 on only: -1 gives 0 and -3 gives 254, not 255 and 253.
class CnvEpp : public Conv {
 public:
  unsigned char operator()(float x) override;
};

// Rounds half up and saturates (bytevalue::saturate).
class CnvSat : public Conv {
 public:
  unsigned char operator()(float x) override;
};

#endif
