// Golden maps: the tool's similarity map for every operator, colour space and neighbourhood on a
// 40 by 40 crop of the sample pair, pinned in tests/golden/maps.pgm (the 72 maps stacked from top
// to bottom in the order of the loops below). A rewrite of an operator may move a map byte only
// where the evaluation order or precision of a sum changes: at most 1 byte in 10,000 per
// operator, by at most 1.
//
// After a deliberate change of the maps, regenerate the file with
//   MIRDASK_UPDATE_GOLDEN=1 ctest -R GoldenMaps      (in build/release)
#include <cstdlib>
#include <string>

#include "imagelayer.h"
#include "support.h"
#include "tool.h"

namespace {

constexpr int side = 40;
constexpr int cropX = 160, cropY = 180;  // dark folds and bright highlights of the suit
const char* const operators[] = {"lum", "chro", "emerg", "corr", "cont", "fisher"};
const char* const spaces[] = {"LUV", "LAB", "XYZ", "RGB", "I1I2I3", "O1O2O3"};
const char* const neighbourhoods[] = {"NULL", "square15.ngb"};
constexpr int mapsPerOperator = 6 * 2;
constexpr int mapBytes = side * side;

std::string goldenPath() { return std::string(MIRDASK_SOURCE_DIR) + "/tests/golden/maps.pgm"; }

std::string goldenHeader() { return "P5\n" + std::to_string(side) + " " + std::to_string(side * 6 * mapsPerOperator) + "\n255\n"; }

// Writes the crops of both sample images and the 15 by 15 square into dir.
void writeInputs(const ScratchDir& dir) {
  const char* names[][2] = {{"astronaut.ppm", "ref.ppm"}, {"astronaut-noisy.ppm", "cmp.ppm"}};
  for (const auto& name : names) {
    ImageLayer<unsigned char> image;
    image.loadPPM((std::string(MIRDASK_SOURCE_DIR) + "/examples/" + name[0]).c_str());
    image.crop(cropX, cropY, side, side);
    image.savePPM(dir.path(name[1]).c_str());
  }
  std::string square = "[neighbourhood]\n225\n";
  for (int dy = -7; dy <= 7; ++dy)
    for (int dx = -7; dx <= 7; ++dx) square += std::to_string(dx) + " " + std::to_string(dy) + "\n";
  writeFile(dir.path("square15.ngb"), square);
}

// The raster of every map of one operator, in loop order.
std::string mapsOf(const char* op, const ScratchDir& dir) {
  std::string maps;
  for (const char* space : spaces)
    for (const char* neighbourhood : neighbourhoods) {
      const ToolRun r = runTool({"-i1", "ref.ppm", "-i2", "cmp.ppm", "-o", "map.pgm", "-dif", op, "-space", space, "-n",
                                 neighbourhood},
                                dir.path(""));
      EXPECT_EQ(r.status, 0) << op << " " << space << " " << neighbourhood << ": " << r.err;
      const std::string map = readFile(dir.path("map.pgm"));
      const std::string head = "P5\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
      EXPECT_EQ(map.substr(0, head.size()), head);
      std::string raster = map.size() >= head.size() ? map.substr(head.size()) : "";
      raster.resize(mapBytes, '\0');
      maps += raster;
    }
  return maps;
}

class Golden : public ::testing::TestWithParam<int> {};

}  // namespace

TEST(GoldenMaps, RegenerateWhenAsked) {
  if (std::getenv("MIRDASK_UPDATE_GOLDEN") == nullptr) GTEST_SKIP() << "set MIRDASK_UPDATE_GOLDEN=1 to rewrite the maps";
  ScratchDir dir;
  writeInputs(dir);
  std::string all = goldenHeader();
  for (const char* op : operators) all += mapsOf(op, dir);
  writeFile(goldenPath(), all);
}

TEST_P(Golden, MapsMatchThePinnedOnes) {
  const int index = GetParam();
  const char* op = operators[index];
  const std::string golden = readFile(goldenPath());
  const std::string head = goldenHeader();
  ASSERT_EQ(golden.substr(0, head.size()), head) << "missing or malformed " << goldenPath();
  ASSERT_EQ(golden.size(), head.size() + static_cast<std::size_t>(6 * mapsPerOperator * mapBytes));
  const std::string expected = golden.substr(head.size() + static_cast<std::size_t>(index) * mapsPerOperator * mapBytes,
                                             static_cast<std::size_t>(mapsPerOperator) * mapBytes);
  ScratchDir dir;
  writeInputs(dir);
  const std::string got = mapsOf(op, dir);
  ASSERT_EQ(got.size(), expected.size());
  int moved = 0, largest = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    const int d = std::abs(static_cast<unsigned char>(got[i]) - static_cast<unsigned char>(expected[i]));
    if (d == 0) continue;
    ++moved;
    if (d > largest) largest = d;
    const std::size_t map = i / mapBytes, pixel = i % mapBytes;
    if (d > 1)
      ADD_FAILURE() << op << " " << spaces[map / 2] << " " << neighbourhoods[map % 2] << " pixel (" << pixel % side << ", "
                    << pixel / side << "): " << static_cast<int>(static_cast<unsigned char>(got[i])) << ", pinned "
                    << static_cast<int>(static_cast<unsigned char>(expected[i]));
  }
  EXPECT_LE(largest, 1);
  EXPECT_LE(moved, static_cast<int>(got.size() / 10000)) << moved << " of " << got.size() << " bytes moved by 1";
}

INSTANTIATE_TEST_SUITE_P(EveryOperator, Golden, ::testing::Range(0, 6),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(operators[info.param]); });
