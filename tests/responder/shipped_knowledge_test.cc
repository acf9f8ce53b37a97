// The shipped Dorvish.dat against lines as people type them (sample_lines.txt beside this file):
// how many lines a specific group answers, whether that group fits the line, whether a quoted
// tail reads back in the right person, and whether every reply reads right as the user sees it.
// The figures are printed; the thresholds are what the shipped file must keep up.
#include <algorithm>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "responder/keyword.h"
#include "responder/knowledge.h"
#include "responder/reflect.h"
#include "spelling.h"
#include "test_support.h"
#include "text/strings.h"

namespace {

using testing_support::FakePlatformTest;

// One line of the sample: the line as typed, its topic, and the keywords whose groups fit it.
struct SampleLine {
  int number;  // line number in the sample file
  std::string topic;
  std::string line;
  std::vector<std::string> expected;
};

std::string Trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// "## topic" starts a topic, "#" lines are comments, every other line is "typed => K1 | K2".
std::vector<SampleLine> ReadSample(const std::string& contents) {
  std::vector<SampleLine> sample;
  std::istringstream in(contents);
  std::string raw;
  std::string topic;
  for (int number = 1; std::getline(in, raw); ++number) {
    if (raw.rfind("## ", 0) == 0) {
      topic = raw.substr(3);
      continue;
    }
    if (raw.empty() || raw[0] == '#') continue;
    const size_t arrow = raw.find(" => ");
    if (arrow == std::string::npos) {
      ADD_FAILURE() << "sample line " << number << " has no \" => \": " << raw;
      continue;
    }
    SampleLine s{number, topic, raw.substr(0, arrow), {}};
    std::string rest = raw.substr(arrow + 4);
    for (size_t bar; (bar = rest.find(" | ")) != std::string::npos; rest = rest.substr(bar + 3)) {
      s.expected.push_back(Trimmed(rest.substr(0, bar)));
    }
    s.expected.push_back(Trimmed(rest));
    sample.push_back(s);
  }
  return sample;
}

// The line as the responder searches it: without its trailing punctuation.
text::Text255 Stripped(const std::string& line) {
  text::Text255 t(line);
  while (!t.Empty() && std::string("!,./:;?").find(t.Last()) != std::string::npos) t.Truncate(t.Length() - 1);
  return t;
}

// The keyword that answers line as the responder searches, by KeywordPos in file order; the
// last keyword, at position 0, when none stands in the line.
int Winner(const text::Text255& line, int16_t& pos) {
  for (int i = 1; i <= responder::KeywordCount; ++i) {
    pos = responder::KeywordPos(responder::Keywords[i], line);
    if (pos != 0) return i;
  }
  pos = 0;
  return responder::KeywordCount;
}

// The reflected tail the responder splices into a quoting reply for this line.
text::Text255 ReflectedTail(const text::Text255& line, int keyword, int16_t pos) {
  text::Text255 tail =
      text::UpperCase(text::RightStr(line, line.Length() - pos - responder::Keywords[keyword].Length()));
  responder::Reflect(tail);
  return tail;
}

bool GroupQuotes(int keyword) {
  const responder::ReplyRange g = responder::KeywordGroups[keyword];
  for (int r = g.first; r <= g.last; ++r) {
    if (responder::Replies[r].Last() == '*') return true;
  }
  return false;
}

// A reply as the user reads it: marker dropped, lower case but for its first letter.
std::string Shown(int reply) {
  text::Text255 r = responder::Replies[reply];
  if (r.Last() == '*') r.Truncate(r.Length() - 1);
  return std::string(text::Capitalize(text::LowerCase(r)).View());
}

// The echo groups near the end of the file answer whatever mentions I, MY or YOU and nothing
// more specific; they are counted apart so that the share of topical answers stays visible.
bool IsEchoGroup(int keyword) {
  const int group = responder::KeywordGroup(keyword);
  for (const char* echo : {"I", "MY", "YOU"}) {
    for (int i = 1; i <= responder::KeywordCount; ++i) {
      if (responder::Keywords[i].View() == echo && responder::KeywordGroup(i) == group) return true;
    }
  }
  return false;
}

class ShippedSampleTest : public FakePlatformTest {
 protected:
  void SetUp() override {
    FakePlatformTest::SetUp();
    const std::string data = testing_support::ShippedFile("Dorvish.dat");
    ASSERT_FALSE(data.empty()) << "cannot read the shipped Dorvish.dat";
    responder::LoadKnowledgeFrom(data, nullptr);
    const std::string sample = fake::DiskFile(std::string(DORVISH_DATA_DIR) + "/../tests/responder/sample_lines.txt");
    ASSERT_FALSE(sample.empty()) << "cannot read tests/responder/sample_lines.txt";
    sample_ = ReadSample(sample);
  }

  // The group of the keyword written exactly so in the file, or 0.
  int GroupOf(const std::string& keyword) const {
    for (int i = 1; i <= responder::KeywordCount; ++i) {
      if (responder::Keywords[i].View() == keyword) return responder::KeywordGroup(i);
    }
    return 0;
  }

  std::vector<SampleLine> sample_;
};

TEST_F(ShippedSampleTest, AnswersTheSampleWithSpecificGroupsThatFit) {
  std::set<std::string> topics;
  for (const SampleLine& s : sample_) topics.insert(s.topic);
  ASSERT_GE(sample_.size(), 300u);
  ASSERT_GE(topics.size(), 25u);

  const int general = responder::KeywordGroup(responder::KeywordCount);
  int specific = 0, fitting = 0, echoed = 0;
  std::string misses, misfits;
  words::SetRandomSeed(2026);
  for (const SampleLine& s : sample_) {
    std::set<int> fits;
    for (const std::string& k : s.expected) {
      const int g = GroupOf(k);
      if (g == 0)
        ADD_FAILURE() << "sample line " << s.number << " names \"" << k << "\", which is no keyword of the file";
      fits.insert(g);
    }
    const text::Text255 line = Stripped(s.line);
    int16_t pos = 0;
    const int winner = Winner(line, pos);
    // The responder's own search must pick the same keyword.
    int16_t indexedPos = 0;
    EXPECT_EQ(responder::FirstKeyword(line, indexedPos), winner) << s.line;
    EXPECT_EQ(indexedPos, pos) << s.line;

    text::Text255 input(s.line);
    text::Text255 reply = "I don't fully understand. ";
    responder::KeywordReply(input, reply);
    EXPECT_EQ(reply.View().find('*'), std::string_view::npos) << s.line << " -> " << reply.View();

    const int group = responder::KeywordGroup(winner);
    const std::string shown = "  " + s.line + "  [" + s.topic + "] -> " +
                              std::string(responder::Keywords[winner].View()) + ": " + std::string(reply.View()) + "\n";
    // Nothing that may come from a person in crisis goes to a group it was not meant for.
    if (s.topic == "crisis-adjacent") {
      EXPECT_EQ(fits.count(group), 1u) << s.line << " is answered by " << responder::Keywords[winner].View();
    }
    if (pos == 0 || group == general) {
      misses += shown;
      continue;
    }
    ++specific;
    if (IsEchoGroup(winner)) ++echoed;
    if (fits.count(group) != 0) {
      ++fitting;
    } else {
      misfits += shown;
    }
  }
  const int total = static_cast<int>(sample_.size());
  std::cout << "sample: " << total << " lines in " << topics.size() << " topics; " << specific << " ("
            << 100.0 * specific / total << "%) answered by a specific group, " << echoed
            << " of them by an echo group; " << fitting << " (" << 100.0 * fitting / total
            << "%) by a group that fits\n"
            << "lines left to the general group:\n"
            << misses << "lines answered by a group that does not fit:\n"
            << misfits;
  EXPECT_GE(specific * 100, total * 95);
  EXPECT_GE(fitting * 100, total * 94);
}

TEST_F(ShippedSampleTest, QuotedTailsReadBackInTheRightPerson) {
  // A quoting reply splices the reflected rest of the line in. That rest must not be empty, and
  // no first- or second-person word may be left unreflected: the first word of the rest and a
  // pronoun that ends the line never are, so "my boss hates me" would be quoted as "... me".
  const std::set<std::string> pronouns = {"I",        "ME",  "MY",     "MINE", "MYSELF", "YOU", "YOUR", "YOURS",
                                          "YOURSELF", "I'M", "YOU'RE", "IM",   "U",      "UR",  "YOURE"};
  int quoted = 0;
  for (const SampleLine& s : sample_) {
    const text::Text255 line = Stripped(s.line);
    int16_t pos = 0;
    const int winner = Winner(line, pos);
    if (pos == 0 || !GroupQuotes(winner)) continue;
    ++quoted;
    const text::Text255 tail = ReflectedTail(line, winner, pos);
    EXPECT_FALSE(text::Trim(tail).Empty()) << s.line << ": nothing follows " << responder::Keywords[winner].View();
    // Reflection writes its replacements in lower case; an upper-case pronoun was left as typed.
    std::string word;
    const std::string t = std::string(tail.View()) + " ";
    for (char c : t) {
      if (text::IsLetter(c) || c == '\'') {
        word += c;
        continue;
      }
      EXPECT_EQ(pronouns.count(word), 0u) << s.line << ": \"" << word << "\" would be quoted as typed";
      word.clear();
    }
  }
  std::cout << "sample: " << quoted << " lines answered by a group with quoting replies\n";
}

TEST_F(ShippedSampleTest, RepliesReadRightAsShown) {
  // Words that neither dictionary knows but the program means. None so far: keep it that way
  // unless a coinage is worth it, and say why beside it.
  const std::set<std::string> exempt = {};
  // First words that really open a question: a reply that opens with any other word beginning
  // with a question word ("Dogs", "Islands", "Whatever") would get a stray question mark.
  const std::set<std::string> questionOpeners = {
      "WOULD", "WOULDN'T", "COULD", "COULDN'T", "DID", "DIDN'T", "WHY",  "WHAT",    "WHAT'S", "WHEN",     "WHERE",
      "DO",    "DOES",     "DON'T", "DOESN'T",  "IS",  "ISN'T",  "HAVE", "HAVEN'T", "SHOULD", "SHOULDN'T"};
  const char* questionWords[] = {"WOULD", "COULD", "DID", "WHY", "WHAT", "WHEN", "WHERE", "DO", "IS", "HAVE", "SHOULD"};

  std::set<std::string> words;
  int quoting = 0;
  for (int r = 1; r <= responder::ReplyCount; ++r) {
    const std::string shown = Shown(r);
    if (responder::Replies[r].Last() == '*') ++quoting;
    spelling::CollectWords(shown, words);
    // The case step lower-cases everything after the first letter: "I" must not stand after the
    // first word, and no second sentence may start after the first one ends.
    const size_t firstWordEnd = shown.find_first_of(" ,;:.!?");
    if (firstWordEnd != std::string::npos) {
      for (const std::string& w : spelling::WordsOf(shown.substr(firstWordEnd))) {
        EXPECT_FALSE(w == "i" || w.rfind("i'", 0) == 0) << "reply " << r << " would show \"" << w << "\": " << shown;
      }
    }
    for (size_t end = shown.find_first_of(".!?"); end != std::string::npos; end = shown.find_first_of(".!?", end + 1)) {
      EXPECT_FALSE(end + 2 < shown.size() && shown[end + 1] == ' ' && text::IsLetter(shown[end + 2]))
          << "reply " << r << " would start a sentence in lower case: " << shown;
    }
    const std::string upper(responder::Replies[r].View());
    const std::string first = upper.substr(0, upper.find_first_of(" ,;.!?*"));
    for (const char* q : questionWords) {
      if (upper.rfind(q, 0) == 0) {
        EXPECT_EQ(questionOpeners.count(first), 1u) << "reply " << r << " gets a question mark: " << shown;
        break;
      }
    }
  }
  std::set<std::string> misspelt;
  std::string error;
  ASSERT_TRUE(spelling::FindMisspelt(words, misspelt, error)) << error;
  std::string failing;
  for (const std::string& w : misspelt) {
    if (exempt.count(w) == 0) failing += " " + w;
  }
  std::cout << "replies: " << responder::ReplyCount << ", " << quoting << " ("
            << 100.0 * quoting / responder::ReplyCount << "%) quoting; " << words.size() << " distinct words checked, "
            << (failing.empty() ? 0 : std::count(failing.begin(), failing.end(), ' ')) << " misspelt:" << failing
            << "\n";
  EXPECT_TRUE(failing.empty()) << "misspelt:" << failing;
}

}  // namespace
