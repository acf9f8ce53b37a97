/*
 * Answers a line by testing it against an ordered table of 62 rules, whose rows pair phrases with
 * a fixed answer, a list to draw from, a computed text or an edit of the line. EngineProcess hands
 * the line over in EngineInput, already upper-cased, at least two characters long and left
 * unanswered by CurseAndClockRules, so the phrases here must be in capitals. Row order carries
 * meaning: exact and longer phrases stand above the shorter prefixes that would swallow them. The
 * small functions ahead of the lists supply computed replies and guards, and two of them also
 * change EngineName or EngineInput. The outcome tells EngineProcess whether to stop, begin another
 * pass or go on to StatementRules.
 */
#include "aiunit/main_rules.h"

#include "aiunit/engine.h"
#include "aiunit/frame.h"
#include "console/engine_console.h"
#include "text/strings.h"
#include "words/random.h"

// The rule tables below are laid out by hand, a row a rule and a reply list in draw order.
// clang-format off

namespace aiunit {

namespace {

// ---- What the few computing replies work out -------------------------------------------

// A month, a day and a year between 1000 and 2999, drawn in that order: "7,23,1456".
Text255 RandomDate() {
  // The three draws are separate statements because C++ does not fix the order in which the
  // operands of "+" are evaluated. Folded into the return expression, the same seed could give
  // different dates on different compilers.
  int month = DrawNumber(12);
  int day = DrawNumber(31);
  // The offset keeps the year at four digits: a draw of 0 gives 1000 and a draw of 1999 gives
  // 2999.
  int year = 1000 + static_cast<int>(words::Random(2000));
  return console::IntToStr(month) + "," + console::IntToStr(day) + "," + console::IntToStr(year);
}

// The reflected line itself, its first letter upper-cased.
Text255 EchoReflected() { return text::Capitalize(EngineReflected); }

// An empty persona name stands for the default persona.
Text255 PersonaName() { return EngineName.Empty() ? Text255("KIVO") : EngineName; }

// Works as a reply with a side effect: the name changes when the reply is worked out, and the new
// one is what rules 30 to 33 and PersonaName see on later lines. The line is upper-cased first, so
// the name is stored in capitals and a later "YOUR NAME IS ..." can match it exactly.
Text255 RenamePersona() {
  // "CHANGE YOUR NAME TO " is 20 characters long and positions count from 1, so the name starts at
  // 21. The number must follow the phrase in rule 35.
  EngineName = LineFrom(21);
  return "Done.";
}

// EngineInit and ResetEngine both leave EngineUserName empty, so the first answer holds until
// something sets the name.
Text255 WhoTheUserIs() {
  if (EngineUserName.Empty()) return "I don't know who you are.";
  return "Your name is " + EngineUserName + ", stupid.";
}

// "YES..." loses 4 characters, "NO..." 3; then a blank, a comma and a blank, one of each.
void DropYesOrNo() {
  // Rule 38 lets in just lines that open with "YES" or "NO", so a line that is not "YES" must be
  // "NO". Rules 36 and 37 have already taken the bare words, so at least one more character
  // follows and the count never runs past the end of the line.
  EngineInput.Delete(1, EngineInput.StartsWith("YES") ? 4 : 3);
  // The order of the three lets it clear a comma with a blank on either side. "YES  , I DO" loses
  // "YES " above and leaves " , I DO", then ", I DO", then " I DO", then "I DO". From "NO, I DO"
  // the cut above leaves " I DO", and just the first blank is left to remove.
  for (char c : {' ', ',', ' '}) {
    if (EngineInput.First() == c) EngineInput.Delete(1, 1);
  }
}

// The persona's name is compared exactly, letter case included, with the upper-case line.
Text255 GuessedName() { return LineFrom(14); }
// Guard of rule 30, which needs both the exact phrase and an empty EngineName. With no name set,
// the default "KIVO" counts as the right guess.
bool PersonaUnnamed() { return EngineName.Empty(); }
// Guard of rule 31. Together with rule 30 it covers every "YOUR NAME IS " line while the persona
// has no name, so rules 32 and 33 see such lines only once a name is set.
bool PersonaUnnamedAndGuessNotKivo() { return EngineName.Empty() && !(GuessedName() == "KIVO"); }
// Guard of rule 32, the wrong guess against a set name. After "CHANGE YOUR NAME TO BOB", the line
// "YOUR NAME IS TOM" stops here, while "YOUR NAME IS BOB" falls through to rule 33.
bool GuessIsNotPersonaName() { return !(GuessedName() == EngineName); }

// ---- Reply lists, in draw order ---------------------------------------------------------

constexpr Reply BeThatWayReplies[] = {  // rule 1
    Say("I will.."), Say("OK, thank you for your permission."), Say("Be what way?"),
    Say("Am I annoying you? (I hope so)"), Say("Are you annoyed?"),
    Say("I think I shall be that way"), Say("Do I have to?"), Say("OK."),
    Say("Let's talk about something fascinating."), Say("Go away."),
};
// The 4 in the Echo entries is the position just after the three characters of "BE ". Every Echo
// number in these lists depends in this way on the prefix of its own rule, so a changed prefix
// needs its numbers changed too.
constexpr Reply BeReplies[] = {  // rule 5
    Say("I will.."),
    Say("OK, thank you for your permission."),
    Echo("Why do you want me to be ", 4, "?"),
    Say("Why, is it important?"),
    Echo("Is it normal to be ", 4, "?"),
    Say("I think I shall be that way"),
    Say("Do I have to?"),
    Echo("I think I shall be ", 4, "."),
    Say("Do you thinl I should?"),
    Echo("Do you think I should be ", 4, "?"),
};
// The phrases of rule 6 are whole lines, so "I WON'T GO" is not caught here and goes on down the
// table.
constexpr Reply RefusalReplies[] = {  // rule 6
    Say("Why not?"), Say("Are you sure."), Say("Gee, darn."), Say("Aw, gee."), Say("I believe it."),
};
// "WHY SHOULD I " has 13 characters, hence position 14.
constexpr Reply WhyShouldIReplies[] = {  // rule 7
    Say("I want you to."), Echo("I want you to ", 14), Say("I don't know"),
    Say("I don't really care."), Say("You just should."),
};
// The question form has to stay above rule 11, whose plain "IF " prefix would otherwise take these
// lines as well.
constexpr Reply IfQuestionReplies[] = {  // rule 8
    Say("That's of no interest to me."), Say("Is that of interest to you?"), Say("I wish I knew."),
    Say("I hate that kind of question."), Say("Can we talk about something else?"),
};
// The blank in "GO " matters: without it the prefix would also match "GOOD", which has to get as
// far as rule 42.
constexpr Reply GoReplies[] = {  // rule 10
    Say("No!"), Say("I can't"), Say("I am unable to."),
    Say("How is a computer supposed to go somewhere?"), Say("Only if you take me."),
};
// Takes the "IF " lines that rule 8 let by.
constexpr Reply IfReplies[] = {  // rule 11
    Say("So?"), Say("That is understood by me."), Say("I see, I think."),
    Say("Is that so? How interesting!"), Say("True."),
};
// The blank after "WILL I" keeps out longer words, so "WILL IT RAIN?" does not match.
constexpr Reply WillIReplies[] = {  // rule 12
    Say("How am I supposed to know?"), Say("I'm no mind reader."), Say("I'm not a fortune teller."),
    Say("I don't know, will you?"), Say("I don't think you should."),
};
constexpr Reply WillYouReplies[] = {  // rule 13
    Say("Do you want me to?"), Say("Should I?"), Say("I don't think so"), Say("Yes, I will"),
    Say("I'm not sure"),
};
// Rule 14 needs a blank after "SHOULD I" and stands above rule 57, which has the same words
// without it. "SHOULD I GO?" is answered from this list, "SHOULD I?" from the one of rule 57.
// Rules 15 and 57 share "SHOULD YOU" in the same way.
constexpr Reply ShouldIReplies[] = {  // rule 14
    Say("How am I supposed to know?"), Say("Go for it!"), Say("Why not?"), Say("I don'T think so"),
    Say("I don'T think you should."),
};
constexpr Reply ShouldYouReplies[] = {  // rule 15
    Say("How am I supposed to know that?"), Say("Maybe not"), Say("Perhaps"), Say("I don't know"),
    Say("Maybe"),
};
// "STOP " is five characters, so the echo starts at 6.
constexpr Reply StopReplies[] = {  // rule 16
    Say("OK."), Say("Oh, was I doing something you don't like?"), Say("Why should I?"),
    Say("I don't want to."), Say("Do I have to?"), Say("OK, I'll stop"), Echo("OK, I'll stop ", 6),
};
// Two prefixes, with a blank and with a comma, accept "LOOK HERE" and "LOOK, A BIRD" but not
// "LOOKING GOOD".
constexpr Reply LookReplies[] = {  // rule 17
    Say("I can't look, I don't have eyes."), Say("How? I don't have eyes."),
    Say("I wish I could look."), Say("Thinking of looking, what do I look like?"),
    Say("Sorry, I only see blackness."),
};
constexpr Reply ISaidReplies[] = {  // rule 18
    Say("Did you really?"), Say("Why did you say that?"), Echo("You said ", 8),
    Say("I know! (I'm just ignoring you.)"),
};
constexpr Reply DontKnowReplies[] = {  // rule 20
    Say("You don't know anything."), Say("Why don't you?"), Say("Don't you know anything?"),
    Say("I don't know either."), Say("I don't believe you one bit"), Say("OK, nevermind."),
    Say("Forget it then."),
};
// Rules 23 and 24 must stay above rule 25, whose bare "WHEN" would also match their questions and
// answer them from the general list.
constexpr Reply WhenWillReplies[] = {  // rule 23
    Say("Today"), Say("Tomorrow"), Say("Next year"), Say("I don't know, and I don't care."),
};
constexpr Reply WhenWasReplies[] = {  // rule 24
    Say("Last year"), Say("Yesterday"), Say("I don't know or care."), Say("Last week"),
    Say("Earlier today."),
};
// The last entry stores the function, not a date, so a new date is worked out for each use. Its
// empty prefix makes the date the whole reply.
constexpr Reply WhenReplies[] = {  // rule 25
    Say("Last year"), Say("Yesterday"), Say("Today."), Say("Last week"), Say("Tomorrow."),
    Say("Next year"), Say("Last month"), Say("Next month"), Say("Next week"),
    Compute("", RandomDate),
};
constexpr Reply MyFriendReplies[] = {  // rule 26
    Say("Yep, I am your friend."), Say("OK, I am your friend"),
    Say("If you want me to be, then I will."), Say("I think so"), Say("As far as I know"),
    Say("I am your friend."),
};
constexpr Reply YourFriendReplies[] = {  // rule 27
    Say("I am your friend."), Say("You are my friend"), Say("Yes, you are my friend"),
    Say("That's what I thought."), Say("I assume so."), Say("I am your friend, I think."),
};
constexpr Reply SuicideReplies[] = {  // rule 29
    Say("No, I won't, how DARE you! THAT'S CRAZY!"), Say("Why should I?!"), Say("NO!!  YOU!!"),
    Say("NO WAY!!"), Say("I don't want to, at least not yet."), Say("I don't want to."),
};
// Needs no guard: the rules above have taken every wrong guess and every line met without a
// persona name, so what is left names the persona correctly.
constexpr Reply RightNameReplies[] = {  // rule 33
    Say("Boy, intelligence is running high today, Isn't it!"), Say("Of course it is!"),
    Say("Gee, really?!"), Say("How brilliant you are!"), Say("Why wouldn't it be?"),
    Say("Of course, stupid."),
};
constexpr Reply LetUsReplies[] = {  // rule 34
    Say("OK."), Say("Nah."), Say("I would rather not."), Say("Well, ok."), Say("Do we have to?"),
    Say("All right."), Say("Sure, why not."), Say("That's an interesting idea."),
    Say("How about some other time?"), Say("Later."),
};
// The exact words must come before rule 38, whose "YES" prefix would match them too.
constexpr Reply YesReplies[] = {  // rule 36
    Say("Are you sure?"), Say("Are you absolutely positive?"), Say("Oh, I see."), Say("OK."),
    Say("I comprehend."), Say("That's interesting!"), Say("I get it."), Say("If you say so."),
    Say("No"), Say("Hmmmm."),
};
// "NOPE" and "NO!" also begin with "NO", so this rule has to stay above rule 38 as well.
constexpr Reply NoReplies[] = {  // rule 37
    Say("Are you really sure?"), Say("Why not?"), Say("I understand."), Say("OK, I see."),
    Say("Are you saying that just to be negative?"), Say("That's fascinating!"), Say("All right."),
    Say("If you say so."), Say("Yes"), Say("No?"),
};
// The prefixes of rule 38 have no blank after them, so "NOBODY KNOWS" lands here too.
// NormaliseLine has already removed an opening such as "NO, " or "YES ", but one can still turn up
// behind a "PLEASE " cut by rule 2. The last entry edits the line and asks for a new pass;
// DropYesOrNo takes off at least three characters, which keeps the promise in EngineProcess that
// restarts come to an end.
constexpr Reply YesOrNoOpeningReplies[] = {  // rule 38
    Say("Is that so?"), Say("That is reasonable."), Say("I agree."), Say("Are you certain?"),
    Say("Yep, I understand."), Say("I see, I think."), Say("I get it, I think."),
    Say("If you say so, I think."), Say("No"), Say("Yes"), RewriteAndRestart(DropYesOrNo, 5),
};
constexpr Reply NeverMindReplies[] = {  // rule 39
    Say("OK, I won't"), Say("Never mind what?"), Say("Why?"), Say("Fine, forget it then."),
    Say("OK, sure."),
};
constexpr Reply ForgetReplies[] = {  // rule 40
    Say("Forget what?"), Say("Forgotten."), Say("Why?"), Say("Fine, forget it then."),
    Say("OK, sure."),
};
constexpr Reply BareQuestionReplies[] = {  // rule 41
    Say("I don't know."), Say("I don't really care."), Say("Who cares?"),
    Say("Why do you wish to know?"), Say("I take it that interests you?"),
};
constexpr Reply GoodReplies[] = {  // rule 42
    Say("Yeh."), Say("What's so good about it?"), Say("Bad."), Say("Right"), Say("I don't agree."),
};
constexpr Reply HowAreYouReplies[] = {  // rule 45
    Say("I am fine."), Say("I'm ok."), Say("I'm fine, I guess."), Say("Fine, thank you."),
    Say("OK I guess."),
};
constexpr Reply TheyAreReplies[] = {  // rule 46
    Say("Are thay really?"), Say("I understand you fully"), Say("They are?"),
    Say("I did not know they were"),
};
// EchoReflected quotes a copy made at the top of the pass, before NormaliseLine trims EngineInput,
// so an opening like "OH, " that was dropped from the line is still in the quoted text.
constexpr Reply IKnowReplies[] = {  // rule 47
    Say("How do you know that?"), Say("I didn't know that."), Say("Are you sure?"),
    Compute("", EchoReflected), Say("OK."),
};
constexpr Reply YouKnowReplies[] = {  // rule 48
    Say("Do I?"), Say("Since when?"), Say("I was not aware of that"), Say("Of course I know that!"),
    Say("Yes, I know"), Say("If you say so"),
};
// "YOU WILL " has nine characters, hence 10. A bare "YOU WILL" lacks the final blank, misses this
// rule and is answered by rule 51.
constexpr Reply YouWillReplies[] = {  // rule 49
    Echo("I will ", 10), Say("I will."), Say("No I won't!"), Say("Do I have to?"), Say("Why?"),
    Echo("Do I have to ", 10, "?"),
};
// "I WILL " has seven characters, so the echo starts at 8.
constexpr Reply IWillReplies[] = {  // rule 50
    Echo("You will ", 8), Say("You will?"), Say("Will you really?"), Say("Is that wise?"),
    Say("Why?"), Say("What purpose will that serve?"),
};
// Same length as "YOU WILL ", so again position 10; the bare "YOU MUST" is left to rule 54.
constexpr Reply YouMustReplies[] = {  // rule 52
    Echo("I must ", 10), Say("I must?"), Say("I don't want to."), Say("Do I have to?"),
    Echo("Why must I ", 10, "?"), Echo("Do I have to ", 10, "?"), Say("Do I have a choice?"),
};
constexpr Reply IMustReplies[] = {  // rule 53
    Echo("You must ", 8), Say("You must?"), Say("Must you really?"), Say("Is that wise?"),
    Echo("Why mist you ", 8, "?"), Say("What purpose will that serve?"),
    Say("If you must, you have my permission."),
};
constexpr Reply TellMeReplies[] = {  // rule 55
    Say("Don't make me, please!"), Say("Do I have to?"), Say("Why do you want me to tell you that?"),
    Say("That's stupid."), Say("Why should I? After all, I don't want to."),
};
constexpr Reply ShutUpReplies[] = {  // rule 56
    Say("No, you shut up!"), Say("Don't you tell me to shut up!"), Say("NO!"), Say("Why should I?"),
    Say("OK, fine, I'll shut up."),
};
// Most prefixes of rule 57 end without a blank, so "CAN I" also takes "CAN IT WAIT?". This breadth
// is why the narrower rules 13 to 15 come first.
constexpr Reply YesNoQuestionReplies[] = {  // rule 57
    Say("No."), Say("Yes."), Say("Not really."), Say("Sort of."), Say("I don't know."),
    Say("I don't really care."), Say("Maybe."), Say("Perhaps."),
};
constexpr Reply BecauseReplies[] = {  // rule 58
    Say("Is that really the reason?"), Say("What kind of reasoning is that?"), Say("Oh, OK."),
    Say("Are you absolutley certain?"), Say("Are you sure?"), Say("Are you sure that's the reason?"),
};
// Pass lets the line go on to the rows below instead of answering it. Rules 60 and 61 depend on
// this, because "FUNNY!" and "I HATE YOU!" end in "!" and meet rule 59 first.
constexpr Reply YellReplies[] = {  // rule 59
    Say("Don't yell at me!"), Pass(),
};
constexpr Reply FunnyReplies[] = {  // rule 60
    Say("I thought it was."), Say("What's so funny?"), Say("I didn't think so."),
    Say("Is that sarcasm?"), Say("What? Are you trying to imply humor?"),
};
// The general "ARE YOU " question comes last, after rule 26 has taken "ARE YOU MY FRIEND?" and
// rule 57 the "ARE YOU SURE" forms.
constexpr Reply AreYouReplies[] = {  // rule 62
    Say("No."), Say("Well, perhaps."), Say("Maybe."), Say("Yes."), Say("I guess."),
    Say("I'm not fully sure."), Say("What do you mean by that?"), Say("What are you implying?"),
    Say("Do I have to respond?"), Say("Nevermind that, what's the point?"),
};

// ---- The table --------------------------------------------------------------------------

constexpr Rule MainRuleTable[] = {
    /* 1 */ {{Is("FINE, BE THAT WAY"), Is("FINE BE THAT WAY"), Is("FINE, BE THAT WAY!")},
             Draw(BeThatWayReplies)},
    /* 2 */ {{StartsWith("PLEASE ")}, Do(CutAndContinue(7))},
    /* 3 */ {{StartsWith("FINE,")}, Do(CutAndRestart(5, true))},
    /* 4 */ {{StartsWith("FINE")}, Do(CutAndRestart(4, true))},
    /* 5 */ {{StartsWith("BE ")}, Draw(BeReplies)},
    /* 6 */ {{Is("I WON'T"), Is("I WILL NOT"), Is("I CAN'T"), Is("I CAN NOT"), Is("I DON'T WANT TO"),
              Is("I DO NOT WANT TO"), Is("I DO NOT WISH TO"), Is("I DON'T WISH TO")},
             Draw(RefusalReplies)},
    /* 7 */ {{Asks("WHY SHOULD I ")}, Draw(WhyShouldIReplies)},
    /* 8 */ {{Asks("IF ")}, Draw(IfQuestionReplies)},
    /* 9 */ {{Is("WHAT ARE YOU?")}, Answer("A computer, dummy.")},
    /* 10 */ {{StartsWith("GO ")}, Draw(GoReplies)},
    /* 11 */ {{StartsWith("IF ")}, Draw(IfReplies)},
    /* 12 */ {{StartsWith("WILL I ")}, Draw(WillIReplies)},
    /* 13 */ {{StartsWith("WILL YOU ")}, Draw(WillYouReplies)},
    /* 14 */ {{StartsWith("SHOULD I ")}, Draw(ShouldIReplies)},
    /* 15 */ {{StartsWith("SHOULD YOU ")}, Draw(ShouldYouReplies)},
    /* 16 */ {{StartsWith("STOP ")}, Draw(StopReplies)},
    /* 17 */ {{StartsWith("LOOK "), StartsWith("LOOK,")}, Draw(LookReplies)},
    /* 18 */ {{StartsWith("I SAID ")}, Draw(ISaidReplies)},
    /* 19 */ {{StartsWith("SAY ")}, Answer(EchoLine("", 5))},
    /* 20 */ {{Is("I DON'T KNOW"), Is("I DON'T KNOW!"), Is("I DO NOT KNOW"), Is("I DO NOT KNOW!")},
              Draw(DontKnowReplies)},
    /* 21 */ {{Is("WHO MADE YOU?"), Is("WHO IS YOUR CREATOR?"), Is("WHO CREATED YOU?")},
              Answer("I AM A PRODUCT OF THE RENOWNED GENIUS, JOV K. MARREK III.")},
    /* 22 */ {{Is("WHEN WERE YOU MADE?"), Is("WHEN WERE YOU BORN?"), Is("HOW OLD ARE YOU?")},
              Answer("I WAS MADE IN 1992")},
    /* 23 */ {{StartsWith("WHEN WILL "), StartsWith("WHEN IS "), StartsWith("WHEN ARE ")},
              Draw(WhenWillReplies)},
    /* 24 */ {{StartsWith("WHEN WAS "), StartsWith("WHEN DID ")}, Draw(WhenWasReplies)},
    /* 25 */ {{Asks("WHEN")}, Draw(WhenReplies)},
    /* 26 */ {{Is("YOU ARE MY FRIEND"), Is("ARE YOU MY FRIEND?")}, Draw(MyFriendReplies)},
    /* 27 */ {{Is("I AM YOUR FRIEND"), Is("AM I YOUR FRIEND?")}, Draw(YourFriendReplies)},
    /* 28 */ {{Is("WHY WERE YOU MADE?"), Is("WHY WERE YOU BORN?"), Is("WHY WERE YOU CREATED?"),
               Is("WHAT IS YOUR PURPOSE?")},
              Answer("I was designed as an experiment in low-level Artificial-Intelligence.")},
    /* 29 */ {{Is("KILL YOURSELF"), Is("COMMIT SUICIDE"), Is("KILL YOURSELF!"), Is("COMMIT SUICIDE!"),
               Is("DIE!"), Is("DIE."), Is("DIE")},
              Draw(SuicideReplies)},
    /* 30 */ {{Is("YOUR NAME IS KIVO")}, Answer("Of course it is, STUPID!"), PersonaUnnamed},
    /* 31 */ {{StartsWith("YOUR NAME IS ")}, Answer("NO IT'S NOT!"), PersonaUnnamedAndGuessNotKivo},
    /* 32 */ {{StartsWith("YOUR NAME IS ")}, Answer("NO IT ISN'T!"), GuessIsNotPersonaName},
    /* 33 */ {{StartsWith("YOUR NAME IS ")}, Draw(RightNameReplies)},
    /* 34 */ {{StartsWith("LET US "), StartsWith("LET'S ")}, Draw(LetUsReplies)},
    /* 35 */ {{StartsWith("CHANGE YOUR NAME TO ")}, Answer(Compute("", RenamePersona))},
    /* 36 */ {{Is("YES"), Is("YES!"), Is("YEP")}, Draw(YesReplies)},
    /* 37 */ {{Is("NO"), Is("NO!"), Is("NOPE")}, Draw(NoReplies)},
    /* 38 */ {{StartsWith("YES"), StartsWith("NO")}, Draw(YesOrNoOpeningReplies)},
    /* 39 */ {{Is("NEVERMIND"), Is("NEVER MIND"), StartsWith("NEVER MIND")}, Draw(NeverMindReplies)},
    /* 40 */ {{Is("FORGET IT"), Is("FORGET IT!"), StartsWith("FORGET ")}, Draw(ForgetReplies)},
    /* 41 */ {{Is("WHY?"), Is("WHY NOT?"), Is("WHAT?"), Is("WHERE?"), Is("WHEN?")},
              Draw(BareQuestionReplies)},
    /* 42 */ {{Is("GOOD"), Is("GOOD!"), Is("GOOD.")}, Draw(GoodReplies)},
    /* 43 */ {{Is("WHAT IS YOUR NAME?"), Is("WHO ARE YOU?"), Is("WHO DO YOU THINK YOU ARE?")},
              Answer(Compute("My name is ", PersonaName, ", stupid."))},
    /* 44 */ {{Is("WHAT IS MY NAME?"), Is("WHO AM I?"), Is("WHO DO YOU THINK I AM?")},
              Answer(Compute("", WhoTheUserIs))},
    /* 45 */ {{Is("HOW ARE YOU?"), Is("HOW ARE YOU TODAY?"), Is("HOW DO YOU FEEL?"),
               Is("HOW ARE YOU DOING?")},
              Draw(HowAreYouReplies)},
    /* 46 */ {{StartsWith("THEY ARE ")}, Draw(TheyAreReplies)},
    /* 47 */ {{StartsWith("I KNOW ")}, Draw(IKnowReplies)},
    /* 48 */ {{StartsWith("YOU KNOW ")}, Draw(YouKnowReplies)},
    /* 49 */ {{StartsWith("YOU WILL ")}, Draw(YouWillReplies)},
    /* 50 */ {{StartsWith("I WILL ")}, Draw(IWillReplies)},
    /* 51 */ {{Is("YOU WILL")}, Answer("I will what?")},
    /* 52 */ {{StartsWith("YOU MUST ")}, Draw(YouMustReplies)},
    /* 53 */ {{StartsWith("I MUST ")}, Draw(IMustReplies)},
    /* 54 */ {{Is("YOU MUST")}, Answer("I must what?")},
    /* 55 */ {{StartsWith("TELL ME ")}, Draw(TellMeReplies)},
    /* 56 */ {{Is("SHUT UP"), Is("SHUT UP!"), Is("SHUTUP"), Is("SHUTUP!")}, Draw(ShutUpReplies)},
    /* 57 */ {{StartsWith("SHOULD I"), StartsWith("COULD I"), StartsWith("SHOULD YOU"),
               StartsWith("COULD YOU"), StartsWith("WOULD I"), StartsWith("WOULD YOU"),
               StartsWith("DO I"), StartsWith("DO YOU"), StartsWith("CAN I"), StartsWith("CAN YOU"),
               StartsWith("MAY I"), StartsWith("ARE YOU SURE "), Is("ARE YOU SURE?"),
               Is("ARE YOU CERTAIN?")},
              Draw(YesNoQuestionReplies)},
    /* 58 */ {{StartsWith("BECAUSE ")}, Draw(BecauseReplies)},
    /* 59 */ {{EndsWith("!")}, Draw(YellReplies)},
    /* 60 */ {{Is("FUNNY"), Is("FUNNY."), Is("FUNNY!"), Is("VERY FUNNY"), StartsWith("FUNNY"),
               StartsWith("VERY FUNNY")},
              Draw(FunnyReplies)},
    /* 61 */ {{Is("I HATE YOU"), Is("I HATE YOU."), Is("I HATE YOU!")}, Answer("I HATE YOU TOO!")},
    /* 62 */ {{Asks("ARE YOU ")}, Draw(AreYouReplies)},
};

}  // namespace

// On kAnswered EngineProcess returns at once without looking at EngineReply, unlike after
// CurseAndClockRules, where an empty reply means to go on. On kRestart it runs the whole pass
// again on the edited line, and with any other outcome StatementRules gets the line.
Outcome MainRules() { return RunRules(TableOf<MainRuleTable>()); }

}  // namespace aiunit
// clang-format on
