// The recursive edge filter: coefficients, the four passes against an independent line-by-line
// computation, hand-derived values of whole images, the magnitude rules, the scaling, the front
// ends (streamed block by block over the rows) against the passes run one after the other, and the
// degenerate inputs (lines of one value, images without gradient, layers of different sizes,
// buffers that cannot be had).
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "deriche.h"
#include "support.h"

namespace {

using Buffer = DericheBuffer;

ImageLayer<float> makeImage(int w, int h, int layers, const std::function<float(int, int, int)>& value) {
  ImageLayer<float> image(w, h, layers);
  for (int l = 0; l < layers; ++l)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image(x, y, l) = value(x, y, l);
  return image;
}

// Values in [-50, 200), the same for every run.
ImageLayer<float> noiseImage(int w, int h, int layers, unsigned seed) {
  std::minstd_rand engine(seed);
  return makeImage(w, h, layers, [&](int, int, int) {
    return static_cast<float>(engine() % 25000u) / 100.0f - 50.0f;
  });
}

std::vector<float> layerValues(const ImageLayer<float>& image) {
  const Layer<float> plane = image[0];
  return std::vector<float>(*plane, *plane + plane.size());
}

std::vector<float> bufferValues(const Buffer& b, std::size_t n) { return std::vector<float>(b.get(), b.get() + n); }

enum class Pass { derivRows, derivCols, smoothRows, smoothCols };

const char* passName(Pass p) {
  switch (p) {
    case Pass::derivRows: return "derivRows";
    case Pass::derivCols: return "derivCols";
    case Pass::smoothRows: return "smoothRows";
    case Pass::smoothCols: return "smoothCols";
  }
  return "?";
}

Buffer runPass(const DericheState& s, Pass p, const float* x) {
  switch (p) {
    case Pass::derivRows: return s.derivRows(x);
    case Pass::derivCols: return s.derivCols(x);
    case Pass::smoothRows: return s.smoothRows(x);
    case Pass::smoothCols: return s.smoothCols(x);
  }
  return nullptr;
}

// One line of N >= 2 values through one pass, restated on its own: every term in double, every
// stored value rounded to float. The start values are the filter's own, oddities included.
std::vector<float> referenceLine(Pass pass, const std::vector<float>& in, const DericheState& s) {
  const int N = static_cast<int>(in.size());
  const double b1 = s.b1, b2 = s.b2, a0 = s.a0, a1 = s.a1, a2 = s.a2, a3 = s.a3;
  auto x = [&](int i) { return static_cast<double>(in[i]); };
  std::vector<float> causal(N), anti(N), out(N);
  const bool derivative = pass == Pass::derivRows || pass == Pass::derivCols;
  if (derivative) {
    if (pass == Pass::derivRows) {
      causal[0] = in[0];
      causal[1] = static_cast<float>(x(0) - (b1 + b2) * x(1));
      anti[N - 1] = in[N - 1];
      anti[N - 2] = static_cast<float>(x(N - 1) - (b1 + b2) * x(N - 2));
    } else {
      causal[0] = causal[1] = 0.0f;  // the causal side of a column derivative starts from 0
      anti[N - 1] = anti[N - 2] = in[N - 2];
    }
    for (int n = 2; n < N; ++n) causal[n] = static_cast<float>(x(n - 1) - b1 * causal[n - 1] - b2 * causal[n - 2]);
    for (int m = N - 3; m >= 0; --m) anti[m] = static_cast<float>(x(m + 1) - b1 * anti[m + 1] - b2 * anti[m + 2]);
    for (int i = 0; i < N; ++i) out[i] = static_cast<float>(s.derivScale * (static_cast<double>(causal[i]) - anti[i]));
  } else {
    causal[0] = static_cast<float>(a0 * x(0));
    causal[1] = static_cast<float>(a0 * x(1) + a1 * x(0) - b1 * causal[0]);
    for (int n = 2; n < N; ++n)
      causal[n] = static_cast<float>(a0 * x(n) + a1 * x(n - 1) - b1 * causal[n - 1] - b2 * causal[n - 2]);
    if (pass == Pass::smoothRows) {
      anti[N - 1] = 0.0f;
      anti[N - 2] = static_cast<float>(a2 * x(N - 1));
    } else {
      anti[N - 1] = anti[N - 2] = static_cast<float>((a2 + a3) * x(N - 2));  // both from x[N-2]
    }
    for (int m = N - 3; m >= 0; --m)
      anti[m] = static_cast<float>(a2 * x(m + 1) + a3 * x(m + 2) - b1 * anti[m + 1] - b2 * anti[m + 2]);
    for (int i = 0; i < N; ++i) out[i] = static_cast<float>(static_cast<double>(causal[i]) + anti[i]);
  }
  return out;
}

void expectAllNear(const std::vector<float>& got, const std::vector<double>& want, double tolerance) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "element " << i;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Coefficients and construction

TEST(Deriche, CoefficientsForAlphaTen) {
  const DericheState s(ImageLayer<float>(2, 2, 1), 10.0f);
  const struct {
    const char* name;
    float got;
    double want;
  } table[] = {
      {"c", s.expAlpha, 4.539993e-5},       {"derivScale", s.derivScale, -0.9999092},
      {"b1", s.b1, -9.079986e-5},           {"b2", s.b2, 2.0611537e-9},
      {"a0", s.a0, 0.9990021},              {"a1", s.a1, 4.0819164e-4},
      {"a2", s.a2, 4.9890089e-4},           {"a3", s.a3, -2.0590969e-9},
      {"derivFactor", s.derivFactor, -0.9999092 / 4.539993e-5},
  };
  for (const auto& row : table) EXPECT_NEAR(row.got, row.want, std::fabs(row.want) * 2e-7) << row.name;
}

TEST(Deriche, CoefficientsForAlphaOneHaveNoA1) {
  const DericheState s(ImageLayer<float>(2, 2, 1), 1.0f);
  EXPECT_EQ(s.a1, 0.0f);
  EXPECT_NEAR(s.expAlpha, 0.36787944, 1e-7);
  EXPECT_NEAR(s.b1, -2 * 0.36787944, 1e-7);
  EXPECT_NEAR(s.derivScale, -(1 - 0.36787944) * (1 - 0.36787944), 1e-7);
}

TEST(Deriche, StateSharesTheImageAndReadsItsShape) {
  const ImageLayer<float> image(5, 3, 2);
  const DericheState s(image, 10.0f);
  EXPECT_EQ(s.width, 5);
  EXPECT_EQ(s.height, 3);
  EXPECT_EQ(s.layerCount, 2);
  EXPECT_EQ(*s.image[1], *image[1]);
}

TEST(Deriche, InterleavePutsTheLayersOfAPixelSideBySide) {
  const ImageLayer<float> image = makeImage(3, 2, 2, [](int x, int y, int l) { return 100.0f * l + 10.0f * y + x; });
  const DericheState s(image, 10.0f);
  const Buffer x(s.interleave());
  for (int y = 0; y < 2; ++y)
    for (int c = 0; c < 3; ++c)
      for (int l = 0; l < 2; ++l) EXPECT_EQ(x.get()[(y * 3 + c) * 2 + l], image(c, y, l)) << c << "," << y << "," << l;
}

// ---------------------------------------------------------------------------------------------
// The passes, line by line

// Every line of every layer of every pass against the restated recursions; alpha 1.5 makes the
// feedback strong enough (b1 = -0.45, b2 = 0.05, a1 != 0) that a wrong start value shows clearly.
TEST(Deriche, PassesFollowTheirRecursionsOnEveryLine) {
  const struct {
    int w, h, layers;
  } shapes[] = {{4, 3, 2}, {2, 2, 1}, {3, 5, 3}, {6, 2, 1}, {2, 6, 2}, {5, 11, 3}, {9, 17, 1}};
  for (const auto& shape : shapes) {
    const ImageLayer<float> image = noiseImage(shape.w, shape.h, shape.layers, 7u + shape.w * 10u + shape.h);
    const DericheState s(image, 1.5f);
    const Buffer x(s.interleave());
    const std::size_t count = static_cast<std::size_t>(shape.w) * shape.h * shape.layers;
    const std::vector<float> before = bufferValues(x, count);
    for (Pass pass : {Pass::derivRows, Pass::derivCols, Pass::smoothRows, Pass::smoothCols}) {
      SCOPED_TRACE(std::string(passName(pass)) + " on " + std::to_string(shape.w) + "x" + std::to_string(shape.h) +
                   "x" + std::to_string(shape.layers));
      const Buffer out(runPass(s, pass, x.get()));
      const bool rows = pass == Pass::derivRows || pass == Pass::smoothRows;
      const int lines = rows ? shape.h : shape.w;
      const int length = rows ? shape.w : shape.h;
      for (int line = 0; line < lines; ++line)
        for (int l = 0; l < shape.layers; ++l) {
          auto at = [&](int n) {
            const int px = rows ? n : line;
            const int py = rows ? line : n;
            return (static_cast<std::size_t>(py) * shape.w + px) * shape.layers + l;
          };
          std::vector<float> in(length);
          for (int n = 0; n < length; ++n) in[n] = x.get()[at(n)];
          const std::vector<float> want = referenceLine(pass, in, s);
          for (int n = 0; n < length; ++n)
            EXPECT_NEAR(out.get()[at(n)], want[n], 2e-5 * (1.0 + std::fabs(want[n])))
                << "line " << line << " layer " << l << " value " << n;
        }
      EXPECT_EQ(bufferValues(x, count), before) << "the input buffer must stay unchanged";
    }
  }
}

// Values derived by hand from the recursions (single precision at every operation) for a 3x3 image
// with alpha 1: the last row of the vertical derivative is 0 because both sides of a 3-value
// column end on x[1].
TEST(Deriche, ThreeByThreeImageGivesHandDerivedValues) {
  const float v[9] = {1, 2, 4, 3, 0, 5, 6, 8, 7};
  const ImageLayer<float> image = makeImage(3, 3, 1, [&](int x, int y, int) { return v[y * 3 + x]; });
  DericheState s(image, 1.0f);
  const Buffer x(s.interleave());
  const Buffer gx(s.derivX(x.get()));
  const Buffer gy(s.derivY(x.get()));
  expectAllNear(bufferValues(gx, 9),
                {0.296270549, 0.504515827, 0.51116848, 0.314876884, 0.539524674, 0.548591077, 1.14524245,
                 0.487873852, -0.364437699},
                2e-6);
  expectAllNear(bufferValues(gy, 9),
                {0.803101003, 0.939777792, 0.992776752, 0.501805305, 0.587205648, 0.620321214, 0, 0, 0}, 2e-6);
  expectAllNear(layerValues(gradientMagnitude(image, 1.0f)),
                {190.598679, 237.498093, 248.632751, 131.907379, 177.556366, 184.385086, 255, 108.630127, 81.1457977},
                2e-4);
}

// A 2x2 image runs nothing but the start values of every pass; alpha 2 brings in a1.
TEST(Deriche, TwoByTwoImageGivesHandDerivedValues) {
  const float v[4] = {1, 5, 2, -3};
  const ImageLayer<float> image = makeImage(2, 2, 1, [&](int x, int y, int) { return v[y * 2 + x]; });
  DericheState s(image, 2.0f);
  const Buffer x(s.interleave());
  const Buffer gx(s.derivX(x.get()));
  const Buffer gy(s.derivY(x.get()));
  expectAllNear(bufferValues(gx, 4), {2.16573715, 1.39458656, -0.411134958, -0.759580195}, 2e-6);
  expectAllNear(bufferValues(gy, 4), {1.11206615, 1.98408496, 1.11206615, 1.98408496}, 2e-6);
  expectAllNear(layerValues(gradientMagnitude(image, 2.0f)), {255, 254.016251, 124.184853, 222.524658}, 2e-4);
}

// The vertical derivative of a constant image is about the value in rows 0 and 1 (the causal
// side of the column derivative starts from 0) and nearly 0 below.
TEST(Deriche, ConstantImageHasItsGradientInTheTopTwoRows) {
  const ImageLayer<float> image = makeImage(5, 6, 1, [](int, int, int) { return 7.0f; });
  for (auto front : {gradientMagnitude, gradientY}) {
    const ImageLayer<float> result = front(image, 10.0f);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 5; ++x) {
        if (y < 2) {
          EXPECT_GT(result(x, y, 0), 254.5f) << x << "," << y;
        } else {
          EXPECT_LT(result(x, y, 0), 0.1f) << x << "," << y;
        }
      }
  }
  DericheState s(image, 10.0f);
  const Buffer x(s.interleave());
  const Buffer gy(s.derivY(x.get()));
  EXPECT_NEAR(gy.get()[0], 7.0, 0.01);
  EXPECT_NEAR(gy.get()[5], 7.0, 0.01);
  EXPECT_NEAR(gy.get()[12], 0.0, 0.01);
}

// ---------------------------------------------------------------------------------------------
// Magnitudes and scaling

TEST(Deriche, MultiChannelMagnitudeHalvesOnlyTheRoot) {
  const DericheState one(ImageLayer<float>(4, 1, 1), 10.0f);
  const float gx[4] = {3, -2, 0, 0};
  const float gy[4] = {0, -2, 4, 0};
  float max = -1;
  const Buffer m(one.multiChannelMagnitude(gx, gy, max));
  // gy = 0: s = gxx + gxx / 2; gx = gy = g: s = 2g^2 + g^2.
  expectAllNear(bufferValues(m, 4), {std::sqrt(1.5) * 3, std::sqrt(3.0) * 2, std::sqrt(1.5) * 4, 0}, 1e-5);
  EXPECT_EQ(max, m.get()[2]);

  // Two layers: gxx = 5, gyy = 10, gxy = 1, so s = 15 + sqrt(29) / 2.
  const DericheState two(ImageLayer<float>(1, 1, 2), 10.0f);
  const float hx[2] = {1, 2};
  const float hy[2] = {3, -1};
  const Buffer n(two.multiChannelMagnitude(hx, hy, max));
  EXPECT_NEAR(n.get()[0], std::sqrt(15 + std::sqrt(29.0) / 2), 1e-5);
  EXPECT_EQ(max, n.get()[0]);
}

TEST(Deriche, NormOverLayersIsTheRootOfTheSumOfSquares) {
  const DericheState s(ImageLayer<float>(3, 1, 2), 10.0f);
  const float g[6] = {3, 4, 0, -2, 0, 0};
  float max = -1;
  const Buffer m(s.normOverLayers(g, max));
  expectAllNear(bufferValues(m, 3), {5, 2, 0}, 1e-6);
  EXPECT_EQ(max, 5.0f);
}

TEST(Deriche, ToImageScalesByTheMaximum) {
  const DericheState s(ImageLayer<float>(4, 1, 1), 10.0f);
  const float m[4] = {1, 2, 4, 0};
  expectAllNear(layerValues(s.toImage(m, 4.0f)), {63.75, 127.5, 255, 0}, 0);
  const float zeros[4] = {0, 0, 0, 0};
  expectAllNear(layerValues(s.toImage(zeros, 0.0f)), {0, 0, 0, 0}, 0);
}

// Each front end is its pipeline: the scaled magnitude of the matching derivative buffers, value
// for value. The front ends run the passes block by block of rows, so the shapes take in images of
// one block and of several, with a last block of one row, of two rows and a full one, and widths
// that are and are not a multiple of four.
TEST(Deriche, FrontEndsScaleTheMagnitudesOfTheirDerivatives) {
  const struct {
    int w, h, layers;
  } shapes[] = {{5, 4, 2}, {8, 3, 3}, {3, 33, 3}, {4, 34, 1}, {7, 65, 2}, {2, 96, 3}, {9, 70, 3}, {1, 40, 2}, {40, 1, 3}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h) + "x" + std::to_string(shape.layers));
    const ImageLayer<float> image = noiseImage(shape.w, shape.h, shape.layers, 3u + shape.h);
    DericheState s(image, 1.5f);
    const Buffer x(s.interleave());
    const Buffer gx(s.derivX(x.get()));
    const Buffer gy(s.derivY(x.get()));
    float max = 0;
    const Buffer both(s.multiChannelMagnitude(gx.get(), gy.get(), max));
    const ImageLayer<float> wantBoth = s.toImage(both.get(), max);
    const Buffer alongX(s.normOverLayers(gx.get(), max));
    const ImageLayer<float> wantX = s.toImage(alongX.get(), max);
    const Buffer alongY(s.normOverLayers(gy.get(), max));
    const ImageLayer<float> wantY = s.toImage(alongY.get(), max);
    EXPECT_EQ(layerValues(gradientMagnitude(image, 1.5f)), layerValues(wantBoth));
    EXPECT_EQ(layerValues(gradientX(image, 1.5f)), layerValues(wantX));
    EXPECT_EQ(layerValues(gradientY(image, 1.5f)), layerValues(wantY));
    EXPECT_NE(layerValues(wantX), layerValues(wantY));
  }
}

TEST(Gradient, LargestValueIsExactly255AndAllLieIn0To255) {
  const struct {
    int w, h, layers;
    float alpha;
  } cases[] = {{7, 5, 3, 10.0f}, {6, 4, 1, 1.0f}, {3, 8, 2, 0.5f}, {9, 9, 5, 2.5f}};
  for (const auto& c : cases) {
    const ImageLayer<float> image = noiseImage(c.w, c.h, c.layers, 11u * c.w + c.h);
    for (auto front : {gradientMagnitude, gradientX, gradientY}) {
      const std::vector<float> values = layerValues(front(image, c.alpha));
      float largest = 0;
      for (float v : values) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 255.0f);
        largest = std::fmax(largest, v);
      }
      EXPECT_EQ(largest, 255.0f) << c.w << "x" << c.h << "x" << c.layers;
    }
  }
}

TEST(Gradient, ResultIsOneLayerOfTheInputSizeWhateverTheLayerCount) {
  for (int layers : {1, 2, 3, 5}) {
    const ImageLayer<float> image = noiseImage(4, 3, layers, 5u + layers);
    for (auto front : {gradientMagnitude, gradientX, gradientY}) {
      const ImageLayer<float> result = front(image, 10.0f);
      EXPECT_EQ(result.layers(), 1) << layers;
      EXPECT_EQ(result.width(), 4) << layers;
      EXPECT_EQ(result.height(), 3) << layers;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Degenerate inputs

// Images one pixel wide or high: nothing is read or written outside the buffers (the sanitizer
// build checks this), lines of one value give no derivative, and every value is a number in range.
TEST(Gradient, ImagesOnePixelWideOrHighRunCleanly) {
  const struct {
    int w, h;
  } shapes[] = {{1, 5}, {5, 1}, {1, 1}, {1, 2}, {2, 1}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
    const ImageLayer<float> image = makeImage(shape.w, shape.h, 3, [](int x, int y, int l) {
      return static_cast<float>(x * x + 3 * y * y + 10 * l);
    });
    const std::vector<float> both = layerValues(gradientMagnitude(image, 10.0f));
    const std::vector<float> alongX = layerValues(gradientX(image, 10.0f));
    const std::vector<float> alongY = layerValues(gradientY(image, 10.0f));
    for (const auto* values : {&both, &alongX, &alongY}) {
      ASSERT_EQ(values->size(), static_cast<std::size_t>(shape.w * shape.h));
      for (float v : *values) {
        EXPECT_TRUE(v >= 0.0f && v <= 255.0f) << v;
      }
    }
    const std::vector<float> zeros(static_cast<std::size_t>(shape.w * shape.h), 0.0f);
    if (shape.w == 1) {
      EXPECT_EQ(alongX, zeros);
    }
    if (shape.h == 1) {
      EXPECT_EQ(alongY, zeros);
    }
    // The other direction keeps its gradient.
    if (shape.w == 1 && shape.h > 1) {
      EXPECT_EQ(*std::max_element(alongY.begin(), alongY.end()), 255.0f);
    }
    if (shape.h == 1 && shape.w > 1) {
      EXPECT_EQ(*std::max_element(alongX.begin(), alongX.end()), 255.0f);
    }
  }
}

TEST(Deriche, LinesOfOneValueHaveNoDerivativeAndAreScaledByA0) {
  const struct {
    int w, h;
    Pass pass;
    bool zero;  // derivative 0, else smoothing a0 * x
  } cases[] = {{1, 4, Pass::derivRows, true},
               {4, 1, Pass::derivCols, true},
               {1, 4, Pass::smoothRows, false},
               {4, 1, Pass::smoothCols, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(passName(c.pass));
    const ImageLayer<float> image = noiseImage(c.w, c.h, 2, 17u);
    const DericheState s(image, 1.0f);
    const Buffer x(s.interleave());
    const Buffer out(runPass(s, c.pass, x.get()));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out.get()[i], c.zero ? 0.0f : s.a0 * x.get()[i]) << i;
  }
}

// Without any gradient the maximum is 0 and the map is 0, not 0 / 0.
TEST(Gradient, ImageWithoutGradientGivesZeroEverywhere) {
  const struct {
    int w, h, layers;
  } shapes[] = {{4, 3, 3}, {2, 2, 1}, {1, 1, 1}};
  for (const auto& shape : shapes) {
    const ImageLayer<float> image = makeImage(shape.w, shape.h, shape.layers, [](int, int, int) { return 0.0f; });
    const std::vector<float> zeros(static_cast<std::size_t>(shape.w * shape.h), 0.0f);
    for (auto front : {gradientMagnitude, gradientX, gradientY})
      EXPECT_EQ(layerValues(front(image, 10.0f)), zeros) << shape.w << "x" << shape.h << "x" << shape.layers;
  }
}

// Every layer is read with the image's width and height, so a layer of another size fails the check
// before any of it is read. The check comes after the first working buffers are taken: the
// sanitizer build's leak check shows that they are released on the way out.
TEST(Deriche, LayersOfDifferentSizesFailTheCheck) {
  const struct {
    const char* name;
    int layer, w, h;
  } cases[] = {{"smaller second layer", 1, 2, 2}, {"wider last layer", 2, 5, 4}, {"shorter first layer", 0, 4, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImageLayer<float> image = noiseImage(4, 4, 3, 9u);
    image[c.layer].alloc(c.w, c.h);
    for (auto front : {gradientMagnitude, gradientX, gradientY})
      EXPECT_TRUE(failsWith<Error>([&] { front(image, 10.0f); }, "DericheState : layers of different sizes", "deriche.cpp"));
    const DericheState s(image, 10.0f);
    EXPECT_TRUE(failsWith<Error>([&] { s.interleave(); }, "DericheState : layers of different sizes", "deriche.cpp"));
  }
}

// A buffer that cannot be had ends the process through an assertion naming the buffer, in every
// build type. A state claiming an impossible size makes every request fail before any value is read.
TEST(DericheDeathTest, BufferThatCannotBeHadEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  DericheState s(ImageLayer<float>(2, 2, 1), 10.0f);
  s.width = s.height = s.layerCount = INT_MAX;
  const float some[4] = {0, 0, 0, 0};
  float max = 0;
  const struct {
    const char* name;
    std::function<void()> call;
    const char* pattern;
  } cases[] = {
      {"interleave", [&] { s.interleave(); }, "Assertion.*interleaved"},
      {"derivRows", [&] { s.derivRows(some); }, "Assertion.*result"},
      {"derivCols", [&] { s.derivCols(some); }, "Assertion.*Yp"},
      {"smoothRows", [&] { s.smoothRows(some); }, "Assertion.*result"},
      {"smoothCols", [&] { s.smoothCols(some); }, "Assertion.*Yp"},
      {"multiChannelMagnitude", [&] { s.multiChannelMagnitude(some, some, max); }, "Assertion.*magnitudes"},
      {"normOverLayers", [&] { s.normOverLayers(some, max); }, "Assertion.*magnitudes"},
  };
  for (const auto& c : cases) EXPECT_DEATH(c.call(), c.pattern) << c.name;
}
