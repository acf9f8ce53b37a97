/*
 * Builds a short story in line from randomly chosen template rows, prints it in two portions and
 * leaves the closing remark for the caller. Hero and person are drawn once and tie the sentences
 * together, while the deed is drawn again for the second sentence and for each middle one. Every
 * draw comes from the same random source, so moving, adding or removing one changes all that
 * follows for a given sequence.
 */
#include "stories/story.h"

#include "console/wrap.h"
#include "stories/names.h"
#include "stories/pieces.h"
#include "words/generators.h"
#include "words/random.h"

namespace stories {

using text::Text255;

namespace {

using enum Piece;

constexpr const char* kLeadIns[5] = {
    "Let me tell you a story to explain. ", "Let me explain: ",
    "Have you heard about this? ",          "Have you heard this one: ",
    "Here is an interesting explanation. ",
};

constexpr Row kOpenings[7] = {
    {"Once upon a time there was ", HeroWithArticle, ". "},
    {"There was ", HeroWithArticle, ". "},
    {"I'll start by talking about the ", Hero, ". "},
    {"One day ", HeroWithArticle, " was ", Activity, ". "},
    {"Let's start with the ", Hero, ". "},
    {"The other day I was talking to ", Person, ". "},
    {"Something interesting happened when I was talking to ", Person, ". "},
};

// Rows 4 and 5 take a fresh past tense and a fresh person, and end without a space.
constexpr Row kSecondSentences[6] = {
    {"The ", Hero, " ", Deed, ". "},
    {CapitalizedNameWithArticle, " ", Deed, " the ", Hero, ". "},
    {CapitalizedPerson, " ", Deed, " the ", Hero, " ", AdverbPhrase, ". "},
    {"The ", Name, " named ", Person, " ", Deed, " the ", Hero, ". "},
    {Person, " ", PastVerb, " ", FreshPersonName, "."},
    {FreshPersonName, " ", PastVerb, " ", Person, "."},
};

// The last row is empty on purpose: it still counts as one of the three.
constexpr Row kMiddleSentences[11] = {
    {Sentence},
    {"Then ", Person, " ", Deed, " the ", Adjective, " ", Plural, ". "},
    {"Suddenly the ", Hero, " ", Deed, " ", Person, " ", AdverbPhrase, ". "},
    {"I don't think ", Person, " ", Deed, " ", AdverbPhrase, ". "},
    {"But then the ", Name, " ", Deed, " ", AdverbPhrase, ". "},
    {"Therefore ", Adjective, " ", Plural, " are ", Deed, " by ", Person, ". "},
    {FreshPersonName, " started ", IngVerb, " ", Adjective, " ", Plural, "! "},
    {FreshPersonName, " started to ", Verb, " ", Adjective, " ", Plural, " at ", Person, "! "},
    {Person, " started to ", Verb, " ", Adjective, " ", Plural, " at ", FreshPersonName, "! "},
    {"It was ", Adjective, ". "},
    {},
};

// The first and last rows are equal, so that remark comes up two times in eight.
constexpr Row kClosings[8] = {
    {"Let me tell you! "},   {"Can you believe it? "}, {CapitalizedAdjective, ", ain't it? "}, {"What do you think? "},
    {"It was a disaster. "}, {"What a day. "},         {"It was so ", Adjective, ". "},        {"Let me tell you! "},
};

constexpr int kMaxHeroAdjectives = 2;
constexpr int kMaxMiddleSentences = 3;

// A past tense, with an adverbial phrase before it one time in three.
Text255 MakeDeed() {
  Text255 deed = words::PickPastVerb();
  if (words::Random(3) == 0) deed = words::PickAdverbPhrase() + " " + deed;
  return deed;
}

// Emptying line keeps printed text from appearing twice and gives the next sentences the full 255
// bytes.
void PrintAndEmpty(Text255& line) {
  console::WriteWrapped(line);
  line = "";
}

}  // namespace

void TellStory(Text255& line, uint16_t odds) {
  if (words::Random(odds) != 0) return;

  // Drawn before the coin toss that decides whether it is used, so both outcomes take two draws.
  const uint32_t lead_in = words::Random(5);
  if (words::Random(2) == 0) line += kLeadIns[lead_in];

  Cast cast;
  cast.hero = words::Random(2) == 0 ? words::PickName() : words::PickNoun();
  // Gives no adjective half the time, one a quarter and two a quarter; each new one goes in front
  // of the earlier. The bound is tested first, so no draw follows the second adjective.
  for (int added = 0; added < kMaxHeroAdjectives && words::Random(2) == 0; ++added)
    cast.hero = words::PickAdjective() + " " + cast.hero;
  cast.person = PersonName();

  const Row& opening = kOpenings[words::Random(7)];
  // Drawn for every opening, although only the "One day" row uses it.
  cast.activity = words::PickIngVerb();
  if (words::Random(3) == 0) cast.activity = words::PickAdverbPhrase() + " " + cast.activity;
  AppendRow(line, opening, cast);

  const Row& second = kSecondSentences[words::Random(6)];
  cast.deed = MakeDeed();
  AppendRow(line, second, cast);
  PrintAndEmpty(line);

  for (int made = 0; made < kMaxMiddleSentences;) {
    // The draw comes first and is made even on the first pass, where its result is ignored so that
    // one row is always taken. One, two and three rows come up with chances 1/2, 1/4 and 1/4.
    if (words::Random(2) != 0 && made != 0) break;
    const Row& middle = kMiddleSentences[words::Random(11)];
    cast.deed = MakeDeed();
    ++made;
    AppendRow(line, middle, cast);
  }
  // When the empty row was the only one taken, line is empty here.
  PrintAndEmpty(line);

  AppendRow(line, kClosings[words::Random(8)], cast);
}

}  // namespace stories
