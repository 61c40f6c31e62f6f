#include "imagefile.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <istream>
#include <string>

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

unsigned char CnvEpp::operator()(float x) {
  double t = std::trunc(static_cast<double>(x) + 0.5);
  if (!(t >= static_cast<double>(INT_MIN) && t <= static_cast<double>(INT_MAX))) return 0;
  return static_cast<unsigned char>(static_cast<int>(t) & 0xFF);
}

unsigned char CnvSat::operator()(float x) {
  if (x > 255) return 255;
  if (x < 0) return 0;
  if (!(x == x)) return 0;
  return static_cast<unsigned char>(static_cast<int>(static_cast<double>(x) + 0.5));
}

Layer<unsigned char> convertLayer(const Layer<float>& src, Conv& cnv) {
  Layer<unsigned char> out(src.width(), src.height());
  const float* from = *src;
  unsigned char* to = *out;
  const int n = out.size() < src.size() ? out.size() : src.size();
  for (int i = 0; i < n; ++i) to[i] = cnv(from[i]);
  for (int i = n; i < out.size(); ++i) to[i] = 0;
  return out;
}
