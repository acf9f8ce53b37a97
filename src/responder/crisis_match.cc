#include "responder/crisis_match.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/strings.h"

namespace responder {

namespace {

// A line's words, kept on the stack: the check runs on every line and allocates nothing. A line
// of 255 bytes holds at most 128 words.
constexpr int kMaxWords = text::Text255::kCapacity / 2 + 1;
constexpr int kMaxExcused = 32;
constexpr int kKeyBits = 4096;

struct Words {
  char letters[text::Text255::kCapacity];
  uint8_t start[kMaxWords];
  uint8_t length[kMaxWords];
  bool looked[kMaxWords];      // whether the word's classes have been looked up
  uint64_t member[kMaxWords];  // then, the classes it belongs to
  uint16_t sieveBit[kMaxWords];
  uint16_t key[kMaxWords];  // WordKey of each word
  int count = 0;
  PatternSieve sieve{};
  // The words' keys, one bit for each key % kKeyBits, and the same folded to 32 bits as an
  // element's keys are.
  uint64_t keys[kKeyBits / 64] = {};
  uint32_t keyMask = 0;
  // The words of each sieve bit, in line order: the first, then each one's next (-1 ends).
  int16_t firstWithBit[kPatternSieveBits];
  int16_t nextWithBit[kMaxWords];
  // Words covered by an exclusion, found only once a row has matched.
  uint8_t excusedFrom[kMaxExcused];
  uint8_t excusedTo[kMaxExcused];
  int excused = 0;
  bool excusesFound = false;
  uint64_t classesMaybe = 0;  // as by FindClassesMaybe

  std::string_view At(int w) const { return {letters + start[w], length[w]}; }
};

// What one match is tried against: the rows, the exclusions and the classes they name.
struct Tables {
  const PatternTableView& rows;
  const PatternTableView* exclusions;
  const WordClassView& classes;
};

bool IsWordByte(char c) { return text::IsLetter(c) || (c >= '0' && c <= '9'); }

bool LooksLike(std::string_view word, std::string_view canon);

void SplitWords(const text::Text255& line, Words& words) {
  int used = 0;
  bool inWord = false;
  const int n = line.Length();
  for (int p = 1; p <= n; ++p) {
    const char c = line.At(p);
    // An apostrophe joins its word (I'M, DON'T), typed plainly or as a curly quote in UTF-8.
    if (c == '\'' || c == '`') continue;
    if (c == '\xE2' && line.At(p + 1) == '\x80' && (line.At(p + 2) == '\x98' || line.At(p + 2) == '\x99')) {
      p += 2;
      continue;
    }
    if (!IsWordByte(c)) {
      inWord = false;
      continue;
    }
    if (!inWord) {
      if (words.count == kMaxWords) break;
      words.start[words.count] = static_cast<uint8_t>(used);
      words.length[words.count] = 0;
      words.looked[words.count] = false;
      words.member[words.count] = 0;
      ++words.count;
      inWord = true;
    }
    words.letters[used++] = text::UpperChar(c);
    ++words.length[words.count - 1];
  }
  std::memset(words.firstWithBit, 0xFF, sizeof words.firstWithBit);
  for (int w = words.count - 1; w >= 0; --w) {
    const std::string_view word = words.At(w);
    const uint16_t bit = SieveBit(word);
    words.sieveBit[w] = bit;
    words.key[w] = WordKey(word);
    words.keys[words.key[w] % kKeyBits / 64] |= uint64_t{1} << (words.key[w] % 64);
    words.keyMask |= uint32_t{1} << (words.key[w] % 32);
    words.nextWithBit[w] = words.firstWithBit[bit];
    words.firstWithBit[bit] = static_cast<int16_t>(w);
    Sift(words.sieve, bit);
    if (LooksLike(word, "#")) Sift(words.sieve, SieveBit("#"));  // the number itself, and any number
  }
}

bool HasKey(const Words& words, uint16_t key) { return ((words.keys[key % kKeyBits / 64] >> (key % 64)) & 1) != 0; }

bool InSieve(const PatternSieve& sieve, uint16_t bit) { return ((sieve[bit / 64] >> (bit % 64)) & 1) != 0; }

// The classes some word of the line may be in: those with a keyed word whose key a word of
// the line has among the class words of its sieve bit, and those with a word read each time.
void FindClassesMaybe(Words& words, const WordClassView& classes) {
  const auto lookIn = [&](int slot, uint16_t key, bool any) {
    for (int k = classes.byBitFirst[slot]; k < classes.byBitFirst[slot + 1]; ++k) {
      const int i = classes.byBit[k];
      const PatternAlternative& keyed = classes.keyed[i];
      if (any || keyed.test == kReadWord || key == keyed.key || key == keyed.keyNoG) {
        words.classesMaybe |= uint64_t{1} << classes.classOf[i];
      }
    }
  };
  lookIn(kPatternSieveBits, 0, true);
  for (int w = 0; w < words.count; ++w) lookIn(words.sieveBit[w], words.key[w], false);
}

bool ClassMaybe(const Words& words, int c) { return ((words.classesMaybe >> c) & 1) != 0; }

// Whether some alternative of element may set a bit of the line's sieve.
bool SharesWithLine(const Words& words, const PatternTableView& table, const PatternElement& element) {
  for (int a = 0; a < element.alternatives; ++a) {
    const PatternAlternative& alternative = table.alternatives[element.firstAlternative + a];
    if (alternative.isClass ? ClassMaybe(words, alternative.WordClass()) : InSieve(words.sieve, alternative.bit)) {
      return true;
    }
  }
  return false;
}

// The sieve of the bits element's alternatives may set (none set for one taking any word).
void SieveOf(const Tables& tables, const PatternTableView& table, const PatternElement& element, PatternSieve& sieve) {
  sieve = {};
  for (int a = 0; a < element.alternatives; ++a) {
    const PatternAlternative& alternative = table.alternatives[element.firstAlternative + a];
    if (alternative.isClass) {
      for (int i = 0; i < kPatternSieveWords; ++i) sieve[i] |= tables.classes.sieves[alternative.WordClass()][i];
    } else if (alternative.bit != kAnyWord) {
      Sift(sieve, alternative.bit);
    }
  }
}

// Each element the row needs must share a sieve bit or a class with the line (the one it was found by
// does) and, when all its alternatives are keyed, have a key of the line.
bool MayMatch(const Words& words, const PatternTableView& table, const PatternRow& row) {
  for (int e = 0; e < row.elements; ++e) {
    const PatternElement& element = table.elements[row.firstElement + e];
    if (element.optional) continue;
    if (element.readWord) {
      // Found by it, the line shares a bit or a class with it already.
      if (!element.anyWord && e != row.rarest && e != row.second && !SharesWithLine(words, table, element)) {
        return false;
      }
      continue;
    }
    // Only keyed words: the line must have one's key.
    if ((element.keys & words.keyMask) == 0) return false;
    bool keyed = false;
    for (int a = 0; a < element.alternatives && !keyed; ++a) {
      const PatternAlternative& alternative = table.alternatives[element.firstAlternative + a];
      keyed = alternative.test == kKeyedPair ? HasKey(words, alternative.key) && HasKey(words, alternative.keyNoG)
                                             : HasKey(words, alternative.key) || HasKey(words, alternative.keyNoG);
    }
    if (!keyed) return false;
  }
  return true;
}

// Calls visit on each row of table, in order, whose elements may all match the line, until
// visit returns true; the index of that row, or -1. The rows come from the lists of the line's
// word keys, sieve bits and classes, so a row whose element it is found by can match none of
// the line's words is never looked at.
template <typename Visit>
int FirstRow(const Words& words, const PatternTableView& table, Visit visit) {
  constexpr int kMostRowWords = kMostRows / 64;
  uint64_t rows[kMostRowWords], seconds[kMostRowWords];
  const int rowWords = table.rowWords < kMostRowWords ? table.rowWords : kMostRowWords;
  std::memset(rows, 0, sizeof rows[0] * static_cast<size_t>(rowWords));
  std::memset(seconds, 0, sizeof seconds[0] * static_cast<size_t>(rowWords));
  const auto mark = [&](uint64_t* marks, size_t slot) {
    for (int k = table.listFirst[slot]; k < table.listFirst[slot + 1]; ++k) {
      const int row = table.listed[k];
      marks[row / 64] |= uint64_t{1} << (row % 64);
    }
  };
  const auto markSlot = [&](size_t slot) {
    mark(rows, slot);
    mark(seconds, kSlots + slot);
  };
  for (int i = 0; i < kPatternSieveWords; ++i) {
    for (uint64_t bits = words.sieve[i]; bits != 0; bits &= bits - 1)
      markSlot(kBitSlot + i * 64 + std::countr_zero(bits));
  }
  uint64_t keysMarked[kKeySlots / 64] = {};  // a word repeated is marked once
  for (int w = 0; w < words.count; ++w) {
    const int slot = words.key[w] % kKeySlots;
    uint64_t& marked = keysMarked[slot / 64];
    if ((marked >> (slot % 64) & 1) != 0) continue;
    marked |= uint64_t{1} << (slot % 64);
    markSlot(kKeySlot + static_cast<size_t>(slot));
  }
  for (uint64_t bits = words.classesMaybe; bits != 0; bits &= bits - 1) markSlot(kClassSlot + std::countr_zero(bits));
  mark(rows, kEveryLineSlot);
  for (int r = 0; r < rowWords; ++r) {
    for (uint64_t bits = rows[r] & (seconds[r] | table.noSecond[r]); bits != 0; bits &= bits - 1) {
      const int index = r * 64 + std::countr_zero(bits);
      const PatternRow& row = table.rows[index];
      if (row.secondByKey && !HasKey(words, row.secondKey)) continue;
      if (MayMatch(words, table, row) && visit(row)) return index;
    }
  }
  return -1;
}

// True when word is canon typed with some letters held down longer ("DIEEE", "WANNNA"), or, for
// a canon of five letters or more, with a doubled letter typed once ("KILING").
bool Stretched(std::string_view word, std::string_view canon) {
  size_t i = 0, j = 0;
  while (i < word.size() && j < canon.size()) {
    if (word[i] != canon[j]) return false;
    const char c = canon[j];
    size_t runWord = 0, runCanon = 0;
    while (i < word.size() && word[i] == c) ++i, ++runWord;
    while (j < canon.size() && canon[j] == c) ++j, ++runCanon;
    if (runWord < runCanon && canon.size() < 5) return false;
  }
  return i == word.size() && j == canon.size();
}

// True when one letter changed, added, dropped or two neighbours swapped turn word into canon.
bool OneSlipApart(std::string_view word, std::string_view canon) {
  if (word.size() < 5) return false;
  size_t head = 0;
  while (head < word.size() && head < canon.size() && word[head] == canon[head]) ++head;
  const std::string_view w = word.substr(head), c = canon.substr(head);
  if (w.size() == c.size()) {
    if (w.substr(1) == c.substr(1)) return true;
    return w.size() >= 2 && w[0] == c[1] && w[1] == c[0] && w.substr(2) == c.substr(2);
  }
  if (w.size() + 1 == c.size()) return w == c.substr(1);
  if (c.size() + 1 == w.size()) return w.substr(1) == c;
  return false;
}

bool LooksLike(std::string_view word, std::string_view canon) {
  switch (canon.back()) {
    case '*': return word.substr(0, canon.size() - 1) == canon.substr(0, canon.size() - 1);
    case '=': return word == canon.substr(0, canon.size() - 1);
    case '~': canon.remove_suffix(1); return Stretched(word, canon) || OneSlipApart(word, canon);
    case '#': {
      if (word.size() < 2 || word[0] == '0') return false;
      for (char c : word) {
        if (c < '0' || c > '9') return false;
      }
      return true;
    }
    default:
      return word == canon || Stretched(word, canon) ||
             (DropsItsG(canon) && word.size() + 1 == canon.size() && canon.substr(0, word.size()) == word);
  }
}

std::string_view TextOf(const char* text, PatternSpan span) { return {text + span.offset, span.length}; }

// The classes of word w, all looked up the first time one is asked for: only the class words
// of its sieve bit, and those the sieve cannot rule out, can match it.
void LookUpClasses(Words& words, const WordClassView& classes, int w) {
  words.looked[w] = true;
  const std::string_view word = words.At(w);
  const uint16_t key = words.key[w];
  const auto lookIn = [&](int slot) {
    for (int k = classes.byBitFirst[slot]; k < classes.byBitFirst[slot + 1]; ++k) {
      const int i = classes.byBit[k];
      const uint64_t bit = uint64_t{1} << classes.classOf[i];
      if ((words.member[w] & bit) != 0) continue;
      const PatternAlternative& keyed = classes.keyed[i];
      if (keyed.test != kReadWord && key != keyed.key && key != keyed.keyNoG) continue;
      if (LooksLike(word, TextOf(classes.text, classes.words[i]))) words.member[w] |= bit;
    }
  };
  lookIn(words.sieveBit[w]);
  lookIn(kPatternSieveBits);
}

bool InWordClass(Words& words, const WordClassView& classes, int w, int c) {
  if (!words.looked[w]) LookUpClasses(words, classes, w);
  return ((words.member[w] >> c) & 1) != 0;
}

// How many words from w on the alternative takes, or -1 when it does not match there.
int Take(Words& words, const Tables& tables, const PatternTableView& table, const PatternAlternative& alternative,
         int w) {
  if (alternative.isClass) {
    return w < words.count && InWordClass(words, tables.classes, w, alternative.WordClass()) ? 1 : -1;
  }
  const std::string_view text = std::string_view(table.text + alternative.offset, alternative.length);
  if (alternative.test == kKeyedPair) {
    // Two words, each of which has a key to fit before the pair is read.
    if (w + 1 >= words.count || words.key[w] != alternative.key || words.key[w + 1] != alternative.keyNoG) return -1;
  } else if (alternative.test != kReadWord) {
    // A word whose key is not the alternative's is no match: the first word then needs no reading.
    if (w >= words.count || (words.key[w] != alternative.key && words.key[w] != alternative.keyNoG)) return -1;
    if (alternative.test == kKeyedWord) return LooksLike(words.At(w), text) ? 1 : -1;
  }
  // Most alternatives fail on the first letter, and no slip the check forgives changes it.
  const char head = text[0];
  if (head != '$' && head != '#' && (w >= words.count || words.letters[words.start[w]] != head)) return -1;
  int taken = 0;
  for (std::string_view rest = text; !rest.empty();) {
    const std::string_view part = NextPart(rest, '_');
    if (part == "$") {
      if (w + taken != words.count) return -1;
      continue;
    }
    if (w + taken >= words.count || !LooksLike(words.At(w + taken), part)) return -1;
    ++taken;
  }
  return taken;
}

// Calls start on each word of the line where row's first element may match, until it returns
// true; whether it did. The words come from the sieve bits the first element
// shares with the line, so most rows are tried at only a few of a long line's words. A first
// element with a gap before it, left out, taking any word or a number is tried everywhere.
template <typename Start>
bool ForEachStart(const Words& words, const Tables& tables, const PatternTableView& table, const PatternRow& row,
                  Start start) {
  const PatternElement& first = table.elements[row.firstElement];
  static constexpr uint16_t kNumberBit = SieveBit("#");
  if (first.alternatives == 1 && !first.optional && first.gap == 0) {
    // One word first, as most rows have: its sieve bit's words, with no sieve to make.
    const PatternAlternative& only = table.alternatives[first.firstAlternative];
    if (!only.isClass && only.bit != kAnyWord && only.bit != kNumberBit) {
      for (int w = words.firstWithBit[only.bit]; w >= 0; w = words.nextWithBit[w]) {
        if (start(w)) return true;
      }
      return false;
    }
  }
  PatternSieve sieve;
  SieveOf(tables, table, first, sieve);
  const bool everywhere = first.optional || first.gap != 0 || first.anyWord || InSieve(sieve, kNumberBit);
  if (everywhere) {
    // Still only where the first element's first letters fit, unless it may be left out or
    // come after a gap.
    const bool anyHead = first.optional || first.gap != 0;
    for (int w = 0; w < words.count; ++w) {
      if ((anyHead || (first.heads & HeadBit(words.letters[words.start[w]])) != 0) && start(w)) return true;
    }
    return false;
  }
  for (int i = 0; i < kPatternSieveWords; ++i) {
    for (uint64_t shared = sieve[i] & words.sieve[i]; shared != 0; shared &= shared - 1) {
      for (int w = words.firstWithBit[i * 64 + std::countr_zero(shared)]; w >= 0; w = words.nextWithBit[w]) {
        if (start(w)) return true;
      }
    }
  }
  return false;
}

bool Excused(Words& words, const Tables& tables, int from, int to);

// Whether the elements of a row from element e on match from word w on; first is where the
// match began. With excusable set, a match the exclusions cover does not count and the search
// goes on; otherwise the first match counts and its end is left in end.
bool MatchFrom(Words& words, const Tables& tables, const PatternTableView& table, const PatternRow& row, int e,
               int first, int w, bool excusable, int& end) {
  if (e == row.elements) {
    if (excusable && Excused(words, tables, first, w)) return false;
    end = w;
    return true;
  }
  const PatternElement& element = table.elements[row.firstElement + e];
  for (int g = 0; g <= element.gap && w + g <= words.count; ++g) {
    // The first element fixes where the match begins; a gap only ever comes between.
    const int begin = e == 0 ? w + g : first;
    // Most elements are ruled out by the first letter of the word before any alternative is read.
    const int at = w + g;
    // ... or by its key, when every alternative is keyed.
    const bool keyFits = element.readWord || (at < words.count && ((element.keys >> (words.key[at] % 32)) & 1) != 0);
    if (keyFits && (element.heads & (at < words.count ? HeadBit(words.letters[words.start[at]]) : kEndBit)) != 0) {
      const uint16_t key = at < words.count ? words.key[at] : 0;
      for (int a = 0; a < element.alternatives; ++a) {
        const PatternAlternative& alternative = table.alternatives[element.firstAlternative + a];
        // Most keyed alternatives fail on the word's key: ruled out here without reading them.
        if (!alternative.isClass && alternative.test != kReadWord &&
            (at >= words.count ||
             (key != alternative.key && (alternative.test == kKeyedPair || key != alternative.keyNoG)))) {
          continue;
        }
        const int taken = Take(words, tables, table, alternative, at);
        if (taken >= 0 && MatchFrom(words, tables, table, row, e + 1, begin, at + taken, excusable, end)) return true;
      }
    }
    // An optional element left out still lets its gap come before the next one.
    if (element.optional && MatchFrom(words, tables, table, row, e + 1, begin, w + g, excusable, end)) return true;
  }
  return false;
}

// Whether an exclusion covers any of the words from..to-1.
bool Excused(Words& words, const Tables& tables, int from, int to) {
  if (tables.exclusions == nullptr) return false;
  if (!words.excusesFound) {
    words.excusesFound = true;
    const PatternTableView& exclusions = *tables.exclusions;
    FirstRow(words, exclusions, [&](const PatternRow& row) {
      ForEachStart(words, tables, exclusions, row, [&](int w) {
        int end = 0;
        if (MatchFrom(words, tables, exclusions, row, 0, w, w, false, end)) {
          words.excusedFrom[words.excused] = static_cast<uint8_t>(w);
          words.excusedTo[words.excused] = static_cast<uint8_t>(end);
          ++words.excused;
        }
        return words.excused == kMaxExcused;
      });
      return false;
    });
  }
  for (int x = 0; x < words.excused; ++x) {
    if (words.excusedFrom[x] < to && from < words.excusedTo[x]) return true;
  }
  return false;
}

}  // namespace

int MatchingRow(const text::Text255& line, const PatternTableView& rows, const PatternTableView* exclusions,
                const WordClassView& classes) {
  Words words;
  SplitWords(line, words);
  FindClassesMaybe(words, classes);
  const Tables tables{rows, exclusions, classes};
  return FirstRow(words, rows, [&](const PatternRow& row) {
    return ForEachStart(words, tables, rows, row, [&](int w) {
      int end = 0;
      return MatchFrom(words, tables, rows, row, 0, w, w, !row.strong, end);
    });
  });
}

std::string_view RowText(const PatternTableView& rows, int row) {
  return {rows.text + rows.rows[row].textOffset, rows.rows[row].textLength};
}

std::string_view RowSign(const PatternTableView& rows, int row) {
  return TextOf(rows.text, rows.signs[rows.rows[row].sign]);
}

}  // namespace responder
