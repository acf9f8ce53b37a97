// The word database ai_words.dat: the word categories of kCategoryTable, loaded once at
// start-up from the directory of the program's own executable.
#pragma once

#include <cstdint>
#include <string>

#include "text/diagnostics.h"
#include "text/text255.h"

namespace words {

// One entry of the word file; longer texts keep their first 21 characters.
using WordText = text::BoundedText<21>;

// The categories, numbered in the order of their sections in the file; End follows the last
// and is none.
enum class WordCategory : uint8_t {
  Prep = 1,
  Place,
  Noun,
  Plural,
  Adjective,
  Adverb,
  Name,
  Verb,
  PVerb,
  SNoun,
  Exclam,
  Trans,
  End,
};

struct CategoryInfo {
  const char* tag;  // the section line that starts the category's entries
  int capacity;     // entries kept; those past it are dropped
  int generous;     // what the shipped file holds at least, so that stories seldom repeat (its tests hold it)
};

// One row a category, in number order. Everything that goes over all the categories (the
// loader, the usability check, the checker's summary, the tests' loops) reads this table.
inline constexpr CategoryInfo kCategoryTable[] = {
    {":PREP", 50, 25},        {":PLACE", 50, 40},    {":NOUN", 400, 300}, {":PLURAL", 200, 150},
    {":ADJECTIVE", 300, 200}, {":ADVERB", 300, 120}, {":NAME", 50, 40},   {":VERB", 200, 150},
    {":PVERB", 100, 60},      {":SNOUN", 50, 30},    {":EXCLAM", 50, 30}, {":TRANS", 50, 30},
};
constexpr int kWordCategoryCount = static_cast<int>(sizeof(kCategoryTable) / sizeof(kCategoryTable[0]));
static_assert(static_cast<int>(WordCategory::End) == kWordCategoryCount + 1,
              "WordCategory and kCategoryTable must name the same categories, in the same order");

extern text::BoundedText<16> WordFileName;  // "ai_words.dat", set by InitWordUnit

// The section tag of a category (":PREP" ... ":TRANS"), how many entries it can hold and how
// many the shipped file holds at least (kCategoryTable); "" and 0 for no category.
const char* CategoryTag(WordCategory category);
int CategoryCapacity(WordCategory category);
int GenerousCount(WordCategory category);
// How many entries the category holds, and the entry in slot 1..count (empty outside).
int WordCount(WordCategory category);
WordText WordEntry(WordCategory category, int slot);
// The line of the last loaded word file the entry in slot 1..count was read from (0 outside),
// so the data-file checker can point at it.
int WordLine(WordCategory category, int slot);

// Sets the word unit's fixed settings (file name, topic memory off, topic odds) and the seed
// mixing state; runs once before anything else.
void InitWordUnit();
// Puts the whole word unit back as a fresh process has it: empty tables, no file name, the
// generators' topic, odds, seed mixing and pick counts at their first values, the shared
// generator at seed 0 with no scripted draws (for tests and fuzz targets, which hold many
// conversations in one process).
void ResetWordUnit();
// Reads the word file from the program's own directory. A missing file, or one that leaves a
// category without an entry that can ever finish expanding, ends the program with status 1
// after its message; a file that cannot be read ends it through the fatal error report.
void LoadWordFile();
// Reads the word file at path into the tables. Gives why the file cannot be used ("word file
// missing!" when it cannot be opened for reading, "has no usable entries under
// :PLACE!" when a category can give no word), or the empty text when it was loaded. A file
// that exists but cannot be read ends the program through the fatal error report.
text::Text255 ReadWordFile(const std::string& path);
// Empties the tables and fills them from the contents of a word file. When notes is given,
// everything the loader did other than what the file literally says is added to it.
void LoadWordsFrom(const std::string& contents, text::Diagnostics* notes);

// True when the file can be opened for reading. A read-only file is a usable word file: an
// installed copy is read-only for everyone but its owner. Paths of any length are accepted.
bool FileExists(const std::string& path);
// The directory part of a path, up to and including its last "/"; empty when there is none.
std::string DirectoryOf(const std::string& path);
// The directory of the running executable, or empty when the system does not tell.
std::string ProgramDirectory();

}  // namespace words
