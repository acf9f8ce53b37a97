// The pattern language of the crisis rows, one element of the syntax at a time, on small tables
// of its own compiled as the shipped ones are.
#include "responder/crisis_match.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using responder::CompilePatterns;
using responder::CompileWordClasses;
using responder::CrisisWordClass;
using responder::PatternSizesOf;
using responder::PatternTableView;
using responder::ViewOf;

constexpr CrisisWordClass kClasses[] = {
    {"ME", "I IM MYSELF"},
    {"PET", "DOG CAT HAMSTER*"},
    {"KIN", "MUM DOG MYSELF~"},
};
constexpr auto kCompiledClasses =
    CompileWordClasses<responder::ClassWordCount(kClasses), responder::ClassCharCount(kClasses)>(kClasses);

// A table of rows compiled during the build, as the shipped tables are.
template <const auto& Rows>
struct Table {
  static constexpr auto kCompiled = CompilePatterns<PatternSizesOf(Rows)>(kClasses, kCompiledClasses, Rows);
};

// The row of Rows that answers line, leaving out what Exclusions (when given) excuse; -1 for none.
template <const auto& Rows, const auto* Exclusions = static_cast<const std::string_view (*)[1]>(nullptr)>
int RowFor(std::string_view line) {
  const PatternTableView rows = ViewOf(Table<Rows>::kCompiled);
  if constexpr (Exclusions == nullptr) {
    return responder::MatchingRow(text::Text255(line), rows, nullptr, ViewOf(kCompiledClasses));
  } else {
    const PatternTableView exclusions = ViewOf(Table<*Exclusions>::kCompiled);
    return responder::MatchingRow(text::Text255(line), rows, &exclusions, ViewOf(kCompiledClasses));
  }
}

struct Case {
  const char* line;
  int row;  // the row that answers, or -1
};

template <const auto& Rows, const auto* Exclusions = static_cast<const std::string_view (*)[1]>(nullptr), size_t N>
void ExpectEach(const Case (&cases)[N]) {
  for (const Case& c : cases) EXPECT_EQ((RowFor<Rows, Exclusions>(c.line)), c.row) << c.line;
}

// A word matches itself whatever its case and the marks around it, with letters held down, a
// doubled letter typed once in a long word and the G of -ING left off; not as part of a word.
constexpr std::string_view kWordRows[] = {"DIE", "KILLING", "DONT"};
TEST(CrisisMatch, WordMatchesItselfAsTyped) {
  const Case cases[] = {
      {"die", 0},    {"I will DIE.", 0}, {"dieeee", 0},   {"diet", -1}, {"died", -1},    {"d i e", -1},
      {"kiling", 1}, {"killin", 1},      {"kilin", -1},   {"kill", -1}, {"don't", 2},    {"don\xE2\x80\x99t", 2},
      {"dont", 2},   {"do not", -1},     {"die-hard", 0}, {"", -1},     {"  ...  ", -1}, {"(die)", 0},
  };
  ExpectEach<kWordRows>(cases);
}

// WORD* takes any word that starts so.
constexpr std::string_view kPrefixRows[] = {"SUICID*"};
TEST(CrisisMatch, StarTakesAnyWordStartingSo) {
  const Case cases[] = {{"suicidal", 0}, {"SUICIDE", 0}, {"suicid", 0}, {"suici", -1}, {"a suicidal thought", 0}};
  ExpectEach<kPrefixRows>(cases);
}

// WORD= takes that word only: no letters held down; without it a short word may be stretched.
constexpr std::string_view kExactRows[] = {"OD= ON", "OD"};
TEST(CrisisMatch, EqualsTakesTheWordExactly) {
  const Case cases[] = {{"od on", 0}, {"odd on", 1}, {"odd", 1}, {"oddly", -1}};
  ExpectEach<kExactRows>(cases);
}

// WORD~ also takes one slip in a word of five letters or more: a letter changed, dropped, added
// or two swapped; short words are never guessed at.
constexpr std::string_view kSlipRows[] = {"MYSELF~", "DEAD~"};
TEST(CrisisMatch, TildeForgivesOneSlipInALongWord) {
  const Case cases[] = {
      {"myslef", 0},   {"mysef", 0}, {"myshelf", 0}, {"mysalf", 0}, {"myselff", 0},
      {"herself", -1}, {"mslf", -1}, {"dead", 1},    {"daed", -1},  {"ded", -1},
  };
  ExpectEach<kSlipRows>(cases);
}

// A_B takes the words in a row, with nothing between; "|" separates alternatives.
constexpr std::string_view kSequenceRows[] = {"END_IT|END_MY_LIFE", "CUT|BURN MYSELF"};
TEST(CrisisMatch, UnderscoreJoinsWordsAndBarSeparatesAlternatives) {
  const Case cases[] = {
      {"end it", 0},     {"end, it", 0},     {"end my life", 0},  {"end of it", -1},   {"end", -1},
      {"cut myself", 1}, {"burn myself", 1}, {"hurt myself", -1}, {"cut my self", -1},
  };
  ExpectEach<kSequenceRows>(cases);
}

// @NAME takes any word of the class, each class word with its own syntax (HAMSTER*).
constexpr std::string_view kClassRows[] = {"@PET DIED", "@ME ~2 GONE"};
TEST(CrisisMatch, AtTakesAnyWordOfTheClass) {
  const Case cases[] = {
      {"my dog died", 0}, {"the CAT died", 0}, {"hamsters died", 0}, {"my car died", -1},
      {"im gone", 1},     {"i am gone", 1},    {"myself gone", 1},   {"you are gone", -1},
  };
  ExpectEach<kClassRows>(cases);
}

// The matcher rules words out by key before it reads them: an element mixing plain, exact,
// prefixed, slipped, class and number alternatives, a word in two classes, a class word with a
// slip and alternatives of two words or more must all still be found, as typed, after a gap,
// and nothing else.
constexpr std::string_view kMixedRows[] = {"I ~3 KILLING|DYING|OD=", "HURT|CUT*|SLASH~|@PET|# ME", "@KIN ~1 @PET",
                                           "END_IT|OD=_ON=|TAKE_KILLING|I_AM_GONE"};
TEST(CrisisMatch, MixedAlternativesAreAllFound) {
  const Case cases[] = {
      {"i was dyin", 0},   {"i was dyyying", 0}, {"i am just kiling", 0}, {"i od", 0},
      {"i odd", -1},       {"i was dead", -1},   {"cutting me", 1},       {"slahs me", 1},
      {"hamsters me", 1},  {"40 me", 1},         {"hurrt me", 1},         {"hurts me", -1},
      {"4 me", -1},        {"dog dog", 2},       {"mum the cat", 2},      {"myslef hamster", 2},
      {"cat dog mum", -1}, {"mum car", -1},      {"end ittt", 3},         {"od on", 3},
      {"od onn", -1},      {"odd on", -1},       {"take killin", 3},      {"i am gone", 3},
      {"i am gon", -1},    {"it end", -1},
  };
  ExpectEach<kMixedRows>(cases);
}

// A row is tried only on lines with a word for its rarest needed element and for its next
// rarest, found by their keys, classes or sieve bits: each way must still find the row wherever
// the elements stand, whatever the common words before them, the word as typed (DYIN), a class
// word with a prefix or a slip, the words of a pair (found by its rarest, DYING), a number, a
// class or a choice of words second.
constexpr std::string_view kFoundRows[] = {"I ~2 WANT ~2 DYING", "MY @PET",        "@ME ~1 @KIN",
                                           "TO_THE_END TO",      "# ~1 OF ~1 THE", "GONE ~2 @ME ~1 X",
                                           "KILLING ~1 ME|HIM",  "THE_DYING"};
TEST(CrisisMatch, RowsAreFoundByTheirRarestElement) {
  const Case cases[] = {
      {"i really want to be dyin", 0},
      {"i want dyyying", 0},
      {"to the my i so want i want it dying", 0},
      {"dying i want", -1},
      {"my hamsterz", 1},
      {"my cat", 1},
      {"my car", -1},
      {"im myslef", 2},
      {"i mum", 2},
      {"mum i", -1},
      {"to the end to", 3},
      {"to the end of it", -1},
      {"50 of all the", 4},
      {"5 of the", -1},
      {"gone so i x", 5},
      {"gone so you x", -1},
      {"killin him", 6},
      {"killing them", -1},
      {"the dyin", 7},
      {"so the dyyying", 7},
      {"dying the", -1},
  };
  ExpectEach<kFoundRows>(cases);
}

// # takes a number of 10 or more, written in digits.
// Elements written alike keep one list of alternatives between them, each with its own gap and
// whether it may be left out.
constexpr std::string_view kSharedRows[] = {"HURT|CUT MYSELF", "WANT ~2 HURT|CUT", "HURT|CUT? ME", "@PET|DOG GONE",
                                            "LOST ~1 @PET|DOG"};
static_assert(PatternSizesOf(kSharedRows).alternatives == 9, "each choice's alternatives are kept once");
TEST(CrisisMatch, ElementsWrittenAlikeShareTheirAlternatives) {
  const Case cases[] = {
      {"cut myself", 0},
      {"want to really hurt", 1},
      {"want to really really cut", -1},
      {"me", 2},
      {"i hurt me", 2},
      {"hamsters gone", 3},
      {"lost my hamster", 4},
      {"lost dog", 4},
      {"lost my old dog", -1},
      {"burn myself", -1},
  };
  ExpectEach<kSharedRows>(cases);
}

constexpr std::string_view kNumberRows[] = {"TOOK # PILLS"};
TEST(CrisisMatch, HashTakesANumberOfTenOrMore) {
  const Case cases[] = {{"took 40 pills", 0},   {"took 10 pills", 0},     {"took 4 pills", -1},
                        {"took 040 pills", -1}, {"took forty pills", -1}, {"took 40x pills", -1}};
  ExpectEach<kNumberRows>(cases);
}

// $ is the end of the line, as an element or at the end of an alternative.
constexpr std::string_view kEndRows[] = {"GONE $", "READY_TO_GO_$"};
TEST(CrisisMatch, DollarIsTheEndOfTheLine) {
  const Case cases[] = {
      {"im gone", 0}, {"im gone.", 0}, {"gone for the weekend", -1}, {"ready to go!!", 1}, {"ready to go out", -1}};
  ExpectEach<kEndRows>(cases);
}

// ~N lets up to N other words come before an element, never before the first.
constexpr std::string_view kGapRows[] = {"I ~2 DIE"};
TEST(CrisisMatch, GapLetsUpToNWordsComeBetween) {
  const Case cases[] = {{"i die", 0},    {"i will die", 0}, {"i will surely die", 0}, {"i will very surely die", -1},
                        {"so i die", 0}, {"die i", -1}};
  ExpectEach<kGapRows>(cases);
}

// WORD? may be left out, and its gap still counts for the element after it.
constexpr std::string_view kOptionalRows[] = {"WANT TO? DIE", "KILL MY? ~1 SELF"};
TEST(CrisisMatch, QuestionMarkMakesAnElementOptional) {
  const Case cases[] = {{"want to die", 0}, {"want die", 0},         {"want to to die", -1}, {"kill my self", 1},
                        {"kill self", 1},   {"kill my own self", 1}, {"kill my own", -1}};
  ExpectEach<kOptionalRows>(cases);
}

// An exclusion excuses a row only over the words it covers; a row starting "!" is never excused.
constexpr std::string_view kExcusableRows[] = {"DIED", "! @ME ~1 DIED"};
constexpr std::string_view kExclusionRows[] = {"PHONE|BATTERY DIED"};
TEST(CrisisMatch, ExclusionsExcuseOnlyTheirWordsAndBangCannotBeExcused) {
  const Case cases[] = {
      {"my phone died", -1},
      {"my phone died and my dog died", 0},
      {"died", 0},
      {"i phone died", 1},  // the strong row matches over the excused words
  };
  ExpectEach<kExcusableRows, &kExclusionRows>(cases);
  EXPECT_EQ(RowFor<kExcusableRows>("my phone died"), 0) << "without the exclusions";
}

// "-- NAME" names the sign of the rows after it; it is no row and takes no line.
constexpr std::string_view kSignRows[] = {"BEFORE", "-- first sign", "ALPHA", "BETA", "-- second sign", "GAMMA"};
TEST(CrisisMatch, SignEntriesNameTheRowsAfterThem) {
  const PatternTableView rows = ViewOf(Table<kSignRows>::kCompiled);
  ASSERT_EQ(rows.rowCount, 4);
  const struct {
    const char* line;
    int row;
    const char* sign;
    const char* text;
  } cases[] = {
      {"before", 0, "", "BEFORE"},
      {"beta", 2, "first sign", "BETA"},
      {"gamma", 3, "second sign", "GAMMA"},
      {"first sign", -1, "", ""},
  };
  for (const auto& c : cases) {
    const int row = RowFor<kSignRows>(c.line);
    EXPECT_EQ(row, c.row) << c.line;
    if (row < 0) continue;
    EXPECT_EQ(responder::RowSign(rows, row), c.sign) << c.line;
    EXPECT_EQ(responder::RowText(rows, row), c.text) << c.line;
  }
}

// Every length a text holds is read whole, the risk at its very end included, and a line of
// more words than any row has gaps for is read without harm.
constexpr std::string_view kLongRows[] = {"I ~2 DIE $", "ZZZ"};
TEST(CrisisMatch, LinesOfEveryLengthAreReadToTheirEnd) {
  for (int length = 0; length <= text::Text255::kCapacity; ++length) {
    std::string line(static_cast<size_t>(length), 'a');
    for (size_t i = 1; i < line.size(); i += 2) line[i] = ' ';
    const std::string tail = " i die";
    if (line.size() >= tail.size()) line.replace(line.size() - tail.size(), tail.size(), tail);
    ASSERT_EQ(line.size(), static_cast<size_t>(length));
    EXPECT_EQ(RowFor<kLongRows>(line), length >= static_cast<int>(tail.size()) ? 0 : -1) << "length " << length;
  }
  EXPECT_EQ(RowFor<kLongRows>(std::string(255, 'z')), 1);  // one word of 255 letters, ZZZ held down
  EXPECT_EQ(RowFor<kLongRows>(std::string(252, ' ') + "zzz"), 1);
}

}  // namespace
