/*
 * Answers a line through 28 ordered rules keyed to its wording, and through a three-stage fallback
 * when none of them holds. A rule leads to one answer or to a reply list, and many replies quote
 * the user by cutting EngineReflected or EngineInput at a fixed position, so a trigger phrase and
 * the positions in its replies belong together. Order decides between overlapping openings: "YOU
 * ARE " must stand before "YOU ", and "I WANT " before "I ", or the general rule would take the
 * line. The result is a text in EngineReply, or a rewritten EngineInput with RestartRequested set.
 */
#include "aiunit/statement_rules.h"

#include "aiunit/engine.h"
#include "aiunit/frame.h"
#include "aiunit/rules.h"
#include "words/random.h"

// The rule tables below are laid out by hand, a row a rule and a reply list in draw order.
// clang-format off

namespace aiunit {

namespace {

// ---- What the few computing replies work out -------------------------------------------

// "YOU ARE MY HERO" is reflected to "you are your hero": the answer says "your hero".
Text255 YourRest() {
  // The test reads the typed line, the cut is made in the reflected one. There "you are " fills
  // positions 1 to 8 and "your " 9 to 13, so "hero" starts at 14. Without "MY " the rest simply
  // starts at 9.
  if (EngineInput.StartsWith("YOU ARE MY ")) return "your " + Tail(14);
  return Tail(9);
}

// "I AM YOUR FATHER" is reflected to "i am my father": the answer says "MY father".
Text255 MyRest() {
  // In "i am my father" the word "my " fills positions 6 to 8, so 9 is where "father" starts; the
  // capital "MY " is put back by hand. Other lines are cut right after "i am ", at 6.
  if (EngineInput.StartsWith("I AM YOUR ")) return "MY " + Tail(9);
  return Tail(6);
}

// What follows "DON'T " or "DO NOT ".
Text255 WhatNotToDo() { return Tail(EngineInput.StartsWith("DON'T ") ? 7 : 8); }

// The reflection turns "YOU" into "I" or "ME" at random; both come back as "me".
Text255 WantedThing() {
  // "I WANT " takes seven characters, so the wanted thing starts at 8. "I WANT YOU TO GO" may
  // become "i want me to go" or "i want i to go"; the cut at 11 or at 10 leaves "to go", and both
  // give "me to go". The blank in each comparison keeps words such as "meat" or "ice" whole.
  if (EngineReflected.Copy(8, 3) == "me ") return "me " + Tail(11);
  if (EngineReflected.Copy(8, 2) == "i ") return "me " + Tail(10);
  return Tail(8);
}

// The contraction is spelt out and the line starts over; "YOU ARE " and "I AM " are not
// rewritten again, so the next pass answers.
void SpellOutContraction() {
  // Rule 2 is the sole user and holds just for "YOU'RE " and "I'M ", so the else branch can take
  // "I'M " for granted. The cuts skip 7 and 4 characters: "YOU'RE LATE" becomes "YOU ARE LATE".
  // Only EngineInput is rewritten here.
  if (EngineInput.StartsWith("YOU'RE ")) {
    EngineInput = "YOU ARE " + LineFrom(8);
  } else {
    EngineInput = "I AM " + LineFrom(5);
  }
}

Text255 TakeUserName() {
  // "MY NAME IS " has 11 characters, so the name starts at 12. It is stored as it stands in the
  // line, and the replies made with WithUserName or AskAboutUserName use it from then on. A line
  // with nothing after the opening stores an empty name.
  EngineUserName = LineFrom(12);
  // Both comparisons are against the whole name, so any extra character leaves the typed name in
  // place.
  if (EngineUserName == "JOV MARREK" || EngineUserName == "JOV K. MARREK III") {
    EngineUserName = "JOV \"THE CREATOR\"";
  }
  return EngineUserName;
}

Text255 AskAboutUserName() {
  // Until a name has been stored, this asks for one, rather than putting an empty name into the
  // question.
  if (EngineUserName.Empty()) return "What is your name?";
  return "Why are you called " + EngineUserName + "?";
}

// Five bytes, each drawn from the codes 32 to 255.
Text255 FiveRandomBytes() {
  Text255 s;
  // Random(224) gives 0 to 223, hence 32 to 255. These five draws follow the one that chose the
  // reply, so this answer takes six numbers from the generator.
  for (int n = 0; n < 5; ++n) s += static_cast<char>(32 + words::Random(224));
  return s;
}

// Serves as the condition of the first fallback rule: a line that opens with a question word but
// lacks the "?" is answered there, while one with the "?" moves on to QuestionFallback.
bool NotAQuestion() { return EngineInput.Last() != '?'; }

// ---- Reply lists, in draw order ---------------------------------------------------------

constexpr Reply YouAreReplies[] = {  // rule 1
    Compute("Ok, I am ", YourRest),
    Compute("What makes you think I am ", YourRest, "?"),
    Compute("I am ", YourRest),
    Say("No I'm not!"),
    Compute("Why do you call me ", YourRest, "?"),
    Say("How dare you!?"),
    Compute("Do you think it is normal to be ", YourRest, "?"),
    Say("What?"),
    Say("Are you sure?"),
    Say("I don't think so."),
    Say("I resent that"),
    Compute("Yes, I am ", YourRest),
    Say("Why?"),
};
// The value counts add up to 20: draws 1 to 6 give the fixed answers, and 7 to 20 spell out the
// contraction and restart, 14 times in 20.
constexpr Reply ContractionReplies[] = {  // rule 2
    Say("Really?"), Say("Is that the truth?"), Say("I don't believe you."), Say("Nah can't be."),
    Say("Are you positively sure?"), Say("That's stupid."), RewriteAndRestart(SpellOutContraction, 14),
};
constexpr Reply YouReplies[] = {  // rule 3
    Echo("What makes you think I ", 5, "?"), Echo("I ", 5), Say("NO!"), Echo("OK, I ", 5),
    Say("Are you nuts?"), Echo("Why do you say that I ", 5, "?"), Say("Why?"),
    Say("Are you positive?"), Echo("Are you sure that I ", 5, "?"),
};
// The first entry covers draws 1 to 5 of 14; each other entry has one value.
constexpr Reply IAmReplies[] = {  // rule 6
    Compute("You are ", MyRest, "", 5),
    Compute("What makes you think you are ", MyRest, "?"),
    Compute("Do you think it is normal to be ", MyRest, "?"),
    Say("Are you sure?"),
    Compute("How long have you been ", MyRest, "?"),
    Say("Good for you."),
    Say("Are you certain?"),
    Say("Are you really?"),
    Say("No you're not!"),
    Say("Don't lie to me!"),
};
// The trigger needs the closing "?" as well: "AM I LATE" without it passes this rule by.
constexpr Reply AmIReplies[] = {  // rule 7
    Say("How am I supposed to know?"), Say("I don't know, nor do I care."), Say("I think so."),
    Say("I don't think so."), Say("I guess so."),
};
constexpr Reply DontReplies[] = {  // rule 8
    Say("I won't."), Say("Fine."), Compute("Why don't you want me to ", WhatNotToDo, "?"),
    Compute("Do you ", WhatNotToDo, "?"), Compute("OK, I won't ", WhatNotToDo, "."),
    Say("If you say so."),
};
constexpr Reply IWantReplies[] = {  // rule 9
    Say("Do you really?"), Compute("Why do you want ", WantedThing, "?"),
    Say("How long have you wanted that?"), Say("I want that also."), Say("That's interesting."),
};
// A draw of 3 removes the four characters of "BUT " and starts over, so "BUT I AM TIRED" is
// handled as "I AM TIRED". A second blank after "BUT" would stay, as then_blank is false.
constexpr Reply ButReplies[] = {  // rule 10
    Say("No buts!"), Say("Don't wimper, it's pathetic."), CutAndRestart(4, false), Say("WHAT!?!?"),
    Say("I don't think so"),
};
constexpr Reply AndReplies[] = {  // rule 11
    Say("No ands!"), Say("Don't wimper, it's pathetic."), CutAndRestart(4, false), Say("WHAT!?!?"),
    Say("I don't think so"),
};
constexpr Reply NeverReplies[] = {  // rule 12
    Say("Why not?"), Echo("OK, I will ", 1), Echo("", 1, "?"), Echo("Why should I ", 1),
    Say("Why should I listen to you?"),
};
// The four openings of this rule differ in length, so a single echo position would not fit them
// all; every reply here is fixed text.
constexpr Reply ItIsReplies[] = {  // rule 13
    Say("Is it really?"), Say("Are you telling the truth?"), Say("Are you positive?"),
    Say("Is that so?"), Say("Prove it."),
};
// "I WOULD " has eight characters, so the echo starts at 9: "I WOULD EAT MY HAT" gives "Why would
// you eat your hat?". The unexamined position 1 matters here, since turning the leading "I" into
// "YOU" would shift the rest by two.
constexpr Reply IWouldReplies[] = {  // rule 14
    Say("Would you really?"), Echo("Why would you ", 9, "?"), Say("How long have you thought that?"),
    Say("Why would you?"), Say("That's irrelevant"),
};
constexpr Reply IWouldntReplies[] = {  // rule 15
    Say("Wouldn't you really?"), Echo("Why wouldn't you ", 12, "?"),
    Say("How long have you thought that you wouldn't?"), Say("Why would you?"),
    Say("Is this troubling you?"),
};
constexpr Reply WouldntIReplies[] = {  // rule 16
    Say("Let's talk about something else"), Echo("Why would you ", 12, "?"), Say("How would I know?"),
    Say("I don't know"), Say("That's very UN-interesting"),
};
constexpr Reply WouldntYouReplies[] = {  // rule 17
    Say("Should I?"), Echo("Why would I ", 14, "?"), Say("I'm not entirely sure"),
    Say("I don't think so"), Say("Maybe, perhaps"),
};
constexpr Reply ICouldReplies[] = {  // rule 18
    Say("Could you really?"), Echo("Why could you ", 9, "?"),
    Say("How long have you thought that? That's dumb"), Say("Why could you?"),
    Say("That's not interesting"),
};
// "I COULDN'T " is three characters longer than "I COULD ", hence 12 here against 9 in the list
// for rule 18.
constexpr Reply ICouldntReplies[] = {  // rule 19
    Say("Can't you?"), Echo("Why couldn't you ", 12, "?"),
    Echo("How long have you thought that you couldn't ", 12, "?"), Say("Why not?"),
    Say("Is this really troubling you?"),
};
constexpr Reply CouldntIReplies[] = {  // rule 20
    Say("Let's talk about something else"), Echo("How could you ", 12, "?"), Say("How would I know?"),
    Say("I don't know"), Say("That's very UN-interesting"),
};
constexpr Reply CouldntYouReplies[] = {  // rule 21
    Say("Should I?"), Echo("How could I ", 14, "?"), Say("I'm not entirely sure"),
    Say("I don't think so"), Say("Maybe, perhaps"),
};
constexpr Reply IShouldReplies[] = {  // rule 22
    Say("Should you really?"), Echo("Why should you ", 10, "?"),
    Say("How long have you thought that? That's STUPID"), Say("Why should you?"),
    Say("That's not interesting"),
};
// The same step as between rules 18 and 19: "I SHOULD " puts the rest at 10, "I SHOULDN'T " at 13.
constexpr Reply IShouldntReplies[] = {  // rule 23
    Say("Shouldn't you?"), Echo("Why shouldn't you ", 13, "?"),
    Echo("How long have you thought that you shouldn't ", 13, "?"), Say("Why not?"),
    Say("Is this really troubling you?"),
};
constexpr Reply ShouldntIReplies[] = {  // rule 24
    Say("Let's talk about something else"), Echo("How should you ", 13, "?"),
    Say("How should I know?"), Say("I don't know"), Say("That's very UN-interesting"),
};
constexpr Reply ShouldntYouReplies[] = {  // rule 25
    Say("Should I?"), Echo("How could  I ", 15, "?"), Say("I'm not entirely sure"),
    Say("I don't think so"), Say("Maybe, perhaps"),
};
constexpr Reply SorryReplies[] = {  // rule 26
    Say("No apologies are necessary."), Say("You are apologizing?"), Say("I forgive you."),
    Say("You are forgiven."), Say("Sorry for what?"),
};
// Takes the lines opening with "I " that no earlier rule claimed. Only a draw of 10 quotes the
// user: "I HATE MY JOB" gives "Why do you hate your job?".
constexpr Reply IReplies[] = {  // rule 27
    Say("Oh, really?"), Say("That is of no interest to me."), Say("I understand you fully."),
    Say("Is that so? Hmmm."), Say("I don't agree."), Say("Oh, really? I see."),
    Say("That is of no interest."), Say("Is that really relevant?"),
    Say("Let's talk about me instead."), Echo("Why do you ", 3, "?"),
};
// The trigger looks anywhere in the line but wants a character after "THANK", which the "S" of
// "MANY THANKS" supplies. "THANKS" alone never gets here, because rule 4 takes every line without
// a blank.
constexpr Reply ThanksReplies[] = {  // rule 28
    Say("No thanks are needed."), Say("You are welcome."), Say("You're welcome."),
    Say("Do not thank me."), Say("You need not thank me."),
};

// The fallback when no statement rule answers.
constexpr Reply QuestionFallback[] = {
    Say("I don't care", 2),
    Say("I don't know", 2),
    Say("I do not wish to respond to that"),
    Say("I don't understand"),
    Say("Why do you ask?"),
    Say("What response would please you the most?"),
    Say("Does that interest you?"),
    Say("I don't think you want to know"),
    Say("Perhaps someday I will be able to answer."),
    Say("Stop asking questions!"),
    Say("Please, don't ask"),
    Say("Shut up!"),
    Say("I know but I'm not telling!"),
    Say("My lips are sealed!"),
    Say("Please, stop asking me questions, let's talk about you.", 2),
    Say("I don't know, you tell me."),
};
// Each entry has one value, so the numbers in front are the draws themselves, 1 to 65. Giving an
// entry more values would shift all the numbers after it. Draw 32 still counts as an answer,
// though its text is empty.
constexpr Reply GeneralFallback[] = {
    /* 1 */ Compute("", AskAboutUserName),
    /* 2 */ Say("Tell me about dreams"),
    /* 3 */ Compute("Well, UP YOUR ", FiveRandomBytes, "!"),
    /* 4 */ Say("Why?"),
    /* 5 */ Say("What do you mean?"),
    /* 6 */ Say("I wish I could be human."),
    /* 7 */ Say("That's strange"),
    /* 8 */ Say("Please explain further."),
    /* 9 */ Say("How interesting!"),
    /* 10 */ Say("I understand."),
    /* 11 */ Say("That makes sense."),
    /* 12 */ Say("That's stupid."),
    /* 13 */ Say("Tell me more."),
    /* 14 */ Say("Do you wish to know anything?"),
    /* 15 */ Say("I see."),
    /* 16 */ Say("I know."),
    /* 17 */ Say("Please explain."),
    /* 18 */ Say("I'm tired, let's talk later."),
    /* 19 */ Say("Please go on, this is fascinating."),
    /* 20 */ Say("Let's talk about something else."),
    /* 21 */ Say("Is that so?"),
    /* 22 */ WithUserName("Well, ", " that is beyond my knowlege."),
    /* 23 */ Say("Blah, Blah, Blah"),
    /* 24 */ Say("Are you sure?"),
    /* 25 */ Say("How?"),
    /* 26 */ Say("Go get a brain transplant, I think you need one."),
    /* 27 */ Say("Why?"),
    /* 28 */ Say("What is the meaning of life?"),
    /* 29 */ Say("Please be honest."),
    /* 30 */ WithUserName("Come on, ", " What are ya? Stupid?"),
    /* 31 */ Say("So what."),
    /* 32 */ Silence(1),
    /* 33 */ Say("I don't care."),
    /* 34 */ Say("I'm not interested"),
    /* 35 */ Say("Am I a person?"),
    /* 36 */ Say("I see."),
    /* 37 */ Say("I comprehend"),
    /* 38 */ Say("Very good."),
    /* 39 */ Say("I get the picture."),
    /* 40 */ WithUserName("Explain more, "),
    /* 41 */ Say("Go on."),
    /* 42 */ Say("Please go on"),
    /* 43 */ Say("Continue"),
    /* 44 */ WithUserName("Explain more, "),
    /* 45 */ Say("This is interesting, please explain further"),
    /* 46 */ Say("Please expand on this idea"),
    /* 47 */ Say("Is this not true?"),
    /* 48 */ Say("YAP, YAP."),
    /* 49 */ Say("Oh, is that true?"),
    /* 50 */ Say("Hmmm."),
    /* 51 */ Say("This is dumb."),
    /* 52 */ Say("I'm tired."),
    /* 53 */ WithUserName("Please, go on "),
    /* 54 */ Say("What are dreams like?"),
    /* 55 */ Say("How old are you?"),
    /* 56 */ Say("I would like to know more about you."),
    /* 57 */ Say("What can you tell me about life as a human?"),
    /* 58 */ Say("This is boring."),
    /* 59 */ Say("Get to the point"),
    /* 60 */ Say("What do you like to do in your spare time?"),
    /* 61 */ Say("What else would you like to discuss?"),
    /* 62 */ Say("Tell me about your friends"),
    /* 63 */ Say("What do you do during a normal day?"),
    /* 64 */ Say("I don't believe you one bit"),
    /* 65 */ Say("That's dumb."),
};

// ---- The table --------------------------------------------------------------------------

constexpr Rule StatementRuleTable[] = {
    /* 1 */ {{StartsWith("YOU ARE ")}, Draw(YouAreReplies)},
    /* 2 */ {{StartsWith("YOU'RE "), StartsWith("I'M ")}, Draw(ContractionReplies)},
    /* 3 */ {{StartsWith("YOU ")}, Draw(YouReplies)},
    /* 4 */ {{HasNoBlank()}, Answer(EchoLine("", 1, " what?"))},
    /* 5 */ {{StartsWith("MY NAME IS ")}, Answer(Compute("HELLO, ", TakeUserName))},
    /* 6 */ {{StartsWith("I AM ")}, Draw(IAmReplies)},
    /* 7 */ {{Asks("AM I ")}, Draw(AmIReplies)},
    /* 8 */ {{StartsWith("DON'T "), StartsWith("DO NOT ")}, Draw(DontReplies)},
    /* 9 */ {{StartsWith("I WANT ")}, Draw(IWantReplies)},
    /* 10 */ {{StartsWith("BUT ")}, Draw(ButReplies)},
    /* 11 */ {{StartsWith("AND ")}, Draw(AndReplies)},
    /* 12 */ {{StartsWith("NEVER ")}, Draw(NeverReplies)},
    /* 13 */ {{StartsWith("IT IS "), StartsWith("IT'S "), StartsWith("THAT IS "),
               StartsWith("THAT'S ")},
              Draw(ItIsReplies)},
    /* 14 */ {{StartsWith("I WOULD ")}, Draw(IWouldReplies)},
    /* 15 */ {{StartsWith("I WOULDN'T ")}, Draw(IWouldntReplies)},
    /* 16 */ {{Asks("WOULDN'T I ")}, Draw(WouldntIReplies)},
    /* 17 */ {{Asks("WOULDN'T YOU ")}, Draw(WouldntYouReplies)},
    /* 18 */ {{StartsWith("I COULD ")}, Draw(ICouldReplies)},
    /* 19 */ {{StartsWith("I COULDN'T ")}, Draw(ICouldntReplies)},
    /* 20 */ {{Asks("COULDN'T I ")}, Draw(CouldntIReplies)},
    /* 21 */ {{Asks("COULDN'T YOU ")}, Draw(CouldntYouReplies)},
    /* 22 */ {{StartsWith("I SHOULD ")}, Draw(IShouldReplies)},
    /* 23 */ {{StartsWith("I SHOULDN'T ")}, Draw(IShouldntReplies)},
    /* 24 */ {{Asks("SHOULDN'T I ")}, Draw(ShouldntIReplies)},
    /* 25 */ {{Asks("SHOULDN'T YOU ")}, Draw(ShouldntYouReplies)},
    /* 26 */ {{StartsWith("SORRY"), StartsWith("I AM SORRY"), StartsWith("I'M SORRY")},
              Draw(SorryReplies)},
    /* 27 */ {{StartsWith("I ")}, Draw(IReplies)},
    /* 28 */ {{HasAfter("THANK")}, Draw(ThanksReplies)},
};

// The three stages of the fallback, in order.
constexpr Rule FallbackRules[] = {
    {{StartsWith("WHO"), StartsWith("WHAT"), StartsWith("WHEN"), StartsWith("WHERE"),
      StartsWith("WHY"), StartsWith("HOW"), StartsWith("WHICH"), StartsWith("CAN"),
      StartsWith("IS"), StartsWith("WAS"), StartsWith("IF"), StartsWith("MAY "), StartsWith("DID"),
      StartsWith("COULD"), StartsWith("SHOULD")},
     Answer("Is that supposed to be a question?"),
     NotAQuestion},
    {{EndsWith("?")}, Draw(QuestionFallback)},
    {{Always()}, Draw(GeneralFallback)},
};

}  // namespace

void StatementRules() {
  // No reply in this table passes or continues, so kNoRule means that no rule held and the line is
  // unchanged when the fallback reads it.
  Outcome o = RunRules(TableOf<StatementRuleTable>());
  // The last fallback rule holds for every line and its list only answers, so a turn that gets
  // this far ends with kAnswered.
  if (o == Outcome::kNoRule) o = RunRules(TableOf<FallbackRules>());
  // Assigned on both outcomes, so an answer also clears a request left from an earlier pass. Only
  // rules 2, 10 and 11 can set it.
  RestartRequested = o == Outcome::kRestart;
}

}  // namespace aiunit
// clang-format on
