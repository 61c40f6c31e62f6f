// The file-type probe: the kind of image file from its first two bytes.
#include <string>
#include <vector>

#include "imagefile.h"
#include "imagelayer.h"
#include "support.h"

TEST(FileType, FirstTwoBytesDecide) {
  struct Case {
    std::string name;
    std::string file;
    int expected;
  };
  // Only the first two bytes decide, and case matters: "P5" gives 1, "P6" 2, "PF" 3, and anything
  // else 0, including a leading blank or line feed and the text formats P3 and P2.
  const std::vector<Case> cases = {
      {"P5 alone", "P5", 1},
      {"P5 and a carriage return", "P5\r\n3 2\n255\n", 1},
      {"P5 and a blank", "P5 3 2 255", 1},
      {"P6", "P6\n1 1\n255\nabc", 2},
      {"PF", "PF\n1 1\n255\n", 3},
      {"PF and anything", "PFM?", 3},
      {"empty", "", 0},
      {"P alone", "P", 0},
      {"blank before PF", " PF\n1 1\n255\n", 0},
      {"line feed before P5", "\nP5\n", 0},
      {"text pixmap", "P3\n1 1\n255\n0 0 0\n", 0},
      {"text graymap", "P2\n", 0},
      {"lower-case pf", "pf\n", 0},
      {"lower-case f", "Pf\n", 0},
      {"lower-case p5", "p5\n", 0},
      {"reversed", "5P", 0},
      {"a zero byte then 5", std::string("P\0", 2) + "5", 0},
  };
  ScratchDir dir;
  const std::string path = dir.path("probe");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The one scratch file is overwritten for each case.
    writeFile(path, c.file);
    int kind = -1;
    // The probe writes nothing to std::cerr, whichever way the case comes out.
    EXPECT_EQ(captureStderr([&] { kind = fileType(path.c_str()); }), "");
    EXPECT_EQ(kind, c.expected);
  }
}

TEST(FileType, UnreadableNamesGiveZero) {
  ScratchDir dir;
  // A missing file and a directory both give 0 rather than an error.
  EXPECT_EQ(fileType(dir.path("absent").c_str()), 0);
  EXPECT_EQ(fileType(dir.path("").c_str()), 0);  // the directory itself
}

TEST(FileType, FilesOfTheWritersAreKnown) {
  ScratchDir dir;
  ImageLayer<unsigned char> grey(3, 2, 1);
  ImageLayer<unsigned char> colour(3, 2, 3);
  for (int i = 0; i < 6; ++i)
    for (int l = 0; l < 3; ++l) {
      // Every byte holds a different value, 10 per layer plus the pixel index, so the files carry
      // varied data.
      colour[l][i] = static_cast<unsigned char>(10 * l + i);
      if (l == 0) grey[0][i] = static_cast<unsigned char>(i);
    }
  grey.savePGM(dir.path("g.pgm").c_str());
  colour.savePPM(dir.path("c.ppm").c_str());
  grey.savePFM(dir.path("f.pf").c_str());
  // Each writer's output is recognised: a grey PGM as 1, a colour PPM as 2, the float file as 3.
  EXPECT_EQ(fileType(dir.path("g.pgm").c_str()), 1);
  EXPECT_EQ(fileType(dir.path("c.ppm").c_str()), 2);
  EXPECT_EQ(fileType(dir.path("f.pf").c_str()), 3);
}
