/*
 * Joins two independent draws into one name, so any of the 400 pairings can come out, "Marcus
 * Marcus" among them.
 */
#include "stories/names.h"

#include "words/random.h"

namespace stories {

namespace {

constexpr const char* kFirstNames[20] = {
    "George",  "Fred",  "Albert", "John", "Jane",   "Eliza", "Kivo", "Ronald",  "Joe",    "Peter",
    "Groucho", "Larry", "Mark",   "Bill", "Marcus", "Luke",  "Tom",  "Richard", "Robert", "Charles",
};
constexpr const char* kSurnames[20] = {
    "Washington", "Smith", "Einstein", "Johnson",   "Doe",    "Schmoe", "Schmidt", "Anderson", "Davidson", "Donaldson",
    "Langley",    "Marx",  "Marcus",   "Harrelson", "Manson", "Nixon",  "Reagan",  "Lincoln",  "Trent",    "Grant",
};

}  // namespace

text::Text255 PersonName() {
  // Separate statements fix the draw order; inside one expression the two Random calls could run
  // in either order.
  const char* first = kFirstNames[words::Random(20)];
  const char* surname = kSurnames[words::Random(20)];
  return text::Text255(first) + " " + surname;
}

}  // namespace stories
