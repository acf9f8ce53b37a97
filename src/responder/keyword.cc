#include "responder/keyword.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "responder/knowledge.h"
#include "responder/reflect.h"
#include "text/strings.h"
#include "words/random.h"

namespace responder {

namespace {

// Stripped from the end of the user's line before the keyword search.
constexpr std::string_view kTrailingPunctuation = "!,./:;?";
// A reply that ends in one of these already closes its sentence.
constexpr std::string_view kSentenceEnds = "!.?";
// A reply opening with one of these gets a question mark. Each is compared over its own length
// only, so DOES and ISN'T count as well.
constexpr std::string_view kQuestionWords[] = {"WOULD", "COULD", "DID", "WHY",  "WHAT",  "WHEN",
                                               "WHERE", "DO",    "IS",  "HAVE", "SHOULD"};
// The last byte of a stored reply that takes the user's reflected words in its place.
constexpr char kReplyMarker = '*';

bool IsOneOf(char c, std::string_view set) { return c != '\0' && set.find(c) != std::string_view::npos; }

bool OpensWithQuestionWord(const text::Text255& reply) {
  const text::Text255 upper = text::UpperCase(reply);
  for (std::string_view word : kQuestionWords) {
    if (text::LeftStr(upper, static_cast<int>(word.size())) == word) return true;
  }
  return false;
}

// The keywords as the search reads them, built by BuildKeywordIndex at every load: upper-cased
// once, and grouped by their first byte so that a position of the line is tried only against
// the keywords that can begin there. Each group lists its keywords in file order.
struct KeywordIndex {
  int count = 0;       // keywords 1..count are indexed
  int firstEmpty = 0;  // the first empty keyword, or 0
  std::array<KeywordText, kKeywordCapacity + 1> upper;
  std::array<uint16_t, 257> groupStart{};            // keywords with first byte b: members[groupStart[b] ..
  std::array<uint16_t, kKeywordCapacity> members{};  //   groupStart[b + 1] - 1]
};

KeywordIndex keywordIndex;

// Where the empty keyword matches in line: the first position with no letter on either side.
int EmptyKeywordPos(const text::Text255& line) {
  for (int p = 1; p <= line.Length() + 1; ++p) {
    if (!text::IsLetter(line.At(p - 1)) && !text::IsLetter(line.At(p))) return p;
  }
  return 0;
}

// With nothing to answer from, the caller's answer stands, less its closing blanks: the caller
// punctuates the reply next, and "I don't fully understand. " must not come out as
// "I don't fully understand. . ".
void KeepCallersAnswer(text::Text255& reply) { reply = text::TrimRight(reply); }

}  // namespace

void BuildKeywordIndex() {
  KeywordIndex& x = keywordIndex;
  x.count = Keywords == nullptr ? 0 : std::clamp<int>(KeywordCount, 0, kKeywordCapacity);
  x.firstEmpty = 0;
  std::array<uint16_t, 257> sizes{};
  for (int i = 1; i <= x.count; ++i) {
    // Upper-cased through a plain buffer: UpperCase would copy a whole Text255 twice.
    const std::string_view keyword = Keywords[i].View();
    char upper[KeywordText::kCapacity];
    std::memcpy(upper, keyword.data(), keyword.size());
    text::UpperCaseBytes(upper, keyword.size());
    x.upper[i] = std::string_view(upper, keyword.size());
    if (x.upper[i].Empty()) {
      if (x.firstEmpty == 0) x.firstEmpty = i;
    } else {
      ++sizes[static_cast<uint8_t>(x.upper[i].First())];
    }
  }
  x.groupStart[0] = 0;
  for (int b = 0; b < 256; ++b) x.groupStart[b + 1] = static_cast<uint16_t>(x.groupStart[b] + sizes[b]);
  std::array<uint16_t, 256> next;
  std::memcpy(next.data(), x.groupStart.data(), sizeof next);
  for (int i = 1; i <= x.count; ++i) {
    if (!x.upper[i].Empty()) x.members[next[static_cast<uint8_t>(x.upper[i].First())]++] = static_cast<uint16_t>(i);
  }
}

int FirstKeyword(const text::Text255& line, int16_t& pos) {
  const KeywordIndex& x = keywordIndex;
  const int n = line.Length();
  int best = x.count + 1;
  pos = 0;
  if (x.firstEmpty != 0) {
    const int p = EmptyKeywordPos(line);
    if (p != 0) {
      best = x.firstEmpty;
      pos = static_cast<int16_t>(p);
    }
  }
  char upper[text::Text255::kCapacity];
  for (int p = 1; p <= n; ++p) upper[p - 1] = text::UpperChar(line.At(p));
  // Positions in increasing order: the first hit of a keyword is its first position, and only
  // keywords before the best one so far are still worth trying.
  for (int p = 1; p <= n; ++p) {
    if (text::IsLetter(line.At(p - 1))) continue;  // no whole word starts right after a letter
    const uint8_t b = static_cast<uint8_t>(upper[p - 1]);
    for (int m = x.groupStart[b]; m < x.groupStart[b + 1]; ++m) {
      const int i = x.members[m];
      if (i >= best) break;
      const KeywordText& k = x.upper[i];
      if (k.Length() > n - p + 1) continue;
      if (std::memcmp(upper + p - 1, k.View().data(), static_cast<size_t>(k.Length())) != 0) continue;
      if (text::IsLetter(line.At(p + k.Length()))) continue;
      best = i;
      pos = static_cast<int16_t>(p);
      break;
    }
  }
  return best <= x.count ? best : x.count;
}

int16_t KeywordPos(const text::Text255& keyword, const text::Text255& line) {
  const int k = keyword.Length();
  const int n = line.Length();
  if (k > n) return 0;
  for (int p = 1; p <= n - k + 1; ++p) {
    if (text::IsLetter(line.At(p - 1))) continue;  // no whole word starts right after a letter
    bool same = true;
    for (int j = 0; j < k && same; ++j) same = text::UpperChar(line.At(p + j)) == text::UpperChar(keyword.At(1 + j));
    if (!same) continue;
    // At() gives '\0' outside the line, which is not a letter: both ends of the line are
    // boundaries without a special case.
    if (!text::IsLetter(line.At(p - 1)) && !text::IsLetter(line.At(p + k))) return static_cast<int16_t>(p);
  }
  return 0;
}

bool ContainsWord(const text::Text255& line, const text::Text255& word) {
  return KeywordPos(text::Trim(text::UpperCase(word)), text::Trim(text::UpperCase(line))) != 0;
}

void PunctuateReply(text::Text255& reply) {
  if (!IsOneOf(reply.Last(), kSentenceEnds)) reply += '.';
  reply += ' ';
}

void KeywordReply(text::Text255& input, text::Text255& reply) {
  while (IsOneOf(input.Last(), kTrailingPunctuation)) input.Truncate(input.Length() - 1);

  // A file without keywords has no group to fall back on: the caller's default answer stays.
  if (KeywordCount <= 0 || Keywords == nullptr) return KeepCallersAnswer(reply);
  const int count = KeywordCount < kKeywordCapacity ? KeywordCount : kKeywordCapacity;
  if (keywordIndex.count != count) BuildKeywordIndex();  // tables filled without the loader

  // The first keyword in file order wins, wherever in the line another one stands; a line
  // without any is answered by the last group.
  int16_t pos = 0;
  const int i = FirstKeyword(input, pos);

  // The tail skips the one character after the keyword, normally the separating space.
  text::Text255 tail = text::RightStr(input, input.Length() - pos - Keywords[i].Length());
  tail = text::UpperCase(tail);
  Reflect(tail);

  const ReplyRange group = KeywordGroups[i];
  const int size = group.last - group.first + 1;
  const int number = group.first + static_cast<int>(words::Random(size > 0 ? static_cast<uint32_t>(size) : 0));
  // A group without replies points at the next group's first reply; past the last stored reply
  // there is nothing to borrow and the caller's default answer stays.
  if (number < 1 || number > ReplyCount || number > kReplyCapacity) return KeepCallersAnswer(reply);

  text::Text255 answer = Replies[number];
  if (answer.Last() == kReplyMarker) {
    answer.Truncate(answer.Length() - 1);
    answer += ' ';
    answer += tail;
  }
  answer = text::Capitalize(text::LowerCase(answer));
  if (OpensWithQuestionWord(answer)) answer += '?';
  reply = answer;
}

}  // namespace responder
