// Helpers of the image-file readers and writers, and the file-type probe.
#ifndef MIRDASK_IMAGEFILE_H
#define MIRDASK_IMAGEFILE_H

#include <iosfwd>

namespace imagefile {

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
  bool sized;  // the size line held two integers in the int range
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

// A float sample as a byte: truncated toward zero to a 32-bit int, then its low eight bits
// (-1.0 -> 255, 300.0 -> 44). NaN, infinities and values beyond the int range give 0.
unsigned char lowByte(float value);

}  // namespace imagefile

// The kind of image file from its first two bytes: 1 "P5", 2 "P6", 3 "PF", 0 anything else,
// a file shorter than two bytes or one that cannot be opened.
int fileType(const char* name);

#endif
