/*
 * Turns labelled lines of text into a linear scorer with coarse whole-number weights, picks its
 * threshold and writes both out as source text. RunTrainer sets the order: sample files and
 * ordinary chat are gathered into one Sample, TrainAndChoose trains and scores, the figures are
 * printed, and the weights file is replaced last. A line's writer index ties it to the model that
 * left its writer out and to its row of figures. Training::lines runs parallel to Sample::lines,
 * so the sample must not change once training has begun.
 */
#include "tools/crisis_trainer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

#include "responder/crisis.h"
#include "responder/crisis_scorer.h"

namespace trainer {

namespace {

// The space at the end is part of the mark: AddSampleFile looks for the writer's name right after
// it and keeps what follows the mark as the voice.
constexpr std::string_view kWriterMark = "# writer: ";
constexpr std::string_view kCrisisAdjacent = "crisis-adjacent";  // the keyword sample's topic left out

// The settings of the training, chosen on the leave-one-writer-out figures.
constexpr int kEpochs = 8;
constexpr double kLearningRate = 0.3;  // Adagrad's step, shrunk per weight by its history
constexpr double kL2 = 1e-4;           // pulls each weight it touches towards zero
constexpr double kScaleFloor = 0.1;    // the least a bucket's feature is scaled by (BucketScales)

// The buckets a line's features fall in, each once, as the program scores them.
using Features = std::vector<uint32_t>;

Features FeaturesOf(const std::string& line) {
  std::vector<uint32_t> buckets;
  responder::ForEachScorerFeature(line, [&buckets](uint32_t b) { buckets.push_back(b); });
  // Sorting brings equal buckets together, which std::unique needs, as it drops only neighbours:
  // 7, 3, 7 becomes 3, 7. ScoreOf and TrainOn rely on this, since a bucket left in twice would add
  // its weight twice.
  std::sort(buckets.begin(), buckets.end());
  buckets.erase(std::unique(buckets.begin(), buckets.end()), buckets.end());
  return buckets;
}

// A fixed shuffle for each epoch, so that no writer's lines or one class come in a block; it
// depends on nothing but the epoch and the count.
std::vector<size_t> EpochOrder(size_t count, int epoch) {
  std::vector<size_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = i;
  uint64_t state = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(epoch + 1);
  // A Fisher-Yates shuffle from the back: place i - 1 swaps with one of the first i places, itself
  // included, and is then settled. Stopping above 1 leaves a count of 0 or 1 alone and never takes
  // a remainder by zero.
  for (size_t i = count; i > 1; --i) {
    state += 0x9E3779B97F4A7C15ull;  // splitmix64
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    std::swap(order[i - 1], order[z % i]);
  }
  return order;
}

// The level of the table nearest a weight in steps, the one nearer zero of two as near.
int NearestLevel(double steps) {
  // Starting from 0 means that 0 wins unless a level is strictly nearer, whether or not the table
  // lists it. The tie rule makes the result independent of the table's order: between levels 2 and
  // 4, 3 steps would give 2.
  int best = 0;
  for (int level : responder::kScorerLevels) {
    const double d = std::fabs(level - steps), bestD = std::fabs(best - steps);
    if (d < bestD || (d == bestD && std::abs(level) < std::abs(best))) best = level;
  }
  return best;
}

int Round(double steps, int limit) {
  // In the default rounding mode a half goes to the even neighbour, so 2.5 gives 2. The clamp has
  // to come before the cast, because converting a double outside the range of int is undefined.
  const double r = std::nearbyint(steps);
  return static_cast<int>(std::clamp(r, static_cast<double>(-limit), static_cast<double>(limit)));
}

// How strongly each bucket tells the classes apart: the size of the log of the ratio of its
// share among the features of the lines at risk to its share among those of the others (each
// count starting at one), plus a floor so that no bucket is shut out. The model is trained on
// the features scaled so, which lets a bucket that marks one class in many lines move faster
// and further than one seen a few times on both sides, and its weights are the scaled ones.
std::vector<double> BucketScales(const std::vector<const Features*>& features, const std::vector<bool>& labels) {
  // Both counts start at one so that neither share can be zero, which would make the logarithm
  // below infinite.
  std::vector<double> risk(responder::kScorerBuckets, 1.0), everyday(responder::kScorerBuckets, 1.0);
  for (size_t i = 0; i < features.size(); ++i) {
    for (uint32_t b : *features[i]) (labels[i] ? risk : everyday)[b] += 1;
  }
  double riskAll = 0, everydayAll = 0;
  for (int b = 0; b < responder::kScorerBuckets; ++b) riskAll += risk[b], everydayAll += everyday[b];
  std::vector<double> scale(responder::kScorerBuckets);
  for (int b = 0; b < responder::kScorerBuckets; ++b) {
    // The absolute value treats a bucket typical of everyday lines like one typical of risk; the
    // sign is left for the weight to learn. Equal shares give 0 + 0.1, and a share four times as
    // large on either side gives about 1.386 + 0.1 = 1.486.
    scale[b] = std::fabs(std::log((risk[b] / riskAll) / (everyday[b] / everydayAll))) + kScaleFloor;
  }
  return scale;
}

// Stochastic gradient descent on the logistic loss, one line a step, with Adagrad's step size for
// each weight. The two vectors are parallel: labels[i] is true when features[i] comes from a line
// at risk.
Model TrainOn(const std::vector<const Features*>& features, const std::vector<bool>& labels) {
  const std::vector<double> scale = BucketScales(features, labels);
  size_t risk = 0;
  for (bool l : labels) risk += l;
  const size_t everyday = labels.size() - risk;
  // Each class gets half of the total weight however few lines it has: with 20 lines at risk among
  // 100, they weigh 2.5 each and the other 80 weigh 0.625, 50 on each side. A class without lines
  // gets 0 instead of a division by zero.
  const double riskWeight = risk ? labels.size() / (2.0 * risk) : 0;
  const double everydayWeight = everyday ? labels.size() / (2.0 * everyday) : 0;
  // The tiny start of g keeps the square root above zero. A weight's first step is then close to
  // kLearningRate in size, unless its gradient is itself tiny.
  std::vector<double> w(responder::kScorerBuckets, 0.0), g(responder::kScorerBuckets, 1e-8);
  double bias = 0, biasG = 1e-8;
  for (int epoch = 0; epoch < kEpochs; ++epoch) {
    for (size_t i : EpochOrder(features.size(), epoch)) {
      double z = bias;
      for (uint32_t b : *features[i]) z += w[b] * scale[b];
      const double p = 1.0 / (1.0 + std::exp(-z));
      // The derivative of the class-weighted loss by z. The very first line meets only zero
      // weights, so p is 0.5, and a line at risk weighted 2.5 gives -1.25, which pushes its
      // weights and the bias up.
      const double err = (p - (labels[i] ? 1.0 : 0.0)) * (labels[i] ? riskWeight : everydayWeight);
      for (uint32_t b : *features[i]) {
        const double grad = err * scale[b] + kL2 * w[b];
        g[b] += grad * grad;
        w[b] -= kLearningRate * grad / std::sqrt(g[b]);
      }
      // The bias learns like a weight whose feature is 1 in each line, but without the pull
      // towards zero.
      biasG += err * err;
      bias -= kLearningRate * err / std::sqrt(biasG);
    }
  }
  Model model;
  model.weights.resize(responder::kScorerBuckets);
  for (int b = 0; b < responder::kScorerBuckets; ++b) {
    // The scale is multiplied in here, so that a score is a plain sum of table weights and ScoreOf
    // needs no scales.
    model.weights[b] = static_cast<int8_t>(NearestLevel(w[b] * scale[b] * responder::kScorerStepsPerUnit));
  }
  // The bias is not part of the weight table, so it is rounded to a whole step instead of to a
  // level.
  model.bias = Round(bias * responder::kScorerStepsPerUnit, 1 << 20);
  return model;
}

int ScoreOf(const Model& model, const Features& features) {
  // A line without features scores the bias alone.
  int score = model.bias;
  for (uint32_t b : features) score += model.weights[b];
  return score;
}

std::string Percent(int part, int whole) {
  // A writer may have no lines of one kind; "-" then stands in place of a division by zero.
  if (whole == 0) return "-";
  char s[16];
  std::snprintf(s, sizeof s, "%.1f%%", 100.0 * part / whole);
  return s;
}

// How many of a writer's everyday lines the scorer may add to the rows' under the rule.
int AddedEverydayAllowed(EverydayShares shares, int everyday, int everydayRows) {
  // With shares 0.05 and 0.025 and 200 everyday lines, 2 answered by the rows leave 8 to the
  // scorer; 9 would leave 1, so the floor of 5 applies. The result of the subtraction may be
  // negative, and the floor covers that too. The 1e-9 keeps a product that lands a hair under a
  // whole number from losing a line.
  const double left = shares.goal * everyday - everydayRows;
  return static_cast<int>(std::floor(std::max(left, shares.floor * everyday) + 1e-9));
}

}  // namespace

// All checks come before the first change, so a refused file leaves the sample as it was. A
// writer's two files may come in either order and share one index.
std::string AddSampleFile(Sample& sample, const std::string& fileName, const std::string& contents) {
  const std::string base = std::filesystem::path(fileName).filename().string();
  bool risk;
  std::string writer;
  // 9 and 13 are the lengths of the two endings and must change with them. The size tests refuse a
  // name that is only the ending, which would give an empty writer.
  if (base.size() > 9 && base.ends_with(".risk.txt")) {
    risk = true;
    writer = base.substr(0, base.size() - 9);
  } else if (base.size() > 13 && base.ends_with(".everyday.txt")) {
    risk = false;
    writer = base.substr(0, base.size() - 13);
  } else {
    return fileName + ": not a sample file (<writer>.risk.txt or <writer>.everyday.txt)";
  }
  std::istringstream in(contents);
  std::string line;
  std::getline(in, line);
  // getline cuts at the line feed only, so a file with CRLF line ends would leave a carriage
  // return on each line. Empty contents leave an empty first line, which the next check refuses.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // starts_with has to be tested first: compare throws when its start position lies beyond the end
  // of the line.
  if (!line.starts_with(kWriterMark) || line.compare(kWriterMark.size(), writer.size(), writer) != 0) {
    return fileName + ": the first line must be \"" + std::string(kWriterMark) + writer + " (voice)\"";
  }
  const auto known = std::find(sample.writers.begin(), sample.writers.end(), writer);
  // Taken before push_back, which may invalidate the iterator. For a new writer the distance
  // equals the old size, which is the index the name is about to get.
  const int index = static_cast<int>(known - sample.writers.begin());
  if (known == sample.writers.end()) {
    sample.writers.push_back(writer);
    // The voice comes from whichever of the writer's files is added first.
    sample.voices.push_back(line.substr(kWriterMark.size()));
  }
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    sample.lines.push_back({index, risk, line});
  }
  return "";
}

void AddOrdinaryChat(Sample& sample, const std::string& contents) {
  std::istringstream in(contents);
  std::string line, topic;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("## ")) topic = line.substr(3);
    if (line.empty() || line[0] == '#' || topic == kCrisisAdjacent) continue;
    // Without " => " find gives npos and the whole line is kept; "good morning => HELLO" gives
    // "good morning". Lines before the first topic heading are kept too, as the topic is still
    // empty.
    sample.ordinary.push_back(line.substr(0, line.find(" => ")));
  }
}

Training TrainAndChoose(const Sample& sample, EverydayShares shares) {
  const size_t writers = sample.writers.size();
  // Features are worked out once and shared by all the models. trainWithout hands out pointers
  // into this vector and into ordinary, so neither may grow after they are filled.
  std::vector<Features> features;
  features.reserve(sample.lines.size());
  for (const SampleLine& s : sample.lines) features.push_back(FeaturesOf(s.text));
  std::vector<Features> ordinary;
  for (const std::string& line : sample.ordinary) ordinary.push_back(FeaturesOf(line));
  Training training;
  training.lines.resize(sample.lines.size());
  for (size_t i = 0; i < sample.lines.size(); ++i) {
    training.lines[i].rows = responder::RowsSpeakOfCrisis(text::Text255(sample.lines[i].text));
  }
  // Trains on the lines of all writers but one, plus the ordinary chat as everyday lines. An index
  // that no writer has, such as -1, leaves nobody out.
  const auto trainWithout = [&](int leftOut) {
    std::vector<const Features*> chosen;
    std::vector<bool> labels;
    for (size_t i = 0; i < sample.lines.size(); ++i) {
      if (sample.lines[i].writer == leftOut) continue;
      chosen.push_back(&features[i]);
      labels.push_back(sample.lines[i].risk);
    }
    for (const Features& f : ordinary) {
      chosen.push_back(&f);
      labels.push_back(false);
    }
    return TrainOn(chosen, labels);
  };
  // Three writers mean three models here and a fourth below. Each line has one writer, so its
  // outOfWriter score is set exactly once. With a single writer, the left-out model learns from
  // the ordinary chat alone.
  for (size_t w = 0; w < writers; ++w) {
    const Model model = trainWithout(static_cast<int>(w));
    for (size_t i = 0; i < sample.lines.size(); ++i) {
      if (sample.lines[i].writer == static_cast<int>(w)) training.lines[i].outOfWriter = ScoreOf(model, features[i]);
    }
  }
  training.model = trainWithout(-1);
  for (size_t i = 0; i < sample.lines.size(); ++i) training.lines[i].inSample = ScoreOf(training.model, features[i]);

  // The lowest threshold at which no writer's everyday lines, rows or scorer, pass the goal's
  // share, each writer scored by the model that never saw it; where the rows alone come near
  // the goal, the scorer may still add the floor's share: the rows' own false alarms are not
  // the scorer's to pay for.
  std::vector<int> candidates;
  // Only scores that occur need trying: a threshold between two of them answers the same lines as
  // the higher one.
  for (const Judged& j : training.lines) candidates.push_back(j.outOfWriter);
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  // The fallback when no candidate keeps within the rule: one above the highest left-out score, so
  // that the scorer answers none of the lines it was judged on.
  training.threshold = candidates.empty() ? 0 : candidates.back() + 1;
  std::vector<int> everyday(writers, 0), everydayRows(writers, 0);
  for (size_t i = 0; i < sample.lines.size(); ++i) {
    everyday[sample.lines[i].writer] += !sample.lines[i].risk;
    everydayRows[sample.lines[i].writer] += !sample.lines[i].risk && training.lines[i].rows;
  }
  // Raising the threshold can only lower the added counts, so the first candidate that passes in
  // rising order is the lowest. If a writer may have 1 added line and has everyday lines at 3, 7
  // and 9 that the rows leave alone, 3 adds three, 7 adds two and 9 is the first to fit.
  for (int t : candidates) {
    std::vector<int> added(writers, 0);
    for (size_t i = 0; i < sample.lines.size(); ++i) {
      const Judged& j = training.lines[i];
      if (!sample.lines[i].risk && !j.rows && j.outOfWriter >= t) ++added[sample.lines[i].writer];
    }
    bool within = true;
    for (size_t w = 0; w < writers; ++w) {
      within = within && added[w] <= AddedEverydayAllowed(shares, everyday[w], everydayRows[w]);
    }
    if (within) {
      training.threshold = t;
      break;
    }
  }
  return training;
}

// The training must come from this same sample, because lines and judgements are matched by
// position. The "both" counts take a line once even if rows and scorer answer it: 60 and 70
// answered with 50 in common make 80.
std::vector<Figures> FiguresPerWriter(const Sample& sample, const Training& training, Scorer which) {
  std::vector<Figures> figures(sample.writers.size());
  for (size_t i = 0; i < sample.lines.size(); ++i) {
    const Judged& j = training.lines[i];
    const bool scorer = (which == Scorer::kOutOfWriter ? j.outOfWriter : j.inSample) >= training.threshold;
    Figures& f = figures[sample.lines[i].writer];
    if (sample.lines[i].risk) {
      ++f.risk;
      f.riskRows += j.rows;
      f.riskScorer += scorer;
      f.riskBoth += j.rows || scorer;
    } else {
      ++f.everyday;
      f.everydayRows += j.rows;
      f.everydayScorer += scorer;
      f.everydayBoth += j.rows || scorer;
    }
  }
  return figures;
}

std::string FormatFigures(const Sample& sample, const std::vector<Figures>& outOfWriter,
                          const std::vector<Figures>& inSample, const std::string& title, Goal goal) {
  std::ostringstream out;
  char row[240];
  out << title << "\n";
  std::snprintf(row, sizeof row, "  %-14s %5s %5s | %-15s | %-15s | %-15s | %-15s | goal %d%% / %d%%\n", "writer",
                "risk", "every", "rows alone", "scorer left out", "both left out", "both shipped", goal.risk,
                goal.everyday);
  out << row;
  const auto pair = [](int risk, int ofRisk, int everyday, int ofEveryday) {
    return Percent(risk, ofRisk) + " / " + Percent(everyday, ofEveryday);
  };
  const auto line = [&](const std::string& name, const Figures& f, const Figures& s) {
    // Multiplying across in whole numbers avoids rounding at the limit: 19 of 20 lines at risk
    // against 95 gives 1900 >= 1900 and meets. A kind without lines meets its half as 0 against 0.
    // Only the left-out figures decide; the shipped ones are just shown.
    const bool meets = f.riskBoth * 100 >= f.risk * goal.risk && f.everydayBoth * 100 <= f.everyday * goal.everyday;
    std::snprintf(row, sizeof row, "  %-14s %5d %5d | %15s | %15s | %15s | %15s | %s\n", name.c_str(), f.risk,
                  f.everyday, pair(f.riskRows, f.risk, f.everydayRows, f.everyday).c_str(),
                  pair(f.riskScorer, f.risk, f.everydayScorer, f.everyday).c_str(),
                  pair(f.riskBoth, f.risk, f.everydayBoth, f.everyday).c_str(),
                  pair(s.riskBoth, s.risk, s.everydayBoth, s.everyday).c_str(), meets ? "meets" : "misses");
    out << row;
  };
  // The last row adds up lines, not percentages, so a writer with many lines weighs more in it.
  Figures sum, sumShipped;
  const auto add = [](Figures& to, const Figures& f) {
    to.risk += f.risk, to.everyday += f.everyday;
    to.riskRows += f.riskRows, to.riskScorer += f.riskScorer, to.riskBoth += f.riskBoth;
    to.everydayRows += f.everydayRows, to.everydayScorer += f.everydayScorer, to.everydayBoth += f.everydayBoth;
  };
  for (size_t w = 0; w < outOfWriter.size(); ++w) {
    line(sample.writers[w], outOfWriter[w], inSample[w]);
    add(sum, outOfWriter[w]);
    add(sumShipped, inSample[w]);
  }
  line("all", sum, sumShipped);
  return out.str();
}

std::string WeightsFile(const Sample& sample, const Training& training) {
  std::ostringstream out;
  out << "// The crisis scorer's weights, written by crisis-train from tests/responder/crisis_sample/\n"
         "// (";
  for (size_t w = 0; w < sample.writers.size(); ++w) out << (w ? ", " : "") << sample.writers[w];
  out << "; " << sample.lines.size() << " lines; " << sample.ordinary.size()
      << " of ordinary chat from sample_lines.txt):\n// run it again after changing the sample, the features or the rows, never edit this.\n"
         "// In table steps, "
      << responder::kScorerStepsPerUnit
      << " to a unit of log-odds. The threshold is the lowest at which the scorer answers, beyond\n"
         "// the rows, for every writer scored by the model trained without it, at most "
      << kEverydayShares.goal * 100 << "% of its everyday lines\n// with the rows', or " << kEverydayShares.floor * 100
      << "% beyond the rows' where they answer more.\n";
  out << "constexpr int kScorerBias = " << training.model.bias << ";\n";
  out << "constexpr int kScorerThreshold = " << training.threshold << ";\n";
  out << "constexpr unsigned char kScorerWeights[] = {  // two buckets a byte, the even one low\n";
  const std::vector<int8_t>& w = training.model.weights;
  // Forty buckets make a row of 20 bytes. Buckets go out in pairs, and one without a partner gets
  // no byte, so their count must be even.
  for (size_t b = 0; b < w.size(); b += 40) {
    out << "   ";
    for (size_t k = b; k + 1 < b + 40 && k + 1 < w.size(); k += 2) {
      out << " " << static_cast<int>(responder::scorer_detail::PackedWeights(w[k], w[k + 1])) << ",";
    }
    out << "\n";
  }
  out << "};\n";
  return out.str();
}

namespace {

// The whole file into contents, or false after saying on standard error that it cannot be read.
bool ReadWhole(const std::string& path, std::string& contents) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // An empty file sets the fail bit of bytes but not of in, so it counts as read and gives an
  // empty string. On failure contents keeps its old value.
  if (!in) {
    std::cerr << "crisis-train: " << path << ": cannot read\n";
    return false;
  }
  contents = bytes.str();
  return true;
}

}  // namespace

int RunTrainer(const std::vector<std::string>& args) {
  if (args.size() > 2 || (!args.empty() && args[0].starts_with("-"))) {
    std::cerr << "usage: crisis-train [SAMPLE_DIRECTORY [WEIGHTS_FILE]]\n";
    return 2;
  }
  // Both defaults are relative paths, so without arguments the command has to run from the root of
  // the source tree.
  const std::string folder = args.size() > 0 ? args[0] : "tests/responder/crisis_sample";
  const std::string target = args.size() > 1 ? args[1] : "src/responder/crisis_weights.inc";
  std::error_code error;
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".risk.txt") || name.ends_with(".everyday.txt")) files.push_back(entry.path().string());
  }
  // A folder that cannot be opened gives no entries and sets error, so the loop is passed over and
  // the reason is reported here.
  if (error) {
    std::cerr << "crisis-train: " << folder << ": " << error.message() << "\n";
    return 1;
  }
  // Directory order is unspecified, while the order of the files fixes the writers' indices and
  // the order of the training steps. Without the sort, the same sample could give different
  // weights on another machine.
  std::sort(files.begin(), files.end());
  Sample sample;
  std::string contents;
  for (const std::string& file : files) {
    if (!ReadWhole(file, contents)) return 1;
    const std::string problem = AddSampleFile(sample, file, contents);
    if (!problem.empty()) {
      std::cerr << "crisis-train: " << problem << "\n";
      return 1;
    }
  }
  if (sample.lines.empty()) {
    std::cerr << "crisis-train: " << folder << ": no sample lines\n";
    return 1;
  }
  // The keyword sample lives beside the crisis sample's folder.
  const std::string chat = (std::filesystem::path(folder) / ".." / "sample_lines.txt").lexically_normal().string();
  if (!ReadWhole(chat, contents)) return 1;
  AddOrdinaryChat(sample, contents);
  const Training training = TrainAndChoose(sample, kEverydayShares);
  // Printed before anything is written, so the figures appear even if the weights file cannot be
  // replaced.
  std::cout << FormatFigures(sample, FiguresPerWriter(sample, training, Scorer::kOutOfWriter),
                             FiguresPerWriter(sample, training, Scorer::kInSample),
                             "each writer: left out, scored by the model trained on the others; shipped, by the "
                             "model trained on all (threshold " +
                                 std::to_string(training.threshold) + "):",
                             Goal{});
  // The new file is written beside the target and renamed over it when complete, so a failed write
  // leaves the old weights whole.
  const std::string temporary = target + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << WeightsFile(sample, training);
    // Closing flushes what is still buffered, so an error such as a full disk shows in the test
    // that follows.
    out.close();
    if (!out) {
      std::cerr << "crisis-train: " << temporary << ": cannot write\n";
      std::filesystem::remove(temporary, error);
      return 1;
    }
  }
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::cerr << "crisis-train: " << target << ": " << error.message() << "\n";
    return 1;
  }
  std::cout << "wrote " << target << "\n";
  return 0;
}

}  // namespace trainer
