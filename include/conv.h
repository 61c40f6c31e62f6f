// Value converters: how a float becomes a byte on its way into an 8-bit file.
#ifndef MIRDASK_CONV_H
#define MIRDASK_CONV_H

class Conv {
 public:
  virtual unsigned char operator()(float x) = 0;
};

// Rounds half up and keeps the low eight bits: values outside 0..255 wrap around
// (255.5 -> 0, 300.7 -> 45, -1.5 -> 255). NaN, infinities and values beyond the int range give 0.
class CnvEpp : public Conv {
 public:
  unsigned char operator()(float x) override;
};

// Rounds half up and saturates: above 255 gives 255, below 0 gives 0, NaN gives 0.
class CnvSat : public Conv {
 public:
  unsigned char operator()(float x) override;
};

#endif
