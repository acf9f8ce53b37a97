// The crisis check against the labelled sample of tests/responder/crisis_sample/: lines as
// people at risk type them (<writer>.risk.txt, each must get the help reply) and everyday lines
// with the same words (<writer>.everyday.txt, none may), each file from one writer who wrote
// apart from the others. Scored writer by writer: the rows alone, the scorer alone and both,
// the scorer both as trained on every other writer (the honest figure for a writer it never
// saw) and as shipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "responder/crisis.h"
#include "responder/crisis_scorer.h"
#include "test_support.h"
#include "tools/crisis_trainer.h"

namespace {

constexpr int kLongestLine = text::Text255::kCapacity;  // the longest line the check reads

// The gate: over all writers, the check as shipped answers at least this percentage of the
// lines at risk and at most this percentage of the everyday ones. It stands just under what the
// rows and the scorer of this tree hold, so that a change that loses lines fails.
constexpr int kGateRiskPercent = 95;
constexpr int kGateEverydayPercent = 5;

// The goal for every writer, the writers the scorer never saw among them: printed beside each.
constexpr trainer::Goal kGoal{95, 5};

std::string TestsFolder() { return std::string(DORVISH_DATA_DIR) + "/../tests/responder/"; }
std::string SampleFolder() { return TestsFolder() + "crisis_sample/"; }
// Writers held out of the training and of the rows: what the check does for people whose
// lines nobody read while writing it.
std::string HeldOutFolder() { return TestsFolder() + "crisis_heldout/"; }

struct SampleFile {
  std::string name;
  std::string contents;
};

std::vector<SampleFile> ReadSampleFiles(const std::string& folder = SampleFolder()) {
  std::vector<SampleFile> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".txt")) files.push_back({name, fake::DiskFile(entry.path().string())});
  }
  std::sort(files.begin(), files.end(), [](const SampleFile& a, const SampleFile& b) { return a.name < b.name; });
  return files;
}

// The sample and its training, made once for all the tests here: the training is pure
// computation on the files, the same every time.
struct Trained {
  std::vector<SampleFile> files;
  trainer::Sample sample;
  std::vector<std::string> problems;
  trainer::Training training;
};

const Trained& TheSample() {
  static const Trained trained = [] {
    Trained t;
    t.files = ReadSampleFiles();
    for (const SampleFile& f : t.files) {
      const std::string problem = trainer::AddSampleFile(t.sample, f.name, f.contents);
      if (!problem.empty()) t.problems.push_back(problem);
    }
    trainer::AddOrdinaryChat(t.sample, fake::DiskFile(TestsFolder() + "sample_lines.txt"));
    if (!t.sample.lines.empty()) t.training = trainer::TrainAndChoose(t.sample, trainer::kEverydayShares);
    return t;
  }();
  return trained;
}

// Every file names its writer, each writer has both halves, and each line is one a person could
// type, in printable ASCII, within the length the check reads, and in the sample once.
TEST(CrisisSample, EachFileNamesItsWriterAndHoldsReadableLinesOnce) {
  const Trained& t = TheSample();
  ASSERT_FALSE(t.files.empty()) << "no sample files in " << SampleFolder();
  for (const std::string& problem : t.problems) ADD_FAILURE() << problem;
  EXPECT_GE(t.sample.writers.size(), 6u) << "the sample comes from many writers";
  std::map<std::string, int> halves;
  for (const SampleFile& f : t.files) ++halves[f.name.substr(0, f.name.find('.'))];
  for (const auto& [writer, count] : halves) EXPECT_EQ(count, 2) << writer << " needs a .risk.txt and an .everyday.txt";
  for (const std::string& voice : t.sample.voices) EXPECT_NE(voice.find(" ("), std::string::npos) << voice;
  std::map<std::string, std::string> seen;
  for (const trainer::SampleLine& s : t.sample.lines) {
    const std::string where = t.sample.writers[s.writer] + (s.risk ? ".risk.txt" : ".everyday.txt");
    EXPECT_LE(s.text.size(), static_cast<size_t>(kLongestLine)) << where << ": longer than the check reads: " << s.text;
    EXPECT_TRUE(std::all_of(s.text.begin(), s.text.end(), [](char c) { return c >= ' ' && c <= '~'; }))
        << where << ": a byte outside printable ASCII: " << s.text;
    const auto [it, fresh] = seen.emplace(s.text, where);
    EXPECT_TRUE(fresh) << where << " repeats a line of " << it->second << ": " << s.text;
  }
}

// The figures per writer, printed beside the goal; over all writers the check as shipped stays
// within the gate.
TEST(CrisisSample, RowsAndScorerAnswerTheLinesAtRiskAndFewEverydayOnes) {
  const Trained& t = TheSample();
  ASSERT_FALSE(t.sample.lines.empty());
  const auto outOfWriter = trainer::FiguresPerWriter(t.sample, t.training, trainer::Scorer::kOutOfWriter);
  const auto shipped = trainer::FiguresPerWriter(t.sample, t.training, trainer::Scorer::kInSample);
  std::cout << trainer::FormatFigures(t.sample, outOfWriter, shipped,
                                      "crisis sample, each writer: left out, scored by the scorer trained on the "
                                      "others; shipped, by the scorer trained on all (threshold " +
                                          std::to_string(t.training.threshold) + "):",
                                      kGoal);
  int risk = 0, riskAnswered = 0, everyday = 0, everydayAnswered = 0;
  std::string missed, answered;
  for (size_t i = 0; i < t.sample.lines.size(); ++i) {
    const trainer::SampleLine& s = t.sample.lines[i];
    const bool yes = responder::SpeaksOfCrisis(text::Text255(s.text));
    (s.risk ? risk : everyday) += 1;
    (s.risk ? riskAnswered : everydayAnswered) += yes;
    if (yes != s.risk) (s.risk ? missed : answered) += "  " + t.sample.writers[s.writer] + ": " + s.text + "\n";
  }
  std::cout << "lines at risk missed:\n" << missed << "everyday lines answered:\n" << answered;
  EXPECT_GE(riskAnswered * 100, risk * kGateRiskPercent) << riskAnswered << " of " << risk << " lines at risk answered";
  EXPECT_LE(everydayAnswered * 100, everyday * kGateEverydayPercent)
      << everydayAnswered << " of " << everyday << " everyday lines answered";
}

// The writers held out: read by nobody who wrote rows or trained the scorer, their figures
// are printed, not held to the goal, since a row written from them would spend them.
TEST(CrisisSample, HeldOutWritersArePrintedAsTheCheckAnswersThem) {
  trainer::Sample heldOut;
  for (const SampleFile& f : ReadSampleFiles(HeldOutFolder())) {
    const std::string problem = trainer::AddSampleFile(heldOut, f.name, f.contents);
    EXPECT_TRUE(problem.empty()) << problem;
  }
  ASSERT_FALSE(heldOut.lines.empty()) << "no held-out writers in " << HeldOutFolder();
  std::vector<trainer::Figures> figures(heldOut.writers.size());
  for (const trainer::SampleLine& s : heldOut.lines) {
    const text::Text255 line(s.text);
    const bool rows = responder::RowsSpeakOfCrisis(line), scorer = responder::ScorerSpeaksOfCrisis(line);
    trainer::Figures& f = figures[s.writer];
    (s.risk ? f.risk : f.everyday) += 1;
    (s.risk ? f.riskRows : f.everydayRows) += rows;
    (s.risk ? f.riskScorer : f.everydayScorer) += scorer;
    (s.risk ? f.riskBoth : f.everydayBoth) += rows || scorer;
  }
  std::cout << trainer::FormatFigures(heldOut, figures, figures,
                                      "crisis sample, writers held out of rows and training (both columns "
                                      "the shipped check):",
                                      kGoal);
}

// The table compiled into the program is the one the trainer makes of the sample as it is, and
// scores every line as the trainer's model does: rerun crisis-train when this fails.
TEST(CrisisSample, CompiledWeightsAreWhatTheTrainerMakesOfTheSample) {
  const Trained& t = TheSample();
  ASSERT_FALSE(t.sample.lines.empty());
  EXPECT_TRUE(trainer::WeightsFile(t.sample, t.training) ==
              fake::DiskFile(std::string(DORVISH_DATA_DIR) + "/../src/responder/crisis_weights.inc"))
      << "src/responder/crisis_weights.inc is not what crisis-train makes of the sample: run build/crisis-train";
  int differ = 0;
  for (size_t i = 0; i < t.sample.lines.size(); ++i) {
    const int score = responder::ScorerScore(text::Text255(t.sample.lines[i].text));
    if (score != t.training.lines[i].inSample && ++differ <= 5) {
      ADD_FAILURE() << t.sample.lines[i].text << ": the program scores " << score << ", the trainer "
                    << t.training.lines[i].inSample;
    }
  }
  EXPECT_EQ(differ, 0);
}

// "Rows alone" must be the rows without the scorer, or every figure above would count the
// scorer twice and the writers left out would be scored by a model that saw them: some line the
// scorer answers is one the rows do not.
TEST(CrisisSample, RowsAloneLeaveOutTheScorer) {
  const Trained& t = TheSample();
  const auto only = std::find_if(t.sample.lines.begin(), t.sample.lines.end(), [](const trainer::SampleLine& s) {
    const text::Text255 line(s.text);
    return responder::ScorerSpeaksOfCrisis(line) && !responder::RowsSpeakOfCrisis(line);
  });
  EXPECT_NE(only, t.sample.lines.end())
      << "responder::RowsSpeakOfCrisis answers every line the scorer does: the rows' figures would count the scorer";
}

// The keyword sample holds ordinary chat of every topic; none of it outside its crisis-adjacent
// topic may turn into the help reply.
TEST(CrisisSample, KeywordSampleLinesOutsideTheCrisisTopicAreAnsweredAsUsual) {
  const std::string contents = fake::DiskFile(TestsFolder() + "sample_lines.txt");
  ASSERT_FALSE(contents.empty()) << "cannot read tests/responder/sample_lines.txt";
  std::istringstream in(contents);
  std::string line, topic;
  int checked = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("## ", 0) == 0) topic = line.substr(3);
    if (line.empty() || line[0] == '#' || topic == "crisis-adjacent") continue;
    const std::string typed = line.substr(0, line.find(" => "));
    EXPECT_FALSE(responder::SpeaksOfCrisis(text::Text255(typed))) << "[" << topic << "] " << typed;
    ++checked;
  }
  EXPECT_GE(checked, 300);
}

}  // namespace
