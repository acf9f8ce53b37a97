#include "responder/reflect.h"

#include <string>

#include "test_support.h"

namespace {

TEST(Reflect, TurnsInnerPronounsAround) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"", ""},
      {"NOSPACESATALL", "NOSPACESATALL"},
      {" I ", " you "},
      {"WHY I AM HAPPY", "WHY you are HAPPY"},
      {"I AM HAPPY", "I AM HAPPY"},    // first and last words are never turned
      {"HAPPY I AM", "HAPPY you AM"},  // " I AM " needs a space after AM; " I " fits
      {"HE SAID YOU ARE MY FRIEND", "HE SAID I am your FRIEND"},
      {"SO AM I RIGHT", "SO are you RIGHT"},
      {"X AREN'T I Y", "X aren't you Y"},
      {"X AREN'T YOU Y", "X aren't I Y"},
      {"TO YOURSELF AND MYSELF OK", "TO myself AND yourself OK"},
      {"so i'm here", "so you're here"},
      {"A YOU ME B", "A me you B"},  // the kept space opens the next phrase
      {"WE YOU'RE OK", "WE I'm OK"},
      {"A ARE YOU B", "A am I B"},
      {"A MINE YOURS B", "A yours mine B"},
      {"A MYTH YOUTH MINER B", "A MYTH YOUTH MINER B"},
      {"I", "I"},
      {"AN I-BEAM", "AN I-BEAM"},
      {"IT IS MY MY DOG", "IT IS your your DOG"},
  };
  for (const Case& c : cases) {
    text::Text255 s = c.in;
    responder::Reflect(s);
    EXPECT_EQ(s, c.out) << "input: \"" << c.in << "\"";
  }
}

TEST(Reflect, GrowthIsCutAt255) {
  // " I " becomes " you ": two bytes more. 253 bytes grow to exactly 255; 254 bytes would grow
  // to 256 and lose their last byte.
  for (int length : {253, 254}) {
    std::string head(120, 'A');
    std::string tail(length - 120 - 3, 'B');
    text::Text255 s(head + " I " + tail);
    ASSERT_EQ(s.Length(), length);
    responder::Reflect(s);
    EXPECT_EQ(s, (head + " you " + tail).substr(0, 255));
    EXPECT_EQ(s.Length(), 255);
  }

  // Further growth is cut off at 255 and scanning stops at the new end.
  std::string words;
  while (words.size() + 4 <= 250) words += " MY";
  text::Text255 grow("X" + words + " X");
  responder::Reflect(grow);
  EXPECT_EQ(grow.Length(), 255);
  EXPECT_TRUE(grow.StartsWith("X your your"));
}

}  // namespace
