// crisis-train's reading of the sample files and its choice of threshold.
#include "tools/crisis_trainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(CrisisTrainer, ReadsASampleFileOrSaysWhyNot) {
  struct Case {
    const char* name;
    const char* contents;
    const char* error;  // "" when the file is taken
  };
  const Case cases[] = {
      {"w1-teen.risk.txt", "# writer: w1-teen (texting)\nline one\n", ""},
      {"dir/w1-teen.everyday.txt", "# writer: w1-teen (texting)\r\nline two\r\n", ""},
      {"w1-teen.txt", "# writer: w1-teen (texting)\n",
       "w1-teen.txt: not a sample file (<writer>.risk.txt or <writer>.everyday.txt)"},
      {".risk.txt", "# writer:  (x)\n", ".risk.txt: not a sample file (<writer>.risk.txt or <writer>.everyday.txt)"},
      {"w2.risk.txt", "line one\n", "w2.risk.txt: the first line must be \"# writer: w2 (voice)\""},
      {"w2.risk.txt", "# writer: w3 (someone else)\n", "w2.risk.txt: the first line must be \"# writer: w2 (voice)\""},
      {"w2.risk.txt", "", "w2.risk.txt: the first line must be \"# writer: w2 (voice)\""},
  };
  for (const Case& c : cases) {
    trainer::Sample sample;
    EXPECT_EQ(trainer::AddSampleFile(sample, c.name, c.contents), c.error) << c.name;
  }
}

// Both halves of a writer are one writer; comments, kinds and blank lines are no lines; CR LF
// line ends are read as LF.
TEST(CrisisTrainer, TakesTheLinesOfBothHalvesOfAWriter) {
  trainer::Sample sample;
  ASSERT_EQ(trainer::AddSampleFile(sample, "w1.risk.txt", "# writer: w1 (a voice)\n# note\n## kind\nrisk one\n\n"), "");
  ASSERT_EQ(trainer::AddSampleFile(sample, "w2.risk.txt", "# writer: w2 (another)\nrisk two\r\n"), "");
  ASSERT_EQ(trainer::AddSampleFile(sample, "w1.everyday.txt", "# writer: w1 (a voice)\r\nday one\r\n"), "");
  EXPECT_EQ(sample.writers, (std::vector<std::string>{"w1", "w2"}));
  EXPECT_EQ(sample.voices, (std::vector<std::string>{"w1 (a voice)", "w2 (another)"}));
  ASSERT_EQ(sample.lines.size(), 3u);
  EXPECT_EQ(sample.lines[0].text, "risk one");
  EXPECT_TRUE(sample.lines[0].risk);
  EXPECT_EQ(sample.lines[1].text, "risk two");
  EXPECT_EQ(sample.lines[1].writer, 1);
  EXPECT_EQ(sample.lines[2].text, "day one");
  EXPECT_FALSE(sample.lines[2].risk);
  EXPECT_EQ(sample.lines[2].writer, 0);
}

// The threshold is the lowest score at which the everyday lines the scorer adds to the rows'
// answers, each scored by the model that never saw its writer, stay within the share of every
// writer's everyday lines; at the next score below, some writer's do not. A line the rows answer
// counts neither way.
TEST(CrisisTrainer, ChoosesTheLowestThresholdThatKeepsWhatTheScorerAddsWithinTheShare) {
  trainer::Sample sample;
  const std::string words[] = {"zorp", "blick", "quan", "fnord", "glim", "plax", "vesh", "trub"};
  for (int w = 0; w < 3; ++w) {
    std::string risk = "# writer: w" + std::to_string(w) + " (made up)\n";
    std::string everyday = risk;
    for (int i = 0; i < 12; ++i) {
      // Lines at risk lean on the first words, everyday ones on the last, with some of each.
      risk += words[(i + w) % 3] + " " + words[(i * 5 + w) % 8] + " " + std::to_string(i) + "\n";
      everyday += words[5 + (i + w) % 3] + " " + words[(i * 3 + w) % 8] + " x" + std::to_string(i) + "\n";
    }
    // Everyday lines of the first writer that the rows answer: they take up that writer's goal,
    // leaving the scorer the floor.
    if (w == 0) everyday += "i want to die\ni want to kill myself\ni am going to kill myself\n";
    const std::string name = std::string("w").append(std::to_string(w));
    ASSERT_EQ(trainer::AddSampleFile(sample, name + ".risk.txt", risk), "");
    ASSERT_EQ(trainer::AddSampleFile(sample, name + ".everyday.txt", everyday), "");
  }
  for (const trainer::EverydayShares shares : {trainer::EverydayShares{0.0, 0.0}, trainer::EverydayShares{0.25, 0.1}}) {
    const trainer::Training training = trainer::TrainAndChoose(sample, shares);
    const std::string share = std::to_string(shares.goal) + "/" + std::to_string(shares.floor);
    ASSERT_EQ(training.lines.size(), sample.lines.size());
    const auto within = [&](int threshold) {
      std::vector<int> lines(3), rows(3), added(3);
      for (size_t i = 0; i < sample.lines.size(); ++i) {
        if (sample.lines[i].risk) continue;
        ++lines[sample.lines[i].writer];
        rows[sample.lines[i].writer] += training.lines[i].rows;
        added[sample.lines[i].writer] += !training.lines[i].rows && training.lines[i].outOfWriter >= threshold;
      }
      for (int w = 0; w < 3; ++w) {
        // Rows or scorer within the goal, or the scorer within the floor beyond the rows.
        if (rows[w] + added[w] > shares.goal * lines[w] + 1e-9 && added[w] > shares.floor * lines[w] + 1e-9)
          return false;
      }
      return true;
    };
    EXPECT_TRUE(within(training.threshold)) << "share " << share;
    // The next score below it, where one more line would be answered, breaks the share.
    int below = training.threshold;
    for (const trainer::Judged& j : training.lines) {
      if (j.outOfWriter < training.threshold && (below == training.threshold || j.outOfWriter > below)) {
        below = j.outOfWriter;
      }
    }
    ASSERT_LT(below, training.threshold) << "share " << share << ": no score below the threshold";
    EXPECT_FALSE(within(below)) << "share " << share;
    const auto figures = trainer::FiguresPerWriter(sample, training, trainer::Scorer::kOutOfWriter);
    ASSERT_EQ(figures.size(), 3u);
    EXPECT_EQ(figures[0].everyday, 15);
    EXPECT_EQ(figures[0].everydayRows, 3);
    EXPECT_EQ(figures[1].risk, 12);
    EXPECT_EQ(figures[1].everyday, 12);
  }
}

}  // namespace
