#include "console/wrap.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using testing_support::FakePlatformTest;

class WrapTest : public FakePlatformTest {
 protected:
  void Start(uint8_t width, char last) {
    console::WrapWidth = width;
    console::OutColumn = 1;
    console::LastOutChar = last;
  }
};

TEST_F(WrapTest, CapitalisesOnlyAfterASentenceMark) {
  struct Case {
    char last;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {'.', "hello there", "Hello there "},
      {'x', "hello", "hello "},
      {'\0', "hello", "hello "},
      {',', "ok", "Ok "},
      {'-', "ok", "Ok "},
      {':', "ok", "Ok "},
      {'?', "why", "Why "},
      {'.', " hello", "hello "},  // a leading space blocks it
      {'.', "1st", "1st "},
  };
  for (const Case& c : cases) {
    fake::ClearOutput();
    Start(60, c.last);
    console::WriteWrapped(c.in);
    EXPECT_EQ(fake::Output(), c.out) << "after '" << c.last << "': " << c.in;
  }
}

TEST_F(WrapTest, WrapsAtWordBoundaries) {
  struct Case {
    uint8_t width;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {10, "a b c d e f g h i j k l", "a b c d\r\ne f g h\r\ni j k l "},
      // A word longer than the line still gets a line break first, even at column 1.
      {10, "abcdefghijkl", "\r\nabcdefghijkl "},
      {60, "", " "},
      // Only one trailing space of the text reaches the screen, plus the closing one.
      {60, "end ", "end "},
      {60, "end  ", "end  "},
  };
  for (const Case& c : cases) {
    fake::ClearOutput();
    Start(c.width, '\0');
    console::WriteWrapped(c.in);
    EXPECT_EQ(testing_support::Visible(fake::Output()), testing_support::Visible(c.out)) << c.in;
  }
}

TEST_F(WrapTest, EmptyTextCountsItsClosingSpace) {
  Start(60, '\0');
  console::WriteWrapped("");
  EXPECT_EQ(console::OutColumn, 2);
}

TEST_F(WrapTest, PiecesFlowOnAsOneParagraph) {
  Start(20, '\0');
  console::WriteWrapped("I thought so.");
  console::WriteWrapped("and then some more words");
  EXPECT_EQ(testing_support::Visible(fake::Output()),
            testing_support::Visible("I thought so. And\r\nthen some more\r\nwords "));
}

TEST_F(WrapTest, DroppedLeadingSpaceIsStillCounted) {
  // "abcdefgh" ends at column 8 of a width-10 line; " ij" does not fit and wraps, its space is
  // not written but counted, so the next line holds one character less.
  Start(10, '\0');
  console::WriteWrapped("abcdefgh ij kl mn");
  EXPECT_EQ(testing_support::Visible(fake::Output()), testing_support::Visible("abcdefgh\r\nij kl\r\nmn "));
}

TEST_F(WrapTest, GreetingLinesAre56And52And56) {
  Start(60, '\0');
  console::WriteWrapped(
      "- Greetings, Bob! Whenever you wish to leave, simply say \"BYE\". But first, what do you want "
      "to talk about? Or maybe you should tell me a little about yourself first?");
  std::string out = fake::Output();
  size_t a = out.find("\r\n");
  size_t b = out.find("\r\n", a + 2);
  ASSERT_NE(b, std::string::npos);
  EXPECT_EQ(a, 56u);
  EXPECT_EQ(b - a - 2, 52u);
  EXPECT_EQ(out.size() - b - 2, 56u);
  EXPECT_EQ(out.substr(a - 10, 10), "simply say");
  EXPECT_EQ(out.substr(a + 2, 5), "\"BYE\"");
  EXPECT_EQ(out.back(), ' ');
}

TEST_F(WrapTest, WaitingTextWrapsAtFifty) {
  Start(50, '\0');
  console::WriteWrapped("Hold on one moment while I do something. I'll be right back. ");
  console::WriteWrapped("I'm back. ");
  EXPECT_EQ(fake::Output(), "Hold on one moment while I do something. I'll be\r\nright back. I'm back. ");
}

}  // namespace
