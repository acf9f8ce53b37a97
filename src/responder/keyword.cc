#include "responder/keyword.h"

#include <string_view>

#include "driver/state.h"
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
  for (std::string_view word : kQuestionWords) {
    if (text::LeftStr(text::UpperCase(reply), static_cast<int>(word.size())) == word) return true;
  }
  return false;
}

// With nothing to answer from, the caller's answer stands, less its closing blanks: the caller
// punctuates the reply next, and "I don't fully understand. " must not come out as
// "I don't fully understand. . ".
void KeepCallersAnswer(text::Text255& reply) { reply = text::TrimRight(reply); }

}  // namespace

int16_t KeywordPos(const text::Text255& keyword, const text::Text255& line) {
  const int k = keyword.Length();
  const int n = line.Length();
  if (k > n) return 0;
  for (int p = 1; p <= n - k + 1; ++p) {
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

void KeywordReply(text::Text255& reply) {
  text::Text255& input = driver::InputLine;
  while (IsOneOf(input.Last(), kTrailingPunctuation)) input.Truncate(input.Length() - 1);

  // A file without keywords has no group to fall back on: the caller's default answer stays.
  if (KeywordCount <= 0 || Keywords == nullptr) return KeepCallersAnswer(reply);
  const int count = KeywordCount < kKeywordCapacity ? KeywordCount : kKeywordCapacity;

  // The first keyword in file order wins, wherever in the line another one stands; a line
  // without any is answered by the last group.
  int i = 1;
  int pos = 0;
  for (; i <= count; ++i) {
    pos = KeywordPos(Keywords[i], input);
    if (pos != 0) break;
  }
  if (pos == 0) i = count;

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
