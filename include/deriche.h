// The recursive (Deriche) edge filter: a first-order derivative along one axis combined with a
// smoothing along the other, each run as a causal and an anticausal second-order recursion over
// every row or column of every layer. The derivatives of all layers are combined into one
// gradient magnitude per pixel, scaled so that the largest is 255.
//
// Working buffers are plain blocks of floats from std::malloc, handed out owned (DericheBuffer
// releases its block with std::free on every path, a failed check included). An image buffer
// holds W*H*L values, pixel-major with the layers interleaved: layer l of column x, row y is at
// (y*W + x)*L + l. A magnitude buffer holds one value per pixel, row-major: y*W + x.
//
// Every layer must have the image's width and height: reading the layers fails the check
// "DericheState : layers of different sizes" otherwise.
//
// Lines (rows or columns) of a single value carry no gradient: their derivative is 0 and their
// smoothing is a0 times the value.
#ifndef MIRDASK_DERICHE_H
#define MIRDASK_DERICHE_H

#include <cstdlib>
#include <memory>

#include "imagelayer.h"

// Releases a working buffer with std::free.
struct FreeBuffer {
  void operator()(float* block) const { std::free(block); }
};

// An owned working buffer of the filter.
using DericheBuffer = std::unique_ptr<float[], FreeBuffer>;

// The filter's coefficients and a share of the image, built for one call of a front end.
class DericheState {
 public:
  float expAlpha;     // c = exp(-alpha), rounded to float; every coefficient derives from it
  float derivFactor;  // -(1 - c)^2 / c
  float derivScale;   // derivFactor * c = -(1 - c)^2, the factor of the derivative passes' output
  float b1;           // -2c
  float b2;           // c^2
  float a0;           // k = (1 - c)^2 / (1 + 2 alpha c - c^2)
  float a1;           // k c (alpha - 1)
  float a2;           // k c (alpha + 1)
  float a3;           // -k c^2
  int layerCount;     // L
  int width;          // W
  int height;         // H
  ImageLayer<float> image;  // shares the layers' storage with the caller's image

  // Shares the image, reads L, W and H from it and computes the coefficients for alpha.
  DericheState(ImageLayer<float> source, float alpha);
  ~DericheState();

  // One-layer W by H images scaled to 0 .. 255: the multi-channel gradient magnitude, and the
  // magnitude over the layers of the horizontal or the vertical derivative alone. They run the
  // passes below block by block over the image rows, with no image-sized working buffer; the
  // values are those of the passes run one after the other.
  ImageLayer<float> magnitude();
  ImageLayer<float> magnitudeX();
  ImageLayer<float> magnitudeY();

  // A new image buffer with the image's layers interleaved.
  DericheBuffer interleave() const;

  // The four recursive passes over the rows (N = W) or the columns (N = H) of every layer. Each
  // reads the image buffer x, leaves it unchanged and returns a new image buffer.
  DericheBuffer derivRows(const float* x) const;
  DericheBuffer derivCols(const float* x) const;
  DericheBuffer smoothRows(const float* x) const;
  DericheBuffer smoothCols(const float* x) const;

  // Horizontal derivative: smoothCols of derivRows of x. Vertical: derivCols of smoothRows of x.
  DericheBuffer derivX(const float* x) const;
  DericheBuffer derivY(const float* x) const;

  // A new magnitude buffer from the two derivative buffers by the multi-channel rule
  // s = gxx + gyy + sqrt((gxx - gyy)^2 + 4 gxy^2) / 2, magnitude sqrt(s); max gets the largest.
  DericheBuffer multiChannelMagnitude(const float* gx, const float* gy, float& max) const;
  // A new magnitude buffer holding per pixel the root of the sum over the layers of g^2; max gets
  // the largest.
  DericheBuffer normOverLayers(const float* g, float& max) const;

  // A new one-layer W by H image whose element i is m[i] * 255 / max; all 0 when max is 0.
  ImageLayer<float> toImage(const float* m, float max) const;
};

// Front ends: each builds a DericheState for the image and alpha and returns one of its results.
ImageLayer<float> gradientMagnitude(ImageLayer<float> image, float alpha);
ImageLayer<float> gradientX(ImageLayer<float> image, float alpha);
ImageLayer<float> gradientY(ImageLayer<float> image, float alpha);

#endif
