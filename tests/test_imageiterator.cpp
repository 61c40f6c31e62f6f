// The image iterator: steps, moves, the states past the end and before the start, and its own
// copy of the image.
#include "imagelayer.h"
#include "support.h"

namespace {
// Error checks below expect this header as the file reported with the message, alongside the
// message text.
const char* layerH = "../include/imagelayer.h";
const char* outOfRange = "Iterator : out of range";

// A 3 by 2 image of two layers, value 100 * l + 10 * y + x.
ImageLayer<float> numbered() {
  ImageLayer<float> image(3, 2, 2);
  for (int l = 0; l < 2; ++l)
    for (int i = 0; i < 6; ++i) image[l][i] = static_cast<float>(100 * l + 10 * (i / 3) + i % 3);
  return image;
}
}  // namespace

TEST(ImageIterator, StepsInRowMajorOrderToPastTheEnd) {
  ImageLayer<float> image = numbered();
  ImageLayer<float>::Iterator it(image);
  // Each pass checks before stepping, so after the sixth step the iterator stands at position 6,
  // one past the last pixel.
  for (int i = 0; i < 6; ++i, ++it) {
    EXPECT_TRUE(it);
    EXPECT_EQ(it.position(), i);
    EXPECT_EQ(it.get().position(), i);
    // Layer 1 of pixel i = 4 (column 1, row 1) holds 100 + 10 + 1 = 111.
    EXPECT_EQ(it.get()[1], 100.0f + 10 * (i / 3) + i % 3);
  }
  EXPECT_FALSE(it);
  EXPECT_FALSE(it < 6);
  // Past the end, every read and every step, backwards included, throws and leaves the position at
  // 6.
  EXPECT_TRUE(failsWith<Error>([&] { it.get(); }, outOfRange, layerH));
  EXPECT_TRUE(failsWith<Error>([&] { ++it; }, outOfRange, layerH));
  EXPECT_TRUE(failsWith<Error>([&] { it++; }, outOfRange, layerH));
  EXPECT_TRUE(failsWith<Error>([&] { --it; }, outOfRange, layerH));
  EXPECT_TRUE(failsWith<Error>([&] { it--; }, outOfRange, layerH));
  EXPECT_EQ(it.position(), 6);
}

TEST(ImageIterator, PostfixReturnsTheOldPositionSharingThePixels) {
  ImageLayer<float> image = numbered();
  ImageLayer<float>::Iterator it(image);
  // Column 1, row 1 of a width-3 image is position 1 * 3 + 1 = 4.
  it.moveTo(1, 1);
  ImageLayer<float>::Iterator before = it++;
  EXPECT_EQ(before.position(), 4);
  EXPECT_EQ(it.position(), 5);
  // The postfix copy writes into the image itself, so copies of the iterator share the pixel
  // storage.
  before.get()[0] = -1.0f;
  EXPECT_EQ(image(1, 1, 0), -1.0f);
  ImageLayer<float>::Iterator back = it--;
  EXPECT_EQ(back.position(), 5);
  EXPECT_EQ(it.position(), 4);
  // The holder count of layer 0 counts the image and the three iterators.
  EXPECT_EQ(!image[0], 4);  // image, it, before, back
}

TEST(ImageIterator, BeforeTheStartCountsAsValid) {
  ImageLayer<float> image = numbered();
  ImageLayer<float>::Iterator it(image);
  --it;
  EXPECT_EQ(it.position(), -1);
  EXPECT_TRUE(it);
  // The pixel at -1 can be fetched, but reading a layer value from it throws in the array access.
  LPixel<float> p = it.get();
  EXPECT_EQ(p.position(), -1);
  EXPECT_TRUE(failsWith<Error>([&] { p[0]; }, "Array : operator [] : out of range", "../include/array.h"));
  EXPECT_EQ(it.column(), -1);
  EXPECT_EQ(it.row(), 0);
  EXPECT_FALSE(it.moveLeft());
  EXPECT_FALSE(it.moveUp());
  // From -1, a step down adds the width: -1 + 3 = 2.
  EXPECT_TRUE(it.moveDown());
  EXPECT_EQ(it.position(), 2);
  it.moveTopLeft();
  --it;
  // A step right from -1 lands on position 0, the first pixel.
  EXPECT_TRUE(it.moveRight());
  EXPECT_EQ(it.position(), 0);
}

TEST(ImageIterator, OneStepMovesStopAtTheBorder) {
  ImageLayer<float> image = numbered();
  ImageLayer<float>::Iterator it(image);
  // Each case gives a start position, a one-step move, whether it should report a move, and the
  // position expected afterwards.
  const struct {
    int from;
    bool (ImageLayer<float>::Iterator::*move)();
    bool moved;
    int to;
  } cases[] = {
      {2, &ImageLayer<float>::Iterator::moveRight, false, 2}, {3, &ImageLayer<float>::Iterator::moveLeft, false, 3},
      {1, &ImageLayer<float>::Iterator::moveUp, false, 1},    {4, &ImageLayer<float>::Iterator::moveDown, false, 4},
      {1, &ImageLayer<float>::Iterator::moveDown, true, 4},   {4, &ImageLayer<float>::Iterator::moveUp, true, 1},
      {0, &ImageLayer<float>::Iterator::moveRight, true, 1},  {5, &ImageLayer<float>::Iterator::moveLeft, true, 4},
  };
  for (const auto& c : cases) {
    // The start position is split back into column (from % 3) and row (from / 3).
    it.moveTo(c.from % 3, c.from / 3);
    EXPECT_EQ((it.*c.move)(), c.moved) << "from " << c.from;
    EXPECT_EQ(it.position(), c.to) << "from " << c.from;
  }
}

TEST(ImageIterator, JumpsTestTheirTarget) {
  ImageLayer<float> image = numbered();
  ImageLayer<float>::Iterator it(image);
  it.moveTo(2, 1);
  EXPECT_EQ(it.position(), 5);
  // Each target lies outside the 3 by 2 grid; the failed jump must leave the iterator at 5.
  for (auto [x, y] : {std::pair{3, 0}, {0, 2}, {-1, 0}}) {
    EXPECT_TRUE(failsWith<Error>([&, x = x, y = y] { it.moveTo(x, y); }, outOfRange, layerH));
    EXPECT_EQ(it.position(), 5);
  }
  it.moveBottomRight();
  ++it;  // past the end: column 0, row 2
  // move is relative to column 0, row 2: one row up gives 3, then (+2, -1) gives column 2, row 0,
  // which is 2.
  it.move(0, -1);
  EXPECT_EQ(it.position(), 3);
  it.move(2, -1);
  EXPECT_EQ(it.position(), 2);
  // Column 2 + 1 = 3 exceeds the width, so the move throws.
  EXPECT_TRUE(failsWith<Error>([&] { it.move(1, 0); }, outOfRange, layerH));
  it.moveBottomRight();
  ++it;
  // Past the end even a null offset throws, and offsets at the int extremes throw rather than
  // wrap.
  EXPECT_TRUE(failsWith<Error>([&] { it.move(0, 0); }, outOfRange, layerH));
  EXPECT_TRUE(failsWith<Error>([&] { it.move(2147483647, -2147483647); }, outOfRange, layerH));
  it.reset();
  EXPECT_EQ(it.position(), 0);
  it.moveBottomRight();
  EXPECT_EQ(it.position(), 5);
}

TEST(ImageIterator, ImageWithoutPixels) {
  ImageLayer<float> none;
  ImageLayer<float>::Iterator it(none);
  EXPECT_FALSE(it);
  for (auto step : std::initializer_list<std::function<void()>>{
           [&] { it.get(); }, [&] { ++it; }, [&] { --it; }, [&] { it.moveRight(); }, [&] { it.moveDown(); },
           [&] { it.move(0, 0); }, [&] { it.moveTo(0, 0); }})
    EXPECT_TRUE(failsWith<Error>(step, outOfRange, layerH));
  // With no pixels the bottom-right position is 0 - 1 = -1, the same as before the start.
  it.moveBottomRight();
  EXPECT_EQ(it.position(), -1);
  EXPECT_TRUE(it);
  EXPECT_EQ(it.column(), 0);  // no division by the width 0
  EXPECT_FALSE(it.moveRight());
  EXPECT_FALSE(it.moveDown());
}

// Layers of width or height 0: the image has no pixels, and before the start no one-step move
// goes anywhere, however many columns or rows the other side has.
TEST(ImageIterator, OneStepMovesOnAnImageWithoutPixelsGoNowhere) {
  const std::pair<int, int> sizes[] = {{0, 5}, {5, 0}, {0, 0}};
  for (auto [w, h] : sizes) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    ImageLayer<float> image(w, h, 1);
    ImageLayer<float>::Iterator it(image);
    EXPECT_FALSE(it);
    it.moveBottomRight();
    // The later checks take -1 as the starting point, so a different position stops this size.
    ASSERT_EQ(it.position(), -1);
    for (bool (ImageLayer<float>::Iterator::*move)() :
         {&ImageLayer<float>::Iterator::moveRight, &ImageLayer<float>::Iterator::moveLeft,
          &ImageLayer<float>::Iterator::moveUp, &ImageLayer<float>::Iterator::moveDown}) {
      EXPECT_FALSE((it.*move)());
      EXPECT_EQ(it.position(), -1);
    }
    // A row or column jump has no target in an empty grid and throws without moving.
    EXPECT_TRUE(failsWith<Error>([&] { it.move(0, 1); }, outOfRange, layerH));
    EXPECT_TRUE(failsWith<Error>([&] { it.moveTo(0, 0); }, outOfRange, layerH));
    EXPECT_EQ(it.position(), -1);
  }
}

TEST(ImageIterator, OutlivesItsSourceImageAndKeepsItsOwnLayerList) {
  ImageLayer<float>* image = new ImageLayer<float>(numbered());
  ImageLayer<float>::Iterator it(*image);
  it.get()[0] = 42.0f;
  EXPECT_EQ((*image)(0, 0, 0), 42.0f);
  // Removing layer 1 from the image does not reach the iterator's own list of layers.
  image->remove(1);
  EXPECT_EQ(it.get()[1], 100.0f);  // the iterator's own list still has both layers
  delete image;
  // After the image is deleted, the iterator still steps and reads pixel 1 of layer 0, value 1.
  ++it;
  EXPECT_EQ(it.get()[0], 1.0f);
}
