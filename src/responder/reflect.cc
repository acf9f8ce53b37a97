#include "responder/reflect.h"

#include <iterator>
#include <string_view>

#include "text/strings.h"

namespace responder {

namespace {

struct Reflection {
  std::string_view phrase;       // upper case, a space at both ends
  std::string_view replacement;  // a space in front, none behind
};

// Tried in this order at every position: the two-word forms come before the single pronouns so
// that " I AM " turns as a whole rather than as " I " followed by AM.
constexpr Reflection kReflections[] = {
    {" I'M ", " you're"},      {" I AM ", " you are"},
    {" YOU'RE ", " I'm"},      {" YOU ARE ", " I am"},
    {" AM I ", " are you"},    {" AREN'T I ", " aren't you"},
    {" ARE YOU ", " am I"},    {" AREN'T YOU ", " aren't I"},
    {" I ", " you"},           {" YOU ", " me"},
    {" ME ", " you"},          {" MY ", " your"},
    {" YOUR ", " my"},         {" MINE ", " yours"},
    {" YOURS ", " mine"},      {" MYSELF ", " yourself"},
    {" YOURSELF ", " myself"},
};
static_assert(std::size(kReflections) == 17);

bool MatchesAt(const text::Text255& s, int pos, std::string_view phrase) {
  const int k = static_cast<int>(phrase.size());
  if (pos + k - 1 > s.Length()) return false;
  for (int j = 0; j < k; ++j) {
    if (text::UpperChar(s.At(pos + j)) != phrase[j]) return false;
  }
  return true;
}

}  // namespace

void Reflect(text::Text255& s) {
  int p = 1;
  while (p <= s.Length()) {
    const Reflection* won = nullptr;
    for (const Reflection& r : kReflections) {
      if (MatchesAt(s, p, r.phrase)) {
        won = &r;
        break;
      }
    }
    if (won == nullptr) {
      ++p;
      continue;
    }
    // The phrase's final space stays: it separates the replacement from the next word and is
    // where scanning goes on, so it can open the next phrase.
    const int k = static_cast<int>(won->phrase.size());
    text::Text255 rebuilt = s.Copy(1, p - 1);
    rebuilt += won->replacement;
    rebuilt += s.From(p + k - 1);
    s = rebuilt;
    p += static_cast<int>(won->replacement.size());
  }
}

}  // namespace responder
