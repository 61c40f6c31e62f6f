// PF float files: the bytes written, the headers read, float-to-byte reading, and the checks.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "imagelayer.h"
#include "support.h"

namespace {

// Header path handed to every failsWith check in this file, alongside the expected exception type
// and message.
const char* const imagelayerH = "../include/imagelayer.h";

// The machine bytes of float samples, as a PF file holds them.
std::string floatBytes(const std::vector<float>& values) {
  // Four bytes per sample, copied in the machine's own byte order, which is the order the PF
  // writer is expected to use; for example, two floats make 8 bytes.
  std::string b(values.size() * 4, '\0');
  // The guard skips memcpy for an empty vector, whose data() may be null; memcpy with a null
  // pointer is undefined even for zero bytes.
  if (!values.empty()) std::memcpy(b.data(), values.data(), b.size());
  return b;
}

// The fixture value at (x, y): its place 10 * y + x, with a fraction and a sign that a byte
// cannot hold.
float place(int x, int y) { return static_cast<float>(10 * y + x) - 0.25f; }

// Row-major, with y outer and x inner, like the reader's sample order; placeSamples(3, 2) gives
// -0.25, 0.75, 1.75, 9.75, 10.75, 11.75.
std::vector<float> placeSamples(int w, int h) {
  std::vector<float> v;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) v.push_back(place(x, y));
  return v;
}

// Copies every element by flat index so that whole planes can be compared with one EXPECT_EQ.
template <class T>
std::vector<T> values(const Layer<T>& plane) {
  std::vector<T> v;
  for (int i = 0; i < plane.size(); ++i) v.push_back(plane[i]);
  return v;
}

// An image that a failed read must leave alone: two 2 x 1 layers.
struct Bystander {
  // Layer l holds 10 * l and 10 * l + 1, so the layers are {0, 1} and {10, 11}.
  Bystander() {
    for (int l = 0; l < 2; ++l) {
      Layer<float> plane(2, 1);
      plane[0] = 10.0f * l;
      plane[1] = 10.0f * l + 1;
      image.addLayer(plane);
    }
    // Keeps each layer's storage pointer, so untouched() can tell a replaced buffer from one that
    // merely holds equal values.
    buffers = {*image[0], *image[1]};
  }
  ::testing::AssertionResult untouched() const {
    // Storage identity is checked before values, so a read that swaps in new buffers with the same
    // numbers still fails.
    if (image.layers() != 2 || *image[0] != buffers[0] || *image[1] != buffers[1])
      return ::testing::AssertionFailure() << "the image's layers were replaced";
    if (values(image[0]) != std::vector<float>{0, 1} || values(image[1]) != std::vector<float>{10, 11})
      return ::testing::AssertionFailure() << "the image's values changed";
    return ::testing::AssertionSuccess();
  }
  ImageLayer<float> image;
  std::vector<const float*> buffers;
};


}  // namespace

TEST(PfWrite, FileIsHeaderThenNativeFloats) {
  ScratchDir dir;
  const std::string path = dir.path("two.pf");
  Layer<float> plane(2, 1);
  plane[0] = 1.5f;
  plane[1] = -2.0f;
  plane.savePFM(path.c_str());
  // The 11-byte header "PF\n2 1\n255\n" plus 2 * 4 sample bytes gives the 19 checked below.
  EXPECT_EQ(readFile(path), "PF\n2 1\n255\n" + floatBytes({1.5f, -2.0f}));
  EXPECT_EQ(readFile(path).size(), 19u);

  ImageLayer<unsigned char> bytes;
  // 12 x 30 = 360 samples, more than a byte can count, so the cast wraps; for example, i = 300 is
  // stored as 44.
  Layer<unsigned char> ramp(12, 30);
  for (int i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<unsigned char>(i);
  bytes.addLayer(ramp);
  bytes.savePFM(path.c_str());
  std::vector<float> asFloats;
  // i & 0xFF reproduces that wrap, so each byte sample is expected back as the float of its stored
  // value.
  for (int i = 0; i < ramp.size(); ++i) asFloats.push_back(static_cast<float>(i & 0xFF));
  EXPECT_EQ(readFile(path), "PF\n12 30\n255\n" + floatBytes(asFloats));
}

TEST(PfWrite, StreamWriterWritesTheHeaderForKindThreeOnly) {
  Layer<float> plane(3, 2);
  // i % 3 and i / 3 walk the 3 x 2 plane in the same row-major order as placeSamples(3, 2).
  for (int i = 0; i < 6; ++i) plane[i] = place(i % 3, i / 3);
  // Kinds 0, 1, 2 and -3 must write the bare samples; only 3 adds the header.
  for (int kind : {3, 0, 1, 2, -3}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    std::ostringstream os;
    plane.saveAsPFM(os, kind);
    EXPECT_EQ(os.str(), (kind == 3 ? "PF\n3 2\n255\n" : "") + floatBytes(placeSamples(3, 2)));
  }
}

TEST(PfWrite, FailedChecksAreReportedAndCreateNoFile) {
  struct Case {
    std::string name;
    std::function<void(const char*)> save;
    std::string message;
  };
  // Every case must fail on its checks before the file is opened, which the exists() check after
  // each case confirms.
  const std::vector<Case> cases = {
      {"plane without storage", [](const char* p) { Layer<float>().savePFM(p); }, "unable to save, Layer is empty"},
      {"image without layers", [](const char* p) { ImageLayer<unsigned char>().savePFM(p); },
       "unable to save, ImageLayer must have 1 layer"},
      {"image of three layers", [](const char* p) { ImageLayer<float>(2, 2, 3).savePFM(p); },
       "unable to save, ImageLayer must have 1 layer"},
      {"image whose layer has no storage",
       [](const char* p) {
         ImageLayer<float> image;
         image.addLayer(Layer<float>());
         image.savePFM(p);
       },
       "unable to save, Layer is empty"},
  };
  ScratchDir dir;
  const std::string path = dir.path("never.pf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(failsWith<FileError>([&] { c.save(path.c_str()); }, c.message, imagelayerH));
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  // A missing parent directory makes opening fail, which is reported differently from a failed
  // check.
  EXPECT_TRUE(failsWith<FileError>([&] { Layer<float>(2, 2).savePFM(dir.path("no/dir/x.pf").c_str()); },
                                   "savePFM : can't open file for writing", imagelayerH));
  // /dev/full opens for writing but refuses every write; the checks are skipped where it cannot be
  // written.
  if (::access("/dev/full", W_OK) == 0) {
    EXPECT_TRUE(failsWith<FileError>([] { Layer<float>(2, 2).savePFM("/dev/full"); }, "savePFM : write error", imagelayerH));
    // 300 x 300 byte samples become 360000 bytes of floats, so a byte plane's write path is
    // covered as well as a float plane's.
    EXPECT_TRUE(failsWith<FileError>([] { Layer<unsigned char>(300, 300).savePFM("/dev/full"); }, "savePFM : write error",
                                     imagelayerH));
  }
}

// The header goes out, the samples fail part way: still a write error, buffered or in one block.
TEST(PfWriteDeathTest, WriteFailingAfterTheHeaderIsReported) {
  ScratchDir dir;
  const std::string path = dir.path("limited.pf");
  // 50 x 40 floats are 8000 sample bytes; the child process is expected to print the message and
  // still exit with code 0.
  EXPECT_EXIT(saveWithSmallFileLimit([](const char* name) { Layer<float>(50, 40).savePFM(name); }, path), ::testing::ExitedWithCode(0),
              "failed file assumption : savePFM : write error");
  // 200 x 100 byte samples are written as 80000 bytes of floats.
  EXPECT_EXIT(saveWithSmallFileLimit([](const char* name) { Layer<unsigned char>(200, 100).savePFM(name); }, path), ::testing::ExitedWithCode(0),
              "failed file assumption : savePFM : write error");
}

TEST(PfRoundTrip, FloatsComeBackExactlyAndBytesToo) {
  ScratchDir dir;
  const std::string path = dir.path("round.pf");
  Layer<float> plane(4, 3);
  // Extremes, -0, infinity and the smallest denormal are included so that any conversion on the
  // way would change some bits.
  const std::vector<float> odd = {-1e30f, 1e-30f, 70000.5f, -0.0f, 255.75f, -300.0f,
                                  std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min(),
                                  0.1f, 3.25f, -7.0f, 256.0f};
  for (int i = 0; i < 12; ++i) plane[i] = odd[i];
  plane.savePFM(path.c_str());
  // The image starts with three 1 x 1 layers, so the read must replace them with a single 4 x 3
  // layer.
  ImageLayer<float> image(1, 1, 3);
  image.loadPFM(path.c_str());
  ASSERT_EQ(image.layers(), 1);
  EXPECT_EQ(image.width(), 4);
  EXPECT_EQ(image.height(), 3);
  EXPECT_EQ(floatBytes(values(image[0])), floatBytes(odd));  // bit for bit, the sign of -0 included
  // The plane reader needs a plane of the file's own size.
  Layer<float> same(4, 3);
  same.loadPFM(path.c_str());
  EXPECT_EQ(floatBytes(values(same)), floatBytes(odd));

  Layer<unsigned char> bytes(16, 16);
  // All 256 byte values survive the trip through float exactly.
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<unsigned char>(i);
  bytes.savePFM(path.c_str());
  ImageLayer<unsigned char> back;
  back.loadPFM(path.c_str());
  EXPECT_EQ(values(back[0]), values(bytes));
  Layer<unsigned char> plainBack(16, 16);
  plainBack.loadPFM(path.c_str());
  EXPECT_EQ(values(plainBack), values(bytes));
}

TEST(PfRead, ByteReadersTruncateAndKeepTheLowEightBits) {
  ScratchDir dir;
  const std::string path = dir.path("bytes.pf");
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> samples = {200.7f, 255.9f, 256.0f, 300.0f, -0.7f, -1.0f,
                                      std::nanf(""), inf, -inf, 3e9f, -3e9f, 65791.5f};
  // Traced: 200.7 to 200 and -0.7 to 0 truncate toward zero; 256 to 0, 300 to 44 and -1 to 255
  // keep the low eight bits; 65791.5 to 65791 = 256 * 257 - 1 gives 255; NaN, the infinities and
  // the out-of-int-range values give 0.
  const std::vector<unsigned char> expected = {200, 255, 0, 44, 0, 255, 0, 0, 0, 0, 0, 255};
  writeFile(path, "PF\n6 2\n255\n" + floatBytes(samples));
  ImageLayer<unsigned char> image;
  image.loadPFM(path.c_str());
  EXPECT_EQ(values(image[0]), expected);
  Layer<unsigned char> plane(6, 2);
  plane.loadPFM(path.c_str());
  EXPECT_EQ(values(plane), expected);
}

TEST(PfRead, AcceptedHeaders) {
  struct Case {
    std::string name;
    std::string header;
    int width, height;
    // The reader skips exactly one byte after the third number, whatever that byte is.
    int samplesStart;  // where the samples begin, counted from the end of the header text
  };
  const std::vector<Case> cases = {
      {"as written", "PF\n3 2\n255\n", 3, 2, 0},
      {"all on one line", "PF 3 2 255 ", 3, 2, 0},
      {"white space before the magic and between numbers", " \n\tPF\n\n 3\t2\n\n  7\n", 3, 2, 0},
      {"third number is anything", "PF\n3 2\n-12\n", 3, 2, 0},
      {"CR-LF after the third number: one byte off", "PF\n3 2\n255\r\n", 3, 2, -1},
      {"nothing between the third number and the samples", "PF\n3 2\n255", 3, 2, 1},
      {"numbers of 20 digits, mostly leading zeros", "PF\n00000000000000000003 00000000000000000002\n00000000000000000255\n",
       3, 2, 0},
  };
  ScratchDir dir;
  const std::string path = dir.path("accepted.pf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = c.header + floatBytes(placeSamples(c.width, c.height)) + "tail";
    writeFile(path, file);
    // The samples as the reader must see them: 4 bytes each from where they start.
    const std::string expected = file.substr(c.header.size() + c.samplesStart, 4u * c.width * c.height);
    ImageLayer<float> image;
    image.loadPFM(path.c_str());
    ASSERT_EQ(image.layers(), 1);
    EXPECT_EQ(image.width(), c.width);
    EXPECT_EQ(image.height(), c.height);
    EXPECT_EQ(floatBytes(values(image[0])), expected);
    Layer<float> plane(c.width, c.height);
    plane.loadPFM(path.c_str());
    EXPECT_EQ(floatBytes(values(plane)), expected);
  }
}


TEST(PfRead, EmptyPlanesAreRead) {
  ScratchDir dir;
  const std::string path = dir.path("empty.pf");
  // A width of 0 means no sample bytes are owed, so the header alone is a complete file.
  writeFile(path, "PF\n0 5\n255\n");
  // The three 2 x 2 layers must give way to a single 0 x 5 layer.
  ImageLayer<float> image(2, 2, 3);
  image.loadPFM(path.c_str());
  ASSERT_EQ(image.layers(), 1);
  EXPECT_EQ(image.width(), 0);
  EXPECT_EQ(image.height(), 5);
  EXPECT_EQ(image.size(), 0);
  Layer<unsigned char> plane(0, 5);
  // Reading into an empty plane of the matching size must not write anything to stderr.
  EXPECT_EQ(captureStderr([&] { plane.loadPFM(path.c_str()); }), "");
}

TEST(PfRead, ImageReaderReplacesEveryLayer) {
  ScratchDir dir;
  const std::string path = dir.path("one.pf");
  writeFile(path, "PF\n3 2\n255\n" + floatBytes(placeSamples(3, 2)));
  Bystander held;
  // The copy made before the read must keep both old layers, so the read changes only the image it
  // is called on.
  const ImageLayer<float> copy(held.image);
  held.image.loadPFM(path.c_str());
  ASSERT_EQ(held.image.layers(), 1);
  EXPECT_EQ(values(held.image[0]), placeSamples(3, 2));
  EXPECT_EQ(!held.image[0], 1);
  ASSERT_EQ(copy.layers(), 2);
  EXPECT_EQ(values(copy[1]), (std::vector<float>{10, 11}));
}

TEST(PfRead, PlaneReaderFillsSharedStorageInPlace) {
  ScratchDir dir;
  const std::string path = dir.path("one.pf");
  writeFile(path, "PF\n3 2\n255\n" + floatBytes(placeSamples(3, 2)));
  Layer<float> plane(3, 2);
  // sharer is copied from plane, and the check below on its values shows that the two share one
  // buffer.
  const Layer<float> sharer(plane);
  const float* storage = *plane;
  plane.loadPFM(path.c_str());
  // The plane reader writes through the existing buffer rather than allocating a new one, so every
  // sharer sees the new samples.
  EXPECT_EQ(*plane, storage);
  EXPECT_EQ(values(sharer), placeSamples(3, 2));
}

TEST(PfRead, RefusedFilesLeaveImageAndPlaneAlone) {
  struct Case {
    std::string name;
    std::string file;
    std::string message;
  };
  // Eight bytes of samples, exactly what a 2 x 1 header promises.
  const std::string s = floatBytes({1, 2});
  const std::string noSize = "Unable to read size information";
  const std::string truncated = "loadPFM : raster is truncated";
  const std::vector<Case> cases = {
      {"PGM file", "P5\n2 1\n255\n" + s, "not a PFM image"},
      {"third character", "PFM\n2 1\n255\n" + s, "not a PFM image"},
      {"third character, no white space", "PF2 1 255\n" + s, "not a PFM image"},
      {"lower-case f", "Pf\n2 1\n255\n" + s, "not a PFM image"},
      {"NUL byte after the magic", std::string("PF\0\n", 4) + "2 1\n255\n" + s, "not a PFM image"},
      {"NUL byte between the letters", std::string("P\0F\n", 4) + "2 1\n255\n" + s, "not a PFM image"},
      {"long token", "PFPFPFPFPFPFPFPFPFPFPFPFPFPFPF\n2 1\n255\n" + s, "not a PFM image"},
      {"empty file", "", "not a PFM image"},
      {"no numbers", "PF\n", noSize},
      {"height missing", "PF\n2\n", noSize},
      {"third number missing", "PF\n2 1\n", noSize},
      {"letters for numbers", "PF\ntwo one 255\n" + s, noSize},
      {"negative width", "PF\n-2 1\n255\n" + s, noSize},
      {"negative height", "PF\n2 -1\n255\n" + s, noSize},
      {"both negative", "PF\n-2 -1\n255\n" + s, noSize},
      {"width of 20 digits wrapping to 2 in 64 bits", "PF\n18446744073709551618 1\n255\n" + s, noSize},
      {"height of 20 digits wrapping to 1 in 64 bits", "PF\n2 18446744073709551617\n255\n" + s, noSize},
      {"third number of 20 digits", "PF\n2 1\n18446744073709551871\n" + s, noSize},
      {"4294967297 wrapping to 1", "PF\n2 4294967297\n255\n" + s, noSize},
      {"sample bytes beyond int though pixels fit", "PF\n23171 23171\n255\n" + s, noSize},
      {"header alone", "PF\n2 1\n255\n", truncated},
      {"file ends at the third number", "PF\n2 1\n255", truncated},
      {"one sample of two", "PF\n2 1\n255\n" + s.substr(0, 4), truncated},
      {"one byte short", "PF\n2 1\n255\n" + s.substr(0, 7), truncated},
      {"CR-LF after the third number, one byte short with its line feed", "PF\n2 1\n255\r\n" + s.substr(0, 6), truncated},
  };
  ScratchDir dir;
  const std::string path = dir.path("refused.pf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path, c.file);
    // A fresh bystander for each case, so each refusal is checked against unchanged layers.
    Bystander held;
    EXPECT_TRUE(failsWith<FileError>([&] { held.image.loadPFM(path.c_str()); }, c.message, imagelayerH));
    EXPECT_TRUE(held.untouched());
    // A plane of the file's size holding 5 and 6 must keep them when the read is refused.
    Layer<float> plane(2, 1);
    plane[0] = 5;
    plane[1] = 6;
    EXPECT_TRUE(failsWith<FileError>([&] { plane.loadPFM(path.c_str()); }, c.message, imagelayerH));
    EXPECT_EQ(values(plane), (std::vector<float>{5, 6}));
  }
}

// A header that promises 2 GiB of samples the file does not hold is refused before anything is
// allocated: with the address space too small for that much, the image reader still reports it.
TEST(PfReadDeathTest, TruncationIsFoundBeforeTheSamplesAreAllocated) {
  ScratchDir dir;
  const std::string path = dir.path("huge.pf");
  // 23170 * 23170 * 4 = 2147395600 bytes still fits an int, so only the missing samples can cause
  // the refusal; the files hold 0 and 12 sample bytes.
  const std::vector<std::string> files = {"PF\n23170 23170\n255\n", "PF\n23170 23170\n255\n" + floatBytes({1, 2, 3})};
  for (const std::string& file : files) {
    writeFile(path, file);
    EXPECT_EXIT(readInSmallAddressSpace([](const char* p) { ImageLayer<float>().loadPFM(p); }, path),
                ::testing::ExitedWithCode(0), "failed file assumption : loadPFM : raster is truncated");
    EXPECT_EXIT(readInSmallAddressSpace([](const char* p) { ImageLayer<unsigned char>().loadPFM(p); }, path),
                ::testing::ExitedWithCode(0), "failed file assumption : loadPFM : raster is truncated");
  }
}

TEST(PfRead, MissingFileAndOtherSize) {
  ScratchDir dir;
  const std::string absent = dir.path("absent.pf");
  Bystander held;
  EXPECT_TRUE(failsWith<FileError>([&] { held.image.loadPFM(absent.c_str()); }, "loadPFM : filename not found", imagelayerH));
  EXPECT_TRUE(held.untouched());
  Layer<unsigned char> plane(4, 3);
  // A failed open is reported before the plane reader compares sizes.
  EXPECT_TRUE(failsWith<FileError>([&] { plane.loadPFM(absent.c_str()); }, "loadPFM : filename not found", imagelayerH));

  const std::string path = dir.path("tall.pf");
  writeFile(path, "PF\n3 4\n255\n" + floatBytes(placeSamples(3, 4)));
  // 4 x 3 and 3 x 4 have the same 12 samples, but the shape must match too.
  Layer<float> wide(4, 3);
  for (int i = 0; i < 12; ++i) wide[i] = -1.0f;
  // A shape mismatch raises Error rather than FileError, and the plane keeps its -1 values.
  EXPECT_TRUE(failsWith<Error>([&] { wide.loadPFM(path.c_str()); }, "source have not same size", imagelayerH));
  EXPECT_EQ(values(wide), std::vector<float>(12, -1.0f));
}
