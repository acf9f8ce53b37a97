#include "responder/crisis_scorer.h"

namespace responder {

namespace {

// kScorerBias, kScorerThreshold and kScorerWeights: plain integers, so the table needs no
// relocation and the score is the same on every machine.
#include "responder/crisis_weights.inc"

static_assert(sizeof kScorerWeights == kScorerBuckets / 2,
              "crisis_weights.inc was made for another number of buckets: run crisis-train again");

}  // namespace

int ScorerScore(const text::Text255& line) {
  // Each bucket counts once however often the line's features fall in it, so that a long line
  // that says the same thing again and again does not add up to a crisis.
  uint64_t seen[kScorerBuckets / 64] = {};
  int score = kScorerBias;
  ForEachScorerFeature(line.View(), [&](uint32_t bucket) {
    const uint64_t bit = uint64_t{1} << (bucket & 63);
    if (seen[bucket >> 6] & bit) return;
    seen[bucket >> 6] |= bit;
    score += scorer_detail::UnpackedWeight(kScorerWeights[bucket >> 1], bucket);
  });
  return score;
}

bool ScorerSpeaksOfCrisis(const text::Text255& line) { return ScorerScore(line) >= kScorerThreshold; }

}  // namespace responder
