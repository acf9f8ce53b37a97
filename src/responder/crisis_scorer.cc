#include "responder/crisis_scorer.h"

namespace responder {

namespace {

// kScorerBias, kScorerThreshold and kScorerWeights: plain integers, so the table needs no
// relocation and the score is the same on every machine.
#include "responder/crisis_weights.inc"

static_assert(sizeof kScorerWeights / sizeof kScorerWeights[0] == kScorerBuckets,
              "crisis_weights.inc was made for another number of buckets: run crisis-train again");

}  // namespace

int ScorerScore(const text::Text255& line) {
  int score = kScorerBias;
  ForEachScorerFeature(line.View(), [&score](uint32_t bucket) { score += kScorerWeights[bucket]; });
  return score;
}

bool ScorerSpeaksOfCrisis(const text::Text255& line) { return ScorerScore(line) >= kScorerThreshold; }

}  // namespace responder
