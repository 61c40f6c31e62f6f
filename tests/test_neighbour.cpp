// Neighbourhoods: the default rectangle, sharing, the cursor, and the neighbourhood file.
#include <sstream>

#include "neighbour.h"
#include "support.h"

namespace {
// File name that loadNGB's FileError reports are expected to carry; the rejection tests compare it
// as the error's source.
const char* source = "neighbour.cpp";

// Reads entries 0 to size()-1 through operator[], so a whole neighbourhood can be compared with
// one EXPECT_EQ against a vector.
std::vector<vZ2> entries(const Neighbour& n) {
  std::vector<vZ2> list;
  for (int i = 0; i < n.size(); ++i) list.push_back(n[i]);
  return list;
}

// Runs loadNGB on a file holding `text`, capturing standard output.
std::string loadText(Neighbour& n, const std::string& text, ScratchDir& dir) {
  writeFile(dir.path("n.ngb"), text);
  std::ostringstream out;
  // cout is pointed at a string buffer while loadNGB runs. It is put back on both the throwing and
  // the normal path, so a failing load never leaves later tests printing into a dead stream.
  std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
  try {
    n.loadNGB(dir.path("n.ngb").c_str());
  } catch (...) {
    std::cout.rdbuf(saved);
    throw;
  }
  std::cout.rdbuf(saved);
  return out.str();
}

// The order Neighbour(3, 3) yields: rows from y = -1 down to 1, each left to right, skipping (0,
// 0), which comes last.
const std::vector<vZ2> square3 = {vZ2(-1, -1), vZ2(0, -1), vZ2(1, -1), vZ2(-1, 0), vZ2(1, 0),
                                  vZ2(-1, 1),  vZ2(0, 1),  vZ2(1, 1),  vZ2(0, 0)};
}  // namespace

// An even side runs from -side/2 to side/2 - 1. So 4 by 4 covers -2..1 on both axes: index 0 is
// (-2, -2), index 14 is the last non-centre cell (1, 1), and index 15 is the centre.
TEST(Neighbour, RectanglesRunRowByRowWithTheCentreLast) {
  EXPECT_EQ(entries(Neighbour(3, 3)), square3);
  EXPECT_EQ(entries(Neighbour(1, 1)), std::vector<vZ2>{vZ2(0, 0)});
  EXPECT_EQ(entries(Neighbour(2, 1)), (std::vector<vZ2>{vZ2(-1, 0), vZ2(0, 0)}));
  Neighbour four(4, 4);
  ASSERT_EQ(four.size(), 16);
  EXPECT_EQ(four[0], vZ2(-2, -2));
  EXPECT_EQ(four[14], vZ2(1, 1));
  EXPECT_EQ(four[15], vZ2(0, 0));
  Neighbour tall(1, 2);  // rows -1 and 0
  EXPECT_EQ(entries(tall), (std::vector<vZ2>{vZ2(0, -1), vZ2(0, 0)}));
  // A new neighbourhood starts with the cursor at entry 0 and no offsets.
  EXPECT_EQ(four.current, 0);
  EXPECT_EQ(four.offsets.size(), 0);
}

TEST(Neighbour, EmptyOrNegativeRectanglesAreRefused) {
  // Each bad size is pinned to the layer that reports it: a zero side fails in Array indexing, a
  // negative side in reallocation.
  EXPECT_TRUE(failsWith<Error>([] { Neighbour(0, 3); }, "Array : operator [] : out of range", "../include/array.h"));
  EXPECT_TRUE(failsWith<Error>([] { Neighbour(-3, -3); }, "reallocation error", "../include/ref.h"));
}

TEST(Neighbour, PairsFromTheArgumentList) {
  // The first argument is the pair count, and the x, y pairs follow in order.
  Neighbour n(3, 1, 2, -3, 4, 0, 0);
  EXPECT_EQ(entries(n), (std::vector<vZ2>{vZ2(1, 2), vZ2(-3, 4), vZ2(0, 0)}));
}

// Copy construction and assignment both share the entry list and the offsets array. An append or
// an offset write through a shows in b and c, while current stays per object.
TEST(Neighbour, CopiesShareEntriesAndOffsetsButNotTheCursor) {
  Neighbour a(3, 3);
  a.offsets = Array<int>(9);
  Neighbour b(a);
  Neighbour c;
  c = a;
  a.append(vZ2(5, 5));
  EXPECT_EQ(b.size(), 10);
  EXPECT_EQ(c[9], vZ2(5, 5));
  a.offsets[0] = -7;
  EXPECT_EQ(b.offsets[0], -7);
  b.current = 4;
  EXPECT_EQ(a.current, 0);
  EXPECT_EQ(c.current, 0);
}

TEST(Neighbour, AppendAndPostfixStep) {
  Neighbour n;
  EXPECT_EQ(n.size(), 0);
  EXPECT_EQ(n.append(vZ2(5, -2)), vZ2(5, -2));
  EXPECT_EQ(entries(n), std::vector<vZ2>{vZ2(5, -2)});
  // Each call appends a value read from the list being grown. Forty appends force the list to
  // move, and index 40 must still hold (5, -2).
  for (int i = 0; i < 40; ++i) n.append(n[0]);  // its own entry, while the list moves
  EXPECT_EQ(n.size(), 41);
  EXPECT_EQ(n[40], vZ2(5, -2));
  // Postfix ++ returns a copy with the old cursor. The copy shares the list, so == compares equal
  // though the cursors differ.
  Neighbour before = n++;
  EXPECT_EQ(before.current, 0);
  EXPECT_EQ(n.current, 1);
  EXPECT_TRUE(before == n);  // same entry list
}

TEST(NeighbourFile, ReadsTheSquareWithComments) {
  ScratchDir dir;
  // Lines starting with '#' may sit between the header and the count line.
  std::string text = "[neighbourhood]\n# a comment\n#another\n9\n";
  for (const vZ2& e : square3) text += std::to_string(e.x) + " " + std::to_string(e.y) + "\n";
  Neighbour n;
  // On success the loader prints one "loading of N neighbours" line, N being the count read.
  EXPECT_EQ(loadText(n, text, dir), "loading of 9 neighbours\n");
  EXPECT_EQ(entries(n), square3);
  EXPECT_EQ(n.current, 0);
}

TEST(NeighbourFile, LineForms) {
  ScratchDir dir;
  struct Case {
    const char* name;
    std::string text;
    std::vector<vZ2> want;
  };
  // After the header comes a count line, then that many offset lines. Text after the numbers and
  // lines past the count are ignored, and leading zeros and '+' signs are accepted.
  const Case cases[] = {
      {"no comments", "[neighbourhood]\n2\n1 0\n0 1\n", {vZ2(1, 0), vZ2(0, 1)}},
      {"lines after the count are not read", "[neighbourhood]\n2\n1 0\n0 1\n7 7\nrubbish\n", {vZ2(1, 0), vZ2(0, 1)}},
      {"blanks, a tab and trailing text", "[neighbourhood]\n  1 extra\n   -3\t 4 trailing\n", {vZ2(-3, 4)}},
      {"signs and CR line ends", "[neighbourhood]\n+1\r\n+2 -0\r\n", {vZ2(2, 0)}},
      {"last line without a line feed", "[neighbourhood]\n1\n5 6", {vZ2(5, 6)}},
      {"a long offset line is read whole", "[neighbourhood]\n1\n" + std::string(300, ' ') + "8 9\n", {vZ2(8, 9)}},
      {"count 0", "[neighbourhood]\n0\n", {}},
      {"numbers of 20 digits, mostly leading zeros",
       "[neighbourhood]\n00000000000000000001\n-00000000000000000003 00000000000000000004\n", {vZ2(-3, 4)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Neighbour n;
    EXPECT_EQ(loadText(n, c.text, dir), "loading of " + std::to_string(c.want.size()) + " neighbours\n");
    EXPECT_EQ(entries(n), c.want);
  }
}

// A load appends to the entries already present rather than replacing them, so the same file twice
// gives two copies.
TEST(NeighbourFile, AppendsAfterExistingEntries) {
  ScratchDir dir;
  Neighbour n(1, 1);
  loadText(n, "[neighbourhood]\n1\n2 3\n", dir);
  loadText(n, "[neighbourhood]\n1\n2 3\n", dir);
  EXPECT_EQ(entries(n), (std::vector<vZ2>{vZ2(0, 0), vZ2(2, 3), vZ2(2, 3)}));
}

// A long file: every entry in file order after the existing ones, seen through a sharer too.
TEST(NeighbourFile, LongFileIsReadWhole) {
  ScratchDir dir;
  const int count = 40000;
  std::string text = "[neighbourhood]\n" + std::to_string(count) + "\n";
  // x = i % 200 - 100 and y = i / 200 - 100 both span -100..99. For example i = 201 gives (-99,
  // -99).
  for (int i = 0; i < count; ++i) text += std::to_string(i % 200 - 100) + " " + std::to_string(i / 200 - 100) + "\n";
  Neighbour n(1, 1);
  // The sharer shows the loaded entries land in the shared list, not in a fresh one given only to
  // n.
  const Neighbour sharer(n);
  EXPECT_EQ(loadText(n, text, dir), "loading of 40000 neighbours\n");
  ASSERT_EQ(sharer.size(), count + 1);
  EXPECT_EQ(sharer[0], vZ2(0, 0));
  for (int i = 0; i < count; ++i)
    if (sharer[i + 1] != vZ2(i % 200 - 100, i / 200 - 100)) {
      ADD_FAILURE() << "entry " << i + 1 << " is (" << sharer[i + 1].x << ", " << sharer[i + 1].y << ")";
      break;
    }
}

// The offsets are handed to the list once all were read: a file that fails part way adds none.
TEST(NeighbourFile, FileFailingPartWayAddsNoEntry) {
  ScratchDir dir;
  // One file runs out of offset lines and the other has a non-numeric third offset. Neither may
  // leave a partial list.
  for (const char* text : {"[neighbourhood]\n3\n1 1\n2 2\n", "[neighbourhood]\n3\n1 1\n2 2\nthree\n"}) {
    SCOPED_TRACE(text);
    Neighbour n(1, 1);
    const Neighbour sharer(n);
    // captureStderr keeps the loader's error output out of the test log.
    EXPECT_THROW(captureStderr([&] { loadText(n, text, dir); }), FileError);
    EXPECT_EQ(entries(n), std::vector<vZ2>{vZ2(0, 0)});
    EXPECT_EQ(sharer.size(), 1);
  }
}

TEST(NeighbourFile, RejectedFiles) {
  ScratchDir dir;
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  // The header must match exactly, with no trailing blank, CR or capital letter. The count and
  // each offset must fit an int, otherwise the load stops with the named message.
  const Case cases[] = {
      {"trailing blank", "[neighbourhood] \n1\n0 0\n", "not a NGB file"},
      {"carriage return", "[neighbourhood]\r\n1\n0 0\n", "not a NGB file"},
      {"capital N", "[Neighbourhood]\n1\n0 0\n", "not a NGB file"},
      {"empty file", "", "not a NGB file"},
      {"no count line", "[neighbourhood]\n# only a comment\n", "loadNGB : unexpected end of file"},
      {"count is no integer", "[neighbourhood]\nnine\n", "loadNGB : bad neighbour count"},
      {"negative count", "[neighbourhood]\n-1\n", "loadNGB : bad neighbour count"},
      {"count beyond int", "[neighbourhood]\n4294967297\n1 1\n", "loadNGB : bad neighbour count"},
      {"count of 20 digits wrapping to 1 in 64 bits", "[neighbourhood]\n18446744073709551617\n1 1\n",
       "loadNGB : bad neighbour count"},
      {"comment after the count", "[neighbourhood]\n2\n# no\n1 1\n", "loadNGB : bad neighbour offset"},
      {"one number", "[neighbourhood]\n1\n1\n", "loadNGB : bad neighbour offset"},
      {"offset beyond int", "[neighbourhood]\n1\n1 2147483648\n", "loadNGB : bad neighbour offset"},
      {"offset of 20 digits wrapping to 3 in 64 bits", "[neighbourhood]\n1\n18446744073709551619 0\n",
       "loadNGB : bad neighbour offset"},
      {"negative offset of 20 digits", "[neighbourhood]\n1\n0 -18446744073709551615\n", "loadNGB : bad neighbour offset"},
      {"file ends early", "[neighbourhood]\n3\n1 1\n2 2\n", "loadNGB : unexpected end of file"},
      {"huge count on a tiny file", "[neighbourhood]\n2000000000\n1 1\n", "loadNGB : unexpected end of file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Neighbour n;
    std::string printed;
    EXPECT_TRUE(failsWith<FileError>([&] { printed = loadText(n, c.text, dir); }, c.message, source));
  }
  Neighbour n;
  // A missing file throws before anything is added, so n stays empty.
  EXPECT_TRUE(failsWith<FileError>([&] { n.loadNGB(dir.path("missing.ngb").c_str()); }, "loadNGB : file not found", source));
  EXPECT_EQ(n.size(), 0);
}

// A negative count must be refused before the "loading of" line is printed, so stdout stays empty;
// the FileError itself is swallowed here.
TEST(NeighbourFile, BadCountFailsBeforeTheCountLineIsPrinted) {
  ScratchDir dir;
  writeFile(dir.path("n.ngb"), "[neighbourhood]\n-5\n");
  Neighbour n;
  StdoutCapture out;
  captureStderr([&] {
    try {
      n.loadNGB(dir.path("n.ngb").c_str());
    } catch (const FileError&) {
    }
  });
  EXPECT_EQ(out.text(), "");
}
