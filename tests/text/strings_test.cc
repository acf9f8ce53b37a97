/*
 * Checks the bounded text type and its string helpers. A text keeps at most its fixed size, counts
 * positions from 1 and clips requests that are out of range instead of failing. Case changes go
 * byte by byte and touch only A to Z and a to z.
 */
#include "text/strings.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using text::Text255;

TEST(Text255, AssignmentAndConcatenationTruncate) {
  std::string long300(300, 'x');
  Text255 t(long300);
  EXPECT_EQ(t.Length(), 255);
  Text255 u = t + "more";
  EXPECT_EQ(u.Length(), 255);
  // The 25 letters are cut to the 20 that fit. The concatenation below gives 5 + 20 = 25, so its
  // result isn't held to the small size.
  text::BoundedText<20> k = Text255("ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_EQ(k, "ABCDEFGHIJKLMNOPQRST");
  // Concatenation with a small text still gives a full-size text.
  EXPECT_EQ(("lead " + k).Length(), 25);
}

TEST(Text255, PositionsCountFromOne) {
  Text255 t("abc");
  EXPECT_EQ(t.At(1), 'a');
  EXPECT_EQ(t.At(3), 'c');
  EXPECT_EQ(t.At(0), '\0');
  EXPECT_EQ(t.At(4), '\0');
  EXPECT_EQ(t.Copy(2, 5), "bc");
  // Two characters from position 0 cover positions 0 and 1, and only position 1 exists, so the
  // result is one character.
  EXPECT_EQ(t.Copy(0, 2), "a");
  EXPECT_EQ(t.From(4), "");
  t.Delete(2, 1);
  EXPECT_EQ(t, "ac");
}

struct CaseRow {
  const char* in;
  const char* upper;
  const char* lower;
  const char* capitalized;
};

TEST(Strings, CaseRulesTouchOnlyUnaccentedLetters) {
  // Bytes e9 and c9 stay as they are. Capitalize looks at the first byte alone, so a text that
  // starts with e9 or a space is unchanged.
  const CaseRow rows[] = {
      {"abc XYZ 09!", "ABC XYZ 09!", "abc xyz 09!", "Abc XYZ 09!"},
      {"\xe9t\xc9 z", "\xe9T\xc9 Z", "\xe9t\xc9 z", "\xe9t\xc9 z"},
      {" hello", " HELLO", " hello", " hello"},
      {"", "", "", ""},
  };
  for (const CaseRow& r : rows) {
    EXPECT_EQ(text::UpperCase(r.in), r.upper) << r.in;
    EXPECT_EQ(text::LowerCase(r.in), r.lower) << r.in;
    EXPECT_EQ(text::Capitalize(r.in), r.capitalized) << r.in;
  }
}

// Eight bytes at a time: every byte value in every place of a word, and in the tail after the
// last whole word, comes out as UpperChar makes it.
TEST(Strings, UpperCaseBytesMatchesUpperCharForEveryByte) {
  for (int value = 0; value < 256; ++value) {
    for (size_t at = 0; at < 19; ++at) {
      // The { and the backquote are the direct neighbours of z and a. The bytes from index 19,
      // fox@z, would turn upper case if the call ran past its count.
      std::string bytes = "the Quick {brown} `fox@z";
      bytes[at] = static_cast<char>(value);
      std::string expected = bytes;
      for (char& c : expected) c = text::UpperChar(c);
      std::string upper = bytes;
      text::UpperCaseBytes(upper.data(), 19);  // two whole words and a tail of three
      EXPECT_EQ(upper.substr(0, 19), expected.substr(0, 19)) << "byte " << value << " at " << at;
      EXPECT_EQ(upper.substr(19), bytes.substr(19)) << "past the count";
    }
  }
}

TEST(Strings, TrimRemovesOnlySpacesAndBackspaces) {
  // A tab stays, although it is white space.
  EXPECT_EQ(text::Trim("\tword "), "\tword");
  EXPECT_EQ(text::Trim(" \b \b"), "");
  EXPECT_EQ(text::Trim(""), "");
  EXPECT_EQ(text::TrimLeft("  a b  "), "a b  ");
  EXPECT_EQ(text::TrimRight("  a b  "), "  a b");
}

TEST(Strings, LeftAndRightCountsOutOfRange) {
  struct Row {
    int n;
    const char* left;
    const char* right;
  };
  const Row rows[] = {{3, "abc", "cde"}, {5, "abcde", "abcde"}, {200, "abcde", "abcde"},
                      {0, "", ""},       {-4, "", ""},          {2, "ab", "de"}};
  for (const Row& r : rows) {
    EXPECT_EQ(text::LeftStr("abcde", r.n), r.left) << r.n;
    EXPECT_EQ(text::RightStr("abcde", r.n), r.right) << r.n;
  }
}

TEST(Strings, SpacesMakesExactRuns) {
  EXPECT_EQ(text::Spaces(0), "");
  EXPECT_EQ(text::Spaces(255).Length(), 255);
  EXPECT_EQ(text::Trim(text::Spaces(255)), "");
}

}  // namespace
