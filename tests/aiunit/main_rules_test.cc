// The main rule table, seen from the user's side: each case is a typed line, the draws the
// engine makes for it and the answer. Most lines would also be taken by a later rule, so each
// case shows that its rule comes first.
#include <gtest/gtest.h>

#include "aiunit/engine_fixture.h"

namespace {

using namespace engine_testing;

class MainRulesTest : public EngineTest {};

TEST_F(MainRulesTest, EachRuleAnswersBeforeTheRulesAfterIt) {
  const Case cases[] = {
      // 1 before the "FINE," rewrite.
      {"FINE, BE THAT WAY", {Value(10)}, "Go away."},
      {"FINE BE THAT WAY", {Value(4)}, "Am I annoying you? (I hope so)"},
      // 2 cuts "PLEASE " off the line and off the reflected text, and the next rules go on.
      {"PLEASE BE QUIET", {Value(3)}, "Why do you want me to be quiet?", "BE QUIET"},
      {"PLEASE STOP IT", {Value(7)}, "OK, I'll stop it", "STOP IT"},
      // 3 before 4: the comma goes as well, and the line starts over.
      {"FINE, THANKS", {}, "THANKS what?", "THANKS"},
      {"FINE THEN", {}, "THEN what?", "THEN"},
      // 5
      {"BE QUIET", {Value(3)}, "Why do you want me to be quiet?"},
      {"BE MY FRIEND", {Value(3)}, "Why do you want me to be your friend?"},
      {"BE NICE", {Value(5)}, "Is it normal to be nice?"},
      {"BE NICE", {Value(8)}, "I think I shall be nice."},
      {"BE NICE", {Value(9)}, "Do you thinl I should?"},
      {"BE NICE", {Value(10)}, "Do you think I should be nice?"},
      // 6 before the statement rule "I ".
      {"I WON'T", {Value(1)}, "Why not?"},
      {"I DO NOT WISH TO", {Value(5)}, "I believe it."},
      // 7: the tail is cut from "why should you go?".
      {"WHY SHOULD I GO?", {Value(2)}, "I want you to u go?"},
      {"WHY SHOULD I GO?", {Value(5)}, "You just should."},
      // 8 before 11.
      {"IF I GO?", {Value(4)}, "I hate that kind of question."},
      // 9 before the question fallback.
      {"WHAT ARE YOU?", {}, "A computer, dummy."},
      // 10
      {"GO AWAY", {Value(4)}, "How is a computer supposed to go somewhere?"},
      // 11 before the question-word fallback.
      {"IF IT RAINS", {Value(1)}, "So?"},
      // 12, 13
      {"WILL I WIN", {Value(3)}, "I'm not a fortune teller."},
      {"WILL YOU MARRY ME", {kAsI, Value(4)}, "Yes, I will"},
      // 14 and 15 before 57.
      {"SHOULD I GO", {Value(4)}, "I don'T think so"},
      {"SHOULD I GO", {Value(5)}, "I don'T think you should."},
      {"SHOULD YOU GO", {kAsMe, Value(1)}, "How am I supposed to know that?"},
      // 16
      {"STOP IT", {Value(7)}, "OK, I'll stop it"},
      {"STOP IT", {Value(6)}, "OK, I'll stop"},
      // 17
      {"LOOK, A BIRD", {Value(3)}, "I wish I could look."},
      {"LOOK AT ME", {Value(5)}, "Sorry, I only see blackness."},
      // 18 before the statement rule "I ".
      {"I SAID HELLO", {Value(3)}, "You said hello"},
      // 19: the line itself, upper case and not reflected.
      {"SAY HELLO THERE", {}, "HELLO THERE"},
      {"say hi to me", {}, "HI TO ME"},
      // 20 before the statement rule "I ".
      {"I DON'T KNOW", {Value(7)}, "Forget it then."},
      // 21, 22
      {"WHO MADE YOU?", {kAsI}, "I AM A PRODUCT OF THE RENOWNED GENIUS, JOV K. MARREK III."},
      {"HOW OLD ARE YOU?", {}, "I WAS MADE IN 1992"},
      // 23 and 24 before 25.
      {"WHEN IS IT?", {Value(1)}, "Today"},
      {"WHEN WILL IT RAIN", {Value(4)}, "I don't know, and I don't care."},
      {"WHEN DID IT HAPPEN?", {Value(5)}, "Earlier today."},
      // 25 before 41, "WHEN?" included.
      {"WHEN IT RAINS?", {Value(9)}, "Next week"},
      {"WHEN?", {Value(3)}, "Today."},
      // 26 before 62 and the statement rule "YOU ARE ".
      {"ARE YOU MY FRIEND?", {kAsI, Value(1)}, "Yep, I am your friend."},
      {"YOU ARE MY FRIEND", {Value(6)}, "I am your friend."},
      // 27 before the statement rule "I AM ".
      {"I AM YOUR FRIEND", {Value(2)}, "You are my friend"},
      {"AM I YOUR FRIEND?", {Value(6)}, "I am your friend, I think."},
      // 28
      {"WHAT IS YOUR PURPOSE?", {}, "I was designed as an experiment in low-level Artificial-Intelligence."},
      // 29 before the one-word rule and before 59.
      {"DIE", {Value(3)}, "NO!!  YOU!!"},
      {"KILL YOURSELF!", {Value(1)}, "No, I won't, how DARE you! THAT'S CRAZY!"},
      // 34
      {"LET US GO", {Value(10)}, "Later."},
      {"LET'S DANCE", {Value(8)}, "That's an interesting idea."},
      // 36 and 37 before 38.
      {"YES", {Value(9)}, "No"},
      {"YEP", {Value(10)}, "Hmmmm."},
      {"NOPE", {Value(10)}, "No?"},
      {"NO!", {Value(5)}, "Are you saying that just to be negative?"},
      // 38
      {"NOT REALLY", {Value(1)}, "Is that so?"},
      {"NOTHING", {Value(10)}, "Yes"},
      // 39 before the statement rule "NEVER ".
      {"NEVER MIND THAT", {Value(2)}, "Never mind what?"},
      {"NEVERMIND", {Value(1)}, "OK, I won't"},
      // 40
      {"FORGET ABOUT IT", {Value(1)}, "Forget what?"},
      {"FORGET IT!", {Value(2)}, "Forgotten."},
      // 41 before the question fallback.
      {"WHAT?", {Value(3)}, "Who cares?"},
      {"WHY NOT?", {Value(5)}, "I take it that interests you?"},
      // 42 before the one-word rule.
      {"GOOD", {Value(2)}, "What's so good about it?"},
      {"GOOD!", {Value(3)}, "Bad."},
      // 43 and 44: see the name tests.
      // 45
      {"HOW ARE YOU?", {Value(4)}, "Fine, thank you."},
      {"HOW DO YOU FEEL?", {kAsI, Value(5)}, "OK I guess."},
      // 46
      {"THEY ARE HERE", {Value(1)}, "Are thay really?"},
      // 47 before the statement rule "I ".
      {"I KNOW YOU ARE LYING", {Value(4)}, "I know i am lying"},
      {"I KNOW YOU ARE LYING", {Value(5)}, "OK."},
      // 48 and 49 before the statement rule "YOU ".
      {"YOU KNOW NOTHING", {Value(1)}, "Do I?"},
      {"YOU WILL OBEY", {Value(1)}, "I will obey"},
      {"YOU WILL OBEY", {Value(6)}, "Do I have to obey?"},
      // 50
      {"I WILL GO", {Value(1)}, "You will go"},
      {"I WILL GO", {Value(6)}, "What purpose will that serve?"},
      // 51 before the statement rule "YOU ".
      {"YOU WILL", {}, "I will what?"},
      // 52, 53, 54
      {"YOU MUST GO", {Value(5)}, "Why must I go?"},
      {"YOU MUST GO", {Value(7)}, "Do I have a choice?"},
      {"I MUST GO", {Value(5)}, "Why mist you go?"},
      {"I MUST GO", {Value(7)}, "If you must, you have my permission."},
      {"YOU MUST", {}, "I must what?"},
      // 55
      {"TELL ME A STORY", {Value(3)}, "Why do you want me to tell you that?"},
      // 56 before 59.
      {"SHUT UP!", {Value(5)}, "OK, fine, I'll shut up."},
      {"SHUTUP", {Value(3)}, "NO!"},
      // 57 before 62 and the fallbacks.
      {"DO YOU LIKE ME?", {kAsI, Value(2)}, "Yes."},
      {"SHOULD IT RAIN", {Value(7)}, "Maybe."},
      {"SHOULD I?", {Value(8)}, "Perhaps."},
      {"ARE YOU SURE?", {kAsI, Value(1)}, "No."},
      {"ARE YOU CERTAIN?", {kAsMe, Value(4)}, "Sort of."},
      // 58
      {"BECAUSE I SAID SO", {Value(4)}, "Are you absolutley certain?"},
      // 59 before 60 and 61; given up, it lets them answer.
      {"HELP ME!", {Value(1)}, "Don't yell at me!"},
      {"FUNNY!", {Value(1)}, "Don't yell at me!"},
      {"FUNNY!", {Value(2), Value(2)}, "What's so funny?"},
      {"I HATE YOU!", {kAsI, Value(2)}, "I HATE YOU TOO!"},
      {"HELP ME!", {Value(2), Value(9)}, "How interesting!"},
      // 60 before the one-word rule.
      {"FUNNY", {Value(4)}, "Is that sarcasm?"},
      {"VERY FUNNY INDEED", {Value(5)}, "What? Are you trying to imply humor?"},
      // 61 before the statement rule "I ".
      {"I HATE YOU", {kAsMe}, "I HATE YOU TOO!"},
      // 62 before the question fallback.
      {"ARE YOU HAPPY?", {kAsI, Value(7)}, "What do you mean by that?"},
      {"ARE YOU HAPPY?", {kAsMe, Value(10)}, "Nevermind that, what's the point?"},
  };
  for (const Case& c : cases) Check(c);
}

// Answers that the interjection removal shapes: the interjection is gone from the line but not
// from the reflected text the tails are cut from.
TEST_F(MainRulesTest, TailsAreCutFromTheLineAsTyped) {
  Check({"OK, BE QUIET", {kDrop, Value(3)}, "Why do you want me to be  be quiet?"});
}

TEST_F(MainRulesTest, TheRandomDateDrawsMonthDayAndYear) {
  Check({"WHEN?", {Value(10), Value(7), Value(23), 456}, "7,23,1456"});
  Check({"WHEN DO WE EAT?", {Value(10), Value(12), Value(31), 1999}, "12,31,2999"});
  Check({"WHEN DO WE EAT?", {Value(10), Value(1), Value(1), 0}, "1,1,1000"});
}

TEST_F(MainRulesTest, AnOpeningYesOrNoIsCutOffAndTheLineStartsOver) {
  const Case cases[] = {
      {"NOT REALLY", {Value(11)}, "REALLY what?", "REALLY"},
      {"YESTERDAY I LEFT", {Value(15), Value(2)}, "Tell me about dreams", "ERDAY I LEFT"},
      // After "NOP" a comma and a blank go too.
      {"NOP, SURE", {Value(12)}, "SURE what?", "SURE"},
      // "NOX" leaves nothing: a short line.
      {"NOX", {Value(13), Value(1)}, "Well, tell me about life.", ""},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(MainRulesTest, PersonaNameRules) {
  // The start-up name is mixed case and never equals a guess typed in upper case.
  Check({"YOUR NAME IS DORVISH", {}, "NO IT ISN'T!"});
  Check({"WHAT IS YOUR NAME?", {}, "My name is Dorvish, stupid."});

  Check({"CHANGE YOUR NAME TO BOB", {}, "Done."});
  EXPECT_EQ(aiunit::EngineName, "BOB");
  Check({"WHAT IS YOUR NAME?", {}, "My name is BOB, stupid."});
  Check({"YOUR NAME IS BOB", {Value(6)}, "Of course, stupid."});
  Check({"YOUR NAME IS BOB", {Value(1)}, "Boy, intelligence is running high today, Isn't it!"});
  Check({"YOUR NAME IS ROB", {}, "NO IT ISN'T!"});
  Check({"YOUR NAME IS KIVO", {}, "NO IT ISN'T!"});
  Check({"who do you think you are?", {kAsI}, "My name is BOB, stupid."});

  // An empty name stands for the default persona.
  Check({"CHANGE YOUR NAME TO .", {}, "Done."});
  EXPECT_EQ(aiunit::EngineName, "");
  Check({"YOUR NAME IS KIVO", {}, "Of course it is, STUPID!"});
  Check({"YOUR NAME IS BOB", {}, "NO IT'S NOT!"});
  Check({"WHO ARE YOU?", {}, "My name is KIVO, stupid."});

  // A persona really named KIVO is told apart from the default one.
  Check({"CHANGE YOUR NAME TO KIVO", {}, "Done."});
  Check({"YOUR NAME IS KIVO", {Value(2)}, "Of course it is!"});
}

TEST_F(MainRulesTest, UserNameRule) {
  Check({"WHAT IS MY NAME?", {}, "I don't know who you are."});
  aiunit::EngineUserName = "JOE";
  Check({"WHO AM I?", {}, "Your name is JOE, stupid."});
  Check({"WHO DO YOU THINK I AM?", {kAsMe}, "Your name is JOE, stupid."});
}

}  // namespace
