// Random phrase generators over the word database: the core pick with its placeholder
// expansion, the remembered topic noun, and the re-mixing of the shared random seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/text255.h"
#include "words/word_file.h"

namespace words {

extern bool TopicEnabled;         // the topic memory is in use (set by the start-up)
extern text::Text255 TopicNoun;   // the remembered noun phrase; empty until the first pick
extern uint16_t TopicReuseOdds;   // PickNoun gives the topic when Random(this) is 0
extern uint16_t TopicChangeOdds;  // PickNoun changes the topic when Random(this) is 1
extern uint16_t StirCounter;      // StirRandomSeed calls so far, wrapping
extern uint32_t StirSaved;        // the value StirRandomSeed keeps from one call to the next

// The mark that, right before a placeholder, gives its expansion an article: "[%".
constexpr char kArticleMark = '[';
// What PickWord replaces the placeholder character by ("a noun (:NOUN)"), or nullptr when it
// leaves the character as it is.
const char* PlaceholderMeaning(char c);
// Every placeholder character, in the order PickWord tries them.
std::string PlaceholderMarks();
// Every Pick function below that makes a word or phrase of the word file's entries: those the
// placeholders stand for, then the others (PickPastVerb), so that the tests and the fuzz target
// that run them all need no list of their own.
std::vector<text::Text255 (*)()> AllGenerators();

// Draws an entry of the category and expands its placeholders (see the table in
// generators.cc), a "[" directly before one giving the expansion an article; the result is
// trimmed, and drawn again while it comes out blank. Nesting is bounded: a pick nested too
// deep, or one of too many inside a single outermost pick, drops its placeholders instead of
// expanding them and is not drawn again, so no word file can make it run forever. A word file
// like the shipped one never comes near the bounds. An empty category gives the empty text.
text::Text255 PickWord(WordCategory category);

text::Text255 PickPrep();
text::Text255 PickPlace();
// A noun, or the remembered topic about one time in two; changes the topic now and then.
text::Text255 PickNoun();
// A plural entry, or the plural of the topic or of a noun.
text::Text255 PickPlural();
text::Text255 PickAdjective();
// An adverb made from an adjective, an adverb entry, or a place or prepositional phrase.
text::Text255 PickAdverbPhrase();
text::Text255 PickName();
text::Text255 PickVerb();
// A present participle: a PVERB entry, or one made from a verb one time in five.
text::Text255 PickIngVerb();
text::Text255 PickSNoun();
text::Text255 PickExclamation();
text::Text255 PickTrans();
text::Text255 PickPlaceOrNoun();
text::Text255 PickNessNoun();
text::Text255 PickPrepPhrase();
text::Text255 PickVerbS();
text::Text255 PickPastVerb();

// The first category (1 to kWordCategoryCount) from which PickWord could never return a finished word: no
// entries at all, or every entry needing placeholders that lead back into it without end.
// 0 when every category is usable.
int FirstUnusableCategory();
// Whether PickWord can ever finish a word of the category.
bool CategoryUsable(WordCategory category);
// How many picks the nesting bound has cut short so far (a sound word file never reaches it).
int CutShortPicks();

// Re-mixes the shared seed with the clock, the timer and a byte of machine state.
void StirRandomSeed();
// The generators' part of ResetWordUnit: topic, odds, seed mixing and pick counts.
void ResetGenerators();
// The local time of day in hundredths of a second, modulo 65536.
uint16_t ClockCentiseconds();
// The ticks of the 18.2065 Hz PC timer since local midnight.
uint32_t TimerTicks();

}  // namespace words
