#include "tools/checker.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/platform.h"
#include "responder/keyword.h"
#include "responder/knowledge.h"
#include "text/strings.h"
#include "words/generators.h"
#include "words/word_file.h"

#ifndef DORVISH_VERSION
#define DORVISH_VERSION "unknown"
#endif
#ifndef DORVISH_PROGRAM_SUBDIR
#define DORVISH_PROGRAM_SUBDIR "lib/dorvish"
#endif

namespace checker {

namespace {

constexpr char kProgramName[] = "dorvish-check";
constexpr char kKnowledgeFile[] = "Dorvish.dat";
constexpr char kWordFile[] = "ai_words.dat";

// The last group answers every line without a keyword; fewer replies than this repeat too often
// to pass for general ones.
constexpr int kGeneralGroupReplies = 5;

// Words after which an "&" stands where a noun is expected, so it reads as a role name, not as
// "and": "the & from next door", "fans of the &", "with & and %".
constexpr std::string_view kNounSlotWords[] = {
    "THE",  "A",   "AN", "MY", "YOUR", "HIS",  "HER", "ITS", "OUR",  "THEIR", "THIS", "THAT", "EVERY", "EACH",
    "SOME", "ANY", "NO", "OF", "FOR",  "WITH", "TO",  "BY",  "FROM", "LIKE",  "THAN", "AS",   "AND",   "OR",
};
// What may stand right before a closing "?" or "!" that ends a sentence: a word or a mark.
constexpr std::string_view kSentenceMarks = ".,;:!?'";

bool IsWordChar(char c) { return text::IsLetter(c) || (c >= '0' && c <= '9'); }

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// "1 reply", "2 replies".
std::string Count(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// Line order, the file as a whole first; notes on one line keep the order they were made in.
void SortByLine(text::Diagnostics& notes) {
  std::stable_sort(notes.begin(), notes.end(),
                   [](const text::Diagnostic& a, const text::Diagnostic& b) { return a.line < b.line; });
}

void Warn(text::Diagnostics& notes, const char* file, int line, const char* kind, std::string message) {
  notes.push_back({file, line, text::Severity::kWarning, kind, std::move(message)});
}

// --- Keyword file --------------------------------------------------------------------------

// A keyword can never win when an earlier keyword stands inside it as a whole word: wherever
// the later one matches, its own boundaries make the earlier one's hold too, and the earlier
// one is tried first. That is exactly the earlier keyword being found in the later one taken
// as a line, the line's ends counting as boundaries. (For a keyword that does not end in
// punctuation the test is also the only way: the line that is just that keyword is then
// answered by it.)
void NoteShadowedKeywords(text::Diagnostics& notes) {
  for (int later = 2; later <= responder::KeywordCount; ++later) {
    const text::Text255 keyword = responder::Keywords[later];
    for (int earlier = 1; earlier < later; ++earlier) {
      const text::Text255 other = responder::Keywords[earlier];
      if (responder::KeywordPos(other, keyword) == 0) continue;
      const std::string where = "(line " + std::to_string(responder::KeywordLine(earlier)) + ")";
      std::string message;
      if (other == keyword) {
        message = "keyword " + Quoted(keyword.View()) + " repeats the keyword of line " +
                  std::to_string(responder::KeywordLine(earlier)) + " and can never win";
      } else {
        message = "keyword " + Quoted(keyword.View()) + " can never win: the earlier " +
                  (other.Empty() ? std::string("empty keyword ") : "keyword " + Quoted(other.View()) + " ") + where +
                  " matches first in every line that holds it";
      }
      Warn(notes, kKnowledgeFile, responder::KeywordLine(later), "shadowed-keyword", message);
      break;
    }
  }
}

// The last keyword's group answers every line that holds no keyword.
void NoteLastGroup(text::Diagnostics& notes) {
  const int last = responder::KeywordCount;
  if (last == 0) {
    Warn(notes, kKnowledgeFile, 0, "no-keywords", "the file holds no keywords, so the keyword responder never answers");
    return;
  }
  int first = last;
  while (first > 1 && responder::KeywordGroup(first - 1) == responder::KeywordGroup(last)) --first;
  const responder::ReplyRange range = responder::KeywordGroups[last];
  const int replies = range.last - range.first + 1;
  if (replies < kGeneralGroupReplies) {
    Warn(notes, kKnowledgeFile, responder::KeywordLine(first), "last-group-not-general",
         "the last group answers every line that holds no keyword but has only " + Count(replies, "reply", "replies") +
             "; end the file with a general group of at least " + std::to_string(kGeneralGroupReplies));
  }
  // Without a keyword found, the quoted tail is the line less as many bytes as the last keyword
  // is long.
  const int cut = responder::Keywords[last].Length();
  const std::string quotes = cut == 0 ? "the whole line" : "the line without its first " + Count(cut, "byte", "bytes");
  for (int r = range.first; r <= range.last; ++r) {
    if (responder::Replies[r].Last() != '*') continue;
    Warn(notes, kKnowledgeFile, responder::ReplyLine(r), "general-reply-quotes",
         "this reply of the last group quotes the user; for a line that holds no keyword it quotes " + quotes);
  }
}

// A reply with no letter or digit says nothing, and is what a group's "." or "!" line becomes
// when it is mistyped (",") or out of place: the groups around it then run into one. A reply
// that quotes the user says the user's words.
void NoteRepliesWithoutWords(text::Diagnostics& notes) {
  for (int r = 1; r <= responder::ReplyCount; ++r) {
    const text::Text255 reply = responder::Replies[r];
    if (reply.Empty() || reply.Last() == '*') continue;  // the loader notes an empty one
    if (std::any_of(reply.View().begin(), reply.View().end(), IsWordChar)) continue;
    Warn(notes, kKnowledgeFile, responder::ReplyLine(r), "reply-without-words",
         "reply " + Quoted(reply.View()) +
             " holds no letter or digit; a mistyped or misplaced \".\" or \"!\" line reads as a reply like this, "
             "and the groups around it run into one");
  }
}

// --- Word file -----------------------------------------------------------------------------

// The word that ends just before position end (1-based, exclusive), upper-cased.
std::string WordBefore(const words::WordText& entry, int end) {
  int start = end;
  while (start > 1 && IsWordChar(entry.At(start - 1))) --start;
  return text::UpperCase(text::Text255(entry.Copy(start, end - start))).Str();
}

// An "&" joining two words the way "and" would: "R&B", "salt & pepper". After an article, a
// possessive or a preposition it stands where a noun goes and is taken as meant.
bool AmpersandReadsAsAnd(const words::WordText& entry, int p) {
  if (IsWordChar(entry.At(p - 1)) && IsWordChar(entry.At(p + 1))) return true;
  if (!(entry.At(p - 1) == ' ' && IsWordChar(entry.At(p - 2)) && entry.At(p + 1) == ' ' && IsWordChar(entry.At(p + 2))))
    return false;
  const std::string before = WordBefore(entry, p - 1);
  return std::find(std::begin(kNounSlotWords), std::end(kNounSlotWords), before) == std::end(kNounSlotWords);
}

// A closing "?" or "!" right after a word or a mark, as a sentence ends: "Really?", "Wow!".
// Standing alone, after a space, a quote or "[", it is taken as meant.
bool EndsLikeASentence(const words::WordText& entry) {
  const char last = entry.Last();
  if ((last != '?' && last != '!') || entry.Length() < 2) return false;
  const char before = entry.At(entry.Length() - 1);
  return IsWordChar(before) || kSentenceMarks.find(before) != std::string_view::npos;
}

void NoteEntry(text::Diagnostics& notes, const words::WordText& entry, int line) {
  const std::string quoted = Quoted(entry.View());
  if (EndsLikeASentence(entry)) {
    Warn(notes, kWordFile, line, "placeholder-as-text",
         std::string("\"") + entry.Last() + "\" at the end of " + quoted +
             " is a placeholder, not a sentence mark: it becomes " + words::PlaceholderMeaning(entry.Last()));
  }
  for (int p = 1; p <= entry.Length(); ++p) {
    if (entry.At(p) == '&' && AmpersandReadsAsAnd(entry, p)) {
      Warn(notes, kWordFile, line, "placeholder-as-text",
           "\"&\" in " + quoted + " is a placeholder, not \"and\": it becomes " + words::PlaceholderMeaning('&'));
      break;
    }
  }
  for (int p = 1; p <= entry.Length(); ++p) {
    if (entry.At(p) == words::kArticleMark && !words::PlaceholderMeaning(entry.At(p + 1))) {
      Warn(notes, kWordFile, line, "stray-article-mark",
           "\"[\" in " + quoted + " stands before no placeholder, so it stays in the text as it is");
      break;
    }
  }
}

void NoteEntries(text::Diagnostics& notes) {
  for (int c = 1; c <= words::kWordCategoryCount; ++c) {
    const auto category = static_cast<words::WordCategory>(c);
    for (int slot = 1; slot <= words::WordCount(category); ++slot)
      NoteEntry(notes, words::WordEntry(category, slot), words::WordLine(category, slot));
  }
}

// A file the program refuses while a line of it ends in LF alone is refused because of its line
// ends: only CR ends a line, so the sections run into one line and are not found. The program's
// own refusal says so; here it becomes the first finding, on the file as a whole, and the
// sections that were not found follow it.
void PutLineEndCauseFirst(text::Diagnostics& notes) {
  if (words::FirstUnusableCategory() == 0) return;
  const auto loneLf =
      std::find_if(notes.begin(), notes.end(), [](const text::Diagnostic& d) { return d.kind == "lone-lf"; });
  if (loneLf == notes.end()) return;
  const int line = loneLf->line;
  notes.erase(loneLf);
  notes.insert(notes.begin(), {kWordFile, 0, text::Severity::kError, "lone-lf",
                               "the program refuses this file because its lines end in LF alone (the first at line " +
                                   std::to_string(line) + "); only CR ends a line, so they must end in CR LF"});
}

// --- The command ---------------------------------------------------------------------------

bool failedOutput = false;  // a write to standard output failed; the run cannot count as clean

void WriteLine(std::string_view line) {
  for (char c : line)
    if (!failedOutput && platform::WriteOutputByte(static_cast<uint8_t>(c)) != 0) failedOutput = true;
  if (!failedOutput && platform::WriteOutputByte('\n') != 0) failedOutput = true;
}

void UsageError(const std::string& what) {
  platform::WriteErrorLine(std::string(kProgramName) + ": " + what);
  platform::WriteErrorLine(std::string("Try '") + kProgramName + " --help' for more information.");
}

constexpr const char* kHelp[] = {
    "Usage: dorvish-check [OPTION]... [KEYWORD-FILE [WORD-FILE]]",
    "Check the two data files Dorvish reads at start-up with the program's own loaders, and",
    "report line by line everything the program would do other than what the files say.",
    "",
    "KEYWORD-FILE defaults to Dorvish.dat in the current directory, WORD-FILE to the",
    "ai_words.dat the installed program reads.",
    "",
    "      --help     display this help and exit",
    "      --version  output version information and exit",
    "",
    "Each finding is one line, FILE:LINE: warning: MESSAGE or FILE:LINE: error: MESSAGE;",
    "a last line counts what the files hold.",
    "",
    "Exit status is 0 if the files are clean, 1 if there are only warnings, and 2 if there",
    "are errors (a file the program would refuse or could not read) or the command line is",
    "wrong.",
};

struct FileResult {
  std::string path;
  bool read = false;
  text::Diagnostics notes;
};

// Reads and checks one file; a file that cannot be read is an error on the file as a whole.
FileResult CheckFile(const std::string& path, text::Diagnostics (*check)(const std::string&), const char* refusal) {
  FileResult result;
  result.path = path;
  std::string contents;
  const int err = platform::ReadWholeFile(path, contents);
  if (err != 0) {
    result.notes.push_back({path, 0, text::Severity::kError, "cannot-read",
                            std::string("cannot read the file: ") + std::strerror(err) + "; " + refusal});
    return result;
  }
  result.read = true;
  result.notes = check(contents);
  for (text::Diagnostic& d : result.notes) d.file = path;
  return result;
}

std::string Summary(const FileResult& knowledgeFile, const FileResult& wordFile, int errors, int warnings) {
  std::string s = std::string(kProgramName) + ": " + knowledgeFile.path;
  if (knowledgeFile.read) {
    // The room left matters to whoever adds a group: keywords past the capacity are dropped,
    // and the general group with them.
    s += " " + Count(responder::GroupCount(), "group", "groups") + ", " + std::to_string(responder::KeywordCount) +
         " of " + std::to_string(responder::kKeywordCapacity) + " keywords, " +
         std::to_string(responder::kKeywordCapacity - responder::KeywordCount) + " free, " +
         Count(responder::ReplyCount, "reply", "replies");
  } else {
    s += " not read";
  }
  s += "; " + wordFile.path;
  if (wordFile.read) {
    for (int c = 1; c <= words::kWordCategoryCount; ++c) {
      const auto category = static_cast<words::WordCategory>(c);
      s += std::string(c == 1 ? " " : ", ") + words::CategoryTag(category) + " " +
           std::to_string(words::WordCount(category));
    }
  } else {
    s += " not read";
  }
  return s + "; " + Count(errors, "error", "errors") + ", " + Count(warnings, "warning", "warnings");
}

}  // namespace

text::Diagnostics CheckKnowledge(const std::string& contents) {
  text::Diagnostics notes;
  responder::LoadKnowledgeFrom(contents, &notes);
  NoteShadowedKeywords(notes);
  NoteRepliesWithoutWords(notes);
  NoteLastGroup(notes);
  SortByLine(notes);
  return notes;
}

text::Diagnostics CheckWords(const std::string& contents) {
  text::Diagnostics notes;
  words::LoadWordsFrom(contents, &notes);
  PutLineEndCauseFirst(notes);
  NoteEntries(notes);
  SortByLine(notes);
  return notes;
}

std::string FormatDiagnostic(const text::Diagnostic& d) {
  const char* severity = d.severity == text::Severity::kError ? "error" : "warning";
  const std::string place = d.line > 0 ? d.file + ":" + std::to_string(d.line) : d.file;
  return place + ": " + severity + ": " + d.message;
}

std::string DefaultWordFilePath() {
  const std::string dir = words::ProgramDirectory();
  const std::string beside = dir + kWordFile;
  if (dir.size() < 2 || platform::CanOpenForReading(beside)) return beside;
  // Installed, the checker is in bin/ and the program with its word file in lib/dorvish/.
  const std::string installed =
      words::DirectoryOf(dir.substr(0, dir.size() - 1)) + DORVISH_PROGRAM_SUBDIR + "/" + kWordFile;
  return platform::CanOpenForReading(installed) ? installed : beside;
}

int RunChecker(const std::vector<std::string>& args) {
  failedOutput = false;
  std::vector<std::string> files;
  bool options = true;
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--help") {
      for (const char* line : kHelp) WriteLine(line);
      return failedOutput ? 2 : 0;
    } else if (options && arg == "--version") {
      WriteLine(std::string(kProgramName) + " (Dorvish) " + DORVISH_VERSION);
      return failedOutput ? 2 : 0;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      UsageError("unrecognized option '" + arg + "'");
      return 2;
    } else if (files.size() == 2) {
      UsageError("extra operand '" + arg + "'");
      return 2;
    } else {
      files.push_back(arg);
    }
  }
  const std::string knowledgePath = files.size() > 0 ? files[0] : kKnowledgeFile;
  const std::string wordPath = files.size() > 1 ? files[1] : DefaultWordFilePath();

  const FileResult knowledgeFile = CheckFile(knowledgePath, CheckKnowledge, "the program stops at start-up without it");
  const FileResult wordFile =
      CheckFile(wordPath, CheckWords, "the program stops at start-up with \"word file missing!\"");
  int errors = 0;
  int warnings = 0;
  for (const FileResult* file : {&knowledgeFile, &wordFile}) {
    for (const text::Diagnostic& d : file->notes) {
      ++(d.severity == text::Severity::kError ? errors : warnings);
      WriteLine(FormatDiagnostic(d));
    }
  }
  WriteLine(Summary(knowledgeFile, wordFile, errors, warnings));
  if (errors > 0 || failedOutput) return 2;
  return warnings > 0 ? 1 : 0;
}

}  // namespace checker
