// Helpers of the image-file readers and writers, and the file-type probe.
//
// The readers and writers themselves (in imagelayer.h) go through one reader and one writer per
// file kind; what is independent of the element type lives here: header lines, the raster's
// bytes and samples moved between a stream and the planes in blocks of bounded size, and the
// conversion of floats to bytes through a converter.
#ifndef MIRDASK_IMAGEFILE_H
#define MIRDASK_IMAGEFILE_H

#include <iosfwd>

class Conv;

namespace imagefile {

// The first condition that a file read failed, in the order the readers test them; `none` when
// the read was complete. The public readers turn each into their own check and message.
enum class Fault { none, notFound, notMagic, noSize, otherSize, wideSamples, truncated };

// How a file writer ended; the public writers turn each into their own check and message.
enum class Written { done, notOpened, failed };

// A header line buffer: lines of up to 255 characters are read whole.
using Line = char[256];

// Reads one line into `line` with the line feed as delimiter (consumed, not stored) and returns
// the number of characters stored, NUL bytes included. A longer line stores its first 255
// characters and leaves the stream failed; at the end of the file the line is empty and the
// stream failed. A failed stream yields empty lines.
int readLine(std::istream& is, Line& line);

// Reads lines until one does not begin with '#': comment lines are skipped whole.
void readDataLine(std::istream& is, Line& line);

// Scans width and height as the format "%d %d" does (white space skipped, optional sign, the
// rest of the line ignored), but refuses a number beyond the int range. True when both were read.
bool scanSize(const char* line, int& width, int& height);

// True when the line holds an integer above 255, the mark of two-byte samples.
bool wideSamples(const char* line);

// False when the stream cannot deliver n more bytes. A stream that cannot seek is given the
// benefit of the doubt; its read is checked afterwards.
bool holds(std::istream& is, long long n);

// Reads n bytes into buffer; true when all of them came.
bool readBlock(std::istream& is, void* buffer, long long n);

// What a PGM or PPM header says: its magic line, its size line scanned, and whether its maxval
// line announces two-byte samples. The whole header is read before anything is judged.
struct PnmHeader {
  Line magic;
  int magicLength;  // characters on the magic line, a NUL byte counting as one
  bool sized;       // the size line held two integers in the int range
  int width;
  int height;
  bool wideSamples;

  // The whole magic line, its length included, equals `expected`.
  bool isMagic(const char* expected) const;
  // Sized, neither number negative, and width * height * channels fits an int.
  bool fits(int channels) const;
  long long pixels() const { return static_cast<long long>(width) * height; }
};
PnmHeader readPnmHeader(std::istream& is);

// What a PF header says. `sized`: width, height and the third number were read, width and height
// are not negative and width * height samples of 4 bytes fit an int.
struct PfHeader {
  bool magic;
  bool sized;
  int width;
  int height;

  long long pixels() const { return static_cast<long long>(width) * height; }
};
PfHeader readPfHeader(std::istream& is);

// Reads `pixels` pixels of `channels` interleaved one-byte samples, sample c of each pixel into
// planes[c]; true when all of them came. A float plane takes the byte's value, 0.0 to 255.0.
bool readBytes(std::istream& is, unsigned char* const* planes, int channels, long long pixels);
bool readBytes(std::istream& is, float* const* planes, int channels, long long pixels);

// Reads n native-order 32-bit float samples into a plane; true when all of them came. A byte
// plane takes lowByte of each sample.
bool readFloats(std::istream& is, float* plane, long long n);
bool readFloats(std::istream& is, unsigned char* plane, long long n);

// A float sample as a byte: truncated toward zero to a 32-bit int, then its low eight bits
// (-1.0 -> 255, 300.0 -> 44). NaN, infinities and values beyond the int range give 0.
unsigned char lowByte(float value);

// The byte of every float through the converter: one virtual call per value for a converter of
// the user's, a loop over the inline conversion for the library's own CnvSat and CnvEpp.
void convertBytes(const float* from, unsigned char* to, long long n, Conv& cnv);

// The one PNM writer: the header of `headerKind` for a plane of width by height samples (2: P5;
// 1: P6 with width / 3 pixels; others: none; its last two line ends flush the stream), then the
// width * height raster bytes, pixel by pixel with sample c of each from planes[c], through the
// converter, and beyond `pixels` pixels the converter's byte of 0.0. The bytes are converted in
// blocks of bounded size: no copy of the planes is made.
void writePnm(std::ostream& os, int headerKind, int width, int height, const unsigned char* const* planes, int channels,
              long long pixels, Conv& cnv);
void writePnm(std::ostream& os, int headerKind, int width, int height, const float* const* planes, int channels,
              long long pixels, Conv& cnv);

// The one PF writer: the PF header for kind 3 (its last two line ends flush the stream), nothing
// for other kinds, then width * height native-order floats: the n elements of the plane, then 0.0.
void writePf(std::ostream& os, int headerKind, int width, int height, const float* plane, long long n);
void writePf(std::ostream& os, int headerKind, int width, int height, const unsigned char* plane, long long n);

}  // namespace imagefile

// The kind of image file from its first two bytes: 1 "P5", 2 "P6", 3 "PF", 0 anything else,
// a file shorter than two bytes or one that cannot be opened.
int fileType(const char* name);

#endif
