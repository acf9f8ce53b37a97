#include "words/word_file.h"

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "fatal/fatal.h"
#include "platform/platform.h"
#include "text/strings.h"
#include "words/generators.h"
#include "words/random.h"

namespace words {

using text::Text255;

text::BoundedText<16> WordFileName;

namespace {

constexpr const CategoryInfo (&kCategories)[kWordCategoryCount] = kCategoryTable;
constexpr char kEndTag[] = ":END";
constexpr int kMaxLineLength = 255;
constexpr char kEndOfFileMark = 26;
constexpr char kFileLabel[] = "ai_words.dat";  // the name the notes give the file

std::array<std::vector<WordText>, kWordCategoryCount> tables;  // filled slots, in file order
std::array<std::vector<int>, kWordCategoryCount> lines;        // the line each slot was read from

int Index(WordCategory category) { return static_cast<int>(category) - 1; }
bool Valid(WordCategory category) { return Index(category) >= 0 && Index(category) < kWordCategoryCount; }

// The category whose tag the upper-cased section line is, or 0.
int CategoryOfTag(const Text255& upper) {
  for (int c = 0; c < kWordCategoryCount; ++c)
    if (upper == kCategories[c].tag) return c + 1;
  return 0;
}

// Reads text-file lines from a whole file's contents: a line ends at CR (an LF right after it
// belongs to the line end), an LF elsewhere is an ordinary byte, byte 26 or the physical end
// ends the file, and a line is cut to 255 bytes.
struct LineReader {
  std::string_view bytes;  // the file up to its end-of-file mark
  size_t next = 0;
  int number = 0;        // 1-based number of the line last read
  bool cut = false;      // the line last read was longer than 255 bytes
  bool lone_lf = false;  // the line last read held an LF that does not follow a CR

  explicit LineReader(const std::string& contents)
      : bytes(std::string_view(contents).substr(0, contents.find(kEndOfFileMark))) {}

  bool AtEnd() const { return next >= bytes.size(); }

  // The next line's first 255 bytes, pointing into the contents.
  std::string_view Read() {
    ++number;
    const size_t start = next;
    const void* cr = std::memchr(bytes.data() + start, '\r', bytes.size() - start);
    const size_t end = cr ? static_cast<size_t>(static_cast<const char*>(cr) - bytes.data()) : bytes.size();
    const std::string_view whole = bytes.substr(start, end - start);
    cut = whole.size() > static_cast<size_t>(kMaxLineLength);
    lone_lf = whole.find('\n') != std::string_view::npos;
    next = end;
    if (next < bytes.size()) {
      ++next;
      if (next < bytes.size() && bytes[next] == '\n') ++next;
    }
    return whole.substr(0, kMaxLineLength);
  }
};

void Note(text::Diagnostics* notes, int line, text::Severity severity, const char* kind, const std::string& message) {
  if (notes) notes->push_back({kFileLabel, line, severity, kind, message});
}

// Notes on the whole of a category: nothing under it, or nothing that can be picked to the end.
// They point at the line of the category's first section tag (tagLines, 0 for none).
void NoteUnusableCategories(text::Diagnostics* notes, const int (&tagLines)[kWordCategoryCount]) {
  if (!notes) return;
  for (int c = 0; c < kWordCategoryCount; ++c) {
    const std::string tag = kCategories[c].tag;
    if (tables[c].empty()) {
      Note(notes, tagLines[c], text::Severity::kError, "empty-category",
           tag + " has no entries" + (tagLines[c] == 0 ? ": there is no " + tag + " section in the file" : ""));
    } else if (!CategoryUsable(static_cast<WordCategory>(c + 1))) {
      Note(notes, tagLines[c], text::Severity::kError, "never-finishes",
           "no entry under " + tag + " can ever finish expanding its placeholders");
    }
  }
}

bool lone_lf_seen = false;  // the last file loaded had a line end made of a lone LF

}  // namespace

const char* CategoryTag(WordCategory category) { return Valid(category) ? kCategories[Index(category)].tag : ""; }
int CategoryCapacity(WordCategory category) { return Valid(category) ? kCategories[Index(category)].capacity : 0; }
int GenerousCount(WordCategory category) { return Valid(category) ? kCategories[Index(category)].generous : 0; }

int WordCount(WordCategory category) { return Valid(category) ? static_cast<int>(tables[Index(category)].size()) : 0; }

WordText WordEntry(WordCategory category, int slot) {
  if (slot < 1 || slot > WordCount(category)) return WordText();
  return tables[Index(category)][slot - 1];
}

int WordLine(WordCategory category, int slot) {
  if (slot < 1 || slot > WordCount(category)) return 0;
  return lines[Index(category)][slot - 1];
}

void InitWordUnit() {
  WordFileName = "ai_words.dat";
  ResetGenerators();
}

void ResetWordUnit() {
  WordFileName = "";
  for (int c = 0; c < kWordCategoryCount; ++c) {
    tables[c].clear();
    lines[c].clear();
  }
  lone_lf_seen = false;
  ResetGenerators();
  SetRandomSeed(0);
  ClearScriptedDraws();
}

void LoadWordsFrom(const std::string& contents, text::Diagnostics* notes) {
  for (int c = 0; c < kWordCategoryCount; ++c) {
    tables[c].clear();
    lines[c].clear();
    tables[c].reserve(static_cast<size_t>(kCategories[c].capacity));
    lines[c].reserve(static_cast<size_t>(kCategories[c].capacity));
  }
  lone_lf_seen = false;
  LineReader reader(contents);
  int current = 0;             // the current section's category, 0 for none
  bool seen_tag = false;       // a section line has been read
  size_t before_tag_note = 0;  // index + 1 of the note on lines before the first tag
  int before_tag_lines = 0;
  int dropped[kWordCategoryCount] = {};
  size_t dropped_note[kWordCategoryCount] = {};  // index + 1 of each category's drop note
  int tag_line[kWordCategoryCount] = {};         // the line of each category's first tag
  bool stop = false;
  while (!stop && !reader.AtEnd()) {
    const std::string_view line = text::TrimView(reader.Read());
    // Only a section line is compared without regard to case, and only it can be the end tag.
    // (Declared, not value-initialised: a Text255() would zero all of its bytes every line.)
    Text255 upper;
    if (!line.empty() && line.front() == ':') upper = text::UpperCase(Text255(line));
    const int n = reader.number;
    stop = upper == kEndTag;
    if (reader.cut)
      Note(notes, n, text::Severity::kWarning, "line-cut", "line longer than 255 bytes; the rest of it is skipped");
    if (reader.lone_lf && !lone_lf_seen) {
      lone_lf_seen = true;
      Note(notes, n, text::Severity::kWarning, "lone-lf",
           "line holds an LF without a CR before it; only CR ends a line, so lines must end with CR LF");
    }
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == ':') {
      seen_tag = true;
      current = CategoryOfTag(upper);
      if (current != 0 && tag_line[current - 1] == 0) tag_line[current - 1] = n;
      if (current == 0 && !stop)
        Note(notes, n, text::Severity::kWarning, "unknown-tag",
             "unknown section " + std::string(line) + "; the lines after it are ignored until a known section");
      continue;
    }
    if (current == 0) {
      if (!seen_tag && notes) {
        ++before_tag_lines;
        if (before_tag_note == 0) {
          Note(notes, n, text::Severity::kWarning, "before-first-tag", "");
          before_tag_note = notes->size();
        }
        (*notes)[before_tag_note - 1].message =
            std::to_string(before_tag_lines) + " line(s) before the first section are ignored";
      }
      continue;
    }
    std::vector<WordText>& table = tables[current - 1];
    if (static_cast<int>(table.size()) >= kCategories[current - 1].capacity) {
      if (notes) {
        ++dropped[current - 1];
        if (dropped_note[current - 1] == 0) {
          Note(notes, n, text::Severity::kWarning, "over-capacity", "");
          dropped_note[current - 1] = notes->size();
        }
        (*notes)[dropped_note[current - 1] - 1].message =
            std::string(kCategories[current - 1].tag) + " holds " + std::to_string(kCategories[current - 1].capacity) +
            " entries; " + std::to_string(dropped[current - 1]) + " more from here on are dropped";
      }
      continue;
    }
    if (line.size() > static_cast<size_t>(WordText::kCapacity))
      Note(notes, n, text::Severity::kWarning, "entry-cut",
           "entry longer than 21 bytes is cut to \"" + WordText(line).Str() + "\"");
    table.push_back(WordText(line));
    lines[current - 1].push_back(n);
  }
  if (!stop && reader.next + 1 < contents.size()) {
    // The mark stands on a line of its own unless a line was cut off by it.
    const size_t at = reader.next;
    const bool line_start =
        at == 0 || contents[at - 1] == '\r' || (contents[at - 1] == '\n' && at >= 2 && contents[at - 2] == '\r');
    Note(notes, reader.number + (line_start ? 1 : 0), text::Severity::kWarning, "eof-mark",
         "byte 26 ends the file here; the " + std::to_string(contents.size() - reader.next - 1) +
             " byte(s) after it are ignored");
  }
  NoteUnusableCategories(notes, tag_line);
}

bool FileExists(const std::string& path) { return platform::CanOpenForReading(path); }

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ProgramDirectory() { return DirectoryOf(platform::ExecutablePath()); }

Text255 ReadWordFile(const std::string& path) {
  if (!FileExists(path)) return "word file missing!";
  std::string contents;
  const int err = platform::ReadWholeFile(path, contents);
  if (err != 0) fatal::FatalError("cannot read " + path, err);
  LoadWordsFrom(contents, nullptr);
  const int unusable = FirstUnusableCategory();
  if (unusable == 0) return Text255();
  Text255 reason = Text255("has no usable entries under ") + kCategories[unusable - 1].tag + "!";
  if (lone_lf_seen) reason += " Its lines end in LF alone; they must end in CR LF.";
  return reason;
}

void LoadWordFile() {
  const Text255 refusal = ReadWordFile(ProgramDirectory() + WordFileName.Str());
  if (refusal.Empty()) return;
  // The line break ends whatever line is in progress, such as the start-up's waiting message.
  console::NewLine();
  console::WriteLine("\"" + text::UpperCase(WordFileName) + "\" " + refusal);
  console::NewLine();
  platform::ExitProgram(1);
}

}  // namespace words
