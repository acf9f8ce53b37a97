// Keys as terminals send them, through the line editor: escape sequences and Alt with a key give
// nothing, typographic punctuation gives its plain characters, and no key is lost to a sequence
// that is cut short or malformed.
#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "console/console.h"
#include "test_support.h"

namespace {

using testing_support::FakePlatformTest;
using testing_support::Visible;

class KeyboardTest : public FakePlatformTest {
 protected:
  // Reads a line from the keys, the byte at each position of pauses coming after a pause (as
  // typed by hand) and every other byte together with the one before it; checks that the line
  // is expected and that the screen shows exactly what the line holds.
  void ExpectLine(const std::string& keys, std::initializer_list<long> pauses, const std::string& expected,
                  const std::string& echo, const std::string& what) {
    fake::Reset();
    fake::SetInput(keys);
    for (long at : pauses) fake::PauseInputAt(at);
    EXPECT_EQ(console::ReadLine(75).Str(), expected) << what << ": " << Visible(keys);
    EXPECT_EQ(Visible(fake::Output()), Visible(echo)) << what << ": " << Visible(keys);
  }
};

// Each key typed between "a" and "b": the letters alone reach the line, whether the key comes
// after a pause and is followed by one (typed by hand) or arrives together with the letters
// around it (a pipe, a fast typist). "b" is a byte that could end a sequence: none swallows it,
// except after Alt+[ and Alt+O, which are the starts of sequences that "b" would end.
TEST_F(KeyboardTest, TerminalKeysAreDroppedWhole) {
  struct Case {
    const char* name;
    std::string bytes;
    bool byHandOnly = false;  // together with the "b", it would be another key
  };
  const Case cases[] = {
      // xterm and most terminals today, cursor keys in normal mode
      {"Up", "\x1b[A"},
      {"Down", "\x1b[B"},
      {"Right", "\x1b[C"},
      {"Left", "\x1b[D"},
      {"Home", "\x1b[H"},
      {"End", "\x1b[F"},
      {"Insert", "\x1b[2~"},
      {"Delete", "\x1b[3~"},
      {"Page Up", "\x1b[5~"},
      {"Page Down", "\x1b[6~"},
      {"F1", "\x1bOP"},
      {"F4", "\x1bOS"},
      {"F5", "\x1b[15~"},
      {"F8", "\x1b[19~"},
      {"F12", "\x1b[24~"},
      {"Shift+Tab", "\x1b[Z"},
      {"Shift+Up", "\x1b[1;2A"},
      {"Alt+Left", "\x1b[1;3D"},
      {"Ctrl+Right", "\x1b[1;5C"},
      {"Ctrl+Delete", "\x1b[3;5~"},
      {"Shift+F1", "\x1b[1;2P"},
      {"Ctrl+Shift+F12", "\x1b[24;6~"},
      {"a key reported with its code (modifyOtherKeys)", "\x1b[27;5;13~"},
      {"bracketed paste's start", "\x1b[200~"},
      {"focus in", "\x1b[I"},
      {"a mouse click (SGR)", "\x1b[<0;12;5M"},
      // VT100 and xterm in application cursor mode, the keypad
      {"VT100 Up", "\x1bOA"},
      {"VT100 Left", "\x1bOD"},
      {"VT100 PF2", "\x1bOQ"},
      {"application Home", "\x1bOH"},
      {"keypad Enter (application mode)", "\x1bOM"},
      {"keypad 5 (application mode)", "\x1bOu"},
      {"old xterm Shift+F1", "\x1bO2P"},
      // the Linux console
      {"Linux Home", "\x1b[1~"},
      {"Linux End", "\x1b[4~"},
      {"Linux F1", "\x1b[[A"},
      {"Linux F5", "\x1b[[E"},
      {"Linux F6", "\x1b[17~"},
      // rxvt
      {"rxvt Alt+Up", "\x1b\x1b[A"},
      {"rxvt Shift+Up", "\x1b[a"},
      {"rxvt Ctrl+Up", "\x1bOa"},
      {"rxvt Home", "\x1b[7~"},
      {"rxvt Ctrl+F1", "\x1b[11^"},
      // VT52, and Alt with a key wherever Alt sends ESC first
      {"VT52 Up",
       "\x1b"
       "A"},
      {"Alt+x", "\x1bx"},
      {"Alt+Shift+X", "\x1bX"},
      {"Alt+[", "\x1b[", true},
      {"Alt+O", "\x1bO", true},
      {"Alt+Space", "\x1b "},
      {"Alt+DEL over a pipe", "\x1b\x7f"},
      {"Alt+e acute", "\x1b\xc3\xa9"},
      {"Alt+right single quotation mark", "\x1b\xe2\x80\x99"},
  };
  for (const Case& c : cases) {
    const long end = 1 + static_cast<long>(c.bytes.size());
    ExpectLine("a" + c.bytes + "b\r", {1, end}, "ab", "ab", std::string(c.name) + ", by hand");
    if (!c.byHandOnly) ExpectLine("a" + c.bytes + "b\r", {}, "ab", "ab", std::string(c.name) + ", all together");
  }
}

// What comes with an ESC, or after it, when it is no whole sequence.
TEST_F(KeyboardTest, EscapeAloneOrCutShortLosesNoOtherKey) {
  struct Case {
    const char* name;
    std::string keys;
    std::initializer_list<long> pauses;
    std::string line;
    std::string echo;
  };
  const std::string ones(40, '1');
  const Case cases[] = {
      {"Escape, a pause, a letter: the letter counts", "\x1bx\r", {1}, "x", "x"},
      {"Escape, a pause, then [A typed", "\x1b[A\r", {1}, "[A", "[A"},
      {"Escape twice alone", "\x1b\x1bx\r", {1, 2}, "x", "x"},
      {"Escape last, then Enter", "ab\x1b\r", {3}, "ab", "ab"},
      {"ESC [ alone (Alt+[), then a letter", "\x1b[A\r", {2}, "A", "A"},
      {"ESC O alone (Alt+O), then a letter", "\x1bOP\r", {2}, "P", "P"},
      {"a sequence cut short after its parameters", "\x1b[1;5x\r", {5}, "x", "x"},
      {"Alt+Enter still ends the line", "ab\x1b\rcd", {}, "ab", "ab"},
      {"Alt+Backspace still erases", "ab\x1b\b\r", {}, "a", "ab\b \b"},
      {"Alt+Ctrl-X still erases the line", "ab\x1b\x18z\r", {}, "z", "ab\b \b\b \bz"},
      {"Enter breaks a sequence and ends the line", "ab\x1b[1\rcd", {}, "ab", "ab"},
      {"Backspace breaks a sequence and erases", "ab\x1b[1;\b\r", {}, "a", "ab\b \b"},
      {"a tab breaks a sequence and is ignored", "\x1b[2\tb\r", {}, "b", "b"},
      {"a parameter after an intermediate breaks a sequence", "\x1b[ 1x\r", {}, "1x", "1x"},
      {"a mark breaks a sequence and is read", "\x1b[1\xe2\x80\x99s\r", {}, "'s", "'s"},
      {"an ESC breaks a sequence and starts the next", "\x1b[1\x1b[Dx\r", {}, "x", "x"},
      // The longest sequence read as one key holds 32 bytes; what comes after is typed.
      {"32 bytes are one key", "\x1b[" + ones.substr(0, 29) + "~x\r", {}, "x", "x"},
      {"the 33rd byte is typed", "\x1b[" + ones.substr(0, 30) + "~x\r", {}, "~x", "~x"},
      {"a runaway sequence", "\x1b[" + ones + "A\r", {}, "1111111111A", "1111111111A"},
  };
  for (const Case& c : cases) ExpectLine(c.keys, c.pauses, c.line, c.echo, c.name);
}

TEST_F(KeyboardTest, AStopInsideASequenceShowsTheLineAndTheNextKeyCounts) {
  fake::SetInput("ab\x1b[A\r");
  fake::ResumeAfterStopAt(4);
  console::WriteText(">");
  EXPECT_EQ(console::ReadLine(75).Str(), "abA");
  EXPECT_EQ(Visible(fake::Output()), Visible(">ab\r\n>abA"));
}

TEST_F(KeyboardTest, EndOfInputInsideASequenceEndsTheProgram) {
  for (const char* keys : {"ab\x1b", "ab\x1b[1", "ab\xe2\x80"}) {
    fake::SetInput(keys);
    EXPECT_EXIT(console::ReadLine(75), ::testing::ExitedWithCode(255), "") << Visible(keys);
  }
}

// Every mark of the table, as UTF-8 between two letters, and characters outside it.
TEST_F(KeyboardTest, TypographicMarksAreReadAsPlainAndOtherCharactersDropped) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string plain;
  };
  const Case cases[] = {
      {"no-break space U+00A0", "\xc2\xa0", " "},
      {"en dash U+2013", "\xe2\x80\x93", "-"},
      {"em dash U+2014", "\xe2\x80\x94", "-"},
      {"left single quotation mark U+2018", "\xe2\x80\x98", "'"},
      {"right single quotation mark U+2019", "\xe2\x80\x99", "'"},
      {"single low-9 quotation mark U+201A", "\xe2\x80\x9a", "'"},
      {"left double quotation mark U+201C", "\xe2\x80\x9c", "\""},
      {"right double quotation mark U+201D", "\xe2\x80\x9d", "\""},
      {"double low-9 quotation mark U+201E", "\xe2\x80\x9e", "\""},
      {"horizontal ellipsis U+2026", "\xe2\x80\xa6", "..."},
      {"prime U+2032", "\xe2\x80\xb2", "'"},
      {"double prime U+2033", "\xe2\x80\xb3", "\""},
      {"minus sign U+2212", "\xe2\x88\x92", "-"},
      // Characters outside the table give nothing, whatever their length.
      {"e acute U+00E9", "\xc3\xa9", ""},
      {"hyphen U+2010", "\xe2\x80\x90", ""},
      {"euro sign U+20AC", "\xe2\x82\xac", ""},
      {"a face U+1F600", "\xf0\x9f\x98\x80", ""},
      {"the last code point U+10FFFF", "\xf4\x8f\xbf\xbf", ""},
  };
  for (const Case& c : cases) {
    ExpectLine("a" + c.utf8 + "b\r", {}, "a" + c.plain + "b", "a" + c.plain + "b", c.name);
  }
  ExpectLine(
      "I don\xe2\x80\x99t know\xe2\x80\xa6 \xe2\x80\x9c"
      "fine\xe2\x80\x9d \xe2\x80\x94 ok\r",
      {}, "I don't know... \"fine\" - ok", "I don't know... \"fine\" - ok", "a sentence of them");
}

// A byte that is not the next of a UTF-8 character ends it and is read as a key of its own.
TEST_F(KeyboardTest, MalformedOrCutOffUtf8SwallowsNoKey) {
  struct Case {
    const char* name;
    std::string keys;
    std::string line;
  };
  const Case cases[] = {
      {"a middle byte alone",
       "\x99"
       "a\r",
       "a"},
      {"a character cut off before a letter",
       "\xe2\x80"
       "a\r",
       "a"},
      {"a character cut off before Enter", "ab\xe2\rcd", "ab"},
      {"a character cut off before Ctrl-N",
       "ab\xe2\x80\x0e"
       "cd",
       "ab"},
      {"a character cut off before another", "\xe2\x80\xe2\x80\x99s\r", "'s"},
      {"a character cut off before a cursor key", "\xf0\x9f\x98\x1b[Db\r", "b"},
      {"Latin-1 text", "caf\xe9 au lait\r", "caf au lait"},
      {"Latin-1 between letters", "\xe9t\xe9s\r", "ts"},
      {"bytes UTF-8 never uses",
       "\xff\xfe\xc0\xc1\xf5"
       "a\r",
       "a"},
      {"an overlong apostrophe",
       "\xc0\xa7"
       "a\r",
       "a"},
      {"an overlong right single quotation mark",
       "\xf0\x82\x80\x99"
       "a\r",
       "a"},
      {"an overlong three-byte form",
       "\xe0\x80\xa7"
       "a\r",
       "a"},
      {"a UTF-16 surrogate",
       "\xed\xa0\x80"
       "a\r",
       "a"},
      {"past the last code point",
       "\xf4\x90\x80\x80"
       "a\r",
       "a"},
  };
  for (const Case& c : cases) ExpectLine(c.keys, {}, c.line, c.line, c.name);
}

}  // namespace
