// The textual inflection rules that turn base forms from the word file into articles, plurals,
// adverbs, "ness" nouns and verb forms. They look only at the last one or two letters (the
// article at the first) and know no exceptions: "seed" as the past of "see" is kept on purpose.
#pragma once

#include "text/text255.h"

namespace words {

// "a " or "an " in front of the phrase, by its first non-blank letter; the phrase is kept as
// it stands (leading blanks included).
text::Text255 WithArticle(const text::Text255& phrase);
// -es after S, CH, SH or X; -ies for a final Y; -s otherwise.
text::Text255 MakePlural(const text::Text255& noun);
// A final lower-case y becomes i, then "ness".
text::Text255 MakeNessNoun(const text::Text255& adjective);
// A final Y of either case becomes i, then "ly".
text::Text255 MakeAdverb(const text::Text255& adjective);
// -ies for a Y after a consonant, -es after S, -s otherwise.
text::Text255 MakeVerbS(const text::Text255& verb);
// The verb trimmed and without one final E.
text::Text255 StripFinalE(const text::Text255& verb);
// StripFinalE, then "ing"; no consonant is doubled.
text::Text255 MakeIngVerb(const text::Text255& verb);
// The first 25 characters, a final consonant after a vowel doubled, StripFinalE, then "ed".
text::Text255 MakePastVerb(const text::Text255& verb);

}  // namespace words
