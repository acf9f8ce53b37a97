// crisis-train: trains the crisis scorer on the labelled sample and writes its weights file.
// The library is shared by the tool and by the sample's test, which computes the same
// leave-one-writer-out figures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/text255.h"

namespace trainer {

struct SampleLine {
  int writer;  // index into Sample::writers
  bool risk;   // from a .risk.txt file: must get the help reply
  std::string text;
};

struct Sample {
  std::vector<std::string> writers;  // in the order their files were added
  std::vector<std::string> voices;   // each writer's header line, less "# writer: "
  std::vector<SampleLine> lines;
  std::vector<std::string> ordinary;  // everyday chat of no writer, trained on in every model
};

// Adds the lines of one sample file, named <writer>.risk.txt or <writer>.everyday.txt, whose
// first line is "# writer: <writer> (voice)". Lines starting with "#" are comments and blank
// lines are skipped. Gives an error naming the file and the reason, or "" when added.
std::string AddSampleFile(Sample& sample, const std::string& fileName, const std::string& contents);

// Adds the lines of the keyword sample (tests/responder/sample_lines.txt, "typed line =>
// KEYWORD" under "## topic" lines) outside its crisis-adjacent topic as ordinary chat: everyday
// lines of every kind, which the program reads most, trained on in every model.
void AddOrdinaryChat(Sample& sample, const std::string& contents);

// Weights and bias in the scorer's table steps (kScorerStepsPerUnit to a unit of log-odds).
struct Model {
  std::vector<int8_t> weights;  // kScorerBuckets of them, each one of kScorerLevels
  int bias = 0;
};

// What one line got: the rows' answer and, for the scorer, its score under the model that never
// saw the line's writer and under the model trained on every writer.
struct Judged {
  bool rows;
  int outOfWriter;
  int inSample;
};

struct Training {
  Model model;                // trained on every writer
  std::vector<Judged> lines;  // one for each line of the sample, in order
  int threshold;              // the scores that reach it answer
};

// The threshold's rule, in shares of each writer's everyday lines, left out: rows or scorer
// answer at most `goal` of them, and the scorer alone at least `floor` more than the rows do,
// so that a writer whose everyday lines the rows already answer near the goal does not hold
// the scorer back for every other writer.
struct EverydayShares {
  double goal;
  double floor;
};
inline constexpr EverydayShares kEverydayShares{0.05, 0.025};

// Logistic regression over the scorer's features, each class weighted to half the whole and
// each feature scaled by how strongly its bucket tells the classes apart, its weights rounded
// to the table's levels (responder::kScorerLevels), deterministic (no randomness, a fixed
// order of the lines): a model for every writer left out in turn, trained on the other writers
// and the ordinary chat, then the model of all. The threshold is the lowest at which, for
// every writer left out, the everyday lines the scorer answers and the rows do not are at most
// the larger of what the goal leaves beside the rows' own and the floor.
Training TrainAndChoose(const Sample& sample, EverydayShares shares);

// The share of each writer's lines answered, rows alone, the scorer alone and both.
struct Figures {
  int risk = 0, everyday = 0;  // lines
  int riskRows = 0, riskScorer = 0, riskBoth = 0;
  int everydayRows = 0, everydayScorer = 0, everydayBoth = 0;
};
enum class Scorer { kOutOfWriter, kInSample };
std::vector<Figures> FiguresPerWriter(const Sample& sample, const Training& training, Scorer which);

// A table of the figures, one writer a row and the sum of all last: the lines, the rows alone,
// the scorer left out, rows or scorer left out, rows or scorer as shipped (each as the share
// of lines at risk / of everyday lines answered), and whether rows or scorer left out meet the
// goal of at least goalRisk percent of the lines at risk and at most goalEveryday of the others.
struct Goal {
  int risk = 95;
  int everyday = 5;
};
std::string FormatFigures(const Sample& sample, const std::vector<Figures>& outOfWriter,
                          const std::vector<Figures>& inSample, const std::string& title, Goal goal);

// The contents of src/responder/crisis_weights.inc for the model and threshold.
std::string WeightsFile(const Sample& sample, const Training& training);

// The whole command: arguments without the program name (the sample folder, the weights file
// to write). Prints the figures and gives the exit status: 0 written, 1 an error, 2 a wrong
// command line.
int RunTrainer(const std::vector<std::string>& args);

}  // namespace trainer
