#include "words/generators.h"

#include <array>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "text/strings.h"
#include "words/inflect.h"
#include "words/random.h"

namespace words {

using text::Text255;

bool TopicEnabled = false;
Text255 TopicNoun;
uint16_t TopicReuseOdds = 2;
uint16_t TopicChangeOdds = 20;
uint16_t StirCounter = 0;
uint32_t StirSaved = 0;

namespace {

// Bounds on nesting, far beyond anything a sound word file needs: over twenty thousand stories
// from the shipped one never went deeper than 6 or made more than 7 picks for one word.
constexpr int kMaxPickNesting = 16;
constexpr int kMaxPicksPerWord = 64;

constexpr int kMaxAdjectiveRedraws = 60;

int pick_depth = 0;       // PickWord calls now running, one inside another
int picks_this_word = 0;  // PickWord calls since the outermost one began
int cut_short_picks = 0;  // picks the bounds above have cut short

// What a placeholder's generator needs to be able to finish: any one of these sets of
// categories, each of which must be usable as a whole. Bits are 1 << category number; the top
// bit is no category.
using Needs = uint32_t;
constexpr Needs Need(WordCategory c) { return Needs{1} << static_cast<int>(c); }
// The ADVERB entries are used by PickAdverbPhrase only when there are at least three of them.
constexpr Needs kAdverbBranch = Needs{1} << 31;
static_assert(kWordCategoryCount < 31, "a category's bit in Needs would be the adverb branch's");
constexpr int kMaxAlternatives = 6;

struct Placeholder {
  char mark;  // '\0' for a generator that no placeholder stands for
  Text255 (*generate)();
  Needs needs[kMaxAlternatives];  // alternatives, 0 ends the list
  const char* becomes;            // for the data-file checker's notes
};

constexpr WordCategory kPrep = WordCategory::Prep, kPlace = WordCategory::Place, kNoun = WordCategory::Noun,
                       kPlural = WordCategory::Plural, kAdjective = WordCategory::Adjective, kName = WordCategory::Name,
                       kVerb = WordCategory::Verb, kPVerb = WordCategory::PVerb, kSNoun = WordCategory::SNoun,
                       kExclam = WordCategory::Exclam, kTrans = WordCategory::Trans;

// Every generator: the placeholders in the order PickWord tests them, then the generators that
// no placeholder stands for. The tests and the fuzz target run them all from here
// (AllGenerators), and the checker's wording and the placeholder characters come from it.
const Placeholder kPlaceholders[] = {
    {'%', PickNoun, {Need(kNoun)}, "a noun (:NOUN)"},
    {'~', PickPrep, {Need(kPrep)}, "a preposition (:PREP)"},
    {'!', PickExclamation, {Need(kExclam)}, "an exclamation (:EXCLAM)"},
    {'@', PickPlural, {Need(kPlural), Need(kNoun)}, "a plural (:PLURAL)"},
    {'#', PickVerb, {Need(kVerb)}, "a verb (:VERB)"},
    {'$',
     PickAdverbPhrase,
     {Need(kAdjective), kAdverbBranch, Need(kPlace), Need(kPrep) | Need(kNoun), Need(kPrep) | Need(kPlace),
      Need(kPrep) | Need(kPlural)},
     "an adverb phrase"},
    {'^', PickAdjective, {Need(kAdjective)}, "an adjective (:ADJECTIVE)"},
    {'&', PickName, {Need(kName)}, "a role name (:NAME)"},
    {'*', PickIngVerb, {Need(kVerb), Need(kPVerb)}, "an -ing verb"},
    {'+', PickSNoun, {Need(kSNoun)}, "a substance (:SNOUN)"},
    {'|', PickPlace, {Need(kPlace)}, "a place (:PLACE)"},
    {'?', PickTrans, {Need(kTrans)}, "a sentence opener (:TRANS)"},
    {'<', PickPlaceOrNoun, {Need(kPlace), Need(kNoun)}, "a place or a noun"},
    {'{', PickNessNoun, {Need(kAdjective)}, "a -ness noun"},
    {'/',
     PickPrepPhrase,
     {Need(kPrep) | Need(kNoun), Need(kPrep) | Need(kPlace), Need(kPrep) | Need(kPlural)},
     "a prepositional phrase"},
    {'(', PickVerbS, {Need(kVerb)}, "a verb with -s"},
    {'\0', PickPastVerb, {Need(kVerb)}, nullptr},
};

constexpr int kPlaceholderCount = sizeof(kPlaceholders) / sizeof(kPlaceholders[0]);

// The table position of the placeholder a character is, or -1.
int PlaceholderIndex(char c) {
  static const auto index = [] {
    std::array<int8_t, 256> table;
    table.fill(-1);
    for (int i = 0; i < kPlaceholderCount; ++i)
      if (kPlaceholders[i].mark != '\0') table[static_cast<uint8_t>(kPlaceholders[i].mark)] = static_cast<int8_t>(i);
    return table;
  }();
  return index[static_cast<uint8_t>(c)];
}

const Placeholder* FindPlaceholder(char c) {
  const int i = PlaceholderIndex(c);
  return i < 0 ? nullptr : &kPlaceholders[i];
}

// A pick past the nesting bounds: one entry with its placeholders (and their article marks)
// dropped, possibly blank, never drawn again.
Text255 CutShortPick(WordCategory category, int count) {
  ++cut_short_picks;
  Text255 w = WordEntry(category, static_cast<int>(Random(count)) + 1);
  Text255 kept;
  for (int p = 1; p <= w.Length(); ++p) {
    if (w.At(p) == kArticleMark && FindPlaceholder(w.At(p + 1))) continue;
    if (!FindPlaceholder(w.At(p))) kept += w.At(p);
  }
  return text::Trim(kept);
}

// One expansion of a drawn entry: passes over it until a pass replaces nothing. Each pass stops
// at the length the entry had when it began; what growth pushed beyond is reached next pass.
Text255 Expand(Text255 w) {
  bool replaced = true;
  while (replaced) {
    replaced = false;
    const int length = w.Length();
    for (int p = 1; p <= length; ++p) {
      const bool article = p >= 2 && w.At(p - 1) == kArticleMark;
      // The character now at p is compared with the placeholders in table order; after a
      // replacement only the placeholders further down the table are still tried.
      for (int next = 0;;) {
        const int i = PlaceholderIndex(w.At(p));
        if (i < next) break;
        Text255 x = kPlaceholders[i].generate();
        if (article) x = WithArticle(x);
        w = w.Copy(1, article ? p - 2 : p - 1) + x + w.From(p + 1);
        replaced = true;
        next = i + 1;
      }
    }
  }
  return w;
}

uint32_t Square(uint32_t x) { return x * x; }

}  // namespace

Text255 PickWord(WordCategory category) {
  const int count = WordCount(category);
  if (count == 0) return Text255();
  if (pick_depth == 0) picks_this_word = 0;
  if (pick_depth >= kMaxPickNesting || ++picks_this_word > kMaxPicksPerWord) return CutShortPick(category, count);
  ++pick_depth;
  Text255 w;
  for (;;) {
    Text255 entry = WordEntry(category, static_cast<int>(Random(count)) + 1);
    w = entry.Empty() ? Text255() : text::Trim(Expand(entry));
    // A blank result is drawn again; each new draw counts against the bound, so even a word
    // that keeps coming out blank ends.
    if (!w.Empty() || ++picks_this_word > kMaxPicksPerWord) break;
  }
  --pick_depth;
  if (w.Empty()) ++cut_short_picks;
  return w;
}

namespace {
Text255 PickAndStir(WordCategory category) {
  Text255 w = PickWord(category);
  StirRandomSeed();
  return w;
}
}  // namespace

Text255 PickPrep() { return PickAndStir(WordCategory::Prep); }
Text255 PickPlace() { return PickAndStir(WordCategory::Place); }
Text255 PickAdjective() { return PickAndStir(WordCategory::Adjective); }
Text255 PickName() { return PickAndStir(WordCategory::Name); }
Text255 PickVerb() { return PickAndStir(WordCategory::Verb); }
Text255 PickSNoun() { return PickAndStir(WordCategory::SNoun); }
Text255 PickExclamation() { return PickAndStir(WordCategory::Exclam); }
Text255 PickTrans() { return PickAndStir(WordCategory::Trans); }

Text255 PickNoun() {
  Text255 result;
  if (TopicEnabled && Random(TopicReuseOdds) == 0 && !TopicNoun.Empty()) {
    result = TopicNoun;
  } else {
    result = PickWord(WordCategory::Noun);
  }
  // The result is settled before the topic may change: the changing call still gives the old
  // topic or a fresh noun.
  if (TopicEnabled && (Random(TopicChangeOdds) == 1 || TopicNoun.Empty())) {
    TopicNoun = PickWord(WordCategory::Noun);
    if (Random(2) != 0) {
      Text255 adjective = PickAdjective();
      TopicNoun = adjective + " " + TopicNoun;
    }
  }
  StirRandomSeed();
  return result;
}

Text255 PickPlural() {
  uint32_t k = Random(3);
  if (k == 0 && Random(3) == 0) k = 2;
  Text255 result;
  if (k < 2) {
    result = PickWord(WordCategory::Plural);
  } else {
    Text255 base;
    if (TopicEnabled && Random(TopicReuseOdds) == 0 && !TopicNoun.Empty()) {
      base = TopicNoun;
    } else {
      base = PickNoun();
    }
    result = MakePlural(base);
  }
  StirRandomSeed();
  return result;
}

Text255 PickAdverbPhrase() {
  Text255 result;
  switch (Random(3)) {
    case 0: {
      Text255 a = PickAdjective();
      // Adverbs from adjectives in -ed read badly ("boredly"): mostly draw another one. The
      // bound only matters for a file whose adjectives all end in -ed.
      for (int tries = 0;
           tries < kMaxAdjectiveRedraws && text::UpperCase(text::RightStr(a, 2)) == "ED" && Random(3) != 0; ++tries)
        a = PickAdjective();
      result = MakeAdverb(a);
      break;
    }
    case 1: {
      const uint32_t m = static_cast<uint32_t>(WordCount(WordCategory::Adverb));
      if (m >= Random(m) + 3) {
        result = PickWord(WordCategory::Adverb);
      } else if (Random(2) == 0) {
        Text255 adjective = PickAdjective();
        Text255 noun = PickNoun();
        result = "inside " + WithArticle(adjective + " " + noun);
      } else {
        result = "throughout the " + PickPlace();
      }
      break;
    }
    default: result = PickPrepPhrase(); break;
  }
  StirRandomSeed();
  return result;
}

namespace {

enum class PrepObject : uint8_t { Noun, PlaceOrNoun, Plural };
struct PrepPhraseRow {
  bool article;    // true: "a"/"an" by WithArticle; false: " the "
  bool adjective;  // an adjective and a space before the object
  PrepObject object;
};
// Rows in draw order: the preposition, then an article or "the", [an adjective], the object.
constexpr PrepPhraseRow kPrepPhraseRows[8] = {
    {true, false, PrepObject::Noun},         {true, true, PrepObject::Noun},
    {true, false, PrepObject::PlaceOrNoun},  {true, true, PrepObject::PlaceOrNoun},
    {false, false, PrepObject::Plural},      {false, true, PrepObject::Plural},
    {false, false, PrepObject::PlaceOrNoun}, {false, true, PrepObject::PlaceOrNoun},
};

}  // namespace

Text255 PickPrepPhrase() {
  const PrepPhraseRow& row = kPrepPhraseRows[Random(8)];
  Text255 result = PickPrep();
  Text255 object = row.adjective ? PickAdjective() + " " : Text255();
  switch (row.object) {
    case PrepObject::Noun: object += PickNoun(); break;
    case PrepObject::PlaceOrNoun: object += PickPlaceOrNoun(); break;
    case PrepObject::Plural: object += PickPlural(); break;
  }
  return row.article ? result + " " + WithArticle(object) : result + " the " + object;
}

Text255 PickPlaceOrNoun() { return Random(2) == 0 ? PickPlace() : PickNoun(); }
Text255 PickNessNoun() { return MakeNessNoun(PickAdjective()); }
Text255 PickVerbS() { return MakeVerbS(PickVerb()); }

Text255 PickIngVerb() {
  Text255 result;
  if (Random(5) == 0) {
    Text255 verb = PickVerb();
    result = MakeIngVerb(verb);
    StirRandomSeed();  // the stir that follows the final-E strip
  } else {
    result = PickWord(WordCategory::PVerb);
  }
  StirRandomSeed();
  return result;
}

Text255 PickPastVerb() {
  Text255 verb = PickVerb();
  Text255 result = MakePastVerb(verb);
  StirRandomSeed();  // the stir that follows the final-E strip
  StirRandomSeed();
  return result;
}

namespace {

// Which categories PickWord can finish a word of, as bits 1 << category number.
Needs UsableCategories() {
  bool usable[kWordCategoryCount + 1] = {};
  auto satisfied = [&](Needs needs) {
    if (needs & kAdverbBranch)
      return usable[static_cast<int>(WordCategory::Adverb)] && WordCount(WordCategory::Adverb) >= 3;
    for (int c = 1; c <= kWordCategoryCount; ++c)
      if ((needs & Need(static_cast<WordCategory>(c))) && !usable[c]) return false;
    return true;
  };
  auto entry_finishes = [&](const Text255& entry) {
    for (int p = 1; p <= entry.Length(); ++p) {
      const Placeholder* placeholder = FindPlaceholder(entry.At(p));
      if (!placeholder) continue;
      bool any = false;
      for (Needs needs : placeholder->needs) any = any || (needs != 0 && satisfied(needs));
      if (!any) return false;
    }
    return true;
  };
  // Grow the set of usable categories until it stops growing: a category becomes usable once
  // one of its entries needs only categories already known to be usable.
  bool grew = true;
  while (grew) {
    grew = false;
    for (int c = 1; c <= kWordCategoryCount; ++c) {
      if (usable[c]) continue;
      const WordCategory category = static_cast<WordCategory>(c);
      for (int slot = 1; slot <= WordCount(category) && !usable[c]; ++slot)
        usable[c] = entry_finishes(WordEntry(category, slot));
      grew = grew || usable[c];
    }
  }
  Needs mask = 0;
  for (int c = 1; c <= kWordCategoryCount; ++c)
    if (usable[c]) mask |= Need(static_cast<WordCategory>(c));
  return mask;
}

}  // namespace

int FirstUnusableCategory() {
  const Needs usable = UsableCategories();
  for (int c = 1; c <= kWordCategoryCount; ++c)
    if (!(usable & Need(static_cast<WordCategory>(c)))) return c;
  return 0;
}

bool CategoryUsable(WordCategory category) { return (UsableCategories() & Need(category)) != 0; }

int CutShortPicks() { return cut_short_picks; }

const char* PlaceholderMeaning(char c) {
  const Placeholder* p = FindPlaceholder(c);
  return p ? p->becomes : nullptr;
}

std::string PlaceholderMarks() {
  std::string marks;
  for (const Placeholder& p : kPlaceholders)
    if (p.mark != '\0') marks += p.mark;
  return marks;
}

std::vector<Text255 (*)()> AllGenerators() {
  std::vector<Text255 (*)()> all;
  for (const Placeholder& p : kPlaceholders) all.push_back(p.generate);
  return all;
}

void ResetGenerators() {
  TopicEnabled = false;
  TopicNoun = "";
  TopicReuseOdds = 2;
  TopicChangeOdds = 20;
  StirCounter = 0;
  StirSaved = 0;
  pick_depth = 0;
  picks_this_word = 0;
  cut_short_picks = 0;
}

uint16_t ClockCentiseconds() {
  platform::ClockReading c = platform::ReadClock();
  return static_cast<uint16_t>(((c.hour * 3600 + c.minute * 60 + c.second) * 100 + c.hundredths) % 65536);
}

uint32_t TimerTicks() {
  platform::ClockReading c = platform::ReadClock();
  const uint64_t centiseconds = static_cast<uint64_t>((c.hour * 3600 + c.minute * 60 + c.second) * 100 + c.hundredths);
  return static_cast<uint32_t>(centiseconds * 182065 / 1000000);  // 18.2065 ticks per second
}

void StirRandomSeed() {
  uint32_t s = RandomSeed();
  const uint32_t v = StirSaved;
  switch (StirCounter % 8) {
    case 2: {
      const uint32_t t1 = ClockCentiseconds(), t2 = ClockCentiseconds();
      s = Square(t1 + s) + Square(s) + t2 + s;
      break;
    }
    case 3: {
      const uint32_t t1 = ClockCentiseconds(), t2 = ClockCentiseconds();
      s = Square(t1 + s) + Square(v) + t2 + s;
      break;
    }
    case 4: s = Square(s) + ClockCentiseconds() + s + v; break;
    case 5: s = Square(s + v) + Square(s) + ClockCentiseconds() + s; break;
    case 6: {
      const uint32_t t1 = ClockCentiseconds(), t2 = ClockCentiseconds();
      s = Square(t1 + v) + Square(s) + t2 + s;
      break;
    }
    default: break;
  }
  SetRandomSeed(s);

  const uint32_t r1 = Random(65535);
  const uint32_t r2 = Random(65535);
  StirSaved = (r2 * 256 + r1) % 65536;

  // Two more draws are made in any case; the byte of machine state comes from the platform.
  Random(65535);
  Random(65535);
  const uint32_t m = platform::VolatileByte();

  const uint32_t k = (TimerTicks() & 0xFF) / 16 + 1;  // 1..16
  const uint32_t low = RandomSeed() & 0xFFFF;
  const uint32_t rotated = ((low >> k) | (low << (16 - k))) & 0xFFFF;
  s = (rotated + m) & 0xFFFF;
  SetRandomSeed(s);

  // The draw is made from the seed just set and leaves it as it was, so that a stirred seed
  // stays below twice 65536.
  if (Random(5) == 0 && ClockCentiseconds() % 3 == 0) s += TimerTicks() % 65536;
  SetRandomSeed(s);

  ++StirCounter;
}

}  // namespace words
