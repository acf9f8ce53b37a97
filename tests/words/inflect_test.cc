/*
 * Checks the spelling rules that turn one word into another form: article, plural, -ness, -ly, -s,
 * -ing and past tense. A table sends short words straight to each rule, with no word lists loaded,
 * and two further tests cover long input. The expected texts record what the rules give,
 * misspellings included, so "runing" and "a hour" are wanted results here.
 */
#include "words/inflect.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace {

using text::Text255;

using Rule = Text255 (*)(const Text255&);

// One table row. The rule's name is there only for the failure message; the function pointer picks
// what is called, so the two must be kept in step by hand.
struct Case {
  const char* rule;
  Rule apply;
  const char* in;
  const char* out;
};

// Similar rules differ on purpose-made rows: MakePlural changes y even after a vowel ("boy" to
// "boies"), while MakeVerbS keeps it ("play" to "plays"). Capitals matter too: "DRY" gives
// "DRYness", yet "SHY" gives "SHily".
TEST(Inflection, RulesAndTheirWrongFormsAsTheyAre) {
  const Case cases[] = {
      {"WithArticle", words::WithArticle, "apple", "an apple"},
      {"WithArticle", words::WithArticle, "hour", "a hour"},
      {"WithArticle", words::WithArticle, "umbrella stand", "an umbrella stand"},
      {"WithArticle", words::WithArticle, "Igloo", "an Igloo"},
      {"WithArticle", words::WithArticle, " owl", "an  owl"},  // decided by the first non-blank, space kept
      {"WithArticle", words::WithArticle, "8 ball", "a 8 ball"},
      {"WithArticle", words::WithArticle, "'em", "a 'em"},
      {"WithArticle", words::WithArticle, "", "a "},
      {"WithArticle", words::WithArticle, "  ", "a   "},
      {"MakePlural", words::MakePlural, "bus", "buses"},
      {"MakePlural", words::MakePlural, "church", "churches"},
      {"MakePlural", words::MakePlural, "dish", "dishes"},
      {"MakePlural", words::MakePlural, "box", "boxes"},
      {"MakePlural", words::MakePlural, "city", "cities"},
      {"MakePlural", words::MakePlural, "boy", "boies"},
      {"MakePlural", words::MakePlural, "red car", "red cars"},
      {"MakePlural", words::MakePlural, "CHURCH", "CHURCHes"},
      {"MakePlural", words::MakePlural, "KEY", "KEies"},
      {"MakePlural", words::MakePlural, "", "s"},
      {"MakeNessNoun", words::MakeNessNoun, "happy", "happiness"},
      {"MakeNessNoun", words::MakeNessNoun, "sad", "sadness"},
      {"MakeNessNoun", words::MakeNessNoun, "DRY", "DRYness"},
      {"MakeAdverb", words::MakeAdverb, "happy", "happily"},
      {"MakeAdverb", words::MakeAdverb, "quick", "quickly"},
      {"MakeAdverb", words::MakeAdverb, "SHY", "SHily"},
      {"MakeVerbS", words::MakeVerbS, "carry", "carries"},
      {"MakeVerbS", words::MakeVerbS, "play", "plays"},
      {"MakeVerbS", words::MakeVerbS, "kiss", "kisses"},
      {"MakeVerbS", words::MakeVerbS, "walk", "walks"},
      {"MakeVerbS", words::MakeVerbS, "watch", "watchs"},
      {"MakeVerbS", words::MakeVerbS, "y", "ies"},
      {"MakeVerbS", words::MakeVerbS, "OBEY", "OBEYs"},
      {"StripFinalE", words::StripFinalE, "E", ""},
      {"StripFinalE", words::StripFinalE, "bake  ", "bak"},
      {"StripFinalE", words::StripFinalE, "see", "se"},
      {"StripFinalE", words::StripFinalE, "", ""},
      {"MakeIngVerb", words::MakeIngVerb, "make", "making"},
      {"MakeIngVerb", words::MakeIngVerb, "see", "seing"},
      {"MakeIngVerb", words::MakeIngVerb, "run", "runing"},
      {"MakePastVerb", words::MakePastVerb, "stop", "stopped"},
      {"MakePastVerb", words::MakePastVerb, "open", "openned"},
      {"MakePastVerb", words::MakePastVerb, "walk", "walked"},
      {"MakePastVerb", words::MakePastVerb, "bake", "baked"},
      {"MakePastVerb", words::MakePastVerb, "see", "seed"},
      {"MakePastVerb", words::MakePastVerb, "play", "playyed"},
      {"MakePastVerb", words::MakePastVerb, "GRAB", "GRABBed"},  // the copy keeps its case
      {"MakePastVerb", words::MakePastVerb, "a", "aed"},
      {"MakePastVerb", words::MakePastVerb, "", "ed"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing row by rule
  // and input.
  for (const Case& c : cases) EXPECT_EQ(c.apply(c.in), c.out) << c.rule << "(" << c.in << ")";
}

TEST(Inflection, PastTenseWorksOnTheFirst25Characters) {
  // 30 characters; the first 25 end in "...ab" (vowel, consonant), so the b is doubled and the
  // result is cut back to 25 before "ed": at most 27 characters.
  const Text255 verb = "xxxxxxxxxxxxxxxxxxxxxxxabyyyyy";
  // The input is 23 x's, "ab" and five y's. The doubled b would be character 26, so it is lost,
  // unlike in "GRABBed", and 25 + 2 gives 27.
  const Text255 past = words::MakePastVerb(verb);
  EXPECT_EQ(past, "xxxxxxxxxxxxxxxxxxxxxxxabed");
  EXPECT_EQ(past.Length(), 27);
}

TEST(Inflection, ResultsAreCutAt255) {
  // Already at the limit, so whatever a rule adds must push something out.
  const Text255 long_noun(std::string(255, 'x'));
  EXPECT_EQ(words::MakePlural(long_noun).Length(), 255);
  // The article takes two places and survives; the last two x's drop off the end.
  EXPECT_EQ(words::WithArticle(long_noun).View().substr(0, 3), "a x");
  EXPECT_EQ(words::WithArticle(long_noun).Length(), 255);
}

}  // namespace
