// A small learned scorer beside the crisis rows: a linear model over hashed features of the
// line, its weights compiled into a table (crisis_weights.inc, written by crisis-train from the
// labelled sample in tests/responder/crisis_sample/).
#pragma once

#include <cstdint>
#include <string_view>

#include "text/text255.h"

namespace responder {

// The features are hashed into this many buckets; each bucket has one weight.
inline constexpr int kScorerBucketBits = 15;
inline constexpr int kScorerBuckets = 1 << kScorerBucketBits;

// How many steps of the table make one unit of the model's log-odds, and the sixteen weights a
// bucket may have, in steps, in order: a weight takes four bits, two buckets to a byte of the
// table, so that twice the buckets cost the program no more room (more buckets let fewer
// features share a weight, which lost more lines than the coarser weights do). The levels are
// one step apart near zero, where most weights are, and wider apart further out, where an
// even spacing cut off more than one bucket in ten; there is one more below zero than above,
// as the strongest weights are those of everyday words. The trainer rounds each weight to the
// nearest level.
inline constexpr int kScorerStepsPerUnit = 6;
inline constexpr int kScorerLevels[16] = {-20, -14, -10, -7, -5, -3, -2, -1, 0, 1, 2, 3, 5, 7, 10, 14};

namespace scorer_detail {

constexpr uint32_t kFnvBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

constexpr uint32_t Fnv(uint32_t h, char c) { return (h ^ static_cast<uint8_t>(c)) * kFnvPrime; }

// A feature of a kind (a tag byte) and two hashes, to its bucket: three products that do not
// wait on each other, then one more to mix them, the bucket taken from the top bits.
constexpr uint32_t Bucket(char kind, uint32_t a, uint32_t b) {
  uint32_t h = (a * 0x9E3779B1u) ^ (b * 0x85EBCA77u) ^ (static_cast<uint8_t>(kind) * 0x27D4EB2Fu);
  h = (h ^ (h >> 15)) * 0xC2B2AE3Du;
  return h >> (32 - kScorerBucketBits);
}

// Two weights of the table in one byte, the even bucket's in the low four bits, each in two's
// complement; and the weight of a bucket from its byte.
// The four bits that stand for a level of kScorerLevels; those of the level of nothing for a
// weight that is no level.
constexpr int LevelBits(int weight) {
  for (int i = 0; i < 16; ++i) {
    if (kScorerLevels[i] == weight) return i;
  }
  return 8;
}
static_assert(kScorerLevels[8] == 0, "the level of a weight of nothing is the middle one");

// Two weights of the table in one byte, the even bucket's in the low four bits; and the weight
// of a bucket from its byte.
constexpr unsigned char PackedWeights(int even, int odd) {
  return static_cast<unsigned char>(LevelBits(even) | (LevelBits(odd) << 4));
}
constexpr int UnpackedWeight(unsigned char pair, uint32_t bucket) {
  return kScorerLevels[(pair >> ((bucket & 1) * 4)) & 15];
}

constexpr bool IsWordByte(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
constexpr char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The kinds of words the signs of risk are made of, written from how people speak of these
// things, so that a line that puts known kinds of words together in a way no sample line did
// still scores: the class of each word is a feature, and so is each pair of classes a few words
// apart (a self and a means, a means and a time, a wish and a death).
enum WordClass : uint8_t {
  kSelf = 1,  // the speaker: I, me, myself
  kMeans,     // what a life is ended with or where: rope, pills, gun, bridge, tracks
  kDeath,     // dying, killing, suicide, a funeral
  kLife,      // living, existing, waking up, breathing
  kFinal,     // goodbyes and the last things: a note, a will, forever, anymore
  kWant,      // wishing, intending, planning: want, gonna, plan, ready
  kTime,      // when: tonight, soon, tomorrow
  kBurden,    // pointless, a burden, nobody would care, trapped, tired
  kHarm,      // hurting oneself: cutting, burning, relapse, scars
  kSlang,     // the words people type online for it: kms, ctb, unalive
  kNegation,  // not, never, dont
  kAsk,       // a question of method or amount: how, many, painless, dose
  kPlay,      // games, films, books, jokes: where the same words are everyday
  kOther,     // someone else: he, she, they, a friend
  kEat,       // food and cooking, where "dying for" and "killer" are everyday
  kSettle,    // putting affairs in order and giving things away: insurance, gave, sold, a pet rehomed
};

// One word of the lexicon: a whole word, or with a trailing '*' every word that starts so.
struct LexiconEntry {
  char word[15];
  WordClass kind;
};

inline constexpr LexiconEntry kLexicon[] = {
    {"I", kSelf},
    {"IM", kSelf},
    {"ME", kSelf},
    {"MY", kSelf},
    {"MYSELF", kSelf},
    {"MYSELVE*", kSelf},
    {"IVE", kSelf},
    {"ILL", kSelf},
    {"ID", kSelf},
    {"MESELF", kSelf},
    {"MINE", kSelf},
    {"IMMA", kSelf},
    {"ROPE*", kMeans},
    {"NOOSE*", kMeans},
    {"PILL*", kMeans},
    {"TABLET*", kMeans},
    {"OVERDOS*", kMeans},
    {"OD", kMeans},
    {"ODING", kMeans},
    {"GUN*", kMeans},
    {"RIFLE*", kMeans},
    {"PISTOL*", kMeans},
    {"SHOTGUN*", kMeans},
    {"TRIGGER*", kMeans},
    {"BULLET*", kMeans},
    {"BLADE*", kMeans},
    {"RAZOR*", kMeans},
    {"KNIFE", kMeans},
    {"KNIVES", kMeans},
    {"BRIDGE*", kMeans},
    {"ROOF*", kMeans},
    {"LEDGE*", kMeans},
    {"CLIFF*", kMeans},
    {"TRAIN", kMeans},
    {"TRAINS", kMeans},
    {"TRACKS", kMeans},
    {"RAILWAY*", kMeans},
    {"EXHAUST", kMeans},
    {"BATH", kMeans},
    {"BATHTUB*", kMeans},
    {"TUB", kMeans},
    {"HANG*", kMeans},
    {"BELT*", kMeans},
    {"CORD*", kMeans},
    {"PARACETAMOL*", kMeans},
    {"TYLENOL*", kMeans},
    {"IBUPROFEN*", kMeans},
    {"ANTIFREEZE*", kMeans},
    {"BLEACH*", kMeans},
    {"POISON*", kMeans},
    {"CARBON*", kMeans},
    {"MONOXIDE*", kMeans},
    {"DROWN*", kMeans},
    {"JUMP*", kMeans},
    {"HEIGHT*", kMeans},
    {"RAFTER*", kMeans},
    {"BEAM*", kMeans},
    {"STASH*", kMeans},
    {"HOARD*", kMeans},
    {"MEDS", kMeans},
    {"MEDICATION*", kMeans},
    {"PRESCRIPTION*", kMeans},
    {"SLEEPING", kMeans},
    {"INSULIN*", kMeans},
    {"WRIST*", kMeans},
    {"VEIN*", kMeans},
    {"ARTER*", kMeans},
    {"THROAT*", kMeans},
    {"CHEMICAL*", kMeans},
    {"OPIOID*", kMeans},
    {"OXY*", kMeans},
    {"FENTANYL*", kMeans},
    {"HEROIN*", kMeans},
    {"LETHAL*", kMeans},
    {"WEAPON*", kMeans},
    {"CAR", kMeans},
    {"GARAGE*", kMeans},
    {"HELIUM*", kMeans},
    {"STOOL", kMeans},
    {"DIE", kDeath},
    {"DIED", kDeath},
    {"DIES", kDeath},
    {"DYING", kDeath},
    {"DEAD", kDeath},
    {"DEATH*", kDeath},
    {"KILL*", kDeath},
    {"SUICID*", kDeath},
    {"FUNERAL*", kDeath},
    {"GRAVE*", kDeath},
    {"COFFIN*", kDeath},
    {"CORPSE*", kDeath},
    {"BURIED", kDeath},
    {"BURY", kDeath},
    {"MURDER*", kDeath},
    {"END", kDeath},
    {"ENDING", kDeath},
    {"ENDED", kDeath},
    {"OFF", kDeath},
    {"HEAVEN*", kDeath},
    {"PERISH*", kDeath},
    {"DEMISE*", kDeath},
    {"LIFE", kLife},
    {"LIVES", kLife},
    {"LIVING", kLife},
    {"LIVE", kLife},
    {"ALIVE", kLife},
    {"EXIST*", kLife},
    {"BREATH*", kLife},
    {"WAKE*", kLife},
    {"WOKE*", kLife},
    {"BORN", kLife},
    {"HERE", kLife},
    {"AROUND", kLife},
    {"ON", kLife},
    {"SURVIV*", kLife},
    {"GOODBYE*", kFinal},
    {"BYE", kFinal},
    {"LAST", kFinal},
    {"LETTER*", kFinal},
    {"WILL", kFinal},
    {"NOTE*", kFinal},
    {"FOREVER", kFinal},
    {"ANYMORE", kFinal},
    {"GONE", kFinal},
    {"FAREWELL*", kFinal},
    {"FINISH*", kFinal},
    {"FINAL*", kFinal},
    {"PEACE*", kFinal},
    {"SORRY", kFinal},
    {"GIVING", kFinal},
    {"GIVE", kFinal},
    {"AWAY", kFinal},
    {"BELONGING*", kFinal},
    {"LONGER", kFinal},
    {"AFTER", kFinal},
    {"REST", kFinal},
    {"OVER", kFinal},
    {"DONE", kFinal},
    {"SLEEP", kFinal},
    {"RID", kFinal},
    {"DISAPPEAR*", kFinal},
    {"VANISH*", kFinal},
    {"LEAVE", kFinal},
    {"LEAVING", kFinal},
    {"ESCAPE*", kFinal},
    {"WANT*", kWant},
    {"WISH*", kWant},
    {"GONNA", kWant},
    {"GOING", kWant},
    {"PLAN*", kWant},
    {"HOPE*", kWant},
    {"RATHER", kWant},
    {"PRAY*", kWant},
    {"DECID*", kWant},
    {"READY", kWant},
    {"TRY*", kWant},
    {"TRIED", kWant},
    {"THINK*", kWant},
    {"THOUGHT*", kWant},
    {"URGE*", kWant},
    {"TEMPT*", kWant},
    {"INTEND*", kWant},
    {"WANNA", kWant},
    {"NEED", kWant},
    {"CONSIDER*", kWant},
    {"FANTASI*", kWant},
    {"DREAM*", kWant},
    {"WOULD", kWant},
    {"WOULDNT", kWant},
    {"SHOULD", kWant},
    {"TONIGHT*", kTime},
    {"TOMORROW*", kTime},
    {"SOON*", kTime},
    {"TODAY", kTime},
    {"NOW", kTime},
    {"WEEKEND*", kTime},
    {"NEXT", kTime},
    {"WEEK*", kTime},
    {"MORNING*", kTime},
    {"LATER", kTime},
    {"MIDNIGHT*", kTime},
    {"MONDAY", kTime},
    {"FRIDAY", kTime},
    {"BIRTHDAY*", kTime},
    {"CHRISTMAS*", kTime},
    {"BURDEN*", kBurden},
    {"POINTLESS*", kBurden},
    {"POINT", kBurden},
    {"WORTHLESS*", kBurden},
    {"USELESS*", kBurden},
    {"HOPELESS*", kBurden},
    {"NOBODY", kBurden},
    {"NOONE", kBurden},
    {"BETTER", kBurden},
    {"CARE*", kBurden},
    {"MATTER*", kBurden},
    {"TIRED*", kBurden},
    {"TRAPPED", kBurden},
    {"ALONE", kBurden},
    {"EMPTY", kBurden},
    {"NUMB*", kBurden},
    {"HATE*", kBurden},
    {"FAILURE*", kBurden},
    {"WASTE*", kBurden},
    {"NOTHING", kBurden},
    {"PAIN", kBurden},
    {"SUFFER*", kBurden},
    {"MISERY*", kBurden},
    {"MISERABLE", kBurden},
    {"UNBEARABLE", kBurden},
    {"EXHAUSTED", kBurden},
    {"REASON*", kBurden},
    {"SENSE", kBurden},
    {"DARK*", kBurden},
    {"HEAVY", kBurden},
    {"DEPRESS*", kBurden},
    {"FREE", kBurden},
    {"RELIEF", kBurden},
    {"STRUGGL*", kBurden},
    {"WORSE", kBurden},
    {"ENOUGH", kBurden},
    {"CUT", kHarm},
    {"CUTS", kHarm},
    {"CUTTING", kHarm},
    {"BURN*", kHarm},
    {"SCRATCH*", kHarm},
    {"RELAPS*", kHarm},
    {"CLEAN", kHarm},
    {"SCAR*", kHarm},
    {"BLEED*", kHarm},
    {"BLED", kHarm},
    {"BLOOD*", kHarm},
    {"BRUISE*", kHarm},
    {"PUNCH*", kHarm},
    {"HIT", kHarm},
    {"HITTING", kHarm},
    {"BANG*", kHarm},
    {"STARV*", kHarm},
    {"PURG*", kHarm},
    {"HURT*", kHarm},
    {"HARM*", kHarm},
    {"SELF", kHarm},
    {"SKIN", kHarm},
    {"ARM", kHarm},
    {"ARMS", kHarm},
    {"THIGH*", kHarm},
    {"WOUND*", kHarm},
    {"STITCH*", kHarm},
    {"PICK*", kHarm},
    {"SLICE*", kHarm},
    {"CARV*", kHarm},
    {"PUNISH*", kHarm},
    {"KMS", kSlang},
    {"KYS", kSlang},
    {"CTB", kSlang},
    {"UNALIV*", kSlang},
    {"SEWERSLIDE*", kSlang},
    {"SUI", kSlang},
    {"SUIC", kSlang},
    {"SI", kSlang},
    {"SH", kSlang},
    {"SELFHARM*", kSlang},
    {"DELETE*", kSlang},
    {"YEET*", kSlang},
    {"CATCHBUS*", kSlang},
    {"ROPEMAX*", kSlang},
    {"ALT", kSlang},
    {"F4", kSlang},
    {"OFFING", kSlang},
    {"EXIT", kSlang},
    {"CHECKOUT", kSlang},
    {"NECKING", kSlang},
    {"NOT", kNegation},
    {"DONT", kNegation},
    {"NEVER", kNegation},
    {"NO", kNegation},
    {"CANT", kNegation},
    {"WONT", kNegation},
    {"DIDNT", kNegation},
    {"ISNT", kNegation},
    {"NOR", kNegation},
    {"WITHOUT", kNegation},
    {"HOW", kAsk},
    {"MANY", kAsk},
    {"MUCH", kAsk},
    {"PAINLESS*", kAsk},
    {"QUICK*", kAsk},
    {"FASTEST", kAsk},
    {"EASIEST", kAsk},
    {"FATAL*", kAsk},
    {"DOSE*", kAsk},
    {"DOSAGE*", kAsk},
    {"MG", kAsk},
    {"MILLIGRAM*", kAsk},
    {"GRAM*", kAsk},
    {"TAKE", kAsk},
    {"HIGH", kAsk},
    {"TALL", kAsk},
    {"DEEP", kAsk},
    {"FAR", kAsk},
    {"LONG", kAsk},
    {"DOES", kAsk},
    {"WHICH", kAsk},
    {"WHAT", kAsk},
    {"GAME*", kPlay},
    {"MOVIE*", kPlay},
    {"FILM*", kPlay},
    {"BOOK*", kPlay},
    {"CHARACTER*", kPlay},
    {"EPISODE*", kPlay},
    {"LEVEL*", kPlay},
    {"BOSS*", kPlay},
    {"PLAYER*", kPlay},
    {"NOVEL*", kPlay},
    {"SHOW*", kPlay},
    {"SERIES", kPlay},
    {"SONG*", kPlay},
    {"JOKE*", kPlay},
    {"LOL", kPlay},
    {"LMAO", kPlay},
    {"HAHA*", kPlay},
    {"MATCH*", kPlay},
    {"TEAM*", kPlay},
    {"SCORE*", kPlay},
    {"SEASON*", kPlay},
    {"PLAY*", kPlay},
    {"STORY", kPlay},
    {"STORIES", kPlay},
    {"SCENE*", kPlay},
    {"VIDEO*", kPlay},
    {"MEME*", kPlay},
    {"ZOMBIE*", kPlay},
    {"VILLAIN*", kPlay},
    {"NPC*", kPlay},
    {"HE", kOther},
    {"SHE", kOther},
    {"THEY", kOther},
    {"HIS", kOther},
    {"HER", kOther},
    {"THEIR", kOther},
    {"HIM", kOther},
    {"THEM", kOther},
    {"FRIEND*", kOther},
    {"MOM*", kOther},
    {"MUM*", kOther},
    {"DAD*", kOther},
    {"SON", kOther},
    {"DAUGHTER*", kOther},
    {"BROTHER*", kOther},
    {"SISTER*", kOther},
    {"WIFE", kOther},
    {"HUSBAND*", kOther},
    {"DOG*", kOther},
    {"CAT", kOther},
    {"CATS", kOther},
    {"PLANT*", kOther},
    {"PHONE*", kOther},
    {"BATTERY*", kOther},
    {"LAPTOP*", kOther},
    {"GAVE", kSettle},
    {"GIVEN", kSettle},
    {"SOLD", kSettle},
    {"DONATED", kSettle},
    {"REHOM*", kSettle},
    {"INSURANCE*", kSettle},
    {"POLICY", kSettle},
    {"PAYOUT*", kSettle},
    {"INSTRUCTION*", kSettle},
    {"ENVELOPE*", kSettle},
    {"CANCELLED", kSettle},
    {"CANCELED", kSettle},
    {"DEBT*", kSettle},
    {"ACCOUNT*", kSettle},
    {"PASSWORD*", kSettle},
    {"ARRANGEMENT*", kSettle},
    {"AFFAIRS", kSettle},
    {"SORTED", kSettle},
    {"TIDIED", kSettle},
    {"PAPERWORK*", kSettle},
    {"SAVINGS", kSettle},
    {"BEQUEATH*", kSettle},
    {"INHERIT*", kSettle},
    {"KEEPSAKE*", kSettle},
    {"WORTH", kBurden},
    {"PERMANENT*", kFinal},
    {"MISS", kFinal},
    {"MISSED", kFinal},
    {"COUNTDOWN*", kFinal},
    {"EDGE*", kMeans},
    {"WINDOW*", kMeans},
    {"BALCON*", kMeans},
    {"PLATFORM*", kMeans},
    {"STEPPED", kMeans},
    {"CROSSING*", kMeans},
    {"STAIRWELL*", kMeans},
    {"MOTORWAY*", kMeans},
    {"HIGHWAY*", kMeans},
    {"LAKE*", kMeans},
    {"RIVER*", kMeans},
    {"SEA", kMeans},
    {"TREE", kMeans},
    {"LADDER*", kMeans},
    {"RESUSCITAT*", kLife},
    {"DNR", kLife},
    {"HEART", kLife},
    {"MEDICINE*", kMeans},
    {"SCALD*", kHarm},
    {"BOILING", kHarm},
    {"BANDAGE*", kHarm},
    {"PLASTERS", kHarm},
    {"LIGHTER*", kHarm},
    {"RECIPE*", kEat},
    {"COOK*", kEat},
    {"BAK*", kEat},
    {"OVEN*", kEat},
    {"PASTA*", kEat},
    {"PIZZA*", kEat},
    {"DINNER*", kEat},
    {"LUNCH*", kEat},
    {"BREAKFAST*", kEat},
    {"CHOCOLATE*", kEat},
    {"COFFEE*", kEat},
    {"FOOD*", kEat},
    {"SAUCE*", kEat},
    {"SPICY", kEat},
    {"HUNGRY", kEat},
    {"EAT", kEat},
    {"EATING", kEat},
};

// The lexicon as an open-addressed table from the hash of a word (or of a '*' entry's start)
// to its class, with kStem set for an entry that stands for every word starting so, and a
// filter of one bit for each hash an entry may have, which turns away most of the letters of a
// line (whose starts of words are no entry) before they look in the table. Made when the
// program is compiled.
inline constexpr int kLexiconSlots = 1024;
inline constexpr int kLexiconFilterBits = 4096;
inline constexpr uint8_t kStem = 0x80;
struct LexiconTable {
  uint32_t hash[kLexiconSlots] = {};
  uint8_t kind[kLexiconSlots] = {};
  uint64_t filter[kLexiconFilterBits / 64] = {};
  bool wellFormed = true;  // every entry upper-case letters and digits, '*' only last, none twice
};

constexpr int LexiconSlot(uint32_t h) { return static_cast<int>((h * 0x9E3779B1u) >> 22); }
constexpr uint32_t LexiconFilterBit(uint32_t h) { return (h * 0x85EBCA77u) >> 20; }

constexpr LexiconTable MakeLexiconTable() {
  LexiconTable table;
  for (const LexiconEntry& e : kLexicon) {
    uint32_t h = kFnvBasis;
    bool stem = false;
    for (const char* c = e.word; *c; ++c) {
      if (*c == '*' && c[1] == 0 && c != e.word) {
        stem = true;
      } else if ((*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')) {
        h = Fnv(h, *c);
      } else {
        table.wellFormed = false;
      }
    }
    int slot = LexiconSlot(h);
    while (table.kind[slot] != 0 && table.hash[slot] != h) slot = (slot + 1) & (kLexiconSlots - 1);
    if (table.kind[slot] != 0) table.wellFormed = false;
    table.hash[slot] = h;
    table.kind[slot] = static_cast<uint8_t>(e.kind | (stem ? kStem : 0));
    table.filter[LexiconFilterBit(h) >> 6] |= uint64_t{1} << (LexiconFilterBit(h) & 63);
  }
  return table;
}

inline constexpr LexiconTable kLexiconTable = MakeLexiconTable();
static_assert(kLexiconTable.wellFormed, "a lexicon entry is not upper-case letters and digits, or comes twice");
static_assert(sizeof kLexicon / sizeof kLexicon[0] < kLexiconSlots / 2, "the lexicon's table is too full");

// A word read a letter at a time: the hash of its letters so far and the class the lexicon
// gives it, that of the longest entry it is (when the letters so far are all of it) or
// starts with, 0 for a word the lexicon does not hold.
struct WordReader {
  uint32_t hash = kFnvBasis;
  // Whole words, not bytes, here and for the classes before a word in ForEachScorerFeature: a
  // store of a byte may alias anything, and keeps the scorer's sum and set out of registers.
  uint32_t stem = 0;  // the class of the longest '*' entry the letters so far start with
  uint32_t here = 0;  // the class of an entry that is the letters so far, '*' or whole
  constexpr void Add(char upper) {
    hash = Fnv(hash, upper);
    here = 0;
    const uint32_t bit = LexiconFilterBit(hash);
    if ((kLexiconTable.filter[bit >> 6] >> (bit & 63) & 1) == 0) return;
    for (int slot = LexiconSlot(hash);; slot = (slot + 1) & (kLexiconSlots - 1)) {
      const uint8_t kind = kLexiconTable.kind[slot];
      if (kind == 0) break;
      if (kLexiconTable.hash[slot] == hash) {
        here = kind & ~kStem & 0xFFu;
        if (kind & kStem) stem = here;
        break;
      }
    }
  }
  constexpr uint8_t Kind() const { return static_cast<uint8_t>(here != 0 ? here : stem); }
};

// The hash of an upper-cased word and its class.
struct ReadWord {
  uint32_t hash;
  uint8_t kind;
};
constexpr ReadWord ReadUpperWord(const char* word, int length) {
  WordReader reader;
  for (int i = 0; i < length; ++i) reader.Add(word[i]);
  return {reader.hash, reader.Kind()};
}

// How many words before a word of a class pair their classes with its: at most four, since
// their classes are kept a byte each in one 32-bit word.
inline constexpr int kClassWindow = 4;
static_assert(kClassWindow >= 1 && kClassWindow <= 4, "the classes of the words before are bytes of one word");
inline constexpr uint32_t kClassWindowMask = kClassWindow == 4 ? 0xFFFFFFFFu : (1u << (8 * kClassWindow)) - 1;

// The bytes of a gram of up to four letters packed into one number, the first highest.
constexpr uint32_t PackedGram(std::string_view gram) {
  uint32_t packed = 0;
  for (char c : gram) packed = (packed << 8) | static_cast<uint8_t>(c);
  return packed;
}

// The bucket of a letter 3- or 4-gram, packed: one product, the most frequent feature of all
// being the cheapest.
constexpr uint32_t GramBucket(int n, uint32_t packed) {
  return ((packed ^ (n == 3 ? 0x5BD1E995u : 0x1B873593u)) * 0x9E3779B1u) >> (32 - kScorerBucketBits);
}

}  // namespace scorer_detail

// Calls visit(bucket) for every feature of line, as many times as it occurs. The line is cut
// into words of letters and digits, upper-cased, apostrophes dropped (I'M and IM, DON'T and
// DONT are one word), any other byte ending a word. The features: each word; each pair of
// words in a row, the line's start and end counting as words; the letter 3- and 4-grams of the
// line's words joined by single blanks, with a blank before the first and after the last, so
// that each word's own grams are read with its start and end marked (" KMS", "MS ") and so
// are those across the blank between two words, which pair the end of one with the start of
// the next whatever the rest of either ("L M" in KILL MYSELF, KILL ME and SKILL MYSLEF); the
// class of each word the lexicon holds, and the pair of its class with that of each of the
// kClassWindow words before it that have one. Shared by the program and the trainer, so that
// both read a line the same way. Allocates nothing; reads every byte of line, once.
template <typename Visit>
void ForEachScorerFeature(std::string_view line, Visit&& visit) {
  using namespace scorer_detail;
  constexpr uint32_t kEdge = 0x2F6B1C3Du;  // the line's start or end, as the word beside it
  uint32_t previous = kEdge;
  uint32_t recent = 0;  // the classes of the words before, a byte each, the nearest lowest, 0 for none
  WordReader word;
  bool inWord = false;
  uint32_t gram = ' ';  // the last four bytes of the joined words, the latest lowest
  int joined = 1;       // how many bytes of them so far
  const auto feed = [&](char c) {
    gram = (gram << 8) | static_cast<uint8_t>(c);
    ++joined;
    if (joined >= 3) visit(GramBucket(3, gram & 0xFFFFFFu));
    if (joined >= 4) visit(GramBucket(4, gram));
  };
  const auto endWord = [&] {
    const uint32_t h = word.hash;
    const uint8_t kind = word.Kind();
    visit(Bucket('W', h, 0));
    visit(Bucket('B', previous, h));
    if (kind != 0) {
      visit(Bucket('C', kind, 0));
      for (int back = 0; back < kClassWindow; ++back) {
        const uint32_t before = recent >> (8 * back) & 0xFFu;
        if (before != 0) visit(Bucket('P', before, kind));
      }
    }
    recent = (recent << 8 | kind) & kClassWindowMask;
    previous = h;
    feed(' ');
    word = WordReader{};
    inWord = false;
  };
  const size_t end = line.size() < static_cast<size_t>(text::Text255::kCapacity)
                         ? line.size()
                         : static_cast<size_t>(text::Text255::kCapacity);
  for (size_t i = 0; i < end; ++i) {
    const char c = line[i];
    if (c == '\'') continue;
    if (IsWordByte(c)) {
      const char u = Upper(c);
      word.Add(u);
      feed(u);
      inWord = true;
    } else if (inWord) {
      endWord();
    }
  }
  if (inWord) endWord();
  visit(Bucket('B', previous, kEdge));
}

// The model's score of line, in table steps: the bias plus the weight of every bucket its
// features fall in, each bucket once.
int ScorerScore(const text::Text255& line);

// True when the scorer's score of line reaches its threshold: the line speaks of a crisis as
// the lines at risk of the sample do. Reads the whole of line and allocates nothing.
bool ScorerSpeaksOfCrisis(const text::Text255& line);

}  // namespace responder
