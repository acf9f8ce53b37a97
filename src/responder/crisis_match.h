// The pattern language of the crisis rows: how a row is written, how the rows are compiled into
// constant tables while the program is built, and the matcher that tries them over a line.
//
// How a line is read. It is cut into words of letters and digits, upper-cased, with apostrophes
// dropped (I'M and IM, DON'T and DONT are one word) and any other mark or blank between words.
// Then a table of rows is tried over the words. A row is a list of elements separated by
// blanks; each element is a choice of alternatives separated by "|":
//
//   WORD       that word, or the same word with letters typed more than once (DIEEE, WANNNA);
//              a word of five letters or more may also lose a doubled letter (KILING), and one
//              ending in ING its G (DYIN)
//   WORD*      any word starting so          WORD~   also one letter wrong, missing, extra or
//   WORD=      exactly that word (OD is no ODD)      swapped, for long words people misspell
//   A_B        the words A and B in a row    @NAME   any word of the word class NAME
//   #          a number of 10 or more        $       the end of the line
//
// "~N" before an element lets up to N other words come first (N is one digit), so that "I just
// really want to die" meets the same row as "I want to die"; "?" after an element makes it
// optional. A row starting "!" is strong: the exclusions cannot excuse it. An entry "-- NAME"
// is no row: it names the sign the rows after it catch, for the reader and for CrisisRowFor.
//
// Exclusions are rows of the same kind for the everyday uses of the same words. A row that
// matches over words an exclusion also covers does not count, but a match elsewhere in the line
// still does: "my phone died and I want to die" is answered.
//
// The tables hold offsets into one block of text rather than pointers, so that the loader has
// nothing to relocate in them at start-up; a line is matched on the stack, allocating nothing.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/text255.h"

namespace responder {

// Never defined: a call to one of these in a table's compilation stops the build, at a class
// name no class has, at a row with no element it needs (which the sieve could never pick out),
// at a gap that is not one digit, at a strong mark joined to a word ("!WORD" would read as a
// word no line has, and the row would never answer), or at a row too long for its offsets.
void UnknownWordClass();
void RowNeedsNoElement();
void GapIsNotOneDigit();
void StrongMarkStandsAlone();
void TableTooLarge();

// A word class as written: its name and its words, separated by blanks, each an alternative of
// one word as above.
struct CrisisWordClass {
  std::string_view name;
  std::string_view words;
};

// ---------------------------------------------------------------------------------------------
// The pieces the compilation and the matcher share.

// Whether a word of five letters or more ends in ING, which people often type without the G.
constexpr bool DropsItsG(std::string_view word) { return word.size() >= 5 && word.substr(word.size() - 3) == "ING"; }

// A line's words are also kept as a sieve of 512 bits, one set for each word by a hash of its
// letters with a run of one letter counted once, so that DIEEE and DIE, KILING and KILLING set
// the same bit. Each alternative knows the bit its first word sets and each class the bits of
// its words; a row is tried only when each element it needs shares a bit with the line's sieve
// (or, for one of keyed words only, a key with the line's words), and the first word of a
// match is looked for among the words of the bits its first element shares.
inline constexpr uint32_t kPatternSieveBits = 512;
inline constexpr int kPatternSieveWords = kPatternSieveBits / 64;
using PatternSieve = std::array<uint64_t, kPatternSieveWords>;
inline constexpr uint16_t kAnyWord = 0xFFFF;  // an alternative the sieve cannot rule out

constexpr void Sift(PatternSieve& sieve, uint16_t bit) { sieve[bit / 64] |= uint64_t{1} << (bit % 64); }

// A hash of a word's letters with a run of one letter counted once: DIEEE hashes as DIE,
// KILING as KILLING.
constexpr uint32_t RunHash(std::string_view word) {
  uint32_t hash = 2166136261u;
  char last = '\0';
  for (char c : word) {
    if (c == last) continue;
    last = c;
    hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  }
  return hash;
}

// The sieve bit of a word, read up to the first "_" of an alternative.
constexpr uint16_t SieveBit(std::string_view word) {
  word = word.substr(0, word.find('_'));
  if (DropsItsG(word)) word.remove_suffix(1);  // DYIN and DYING alike
  return static_cast<uint16_t>(RunHash(word) % kPatternSieveBits);
}

// The word key of a word, its RunHash folded to 16 bits: a word and the canon it matches as
// typed (DIEEE and DIE, KILING and KILLING) share it. A plain word of an alternative also keeps
// the key of itself without the G of -ING, for DYIN; a word whose key is neither is no match,
// which rules most alternatives out in one compare, where the sieve bit (which drops the G
// of the typed word too) could not be trusted to.
constexpr uint16_t WordKey(std::string_view word) {
  const uint32_t hash = RunHash(word);
  return static_cast<uint16_t>(hash ^ (hash >> 16));
}

// The sieve bit of an alternative's first word, or kAnyWord for a slip or a prefix allowed, for
// the end of the line, and for a class (classes are sieved apart).
constexpr uint16_t SieveBitOf(std::string_view alternative) {
  const std::string_view first = alternative.substr(0, alternative.find('_'));
  if (first[0] == '@' || first == "$" || first.back() == '*' || first.back() == '~') return kAnyWord;
  return SieveBit(first.back() == '=' ? first.substr(0, first.size() - 1) : first);
}

// One bit for each letter a word can start with, one for digits and one for the end of the line.
inline constexpr uint32_t kEndBit = uint32_t{1} << 27;
constexpr uint32_t HeadBit(char c) {
  if (c >= 'A' && c <= 'Z') return uint32_t{1} << (c - 'A');
  if ((c >= '0' && c <= '9') || c == '#') return uint32_t{1} << 26;
  return c == '$' ? kEndBit : 0;
}

// The next blank-separated token of rest, taken off it.
constexpr std::string_view NextToken(std::string_view& rest) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const size_t end = rest.find(' ');
  const std::string_view token = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  return token;
}

// The text of rest up to mark ("|" between alternatives, "_" between an alternative's words),
// taken off rest with the mark.
constexpr std::string_view NextPart(std::string_view& rest, char mark) {
  const size_t at = rest.find(mark);
  const std::string_view part = rest.substr(0, at);
  rest.remove_prefix(at == std::string_view::npos ? rest.size() : at + 1);
  return part;
}

// Whether an entry of a table names a sign rather than being a row.
constexpr bool IsSignEntry(std::string_view entry) { return entry.substr(0, 3) == "-- "; }

// ---------------------------------------------------------------------------------------------
// The compiled tables: plain numbers and one block of text each.

struct PatternSpan {
  uint32_t offset;  // into the table's text
  uint16_t length;
};

// How an alternative's first word is tested: by its word keys, or only by reading it.
enum : uint8_t {
  kKeyedWord = 0,   // one plain or exact word: its keys rule words out
  kKeyedFirst = 1,  // several words, the first plain or exact: its keys rule words out
  kReadWord = 2,    // a class, a prefix, a slip, a number or the end: read each time
  kKeyedPair = 3,   // several words, the first two plain or exact without -ING: keyNoG holds
                    // the second word's key, and both rule words out
};

// Packed into 10 bytes: there are some 18,000 of them.
struct [[gnu::packed]] PatternAlternative {
  // Its words joined by "_" in the table's text, or for a class the class's index.
  uint32_t offset : 20;
  uint32_t length : 7;  // 0 for a class
  uint32_t test : 2;    // kKeyedWord, kKeyedFirst, kKeyedPair or kReadWord
  uint32_t isClass : 1;
  uint16_t key;     // the first word's WordKey, when keyed
  uint16_t keyNoG;  // its key without the G of -ING, or key again
  uint16_t bit;     // the sieve bit of its first word (SieveBitOf), kAnyWord for a class
  int WordClass() const { return isClass ? static_cast<int>(offset) : -1; }
};

inline constexpr uint32_t kMostTextOffset = (uint32_t{1} << 20) - 1;
inline constexpr uint32_t kMostAlternativeLength = (uint32_t{1} << 7) - 1;

// An alternative of words at span of the table's text, or of a class, not yet keyed.
constexpr PatternAlternative UnkeyedAlternative(uint32_t offset, uint32_t length, bool isClass, uint16_t bit) {
  if (offset > kMostTextOffset || length > kMostAlternativeLength) TableTooLarge();
  PatternAlternative alternative{};
  alternative.offset = offset;
  alternative.length = length;
  alternative.test = kReadWord;
  alternative.isClass = isClass ? 1 : 0;
  alternative.bit = bit;
  return alternative;
}

// The test and keys of an alternative of words.
constexpr PatternAlternative KeyedAlternative(PatternSpan span, std::string_view text) {
  PatternAlternative alternative = UnkeyedAlternative(span.offset, span.length, false, SieveBitOf(text));
  std::string_view first = text.substr(0, text.find('_'));
  const char last = first.back();
  if (last == '*' || last == '~' || first == "#" || first == "$") return alternative;
  const bool exact = last == '=';
  if (exact) first.remove_suffix(1);
  alternative.test = first.size() == text.size() - (exact ? 1 : 0) ? kKeyedWord : kKeyedFirst;
  alternative.key = WordKey(first);
  alternative.keyNoG = !exact && DropsItsG(first) ? WordKey(first.substr(0, first.size() - 1)) : alternative.key;
  if (alternative.test == kKeyedFirst && alternative.keyNoG == alternative.key && (exact || !DropsItsG(first))) {
    std::string_view second = text.substr(text.find('_') + 1);
    second = second.substr(0, second.find('_'));
    const char end = second.back();
    const bool secondExact = end == '=';
    if (secondExact) second.remove_suffix(1);
    if (end != '*' && end != '~' && second != "#" && second != "$" && (secondExact || !DropsItsG(second))) {
      alternative.test = kKeyedPair;
      alternative.keyNoG = WordKey(second);
    }
  }
  return alternative;
}

// An element keeps no sieve of its own: its alternatives' sieve bits and its classes' sieves
// make it up where it is needed, so that an entry is 12 bytes rather than 80.
struct PatternElement {
  uint32_t heads;  // the first letters its alternatives can start with, as by HeadBit
  uint32_t keys;   // one bit (key % 32) for each key of its keyed alternatives
  uint16_t firstAlternative;
  uint8_t alternatives;
  uint8_t gap : 4;  // other words that may come before it
  bool optional : 1;
  bool anyWord : 1;   // its sieve would hold every bit, so the sieve rules no line out
  bool readWord : 1;  // some alternative is read each time (kReadWord), so keys alone rule nothing out
};

static_assert(sizeof(PatternAlternative) == 10 && sizeof(PatternElement) == 12, "the tables' size is part of start-up");

inline constexpr uint8_t kFoundOnEveryLine = 0x80;
inline constexpr uint8_t kNoSecond = 0xFF;

struct PatternRow {
  uint32_t textOffset;  // the row as written, in the table's text
  uint16_t textLength;
  uint16_t firstElement;
  uint8_t elements;
  uint8_t rarest;  // the needed element the row is found by (see WordCost), with
                   // kFoundOnEveryLine when that element takes any word
  uint8_t second;  // the next rarest needed element, which the line must also have a word
                   // for, or kNoSecond
  uint8_t sign;    // index of the sign entry before it
  bool strong;     // not excused by the exclusions
  // When second is one keyed word (or pair), the line needs its key: the row is then left out
  // of the second lists and this key is looked up instead.
  bool secondByKey;
  uint16_t secondKey;
};

static_assert(sizeof(PatternRow) == 16, "the tables' size is part of start-up");

struct PatternSizes {
  size_t rows = 0;
  size_t elements = 0;
  size_t alternatives = 0;
  size_t chars = 0;
  size_t signs = 0;
  size_t listed = 0;  // room for the entries of the rows' lists (see PatternTable)
};

inline constexpr int kMostClasses = 64;    // a word's classes are kept in 64 bits
inline constexpr size_t kMostRows = 8192;  // in a table

// The lists a row is found in, by the element it is found by: one for each word key (modulo
// kKeySlots) when all that element's words are keyed, one for each sieve bit otherwise, one
// for each class, and one of rows tried on every line. Its second element is listed the same
// way, kSlots further on.
inline constexpr size_t kKeySlots = 4096;
inline constexpr size_t kBitSlot = 0;
inline constexpr size_t kKeySlot = kBitSlot + kPatternSieveBits;
inline constexpr size_t kClassSlot = kKeySlot + kKeySlots;
inline constexpr size_t kEveryLineSlot = kClassSlot + kMostClasses;
inline constexpr size_t kSlots = kEveryLineSlot + 1;

template <PatternSizes S>
struct PatternTable {
  static constexpr size_t kRowWords = (S.rows + 63) / 64;
  std::array<PatternRow, S.rows> rows{};
  std::array<PatternElement, S.elements> elements{};
  std::array<PatternAlternative, S.alternatives> alternatives{};
  std::array<PatternSpan, S.signs + 1> signs{};  // the last one empty, for rows before any sign
  std::array<char, S.chars + 1> text{};
  // The rows by the element they are found by: those of slot s are listed[listFirst[s]] to
  // listed[listFirst[s + 1] - 1], in order, so that a line's few keys, bits and classes pick
  // out the rows worth trying; and by their second element from slot kSlots on. A row is
  // tried when the line has a word for both, or for the first when it has no second.
  std::array<uint16_t, 2 * kSlots + 1> listFirst{};
  std::array<uint16_t, S.listed + 1> listed{};
  std::array<uint64_t, kRowWords> noSecond{};  // one bit for each row without a second
};

template <size_t W, size_t Chars, size_t C>
struct WordClassTable {
  static constexpr size_t kClasses = C;
  std::array<PatternSpan, W> words{};
  std::array<uint16_t, C + 1> first{};  // class c's words are first[c] to first[c + 1] - 1
  std::array<char, Chars + 1> text{};
  std::array<PatternSieve, C> sieves{};  // the bits each class's words may set
  std::array<uint32_t, C> heads{};       // the first letters each class's words start with
  // All classes' words by sieve bit: those of bit b are byBit[byBitFirst[b]] to
  // byBit[byBitFirst[b + 1] - 1], the words of kAnyWord last, so that a line's word is looked
  // up in every class at once among the few words that can match it.
  std::array<uint16_t, kPatternSieveBits + 2> byBitFirst{};
  std::array<uint16_t, W> byBit{};
  std::array<uint8_t, W> classOf{};
  std::array<PatternAlternative, W> keyed{};  // each word's test, keys and sieve bit, as an alternative's
};

// ---------------------------------------------------------------------------------------------
// Compilation, during the build.

template <size_t C>
constexpr int8_t WordClassIndex(const CrisisWordClass (&classes)[C], std::string_view name) {
  for (size_t c = 0; c < C; ++c) {
    if (classes[c].name == name) return static_cast<int8_t>(c);
  }
  UnknownWordClass();
  return -1;
}

constexpr void SiftWord(PatternSieve& sieve, std::string_view alternative) {
  const uint16_t bit = SieveBitOf(alternative);
  if (bit == kAnyWord) {
    for (uint64_t& w : sieve) w = ~uint64_t{0};
  } else {
    Sift(sieve, bit);
  }
}

constexpr PatternSpan SpanAt(size_t offset, size_t length) {
  if (offset > UINT32_MAX || length > UINT16_MAX) TableTooLarge();
  return {static_cast<uint32_t>(offset), static_cast<uint16_t>(length)};
}

template <size_t C>
constexpr size_t ClassWordCount(const CrisisWordClass (&classes)[C]) {
  size_t n = 0;
  for (const CrisisWordClass& c : classes) {
    std::string_view rest = c.words;
    for (std::string_view word = NextToken(rest); !word.empty(); word = NextToken(rest)) ++n;
  }
  return n;
}

template <size_t C>
constexpr size_t ClassCharCount(const CrisisWordClass (&classes)[C]) {
  size_t n = 0;
  for (const CrisisWordClass& c : classes) n += c.words.size();
  return n;
}

template <size_t W, size_t Chars, size_t C>
constexpr WordClassTable<W, Chars, C> CompileWordClasses(const CrisisWordClass (&classes)[C]) {
  static_assert(C <= kMostClasses, "a word's classes are kept in 64 bits");
  WordClassTable<W, Chars, C> table;
  size_t n = 0, chars = 0;
  for (size_t c = 0; c < C; ++c) {
    table.first[c] = static_cast<uint16_t>(n);
    const size_t at = chars;
    for (char ch : classes[c].words) table.text[chars++] = ch;
    std::string_view rest = classes[c].words;
    for (std::string_view word = NextToken(rest); !word.empty(); word = NextToken(rest)) {
      table.words[n] = SpanAt(at + static_cast<size_t>(word.data() - classes[c].words.data()), word.size());
      table.keyed[n] = KeyedAlternative(table.words[n], word);
      table.classOf[n++] = static_cast<uint8_t>(c);
      SiftWord(table.sieves[c], word);
      table.heads[c] |= HeadBit(word[0]);
    }
  }
  table.first[C] = static_cast<uint16_t>(n);
  // The words listed by sieve bit, kAnyWord counted as the bit after the last.
  const auto slot = [&](size_t i) -> size_t {
    return table.keyed[i].bit == kAnyWord ? kPatternSieveBits : table.keyed[i].bit;
  };
  for (size_t i = 0; i < n; ++i) ++table.byBitFirst[slot(i) + 1];
  for (size_t b = 1; b < table.byBitFirst.size(); ++b) table.byBitFirst[b] += table.byBitFirst[b - 1];
  std::array<uint16_t, kPatternSieveBits + 1> filled{};
  for (size_t i = 0; i < n; ++i) {
    const size_t b = slot(i);
    table.byBit[table.byBitFirst[b] + filled[b]++] = static_cast<uint16_t>(i);
  }
  return table;
}

// Words so common in everyday lines that a row found by one of them would be tried on nearly
// every line: a row is found by another of its needed elements where it has one. Listed by
// first letter, so that a word is looked for among a few.
inline constexpr std::string_view kCommonWords[26] = {
    " A ABOUT ALL AM AN AND ARE AT ",
    " BACK BE BEEN BUT BY ",
    " CAN CANT ",
    " DAY DO DONT ",
    "",
    " FEEL FOR FROM ",
    " GET GO GOT ",
    " HAD HAS HAVE HE HER HIM HIS HOW ",
    " I ID IF ILL IM IN IS IT ITS IVE ",
    " JUST ",
    " KNOW ",
    " LIKE ",
    " ME MY ",
    " NO NOT NOW ",
    " OF OFF ON ONE OUT ",
    "",
    "",
    "",
    " SHE SO STILL ",
    " THAT THE THEY THINK THIS TIME TO TODAY ",
    " UP ",
    "",
    " WANT WAS WE WHAT WHEN WHY WILL WITH ",
    "",
    " YOU ",
    "",
};

constexpr bool IsCommonWord(std::string_view word) {
  if (word.empty() || word.size() > 5 || word[0] < 'A' || word[0] > 'Z') return false;
  const std::string_view words = kCommonWords[word[0] - 'A'];
  for (size_t at = words.find(word); at != std::string_view::npos; at = words.find(word, at + 1)) {
    if (words[at - 1] == ' ' && words[at + word.size()] == ' ') return true;
  }
  return false;
}

// What finding a row by an element costs: a rare word little, a common word much, a word that
// any word may match (a slip or a prefix allowed) most, since the row is then tried on every
// line; a class costs what its words do.
inline constexpr int kCommonCost = 64;
inline constexpr int kEveryLine = 1 << 29;
inline constexpr int kNoIndex = 1 << 30;
// The word of an alternative of words that a row is listed by: its rarest plain or exact word,
// whose key (or key without the G of -ING) every line it matches has; its cost 0 when it has
// none (a slip, a prefix, a number or the end alone).
struct ListedWord {
  uint16_t key = 0;
  uint16_t keyNoG = 0;
  int cost = 0;
};
constexpr ListedWord ListedWordOf(std::string_view alternative) {
  ListedWord best;
  for (std::string_view rest = alternative; !rest.empty();) {
    std::string_view word = NextPart(rest, '_');
    const char last = word.back();
    if (last == '*' || last == '~' || word == "#" || word == "$") continue;
    const bool exact = last == '=';
    if (exact) word.remove_suffix(1);
    const int cost = IsCommonWord(word) ? kCommonCost : 1;
    if (best.cost != 0 && cost >= best.cost) continue;
    best.cost = cost;
    best.key = best.keyNoG = WordKey(word);
    if (!exact && DropsItsG(word)) best.keyNoG = WordKey(word.substr(0, word.size() - 1));
  }
  return best;
}

// The cost of an alternative of words with sieve bit bit and listed word listed.
constexpr int CostOf(uint16_t bit, const ListedWord& listed) {
  if (bit == kAnyWord) return kEveryLine;
  return listed.cost == 0 ? 1 : listed.cost;
}

constexpr int WordCost(std::string_view alternative) {
  return CostOf(SieveBitOf(alternative), ListedWordOf(alternative));
}

constexpr int ClassCost(const CrisisWordClass& wordClass) {
  int cost = 0;
  std::string_view rest = wordClass.words;
  for (std::string_view word = NextToken(rest); !word.empty(); word = NextToken(rest)) {
    const int one = WordCost(word);
    if (one == kEveryLine) return kEveryLine;
    cost += one;
  }
  return cost;
}

// Elements written alike ("I|IM", "@DIE") share one list of alternatives, the first one's: an
// index of the choices written so far, by their text, with where their alternatives begin.
inline constexpr size_t kChoiceSlots = 16384;
struct ChoiceIndex {
  std::array<std::string_view, kChoiceSlots> texts{};
  std::array<uint16_t, kChoiceSlots> first{};
  size_t used = 0;
  // The slot of choice: where it was first written, or the empty one where it goes.
  constexpr size_t SlotOf(std::string_view choice) const {
    size_t slot = RunHash(choice) % kChoiceSlots;
    while (!texts[slot].empty() && texts[slot] != choice) slot = (slot + 1) % kChoiceSlots;
    return slot;
  }
  // Whether choice is new, keeping it with first if so.
  constexpr bool Add(size_t slot, std::string_view choice, size_t firstAlternative) {
    if (!texts[slot].empty()) return false;
    if (++used == kChoiceSlots) TableTooLarge();
    texts[slot] = choice;
    first[slot] = static_cast<uint16_t>(firstAlternative);
    return true;
  }
};

template <size_t N>
constexpr PatternSizes PatternSizesOf(const std::string_view (&entries)[N]) {
  PatternSizes sizes;
  ChoiceIndex choices;
  for (std::string_view rest : entries) {
    sizes.chars += rest.size();
    if (IsSignEntry(rest)) {
      ++sizes.signs;
      continue;
    }
    ++sizes.rows;
    // The rows' lists hold the alternatives of two needed elements of each row, a word twice
    // when it is listed with and without the G of -ING, or one entry for a row tried on every
    // line: room for the row's two largest.
    size_t most = 1, next = 0;
    for (std::string_view token = NextToken(rest); !token.empty(); token = NextToken(rest)) {
      if (token[0] == '~' || token == "!") continue;
      ++sizes.elements;
      const bool optional = token.back() == '?';
      if (optional) token.remove_suffix(1);
      const bool fresh = choices.Add(choices.SlotOf(token), token, 0);
      size_t entries = 0;
      for (std::string_view choice = token; !choice.empty();) {
        const std::string_view text = NextPart(choice, '|');
        const ListedWord listed = text[0] == '@' ? ListedWord{} : ListedWordOf(text);
        entries += listed.key != listed.keyNoG ? 2 : 1;
        if (fresh) ++sizes.alternatives;
      }
      if (optional) continue;
      if (entries > most) {
        next = most;
        most = entries;
      } else if (entries > next) {
        next = entries;
      }
    }
    sizes.listed += most + next;
  }
  return sizes;
}

template <PatternSizes S, size_t C, size_t N, typename Classes>
constexpr PatternTable<S> CompilePatterns(const CrisisWordClass (&classes)[C], const Classes& compiled,
                                          const std::string_view (&entries)[N]) {
  static_assert(C <= kMostClasses, "a word's classes are kept in 64 bits");
  static_assert(S.rows <= UINT16_MAX && S.elements <= UINT16_MAX && S.alternatives <= UINT16_MAX && S.signs < 255);
  static_assert(S.listed <= UINT16_MAX && S.rows <= kMostRows, "a line marks its rows in kMostRows bits");
  PatternTable<S> table;
  std::array<ListedWord, S.alternatives> listedWords{};  // each alternative's, worked out once
  std::array<int, C> classCosts{};
  for (size_t c = 0; c < C; ++c) classCosts[c] = ClassCost(classes[c]);
  table.signs[S.signs] = {0, 0};
  ChoiceIndex choices;
  size_t r = 0, e = 0, a = 0, chars = 0, signs = 0;
  uint8_t sign = static_cast<uint8_t>(S.signs);
  for (const std::string_view entry : entries) {
    const size_t at = chars;
    for (char c : entry) table.text[chars++] = c;
    if (IsSignEntry(entry)) {
      table.signs[signs] = SpanAt(at + 3, entry.size() - 3);
      sign = static_cast<uint8_t>(signs++);
      continue;
    }
    PatternRow& row = table.rows[r];
    const PatternSpan rowText = SpanAt(at, entry.size());
    row.textOffset = rowText.offset;
    row.textLength = rowText.length;
    row.sign = sign;
    row.firstElement = static_cast<uint16_t>(e);
    int fewest = kNoIndex, nextFewest = kNoIndex;  // the costs of finding the row by rarest and second
    row.second = kNoSecond;
    uint8_t gap = 0;
    std::string_view rest = entry;
    for (std::string_view token = NextToken(rest); !token.empty(); token = NextToken(rest)) {
      if (token == "!") {
        row.strong = true;
        continue;
      }
      if (token.find('!') != std::string_view::npos) StrongMarkStandsAlone();
      if (token[0] == '~') {
        if (token.size() != 2 || token[1] < '0' || token[1] > '9') GapIsNotOneDigit();
        gap = static_cast<uint8_t>(token[1] - '0');
        continue;
      }
      PatternElement& element = table.elements[e++];
      element.gap = gap;
      gap = 0;
      element.optional = token.back() == '?';
      if (element.optional) token.remove_suffix(1);
      const size_t slot = choices.SlotOf(token);
      const bool fresh = choices.Add(slot, token, a);
      element.firstAlternative = choices.first[slot];
      int cost = 0;
      for (std::string_view choice = token; !choice.empty();) {
        const std::string_view text = NextPart(choice, '|');
        const size_t k = element.firstAlternative + element.alternatives;
        if (text[0] == '@') {
          const int8_t c = WordClassIndex(classes, text.substr(1));
          if (fresh) table.alternatives[a++] = UnkeyedAlternative(static_cast<uint32_t>(c), 0, true, kAnyWord);
          element.heads |= compiled.heads[c];
          bool all = true;
          for (uint64_t w : compiled.sieves[c]) all = all && w == ~uint64_t{0};
          element.anyWord = element.anyWord || all;
          cost += classCosts[c];
        } else {
          if (fresh) {
            table.alternatives[a++] =
                KeyedAlternative(SpanAt(at + static_cast<size_t>(text.data() - entry.data()), text.size()), text);
            listedWords[k] = ListedWordOf(text);
          }
          element.heads |= HeadBit(text[0]);
          element.anyWord = element.anyWord || table.alternatives[k].bit == kAnyWord;
          cost += CostOf(table.alternatives[k].bit, listedWords[k]);
        }
        const PatternAlternative& added = table.alternatives[k];
        if (added.test == kReadWord) {
          element.readWord = true;
        } else {
          element.keys |= uint32_t{1} << (added.key % 32) | uint32_t{1} << (added.keyNoG % 32);
        }
        if (++element.alternatives == 0) TableTooLarge();
      }
      if (element.anyWord) cost = kEveryLine;
      if (!element.optional && cost < fewest) {
        nextFewest = fewest;
        row.second = row.rarest;
        fewest = cost;
        row.rarest = row.elements;
      } else if (!element.optional && cost < nextFewest) {
        nextFewest = cost;
        row.second = row.elements;
      }
      ++row.elements;
    }
    if (fewest == kNoIndex) RowNeedsNoElement();
    if (fewest == kEveryLine) row.rarest |= kFoundOnEveryLine;
    if (nextFewest >= kEveryLine) row.second = kNoSecond;
    if (row.second != kNoSecond) {
      const PatternElement& second = table.elements[row.firstElement + row.second];
      const PatternAlternative& only = table.alternatives[second.firstAlternative];
      if (second.alternatives == 1 && !only.isClass && only.test != kReadWord) {
        const ListedWord& listed = listedWords[second.firstAlternative];
        row.secondByKey = listed.key == listed.keyNoG;
        row.secondKey = listed.key;
      }
    }
    if (row.second == kNoSecond || row.secondByKey) table.noSecond[r / 64] |= uint64_t{1} << (r % 64);
    ++r;
  }
  // The rows listed by the keys, sieve bits or classes of the elements each is found by.
  const auto addElement = [&](size_t i, const PatternElement& element, size_t base, auto add) {
    bool keyed = true;
    for (int k = 0; k < element.alternatives; ++k) {
      const PatternAlternative& alternative = table.alternatives[element.firstAlternative + k];
      keyed = keyed && (alternative.isClass || alternative.test != kReadWord);
    }
    for (int k = 0; k < element.alternatives; ++k) {
      const PatternAlternative& alternative = table.alternatives[element.firstAlternative + k];
      if (alternative.isClass) {
        add(base + kClassSlot + alternative.offset, i);
      } else if (!keyed) {
        add(base + kBitSlot + alternative.bit, i);
      } else {
        const ListedWord& listed = listedWords[element.firstAlternative + k];
        add(base + kKeySlot + listed.key % kKeySlots, i);
        if (listed.keyNoG != listed.key) add(base + kKeySlot + listed.keyNoG % kKeySlots, i);
      }
    }
  };
  const auto forEachIndexed = [&](auto add) {
    for (size_t i = 0; i < S.rows; ++i) {
      const PatternRow& row = table.rows[i];
      if ((row.rarest & kFoundOnEveryLine) != 0) {
        add(kEveryLineSlot, i);
      } else {
        addElement(i, table.elements[row.firstElement + row.rarest], 0, add);
      }
      if (row.second != kNoSecond && !row.secondByKey) {
        addElement(i, table.elements[row.firstElement + row.second], kSlots, add);
      }
    }
  };
  forEachIndexed([&](size_t slot, size_t) { ++table.listFirst[slot + 1]; });
  for (size_t k = 1; k < table.listFirst.size(); ++k) table.listFirst[k] += table.listFirst[k - 1];
  std::array<uint16_t, 2 * kSlots> filled{};
  forEachIndexed(
      [&](size_t slot, size_t i) { table.listed[table.listFirst[slot] + filled[slot]++] = static_cast<uint16_t>(i); });
  return table;
}

// ---------------------------------------------------------------------------------------------
// The matcher, at run time, over views of the tables made where they are used (made in a
// function, the addresses are computed in the code and need no relocation).

struct PatternTableView {
  const PatternRow* rows;
  int rowCount;
  int rowWords;
  const PatternElement* elements;
  const PatternAlternative* alternatives;
  const PatternSpan* signs;
  const uint16_t* listFirst;
  const uint16_t* listed;
  const uint64_t* noSecond;
  const char* text;
};

struct WordClassView {
  const PatternSpan* words;
  const uint16_t* first;
  const char* text;
  int classes;
  const PatternSieve* sieves;
  const uint16_t* byBitFirst;
  const uint16_t* byBit;
  const uint8_t* classOf;
  const PatternAlternative* keyed;
};

template <PatternSizes S>
PatternTableView ViewOf(const PatternTable<S>& table) {
  return {table.rows.data(),      static_cast<int>(S.rows),  static_cast<int>(table.kRowWords),
          table.elements.data(),  table.alternatives.data(), table.signs.data(),
          table.listFirst.data(), table.listed.data(),       table.noSecond.data(),
          table.text.data()};
}

template <size_t W, size_t Chars, size_t C>
WordClassView ViewOf(const WordClassTable<W, Chars, C>& table) {
  return {table.words.data(),      table.first.data(), table.text.data(),    static_cast<int>(C), table.sieves.data(),
          table.byBitFirst.data(), table.byBit.data(), table.classOf.data(), table.keyed.data()};
}

// The index of the first row of rows that matches line, leaving out matches over words that
// one of exclusions (which may be null) covers unless the row is strong; -1 when none does.
int MatchingRow(const text::Text255& line, const PatternTableView& rows, const PatternTableView* exclusions,
                const WordClassView& classes);

// A row's text as written, and the name of the sign it comes under (empty before any sign).
std::string_view RowText(const PatternTableView& rows, int row);
std::string_view RowSign(const PatternTableView& rows, int row);

}  // namespace responder
