// Float-to-byte converters and the conversion of a whole float plane.
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "conv.h"
#include "imagelayer.h"
#include "support.h"

namespace {

// The expected value is an int so that failures print numbers rather than byte characters.
struct Case {
  float x;
  int expected;
};

// Runs every case through the converter, always by a Conv reference as the writers call it.
void expectConversions(Conv& cnv, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "x = " << c.x);
    // The call goes through the base reference, so each case goes through the virtual operator().
    EXPECT_EQ(static_cast<int>(cnv(c.x)), c.expected);
  }
}

const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();

// A converter that notes every value it is given, in order, and answers with its call number.
class Recorder : public Conv {
 public:
  // The answer is the call count, so output element i holding i + 1 shows that it came from the (i
  // + 1)-th call.
  unsigned char operator()(float x) override {
    seen.push_back(x);
    return static_cast<unsigned char>(seen.size());
  }
  std::vector<float> seen;
};

}  // namespace

static_assert(std::is_abstract_v<Conv>);
// With no virtual destructor, a converter must never be deleted through a Conv pointer.
static_assert(!std::has_virtual_destructor_v<Conv>);
static_assert(std::is_base_of_v<Conv, CnvEpp> && std::is_base_of_v<Conv, CnvSat>);
// A size of one pointer leaves room for the vtable pointer and nothing else.
static_assert(sizeof(CnvEpp) == sizeof(void*) && sizeof(CnvSat) == sizeof(void*));  // no data

// x + 0.5 truncated toward zero: half up from -0.5 on, not to nearest below (-1 -> 0, -3 -> 254).
TEST(ConvEpp, AddsAHalfTruncatesAndWrapsAroundTheByte) {
  CnvEpp epp;
  // Trace 300.7: plus 0.5 is 301.2, truncated to 301, which wraps to 301 - 256 = 45. -1.5 plus 0.5
  // is -1, which wraps to 255.
  expectConversions(epp, {
      {0.0f, 0},       {0.49f, 0},     {0.5f, 1},       {1.5f, 2},     {2.5f, 3},
      {127.5f, 128},   {254.5f, 255},  {255.4f, 255},   {255.5f, 0},   {256.0f, 0},
      {300.7f, 45},    {511.6f, 0},    {-0.0f, 0},      {-0.5f, 0},    {-0.6f, 0},
      {-0.7f, 0},      {-1.0f, 0},     {-1.2f, 0},      {-1.5f, 255},  {-1.6f, 255},
      {-2.5f, 254},    {-3.0f, 254},   {-255.7f, 1},
      {notANumber, 0}, {infinity, 0},  {-infinity, 0},  {1e10f, 0},    {-1e10f, 0},
      {2147483520.0f, 128},  // the largest float below 2^31
      {2147483648.0f, 0},    // 2^31
      {-2147483648.0f, 1},   // -2^31
  });
}

TEST(ConvSat, RoundsHalfUpAndSaturates) {
  CnvSat sat;
  // 254.4 plus 0.5 is 254.9, which truncates to 254; NaN and everything below 0 give 0, and
  // everything from 254.5 up gives 255.
  expectConversions(sat, {
      {0.0f, 0},       {0.49f, 0},     {0.5f, 1},       {127.5f, 128}, {254.5f, 255},
      {254.4f, 254},   {255.0f, 255},  {255.6f, 255},   {300.7f, 255}, {1e10f, 255},
      {-0.0f, 0},      {-0.3f, 0},     {-1.5f, 0},      {-1e10f, 0},   {notANumber, 0},
      {infinity, 255}, {-infinity, 0},
  });
}

TEST(ConvLayer, ConvertsEveryElementOnceInIndexOrder) {
  Layer<float> src(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) src[x + 3 * y] = static_cast<float>(10 * y + x) + 0.5f;
  Recorder recorder;
  Layer<unsigned char> out = convertLayer(src, recorder);
  EXPECT_EQ(out.width(), 3);
  EXPECT_EQ(out.height(), 2);
  EXPECT_EQ(recorder.seen, (std::vector<float>{0.5f, 1.5f, 2.5f, 10.5f, 11.5f, 12.5f}));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], i + 1) << "element " << i;
  EXPECT_EQ(!out, 1);  // storage of its own

  out[0] = 99;
  // Writing into the result must leave the source as it was.
  EXPECT_EQ(src[0], 0.5f);
  CnvSat sat;
  const Layer<unsigned char> saturated = convertLayer(src, sat);
  // Element 5 holds 12.5, which rounds half up to 13.
  EXPECT_EQ(saturated[5], 13);
  EXPECT_EQ(src[5], 12.5f);
}

TEST(ConvLayer, EmptyAndOneDimensionalPlanes) {
  Recorder recorder;
  const Layer<unsigned char> none = convertLayer(Layer<float>(), recorder);
  EXPECT_EQ(none.width(), 0);
  EXPECT_EQ(none.height(), 0);
  EXPECT_EQ(none.size(), 0);
  // A plane of width 0 keeps its height of 4 while holding no elements, and the converter is never
  // called.
  const Layer<unsigned char> flat = convertLayer(Layer<float>(0, 4), recorder);
  EXPECT_EQ(flat.width(), 0);
  EXPECT_EQ(flat.height(), 4);
  EXPECT_TRUE(recorder.seen.empty());

  // A one-argument layer is a single row: width 5, height 1.
  Layer<float> row(5);
  for (int i = 0; i < 5; ++i) row[i] = static_cast<float>(i);
  const Layer<unsigned char> bytes = convertLayer(row, recorder);
  EXPECT_EQ(bytes.width(), 5);
  EXPECT_EQ(bytes.height(), 1);
  // Only these five values are seen, so neither empty plane called the converter.
  EXPECT_EQ(recorder.seen, (std::vector<float>{0, 1, 2, 3, 4}));
}
