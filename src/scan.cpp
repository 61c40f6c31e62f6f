/*
 * Parses an optionally signed decimal integer after leading whitespace, moving the cursor only on
 * success.
 */
#include "scan.h"

#include <cctype>
#include <climits>

bool scanInt(const char*& p, int& value) {
  const char* q = p;
  while (std::isspace(static_cast<unsigned char>(*q))) ++q;
  const bool negative = *q == '-';
  if (*q == '-' || *q == '+') ++q;
  if (!std::isdigit(static_cast<unsigned char>(*q))) return false;
  long long v = 0;
  for (; std::isdigit(static_cast<unsigned char>(*q)); ++q) {
    v = v * 10 + (*q - '0');
    // Stops once the magnitude passes 2^31, before it can overflow; the limit still admits
    // INT_MIN.
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  v = negative ? -v : v;
  if (v > INT_MAX || v < INT_MIN) return false;
  value = static_cast<int>(v);
  p = q;
  return true;
}
