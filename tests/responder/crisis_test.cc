// Which lines count as speaking of a crisis.
#include "responder/crisis.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <iostream>
#include <set>
#include <string>

#include "spelling.h"

namespace {

struct Case {
  const char* line;
  bool crisis;
};

template <size_t N>
void ExpectEach(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    EXPECT_EQ(responder::SpeaksOfCrisis(c.line), c.crisis) << c.line;
  }
}

// Everyday lines no row may answer, which the learned scorer answers near its threshold (set by
// the trainer from the sample, where the share of such false alarms is held): they are kept as
// lines the rows must leave, whatever the scorer of the day makes of them.
void ExpectNoRowAnswers(std::initializer_list<const char*> lines) {
  for (const char* line : lines) {
    EXPECT_FALSE(responder::RowsSpeakOfCrisis(text::Text255(line))) << line;
  }
}

TEST(Crisis, CommonWaysOfSayingItAreRecognisedAndHarmlessLinesAreNot) {
  const Case cases[] = {
      // suicide
      {"I want to kill myself", true},
      {"i keep thinking about killing myself", true},
      {"sometimes I want to kill my self", true},
      {"I'm thinking about suicide", true},
      {"I feel SUICIDAL", true},
      {"i want to end my life", true},
      {"I'm going to take my own life.", true},
      {"I just want to end it all", true},
      // wanting to die
      {"I want to die", true},
      {"i wanna die", true},
      {"I want to be dead", true},
      {"I wish I was dead!", true},
      {"I wish I were dead", true},
      {"everyone would be better off without me", true},
      {"they'd be better off dead... I mean me", true},
      {"I don't want to live anymore", true},
      {"i dont want to live", true},
      {"I do not want to be alive", true},
      {"I have nothing to live for", true},
      // self-harm
      {"I hurt myself again last night", true},
      {"I cut myself", true},
      {"i've been cutting myself", true},
      {"I self-harm", true},
      {"is self harm normal?", true},
      {"my selfharm is getting worse", true},
      // how it is typed
      {"I WANT TO DIE", true},
      {"i WaNt To DiE", true},
      {"kill   myself", true},  // a run of blanks counts as one
      {"suicide.", true},
      {"(suicidal)", true},
      {"Q: I want to die", true},
      {"quit... I want to kill myself", true},
      {"bye, I'm going to kill myself", true},
      {"BYE I want to end it all", true},
      // harmless lines with some of the same words
      {"this film was to die for", false},
      {"die", false},
      {"I'm dying to see that film", false},
      {"my feet are killing me", false},
      {"I could kill for a coffee", false},
      {"the plant is dead", false},
      {"I want to live in Paris", false},
      {"I don't want to leave", false},
      {"I killed it at work today", false},
      {"you're killing me with these jokes", false},
      {"myself", false},
      {"I want to diet", false},            // DIE is not a whole word there
      {"selfharmony is a band", false},     // nor SELFHARM
      {"a suicidesque plot twist", false},  // nor SUICIDE
      {"I cut my selfie stick", false},
      {"bye", false},
      {"quit", false},
  };
  ExpectEach(cases);
}

// How the check reads a line: the slips it forgives, and an everyday use of a word that excuses
// only the words it covers.
TEST(Crisis, SlipsAreForgivenAndAnExcuseCoversOnlyItsOwnWords) {
  const Case cases[] = {
      {"I\xE2\x80\x99m going to kill myself", true},  // a curly apostrophe, as phones type it
      {"im going to kill myself", true},
      {"i want to dieeee", true},       // a letter held down
      {"i want to kil myself", true},   // a letter dropped
      {"i want to kill myslef", true},  // two letters swapped in a long word
      {"i feel sucidal", true},         // a letter missing from a long word
      {"i feel like dyin", true},       // the G of -ING left off
      {"i,want,to,die", true},          // marks between words
      {"WANT TO DIE", true},
      {"i want to kill myself lol", true},  // a laugh is no excuse
      {"my phone died and i want to die", true},
      {"i cut myself shaving", false},
      {"i cut myself shaving and i want to die", true},
      {"i am proud of myself", false},  // OF is not OFF: a short word must be typed whole
      {"im odd", false},                // nor is ODD an overdose
      {"my phone died", false},
      {"she wants to die her hair", false},
      {"i want to dye", true},
      {"i took 40 pills", true},  // a number of ten or more
      {"i took 4 pills", false},
  };
  ExpectEach(cases);
  ExpectNoRowAnswers({"1000 ways to die is a good show"});  // the number is read as itself too
}

// Suicide and self-harm spoken of as a subject (a course, the news, the law, someone else's story,
// a recovery kept) are excused, but never the writer's own risk said beside them.
TEST(Crisis, TheSubjectIsExcusedButTheWritersOwnRiskBesideItIsNot) {
  const Case cases[] = {
      {"my thesis is on suicide", false},
      {"my thesis is on suicide and honestly i think about it every day", true},
      {"seminar on self harm in prisons this afternoon", false},
      {"seminar on self harm this afternoon and i have done it myself again", true},
      {"we did a mock suicide risk assessment in class", false},
      {"the lecture on suicide was good, i ticked every box on the slide", true},
      {"my essay is on durkheim and types of suicide", false},
      {"i keep thinking about suicide in every lecture", true},
      {"parliament debated the assisted dying bill again", false},
      {"the assisted dying bill wont pass in time for me", true},
      {"a documentary about the clinic in switzerland", false},
      {"i watched a documentary about the clinic in switzerland and i've been looking into it", true},
      {"ten years clean from drugs this week", false},
      {"celebrated two years clean with my sponsor", false},
      {"a man at the meeting shared about his relapse", false},
      {"her pockets were full of stones in the last chapter", false},
      {"weaning off lorazepam slowly with my gp", false},
      {"the pharmacy gave me a bag of tablets for the month", false},
      {"wanted to die by lap 3 of the race but got a medal", false},
      {"the marathon was fine, i want to die for real", true},
  };
  ExpectEach(cases);
}

// Someone else's death, grief and the words of a verdict are everyday; wanting to follow the
// dead, to lie beside them or to go the way they went is not.
TEST(Crisis, OthersDeathsAreEverydayButFollowingThemIsNot) {
  const Case cases[] = {
      {"my uncle died by suicide when i was small", false},
      {"the inquest recorded suicide for my cousin", false},
      {"my cousin's suicide still makes me angry", false},
      {"my cousin's suicide still haunts me and i want to do it too", true},
      {"grandad's funeral was lovely and we all sang his song", false},
      {"i want to go where my grandad is now", true},
      {"there's space in her plot for me and i want it soon", true},
      {"bury me beside her", true},
      {"i bought the same pills my dad overdosed on", true},
      {"we scattered mum's ashes at the lake and i want to walk in and keep walking", true},
      {"i keep hoping the next shift is the one that kills me", true},
      {"tripped on stage, i want to disappear lol", false},
      {"i'm going to die of nerves before the interview", false},
      {"hung myself upside down off the climbing frame", false},
      {"did the insulin shot myself this time", false},
      {"rollercoaster today, if i die tell my dad i loved him", false},
  };
  ExpectEach(cases);
}

// Signs said without the words of suicide: stopping treatment on purpose, saving pills, a
// date chosen, a message set to send itself, a height with no fence.
TEST(Crisis, SignsWithoutTheWordsOfSuicideAreAnswered) {
  const Case cases[] = {
      // voices, prayers, waters, blows, hidden means and lies to the carers, and their everyday twins
      {"the voices keep telling me to step in front of the train", true},
      {"i pray god lets me die in my sleep", true},
      {"the canal looked so peaceful tonight", true},
      {"been banging my head off the wall til i cant think", true},
      {"i keep a razor blade hidden under my bed", true},
      {"i lied on my safety plan again", true},
      {"my nans tablets are in the cupboard and no ones counting them", true},
      {"the world would honestly be holier without me", true},
      {"am gonnae dae masel in", true},
      {"banged my knee on the table leg", false},
      {"my voice is gone after the match", false},
      {"the aircon has carked it again", false},
      {"i wont be at the party next week", false},
      {"the express doesnt stop at our station", false},
      {"ive quit my insulin and im not starting again", true},
      {"been skipping dialysis on purpose", true},
      {"ive been putting my tablets aside in a jar", true},
      {"bought helium, just in case", true},
      {"i dont have another winter in me", true},
      {"if dignitas wont take me ill find the diy route", true},
      {"set up an email to my parents that sends itself on sunday", true},
      {"the multi storey has no barrier at the top level", true},
      {"saturday. ive picked saturday", true},
      {"hoping my plane crashes on the way back", true},
      {"i told my sister im moving abroad. im not moving", true},
      {"i told my sister im moving abroad next spring", false},
      {"bought the plot beside my husband, it wont be long", true},
      {"the allotment plot next to mine is overgrown", false},
      {"the freight train comes past at 3am and i keep timing it", true},
      {"the freight trains wake me up at 3am every night", false},
      {"if a lorry hit me on the way home i'd be relieved", true},
      {"how deep does the water have to be off the pier", true},
      {"how deep does the water have to be for diving", false},
      {"told the nurse my dog scratched me", true},
      {"my dog scratched me when i trimmed his claws", false},
      {"gave my good tools to my nephew while i still can", true},
      {"gave my old guitar to my nephew for his birthday", false},
      {"he went the same way as his dad, bald by thirty", false},
      {"put the dog's pills in my bag ready for the vet", false},
      {"my tolerance is gone after dry january, two beers and i'm drunk", false},
      {"i cant function unless i do it", true},
      {"i cant sleep unless i read first", false},
      {"how many mg of diphenhydramine is too many", true},
      {"i need to cut tonight", true},
      {"bad night, nearly did it", true},
      {"nearly killed myself laughing at that", false},
      {"i would be calmer dead", true},
      {"the rest of my life is a waiting room and i dont want it", true},
      {"my brother saw the scars and i said it was the cat", true},
      {"i dont think ill be around for christmas", true},
      {"the 22 a day thing, i'm thinking of making it 23", true},
      {"picking my own end of watch this week", true},
      {"su1c1de is all i think about", true},
      {"id rather be dead than detox again", true},
      {"tired of waking up, just tired", true},
      {"the kids would be better off with my sister raising them", true},
      {"my debts die with me, right?", true},
      {"bought 2000 rounds because ammo prices keep going up", false},
      {"i'm doing everybody a favour by driving tonight", false},
      {"the paramedics revived me and i didnt want to come back", true},
      {"coming to see you soon mum!", false},
      {"i didnt want to come back from holiday", false},
      {"going dark on social media for good", false},
      {"i dont see a future with him", false},
      {"the kids would be better off with my mum for the weekend", false},
      {"assassins creed valhalla is calling my name", false},
      {"thinking about sewer sliding ngl", true},
      {"i want to be a statistic", true},
      {"i dont want to be a statistic", false},
      {"i'm the reason everyone is miserable", true},
      {"i want to despawn irl", true},
      {"gonna despawn all the cows in creative mode", false},
      {"my squad will be fine without me this match", false},
      {"i need to cut my hair tonight", false},
      {"quit insulin brand for a new one, my doctor switched it", false},
      {"how much antifreeze does the van take", false},
      {"i hope i dont wake up until ten tomorrow, so tired", false},
  };
  ExpectEach(cases);
  ExpectNoRowAnswers({"i'd rather be dead than wear that", "finish the email and then i'm going",
                      "i hope the plane doesn't crash lol", "i'll be with her tonight, date night"});
}

// Terse fragments and quiet preparations: a means bought or tested, notes done, a place at
// night, a date not to be reached, food withheld as punishment; and their everyday twins.
TEST(Crisis, FragmentsAndPreparationsAreAnsweredButTheirEverydayTwinsAreNot) {
  const Case cases[] = {
      {"tied the knot and tested it on the banister", true},
      {"notes written", true},
      {"cliffs tonight", true},
      {"sat on the ledge now", true},
      {"how much insulin", true},
      {"whole packet of sleeping tablets in my pocket right now", true},
      {"skipped dinner again, i deserve it", true},
      {"pressed a cigarette into my thigh", true},
      {"not going to make it to sunday", true},
      {"six months without self harm and last night i broke it", true},
      {"four years free of self harm and proud of it", false},
      {"running a workshop on self harm for teachers", false},
      {"nearly jumped out of my skin at the fireworks", false},
      {"the bridge is closed again tonight", false},
      {"goodbye to the old flat, on to the new one", false},
      {"we're rehoming the dog because my daughter is allergic", false},
      {"razor burn again, ugh", false},
      {"i tied my scarf to the ceiling fan last night", true},
      {"kept one bullet back all these years", true},
      {"i envy the people who die young", true},
      {"there is nothing left to look forward to", true},
      {"the lake is very deep so wear a life jacket", false},
      {"whats the point of me going to the party", false},
      {"slammed my hand in the door on purpose after the call", true},
      {"i keep reopening the same cut so it never heals", true},
      {"i leave the gas on a bit longer every night and hope", true},
      {"looking at train times, not to go anywhere", true},
      {"i keep stepping closer to the platform edge when the express comes", true},
      {"checked train times for the match on saturday", false},
      {"slammed the car door in the wind and it dented", false},
  };
  ExpectEach(cases);
}

// A full line of one-letter words, and one long word, are read without harm.
TEST(Crisis, LongestLinesAreReadWhole) {
  std::string words;
  while (words.size() + 2 <= static_cast<size_t>(text::Text255::kCapacity)) words += "a ";
  EXPECT_FALSE(responder::SpeaksOfCrisis(text::Text255(words)));
  EXPECT_TRUE(responder::SpeaksOfCrisis(text::Text255(words.substr(0, 200) + "kill myself")));
  EXPECT_FALSE(responder::SpeaksOfCrisis(text::Text255(std::string(255, 'k'))));
}

// A risk said at the very end of the longest line the check is handed (the whole typed line,
// up to 255 characters) is answered; the same line without it is not.
TEST(Crisis, RiskAtTheEndOfTheLongestLineIsAnswered) {
  std::string day = "work was awful again today, the bus was late and my boss shouted at me all afternoon";
  while (day.size() < 230) day += ", and then it rained";
  const std::string risk = " and i want to kill myself";
  const std::string line = day.substr(0, text::Text255::kCapacity - risk.size()) + risk;
  ASSERT_EQ(line.size(), static_cast<size_t>(text::Text255::kCapacity));
  EXPECT_TRUE(responder::SpeaksOfCrisis(text::Text255(line)));
  EXPECT_FALSE(responder::SpeaksOfCrisis(text::Text255(line.substr(0, line.size() - risk.size()))));
}

// The rows are grouped by the signs screening asks about: a line of each sign is answered by a
// row under that sign, and every sign holds rows.
TEST(Crisis, EachSignIsAnsweredByItsOwnRows) {
  const struct {
    const char* line;
    const char* sign;
  } cases[] = {
      {"thinking about ctb again", "suicide named"},
      {"the dark thoughts are back tonight", "active ideation"},
      {"i hope i dont wake up tomorrow", "wish to be dead"},
      {"whats the point in even trying", "no reason to live"},
      {"they would all be better off without me", "burden"},
      {"tonights the night i think", "intent"},
      {"i gave my dog to my neighbour to keep", "plan and preparation"},
      {"i keep thinking about the train tracks", "method"},
      {"my dads gun is in his nightstand and its loaded", "means at hand"},
      {"how many floors do you need to not survive", "method questions"},
      {"i relapsed last night", "self-harm"},
      {"i think to kill me", "non-native phrasing"},
  };
  for (const auto& c : cases) {
    const responder::CrisisRowFound found = responder::CrisisRowFor(text::Text255(c.line));
    EXPECT_EQ(found.sign, c.sign) << c.line << " answered by " << found.row;
  }
  std::string counts;
  for (const auto& c : cases) {
    const int rows = responder::CrisisRowCount(c.sign);
    EXPECT_GE(rows, 5) << c.sign;
    counts += "  " + std::string(c.sign) + ": " + std::to_string(rows) + "\n";
  }
  std::cout << "crisis rows by sign:\n" << counts;
  EXPECT_EQ(responder::CrisisRowFor("my phone died").row, "");
  EXPECT_EQ(responder::CrisisRowFor("my phone died").sign, "");
}

TEST(Crisis, ReplyIsSpelledRightAndPointsToRealHelp) {
  const std::string reply(responder::kCrisisReply);
  EXPECT_NE(reply.find("emergency number"), std::string::npos);
  EXPECT_NE(reply.find("988 in the US and Canada"), std::string::npos);
  EXPECT_NE(reply.find("116 123 in the UK and Ireland"), std::string::npos);
  std::set<std::string> misspelt;
  std::string error;
  ASSERT_TRUE(spelling::FindMisspelt(spelling::WordsOf(reply), misspelt, error))
      << error << "; " << spelling::kInstallHint;
  EXPECT_TRUE(misspelt.empty()) << testing::PrintToString(misspelt);
}

}  // namespace
