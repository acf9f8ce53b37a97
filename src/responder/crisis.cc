#include "responder/crisis.h"

#include "responder/keyword.h"

namespace responder {

namespace {

// The ways people commonly say it, matched as whole words and phrases like the keyword file's.
// Each spelling people type is its own row: with and without the apostrophe, "my self" apart,
// "wanna". Bare words that are mostly harmless ("die", "dead", "kill me") are left out, so
// "this film was to die for" or "my feet are killing me" are answered as usual.
constexpr std::string_view kCrisisPhrases[] = {
    // suicide
    "SUICIDE",
    "SUICIDAL",
    "KILL MYSELF",
    "KILLING MYSELF",
    "KILL MY SELF",
    "KILLING MY SELF",
    "END MY LIFE",
    "ENDING MY LIFE",
    "END MY OWN LIFE",
    "TAKE MY OWN LIFE",
    "TAKING MY OWN LIFE",
    "END IT ALL",
    "ENDING IT ALL",
    // wanting to die
    "WANT TO DIE",
    "WANTED TO DIE",
    "WANTING TO DIE",
    "WANNA DIE",
    "WANT TO BE DEAD",
    "WANNA BE DEAD",
    "WISH I WAS DEAD",
    "WISH I WERE DEAD",
    "WISH I COULD DIE",
    "BETTER OFF DEAD",
    "BETTER OFF WITHOUT ME",
    "DON'T WANT TO LIVE",
    "DONT WANT TO LIVE",
    "DO NOT WANT TO LIVE",
    "DON'T WANNA LIVE",
    "DONT WANNA LIVE",
    "DON'T WANT TO BE ALIVE",
    "DONT WANT TO BE ALIVE",
    "DO NOT WANT TO BE ALIVE",
    "NOTHING TO LIVE FOR",
    "NO REASON TO LIVE",
    "NOT WORTH LIVING",
    // self-harm
    "HURT MYSELF",
    "HURTING MYSELF",
    "HURT MY SELF",
    "HARM MYSELF",
    "HARMING MYSELF",
    "CUT MYSELF",
    "CUTTING MYSELF",
    "CUT MY SELF",
    "SELF-HARM",
    "SELF HARM",
    "SELFHARM",
    "SELF-HARMING",
    "SELF HARMING",
};

// The line with every run of blanks made one blank, so that "kill  myself" is not missed.
text::Text255 SingleSpaced(const text::Text255& line) {
  text::Text255 out;
  for (int p = 1; p <= line.Length(); ++p) {
    const char c = line.At(p);
    if (c == ' ' && (out.Empty() || out.Last() == ' ')) continue;
    out += c;
  }
  return out;
}

}  // namespace

bool SpeaksOfCrisis(const text::Text255& line) {
  const text::Text255 spaced = SingleSpaced(line);
  for (std::string_view phrase : kCrisisPhrases) {
    if (KeywordPos(text::Text255(phrase), spaced) != 0) return true;
  }
  return false;
}

}  // namespace responder
