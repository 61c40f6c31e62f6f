// Uses the installed library: a float layer written as PGM through the saturating converter and
// read back, then an element access out of range, whose report names the installed header.
#include <iostream>

#include "conv.h"
#include "imagelayer.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Layer<float> map(3, 1);
  map[0] = -4.0f;
  map[1] = 127.5f;
  map[2] = 300.0f;
  CnvSat saturate;
  map.savePGM(argv[1], saturate);
  Layer<unsigned char> back(3, 1);  // a layer reads a file of its own size
  back.loadPGM(argv[1]);
  std::cout << back.width() << "x" << back.height() << ":";
  for (int i = 0; i < back.size(); ++i) std::cout << " " << int(back[i]);
  std::cout << std::endl;
  try {
    back[3] = 0;
  } catch (const Error&) {
    return 0;
  }
  return 1;
}
