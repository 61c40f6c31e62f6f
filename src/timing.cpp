/*
 * Reports processor time since a start mark in seconds; the tick difference is cut to 32 bits
 * before dividing.
 */
#include "timing.h"

#include <cstdint>
#include <iostream>

float secondsSince(std::clock_t start) {
  const std::uint32_t ticks = static_cast<std::uint32_t>(std::clock() - start);
  return static_cast<float>(static_cast<double>(ticks) / static_cast<double>(CLOCKS_PER_SEC));
}

void printDone(std::clock_t start) {
  const float seconds = secondsSince(start);
  std::cout << "done (" << static_cast<double>(seconds) << "s)" << std::endl;
}
