#include "imagefile.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <istream>
#include <ostream>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "conv.h"
#include "imagelayer.h"
#include "scan.h"

namespace imagefile {

int readLine(std::istream& is, Line& line) {
  line[0] = '\0';
  is.getline(line, sizeof line);
  // The count includes the line feed when one was consumed, which is exactly when the read
  // neither failed nor ended at the end of the file.
  const int extracted = static_cast<int>(is.gcount());
  return is.fail() || is.eof() ? extracted : extracted - 1;
}

void readDataLine(std::istream& is, Line& line) {
  do readLine(is, line);
  while (line[0] == '#');
}

bool scanSize(const char* line, int& width, int& height) {
  const char* p = line;
  int w, h;
  if (!scanInt(p, w) || !scanInt(p, h)) return false;
  width = w;
  height = h;
  return true;
}

bool wideSamples(const char* line) {
  const char* p = line;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (*p == '+') ++p;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  long long v = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)) && v <= 255; ++p) v = v * 10 + (*p - '0');
  return v > 255;
}

bool holds(std::istream& is, long long n) {
  if (n <= 0) return true;
  // At the end of the file nothing is left; tellg would fail there and pass for an unseekable stream.
  if (is.fail() || is.eof()) return false;
  std::streampos here = is.tellg();
  if (here == std::streampos(-1)) {
    is.clear(is.rdstate() & ~std::ios::failbit);
    return true;
  }
  is.seekg(0, std::ios::end);
  std::streampos end = is.tellg();
  is.seekg(here);
  if (end == std::streampos(-1) || is.fail()) {
    is.clear();
    is.seekg(here);
    return true;
  }
  return static_cast<long long>(end - here) >= n;
}

bool readBlock(std::istream& is, void* buffer, long long n) {
  if (n <= 0) return true;
  is.read(static_cast<char*>(buffer), static_cast<std::streamsize>(n));
  return is.gcount() == n;
}

bool PnmHeader::isMagic(const char* expected) const {
  const std::size_t n = std::strlen(expected);
  return static_cast<std::size_t>(magicLength) == n && std::memcmp(magic, expected, n) == 0;
}

// Each factor is tested before it is multiplied, so no product can overflow whatever the numbers.
bool PnmHeader::fits(int channels) const {
  if (!sized || width < 0 || height < 0 || channels < 1) return false;
  if (width == 0 || height == 0) return true;
  return width <= INT_MAX / channels && height <= INT_MAX / (width * channels);
}

PnmHeader readPnmHeader(std::istream& is) {
  PnmHeader header{};
  header.magicLength = readLine(is, header.magic);
  Line line;
  readDataLine(is, line);
  header.sized = scanSize(line, header.width, header.height);
  if (!header.sized) header.width = header.height = 0;
  readDataLine(is, line);
  header.wideSamples = wideSamples(line);
  return header;
}

PfHeader readPfHeader(std::istream& is) {
  PfHeader header{};
  std::string token;  // at most one character more than the magic, so longer tokens differ
  is >> std::setw(3) >> token;
  int third = 0;
  is >> header.width >> header.height >> third;
  const bool numbers = !is.fail();
  is.get();
  header.magic = token == "PF";  // the whole token: a NUL byte in it is a character like any other
  header.sized = numbers && header.width >= 0 && header.height >= 0 &&
                 static_cast<long long>(header.width) * header.height * 4 <= INT_MAX;
  if (!header.sized) header.width = header.height = 0;
  return header;
}

unsigned char lowByte(float value) {
  double t = std::trunc(static_cast<double>(value));
  if (!(t >= static_cast<double>(INT_MIN) && t <= static_cast<double>(INT_MAX))) return 0;
  return static_cast<unsigned char>(static_cast<int>(t) & 0xFF);
}

namespace {

// Bytes moved per block between a stream and the planes: small enough for the stack and the
// caches, large enough that the per-block costs do not count. A multiple of 3 and of 4.
constexpr long long blockBytes = 49152;

// Which conversion a converter does: the library's own two are run inline, any other converter
// through its virtual operator (a class derived from CnvSat or CnvEpp may change it).
enum class Rule { saturate, wrap, other };

Rule ruleOf(Conv& cnv) {
  if (typeid(cnv) == typeid(CnvSat)) return Rule::saturate;
  if (typeid(cnv) == typeid(CnvEpp)) return Rule::wrap;
  return Rule::other;
}

template <class F>
void convertAll(const float* from, unsigned char* to, long long n, F f) {
  for (long long i = 0; i < n; ++i) to[i] = f(from[i]);
}

void convertWith(Rule rule, const float* from, unsigned char* to, long long n, Conv& cnv) {
  switch (rule) {
    case Rule::saturate: convertAll(from, to, n, [](float x) { return bytevalue::saturate(x); }); break;
    case Rule::wrap: convertAll(from, to, n, [](float x) { return bytevalue::wrap(x); }); break;
    case Rule::other: convertAll(from, to, n, [&](float x) { return cnv(x); }); break;
  }
}

// An element as the float the converters take: a byte's value 0.0 to 255.0, a float itself.
inline float asFloat(unsigned char v) { return static_cast<float>(v); }
inline float asFloat(float v) { return v; }

// One or three channels.
template <class T>
bool readInterleaved(std::istream& is, T* const* planes, int channels, long long pixels) {
  if (pixels <= 0) return true;
  if constexpr (std::is_same_v<T, unsigned char>) {
    if (channels == 1) return readBlock(is, planes[0], pixels);  // straight into the plane
  }
  unsigned char block[blockBytes];
  const long long perBlock = blockBytes / channels;
  for (long long done = 0; done < pixels;) {
    const long long n = std::min(perBlock, pixels - done);
    if (!readBlock(is, block, n * channels)) return false;
    if (channels == 3) {
      T* const r = planes[0] + done;
      T* const g = planes[1] + done;
      T* const b = planes[2] + done;
      const unsigned char* from = block;
      for (long long i = 0; i < n; ++i, from += 3) {
        r[i] = static_cast<T>(from[0]);
        g[i] = static_cast<T>(from[1]);
        b[i] = static_cast<T>(from[2]);
      }
    } else {
      for (int c = 0; c < channels; ++c) {
        T* const to = planes[c] + done;
        for (long long i = 0; i < n; ++i) to[i] = static_cast<T>(block[i * channels + c]);
      }
    }
    done += n;
  }
  return true;
}

// The raster as bytes, f giving the byte of each value: the first `pixels` pixels pixel by pixel,
// sample c of each from planes[c], then f(0.0) up to `total` bytes.
template <class T, class F>
void writeRasterWith(std::ostream& os, const T* const* planes, int channels, long long pixels, long long total, F f) {
  pixels = std::max(0LL, std::min(pixels, total / channels));
  unsigned char bytes[blockBytes];
  long long filled = 0;  // bytes waiting in the buffer
  const auto flush = [&] {
    os.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(filled));
    filled = 0;
  };
  if (channels == 1 || channels == 3) {
    // Whole pixels per block.
    const long long perBlock = blockBytes / channels;
    for (long long done = 0; done < pixels; done += perBlock) {
      const long long n = std::min(perBlock, pixels - done);
      if (channels == 1) {
        const T* const from = planes[0] + done;
        for (long long i = 0; i < n; ++i) bytes[i] = f(asFloat(from[i]));
      } else {
        const T* const r = planes[0] + done;
        const T* const g = planes[1] + done;
        const T* const b = planes[2] + done;
        unsigned char* to = bytes;
        for (long long i = 0; i < n; ++i, to += 3) {
          to[0] = f(asFloat(r[i]));
          to[1] = f(asFloat(g[i]));
          to[2] = f(asFloat(b[i]));
        }
      }
      filled = n * channels;
      flush();
    }
  } else {
    // Any other number of layers, however many: sample by sample.
    for (long long p = 0; p < pixels; ++p)
      for (int c = 0; c < channels; ++c) {
        bytes[filled++] = f(asFloat(planes[c][p]));
        if (filled == blockBytes) flush();
      }
  }
  for (long long done = pixels * channels; done < total; ++done) {
    bytes[filled++] = f(0.0f);
    if (filled == blockBytes) flush();
  }
  if (filled > 0) flush();
}

template <class T>
void writeRaster(std::ostream& os, const T* const* planes, int channels, long long pixels, long long total,
                 Conv& cnv) {
  const Rule rule = ruleOf(cnv);
  if constexpr (std::is_same_v<T, unsigned char>) {
    // Both library converters give every byte value back unchanged (and 0.0 as 0): one plane goes
    // out as it lies, several are only interleaved.
    if (rule != Rule::other) {
      const auto same = [](float x) { return static_cast<unsigned char>(x); };
      if (channels == 1) {
        const long long n = std::max(0LL, std::min(pixels, total));
        if (n > 0) os.write(reinterpret_cast<const char*>(planes[0]), static_cast<std::streamsize>(n));
        writeRasterWith(os, planes, 1, 0, total - n, same);
      } else {
        writeRasterWith(os, planes, channels, pixels, total, same);
      }
      return;
    }
  }
  switch (rule) {
    case Rule::saturate:
      writeRasterWith(os, planes, channels, pixels, total, [](float x) { return bytevalue::saturate(x); });
      break;
    case Rule::wrap: writeRasterWith(os, planes, channels, pixels, total, [](float x) { return bytevalue::wrap(x); }); break;
    case Rule::other: writeRasterWith(os, planes, channels, pixels, total, [&](float x) { return cnv(x); }); break;
  }
}

// The n elements of the plane as native-order floats, then 0.0 up to `total` samples.
template <class T>
void writeSamples(std::ostream& os, const T* plane, long long n, long long total) {
  n = std::max(0LL, std::min(n, total));
  long long done = 0;
  if constexpr (std::is_same_v<T, float>) {
    if (n > 0) os.write(reinterpret_cast<const char*>(plane), static_cast<std::streamsize>(n) * 4);
    done = n;
  }
  float values[blockBytes / 4];
  const long long perBlock = blockBytes / 4;
  while (done < total) {
    const long long m = std::min(perBlock, total - done);
    for (long long i = 0; i < m; ++i) values[i] = done + i < n ? asFloat(plane[done + i]) : 0.0f;
    os.write(reinterpret_cast<const char*>(values), static_cast<std::streamsize>(m) * 4);
    done += m;
  }
}

}  // namespace

bool readBytes(std::istream& is, unsigned char* const* planes, int channels, long long pixels) {
  return readInterleaved(is, planes, channels, pixels);
}
bool readBytes(std::istream& is, float* const* planes, int channels, long long pixels) {
  return readInterleaved(is, planes, channels, pixels);
}

bool readFloats(std::istream& is, float* plane, long long n) { return readBlock(is, plane, 4 * n); }

bool readFloats(std::istream& is, unsigned char* plane, long long n) {
  float samples[blockBytes / 4];
  const long long perBlock = blockBytes / 4;
  for (long long done = 0; done < n;) {
    const long long m = std::min(perBlock, n - done);
    if (!readBlock(is, samples, 4 * m)) return false;
    for (long long i = 0; i < m; ++i) plane[done + i] = lowByte(samples[i]);
    done += m;
  }
  return true;
}

void convertBytes(const float* from, unsigned char* to, long long n, Conv& cnv) {
  convertWith(ruleOf(cnv), from, to, n, cnv);
}

namespace {
void writePnmHeader(std::ostream& os, int headerKind, int width, int height) {
  if (headerKind == 2) os << "P5\n" << width << ' ' << height << std::endl << 255 << std::endl;
  if (headerKind == 1) os << "P6\n" << width / 3 << ' ' << height << std::endl << 255 << std::endl;
}
void writePfHeader(std::ostream& os, int headerKind, int width, int height) {
  if (headerKind == 3) os << "PF\n" << width << ' ' << height << std::endl << 255 << std::endl;
}
}  // namespace

void writePnm(std::ostream& os, int headerKind, int width, int height, const unsigned char* const* planes, int channels,
              long long pixels, Conv& cnv) {
  writePnmHeader(os, headerKind, width, height);
  writeRaster(os, planes, channels, pixels, static_cast<long long>(width) * height, cnv);
}
void writePnm(std::ostream& os, int headerKind, int width, int height, const float* const* planes, int channels,
              long long pixels, Conv& cnv) {
  writePnmHeader(os, headerKind, width, height);
  writeRaster(os, planes, channels, pixels, static_cast<long long>(width) * height, cnv);
}

void writePf(std::ostream& os, int headerKind, int width, int height, const float* plane, long long n) {
  writePfHeader(os, headerKind, width, height);
  writeSamples(os, plane, n, static_cast<long long>(width) * height);
}
void writePf(std::ostream& os, int headerKind, int width, int height, const unsigned char* plane, long long n) {
  writePfHeader(os, headerKind, width, height);
  writeSamples(os, plane, n, static_cast<long long>(width) * height);
}

}  // namespace imagefile

int fileType(const char* name) {
  std::ifstream in(name, std::ios::in | std::ios::binary);
  char magic[2];
  if (!in.is_open() || !imagefile::readBlock(in, magic, 2)) return 0;
  if (magic[0] != 'P') return 0;
  switch (magic[1]) {
    case '5': return 1;
    case '6': return 2;
    case 'F': return 3;
    default: return 0;
  }
}

unsigned char CnvEpp::operator()(float x) { return bytevalue::wrap(x); }

unsigned char CnvSat::operator()(float x) { return bytevalue::saturate(x); }

Layer<unsigned char> convertLayer(const Layer<float>& src, Conv& cnv) {
  Layer<unsigned char> out(src.width(), src.height());
  const int n = out.size() < src.size() ? out.size() : src.size();
  imagefile::convertBytes(*src, *out, n, cnv);
  for (int i = n; i < out.size(); ++i) (*out)[i] = 0;
  return out;
}
