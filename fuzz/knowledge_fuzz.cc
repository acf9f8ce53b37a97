// The keyword file loader and the keyword responder over any bytes. The input is a knowledge
// file, then (after the first byte 0xFF, when there is one) typed lines separated by LF. The
// tables must stay within their capacities and hang together; loading must not depend on
// whether notes are kept; every line must get an answer that the keyword search can account for.
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/fake_platform.h"
#include "responder/keyword.h"
#include "responder/knowledge.h"
#include "text/strings.h"
#include "words/random.h"

namespace {

using namespace responder;

constexpr int kMaxLines = 8;

void Check(bool holds) {
  if (!holds) std::abort();
}

bool Upper(std::string_view s) {
  for (char c : s)
    if (c >= 'a' && c <= 'z') return false;
  return true;
}

// The tables as a string, to compare two loads.
std::string Snapshot() {
  std::string s = std::to_string(KeywordCount) + "/" + std::to_string(ReplyCount) + "\n";
  for (int i = 1; i <= KeywordCount; ++i)
    s += Keywords[i].Str() + "\t" + std::to_string(KeywordGroups[i].first) + ":" +
         std::to_string(KeywordGroups[i].last) + "\n";
  for (int i = 1; i <= ReplyCount; ++i) s += Replies[i].Str() + "\n";
  return s;
}

void CheckTables() {
  Check(KeywordCount >= 0 && KeywordCount <= kKeywordCapacity);
  Check(ReplyCount >= 0 && ReplyCount <= kReplyCapacity);
  int previousFirst = 1;
  for (int i = 1; i <= KeywordCount; ++i) {
    const ReplyRange g = KeywordGroups[i];
    Check(Keywords[i].Length() <= KeywordText::kCapacity);
    Check(Upper(Keywords[i].View()));
    Check(Keywords[i].First() != ' ');
    // A group's replies are stored ones, or none (last = first - 1) pointing just past them.
    Check(g.first >= 1 && g.first <= ReplyCount + 1);
    Check(g.last >= g.first - 1 && g.last <= ReplyCount);
    Check(g.first >= previousFirst);
    previousFirst = g.first;
  }
  for (int i = KeywordCount + 1; i <= kKeywordCapacity; ++i) Check(Keywords[i].Empty());
  for (int i = 1; i <= ReplyCount; ++i) {
    Check(Replies[i].Length() <= ReplyText::kCapacity);
    Check(Upper(Replies[i].View()));
  }
  for (int i = ReplyCount + 1; i <= kReplyCapacity; ++i) Check(Replies[i].Empty());
}

void CheckReply(const text::Text255& typed, int lineNumber) {
  text::Text255 left = typed;
  text::Text255 reply = "I don't fully understand. ";
  words::SetRandomSeed(static_cast<uint32_t>(lineNumber) * 2654435761u);
  KeywordReply(left, reply);
  // The line loses its trailing punctuation, nothing else.
  Check(left.Length() <= typed.Length());
  Check(left == text::LeftStr(typed, left.Length()));
  Check(std::string_view("!,./:;?").find(left.Last()) == std::string_view::npos || left.Empty());
  Check(!reply.Empty() || KeywordCount > 0);
  if (reply == "I don't fully understand.") return;  // the caller's answer, less its blank
  Check(KeywordCount > 0);
  // An answer from a reply starts with its first letter raised.
  Check(!(reply.First() >= 'a' && reply.First() <= 'z'));
  // The keyword that stands in the line is really there as a whole word.
  for (int i = 1; i <= KeywordCount; ++i) {
    const int pos = KeywordPos(Keywords[i], left);
    if (pos == 0) continue;
    Check(pos >= 1 && pos + Keywords[i].Length() - 1 <= left.Length());
    Check(text::UpperCase(left.Copy(pos, Keywords[i].Length())) == text::UpperCase(Keywords[i]));
    Check(!text::IsLetter(left.At(pos - 1)) && !text::IsLetter(left.At(pos + Keywords[i].Length())));
    break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fake::Reset();
  fake::SetExitMode(fake::ExitMode::kThrow);
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t split = all.find('\xff');
  const std::string file(all.substr(0, split));

  LoadKnowledgeFrom(file, nullptr);
  CheckTables();
  const std::string plain = Snapshot();
  text::Diagnostics notes;
  LoadKnowledgeFrom(file, &notes);
  Check(Snapshot() == plain);
  for (const text::Diagnostic& note : notes) Check(note.line >= 0 && !note.message.empty() && !note.kind.empty());

  std::string_view lines = split == std::string_view::npos ? std::string_view() : all.substr(split + 1);
  for (int n = 1; n <= kMaxLines && !lines.empty(); ++n) {
    const size_t end = lines.find('\n');
    // Typed lines reach the responder trimmed, as the main loop leaves them.
    CheckReply(text::Trim(text::Text255(lines.substr(0, end))), n);
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
  }
  return 0;
}
