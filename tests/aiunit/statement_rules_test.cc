// The statement rules and the fallback replies, seen from the user's side.
#include <gtest/gtest.h>

#include "aiunit/engine_fixture.h"

namespace {

using namespace engine_testing;

// A fourth field in a case is the line as a rewrite left it; cases without one are answered as
// typed. Script values are taken in order, so a draw made by the reflection stands before the one
// that picks the reply.
class StatementRulesTest : public EngineTest {};

// A "YOU" after the start of the line costs a reflection draw, kAsI or kAsMe, while an opening
// "YOU" costs none. That is why "I WANT YOU TO GO" needs two values and "YOU HATE ME" only one.
// Lines repeated with other values show how one rule's replies are spread over the draw.
TEST_F(StatementRulesTest, EachRuleAnswersBeforeTheRulesAfterIt) {
  // Several tails look odd because the cut is as long as the typed opening but is made in the
  // reflected text. "WOULDN'T I " has 11 characters, and "WOULDN'T YOU BE NICE?" without its first
  // 11 leaves "U BE NICE?". "WOULDN'T YOU " has 13, and "WOULDN'T ME LIKE IT?" without 13 leaves
  // "IKE IT?". The reply adds its own question mark after the one in the tail.
  const Case cases[] = {
      // 1 before 3 ("YOU ").
      {"YOU ARE STUPID", {Value(1)}, "Ok, I am stupid"},
      {"YOU ARE MY HERO", {Value(1)}, "Ok, I am your hero"},
      {"YOU ARE MY HERO", {Value(12)}, "Yes, I am your hero"},
      {"YOU ARE MY HERO", {Value(7)}, "Do you think it is normal to be your hero?"},
      {"YOU ARE UGLY", {Value(13)}, "Why?"},
      // 2 before 26 ("I'M SORRY").
      {"I'M SORRY", {Value(6)}, "That's stupid."},
      {"YOU'RE SILLY", {Value(1)}, "Really?"},
      // 3
      {"YOU HATE ME", {Value(1)}, "What makes you think I hate you?"},
      {"YOU HATE ME", {Value(2)}, "I hate you"},
      {"YOU WOULD NOT", {Value(9)}, "Are you sure that I would not?"},
      {"YOU SHOULDN'T", {Value(4)}, "OK, I shouldn't"},
      // 4 before 5 to 28: one word only.
      {"HMM", {}, "HMM what?"},
      {"SORRY", {}, "SORRY what?"},
      {"THANKS", {}, "THANKS what?"},
      {"THANK", {}, "THANK what?"},
      // 6 before 26 and 27.
      {"I AM YOUR FATHER", {Value(1)}, "You are MY father"},
      {"I AM YOUR FATHER", {Value(5)}, "You are MY father"},
      {"I AM SAD", {Value(6)}, "What makes you think you are sad?"},
      {"I AM SAD", {Value(9)}, "How long have you been sad?"},
      {"I AM SORRY", {Value(14)}, "Don't lie to me!"},
      // 7 before the question fallback.
      {"AM I RIGHT?", {Value(3)}, "I think so."},
      // 8
      {"DON'T GO", {Value(3)}, "Why don't you want me to go?"},
      {"DO NOT GO", {Value(5)}, "OK, I won't go."},
      {"DO NOT LEAVE ME", {Value(4)}, "Do you leave you?"},
      // 9 before 27.
      {"I WANT YOU TO GO", {kAsI, Value(2)}, "Why do you want me to go?"},
      {"I WANT YOU TO GO", {kAsMe, Value(2)}, "Why do you want me to go?"},
      {"I WANT CAKE", {Value(2)}, "Why do you want cake?"},
      {"I WANT CAKE", {Value(5)}, "That's interesting."},
      // 10, 11
      {"BUT WHY", {Value(2)}, "Don't wimper, it's pathetic."},
      {"AND SO ON", {Value(1)}, "No ands!"},
      {"AND SO ON", {Value(4)}, "WHAT!?!?"},
      // 12: the whole reflected line.
      {"NEVER SAY DIE", {Value(3)}, "never say die?"},
      {"NEVER LIE TO ME", {Value(4)}, "Why should I never lie to you"},
      // 13
      {"IT IS LATE", {Value(5)}, "Prove it."},
      {"THAT'S LIFE", {Value(1)}, "Is it really?"},
      // 14 to 25 before 27.
      {"I WOULD GO THERE", {Value(2)}, "Why would you go there?"},
      {"I WOULDN'T DARE", {Value(2)}, "Why wouldn't you dare?"},
      {"WOULDN'T I BE NICE?", {Value(2)}, "Why would you u be nice??"},
      {"WOULDN'T YOU LIKE IT?", {kAsMe, Value(2)}, "Why would I ike it??"},
      {"I COULD FLY", {Value(2)}, "Why could you fly?"},
      {"I COULDN'T SLEEP", {Value(3)}, "How long have you thought that you couldn't sleep?"},
      {"COULDN'T I TRY?", {Value(2)}, "How could you u try??"},
      {"COULDN'T YOU TRY?", {kAsMe, Value(2)}, "How could I ry??"},
      {"I SHOULD GO", {Value(2)}, "Why should you go?"},
      {"I SHOULD GO", {Value(3)}, "How long have you thought that? That's STUPID"},
      {"I SHOULDN'T GO", {Value(3)}, "How long have you thought that you shouldn't go?"},
      {"SHOULDN'T I GO?", {Value(2)}, "How should you u go??"},
      {"SHOULDN'T YOU GO?", {kAsMe, Value(2)}, "How could  I o??"},
      {"SHOULDN'T YOU GO?", {kAsI, Value(5)}, "Maybe, perhaps"},
      // Without the question mark the "... I"/"... YOU" openings are not modal rules.
      {"COULDN'T I TRY", {}, "Is that supposed to be a question?"},
      {"WOULDN'T I BE NICE", {Value(10)}, "I understand."},
      // 26
      {"SORRY ABOUT THAT", {Value(5)}, "Sorry for what?"},
      // 27 before 28; it takes "I DON'T ..." before rule 8 could.
      {"I THANK YOU", {kAsI, Value(1)}, "Oh, really?"},
      {"I DON'T LIKE IT", {Value(10)}, "Why do you don't like it?"},
      // 28
      {"THANK YOU", {kAsI, Value(2)}, "You are welcome."},
      {"THANKS A LOT", {Value(5)}, "You need not thank me."},
  };
  for (const Case& c : cases) Check(c);
}

// The first draw makes a rule rewrite instead of answer, and the last one belongs to the rule that
// takes the new line. "AND THEN" needs no second draw, because the one-word reply is fixed.
TEST_F(StatementRulesTest, RewritesStartTheLineOver) {
  // The restart goes back to the main rules, not just to the top of the statement rules: "BUT BUT
  // BUT NO" loses one "BUT" per draw, and the "NO" left over gets a main rule's answer where the
  // one-word rule would have said "NO what?".
  const Case cases[] = {
      {"YOU'RE SILLY", {Value(7), Value(3)}, "I am silly", "YOU ARE SILLY"},
      {"YOU'RE SILLY", {Value(20), Value(4)}, "No I'm not!", "YOU ARE SILLY"},
      {"I'M SORRY", {Value(20), Value(10)}, "Good for you.", "I AM SORRY"},
      {"BUT I LIKE IT", {Value(3), Value(10)}, "Why do you like it?", "I LIKE IT"},
      {"AND THEN", {Value(3)}, "THEN what?", "THEN"},
      {"BUT BUT BUT NO", {Value(3), Value(3), Value(3), Value(1)}, "Are you really sure?", "NO"},
  };
  for (const Case& c : cases) Check(c);
}

// The order of the checks matters, since the name stays set from one line to the next.
TEST_F(StatementRulesTest, MyNameIsSetsTheUserName) {
  Check({"MY NAME IS BOB", {}, "HELLO, BOB"});
  EXPECT_EQ(aiunit::EngineUserName, "BOB");
  // The name is written by a statement rule and read back here by a main rule, so the two tables
  // must share the same variable.
  Check({"WHAT IS MY NAME?", {}, "Your name is BOB, stupid."});
  // The line is typed in lower case and still matches. Both longer forms of this name get the
  // special greeting; the first name alone, further down, is greeted like any other and stored.
  Check({"my name is jov marrek", {}, "HELLO, JOV \"THE CREATOR\""});
  Check({"MY NAME IS JOV K. MARREK III", {}, "HELLO, JOV \"THE CREATOR\""});
  Check({"MY NAME IS JOV", {}, "HELLO, JOV"});
  EXPECT_EQ(aiunit::EngineUserName, "JOV");
}

// These openings get one fixed reply, so the script is empty. A line that slips past them falls
// through to the general fallback and needs a draw, as the last two rows do.
TEST_F(StatementRulesTest, QuestionWordsWithoutAQuestionMark) {
  // "ISLAND LIFE" is taken because "IS" counts as an opening without a blank after it.
  const Case cases[] = {
      {"WHO KNOWS", {}, "Is that supposed to be a question?"},
      {"ISLAND LIFE", {}, "Is that supposed to be a question?"},
      {"COULD BE", {}, "Is that supposed to be a question?"},
      {"MAY BE", {}, "Is that supposed to be a question?"},
      // "MAY" needs its blank.
      {"MAYHEM RULES", {Value(4)}, "Why?"},
      // "WELL THANK": nothing follows "THANK".
      {"WELL THANK", {Value(13)}, "Tell me more."},
  };
  for (const Case& c : cases) Check(c);
}

// "WHERE IS IT?" is taken by no earlier rule and holds nothing to reflect, so its single draw
// picks the reply. Values 1 and 2 share an answer.
TEST_F(StatementRulesTest, QuestionFallback) {
  const Case cases[] = {
      {"WHERE IS IT?", {Value(1)}, "I don't care"},
      {"WHERE IS IT?", {Value(2)}, "I don't care"},
      {"WHERE IS IT?", {Value(4)}, "I don't know"},
      {"WHERE IS IT?", {Value(5)}, "I do not wish to respond to that"},
      {"WHERE IS IT?", {Value(16)}, "My lips are sealed!"},
      {"WHERE IS IT?", {Value(18)}, "Please, stop asking me questions, let's talk about you."},
      {"WHERE IS IT?", {Value(19)}, "I don't know, you tell me."},
  };
  for (const Case& c : cases) Check(c);
}

// "RAIN FALLS" matches no rule and draws nothing for reflection, so the value alone selects the
// reply. Value 32 is a valid pick whose reply is empty.
TEST_F(StatementRulesTest, GeneralFallback) {
  const Case cases[] = {
      {"RAIN FALLS", {Value(1)}, "What is your name?"},
      {"RAIN FALLS", {Value(2)}, "Tell me about dreams"},
      {"RAIN FALLS", {Value(22)}, "Well,  that is beyond my knowlege."},
      {"RAIN FALLS", {Value(31)}, "So what."},
      {"RAIN FALLS", {Value(32)}, ""},
      {"RAIN FALLS", {Value(33)}, "I don't care."},
      {"RAIN FALLS", {Value(64)}, "I don't believe you one bit"},
      {"RAIN FALLS", {Value(65)}, "That's dumb."},
  };
  for (const Case& c : cases) Check(c);

  // This must follow the nameless rows, whose replies depend on no name being set: value 1 asks
  // for the name until there is one, and value 22 leaves two blanks where the name would stand.
  aiunit::EngineUserName = "BOB";
  const Case named[] = {
      {"RAIN FALLS", {Value(1)}, "Why are you called BOB?"},
      {"RAIN FALLS", {Value(22)}, "Well, BOB that is beyond my knowlege."},
      {"RAIN FALLS", {Value(30)}, "Come on, BOB What are ya? Stupid?"},
      {"RAIN FALLS", {Value(40)}, "Explain more, BOB"},
      {"RAIN FALLS", {Value(44)}, "Explain more, BOB"},
      {"RAIN FALLS", {Value(53)}, "Please, go on BOB"},
  };
  for (const Case& c : named) Check(c);
}

// Value(3) picks the reply and the next five draws become its bytes: 33 gives 65 'A', 0 gives a
// blank, 223 gives 255, 65 gives 97 'a' and 1 gives 33 '!'. The second '!' belongs to the reply.
// The expected literal is split after \xff because the 'a' would otherwise be read as another hex
// digit of the escape.
TEST_F(StatementRulesTest, UpYourTakesFiveDrawnBytes) {
  // Each byte is 32 plus a draw below 224.
  Check({"RAIN FALLS",
         {Value(3), 33, 0, 223, 65, 1},
         "Well, UP YOUR A \xff"
         "a!!"});
}

}  // namespace
