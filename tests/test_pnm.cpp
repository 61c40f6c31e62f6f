// PGM (P5) and PPM (P6) files: what the readers accept and refuse, the bytes the writers produce,
// the checks of both, and the byte-for-byte round trip from writer to reader.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "imagelayer.h"
#include "support.h"

namespace {

// Header path passed as the last argument to every failsWith check in this file, next to the
// message the thrown exception must carry.
const char* const imagelayerH = "../include/imagelayer.h";

// Sample c of the fixture pixel (x, y): its place, 10 * y + x, plus 100 per layer, kept to a byte.
unsigned char sample(int x, int y, int c = 0) { return static_cast<unsigned char>(10 * y + x + 100 * c); }

// The raster of a w by h fixture with `channels` samples per pixel, interleaved as in a P6 file.
std::string raster(int w, int h, int channels = 1) {
  // Row-major with the channel innermost, so raster(2, 1, 3) is the bytes 0, 100, 200, 1, 101,
  // 201. This matches fixtureImage(2, 1, 3) interleaved one pixel at a time.
  std::string r;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c) r.push_back(static_cast<char>(sample(x, y, c)));
  return r;
}

// A w by h plane holding the fixture values of layer c.
template <class T>
Layer<T> fixturePlane(int w, int h, int c = 0) {
  // Elements are indexed x + y * w. For w = 3, pixel (2, 1) is element 5 and holds sample 12.
  Layer<T> plane(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) plane[x + y * w] = static_cast<T>(sample(x, y, c));
  return plane;
}

template <class T>
ImageLayer<T> fixtureImage(int w, int h, int layers) {
  // Layers are added in order, so layer c holds the values of layer c and interleaving the image
  // gives raster(w, h, layers).
  ImageLayer<T> image;
  for (int c = 0; c < layers; ++c) image.addLayer(fixturePlane<T>(w, h, c));
  return image;
}

// True when the plane is w by h and holds the fixture values of layer c.
template <class T>
::testing::AssertionResult holdsFixture(const Layer<T>& plane, int w, int h, int c = 0) {
  // size() is checked against w * h as well as the two sides. A plane of 16 x 1 is not accepted
  // where 4 x 4 is expected, even though both hold 16 elements.
  if (plane.width() != w || plane.height() != h || plane.size() != w * h)
    return ::testing::AssertionFailure() << "plane is " << plane.width() << " x " << plane.height()
                                         << " with " << plane.size() << " elements, expected " << w << " x " << h;
  // The unary + in the failure text promotes an unsigned char to int, so a byte prints as a number
  // and not as a character.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (plane[x + y * w] != static_cast<T>(sample(x, y, c)))
        return ::testing::AssertionFailure() << "element (" << x << ", " << y << ") of layer " << c << " is "
                                             << +plane[x + y * w] << ", expected " << +sample(x, y, c);
  return ::testing::AssertionSuccess();
}

template <class T>
::testing::AssertionResult holdsFixture(const ImageLayer<T>& image, int w, int h, int layers) {
  if (image.layers() != layers)
    return ::testing::AssertionFailure() << "image has " << image.layers() << " layers, expected " << layers;
  // Stops at the first layer that differs and returns that layer's own failure text.
  for (int c = 0; c < layers; ++c) {
    ::testing::AssertionResult plane = holdsFixture(image[c], w, h, c);
    if (!plane) return plane;
  }
  return ::testing::AssertionSuccess();
}

// The bytes of a plane, for comparing with a file's raster.
template <class T>
std::string planeBytes(const Layer<T>& plane) {
  std::string b;
  for (int i = 0; i < plane.size(); ++i) b.push_back(static_cast<char>(plane[i]));
  return b;
}

// An image that a failed read must leave alone: two 2 x 2 layers of fixture values.
template <class T>
class Bystander {
 public:
  // buffers records the storage address of each layer at construction. untouched() can then tell a
  // replaced layer from one that merely holds equal values.
  Bystander() : image(fixtureImage<T>(2, 2, 2)), buffers{*image[0], *image[1]} {}
  ::testing::AssertionResult untouched() const {
    // The addresses are compared before the values. A reader that put new layers in place and
    // refilled them with the same fixture still fails here.
    if (image.layers() != 2 || *image[0] != buffers[0] || *image[1] != buffers[1])
      return ::testing::AssertionFailure() << "the image's layers were replaced";
    return holdsFixture(image, 2, 2, 2);
  }
  ImageLayer<T> image;

 private:
  // Storage addresses of layers 0 and 1, taken through operator* when the bystander was made.
  std::vector<const T*> buffers;
};

// Chooses which exception type a failing call must throw.
enum class Raised { error, fileError };

::testing::AssertionResult fails(Raised kind, const std::function<void()>& f, const std::string& message) {
  // Dispatches to failsWith with Error or FileError, so a case table can hold the expected type as
  // a plain value.
  return kind == Raised::error ? failsWith<Error>(f, message, imagelayerH) : failsWith<FileError>(f, message, imagelayerH);
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }


}  // namespace

// ---------------------------------------------------------------------------------------------
// Reading

TEST(PnmRead, AcceptedPgmHeadersGiveTheirPlaneInEveryReader) {
  // One header variant. The fixture raster of width by height follows it, then tail.
  struct Case {
    std::string name;
    std::string header;
    int width, height;
    std::string tail;  // after the raster
  };
  // The 255-character comment counts the '#'. Together with the 300-character case among the
  // refused files, this bounds the longest comment line that is read. Numbers with 20 or more
  // digits are accepted when their value is small.
  const std::vector<Case> cases = {
      {"plain", "P5\n3 2\n255\n", 3, 2, ""},
      {"comments around the size line", "P5\n# one\n#\n3 2\n# two\n255\n", 3, 2, ""},
      {"comment of 255 characters", "P5\n#" + std::string(254, 'c') + "\n3 2\n255\n", 3, 2, ""},
      {"text after the height", "P5\n640 480 # a photo\n255\n", 640, 480, ""},
      {"blanks, tab and plus sign", "P5\n   +3 \t  2\n255\n", 3, 2, ""},
      {"CR-LF after size and maxval", "P5\n3 2\r\n255\r\n", 3, 2, ""},
      {"maxval zero", "P5\n3 2\n0\n", 3, 2, ""},
      {"maxval not a number", "P5\n3 2\nmany\n", 3, 2, ""},
      {"empty maxval line", "P5\n3 2\n\n", 3, 2, ""},
      {"maxval 255 then text", "P5\n3 2\n255 levels\n", 3, 2, ""},
      {"bytes after the raster", "P5\n3 2\n255\n", 3, 2, "trailing bytes"},
      {"one row", "P5\n7 1\n255\n", 7, 1, ""},
      {"one column", "P5\n1 7\n255\n", 1, 7, ""},
      {"numbers of 20 and more digits, mostly leading zeros", "P5\n00000000000000000003 0000000000000000000002\n"
       "00000000000000000000255\n", 3, 2, ""},
  };
  ScratchDir dir;
  const std::string path = dir.path("accepted.pgm");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same file is read by four readers. The byte and float image readers, and the byte and
    // float plane readers, must agree on every accepted header.
    writeFile(path, c.header + raster(c.width, c.height) + c.tail);
    ImageLayer<unsigned char> bytes;
    bytes.loadPGM(path.c_str());
    EXPECT_TRUE(holdsFixture(bytes, c.width, c.height, 1));
    // The float image starts with three 1 x 1 layers. The one-layer result shows that the reader
    // drops the old layers and does not add to them.
    ImageLayer<float> floats(1, 1, 3);
    floats.loadPGM(path.c_str());
    EXPECT_TRUE(holdsFixture(floats, c.width, c.height, 1));
    // The plane readers get a plane of the file's own size, because a plane whose size differs is
    // refused.
    Layer<unsigned char> plane(c.width, c.height);
    plane.loadPGM(path.c_str());
    EXPECT_TRUE(holdsFixture(plane, c.width, c.height));
    Layer<float> floatPlane(c.width, c.height);
    floatPlane.loadPGM(path.c_str());
    EXPECT_TRUE(holdsFixture(floatPlane, c.width, c.height));
  }
}

TEST(PnmRead, RefusedPgmFilesLeaveImageAndPlaneAlone) {
  struct Case {
    std::string name;
    std::string file;
    std::string imageMessage;  // both image readers
    std::string planeMessage;  // Layer<T>::loadPGM into a 3 x 2 plane; empty: the same
  };
  // Six bytes of raster, enough for a 3 x 2 file. Cases that promise more still end short and are
  // refused as truncated.
  const std::string r = raster(3, 2);
  const std::string notPgm = "not a PGM image";
  const std::string noSize = "Unable to read size information";
  const std::string truncated = "loadPGM : raster is truncated";
  const std::string wide = "loadPGM : 16-bit samples not supported";
  // The plane reader raises this message as Error, not FileError. The test picks the kind from the
  // message.
  const std::string otherSize = "source have not same size";
  // Wrap cases hold values that truncate to a small size. 4294967299 is 2^32 + 3, and
  // 18446744073709551619 is 2^64 + 3. 46341 squared is 2147488281, just above INT_MAX. 65537
  // squared is 4295098369, which is 131073 mod 2^32. The maxval 18446744073709551871 is 2^64 +
  // 255. Files with a maxval above 255 carry twelve bytes of raster, so they are refused for their
  // width and not as truncated.
  const std::vector<Case> cases = {
      {"empty file", "", notPgm, ""},
      {"CR-LF after the magic", "P5\r\n3 2\n255\n" + r, notPgm, ""},
      {"blank after the magic", "P5 \n3 2\n255\n" + r, notPgm, ""},
      {"PPM file", "P6\n3 2\n255\n" + raster(3, 2, 3), notPgm, ""},
      {"header on one line", "P5 3 2 255\n" + r, notPgm, ""},
      {"comment before the magic", "# grey\nP5\n3 2\n255\n" + r, notPgm, ""},
      {"lower-case magic", "p5\n3 2\n255\n" + r, notPgm, ""},
      {"NUL byte and more after the magic", std::string("P5\0junk\n", 8) + "3 2\n255\n" + r, notPgm, ""},
      {"NUL byte after the magic", std::string("P5\0\n", 4) + "3 2\n255\n" + r, notPgm, ""},
      {"zero width", "P5\n0 480\n255\n", noSize, otherSize},
      {"zero height", "P5\n3 0\n255\n", noSize, otherSize},
      {"width alone on the size line", "P5\n3\n2\n255\n" + r, noSize, ""},
      {"empty line before the size line", "P5\n\n3 2\n255\n" + r, noSize, ""},
      {"comment of 300 characters", "P5\n#" + std::string(299, 'c') + "\n3 2\n255\n" + r, noSize, ""},
      {"letters for numbers", "P5\nthree two\n255\n" + r, noSize, ""},
      {"file ends after the magic", "P5\n", noSize, ""},
      {"negative width", "P5\n-3 2\n255\n" + r, noSize, ""},
      {"negative height", "P5\n3 -2\n255\n" + r, noSize, ""},
      {"both negative", "P5\n-3 -2\n255\n" + r, noSize, ""},
      {"width wrapping to 3", "P5\n4294967299 2\n255\n" + r, noSize, ""},
      {"height wrapping to 2", "P5\n3 4294967298\n255\n" + r, noSize, ""},
      {"4294967297 wrapping to 1", "P5\n4294967297 1\n255\n" + r, noSize, ""},
      {"width of 20 digits wrapping to 3 in 64 bits", "P5\n18446744073709551619 2\n255\n" + r, noSize, ""},
      {"height of 20 digits wrapping to 2 in 64 bits", "P5\n3 18446744073709551618\n255\n" + r, noSize, ""},
      {"negative width of 20 digits", "P5\n-18446744073709551613 2\n255\n" + r, noSize, ""},
      {"product beyond int", "P5\n46341 46341\n255\n" + r, noSize, ""},
      {"product wrapping to a small number", "P5\n65537 65537\n255\n" + r, noSize, ""},
      {"both at the int limit", "P5\n2147483647 2147483647\n255\n" + r, noSize, ""},
      {"no maxval line", "P5\n3 2\n", truncated, ""},
      {"header alone", "P5\n3 2\n255\n", truncated, ""},
      {"maxval line ends the file", "P5\n3 2\n255", truncated, ""},
      {"raster one byte short", "P5\n3 2\n255\n" + r.substr(0, 5), truncated, ""},
      {"maxval line of 300 characters", "P5\n3 2\n255" + std::string(297, ' ') + "\n" + r, truncated, ""},
      {"far more promised than held", "P5\n40000 40000\n255\n" + r, truncated, otherSize},
      {"maxval 256", "P5\n3 2\n256\n" + r + r, wide, ""},
      {"maxval 65535", "P5\n3 2\n65535\n" + r + r, wide, ""},
      {"maxval 1000 after a blank", "P5\n3 2\n 1000 levels\n" + r + r, wide, ""},
      {"maxval of 20 digits wrapping to 255 in 64 bits", "P5\n3 2\n18446744073709551871\n" + r + r, wide, ""},
  };
  ScratchDir dir;
  const std::string path = dir.path("refused.pgm");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path, c.file);
    Bystander<unsigned char> bytes;
    // The float image must fail the same way as the byte image, with the same message and
    // FileError type.
    EXPECT_TRUE(fails(Raised::fileError, [&] { bytes.image.loadPGM(path.c_str()); }, c.imageMessage));
    EXPECT_TRUE(bytes.untouched());
    Bystander<float> floats;
    EXPECT_TRUE(fails(Raised::fileError, [&] { floats.image.loadPGM(path.c_str()); }, c.imageMessage));
    EXPECT_TRUE(floats.untouched());

    // The plane reader works on a 3 x 2 plane. Zero sides and the 40000 x 40000 header differ from
    // that size, so it reports the size mismatch first and not the later fault.
    const std::string planeMessage = c.planeMessage.empty() ? c.imageMessage : c.planeMessage;
    // A size mismatch from the plane reader is an Error. Every other refusal by it is a FileError.
    const Raised planeKind = planeMessage == otherSize ? Raised::error : Raised::fileError;
    Layer<unsigned char> plane = fixturePlane<unsigned char>(3, 2);
    // The plane must keep both its storage address and its fixture values after a refused read.
    const unsigned char* storage = *plane;
    EXPECT_TRUE(fails(planeKind, [&] { plane.loadPGM(path.c_str()); }, planeMessage));
    EXPECT_EQ(*plane, storage);
    EXPECT_TRUE(holdsFixture(plane, 3, 2));
  }
}

TEST(PnmRead, AcceptedPpmHeadersGiveThreeLayers) {
  struct Case {
    std::string name;
    std::string header;
    int width, height;
  };
  // "maxval not examined" gives -7 as the maxval and is still read as 8-bit samples. A 65535
  // maxval in the refused table shows that large values are looked at.
  const std::vector<Case> cases = {
      {"plain", "P6\n4 3\n255\n", 4, 3},
      {"comments around the size line", "P6\n# one\n4 3\n#two\n#three\n255\n", 4, 3},
      {"CR-LF after size and maxval", "P6\n4 3\r\n255\r\n", 4, 3},
      {"maxval not examined", "P6\n4 3\n-7\n", 4, 3},
      {"one pixel", "P6\n1 1\n255\n", 1, 1},
      {"sizes of 20 digits, mostly leading zeros", "P6\n00000000000000000004 00000000000000000003\n255\n", 4, 3},
  };
  ScratchDir dir;
  const std::string path = dir.path("accepted.ppm");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Five bytes follow the raster. They must be ignored, as with the PGM readers.
    writeFile(path, c.header + raster(c.width, c.height, 3) + "after");
    // The byte image starts as a 2 x 2 one-layer image and must end with the file's three layers.
    ImageLayer<unsigned char> bytes = fixtureImage<unsigned char>(2, 2, 1);
    bytes.loadPPM(path.c_str());
    EXPECT_TRUE(holdsFixture(bytes, c.width, c.height, 3));
    ImageLayer<float> floats;
    floats.loadPPM(path.c_str());
    EXPECT_TRUE(holdsFixture(floats, c.width, c.height, 3));
  }
}

TEST(PnmRead, PpmSamplesGoToLayersInRgbOrder) {
  ScratchDir dir;
  const std::string path = dir.path("two.ppm");
  // Two pixels: (10, 20, 30) and (40, 50, 60). Sample k of a pixel goes to layer k.
  writeFile(path, "P6\n2 1\n255\n" + bytes({10, 20, 30, 40, 50, 60}));
  ImageLayer<unsigned char> image;
  image.loadPPM(path.c_str());
  ASSERT_EQ(image.layers(), 3);
  EXPECT_EQ(planeBytes(image[0]), bytes({10, 40}));
  EXPECT_EQ(planeBytes(image[1]), bytes({20, 50}));
  EXPECT_EQ(planeBytes(image[2]), bytes({30, 60}));
}

TEST(PnmRead, RefusedPpmFilesLeaveTheImageAlone) {
  struct Case {
    std::string name;
    std::string file;
    std::string message;
    Raised kind;
  };
  // Two pixels of three samples, six bytes.
  const std::string r = raster(2, 1, 3);
  const std::string noSize = "Unable to read size information";
  // Unlike the PGM image readers, which raise FileError for the size message, the PPM readers
  // raise Error for it. The remaining refusals stay FileError. Sample counts are checked with the
  // factor 3: 30000 * 30000 = 900000000 pixels fits in an int, but times 3 it is 2700000000, which
  // does not. 715827883 * 3 = 2147483649 exceeds INT_MAX. 715827882 * 3 = 2147483646 fits, so that
  // file gets as far as the truncation check.
  const std::vector<Case> cases = {
      {"empty file", "", "not a PPM image", Raised::fileError},
      {"PGM file", "P5\n6 1\n255\n" + r, "not a PPM image", Raised::fileError},
      {"CR-LF after the magic", "P6\r\n2 1\n255\n" + r, "not a PPM image", Raised::fileError},
      {"NUL byte and more after the magic", std::string("P6\0junk\n", 8) + "2 1\n255\n" + r, "not a PPM image",
       Raised::fileError},
      {"header on one line", "P6 2 1 255\n" + r, "not a PPM image", Raised::fileError},
      {"zero width", "P6\n0 480\n255\n", noSize, Raised::error},
      {"width alone on the size line", "P6\n2\n1\n255\n" + r, noSize, Raised::error},
      {"comment of 300 characters", "P6\n#" + std::string(299, 'c') + "\n2 1\n255\n" + r, noSize, Raised::error},
      {"negative height", "P6\n2 -1\n255\n" + r, noSize, Raised::error},
      {"4294967297 wrapping to 1", "P6\n2 4294967297\n255\n" + r, noSize, Raised::error},
      {"width of 20 digits wrapping to 2 in 64 bits", "P6\n18446744073709551618 1\n255\n" + r, noSize, Raised::error},
      {"height of 21 digits", "P6\n2 100000000000000000001\n255\n" + r, noSize, Raised::error},
      {"samples beyond int though pixels fit", "P6\n30000 30000\n255\n" + r, noSize, Raised::error},
      {"sample count beyond 64 bits", "P6\n2147483647 2147483647\n255\n" + r, noSize, Raised::error},
      {"sample count of 2^62 times 3", "P6\n2147483647 2147483647\n255\n", noSize, Raised::error},
      {"widest row of samples beyond int", "P6\n715827883 1\n255\n" + r, noSize, Raised::error},
      {"tallest column of samples beyond int", "P6\n1 715827883\n255\n" + r, noSize, Raised::error},
      {"widest row of samples within int", "P6\n715827882 1\n255\n" + r, "loadPPM : raster is truncated", Raised::fileError},
      {"header alone", "P6\n2 1\n255\n", "loadPPM : raster is truncated", Raised::fileError},
      {"raster one byte short", "P6\n2 1\n255\n" + r.substr(0, 5), "loadPPM : raster is truncated", Raised::fileError},
      {"maxval 65535", "P6\n2 1\n65535\n" + r + r, "loadPPM : 16-bit samples not supported", Raised::fileError},
      {"maxval of 20 digits wrapping to 255 in 64 bits", "P6\n2 1\n18446744073709551871\n" + r + r,
       "loadPPM : 16-bit samples not supported", Raised::fileError},
  };
  ScratchDir dir;
  const std::string path = dir.path("refused.ppm");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path, c.file);
    Bystander<unsigned char> bytes;
    // Each case carries its own exception kind, because the PPM size refusals differ in type from
    // the others.
    EXPECT_TRUE(fails(c.kind, [&] { bytes.image.loadPPM(path.c_str()); }, c.message));
    EXPECT_TRUE(bytes.untouched());
    Bystander<float> floats;
    EXPECT_TRUE(fails(c.kind, [&] { floats.image.loadPPM(path.c_str()); }, c.message));
    EXPECT_TRUE(floats.untouched());
  }
}

TEST(PnmRead, MissingFileNamesItsReader) {
  ScratchDir dir;
  const std::string path = dir.path("absent.pgm");
  Bystander<unsigned char> image;
  // Each reader names itself in the missing-file message. The image PGM reader's text is matched
  // exactly as it stands.
  EXPECT_TRUE(failsWith<FileError>([&] { image.image.loadPGM(path.c_str()); }, "loadGM : filename not found", imagelayerH));
  EXPECT_TRUE(failsWith<FileError>([&] { image.image.loadPPM(path.c_str()); }, "loadPPM : filename not found", imagelayerH));
  // Neither failed open may disturb the image's layers or their storage.
  EXPECT_TRUE(image.untouched());
  Layer<float> plane(3, 2);
  EXPECT_TRUE(failsWith<FileError>([&] { plane.loadPGM(path.c_str()); }, "loadPGM : filename not found", imagelayerH));
}

TEST(PnmRead, FloatReadersTakeBytesAsUnsigned) {
  ScratchDir dir;
  const std::string path = dir.path("high.pgm");
  // 255, 128 and 200 are above 127, where a plain char may be signed. The expected floats show
  // that the bytes are taken as unsigned.
  writeFile(path, "P5\n3 1\n255\n" + bytes({255, 128, 200}));
  ImageLayer<float> image;
  image.loadPGM(path.c_str());
  EXPECT_EQ(image(0, 0, 0), 255.0f);
  EXPECT_EQ(image(1, 0, 0), 128.0f);
  EXPECT_EQ(image(2, 0, 0), 200.0f);
  Layer<float> plane(3, 1);
  plane.loadPGM(path.c_str());
  EXPECT_EQ(plane[2], 200.0f);
  writeFile(path, "P6\n1 1\n255\n" + bytes({255, 128, 200}));
  image.loadPPM(path.c_str());
  // The third byte of the only pixel goes to layer 2, the blue layer.
  EXPECT_EQ(image(0, 0, 2), 200.0f);
}

TEST(PnmRead, LinesAfterTheMaxvalLineAreRaster) {
  ScratchDir dir;
  const std::string path = dir.path("comment.pgm");
  // After the maxval line, "# hi\n" is not skipped as a comment. The first six bytes form the 3 x
  // 2 raster, and "yz" is left as trailing data.
  writeFile(path, "P5\n3 2\n255\n# hi\nxyz");
  ImageLayer<unsigned char> image;
  image.loadPGM(path.c_str());
  EXPECT_EQ(planeBytes(image[0]), "# hi\nx");
}

TEST(PnmRead, ImageReadersReplaceEveryLayerWithFreshStorage) {
  ScratchDir dir;
  const std::string pgm = dir.path("grey.pgm");
  const std::string ppm = dir.path("colour.ppm");
  writeFile(pgm, "P5\n3 2\n255\n" + raster(3, 2));
  writeFile(ppm, "P6\n3 2\n255\n" + raster(3, 2, 3));

  ImageLayer<unsigned char> image = fixtureImage<unsigned char>(2, 2, 3);
  // before is copied from image before the load. It must still hold the 2 x 2 three-layer fixture
  // afterwards, so the reader does not write through into the old layers.
  const ImageLayer<unsigned char> before(image);
  image.loadPGM(pgm.c_str());
  EXPECT_TRUE(holdsFixture(image, 3, 2, 1));
  // operator! on a fresh layer is expected to give 1, the value the comment ties to storage shared
  // with nothing.
  EXPECT_EQ(!image[0], 1);  // shared with nothing
  EXPECT_TRUE(holdsFixture(before, 2, 2, 3));

  // The one-layer result is copied in the same way, to check that the PPM load leaves it alone
  // too.
  const ImageLayer<unsigned char> grey(image);
  image.loadPPM(ppm.c_str());
  EXPECT_TRUE(holdsFixture(image, 3, 2, 3));
  for (int c = 0; c < 3; ++c) EXPECT_EQ(!image[c], 1);
  EXPECT_TRUE(holdsFixture(grey, 3, 2, 1));
}

TEST(PnmRead, PlaneReaderFillsSharedStorageInPlace) {
  ScratchDir dir;
  const std::string path = dir.path("plane.pgm");
  writeFile(path, "P5\n3 2\n255\n" + raster(3, 2));
  Layer<unsigned char> plane(3, 2);
  // sharer is copied from plane before the load. It sees the file's values afterwards, so the two
  // share storage and the reader fills that storage without allocating new storage.
  Layer<unsigned char> sharer(plane);
  const unsigned char* storage = *plane;
  plane.loadPGM(path.c_str());
  EXPECT_EQ(*plane, storage);
  EXPECT_TRUE(holdsFixture(sharer, 3, 2));
}

TEST(PnmRead, PlaneReaderChecksTheSizeAndTakesAnEmptyOne) {
  ScratchDir dir;
  const std::string path = dir.path("plane.pgm");
  writeFile(path, "P5\n4 5\n255\n" + raster(4, 5));
  Layer<unsigned char> square = fixturePlane<unsigned char>(4, 4);
  // A 4 x 5 file does not fit a 4 x 4 plane. The plane must keep its fixture values after the
  // Error.
  EXPECT_TRUE(failsWith<Error>([&] { square.loadPGM(path.c_str()); }, "source have not same size", imagelayerH));
  EXPECT_TRUE(holdsFixture(square, 4, 4));

  // A 0 x 0 header with no raster. The image readers refuse a zero side, but an empty plane takes
  // it.
  writeFile(path, "P5\n0 0\n255\n");
  Layer<unsigned char> empty;
  // The load must print nothing to stderr, and the plane stays empty with null storage.
  const std::string report = captureStderr([&] { empty.loadPGM(path.c_str()); });
  EXPECT_EQ(report, "");
  EXPECT_EQ(empty.width(), 0);
  EXPECT_EQ(empty.height(), 0);
  EXPECT_EQ(*empty, nullptr);
  Layer<unsigned char> small = fixturePlane<unsigned char>(3, 2);
  // The same 0 x 0 file is refused by a plane that already has a size of 3 x 2.
  EXPECT_TRUE(failsWith<Error>([&] { small.loadPGM(path.c_str()); }, "source have not same size", imagelayerH));
}

// A raster that the file cannot hold is refused before its buffer is obtained: with the address
// space too small for the promised 1.6 GB, the readers still report the truncation.
TEST(PnmReadDeathTest, TruncationIsFoundBeforeTheRasterIsAllocated) {
  // 40000 * 40000 one-byte samples is 1.6e9 bytes, and 23000 * 23000 * 3 is 1587000000, so both
  // files promise about 1.6 GB while holding at most six bytes.
  ScratchDir dir;
  struct Case {
    std::string name;
    std::string file;
    std::function<void(const char*)> read;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"image, maxval line ends the file", "P5\n40000 40000\n255",
       [](const char* p) { ImageLayer<unsigned char>().loadPGM(p); }, "loadPGM : raster is truncated"},
      {"image, some raster", "P5\n40000 40000\n255\n" + raster(3, 2),
       [](const char* p) { ImageLayer<float>().loadPGM(p); }, "loadPGM : raster is truncated"},
      {"colour image", "P6\n23000 23000\n255\n" + raster(3, 2),
       [](const char* p) { ImageLayer<unsigned char>().loadPPM(p); }, "loadPPM : raster is truncated"},
  };
  const std::string path = dir.path("huge.pgm");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path, c.file);
    // EXPECT_EXIT runs the statement in a child process. The child must exit with code 0 and print
    // the message to stderr, which is matched as a regular expression.
    EXPECT_EXIT(readInSmallAddressSpace(c.read, path), ::testing::ExitedWithCode(0),
                "failed file assumption : " + c.message);
  }
}

// ---------------------------------------------------------------------------------------------
// Writing

TEST(PnmWrite, PgmFileIsHeaderThenRaster) {
  ScratchDir dir;
  const std::string path = dir.path("out.pgm");
  CnvEpp epp;
  // In 120 x 15, the sample of (119, 14) is 259, which becomes 3 as a byte. The raster helper
  // wraps the same way, so the comparison still holds.
  for (auto [w, h] : {std::pair{3, 2}, std::pair{120, 15}, std::pair{1, 1}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    fixturePlane<unsigned char>(w, h).savePGM(path.c_str(), epp);
    EXPECT_EQ(readFile(path), "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n" + raster(w, h));
    // The image writer takes no converter, yet for bytes it must produce the same file as the
    // plane writer with CnvEpp.
    fixtureImage<unsigned char>(w, h, 1).savePGM(path.c_str());
    EXPECT_EQ(readFile(path), "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n" + raster(w, h));
  }
}

TEST(PnmWrite, FloatsGoThroughTheChosenConverter) {
  ScratchDir dir;
  const std::string path = dir.path("map.pgm");
  Layer<float> map(3, 2);
  // The values probe rounding (0.4, 0.5, 254.5) and the range ends (300, -1).
  const float values[] = {0.0f, 0.4f, 0.5f, 254.5f, 300.0f, -1.0f};
  for (int i = 0; i < 6; ++i) map[i] = values[i];

  CnvSat sat;
  map.savePGM(path.c_str(), sat);
  // With CnvSat, 0.4 gives 0, 0.5 gives 1 and 254.5 gives 255, while 300 is held at 255 and -1 at
  // 0.
  EXPECT_EQ(readFile(path), "P5\n3 2\n255\n" + bytes({0, 0, 1, 255, 255, 0}));
  ImageLayer<unsigned char> back;
  back.loadPGM(path.c_str());
  EXPECT_EQ(back.width(), 3);
  EXPECT_EQ(back.height(), 2);
  // The written file must read back through the image reader as the same 3 x 2 plane.
  EXPECT_EQ(planeBytes(back[0]), bytes({0, 0, 1, 255, 255, 0}));

  ImageLayer<float> image;
  image.addLayer(map);
  image.savePGM(path.c_str());  // CnvEpp
  // With the image's default converter, 300 becomes 44, which is 300 minus 256. The other five
  // values match the CnvSat file.
  EXPECT_EQ(readFile(path), "P5\n3 2\n255\n" + bytes({0, 0, 1, 255, 44, 0}));
  EXPECT_EQ(map[4], 300.0f);  // the writer changes nothing
}

TEST(PnmWrite, PpmFileInterleavesTheThreeLayers) {
  ScratchDir dir;
  const std::string path = dir.path("out.ppm");
  ImageLayer<unsigned char> two(2, 1, 3);
  // samples[c][x] is layer c at pixel x, so the file must hold pixel 0 as 10, 20, 30 and then
  // pixel 1 as 40, 50, 60.
  const int samples[3][2] = {{10, 40}, {20, 50}, {30, 60}};
  for (int c = 0; c < 3; ++c)
    for (int x = 0; x < 2; ++x) two(x, 0, c) = static_cast<unsigned char>(samples[c][x]);
  two.savePPM(path.c_str());
  EXPECT_EQ(readFile(path), "P6\n2 1\n255\n" + bytes({10, 20, 30, 40, 50, 60}));

  CnvSat sat;
  // Float fixture values under 256 pass through CnvSat unchanged, so the file matches the byte
  // raster.
  fixtureImage<float>(4, 3, 3).savePPM(path.c_str(), sat);
  EXPECT_EQ(readFile(path), "P6\n4 3\n255\n" + raster(4, 3, 3));
}

TEST(PnmWrite, StreamWritersHeaderKinds) {
  const Layer<unsigned char> plane = fixturePlane<unsigned char>(3, 2);
  CnvEpp epp;
  struct Case {
    int kind;
    std::string header;
  };
  // Kind 2 writes a P5 header and kind 1 a P6 header, whose width is the plane width divided by 3,
  // giving 1 for width 3. Every other kind, negative included, writes the raster with no header.
  for (const Case& c : std::vector<Case>{{2, "P5\n3 2\n255\n"}, {1, "P6\n1 2\n255\n"}, {0, ""}, {3, ""}, {-1, ""}, {7, ""}}) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    std::ostringstream os;
    plane.saveAsPNM(os, c.kind, epp);
    EXPECT_EQ(os.str(), c.header + raster(3, 2));
  }

  std::ostringstream colourAsGrey;
  // Written as grey, a three-layer 4 x 3 image gets a width of 12, which is 4 times 3, over its
  // interleaved samples.
  fixtureImage<unsigned char>(4, 3, 3).saveAsPNM(colourAsGrey, 2, epp);
  EXPECT_EQ(colourAsGrey.str(), "P5\n12 3\n255\n" + raster(4, 3, 3));
  std::ostringstream greyAsColour;
  // Written as colour, one 10 x 1 layer gets width 3, which is 10 / 3 in integer division. All ten
  // bytes still follow.
  fixtureImage<unsigned char>(10, 1, 1).saveAsPNM(greyAsColour, 1, epp);
  EXPECT_EQ(greyAsColour.str(), "P6\n3 1\n255\n" + raster(10, 1));
  std::ostringstream twoLayers;
  // Kind 0 writes only the samples, here two float layers interleaved and converted to bytes.
  fixtureImage<float>(2, 1, 2).saveAsPNM(twoLayers, 0, epp);
  EXPECT_EQ(twoLayers.str(), raster(2, 1, 2));
  std::ostringstream none;
  // An image with no layers writes nothing at all, not even a header.
  ImageLayer<unsigned char>().saveAsPNM(none, 2, epp);
  EXPECT_EQ(none.str(), "");
}

TEST(PnmWrite, RawWriterDumpsTheElementStorage) {
  Layer<float> floats(2, 1);
  floats[0] = 1.5f;
  floats[1] = -2.0f;
  std::ostringstream f;
  floats.saveAsRaw(f);
  // The float stream must equal the two elements' in-memory bytes, which is 8 bytes at four bytes
  // per float. No conversion takes place.
  EXPECT_EQ(f.str(), std::string(reinterpret_cast<const char*>(*floats), 8));
  std::ostringstream b;
  fixturePlane<unsigned char>(2, 1).saveAsRaw(b);
  EXPECT_EQ(b.str(), raster(2, 1));
}

TEST(PnmWrite, ChecksBeforeOpeningCreateAndChangeNoFile) {
  struct Case {
    std::string name;
    std::function<void(const char*)> save;
    std::string message;
  };
  CnvSat sat;
  // Each case fails a check of the layer count or of empty storage, with FileError, before the
  // file is opened.
  const std::vector<Case> cases = {
      {"plane without storage", [&](const char* p) { Layer<float>().savePGM(p, sat); }, "unable to save, Layer is empty"},
      {"one-layer image without storage",
       [](const char* p) {
         ImageLayer<unsigned char> image;
         image.addLayer(Layer<unsigned char>());
         image.savePGM(p);
       },
       "unable to save, Layer is empty"},
      {"grey image without layers", [](const char* p) { ImageLayer<float>().savePGM(p); },
       "unable to save, ImageLayer must have 1 layer"},
      {"grey image of three layers", [&](const char* p) { fixtureImage<unsigned char>(2, 2, 3).savePGM(p, sat); },
       "unable to save, ImageLayer must have 1 layer"},
      {"colour image of one layer", [](const char* p) { fixtureImage<unsigned char>(2, 2, 1).savePPM(p); },
       "unable to save, ImageLayer must have 3 layers"},
      {"colour image of two layers", [&](const char* p) { fixtureImage<float>(2, 2, 2).savePPM(p, sat); },
       "unable to save, ImageLayer must have 3 layers"},
      {"colour image without layers", [](const char* p) { ImageLayer<unsigned char>().savePPM(p); },
       "unable to save, ImageLayer must have 3 layers"},
  };
  ScratchDir dir;
  const std::string absent = dir.path("absent.pgm");
  const std::string present = dir.path("present.pgm");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The absent path must not be created, and the present one must keep its old contents. Both
    // show that the check runs before the file is opened.
    EXPECT_TRUE(failsWith<FileError>([&] { c.save(absent.c_str()); }, c.message, imagelayerH));
    EXPECT_FALSE(exists(absent));
    writeFile(present, "old contents");
    EXPECT_TRUE(failsWith<FileError>([&] { c.save(present.c_str()); }, c.message, imagelayerH));
    EXPECT_EQ(readFile(present), "old contents");
  }
}

// An image whose layers no longer share one size (one resized through operator[], or emptied) is
// refused before anything is written: no layer is read with layer 0's pixel count.
TEST(PnmWrite, LayersOfUnequalSizeAreRefusedBeforeWriting) {
  struct Case {
    std::string name;
    std::function<void(ImageLayer<float>&)> spoil;
  };
  // alloc(16, 1) keeps the 16 elements of a 4 x 4 layer but changes its shape, and that is refused
  // as well. With layer 0 shrunk, both other layers differ from it.
  const std::vector<Case> cases = {
      {"layer 1 smaller", [](ImageLayer<float>& image) { image[1].alloc(2, 2); }},
      {"layer 2 larger", [](ImageLayer<float>& image) { image[2].alloc(5, 5); }},
      {"layer 1 as long but one row", [](ImageLayer<float>& image) { image[1].alloc(16, 1); }},
      {"layer 2 without storage", [](ImageLayer<float>& image) { image[2].destroy(); }},
      {"layer 0 smaller", [](ImageLayer<float>& image) { image[0].alloc(2, 2); }},
  };
  ScratchDir dir;
  const std::string path = dir.path("out.ppm");
  CnvSat sat;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageLayer<float> image = fixtureImage<float>(4, 4, 3);
    c.spoil(image);
    writeFile(path, "old contents");
    // The file must keep its old contents, so the check runs before the file is opened for
    // writing.
    EXPECT_TRUE(failsWith<Error>([&] { image.savePPM(path.c_str(), sat); }, "incorrect layer dimension", imagelayerH));
    EXPECT_EQ(readFile(path), "old contents");
    std::ostringstream os;
    // The stream writer with kind 2 must refuse the same image and leave the stream empty.
    EXPECT_TRUE(failsWith<Error>([&] { image.saveAsPNM(os, 2, sat); }, "incorrect layer dimension", imagelayerH));
    EXPECT_EQ(os.str(), "");
  }
}

TEST(PnmWrite, UnopenableFileIsReported) {
  ScratchDir dir;
  // The directories on this path do not exist, so opening the file for writing fails.
  const std::string path = dir.path("no/such/dir/out.pgm");
  CnvEpp epp;
  EXPECT_TRUE(failsWith<FileError>([&] { fixturePlane<float>(2, 2).savePGM(path.c_str(), epp); },
                                   "savePGM : can't open file for writing", imagelayerH));
  EXPECT_TRUE(failsWith<FileError>([&] { fixtureImage<unsigned char>(2, 2, 1).savePGM(path.c_str()); },
                                   "savePGM : can't open file for writing", imagelayerH));
  EXPECT_TRUE(failsWith<FileError>([&] { fixtureImage<unsigned char>(2, 2, 3).savePPM(path.c_str()); },
                                   "savePPM : can't open file for writing", imagelayerH));
}

TEST(PnmWrite, FailedWriteIsReported) {
  // On Linux, /dev/full accepts the open and fails every write for lack of space.
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  CnvEpp epp;
  // Small files fail when the header is flushed, large ones (beyond any buffer) in the raster.
  for (auto size : {std::pair{3, 2}, std::pair{400, 300}}) {
    // 3 x 2 is six bytes per layer. 400 x 300 is 120000 bytes per layer.
    const int w = size.first, h = size.second;
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    EXPECT_TRUE(failsWith<FileError>([&] { fixturePlane<unsigned char>(w, h).savePGM("/dev/full", epp); },
                                     "savePGM : write error", imagelayerH));
    EXPECT_TRUE(failsWith<FileError>([&] { fixtureImage<float>(w, h, 1).savePGM("/dev/full"); },
                                     "savePGM : write error", imagelayerH));
    EXPECT_TRUE(failsWith<FileError>([&] { fixtureImage<unsigned char>(w, h, 3).savePPM("/dev/full", epp); },
                                     "savePPM : write error", imagelayerH));
  }
}

// A write that fails after the header went out (a disk filling up) is reported too, whether the
// raster is still buffered when the file is closed or goes to the file in one block.
TEST(PnmWriteDeathTest, WriteFailingAfterTheHeaderIsReported) {
  struct Case {
    std::string name;
    std::function<void(const char*)> save;
    std::string message;
  };
  CnvSat sat;
  const std::vector<Case> cases = {
      {"buffered grey raster", [&](const char* p) { fixturePlane<float>(100, 100).savePGM(p, sat); }, "savePGM : write error"},
      {"grey raster in one block", [](const char* p) { fixtureImage<unsigned char>(400, 300, 1).savePGM(p); },
       "savePGM : write error"},
      {"buffered colour raster", [](const char* p) { fixtureImage<unsigned char>(40, 40, 3).savePPM(p); },
       "savePPM : write error"},
      {"colour raster in one block", [&](const char* p) { fixtureImage<float>(200, 200, 3).savePPM(p, sat); },
       "savePPM : write error"},
  };
  ScratchDir dir;
  const std::string path = dir.path("limited.pgm");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The child must exit with code 0 and print the writer's message. The raster sizes are 10000,
    // 120000, 4800 and 120000 bytes in case order.
    EXPECT_EXIT(saveWithSmallFileLimit(c.save, path), ::testing::ExitedWithCode(0),
                "failed file assumption : " + c.message);
  }
}

TEST(PnmWrite, ExistingFileIsTruncated) {
  ScratchDir dir;
  const std::string path = dir.path("out.ppm");
  // The file starts longer than the output. The exact match afterwards shows that no 'z' from the
  // old contents remains.
  writeFile(path, std::string(1000, 'z'));
  fixtureImage<unsigned char>(2, 1, 3).savePPM(path.c_str());
  EXPECT_EQ(readFile(path), "P6\n2 1\n255\n" + raster(2, 1, 3));
  writeFile(path, std::string(1000, 'z'));
  CnvEpp epp;
  fixturePlane<unsigned char>(2, 1).savePGM(path.c_str(), epp);
  EXPECT_EQ(readFile(path), "P5\n2 1\n255\n" + raster(2, 1));
}

TEST(PnmWrite, CreatedFileHas0664LessTheUmask) {
  ScratchDir dir;
  CnvEpp epp;
  // 0664 with umask 0027 clears group write and all of other's bits, leaving 0640. std::to_string
  // prints the mask in decimal, so the file names are mode0.pgm and mode23.pgm.
  for (auto [mask, mode] : {std::pair{0000, 0664}, std::pair{0027, 0640}}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    const std::string path = dir.path("mode" + std::to_string(mask) + ".pgm");
    // The umask is process-wide. It is restored right after the save, so later tests create files
    // with the usual mask.
    const mode_t saved = ::umask(static_cast<mode_t>(mask));
    fixturePlane<unsigned char>(2, 2).savePGM(path.c_str(), epp);
    ::umask(saved);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Only the permission bits are compared. The file-type bits are masked off.
    EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(mode));
  }
}

// ---------------------------------------------------------------------------------------------
// Round trip

TEST(PnmRoundTrip, EveryPgmWriterReadsBackByteForByte) {
  struct Plane {
    std::string name;
    Layer<unsigned char> bytes;
  };
  // Every byte value, starting with a line feed, then '\r', a blank and '#' early on.
  Layer<unsigned char> allValues(64, 4);
  // The 256 elements of the 64 x 4 plane hold i + 10 as a byte. Element 245 is 255, and element
  // 246 wraps to 0.
  for (int i = 0; i < 256; ++i) allValues[i] = static_cast<unsigned char>(i + 10);
  const std::vector<Plane> planes = {
      {"1 x 1", fixturePlane<unsigned char>(1, 1)},
      {"3 x 2", fixturePlane<unsigned char>(3, 2)},
      {"7 x 1", fixturePlane<unsigned char>(7, 1)},
      {"1 x 7", fixturePlane<unsigned char>(1, 7)},
      {"every byte value", allValues},
  };
  CnvEpp epp;
  CnvSat sat;
  // Each writer must produce a file that both the image reader and the plane reader return byte
  // for byte.
  const std::vector<std::pair<std::string, std::function<void(const Layer<unsigned char>&, const char*)>>> writers = {
      {"plane, CnvEpp", [&](const Layer<unsigned char>& l, const char* p) { l.savePGM(p, epp); }},
      {"plane, CnvSat", [&](const Layer<unsigned char>& l, const char* p) { l.savePGM(p, sat); }},
      {"image, one argument",
       [](const Layer<unsigned char>& l, const char* p) {
         ImageLayer<unsigned char> image;
         image.addLayer(l);
         image.savePGM(p);
       }},
      {"float plane, CnvSat",
       [&](const Layer<unsigned char>& l, const char* p) {
         Layer<float> values(l.width(), l.height());
         // Byte values 0 to 255 are exact as floats, so CnvSat must turn them back into the same
         // bytes.
         for (int i = 0; i < l.size(); ++i) values[i] = l[i];
         values.savePGM(p, sat);
       }},
  };
  ScratchDir dir;
  const std::string path = dir.path("round.pgm");
  for (const Plane& plane : planes) {
    for (const auto& [writer, save] : writers) {
      SCOPED_TRACE(plane.name + ", " + writer);
      save(plane.bytes, path.c_str());
      ImageLayer<unsigned char> image;
      image.loadPGM(path.c_str());
      ASSERT_EQ(image.layers(), 1);
      EXPECT_EQ(image.width(), plane.bytes.width());
      EXPECT_EQ(image.height(), plane.bytes.height());
      EXPECT_EQ(planeBytes(image[0]), planeBytes(plane.bytes));
      Layer<unsigned char> same(plane.bytes.width(), plane.bytes.height());
      same.loadPGM(path.c_str());
      EXPECT_EQ(planeBytes(same), planeBytes(plane.bytes));
    }
  }
}

TEST(PnmRoundTrip, PpmWriterReadsBackIntoTheSameLayers) {
  ScratchDir dir;
  const std::string path = dir.path("round.ppm");
  ImageLayer<unsigned char> every(16, 16, 3);
  // Layer c holds i + 10 + 85 * c as a byte, so each of the three layers covers all 256 values,
  // starting at 10, 95 and 180 respectively.
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) every[c][i] = static_cast<unsigned char>(i + 10 + 85 * c);
  CnvSat sat;
  // The 4 x 3 fixture and the 16 x 16 image must both come back with the same three layers, in the
  // same order.
  for (const ImageLayer<unsigned char>& image : {fixtureImage<unsigned char>(4, 3, 3), every}) {
    SCOPED_TRACE(std::to_string(image.width()) + " x " + std::to_string(image.height()));
    image.savePPM(path.c_str(), sat);
    ImageLayer<unsigned char> back;
    back.loadPPM(path.c_str());
    ASSERT_EQ(back.layers(), 3);
    EXPECT_EQ(back.width(), image.width());
    EXPECT_EQ(back.height(), image.height());
    for (int c = 0; c < 3; ++c) EXPECT_EQ(planeBytes(back[c]), planeBytes(image[c])) << "layer " << c;
  }
}
