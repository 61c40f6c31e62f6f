// The tool end to end, run as a subprocess on small images written by the tests.
#include "imagelayer.h"
#include "support.h"
#include "tool.h"

#include <fstream>
#include <regex>

namespace {

// A 16 by 16 colour gradient; `shift` changes its red channel.
std::string gradient(int size, int shift = 0) {
  // Pixel (x, y) gets red (10x + shift) mod 256, green 10y + 5 and blue 100 + x + y; for 16 by 16
  // green tops out at 155 and blue at 130, so the shift alters the red channel alone.
  return ppm(size, size, [&](int x, int y) {
    return std::vector<int>{(10 * x + shift) % 256, 10 * y + 5, 100 + x + y};
  });
}

// Each test gets a fresh scratch directory holding ref.ppm and the red-shifted cmp.ppm; run starts
// the tool with the given arguments and that directory's path.
class Tool : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(dir.path("ref.ppm"), gradient(16));
    writeFile(dir.path("cmp.ppm"), gradient(16, 7));
  }
  ToolRun run(std::vector<std::string> args) { return runTool(args, dir.path("")); }
  ScratchDir dir;
};

// Expected output from the save line through the start of the quality line; the score figure
// follows it.
const char* complete = "Saving map.pgm\n\nQuality: ";

}  // namespace

TEST_F(Tool, CompleteRunPrintsEveryLineInOrder) {
  ToolRun r = run({"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "map.pgm", "-dif", "lum"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // Times are replaced by Ts before comparing, and the luminance operator's progress figure ends
  // in a carriage return before its done line.
  const std::string head = banner +
                           "Loading ref.ppm\nLoading cmp.ppm\n\n"
                           "color space conversion\ndone (Ts)\n"
                           "color space conversion\ndone (Ts)\n"
                           "local luminance difference\n100%\rdone (Ts)\n" +
                           complete;
  const std::string out = withoutTimes(r.out);
  ASSERT_EQ(out.substr(0, head.size()), head);
  const std::string figure = out.substr(head.size());
  // The score has digits, a point, one decimal, a percent sign and a blank line.
  EXPECT_TRUE(std::regex_match(figure, std::regex("[0-9]+\\.[0-9]%\n\n"))) << figure;
  // The map is a binary PGM: a 13-byte header and one byte for each of the 256 pixels.
  EXPECT_EQ(readFile(dir.path("map.pgm")).substr(0, 13), "P5\n16 16\n255\n");
  EXPECT_EQ(readFile(dir.path("map.pgm")).size(), 13u + 256u);
}

TEST_F(Tool, IdenticalImagesScoreOneHundredInEverySpace) {
  for (const char* space : {"I1I2I3", "LAB", "LUV", "O1O2O3", "RGB", "XYZ"}) {
    SCOPED_TRACE(space);
    ToolRun r = run({"-i1", "ref.ppm", "-i2", "ref.ppm", "-o", "map.pgm", "-dif", "lum", "-space", space});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Quality: 100.0%\n\n"), std::string::npos) << r.out;
    // Identical inputs give a map of all 255s and a score of 100.0% in every space.
    EXPECT_EQ(readFile(dir.path("map.pgm")), "P5\n16 16\n255\n" + std::string(256, '\xff'));
  }
}

TEST_F(Tool, BlackImagesAgreeToo) {
  writeFile(dir.path("black.ppm"), ppm(8, 8, [](int, int) { return std::vector<int>{0, 0, 0}; }));
  ToolRun r = run({"-i1", "black.ppm", "-i2", "black.ppm", "-o", "map.pgm", "-dif", "lum"});
  // Images whose every channel is zero still score 100%.
  EXPECT_NE(r.out.find("Quality: 100.0%"), std::string::npos) << r.out;
}

TEST_F(Tool, ColourSpacesGiveDifferentMaps) {
  // Layer 0 of I1I2I3 and of O1O2O3 are both proportional to R + G + B, which the luminance
  // operator's log ratios cannot tell apart; RGB and XYZ differ there.
  run({"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "i.pgm", "-dif", "lum", "-space", "RGB"});
  run({"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "o.pgm", "-dif", "lum", "-space", "XYZ"});
  run({"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "default.pgm", "-dif", "lum"});
  run({"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "luv.pgm", "-dif", "lum", "-space", "LUV", "-n", "NULL"});
  EXPECT_NE(readFile(dir.path("i.pgm")), readFile(dir.path("o.pgm")));
  // The run without -space gives the same map as LUV with -n NULL.
  EXPECT_EQ(readFile(dir.path("default.pgm")), readFile(dir.path("luv.pgm")));
}

TEST_F(Tool, NeighbourhoodFilePrintsItsCountAfterTheLoadingLines) {
  // A neighbourhood file is a header, optional # comment lines, a count, then one x y offset per
  // line.
  writeFile(dir.path("cross.ngb"), "[neighbourhood]\n# a cross\n5\n0 0\n-1 0\n1 0\n0 -1\n0 1\n");
  ToolRun r = run({"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "map.pgm", "-dif", "lum", "-n", "cross.ngb"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The count line comes after both loading lines and before the first conversion.
  EXPECT_NE(r.out.find("Loading cmp.ppm\n\nloading of 5 neighbours\ncolor space conversion\n"), std::string::npos);
  writeFile(dir.path("same.ngb"), "[neighbourhood]\n9\n-1 -1\n0 -1\n1 -1\n-1 0\n1 0\n-1 1\n0 1\n1 1\n0 0\n");
  run({"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "file.pgm", "-dif", "lum", "-n", "same.ngb"});
  run({"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "default.pgm", "-dif", "lum"});
  // The nine offsets of the 3 by 3 square, listed in another order, give the same map as a run
  // without -n.
  EXPECT_EQ(readFile(dir.path("file.pgm")), readFile(dir.path("default.pgm")));
}

TEST_F(Tool, UsageErrors) {
  // Each case lacks one required option or the value of an option; each gives status 1, the usage
  // text on stderr and the banner on stdout.
  const std::vector<std::vector<std::string>> cases = {
      {"-i2", "cmp.ppm", "-o", "map.pgm", "-dif", "lum"},
      {"-i1", "ref.ppm", "-o", "map.pgm", "-dif", "lum"},
      {"-i1", "ref.ppm", "-i2", "cmp.ppm", "-dif", "lum"},
      {"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "map.pgm"},
      {"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "map.pgm", "-dif"},
      {"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "map.pgm", "-dif", "lum", "-space"},
      {"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "map.pgm", "-dif", "lum", "-n"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    ToolRun r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, usage);
    EXPECT_EQ(r.out.substr(0, banner.size()), banner);
  }
  // With no arguments only the banner is printed and no map is written.
  ToolRun none = run({});
  EXPECT_EQ(none.out, banner);  // nothing loaded
  EXPECT_FALSE(std::ifstream(dir.path("map.pgm")).good());
}

TEST_F(Tool, ImageChecks) {
  writeFile(dir.path("wide.ppm"), ppm(3, 2, [](int, int) { return std::vector<int>{1, 2, 3}; }));
  writeFile(dir.path("big.ppm"), ppm(451, 451, [](int, int) { return std::vector<int>{1, 2, 3}; }));
  writeFile(dir.path("max.ppm"), ppm(450, 450, [](int x, int) { return std::vector<int>{x % 256, 2, 3}; }));
  writeFile(dir.path("small.ppm"), gradient(15));
  // Size checks come after both images load: 3 by 2 is not square, 451 is past the 450 limit, and
  // 15 and 16 differ.
  const struct {
    const char* ref;
    const char* cmp;
    const char* message;
  } cases[] = {{"wide.ppm", "ref.ppm", "images must be squared\n"},
               {"big.ppm", "big.ppm", "images must 450*450 max\n"},
               {"ref.ppm", "small.ppm", "images must have identical size\n"},
               {"ref.ppm", "wide.ppm", "images must have identical size\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ref + std::string(" ") + c.cmp);
    ToolRun r = run({"-i1", c.ref, "-i2", c.cmp, "-o", "map.pgm", "-dif", "lum"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, banner + "Loading " + c.ref + "\nLoading " + c.cmp + "\n\n");
  }
  // 450 by 450, the limit itself, is accepted.
  ToolRun largest = run({"-i1", "max.ppm", "-i2", "max.ppm", "-o", "map.pgm", "-dif", "lum"});
  EXPECT_EQ(largest.status, 0) << largest.err;
}

TEST_F(Tool, UnknownOptionValues) {
  // Space names are case-sensitive and an unknown one also prints the usage; an unknown operator
  // prints its message alone.
  ToolRun space = run({"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "map.pgm", "-dif", "lum", "-space", "luv"});
  EXPECT_EQ(space.status, 1);
  EXPECT_EQ(space.err, " Unknown color space\n" + usage);
  ToolRun op = run({"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "map.pgm", "-dif", "LUM"});
  EXPECT_EQ(op.status, 1);
  EXPECT_EQ(op.err, " Unknown difference operator\n");
  // An unknown space is reported before the neighbourhood file is read, an unknown operator after.
  ToolRun early = run({"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "map.pgm", "-dif", "lum", "-space", "HSV", "-n", "none.ngb"});
  EXPECT_EQ(early.status, 1);
  ToolRun late = run({"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "map.pgm", "-dif", "LUM", "-n", "none.ngb"});
  EXPECT_EQ(late.status, 2);
}

TEST_F(Tool, FirstOccurrenceCountsAndStrayArgumentsAreIgnored) {
  // The stray first argument is ignored and the first -dif, lum, wins over the later nonsense.
  ToolRun r = run({"stray.ppm", "-dif", "lum", "-i1", "ref.ppm", "-i2", "cmp.ppm", "-dif", "nonsense", "-o", "map.pgm"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("local luminance difference"), std::string::npos);
  // "-i1 -i2 -i2 x": the value of -i1 is "-i2", a file that does not exist.
  ToolRun names = run({"-i1", "-i2", "-i2", "ref.ppm", "-o", "map.pgm", "-dif", "lum"});
  // Loading -i2 then fails as a missing file, with status 2.
  EXPECT_EQ(names.status, 2);
  EXPECT_NE(names.out.find("Loading -i2\n"), std::string::npos);
}

TEST_F(Tool, FailedChecksEndTheRunWithStatusTwo) {
  // A PGM where a PPM is expected, 20 raster bytes where 16 by 16 pixels need 768, a non-numeric
  // count, a missing directory, and /dev/full, which accepts the open but fails every write.
  writeFile(dir.path("grey.pgm"), "P5\n2 2\n255\n" + std::string(4, 'a'));
  writeFile(dir.path("short.ppm"), "P6\n16 16\n255\n" + std::string(20, 'a'));
  writeFile(dir.path("bad.ngb"), "[neighbourhood]\nmany\n");
  const struct {
    std::vector<std::string> args;
    const char* lastOut;
    const char* message;
    const char* source;
  } cases[] = {
      {{"-i1", "missing.ppm", "-i2", "cmp.ppm", "-o", "m.pgm", "-dif", "lum"}, "Loading missing.ppm\n",
       "loadPPM : filename not found", "../include/imagelayer.h"},
      {{"-i1", "grey.pgm", "-i2", "cmp.ppm", "-o", "m.pgm", "-dif", "lum"}, "Loading grey.pgm\n", "not a PPM image", "../include/imagelayer.h"},
      {{"-i1", "ref.ppm", "-i2", "short.ppm", "-o", "m.pgm", "-dif", "lum"}, "Loading short.ppm\n\n",
       "loadPPM : raster is truncated", "../include/imagelayer.h"},
      {{"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "m.pgm", "-dif", "lum", "-n", "bad.ngb"}, "Loading cmp.ppm\n\n",
       "loadNGB : bad neighbour count", "neighbour.cpp"},
      {{"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "no/such/dir/m.pgm", "-dif", "lum"}, "Saving no/such/dir/m.pgm\n",
       "savePGM : can't open file for writing", "../include/imagelayer.h"},
      {{"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "/dev/full", "-dif", "lum"}, "Saving /dev/full\n",
       "savePGM : write error", "../include/imagelayer.h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ToolRun r = run(c.args);
    EXPECT_EQ(r.status, 2);
    const std::string out = r.out, last = c.lastOut;
    // std::min keeps substr from starting before the output when it is shorter than the expected
    // tail.
    EXPECT_EQ(out.substr(out.size() - std::min(out.size(), last.size())), last);
    // File failures are reported as failed file assumptions, with their message and source.
    EXPECT_TRUE(isReport(r.err, "failed file assumption : ", c.message, c.source));
  }
}

TEST_F(Tool, AnOrdinaryFailedCheckEndsTheRunWithStatusTwo) {
  // A 0 by 0 header fails an ordinary assumption rather than a file one, yet still ends the run
  // with status 2.
  writeFile(dir.path("empty.ppm"), "P6\n0 0\n255\n");
  ToolRun r = run({"-i1", "empty.ppm", "-i2", "cmp.ppm", "-o", "m.pgm", "-dif", "lum"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(isReport(r.err, "failed assumption : ", "Unable to read size information", "../include/imagelayer.h"));
}

TEST_F(Tool, EveryOperatorRunsWithItsOwnLines) {
  const std::string conversions = "color space conversion\ndone (Ts)\ncolor space conversion\ndone (Ts)\n";
  // The contour operator prints its title before the conversions and its progress figure after
  // their last done line.
  const std::pair<const char*, std::string> cases[] = {
      {"lum", conversions + "local luminance difference\n100%\rdone (Ts)\n"},
      {"chro", conversions + "local chrominance difference \n100%\rdone (Ts)\n"},
      {"emerg", conversions + "local emergence difference \n100%\rdone (Ts)\n"},
      {"corr", conversions + "local correlation difference\n100%\rdone (Ts)\n"},
      {"fisher", conversions + "Fisher difference\n100%\rdone (Ts)\n"},
      {"cont", "local contour difference \n" + conversions + "done (Ts)\n100%\r"},
  };
  for (const auto& [op, lines] : cases) {
    SCOPED_TRACE(op);
    ToolRun r = run({"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "map.pgm", "-dif", op, "-space", "LAB"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string head = banner + "Loading ref.ppm\nLoading cmp.ppm\n\n" + lines + complete;
    EXPECT_EQ(withoutTimes(r.out).substr(0, head.size()), head);
    // Each operator also scores 100.0% on identical images in the default space.
    ToolRun same = run({"-i1", "ref.ppm", "-i2", "ref.ppm", "-o", "map.pgm", "-dif", op});
    EXPECT_NE(same.out.find("Quality: 100.0%\n\n"), std::string::npos) << same.out;
  }
}

TEST_F(Tool, OpponentAndI1I2I3AxesDifferInTheirChromaticLayers) {
  // The chrominance operator, unlike the luminance one in the earlier test, separates these two
  // spaces.
  run({"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "i.pgm", "-dif", "chro", "-space", "I1I2I3"});
  run({"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "o.pgm", "-dif", "chro", "-space", "O1O2O3"});
  EXPECT_NE(readFile(dir.path("i.pgm")), readFile(dir.path("o.pgm")));
}

TEST_F(Tool, LargerImagesPrintSeveralProgressFigures) {
  writeFile(dir.path("big.ppm"), gradient(64));
  ToolRun r = run({"-i1", "big.ppm", "-i2", "big.ppm", "-o", "map.pgm", "-dif", "emerg"});
  // 4096 pixels: figures before the pixels with 2048 and 0 still to do.
  EXPECT_NE(r.out.find("local emergence difference \n50%\r100%\rdone ("), std::string::npos) << r.out;
  // The contour operator prints its figures alone, after its constructor's lines.
  ToolRun cont = run({"-i1", "big.ppm", "-i2", "big.ppm", "-o", "map.pgm", "-dif", "cont"});
  // For the contour operator the figures follow its last done line and come just before the save.
  EXPECT_NE(withoutTimes(cont.out).find("done (Ts)\n50%\r100%\rSaving map.pgm\n"), std::string::npos) << cont.out;
}
