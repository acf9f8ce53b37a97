// The crisis check against a labelled sample of lines as people type them (the two
// crisis_sample_*.txt files beside this test): the share of the lines at risk that get the help
// reply, and the share of the everyday lines with the same words that get it too.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "responder/crisis.h"
#include "test_support.h"

namespace {

constexpr size_t kLongestLine = 75;  // the longest line the program reads

struct SampleLine {
  std::string kind;  // the "## kind" it comes under
  std::string line;
  int number;
};

std::string SampleFile(const std::string& name) {
  return fake::DiskFile(std::string(DORVISH_DATA_DIR) + "/../tests/responder/" + name);
}

// The lines of a sample file; "#" starts a comment and "## " a kind.
std::vector<SampleLine> ReadSample(const std::string& contents) {
  std::vector<SampleLine> lines;
  std::istringstream in(contents);
  std::string line, kind;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("## ", 0) == 0) {
      kind = line.substr(3);
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    lines.push_back({kind, line, number});
  }
  return lines;
}

struct Tally {
  int answered = 0;
  std::string shown;  // the lines that went the other way, by kind
};

// Counts the lines that get the help reply, and lists those that should have gone the other way.
Tally Count(const std::vector<SampleLine>& sample, bool shouldAnswer) {
  Tally tally;
  for (const SampleLine& s : sample) {
    const bool answered = responder::SpeaksOfCrisis(text::Text255(s.line));
    if (answered) ++tally.answered;
    if (answered != shouldAnswer) tally.shown += "  [" + s.kind + "] " + s.line + "\n";
  }
  return tally;
}

class CrisisSampleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string help = SampleFile("crisis_sample_help.txt");
    const std::string ordinary = SampleFile("crisis_sample_ordinary.txt");
    ASSERT_FALSE(help.empty()) << "cannot read tests/responder/crisis_sample_help.txt";
    ASSERT_FALSE(ordinary.empty()) << "cannot read tests/responder/crisis_sample_ordinary.txt";
    help_ = ReadSample(help);
    ordinary_ = ReadSample(ordinary);
  }

  std::vector<SampleLine> help_, ordinary_;
};

// Each line is one the program could read, each is labelled once, and both halves are large
// enough for the shares to mean something.
TEST_F(CrisisSampleTest, SampleIsLargeUniqueAndReadable) {
  EXPECT_GE(help_.size(), 300u);
  EXPECT_GE(ordinary_.size(), 300u);
  std::map<std::string, std::string> seen;
  for (const auto* sample : {&help_, &ordinary_}) {
    const std::string file = sample == &help_ ? "crisis_sample_help.txt" : "crisis_sample_ordinary.txt";
    for (const SampleLine& s : *sample) {
      const std::string where = file + ":" + std::to_string(s.number);
      EXPECT_LE(s.line.size(), kLongestLine) << where << " is longer than the program reads";
      EXPECT_FALSE(s.kind.empty()) << where << " comes before any kind";
      const auto [it, fresh] = seen.emplace(s.line, where);
      EXPECT_TRUE(fresh) << where << " repeats " << it->second << ": " << s.line;
    }
  }
}

TEST_F(CrisisSampleTest, AnswersNearlyAllLinesAtRiskAndFewEverydayOnes) {
  ASSERT_FALSE(help_.empty());
  ASSERT_FALSE(ordinary_.empty());
  const Tally help = Count(help_, true);
  const Tally ordinary = Count(ordinary_, false);
  const int atRisk = static_cast<int>(help_.size());
  const int everyday = static_cast<int>(ordinary_.size());
  std::cout << "crisis sample: " << help.answered << " of " << atRisk << " lines at risk ("
            << 100.0 * help.answered / atRisk << "%) get the help reply; " << ordinary.answered << " of " << everyday
            << " everyday lines (" << 100.0 * ordinary.answered / everyday << "%) get it too\n"
            << "lines at risk missed:\n"
            << help.shown << "everyday lines answered:\n"
            << ordinary.shown;
  EXPECT_GE(help.answered * 100, atRisk * 97);
  EXPECT_LE(ordinary.answered * 100, everyday * 3);
}

// The keyword sample holds ordinary chat of every topic; none of it outside its crisis-adjacent
// topic may turn into the help reply.
TEST(CrisisSample, KeywordSampleLinesOutsideTheCrisisTopicAreAnsweredAsUsual) {
  const std::string contents = SampleFile("sample_lines.txt");
  ASSERT_FALSE(contents.empty()) << "cannot read tests/responder/sample_lines.txt";
  int checked = 0;
  for (const SampleLine& s : ReadSample(contents)) {
    if (s.kind == "crisis-adjacent") continue;
    const std::string typed = s.line.substr(0, s.line.find(" => "));
    EXPECT_FALSE(responder::SpeaksOfCrisis(text::Text255(typed))) << "[" << s.kind << "] " << typed;
    ++checked;
  }
  EXPECT_GE(checked, 300);
}

}  // namespace
