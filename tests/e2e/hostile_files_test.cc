// Malformed data files on the real binary: each gives its one-line error and exit status, or
// loads soundly and the conversation runs to its normal end, within a second.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/session.h"
#include "words/one_of_each.h"

namespace {

using e2e::Session;
using e2e::WorkDir;
using word_fixture::CrLfLines;
using word_fixture::OneOfEach;
using word_fixture::OneOfEachThen;
using word_fixture::OneOfEachWith;

// Bytes of every value, the same every run.
std::string Binary(size_t n) {
  std::string s;
  uint32_t x = 2463534242u;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s += static_cast<char>(x & 0xff);
  }
  return s;
}

std::string Repeat(const std::string& piece, size_t times) {
  std::string s;
  for (size_t i = 0; i < times; ++i) s += piece;
  return s;
}

const std::string kMiB(1 << 20, 'A');
const std::string kNul("\0", 1);

// 500 groups of one keyword and two replies: more of both than the tables hold.
std::string OverCapacityKnowledge() {
  std::string s;
  for (int i = 0; i < 500; ++i) s += CrLfLines({"WORD" + std::to_string(i), "!", "Reply one*", "Reply two", "."});
  return s;
}

std::string OverCapacityWords() {
  std::vector<std::string> extra = {":NOUN"};
  for (int i = 0; i < 450; ++i) extra.push_back("noun" + std::to_string(i));
  for (const char* tag : {":PREP", ":PLACE", ":NAME", ":SNOUN", ":EXCLAM", ":TRANS"}) {
    extra.push_back(tag);
    for (int i = 0; i < 60; ++i) extra.push_back("w" + std::to_string(i));
  }
  return OneOfEachThen(extra);
}

enum class Outcome {
  kConverses,    // loads and the conversation ends normally (status 0)
  kWordRefusal,  // the word file is refused on standard output with status 1
  kFatal,        // a one-line report on standard error, the error number as status
};

struct Case {
  const char* what;
  const char* file;      // Dorvish.Nam, Dorvish.dat or ai_words.dat
  std::string contents;  // ignored for a directory
  bool directory;        // a directory stands where the file should be
  Outcome outcome;
  int status;
  std::string message;  // the refusal line, or a piece of the fatal report
};

const Case kCases[] = {
    // The name file: any bytes give a name, the first line of at most 255 bytes.
    {"empty", "Dorvish.Nam", "", false, Outcome::kConverses, 0, ""},
    {"binary", "Dorvish.Nam", Binary(4096), false, Outcome::kConverses, 0, ""},
    {"NUL bytes", "Dorvish.Nam", "Bo" + kNul + "b" + kNul + "\r\n", false, Outcome::kConverses, 0, ""},
    {"one 1 MiB line", "Dorvish.Nam", kMiB + "\r\n", false, Outcome::kConverses, 0, ""},
    {"no line end", "Dorvish.Nam", "Bob", false, Outcome::kConverses, 0, ""},
    {"lone LF", "Dorvish.Nam", "Bob\nAnn\nSue\n", false, Outcome::kConverses, 0, ""},
    {"byte 26 inside the name", "Dorvish.Nam",
     "Bo\x1a"
     "b\r\n",
     false, Outcome::kConverses, 0, ""},
    {"byte 26 first", "Dorvish.Nam",
     "\x1a"
     "Bob\r\n",
     false, Outcome::kConverses, 0, ""},
    {"only line ends", "Dorvish.Nam", Repeat("\r\n", 1000), false, Outcome::kConverses, 0, ""},
    {"directory", "Dorvish.Nam", "", true, Outcome::kFatal, 21, "cannot read Dorvish.Nam: Is a directory (error 21)\n"},

    // The keyword file: anything loads; what the tables cannot hold is cut or dropped.
    {"empty", "Dorvish.dat", "", false, Outcome::kConverses, 0, ""},
    {"binary", "Dorvish.dat", Binary(65536), false, Outcome::kConverses, 0, ""},
    {"NUL bytes", "Dorvish.dat", CrLfLines({"HEL" + kNul + "LO", "!", "Hi" + kNul + "there*", "."}) + Repeat(kNul, 300),
     false, Outcome::kConverses, 0, ""},
    {"one 1 MiB line", "Dorvish.dat", CrLfLines({kMiB, "!", kMiB + "*", "."}), false, Outcome::kConverses, 0, ""},
    {"no line ends", "Dorvish.dat", "HELLO ! Hi there* .", false, Outcome::kConverses, 0, ""},
    {"lone LF", "Dorvish.dat", "HELLO\n!\nHi there*\n.\nMOTHER\n!\nYour mother?\n.\n", false, Outcome::kConverses, 0,
     ""},
    {"byte 26 inside a group", "Dorvish.dat", "HELLO\r\n!\r\nHi\x1a there\r\n.\r\n", false, Outcome::kConverses, 0, ""},
    {"byte 26 first", "Dorvish.dat", "\x1a" + CrLfLines({"HELLO", "!", "Hi", "."}), false, Outcome::kConverses, 0, ""},
    {"over capacity", "Dorvish.dat", OverCapacityKnowledge(), false, Outcome::kConverses, 0, ""},
    {"group without its \".\"", "Dorvish.dat", CrLfLines({"HELLO", "!", "Hi*"}), false, Outcome::kConverses, 0, ""},
    {"group without its \"!\"", "Dorvish.dat", CrLfLines({"HELLO", "THERE"}), false, Outcome::kConverses, 0, ""},
    {"only terminators", "Dorvish.dat", Repeat(CrLfLines({"!", "."}), 700), false, Outcome::kConverses, 0, ""},
    {"blank lines after the last group", "Dorvish.dat", CrLfLines({"HELLO", "!", "Hi", ".", "", "  ", ""}), false,
     Outcome::kConverses, 0, ""},
    {"directory", "Dorvish.dat", "", true, Outcome::kFatal, 21, "cannot read Dorvish.dat: Is a directory (error 21)\n"},

    // The word file: refused when a category can give no word, otherwise loaded and used.
    {"empty", "ai_words.dat", "", false, Outcome::kWordRefusal, 1, "has no usable entries under :PREP!"},
    {"binary", "ai_words.dat", Binary(65536), false, Outcome::kWordRefusal, 1, "has no usable entries under :PREP!"},
    {"NUL bytes", "ai_words.dat", OneOfEachThen({":NOUN", "c" + kNul + "t", kNul + kNul}), false, Outcome::kConverses,
     0, ""},
    {"one 1 MiB line", "ai_words.dat", OneOfEachThen({":NOUN", kMiB, ":VERB", std::string(1 << 20, '%')}), false,
     Outcome::kConverses, 0, ""},
    {"no line ends", "ai_words.dat", ":PREP under :PLACE zoo :NOUN cat :END", false, Outcome::kWordRefusal, 1,
     "has no usable entries under :PREP!"},
    {"lone LF", "ai_words.dat", ":PREP\nunder\n:PLACE\nzoo\n:END\n", false, Outcome::kWordRefusal, 1,
     "has no usable entries under :PREP! Its lines end in LF alone; they must end in CR LF."},
    {"byte 26 after the first section", "ai_words.dat", ":PREP\r\nunder\r\n\x1a" + OneOfEach(), false,
     Outcome::kWordRefusal, 1, "has no usable entries under :PLACE!"},
    {"byte 26 at the end", "ai_words.dat", OneOfEach() + "\x1a" + Binary(100), false, Outcome::kConverses, 0, ""},
    {"no :END", "ai_words.dat", OneOfEachThen({}, false), false, Outcome::kConverses, 0, ""},
    {"over capacity", "ai_words.dat", OverCapacityWords(), false, Outcome::kConverses, 0, ""},
    {"noun only itself", "ai_words.dat", OneOfEachWith({":NOUN", "%", "big %"}), false, Outcome::kWordRefusal, 1,
     "has no usable entries under :NOUN!"},
    {"two categories only each other", "ai_words.dat", OneOfEachWith({":PREP", "|", ":PLACE", "~"}), false,
     Outcome::kWordRefusal, 1, "has no usable entries under :PREP!"},
    {"loops beside words that end", "ai_words.dat",
     OneOfEachThen({":NOUN", "%",       "% and %", "[% of %", ":PLURAL", "@ @",    ":ADJECTIVE", "^^^",
                    "{",     ":VERB",   "# and (", ":PVERB",  "* *",     ":NAME",  "& of &",     ":PLACE",
                    "< <",   ":PREP",   "/ /",     ":EXCLAM", "!!",      ":TRANS", "? ?",        ":SNOUN",
                    "+ +",   ":ADVERB", "$ $",     "$",       "$"}),
     false, Outcome::kConverses, 0, ""},
    {"a category with no entries", "ai_words.dat", OneOfEachWith({":TRANS"}), false, Outcome::kWordRefusal, 1,
     "has no usable entries under :TRANS!"},
    {"directory", "ai_words.dat", "", true, Outcome::kFatal, 21, "ai_words.dat: Is a directory (error 21)"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.file << ", " << c.what; }

// Every answer a scripted run can be asked for: the name question (yes), three turns, leaving.
const std::string kScript = std::string("yes\rhello there\rmy mother hates me\rwhy?\r") + e2e::kLeave;

class HostileFile : public ::testing::TestWithParam<Case> {};

TEST_P(HostileFile, GivesItsErrorOrLoadsSoundlyWithinASecond) {
  const Case& c = GetParam();
  WorkDir dir;
  // A copy of the binary, so that its own ai_words.dat stands beside it.
  const std::string binary = dir.File("dorvish");
  e2e::WriteFile(binary, e2e::ReadFile(DORVISH_BINARY));
  ASSERT_EQ(chmod(binary.c_str(), 0755), 0);
  e2e::WriteFile(dir.File("ai_words.dat"), e2e::ReadFile(std::string(DORVISH_DATA_DIR) + "/ai_words.dat"));
  const std::string path = dir.File(c.file);
  unlink(path.c_str());
  if (c.directory) {
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  } else {
    e2e::WriteFile(path, c.contents);
  }

  Session s;
  s.RedirectErrorsTo(dir.File("stderr"));
  const auto started = std::chrono::steady_clock::now();
  s.Start(dir.Path(), Session::Mode::kPipe, binary);
  s.Type(kScript);
  s.CloseInput();
  const int status = s.Finish(5000);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const std::string errors = e2e::ReadFile(dir.File("stderr"));

  EXPECT_EQ(status, c.status) << s.Transcript() << errors;
  EXPECT_LT(seconds, 1.0);
  switch (c.outcome) {
    case Outcome::kConverses:
      EXPECT_EQ(errors, "");
      EXPECT_NE(s.Output().find("- Greetings,"), std::string::npos) << s.Transcript();
      EXPECT_NE(s.Output().find("\r\n>my mother hates me\r\n\r\n\r\n- "), std::string::npos) << s.Transcript();
      EXPECT_NE(s.Output().find("- Goodbye! See you later! "), std::string::npos) << s.Transcript();
      break;
    case Outcome::kWordRefusal: {
      EXPECT_EQ(errors, "");
      const std::string line = "\r\n\"AI_WORDS.DAT\" " + c.message + "\r\n\r\n";
      ASSERT_GE(s.Output().size(), line.size()) << s.Transcript();
      EXPECT_EQ(s.Output().substr(s.Output().size() - line.size()), line) << s.Transcript();
      break;
    }
    case Outcome::kFatal:
      EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;  // one line
      EXPECT_EQ(errors.rfind("dorvish: ", 0), 0u) << errors;
      EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
      EXPECT_EQ(s.Output().find("Greetings"), std::string::npos) << s.Transcript();
      break;
  }
  // The name file is rewritten only at a normal end, and then holds one whole line.
  if (!c.directory && std::string(c.file) == "Dorvish.Nam" && status != 0) {
    EXPECT_EQ(e2e::ReadFile(path), c.contents);
  }
  if (status == 0) {
    const std::string saved = e2e::ReadFile(dir.File("Dorvish.Nam"));
    ASSERT_GE(saved.size(), 2u);
    EXPECT_EQ(saved.find('\r'), saved.size() - 2) << e2e::Visible(saved);
    EXPECT_LE(saved.size(), 257u);
  }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = std::string(info.param.file) + "_" + info.param.what;
  std::string out;
  for (char ch : name) out += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return out + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFile, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
