/*
 * Splits text into words and finds those that two hunspell dictionaries both reject. The splitting
 * fills a sorted set, so each word is looked up once; the lookup writes that set to a temporary
 * file, runs hunspell on it for one dictionary after the other, and keeps the words that are in
 * both lists of unknowns. Failures come back as false with a message in the error string.
 */
#include "spelling.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <fstream>

namespace spelling {
namespace {

// isalpha is undefined for negative values other than EOF, so a char with its high bit set has to
// be made unsigned first.
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Runs `hunspell -l` with one dictionary over the word list in `path`; the words it prints
// are the ones that dictionary does not know.
bool UnknownTo(const char* dictionary, const std::string& path, std::set<std::string>& unknown, std::string& error) {
  // Error output joins the pipe so that a failed run can be explained; the text is split into
  // words only when the status is zero.
  const std::string command = std::string("hunspell -l -d ") + dictionary + " '" + path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    error = "cannot run hunspell";
    return false;
  }
  std::string output;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int status = pclose(pipe);
  if (status != 0) {
    error = "hunspell -d " + std::string(dictionary) + " failed: " + output;
    return false;
  }
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    if (end > start) unknown.insert(output.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

}  // namespace

void CollectWords(std::string_view text, std::set<std::string>& words) {
  size_t i = 0;
  while (i < text.size()) {
    if (!IsLetter(text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    // A word goes on through an apostrophe or hyphen only when a letter follows it.
    while (end < text.size() && (IsLetter(text[end]) || ((text[end] == '\'' || text[end] == '-') &&
                                                         end + 1 < text.size() && IsLetter(text[end + 1])))) {
      ++end;
    }
    words.insert(std::string(text.substr(i, end - i)));
    i = end;
  }
}

std::set<std::string> WordsOf(std::string_view text) {
  std::set<std::string> words;
  CollectWords(text, words);
  return words;
}

bool FindMisspelt(const std::set<std::string>& words, std::set<std::string>& misspelt, std::string& error) {
  misspelt.clear();
  if (words.empty()) return true;
  char path[] = "/tmp/dorvish-words-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    error = "cannot make a temporary word list";
    return false;
  }
  close(fd);
  {
    // The inner scope closes the stream, which flushes the words to the file before hunspell opens
    // it.
    std::ofstream list(path);
    for (const std::string& word : words) list << word << '\n';
  }
  std::set<std::string> unknown_us;
  std::set<std::string> unknown_gb;
  // The && skips the British run when the American one fails, so error describes the first
  // failure.
  const bool ran = UnknownTo("en_US", path, unknown_us, error) && UnknownTo("en_GB", path, unknown_gb, error);
  unlink(path);
  if (!ran) {
    error += std::string(" (") + kInstallHint + ")";
    return false;
  }
  for (const std::string& word : unknown_us) {
    if (unknown_gb.count(word) != 0) misspelt.insert(word);
  }
  return true;
}

}  // namespace spelling
