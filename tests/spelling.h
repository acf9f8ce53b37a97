// Spelling checks for the shipped data: words are looked up in Debian's hunspell
// dictionaries for American and British English, and a word passes if either knows it.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace spelling {

// The words of a text: runs of letters, with apostrophes and hyphens inside a word kept (so
// "don't" and "mother-in-law" stay whole; hunspell checks each part of a hyphenated word).
// Anything else separates words.
std::set<std::string> WordsOf(std::string_view text);

// Adds the words of `text` to `words`.
void CollectWords(std::string_view text, std::set<std::string>& words);

// Looks the words up. Returns false and sets `error` when hunspell or one of its
// dictionaries cannot be run; otherwise fills `misspelt` with the words that neither
// dictionary knows and returns true.
bool FindMisspelt(const std::set<std::string>& words, std::set<std::string>& misspelt, std::string& error);

// The message a test gives when hunspell is missing.
inline constexpr const char* kInstallHint =
    "the spelling check needs hunspell and its dictionaries: "
    "apt-get install hunspell hunspell-en-us hunspell-en-gb";

}  // namespace spelling
