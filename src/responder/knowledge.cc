#include "responder/knowledge.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "fatal/fatal.h"
#include "platform/platform.h"
#include "responder/keyword.h"
#include "text/strings.h"

namespace responder {

ReplyRange* KeywordGroups = nullptr;
KeywordText* Keywords = nullptr;
ReplyText* Replies = nullptr;
int16_t KeywordCount = 0;
int16_t ReplyCount = 0;

namespace {

constexpr const char* kFileName = "Dorvish.dat";
constexpr size_t kLineCapacity = 255;
constexpr char kEndOfFileMark = 26;

// Where the entries of the last loaded file came from (index 0 unused). Fixed arrays, not
// vectors: nothing may be allocated before main, where a failure could not be reported.
std::array<int, kKeywordCapacity + 1> keywordLineOf{};
std::array<int, kKeywordCapacity + 1> keywordGroupOf{};
std::array<int, kReplyCapacity + 1> replyLineOf{};
int groupsRead = 0;

// The file as a sequence of lines. CR LF, a lone CR and a lone LF all end a line, so a file
// saved by an editor on any system reads the same; the odd ones are counted for the notes.
struct LineReader {
  std::string_view data;                         // the file up to its end-of-file mark
  size_t next = 0;                               // offset of the next line's first byte
  size_t nextReturn = std::string_view::npos;    // the first CR at or after next, once looked for
  size_t nextLineFeed = std::string_view::npos;  // the first LF at or after next, once looked for
  int number = 0;                                // 1-based number of the line last read
  int loneLineFeeds = 0;
  int firstLoneLineFeed = 0;
  int loneReturns = 0;
  int firstLoneReturn = 0;
};

bool AtEnd(const LineReader& r) { return r.next >= r.data.size(); }

// The first c at or after from, or the end of the data; found is the last answer, still good
// while it lies ahead, so each byte is looked at once for each of the two line-end bytes.
size_t NextOf(std::string_view data, char c, size_t from, size_t found) {
  if (found != std::string_view::npos && found >= from) return found;
  const void* at = std::memchr(data.data() + from, c, data.size() - from);
  return at ? static_cast<size_t>(static_cast<const char*>(at) - data.data()) : data.size();
}

std::string_view NextLine(LineReader& r) {
  const size_t start = r.next;
  r.nextReturn = NextOf(r.data, '\r', start, r.nextReturn);
  r.nextLineFeed = NextOf(r.data, '\n', start, r.nextLineFeed);
  const size_t end = std::min(r.nextReturn, r.nextLineFeed);
  ++r.number;
  if (end == r.data.size()) {
    r.next = r.data.size();
    return r.data.substr(start);
  }
  r.next = end + 1;
  if (r.data[end] == '\n') {
    if (r.loneLineFeeds++ == 0) r.firstLoneLineFeed = r.number;
  } else if (r.next < r.data.size() && r.data[r.next] == '\n') {
    ++r.next;
  } else if (r.next < r.data.size()) {
    // A CR as the very last byte is an ordinary last line end; only one with more after it
    // and no LF is worth a note.
    if (r.loneReturns++ == 0) r.firstLoneReturn = r.number;
  }
  return r.data.substr(start, end - start);
}

// The 1-based number of the line that holds byte offset pos, counting line ends as NextLine does.
int LineOfOffset(std::string_view data, size_t pos) {
  int line = 1;
  for (size_t i = 0; i < pos && i < data.size(); ++i) {
    if (data[i] == '\n' || (data[i] == '\r' && !(i + 1 < data.size() && data[i + 1] == '\n'))) ++line;
  }
  return line;
}

struct Loader {
  text::Diagnostics* notes = nullptr;
  text::Diagnostics groupNotes;  // held back until the group is known to be kept
  int replies = 0;               // replies stored so far
  bool keywordsFull = false;
  bool repliesFull = false;
};

void Note(text::Diagnostics& to, int line, const char* kind, std::string message) {
  to.push_back({kFileName, line, text::Severity::kWarning, kind, std::move(message)});
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Titles whose full stop ends no sentence: "DR. WHO" is a name.
constexpr std::string_view kTitles[] = {"MR", "MRS", "MS", "DR", "ST", "JR", "SR"};

// A sentence end with more words after it ("NO. WHY", "STOP! NOW"): a keyword like that is more
// likely a reply that landed among the keywords. A full stop after an initial or a title does
// not count.
bool HoldsSentenceEnd(const text::Text255& line) {
  for (int p = 2; p < line.Length(); ++p) {
    const char c = line.At(p);
    if ((c != '.' && c != '?' && c != '!') || line.At(p + 1) != ' ') continue;
    int next = p + 1;
    while (line.At(next) == ' ') ++next;
    if (!text::IsLetter(line.At(next)) && !(line.At(next) >= '0' && line.At(next) <= '9')) continue;
    if (c == '.') {
      int start = p;
      while (start > 1 && text::IsLetter(line.At(start - 1))) --start;
      const std::string_view word = line.View().substr(static_cast<size_t>(start - 1), static_cast<size_t>(p - start));
      if (word.size() == 1 || std::find(std::begin(kTitles), std::end(kTitles), word) != std::end(kTitles)) continue;
    }
    return true;
  }
  return false;
}

constexpr char kLostBangHint[] = "perhaps a reply whose group lost its \"!\" line";

void AddKeyword(Loader& ld, const text::Text255& line, int number) {
  if (KeywordCount >= kKeywordCapacity) {
    if (!ld.keywordsFull && ld.notes) {
      Note(ld.groupNotes, number, "keyword-capacity",
           "more than " + std::to_string(kKeywordCapacity) + " keywords: " + Quoted(line.View()) +
               " and every later keyword are dropped");
    }
    ld.keywordsFull = true;
    return;
  }
  ++KeywordCount;
  Keywords[KeywordCount] = line;
  KeywordGroups[KeywordCount] = {static_cast<int16_t>(ld.replies + 1), 0};
  keywordLineOf[KeywordCount] = number;
  keywordGroupOf[KeywordCount] = groupsRead;
  if (!ld.notes) return;
  if (line.Length() > KeywordText::kCapacity) {
    Note(ld.groupNotes, number, "keyword-cut",
         "keyword is " + std::to_string(line.Length()) + " bytes; only the first " +
             std::to_string(KeywordText::kCapacity) + " are kept: " + Quoted(Keywords[KeywordCount].View()) +
             (line.View().find(' ') != std::string_view::npos
                  ? std::string("; so many words read like a sentence, ") + kLostBangHint
                  : std::string()));
  } else if (HoldsSentenceEnd(line)) {
    Note(ld.groupNotes, number, "keyword-sentence",
         "keyword " + Quoted(line.View()) + " reads like a sentence, " + kLostBangHint);
  }
  if (line.Empty()) {
    Note(ld.groupNotes, number, "empty-keyword",
         "blank line among the keywords is stored as an empty keyword, which matches many lines");
  }
}

void AddReply(Loader& ld, const text::Text255& line, int number) {
  if (ld.replies >= kReplyCapacity) {
    if (!ld.repliesFull && ld.notes) {
      Note(ld.groupNotes, number, "reply-capacity",
           "more than " + std::to_string(kReplyCapacity) + " replies: this one and every later reply are dropped");
    }
    ld.repliesFull = true;
    return;
  }
  ++ld.replies;
  Replies[ld.replies] = line;
  replyLineOf[ld.replies] = number;
  if (!ld.notes) return;
  if (line.Length() > ReplyText::kCapacity) {
    std::string message = "reply is " + std::to_string(line.Length()) + " bytes; only the first " +
                          std::to_string(ReplyText::kCapacity) + " are kept";
    const bool hadMarker = line.Last() == '*';
    const bool hasMarker = Replies[ld.replies].Last() == '*';
    if (hadMarker && !hasMarker) message += ", so its final \"*\" is lost and it no longer quotes the user";
    if (!hadMarker && hasMarker) message += ", and the cut leaves a \"*\" at its end that now quotes the user";
    Note(ld.groupNotes, number, "reply-cut", message);
  }
  if (line.Empty())
    Note(ld.groupNotes, number, "empty-reply", "blank line among the replies is stored as an empty reply");
}

// Clears the tables' entries from keyword (reply) number after the given counts on.
void ForgetAfter(Loader& ld, int keywords, int replies) {
  for (int i = keywords + 1; i <= KeywordCount; ++i) {
    Keywords[i] = KeywordText();
    KeywordGroups[i] = {0, 0};
  }
  KeywordCount = static_cast<int16_t>(keywords);
  for (int i = replies + 1; i <= ld.replies; ++i) Replies[i] = ReplyText();
  ld.replies = replies;
}

struct Borrow {
  int line;   // where the group's replies would have stood
  int reply;  // the reply number its keywords point at
};

}  // namespace

void ReserveKnowledgeTables() {
  if (KeywordGroups && Keywords && Replies) return;  // reserved once for the whole run
  KeywordGroups = new (std::nothrow) ReplyRange[kKeywordCapacity + 1]();
  Keywords = new (std::nothrow) KeywordText[kKeywordCapacity + 1];
  Replies = new (std::nothrow) ReplyText[kReplyCapacity + 1];
  if (!KeywordGroups || !Keywords || !Replies) fatal::FatalError("cannot reserve the keyword tables", ENOMEM);
}

void ForgetKnowledge() {
  delete[] KeywordGroups;
  delete[] Keywords;
  delete[] Replies;
  KeywordGroups = nullptr;
  Keywords = nullptr;
  Replies = nullptr;
  KeywordCount = 0;
  ReplyCount = 0;
  std::fill(keywordLineOf.begin(), keywordLineOf.end(), 0);
  std::fill(keywordGroupOf.begin(), keywordGroupOf.end(), 0);
  std::fill(replyLineOf.begin(), replyLineOf.end(), 0);
  groupsRead = 0;
  BuildKeywordIndex();
}

void LoadKnowledge(const std::string& folder) {
  std::string contents;
  int err = platform::ReadWholeFile(folder + kFileName, contents);
  if (err != 0) fatal::FatalDataFileError(kFileName, err, folder);
  LoadKnowledgeFrom(contents, nullptr);
}

void LoadKnowledgeFrom(const std::string& contents, text::Diagnostics* notes) {
  ReserveKnowledgeTables();
  Loader ld;
  ld.notes = notes;
  // Emptied, not overwritten: nothing past a text's length is ever read.
  for (int i = 0; i <= kKeywordCapacity; ++i) {
    Keywords[i].Truncate(0);
    KeywordGroups[i] = {0, 0};
  }
  for (int i = 0; i <= kReplyCapacity; ++i) Replies[i].Truncate(0);
  KeywordCount = 0;
  groupsRead = 0;
  const size_t firstNote = notes ? notes->size() : 0;

  // Every line is matched upper-cased: the file is upper-cased once, whole. The case rules
  // touch no line end, blank or end-of-file mark, so the lines fall where they did.
  const size_t mark = contents.find(kEndOfFileMark);
  std::string upper = contents.substr(0, mark);
  text::UpperCaseBytes(upper.data(), upper.size());
  LineReader reader;
  reader.data = std::string_view(upper);

  std::vector<Borrow> borrows;
  while (!AtEnd(reader)) {
    const int groupLine = reader.number + 1;
    const int keywordsBefore = KeywordCount;
    const int repliesBefore = ld.replies;
    int keywordLines = 0;
    int replyLines = 0;
    int bangLine = 0;
    bool allBlank = true;
    enum { kKeywords, kReplies, kClosed } section = kKeywords;
    ld.groupNotes.clear();
    ++groupsRead;

    // The end of the file is looked for only between groups: inside one the reader goes on to
    // the section's terminator, or to the end of the file, which closes the group.
    while (section != kClosed && !AtEnd(reader)) {
      const std::string_view raw = NextLine(reader);
      if (raw.size() > kLineCapacity && notes) {
        Note(ld.groupNotes, reader.number, "line-cut",
             "line is " + std::to_string(raw.size()) + " bytes; only the first " + std::to_string(kLineCapacity) +
                 " are read");
      }
      const text::Text255 line(text::TrimView(raw.substr(0, kLineCapacity)));
      if (!line.Empty()) allBlank = false;
      if (section == kKeywords) {
        if (line == "!") {
          section = kReplies;
          bangLine = reader.number;
        } else {
          ++keywordLines;
          AddKeyword(ld, line, reader.number);
        }
      } else if (line == ".") {
        section = kClosed;
      } else {
        ++replyLines;
        AddReply(ld, line, reader.number);
      }
    }

    if (section != kClosed && allBlank) {
      // Blank lines after the last group are dropped: kept, they would be an empty keyword
      // with no replies of its own.
      ForgetAfter(ld, keywordsBefore, repliesBefore);
      --groupsRead;
      if (notes) {
        Note(*notes, groupLine, "trailing-blank-group",
             "blank lines after the last group are ignored (they would make an empty keyword)");
      }
      break;
    }
    if (notes) {
      notes->insert(notes->end(), ld.groupNotes.begin(), ld.groupNotes.end());
      if (section != kClosed) {
        Note(*notes, groupLine, "unterminated-group",
             std::string("the file ends inside the group that starts here, before its ") +
                 (section == kKeywords ? "\"!\"" : "\".\"") + " line; the group is closed at the end of the file");
      }
      if (keywordLines == 0) {
        // A reply-less group just before points its keywords at this group's first reply.
        const bool firstBorrowed =
            !borrows.empty() && borrows.back().reply == repliesBefore + 1 && ld.replies > repliesBefore;
        Note(*notes, bangLine ? bangLine : groupLine, "group-no-keywords",
             firstBorrowed
                 ? std::string("group has no keywords; only its first reply is ever chosen, by the keywords of the "
                               "reply-less group before it")
                 : "group has no keywords; its " + std::to_string(replyLines) +
                       (replyLines == 1 ? " reply" : " replies") + " can never be chosen");
      }
      if (replyLines == 0 && KeywordCount > keywordsBefore)
        borrows.push_back({bangLine ? bangLine : groupLine, ld.replies + 1});
    }
    for (int i = keywordsBefore + 1; i <= KeywordCount; ++i) KeywordGroups[i].last = static_cast<int16_t>(ld.replies);
  }
  ReplyCount = static_cast<int16_t>(ld.replies);
  BuildKeywordIndex();

  if (!notes) return;
  for (const Borrow& b : borrows) {
    if (b.reply <= ReplyCount) {
      Note(*notes, b.line, "group-no-replies",
           "group has no replies; its keywords answer with reply " + std::to_string(b.reply) +
               " of the next group (line " + std::to_string(replyLineOf[b.reply]) + ")");
    } else {
      Note(*notes, b.line, "group-no-replies",
           "group has no replies and no reply follows it; its keywords get the default answer");
    }
  }
  if (reader.loneLineFeeds > 0) {
    Note(*notes, reader.firstLoneLineFeed, "lone-lf",
         std::to_string(reader.loneLineFeeds) +
             " line(s) end in a line feed without a carriage return; read as line ends");
  }
  if (reader.loneReturns > 0) {
    Note(*notes, reader.firstLoneReturn, "lone-cr",
         std::to_string(reader.loneReturns) +
             " line(s) end in a carriage return without a line feed; read as line ends");
  }
  if (mark != std::string_view::npos && mark + 1 < contents.size()) {
    Note(*notes, LineOfOffset(contents, mark), "eof-mark",
         "end-of-file mark (byte 26) before the end: the " + std::to_string(contents.size() - mark - 1) +
             " bytes after it are ignored");
  }
  std::stable_sort(notes->begin() + static_cast<std::ptrdiff_t>(firstNote), notes->end(),
                   [](const text::Diagnostic& a, const text::Diagnostic& b) { return a.line < b.line; });
}

int KeywordLine(int keyword) { return keyword >= 1 && keyword <= KeywordCount ? keywordLineOf[keyword] : 0; }
int ReplyLine(int reply) { return reply >= 1 && reply <= ReplyCount ? replyLineOf[reply] : 0; }
int KeywordGroup(int keyword) { return keyword >= 1 && keyword <= KeywordCount ? keywordGroupOf[keyword] : 0; }
int GroupCount() { return groupsRead; }

}  // namespace responder
