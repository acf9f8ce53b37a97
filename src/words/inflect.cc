/*
 * Builds inflected word forms by looking at letters at the ends of a text, using no dictionary.
 * Each rule returns a new text and leaves its argument alone. The -ing and past forms share one
 * step that trims the verb and drops a final E.
 */
#include "words/inflect.h"

#include "text/strings.h"

namespace words {

using text::Text255;

namespace {

constexpr int kPastStemLength = 25;  // past tenses work on at most this many characters

// Y counts as a consonant, and so does the '\0' read from an empty text.
bool IsVowel(char c) {
  char u = text::UpperChar(c);
  return u == 'A' || u == 'E' || u == 'I' || u == 'O' || u == 'U';
}

// The upper-cased last character, '\0' for an empty text.
char LastUpper(const Text255& s) { return text::UpperChar(s.Last()); }

Text255 WithoutLast(Text255 s) {
  s.Truncate(s.Length() - 1);
  return s;
}

}  // namespace

Text255 WithArticle(const Text255& phrase) { return (IsVowel(text::Trim(phrase).First()) ? "an " : "a ") + phrase; }

Text255 MakePlural(const Text255& noun) {
  const Text255 last2 = text::UpperCase(text::RightStr(noun, 2));
  const char last = LastUpper(noun);
  if (last == 'S' || last2 == "CH" || last2 == "SH" || last == 'X') return noun + "es";
  if (last == 'Y') return WithoutLast(noun) + "ies";
  return noun + "s";
}

Text255 MakeNessNoun(const Text255& adjective) {
  Text255 s = adjective;
  if (s.Last() == 'y') s.Set(s.Length(), 'i');
  return s + "ness";
}

Text255 MakeAdverb(const Text255& adjective) {
  if (LastUpper(adjective) == 'Y') return WithoutLast(adjective) + "ily";
  return adjective + "ly";
}

// "carry" has a consonant before its Y and gives "carries"; "play" has a vowel there and gives
// "plays".
Text255 MakeVerbS(const Text255& verb) {
  // A one-letter verb has no letter before its Y: At(0) gives '\0', which is no vowel.
  if (LastUpper(verb) == 'Y' && !IsVowel(verb.At(verb.Length() - 1))) return WithoutLast(verb) + "ies";
  if (LastUpper(verb) == 'S') return verb + "es";
  return verb + "s";
}

Text255 StripFinalE(const Text255& verb) {
  Text255 s = text::Trim(verb);
  if (LastUpper(s) == 'E') s.Truncate(s.Length() - 1);
  return s;
}

Text255 MakeIngVerb(const Text255& verb) { return StripFinalE(verb) + "ing"; }

Text255 MakePastVerb(const Text255& verb) {
  Text255 s = text::LeftStr(verb, kPastStemLength);
  const int n = s.Length();
  // Positions count from 1, so n is the last letter: "stop" becomes "stopp", then "stopped". The
  // length test keeps At(n - 1) on a real letter.
  if (n >= 2 && IsVowel(s.At(n - 1)) && !IsVowel(s.At(n))) s += s.At(n);
  // Doubling can make a 25-letter stem 26 long; this second cut drops the added letter again.
  return text::LeftStr(StripFinalE(s), kPastStemLength) + "ed";
}

}  // namespace words
