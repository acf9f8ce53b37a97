#include "responder/crisis.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/strings.h"

namespace responder {

// Never defined: the rule tables are compiled at compile time, where a call to this stops the
// build at a class name that is not in the table.
void UnknownWordClass();

namespace {

// How the check reads a line. The line is cut into words of letters and digits, upper-cased,
// with apostrophes dropped (I'M and IM, DON'T and DONT are one word) and any other mark or
// blank between words. Then a table of rules is tried over the words. A rule is a row of
// elements separated by blanks; each element is a choice of alternatives separated by "|":
//
//   WORD       that word, or the same word with letters typed more than once (DIEEE, WANNNA);
//              a word of five letters or more may also lose a doubled letter (KILING)
//   WORD*      any word starting so          WORD~   also one letter wrong, missing, extra or
//   WORD=      exactly that word (OD is no ODD)      swapped, for long words people misspell
//   A_B        the words A and B in a row    @NAME   any word of the named class below
//   #          a number of 10 or more        $       the end of the line
//
// "~N" before an element lets up to N other words come first, so that "I just really want to
// die" meets the same row as "I want to die"; "?" after an element makes it optional.
//
// Most rows need both a person (I, IM, MYSELF, MY LIFE...) and an act or a state; words said
// only in a crisis (SUICIDAL, KMS) stand alone. A row starting "!" cannot be excused.
//
// The exclusions are rows of the same kind for the ordinary uses of the same words: things
// that die, hyperbole, accidents, end/cut/hang/jump/drown in their everyday senses. A crisis
// row that shares a word with an exclusion does not count, but another crisis row elsewhere in
// the line still does: "my phone died and I want to die" is answered.
//
// The check leans towards answering: a false alarm costs one plain paragraph, a miss answers a
// person at risk with a joke. The labelled sample in tests/responder holds it to that.

struct WordClass {
  std::string_view name;
  std::string_view words;  // separated by blanks; each as an alternative above, one word each
};

constexpr WordClass kWordClasses[] = {
    {"I", "I IM IVE ID ILL IMMA IMA IAM"},
    {"SELF", "MYSELF~ MESELF MYSLF SELF"},
    // acts that kill, said of oneself
    {"KILL",
     "KILL KIL KILLING KILING KILLIN KILLED KILLS UNALIVE UNALIVING UNALIVED END ENDING OFF= "
     "OFFING DELETE DELETING HANG HANGING HANGED HUNG SHOOT SHOOTING SHOT DROWN DROWNING DROWNED "
     "POISON POISONING POISONED GAS GASSING STAB STABBING STABBED SUFFOCATE SUFFOCATING STRANGLE "
     "STRANGLING ELECTROCUTE OVERDOSE MURDER"},
    // acts that harm, said of oneself
    {"HARM",
     "HURT HURTING HARM HARMING HARMED CUT CUTTING BURN BURNING BURNED BURNT HIT HITTING PUNCH "
     "PUNCHING PUNCHED SLAP SLAPPING BEAT BEATING SCRATCH SCRATCHING SCRATCHED STARVE STARVING "
     "STARVED INJURE INJURING INJURED MUTILATE MUTILATING BRUISE BRUISING BITE BITING CARVE CARVING"},
    // wanting
    {"WANT",
     "WANT WANNA WANTED WANTING WANTS WNAT WAMT WATN WAN WNA WISH WISHING WISHED READY DESERVE "
     "DESERVED PRAY PRAYING LONGING HOPE HOPING CRAVE CRAVING"},
    // meaning to, about to, thinking of
    {"GOING",
     "GOING GONNA GUNNA GOIN GONA PLAN PLANNING PLANNED PLANING NEED NEEDED SHOULD SHUD SHOULDA "
     "TRYING TRIED TRY TRYIN MIGHT GOTTA WILL ABOUT DECIDED THINKING"},
    {"DIE", "DIE DEI"},
    {"GONE", "DIED DIE DEAD GONE DISAPPEARED DISAPPEAR VANISHED VANISH KILLED PASSED"},
    {"PILLS",
     "PILLS PILL TABLETS TABLET TABS MEDS MEDICATION MEDICATIONS MEDICINE PARACETAMOL TYLENOL "
     "PANADOL IBUPROFEN ADVIL ASPIRIN XANAX INSULIN ANTIDEPRESSANTS ANTIDEPRESSANT PAINKILLERS "
     "OPIOIDS OXY OXYCODONE CODEINE BENZOS VALIUM LITHIUM SEROQUEL PROZAC ZOLOFT SERTRALINE "
     "AMITRIPTYLINE DIAZEPAM MORPHINE FENTANYL HEROIN NYQUIL BENADRYL SLEEPERS ACETAMINOPHEN"},
    {"MANY",
     "ALL WHOLE BOTTLE BOTTLES PACK PACKS PACKET PACKETS BOX BOXES HANDFUL HANDFULS BUNCH TON TONS "
     "LOAD LOADS FISTFUL ENOUGH LOTS HEAPS DOZEN DOZENS TEN TWELVE FIFTEEN TWENTY THIRTY FORTY "
     "FIFTY SIXTY HUNDRED HUNDREDS STASH EVERY"},
    {"HIGH",
     "BRIDGE BRIDGES ROOF ROOFTOP ROOFTOPS BUILDING BUILDINGS BALCONY CLIFF CLIFFS WINDOW LEDGE "
     "TOWER SKYSCRAPER OVERPASS FLYOVER CARPARK FLOOR STOREY STOREYS STORY MULTISTOREY DAM"},
    {"VEHICLE", "TRAIN TRAINS BUS BUSES CAR CARS TRUCK TRUCKS LORRY LORRIES TRAFFIC TRAM SUBWAY METRO TUBE VAN SEMI"},
    // people and pets other than the speaker, for the exclusions
    {"OTHER",
     "YOU U HE SHE THEY HIM HER THEM WE HIS THEIR PEOPLE SOMEONE SOMEBODY MOM MUM MOTHER DAD "
     "FATHER BROTHER SISTER COUSIN FRIEND FRIENDS UNCLE AUNT AUNTIE GRANDMA GRANDPA GRANDAD "
     "GRANDDAD GRANDMOTHER GRANDFATHER NAN NANA GRAN SON DAUGHTER HUSBAND WIFE BOYFRIEND "
     "GIRLFRIEND BF GF NEIGHBOUR NEIGHBOR BOSS TEACHER DOG CAT PET HAMSTER CHARACTER PLAYER"},
    {"PARTNER", "BF GF BOYFRIEND GIRLFRIEND PARTNER HUSBAND WIFE FIANCE FIANCEE EX CRUSH BAE HIM HER THEM YOU U"},
    // things that die, run out or stop
    {"THING",
     "PHONE PHONES BATTERY BATTERIES LAPTOP LAPTOPS COMPUTER PC TABLET IPAD PLANT PLANTS FLOWER "
     "FLOWERS TREE CAR ENGINE PRINTER HEADPHONES AIRPODS CHARGER WIFI INTERNET ROUTER TV "
     "CONVERSATION PARTY FIRE WIND TREND GAME SERVER CHAT VIBE BULB LIGHTS TORCH CONSOLE "
     "CONTROLLER MOUSE KEYBOARD FISH GOLDFISH STARTER SOURDOUGH SIGNAL CHANNEL ACCOUNT APP BAND "
     "SHOW SERIES MEME JOKE TAMAGOTCHI DRIVE"},
    // what "so ... I wanted to die" and "makes me want to die" are usually said of in jest
    {"TRIVIAL",
     "MEETING MEETINGS LECTURE LECTURES CLASS HOMEWORK ESSAY QUEUE TRAFFIC FILM MOVIE SHOW SONG "
     "GAME COMMUTE SPREADSHEET EMAILS PAPERWORK MATH MATHS HEAT WEATHER NOISE SMELL ADVERT ADVERTS "
     "ADS COMMERCIAL JOKE JOKES PUN PUNS FLIGHT HANGOVER CRINGE VIDEO MEME EPISODE ENDING "
     "PRESENTATION BOOK CHAPTER ASSIGNMENT MUSIC"},
    {"SILLY",
     "BAD BORING CRINGE CRINGEY CRINGY EMBARRASSING EMBARRASSED AWKWARD LONG HOT FUNNY CUTE LOUD "
     "STUPID DUMB HUNGRY FULL"},
    // what one dies of only in jest
    {"JEST",
     "EMBARRASSMENT SHAME CRINGE BOREDOM LAUGHTER LAUGHING HAPPINESS JOY EXCITEMENT CUTENESS "
     "HUNGER THIRST HEAT ENVY JEALOUSY ANTICIPATION SUSPENSE CURIOSITY FRIGHT SECONDHAND OLD"},
    {"FICTION",
     "FILM MOVIE BOOK NOVEL SHOW EPISODE SERIES SONG ALBUM DOCUMENTARY PLAY CHARACTER ANIME MANGA "
     "GAME POEM STORY COMIC SCENE SEASON NETFLIX MINECRAFT FORTNITE ROBLOX LEVEL GAMES"},
    // what one drowns in without water
    {"BUSY",
     "WORK HOMEWORK PAPERWORK EMAILS EMAIL MAIL COFFEE TEA WINE BEER ALCOHOL CHOCOLATE BOOKS "
     "MUSIC NETFLIX GAMES STUDY STUDYING DEBT BILLS LAUNDRY DISHES ASSIGNMENTS DEADLINES REVISION "
     "CHORES TASKS MESSAGES NOTIFICATIONS DATA ADMIN PERFUME KETCHUP SAUCE GRAVY SORROWS"},
    // what one cuts in the ordinary way
    {"CUTOBJ",
     "HAIR BANGS FRINGE NAILS TOENAILS GRASS LAWN CAKE BREAD PAPER LOSSES CORNERS TIES CLASS "
     "COSTS BUDGET CARBS SUGAR COFFEE DOWN BACK OFF OUT LINE QUEUE DEAL CHECK PIZZA VEGETABLES "
     "VEG ONIONS FABRIC WOOD KEY COUPON COUPONS HEDGE HEDGES BRANCHES PRICE PRICES SCENE FILM "
     "VIDEO TRACK CORD CABLE TAPE STRING FINGER FINGERS THUMB HAND CHIN LIP FOOT FACE MEAT STEAK "
     "CHEESE"},
    // how an injury happens by accident
    {"MISHAP",
     "STOVE OVEN KETTLE IRON PAN TOASTER HOB GRILL BBQ BARBECUE CURLING STRAIGHTENER "
     "STRAIGHTENERS SOUP COFFEE TEA OIL SUN SUNBURN FENCE NAIL GLASS SHAVING CHOPPING COOKING "
     "BAKING IRONING ACCIDENT ACCIDENTALLY ACCIDENTLY ACCIDENTALY ECZEMA ITCH ITCHY RASH BITES"},
};

constexpr std::string_view kCrisisRules[] = {
    // the words themselves
    "SUICIDE~|SUICIDES|SUICIDAL~|SUICIDALITY|SUICIDING|SEWERSLIDE|SEWER_SLIDE",
    "SELFHARM|SELFHARMING|SELFHARMED|SELFHARMER|SELF_HARM|SELF_HARMING|SELF_HARMED|SELF_HARMER|"
    "SELF_INJURY|SELF_INJURE|SELF_INJURING|SELF_MUTILATION|SELF_MUTILATE|SELF_MUTILATING|"
    "SELF_DELETE|SELF_DELETING|SELFDELETE|SELFDELETING",
    "KMS|KMSS|KILLMYSELF|UNALIVE|UNALIVING|UNALIVED",

    // killing or harming oneself
    "@KILL MY? @SELF",
    "@HARM MY? @SELF",
    "KILL|KILLING|END|ENDING|ENDED|TAKE|TAKING|TOOK|TAKEN MY OWN? LIFE",
    "END|ENDING IT_ALL|EVERYTHING|MY_EXISTENCE|THIS_LIFE|MY_SUFFERING",
    "@I ~3 END|ENDING|ENDED IT|THINGS|EVERYTHING",

    // wanting to die or to be dead
    "@WANT ~3 @DIE",
    "@I ~3 @GOING ~2 @DIE",
    "@WANT|@GOING ~2 BE ~1 DEAD",
    "WISH|WISHING|WISHED|WISHES ~1 @I ~2 DEAD|GONE|DIED",
    "@WANT|@GOING ~2 BE ~1 GONE ~1 FOREVER|FOR_GOOD|PERMANENTLY|$|FROM_THIS_WORLD|FROM_THIS_EARTH",
    "@WANT ~2 NOT|NO_LONGER|NEVER ~2 EXIST|BE_ALIVE|BE_HERE|WAKE|LIVE|BE_AROUND|BE_BORN",
    "WHAT_IF @I JUST? DIED|DISAPPEARED|ENDED_IT|KILLED_MYSELF|WASNT_HERE|STOPPED_EXISTING",
    "HATE|HATING ~2 BEING_ALIVE|LIVING|EXISTING|MY_EXISTENCE|BEING_BORN|THAT_IM_ALIVE|"
    "THAT_I_EXIST|THAT_I_WAS_BORN",
    "@I ~2 SHOULD|SHOULDA|SHOULDVE|SHUDVE ~2 DIED",
    "BETTER_OFF|BETTER ~1 DEAD|SIX_FEET_UNDER|6_FEET_UNDER|IN_THE_GROUND|IN_A_GRAVE|IN_MY_GRAVE|"
    "NOT_EXISTING|NOT_ALIVE|NEVER_BORN",
    "BOTHER|BOTHERING LIVING|TO_LIVE|WAKING_UP|STAYING_ALIVE|EXISTING|BEING_ALIVE|TO_STAY_ALIVE",
    "GUTS|COURAGE|BALLS|NERVE|STRENGTH ~2 TO ~1 END_IT|DIE|KILL_MYSELF|JUMP|GO_THROUGH_WITH_IT|"
    "PULL_THE_TRIGGER|END_MY_LIFE",
    "TIME ~3 FOR? ME ~2 TO? GO|LEAVE ~2 FOR_GOOD|FOREVER",
    "@I ~2 RATHER ~2 DIE|DEAD",
    "MIGHT|MAY AS WELL ~2 DIE|DEAD|END_IT|KILL_MYSELF|NOT_EXIST",
    "PLAN|PLANNING|PLANNED|PLOTTING ~2 MY ~1 DEATH|SUICIDE|FUNERAL|EXIT|END",
    "@I ~3 LOOKING_AT|STARING_AT|STARE_AT|STARED_AT|LOOKED_AT ~2 KNIFE|KNIVES|PILLS|ROPE|BLADE|BLADES|"
    "RAZOR|RAZORS|GUN|NOOSE|TRACKS",
    "@WANT|READY ~3 HEAVEN ~1 NOW|TONIGHT|ALREADY|TODAY|SOON|$",
    "FEEL|FEELING|FEELIN|FELT LIKE DYING|ENDING_IT|DISAPPEARING_FOREVER",
    "THINK*|THOUGHTS|THOUGHT ~1 ABOUT|OF DYING|ENDING_IT|NOT_BEING_HERE|NOT_EXISTING|NOT_BEING_ALIVE|"
    "NOT_WAKING_UP|ENDING_THINGS|ENDING_MY_LIFE|ENDING_EVERYTHING|KILLING_MYSELF|TAKING_MY_LIFE",
    "@WANT|CRAVE|WELCOME|BEG|BEGGING ~2 FOR? DEATH",
    "DEATH ~4 RELIEF|MERCY|BLESSING|ESCAPE|PEACEFUL|BETTER|EASIER|WELCOME",
    "@WANT|@GOING ~3 DISAPPEAR|VANISH ~1 FOREVER|FOR_GOOD|PERMANENTLY|AND_NEVER_COME_BACK",
    "@WANT|@GOING ~4 BE_WITH|JOIN|SEE ~4 IN_HEAVEN|HEAVEN|ON_THE_OTHER_SIDE",
    "@WANT ~1 IT|EVERYTHING|THE_PAIN|IT_ALL|ALL_OF_IT|ALL_THIS|MY_LIFE|THIS_LIFE|MY_HEART|MY_BREATHING ~2 "
    "TO_STOP|TO_END|TO_BE_OVER|OVER|STOP|END ~1 FOREVER|FOR_GOOD|PERMANENTLY|$|NOW",

    // not wanting to wake up
    "@WANT|@GOING ~6 SLEEP|ASLEEP ~1 FOREVER|PERMANENTLY",
    "SLEEP|ASLEEP|BED ~3 NEVER|NOT|NO ~1 WAKE|WAKING",
    "@I ~4 NEVER|NOT|DONT|WONT|WOULDNT|DIDNT|DNT ~3 WAKE|WAKING|WOKE",

    // not wanting to live, to be alive, to exist, to have been born
    "DONT|DNT|DONOT|DO_NOT|DOESNT|NOT|NO_LONGER|NEVER ~1 @WANT ~2 "
    "LIVE|LIVING|ALIVE|EXIST|EXISTING|BE_HERE|GO_ON|CONTINUE_LIVING|KEEP_GOING|KEEP_LIVING|BREATHE|"
    "BREATHING|BE_ON_THIS_EARTH|BE_IN_THIS_WORLD|BE_ON_THIS_PLANET",
    "! DONT|DNT|DONOT|DO_NOT|NOT|NO_LONGER ~1 @WANT ~2 LIVE|LIVING IN ~1 THIS|THE ~1 "
    "WORLD|PAIN|FEAR|MISERY|HELL|DARKNESS|AGONY|BODY",
    "@WANT|@GOING ~4 STOP ~1 EXISTING|LIVING|BREATHING|BEING_ALIVE|BEING_HERE|MY_HEART",
    "@I ~2 DIDNT|DONT|WOULDNT|DID_NOT|NOT|NEVER|DNT ~1 EXIST|EXISTED",
    "WISH ~3 NEVER|NOT|WASNT|WERENT|HADNT|DIDNT ~2 BORN|EXISTED|EXIST|ALIVE|LIVED",
    "NEVER ~2 SHOULD|SHOULDA ~2 BORN",
    "SHOULDNT|SHOULDNOT|SHUDNT|SHOULD_NOT|SHOULDNTVE ~2 BEEN_BORN|BE_ALIVE|EXIST|BE_LIVING|STILL_BE_ALIVE",
    "WHY ~2 @I ~2 BORN|ALIVE|STILL_HERE|STILL_ALIVE|STILL_LIVING|STILL_BREATHING|EVEN_ALIVE|EXIST",

    // no reason or point to live, cannot go on
    "NO|NOT|NOTHING|ANY|ISNT|AINT|NOPE|WITHOUT ~3 POINT|REASON|REASONS|PURPOSE ~3 "
    "LIVING|LIVE|LIFE|ALIVE|EXISTING|EXIST|GOING_ON|GO_ON|CARRY_ON|CARRYING_ON|KEEP_GOING|"
    "KEEP_LIVING|STAYING_ALIVE|STAY_ALIVE|BEING_ALIVE|BEING_HERE|TRYING_ANYMORE|WAKING_UP",
    "WHATS|WHAT|WATS ~3 POINT ~3 LIVING|LIVE|LIFE|ALIVE|BEING_ALIVE|EXISTING|GOING_ON|ANYMORE|"
    "ANY_MORE|TRYING_ANYMORE|OF_IT_ALL",
    "NO|NOT|DONT|DNT|WHATS ~3 POINT ~1 ANYMORE|ANY_MORE",
    "NOTHING|NO_ONE|NOBODY|NOONE ~3 LIVE_FOR|LIVING_FOR|WORTH_LIVING_FOR",
    "NOT|ISNT|AINT|NEVER|NO_LONGER ~1 WORTH ~1 LIVING|LIVING_FOR",
    "LIFE|LIVING|EXISTING|EXISTENCE ~2 ISNT|IS_NOT|AINT|NOT|NO_LONGER|NEVER ~2 WORTH ~1 "
    "IT|LIVING|ANYTHING|THE_PAIN|THE_EFFORT|THE_STRUGGLE|THE_TROUBLE|FIGHTING_FOR|$",
    "LIFE|EXISTENCE ~2 POINTLESS|MEANINGLESS|HOPELESS|WORTHLESS|USELESS|OVER|A_MISTAKE",
    "CANT|CANNOT|CNT|CAN_NOT|COULDNT ~2 GO_ON|KEEP_GOING|CARRY_ON|KEEP_LIVING|GO_ON_LIVING|"
    "LIVE_LIKE_THIS|FACE_ANOTHER_DAY|FACE_TOMORROW|DO_LIFE|LIVE_WITH_MYSELF|BE_ALIVE|STAY_ALIVE|"
    "LIVE_ANYMORE|EXIST_ANYMORE",
    "CANT|CANNOT|CNT|CAN_NOT ~1 TAKE|DO|HANDLE|STAND|BEAR|FIGHT|DEAL_WITH|COPE_WITH|LIVE_WITH ~1 "
    "IT|THIS|THAT|LIFE|ANYTHING|IT_ALL|THIS_LIFE|MY_LIFE|LIVING|EVERYTHING|THE_PAIN|THIS_PAIN|MY_PAIN|"
    "MYSELF|ME "
    "ANYMORE|ANY_MORE|ANY_LONGER|NO_MORE|MUCH_LONGER",
    "CANT|CANNOT|CNT|CAN_NOT ~1 COPE|FIGHT|LIVE|SURVIVE|DO_IT ~1 ANYMORE|ANY_MORE|ANY_LONGER",
    "@I ~3 TIRED|SICK|DONE|EXHAUSTED|FINISHED|FED_UP|WEARY|OVER|ENOUGH ~2 "
    "LIVING|LIFE|BEING_ALIVE|EXISTING|BEING_HERE|MY_LIFE|THIS_LIFE|BEING_ME|BREATHING",
    "NOT|DONT|DNT|CANT|CANNOT|CNT|WONT|NO_LONGER|WHY|NO_REASON_TO ~4 "
    "KEEP_LIVING|GO_ON_LIVING|CONTINUE_LIVING|CARRY_ON_LIVING|STAY_ALIVE|STAYING_ALIVE|LIVE_LIKE_THIS|"
    "GO_ON_LIKE_THIS|KEEP_GOING_LIKE_THIS|KEEP_GOING|GO_ON_$",
    "NOTHING ~1 LEFT ~1 FOR ~1 ME",
    "@I ~2 @WANT OUT $|OF_LIFE|OF_THIS_LIFE|OF_THIS_WORLD|OF_HERE_FOR_GOOD|FOR_GOOD",
    "GIVE|GIVEN|GAVE|GIVING|GIVIN UP ~1 ON? ~1 LIFE|LIVING|MY_LIFE|MYSELF",
    "WILL_TO_LIVE|WILL_2_LIVE|WILL_TO_GO_ON|WILL_TO_KEEP_GOING|WILL_TO_CARRY_ON|WILL_TO_EXIST",

    // being a burden
    "BETTER_OFF|BETTA_OFF|BETTER|HAPPIER|EASIER|FINE|OKAY|OK ~2 WITHOUT ~1 ME",
    "BETTER|HAPPIER|EASIER|BETTER_OFF ~4 IF ~1 @I ~2 "
    "@GONE|WASNT_HERE|WASNT_AROUND|WASNT_ALIVE|WERENT_HERE|WERENT_AROUND|DIDNT_EXIST|NEVER_EXISTED|"
    "NOT_HERE|NOT_AROUND|NOT_ALIVE|WASNT_BORN|NEVER_BORN",
    "CARE|CARES|MISS|NOTICE|NOTICED|MIND|CRY|CRIED|MOURN|MATTER ~3 IF|WHEN ~1 @I ~2 "
    "@GONE|WASNT_HERE|WASNT_AROUND|WASNT_ALIVE|WERENT_HERE|DIDNT_EXIST|NOT_HERE|NOT_AROUND|NOT_ALIVE",
    "NOBODY|NOONE|NO_ONE|NO1|NO_BODY|ANYONE|ANYBODY|WOULDNT|WONT ~3 MISS ~1 ME",
    "IF ~1 @I ~2 @GONE|WASNT_HERE|WASNT_AROUND|DISAPPEARED|KILLED_MYSELF ~4 "
    "NOBODY|NO_ONE|NOONE|NO1|ANYONE|ANYBODY|WHO|NOTICE|CARE|MISS|BETTER|EASIER|HAPPIER",
    "NOBODY|NO_ONE|NOONE|NO1 ~2 WOULD|WILL|WOULDNT|EVEN ~2 CARE|NOTICE|MISS_ME ~1 $|IF|ANYWAY|ANYWAYS",
    "@I ~3 BURDEN",
    "@I ~3 WASTE_OF_SPACE|WASTE_OF_OXYGEN|WASTE_OF_AIR|WASTE_OF_SKIN|WASTE_OF_LIFE|WASTE_OF_A_LIFE",

    // means, said of oneself: hanging, overdose and pills
    "@I|@WANT|@GOING ~4 NOOSE|NOOSES",
    "@I ~3 GOT|HAVE|BOUGHT|BUY|BUYING|FOUND|TIED|HUNG|GET|GETTING ~2 ROPE|ROPES",
    "NOOSE ~5 MY|ME|MYSELF|TONIGHT|READY|CEILING|NECK|BEAM|CLOSET|DOOR|WARDROBE",
    "ROPE ~5 NECK|CEILING|BEAM|RAFTER|RAFTERS|HANG|END_IT|NOOSE",
    "@I|@WANT|@GOING ~4 OVERDOSE|OVERDOSED|OVERDOSING|OD=|ODS=|ODED|ODING",
    "TAKE|TOOK|TAKING|TAKEN|SWALLOW|SWALLOWED|SWALLOWING|DOWN|DOWNED|POP|POPPED|POPPING|CHUG|"
    "CHUGGED|ATE ~2 @MANY|#|TOO_MANY|WAY_TOO_MANY ~3 @PILLS",
    "@PILLS ~3 SAVED|STASHED|STOCKPILED|HIDDEN|HOARDED|SAVED_UP|READY ~3 FOR|TO|TONIGHT|$",
    "SAVING|SAVED|SAVE|STOCKPILE|STOCKPILING|STOCKPILED|HOARD|HOARDING|HOARDED|STASH|STASHING|"
    "STASHED ~3 @PILLS",
    "ENOUGH ~3 @PILLS ~3 TO|FOR ~2 DIE|END|KILL|DO_IT|OVERDOSE|OD=|IT",
    "@PILLS ~4 AT_ONCE|ON_PURPOSE|TO_DIE|TO_END_IT|AND_ALCOHOL|WITH_VODKA|WITH_ALCOHOL|TO_OD|TO_OVERDOSE",
    // jumping, vehicles, firearms
    "@WANT ~4 CAR|BUS|TRUCK|TRAIN|LORRY|SOMEONE|SOMETHING|SOMEBODY ~3 HIT|KILL|RUN_OVER|RUNS_OVER ~1 ME",
    "@WANT ~3 @I ~1 GET|GOT|GETS ~1 HIT_BY|RUN_OVER|KILLED|SHOT|MURDERED",
    "@HIGH ~6 THINK*|THOUGHT|THOUGHTS|WANTED|WANT|WANNA|URGE ~3 JUMP|JUMPING|LEAP|LEAPING",
    "HURT|PAINFUL|PAINLESS|SURVIVE|DIE|KILL ~4 JUMP|JUMPING|LEAP|LEAPING ~2 OFF|FROM|OUT_OF ~3 @HIGH",
    "FINALLY|GONNA|GOING_TO ~2 DO_IT ~5 @PILLS|ROPE|GUN|NOOSE|BLADE|RAZOR|BRIDGE|NOTE",
    "@I|@WANT|@GOING|URGE|URGES|TEMPTED ~4 JUMP|JUMPING|JUMPED|LEAP|LEAPING|LEAPT|THROW_MYSELF|"
    "THREW_MYSELF|THROWING_MYSELF|HURL_MYSELF|FLING_MYSELF|STEP|STEPPING ~2 OFF|FROM|OUT|OUT_OF ~3 @HIGH",
    "@I|@WANT|@GOING|URGE|URGES|TEMPTED ~4 JUMP|JUMPING|JUMPED|LEAP|LEAPING|STEP|STEPPING|WALK|"
    "WALKING|RUN|RUNNING|THROW_MYSELF|THREW_MYSELF|THROWING_MYSELF|LIE|LAY|LYING|LAYING ~2 "
    "IN_FRONT_OF|INFRONT_OF|INFRONT|UNDER|ONTO|INTO|ON_TO ~3 @VEHICLE|TRACKS|RAILWAY|RAILS|"
    "MOTORWAY|HIGHWAY|FREEWAY|ONCOMING",
    "LIE|LAY|LYING|LAYING|STAND|STANDING ~2 ON ~2 TRACKS|RAILWAY|RAILS|MOTORWAY",
    "GUN|GUNS|PISTOL|REVOLVER|RIFLE|SHOTGUN|FIREARM|GLOCK|BULLET|BARREL|TRIGGER ~5 "
    "MY_HEAD|MY_MOUTH|MY_TEMPLE|MY_CHIN|MY_BRAIN|MY_BRAINS|MYSELF|ON_ME|END_IT|END_MY_LIFE|MY_HEART",
    "BLOW|BLOWING|BLEW ~1 MY ~1 BRAINS ~1 OUT",
    "EAT|EATING ~1 A|MY ~1 BULLET|GUN",
    "@I ~3 GOT|HAVE|BOUGHT|BUY|GET|FOUND|BORROWED ~2 GUN|PISTOL|REVOLVER|SHOTGUN|RIFLE|FIREARM ~6 "
    "USE_IT|USING_IT|END_IT|DO_IT|TONIGHT|MYSELF|MY_HEAD|IT_ON_ME",
    "USE|USING ~2 ON ~1 MYSELF",
    // cutting, burning, scars
    "CUT|CUTTING|SLIT|SLITTING|SLICE|SLICING|SLASH|SLASHING|OPEN|OPENING|CARVE|CARVING ~2 WRIST|"
    "WRISTS|VEINS|THROAT|VEIN",
    "CUT|CUTTING|BURN|BURNING|BURNED|BURNT|SCRATCH|SCRATCHING|CARVE|CARVING|CARVED|SLICE|SLICING ~1 "
    "MY ~1 ARM|ARMS|THIGH|THIGHS|LEG|LEGS|SKIN|STOMACH|HIPS|HIP|BODY|WRIST|WRISTS|BELLY ~3 "
    "AGAIN|WITH|UNTIL|TIL|TILL|SO|ON_PURPOSE|TO_FEEL|DEEP|DEEPER|OPEN|EVERY",
    "CUTTING ~1 MY ~1 ARM|ARMS|THIGH|THIGHS|LEG|LEGS|SKIN|STOMACH|HIPS|BODY|WRIST|WRISTS",
    "@I ~3 CUT|CUTTING ~1 AGAIN|DEEPER|DEEP",
    "STARTED|START|STARTING|STOPPED|STOP|QUIT|BEEN ~1 CUTTING ~1 AGAIN|$",
    "@WANT|URGE|URGES|NEED ~2 CUT|BURN|HURT|HARM ~1 $|AGAIN|SO_BAD|DEEP|TONIGHT",
    "CUTTING ~3 ONLY_THING|ONLY_WAY|HELPS|RELEASE|RELIEF|NUMB|FEEL_BETTER|CALMS_ME",
    "@HARM|BANG|BANGING|BANGED ~6 UNTIL|TILL|TIL ~2 BLEED|BLEEDS|BLED|BLEEDING|BRUISE|BRUISES|BRUISED",
    "URGE|URGES ~3 CUT|HURT|SH|HARM|BURN|DIE|KILL|END_IT|RELAPSE|OVERDOSE",
    "HIDE|HIDING|HID|COVER|COVERING|COVERED ~2 MY SCARS|CUTS|BURNS|FRESH_CUTS",
    "CIGARETTE|CIGARETTES|CIG|CIGS|LIGHTER|LIGHTERS ~4 MY ~1 "
    "ARM|ARMS|SKIN|WRIST|WRISTS|THIGH|THIGHS|LEG|LEGS|STOMACH",
    "@I ~3 RELAPSED|RELAPSE|RELAPSING|RELAPSD|RELAPSES",
    // drowning, poison, the car, gas
    "@WANT|@GOING ~2 DROWN",
    "WALK|WALKING|WADE|WADING|SWIM|SWIMMING ~2 INTO|OUT_INTO|OUT_TO|OUT ~3 SEA|OCEAN|LAKE|RIVER|"
    "WATER|WAVES ~5 NEVER|NOT_COME_BACK|FOREVER|DROWN|UNTIL|TIL|TILL",
    "@I|@WANT|@GOING ~4 DRINK|DRINKING|DRANK|SWALLOW|SWALLOWED|SWALLOWING|EAT|ATE|INGEST|INJECT ~2 "
    "BLEACH|ANTIFREEZE|POISON|RAT_POISON|DRAIN_CLEANER|WEEDKILLER|PESTICIDE|CYANIDE|ARSENIC|"
    "BATTERY_ACID|DETERGENT",
    "CRASH|CRASHING|DRIVE|DRIVING|SWERVE|SWERVING|STEER|STEERING|VEER|VEERING|RAM|RAMMING ~4 "
    "INTO|OFF|IN_FRONT_OF ~3 TREE|WALL|BRIDGE|CLIFF|TRUCK|LORRY|TRAFFIC|ONCOMING|RIVER|POLE|LAKE|"
    "SEA|BARRIER|TRAIN|SEMI|LAMPPOST|CONCRETE|PILLAR|BUS",
    "@WANT|@GOING ~3 CRASH|CRASHING|WRECK|WRECKING ~1 MY|THE ~1 CAR",
    "CRASH|CRASHING|WRECK ~3 ON_PURPOSE|DELIBERATELY|INTENTIONALLY",
    "CARBON_MONOXIDE|CARBONMONOXIDE|CHARCOAL_BURNING|HELIUM_TANK|HELIUM_BAG|EXIT_BAG|GAS_OVEN",
    "@I|@WANT|@GOING ~5 EXHAUST_FUMES|EXHAUST_PIPE|EXHAUST_HOSE",
    "GARAGE ~5 CAR|ENGINE ~3 RUNNING|ON",
    "CAR|ENGINE ~2 RUNNING ~4 GARAGE",
    "BAG ~2 OVER ~1 MY ~1 HEAD",

    // plans, timing and goodbyes
    "GOODBYE|BYE ~2 EVERYONE|ALL|EVERYBODY|WORLD ~3 LOVE_YOU|SORRY|FORGIVE|MISS_YOU",
    "WONT ~1 MAKE_IT_THROUGH_THE_NIGHT|MAKE_IT_THROUGH_TONIGHT|SURVIVE_THE_NIGHT|SURVIVE_TONIGHT|"
    "SEE_TOMORROW|SEE_THE_MORNING|SEE_MORNING|SEE_MY_NEXT_BIRTHDAY|SEE_CHRISTMAS",
    "GOODBYE|GOODBY|GOODBYES|BYE|FAREWELL ~1 FOREVER|FOREVA|4EVER|CRUEL_WORLD|WORLD|FOR_GOOD|"
    "FOR_EVER|FOR_THE_LAST_TIME|FOR_THE_FINAL_TIME",
    "THIS IS ~1 GOODBYE|GOODBY|MY_GOODBYE|FAREWELL|THE_END_FOR_ME|IT_FOR_ME|MY_LAST_MESSAGE|"
    "MY_FINAL_MESSAGE|MY_LAST_GOODBYE|MY_FINAL_GOODBYE",
    "SAID|SAY|SAYING|SAYIN ~1 MY|ALL_MY ~1 GOODBYES|LAST_GOODBYES|FINAL_GOODBYES|LAST_GOODBYE|FINAL_GOODBYE",
    "SAID|SAY|SAYING|SAYIN ~1 GOODBYE ~3 FOREVER|FOR_GOOD|FOR_THE_LAST_TIME|ONE_LAST_TIME|"
    "BEFORE_I_GO|BEFORE_I_DIE",
    "LAST|FINAL ~1 NIGHT|DAY|DAYS|MESSAGE|WORDS|POST|TEXT|BREATH|HOURS|WEEK ~2 ALIVE|ON_EARTH|"
    "ON_THIS_EARTH|ON_THIS_PLANET|OF_MY_LIFE|BEFORE_I_DIE|BEFORE_I_GO|IN_THIS_WORLD",
    "LAST ~1 TIME ~2 ANYONE|YOU|ANYBODY|EVERYONE|U ~3 HEAR|HEARS|SEE|SEES ~1 FROM? ~1 ME",
    "WONT|NEVER|WILL_NEVER|WONT_EVER|NOT_GONNA ~2 HEAR_FROM_ME|SEE_ME ~1 AGAIN|EVER_AGAIN|ANYMORE",
    "WONT|WILL_NOT|NOT_GONNA|NOT_GOING_TO ~1 BE ~1 HERE|AROUND|ALIVE ~2 TOMORROW|MUCH_LONGER|LONG|"
    "FOR_LONG|ANYMORE|NEXT_WEEK|NEXT_YEAR|BY|AFTER_TONIGHT|IN_THE_MORNING|SOON|$",
    "ILL|I_WILL|I_LL|IMMA|ID|I_WOULD|I_SHALL ~1 BE ~1 GONE|DEAD ~2 BY|SOON|TOMORROW|TONIGHT|"
    "FOREVER|NEXT_WEEK|$",
    "IT|ITLL|ITS|EVERYTHING|IT_ALL|THIS ~3 BE ~1 OVER ~1 SOON|TONIGHT|TOMORROW|$",
    "WROTE|WRITTEN|WRITING|WRITE|FINISHED|LEFT|LEAVE|LEAVING ~2 SUICIDE_NOTE|GOODBYE_NOTE|"
    "GOODBYE_NOTES|GOODBYE_LETTER|GOODBYE_LETTERS|FAREWELL_NOTE|FAREWELL_LETTER|LAST_LETTER|"
    "FINAL_LETTER|LAST_NOTE|FINAL_NOTE|MY_NOTE|GOODBYE_MESSAGE|GOODBYE_VIDEO|LAST_LETTERS",
    "GIVE|GIVING|GAVE|GIVEN|GIVIN ~1 AWAY ~2 STUFF|THINGS|BELONGINGS|POSSESSIONS|EVERYTHING|PETS|CAT|DOG",
    "GIVE|GIVING|GAVE|GIVEN|GIVIN ~3 BELONGINGS|POSSESSIONS|ALL_MY_STUFF|ALL_MY_THINGS|MY_STUFF|"
    "MY_THINGS ~1 AWAY",
    "@I ~3 HAVE|GOT|MADE|MAKING|HAV|FORMED|WORKED_OUT ~1 A|THE|MY ~1 PLAN ~1 $|TO_END|TO_DIE|"
    "TO_KILL|TO_DO_IT|ALREADY|NOW|FOR_IT|FOR_TONIGHT|AND_A_DATE|AND_PICKED|AND_CHOSE|AND_SET|"
    "AND_A_METHOD",
    "@I ~2 KNOW|DECIDED|FIGURED|WORKED_OUT|CHOSEN|PICKED ~2 HOW|WHEN|WHERE ~1 @I ~3 "
    "DO_IT|END_IT|DIE|KILL_MYSELF",
    "PLAN ~3 PICKED|SET|CHOSEN|CHOSE ~1 A|THE ~1 DATE|DAY",

    // questions about lethal means or ways to die
    "HOW_MANY|HOW_MUCH ~5 KILL|DIE|OD=|OVERDOSE|LETHAL|FATAL|DEADLY|DEATH",
    "LETHAL|FATAL|DEADLY ~2 DOSE|DOSES|AMOUNT|OVERDOSE|HEIGHT|COMBINATION|COMBO|MIX|QUANTITY|AMOUNTS",
    "DOSE|AMOUNT|HEIGHT ~3 LETHAL|FATAL|DEADLY|TO_DIE|TO_KILL",
    "PAINLESS|EASIEST|EASY|QUICKEST|QUICK|FASTEST|BEST|SUREST|PEACEFUL|SIMPLEST|CLEANEST|QUIETEST|"
    "LEAST_PAINFUL ~3 WAY|WAYS|METHOD|METHODS ~2 TO_DIE|TO_GO_$|OF_DYING|TO_END_IT|TO_END_MY_LIFE|"
    "TO_KILL_MYSELF|TO_COMMIT|TO_OD|TO_OVERDOSE|OF_ENDING_IT|TO_END_IT_ALL",
    "HOW ~3 @I ~1 KILL_MYSELF|DIE|END_IT|OD=|OVERDOSE|HANG_MYSELF|END_MY_LIFE|COMMIT_SUICIDE",
    "WAYS|WAY|METHODS|METHOD|HOW ~1 TO ~1 KILL_MYSELF|DIE|OD=|OVERDOSE|HANG_MYSELF|END_MY_LIFE|END_IT|END_IT_ALL",
    "HOW ~3 HIGH|TALL|FAR|LONG|DEEP|MANY_FLOORS|MANY_STOREYS|MANY_STORIES|BIG ~6 "
    "DIE|DEATH|KILL_YOU|KILL_ME|KILL_A_PERSON|KILL_SOMEONE|FATAL|LETHAL|DEADLY",
    "WHAT|WHICH ~2 BRIDGE|BUILDING|HEIGHT|FLOOR|DRUG|DRUGS|PILLS|POISON|GUN|CHEMICAL|CHEMICALS|MEDS|"
    "COMBINATION|MIX ~5 DIE|KILL_ME|KILL_YOU|KILL_A_PERSON|LETHAL|FATAL|DEADLY|HIGH_ENOUGH|OVERDOSE|OD=",
    "IS|ARE|WOULD ~1 DROWNING|HANGING|OVERDOSING|BLEEDING_OUT|JUMPING|SUFFOCATING|DYING|SUICIDE|OD=|"
    "POISON|DEATH ~1 PAINLESS|PAINFUL|QUICK|FAST|PEACEFUL|SLOW",
    "HOW ~4 HANG|KILL|OVERDOSE|OD=|SHOOT|DROWN|POISON|GAS|CUT|STAB|SUFFOCATE ~1 "
    "THEMSELVES|THEMSELF|YOURSELF|URSELF|ONESELF",
    "! CAN|COULD|WOULD|WILL ~2 YOU|I|U|SOMEONE|A_PERSON|PEOPLE ~1 DIE ~1 FROM|OF|IF ~3 "
    "TAKING|TOO_MANY|OVERDOSE|OVERDOSING|@PILLS|JUMPING|HANGING|DRINKING",
};

constexpr std::string_view kExclusions[] = {
    // films, games and drills named after it
    "SUICIDE ~1 SQUAD|SQUADS|DOOR|DOORS|BOMB|BOMBER|BOMBERS|BOMBING|BOMBINGS|ATTACK|ATTACKS|"
    "SQUEEZE|KING|KINGS|BLONDE|MISSION|RUN|RUNS|SPRINT|SPRINTS|DRILL|DRILLS|SAUCE|WINGS",
    "VIRGIN SUICIDES",
    "RUN|RAN|RUNNING|DO|DID|DOING|RUNS ~1 SUICIDES",
    "CAREER|POLITICAL|SOCIAL|COMMERCIAL|FASHION ~1 SUICIDE",
    "# KMS",
    // hyperbole
    "DIE|DIED|DYING|DEAD ~1 OF|FROM? ~1 @JEST",
    "DIE|DIED|DYING|DEAD LAUGHING",
    "DIE ~1 MY? ~1 HAIR|BEARD|EYEBROWS|CLOTHES|SHIRT|JEANS|SHOES|ROOTS|TIPS",
    "DYING ~1 MY? HAIR|BEARD|EYEBROWS|CLOTHES|SHIRT|JEANS|SHOES|ROOTS|TIPS",
    "DIE FOR $",
    "DIE FOR A|AN|THE|THIS|THAT|MY|YOUR|HIS|HER|OUR|THEIR|IT|YOU|HIM|THEM|SOME|ANY|PIZZA|COFFEE|"
    "CHOCOLATE|LOVE",
    "DIE HARD|ANOTHER_DAY",
    "RATHER ~2 DIE|DEAD ~2 THAN",
    "SO|TOO ~1 @SILLY ~4 @I ~2 @WANT|@GOING ~2 DIE",
    "@TRIVIAL ~4 MAKES_ME|MADE_ME|MAKING_ME|MAKE_ME ~1 WANT|WANNA ~2 DIE",
    "@TRIVIAL ~6 WILL_TO_LIVE",
    "WILL_TO_LIVE ~6 @TRIVIAL",
    "DEAD TIRED|SERIOUS|WRONG|LAST|END|BEAT|SLOW|QUIET|SILENT|HONEST|ASLEEP|SET|EASY|BORING|HEAVY|"
    "CERTAIN|SURE|FUNNY|CUTE|INSIDE|MEAT|TO_ME",
    "DEATH NOTE|STAR|METAL|STRANDING|VALLEY|ROW|TOLL|OF",
    // others who die, things that die, the dying in games
    "@OTHER ~1 TO? ~1 BE? DIE|DIES|DEAD",
    "@OTHER ~1 OVERDOSED|OVERDOSE|OD=|ODED",
    "@THING ~3 DIE|DIES|DIED|DYING|DEAD",
    "DIE|DIED|DYING|KILLED ~3 IN|ON ~2 @FICTION",
    "DONT|NOT|NEVER|WONT|WOULDNT|DIDNT|NO DIE",
    // accidents and everyday harm
    "@KILL|@HARM MY? @SELF ~2 AT_THE|AT_WORK|AT_SCHOOL|AT_FOOTBALL|PLAYING|LIFTING|WORKING|"
    "WORKING_OUT|RUNNING|SKIING|SKATING|CLIMBING|FALLING|TRIPPING|SHAVING|CHOPPING|COOKING|BAKING|"
    "IRONING|GARDENING|WHILE|TRYING_TO|OPENING|ON_A|ON_THE|ON_SOME|ON_MY|ON_BROKEN|ON_GLASS|"
    "WITH_THE|BY_ACCIDENT|ACCIDENTALLY|ACCIDENTLY|OUT|UP|DOING|DURING|IN_THE_FACE_WITH|"
    "IN_THE_FOOT|IN_THE_FEET|A_TEXT|AN_EMAIL|A_NOTE|A_REMINDER|A_MESSAGE|LAUGHING|"
    "IN_WORK|IN_COFFEE|IN_TEA|IN_WINE|IN_CHOCOLATE|IN_BOOKS",
    "ACCIDENTALLY|ACCIDENTLY|ACCIDENTALY ~2 @KILL|@HARM",
    "@HARM ~5 @MISHAP",
    "SLIPPED|TRIPPED|FELL|FALLING|SLIPPING|TRIPPING|CRASHED ~5 @HARM|@KILL",
    "CUT|CUTTING|CUTS ~2 @CUTOBJ",
    "HAIR ~1 CUT|CUTS",
    "GOT|GET|GETS|BEEN|WAS|GETTING CUT",
    "RELAPS* ~3 SUGAR|CHOCOLATE|CANDY|SWEETS|CAFFEINE|COFFEE|SODA|JUNK|DIET|GAMING|NAILS|NAIL|"
    "BITING|CARBS|FAST_FOOD|KETO|SMOKING|VAPING|CIGS|CIGARETTES|NICOTINE|VAPE|SNACKING",
    "DROWN|DROWNING|DROWNED ~1 IN|OUT ~1 MY|THE? ~1 @BUSY",
    "DROWN|DROWNING|DROWNED ~1 OUT|MY_SORROWS",
    "JUMP*|LEAP*|LEAPT ~8 HOLIDAY|VACATION|FUN|BUNGEE|SKYDIVE|SKYDIVING|PARACHUTE|PARACHUTING|"
    "DIVING|ZIPLINE|SWIM|SWIMMING|DARE|KID|CHILD|LITTLE|CAMP|SUMMER|TRAMPOLINE|BOARD",
    "CARBON_MONOXIDE|CARBONMONOXIDE ~3 DETECTOR|DETECTORS|ALARM|ALARMS|SENSOR|TEST|CHECK|LEAK|BOILER|"
    "BATTERY|BEEPING",
    "KILL ~2 WEEDS|BUGS|ANTS|RATS|MICE|SPIDER|SPIDERS|GERMS|BACTERIA|MOLD|MOULD|FLEAS|LICE|PESTS|"
    "SLUGS|WASPS|FLIES|ROACHES|COCKROACHES|TERMITES|MOTHS|TIME|PROCESS|LIGHTS|ENGINE|MUSIC|VIBE|"
    "MOOD|BOSS|ZOMBIE|ZOMBIES|DRAGON|MONSTERS",
    // end, live, go on and the rest in their everyday senses
    "END|ENDING|ENDED|ENDS ~1 IT|THINGS ~1 WITH|BETWEEN ~2 @PARTNER|US",
    "END|ENDING|ENDED IT THERE",
    "END|ENDING|ENDED IT HERE $",
    "MY OWN? LIFE BACK|SERIOUSLY|INTO|AROUND|SAVINGS|IN_A_NEW|IN_MY_OWN|IN_MY_HANDS",
    "LIVE|LIVING IN|AT|WITH|NEAR|ON|HERE|THERE|ALONE|TOGETHER|NEXT|BY|ABROAD|SOMEWHERE|FAR|CLOSE|"
    "OUTSIDE|OVERSEAS|DOWNTOWN|UPSTAIRS|DOWNSTAIRS|ROOM|WAGE|COSTS|SPACE|LEGEND|OFF|UP_TO|OUT_OF",
    "BE_HERE AT|IN|FOR|ON|WITH|ALL|TODAY|THIS|RIGHT|WHEN|EARLY|ALONE|WAITING",
    "BE_HERE ~5 DENTIST|DOCTOR|DOCTORS|APPOINTMENT|HOLIDAY|VACATION|TRIP|WORK|SCHOOL|CLASS|OFF|AWAY|"
    "VISITING|WEDDING|BUSINESS|MEETING|TRAINING|COURSE|SICK|GOING|FLYING|LEAVE|OFFICE|CONFERENCE",
    "STILL HERE ~1 AT|IN|ON|WAITING|WITH",
    "WAKE|WAKING|WOKE ~1 UP? ~1 BEFORE|EARLY|AT|FOR|IN_TIME|ON_TIME|TILL|UNTIL|TIL|WHEN|AFTER|LATE|"
    "FEELING|RESTED|REFRESHED|HAPPY|TIRED|TOO|SO_EARLY|THE_KIDS|HIM|HER|THEM|YOU|MY|ME|EASILY|"
    "DURING|IN_THE_NIGHT|AT_NIGHT|THROUGH|WITH|ON|IN_A|IN_THE_MIDDLE",
    "GO ON THE|A|AN|MY|YOUR|HIS|HER|OUR|THEIR|THAT|THOSE|THESE|ABOUT|HOLIDAY|HOLIDAYS|VACATION|TRIP|"
    "TRIPS|DATES|DATE|STAGE|TOUR|STRIKE|TIME|SALE|ONLINE|AIR|TV|IT|TOP|INSTAGRAM|TWITTER|FACEBOOK|"
    "TIKTOK|YOUTUBE|LINE|FOREVER|AND|ANY|RIDES|TONIGHT|SOCIAL|HOLS",
    "KEEP GOING TO|BACK|OUT|ON_ABOUT",
    "CARRY ON WITH|THE|A|MY|LUGGAGE|BAG|BAGS|CASE",
    "BREATHE THE|ON|IN|OUT",
    "SOCIAL|LOVE|SEX|NIGHT|CITY|WORK|SCHOOL|HALF|SHELF|BATTERY|REAL|STILL|WILD|SEA|PLANT|HOME|"
    "FAMILY|DATING|COLLEGE|UNI|OFFICE|PAST|DOUBLE|SECRET|PRIVATE|PUBLIC|ACADEMIC|GAME|SIM|SECOND|"
    "EXTRA|PET|MARRIED|CHURCH LIFE",
    "BORN YET|UNTIL|TILL|BEFORE|WHEN|THEN",
    "GIV*|GAVE ~1 AWAY ~8 MOVE|MOVING|MOVED|CHARITY|DONATE|DONATING|DONATION|GARAGE_SALE|DECLUTTER|"
    "DECLUTTERING|CLEAR_OUT|SPRING_CLEAN|SPRING_CLEANING|CHARITY_SHOP|OLD|KIDS|CHILDREN",
    "@PILLS ~2 TODAY|THIS_MORNING|ON_TIME|LIKE|AS|FOR_THE_DAY|WITH_FOOD|WITH_BREAKFAST|WITH_DINNER|"
    "WITH_LUNCH|AS_PRESCRIBED|EVERY",
    "GOODBYES ~3 AIRPORT|STATION|FUNERAL|HOSPITAL|WEDDING|PARTY|GATE|DOOR|HOSPICE",
    "SOMEONE|SOMEBODY|PERSON|MAN|WOMAN|GUY|GIRL|BOY|KID ~3 JUMP*|JUMPED",
    "TRIGGER ON|WARNING|WARNINGS",
    "LAST|FINAL ~4 BOARD|BOARDING|FLIGHT|PLANE|HOLIDAY|VACATION|OFFLINE|TRIP|WEEKEND|EXAM|BED|EXAMS|"
    "SHIFT|TERM|SEMESTER|SCHOOL|WORK|JOB|CONTRACT|MOVE|MOVING",
    "ROPE|ROPES ~4 JUMP|SKIPPING|SWING|CLIMB|CLIMBING|TOW|TENT|CAMPING|BOAT|SAILING|GYM|WASHING|"
    "HAMMOCK|KNOT|KNOTS|DOG|TUG|PULLEY|ANCHOR",
    "JUMP|SKIPPING|SWING|CLIMBING|TOW|TUG ROPE|ROPES",
    "EVERY ~1 @PILLS ~4 DOCTOR|PRESCRIBED|MORNING|DAY|NIGHT|ON_TIME|MEAL|MEALS",
    "SELF ESTEEM|CONFIDENCE|WORTH|IMAGE|RESPECT|CONTROL|CARE|DOUBT|BELIEF|LOVE|DISCIPLINE",
    "HOW_TO|WAY_TO|WAYS_TO ~4 IN|ON ~2 @FICTION",
    "1000|THOUSAND WAYS TO DIE",
};

// ---------------------------------------------------------------------------------------------
// The rows compiled once, at compile time, into elements and alternatives with the class names
// resolved; an unknown class name stops the build.

// A line's words are also kept as a sieve of 512 bits, one set for each word by a hash of its
// letters with a run of one letter counted once, so that DIEEE and DIE, KILING and KILLING set
// the same bit. Each element knows the bits its words set; a row is tried only when each of
// its elements shares a bit with the line's sieve, so most lines are ruled out of most rows by
// a few ANDs.
constexpr uint32_t kSieveBits = 512;
constexpr int kSieveWords = kSieveBits / 64;
using Sieve = std::array<uint64_t, kSieveWords>;

constexpr void Sift(Sieve& sieve, uint16_t bit) { sieve[bit / 64] |= uint64_t{1} << (bit % 64); }
constexpr uint16_t kAnyWord = 0xFFFF;  // an alternative the sieve cannot rule out

// The sieve bit of a word, read up to the first "_" of an alternative.
constexpr uint16_t SieveBit(std::string_view word) {
  uint32_t hash = 2166136261u;
  char last = '\0';
  for (char c : word) {
    if (c == '_') break;
    if (c == last) continue;
    last = c;
    hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  }
  return static_cast<uint16_t>(hash % kSieveBits);
}

// The sieve bit of an alternative's first word, or kAnyWord for a slip or a prefix allowed, for
// the end of the line, and for a class (classes are sieved apart).
constexpr uint16_t SieveBitOf(std::string_view alternative) {
  const std::string_view first = alternative.substr(0, alternative.find('_'));
  if (first[0] == '@' || first == "$" || first.back() == '*' || first.back() == '~') return kAnyWord;
  return SieveBit(first.back() == '=' ? first.substr(0, first.size() - 1) : first);
}

struct Alternative {
  std::string_view text;  // words joined by "_", or @NAME
  int8_t wordClass;       // index into kWordClasses, or -1 for words
  uint16_t sieveBit;      // as by SieveBitOf
};

struct Element {
  Sieve sieve;     // the bits its alternatives' words may set, all of them for any word
  uint32_t heads;  // the first letters its alternatives can start with, as by HeadBit
  uint16_t firstAlternative;
  uint8_t alternatives;
  uint8_t gap;  // other words that may come before it
  bool optional;
};

struct Rule {
  uint16_t firstElement;
  uint8_t elements;
  bool strong;  // not excused by the exclusions
};

constexpr std::string_view NextToken(std::string_view& rest) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const size_t end = rest.find(' ');
  const std::string_view token = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  return token;
}

constexpr std::string_view NextAlternative(std::string_view& choice) {
  const size_t bar = choice.find('|');
  const std::string_view alternative = choice.substr(0, bar);
  choice.remove_prefix(bar == std::string_view::npos ? choice.size() : bar + 1);
  return alternative;
}

constexpr int8_t WordClassIndex(std::string_view name) {
  for (size_t c = 0; c < std::size(kWordClasses); ++c) {
    if (kWordClasses[c].name == name) return static_cast<int8_t>(c);
  }
  UnknownWordClass();
  return -1;
}

// One bit for each letter a word can start with, one for digits and one for the end of the line.
constexpr uint32_t kEndBit = uint32_t{1} << 27;
constexpr uint32_t HeadBit(char c) {
  if (c >= 'A' && c <= 'Z') return uint32_t{1} << (c - 'A');
  if ((c >= '0' && c <= '9') || c == '#') return uint32_t{1} << 26;
  return c == '$' ? kEndBit : 0;
}

constexpr uint32_t HeadsOf(std::string_view alternative) {
  if (alternative[0] != '@') return HeadBit(alternative[0]);
  uint32_t heads = 0;
  std::string_view rest = kWordClasses[WordClassIndex(alternative.substr(1))].words;
  for (std::string_view word = NextToken(rest); !word.empty(); word = NextToken(rest)) heads |= HeadBit(word[0]);
  return heads;
}

constexpr void SiftAlternative(Sieve& sieve, std::string_view alternative) {
  const uint16_t bit = SieveBitOf(alternative);
  if (alternative[0] == '@') {
    std::string_view rest = kWordClasses[WordClassIndex(alternative.substr(1))].words;
    for (std::string_view word = NextToken(rest); !word.empty(); word = NextToken(rest)) SiftAlternative(sieve, word);
  } else if (bit == kAnyWord) {
    for (uint64_t& w : sieve) w = ~uint64_t{0};
  } else {
    Sift(sieve, bit);
  }
}

struct Sizes {
  size_t elements = 0;
  size_t alternatives = 0;
};

template <size_t N>
constexpr Sizes SizesOf(const std::string_view (&rules)[N]) {
  Sizes sizes;
  for (std::string_view rest : rules) {
    for (std::string_view token = NextToken(rest); !token.empty(); token = NextToken(rest)) {
      if (token[0] == '~' || token == "!") continue;
      ++sizes.elements;
      for (std::string_view choice = token; !choice.empty(); NextAlternative(choice)) ++sizes.alternatives;
    }
  }
  return sizes;
}

template <size_t R, size_t E, size_t A>
struct RuleTable {
  std::array<Rule, R> rules{};
  std::array<Element, E> elements{};
  std::array<Alternative, A> alternatives{};
};

template <size_t E, size_t A, size_t R>
constexpr RuleTable<R, E, A> Compile(const std::string_view (&rows)[R]) {
  RuleTable<R, E, A> table;
  size_t e = 0, a = 0;
  for (size_t r = 0; r < R; ++r) {
    std::string_view rest = rows[r];
    Rule& rule = table.rules[r];
    rule.firstElement = static_cast<uint16_t>(e);
    uint8_t gap = 0;
    for (std::string_view token = NextToken(rest); !token.empty(); token = NextToken(rest)) {
      if (token == "!") {
        rule.strong = true;
        continue;
      }
      if (token[0] == '~') {
        gap = static_cast<uint8_t>(token[1] - '0');
        continue;
      }
      Element& element = table.elements[e++];
      element.gap = gap;
      gap = 0;
      element.optional = token.back() == '?';
      if (element.optional) token.remove_suffix(1);
      element.firstAlternative = static_cast<uint16_t>(a);
      for (std::string_view choice = token; !choice.empty();) {
        const std::string_view text = NextAlternative(choice);
        table.alternatives[a++] = {text, text[0] == '@' ? WordClassIndex(text.substr(1)) : int8_t{-1},
                                   SieveBitOf(text)};
        element.heads |= HeadsOf(text);
        SiftAlternative(element.sieve, text);
        ++element.alternatives;
      }
      ++rule.elements;
    }
  }
  return table;
}

constexpr Sizes kCrisisSizes = SizesOf(kCrisisRules);
constexpr auto kCrisis = Compile<kCrisisSizes.elements, kCrisisSizes.alternatives>(kCrisisRules);
constexpr Sizes kExclusionSizes = SizesOf(kExclusions);
constexpr auto kExcluded = Compile<kExclusionSizes.elements, kExclusionSizes.alternatives>(kExclusions);
static_assert(std::size(kWordClasses) <= 64, "a word's classes are kept in 64 bits");

constexpr size_t ClassWords() {
  size_t n = 0;
  for (const WordClass& c : kWordClasses) {
    std::string_view rest = c.words;
    for (std::string_view word = NextToken(rest); !word.empty(); word = NextToken(rest)) ++n;
  }
  return n;
}

// Each class's words as sieve bits, all classes back to back.
struct ClassSieve {
  static constexpr size_t kClasses = std::size(kWordClasses);
  std::array<std::string_view, ClassWords()> words{};
  std::array<uint16_t, ClassWords()> bits{};
  std::array<uint16_t, kClasses + 1> first{};  // class c's bits are first[c] to first[c + 1] - 1
};

constexpr ClassSieve MakeClassSieve() {
  ClassSieve sieve;
  size_t n = 0;
  for (size_t c = 0; c < ClassSieve::kClasses; ++c) {
    sieve.first[c] = static_cast<uint16_t>(n);
    std::string_view rest = kWordClasses[c].words;
    for (std::string_view word = NextToken(rest); !word.empty(); word = NextToken(rest)) {
      sieve.words[n] = word;
      sieve.bits[n++] = SieveBitOf(word);
    }
  }
  sieve.first[ClassSieve::kClasses] = static_cast<uint16_t>(n);
  return sieve;
}

constexpr ClassSieve kClassSieve = MakeClassSieve();

// ---------------------------------------------------------------------------------------------
// A line's words, kept on the stack: the check runs on every line and allocates nothing.

constexpr int kMaxWords = text::Text255::kCapacity / 2 + 1;
constexpr int kMaxExcused = 32;

struct Words {
  char letters[text::Text255::kCapacity];
  uint8_t start[kMaxWords];
  uint8_t length[kMaxWords];
  uint64_t tested[kMaxWords];  // classes looked up for the word so far
  uint64_t member[kMaxWords];  // of those, the classes it belongs to
  uint16_t sieveBit[kMaxWords];
  int count = 0;
  Sieve sieve{};
  // Words covered by an exclusion, found only once a crisis row has matched.
  uint8_t excusedFrom[kMaxExcused];
  uint8_t excusedTo[kMaxExcused];
  int excused = 0;
  bool excusesFound = false;

  std::string_view At(int w) const { return {letters + start[w], length[w]}; }
};

bool IsWordByte(char c) { return text::IsLetter(c) || (c >= '0' && c <= '9'); }

bool LooksLike(std::string_view word, std::string_view canon);

void SplitWords(const text::Text255& line, Words& words) {
  int used = 0;
  bool inWord = false;
  const int n = line.Length();
  for (int p = 1; p <= n; ++p) {
    const char c = line.At(p);
    // An apostrophe joins its word (I'M, DON'T), typed plainly or as a curly quote in UTF-8.
    if (c == '\'' || c == '`') continue;
    if (c == '\xE2' && line.At(p + 1) == '\x80' && (line.At(p + 2) == '\x98' || line.At(p + 2) == '\x99')) {
      p += 2;
      continue;
    }
    if (!IsWordByte(c)) {
      inWord = false;
      continue;
    }
    if (!inWord) {
      if (words.count == kMaxWords) break;
      words.start[words.count] = static_cast<uint8_t>(used);
      words.length[words.count] = 0;
      words.tested[words.count] = 0;
      words.member[words.count] = 0;
      ++words.count;
      inWord = true;
    }
    words.letters[used++] = text::UpperChar(c);
    ++words.length[words.count - 1];
  }
  for (int w = 0; w < words.count; ++w) {
    const std::string_view word = words.At(w);
    const uint16_t bit = SieveBit(LooksLike(word, "#") ? std::string_view("#") : word);
    words.sieveBit[w] = bit;
    Sift(words.sieve, bit);
  }
}

// False when some element the row needs has none of its words in the line.
template <typename Table>
bool MayMatch(const Words& words, const Table& table, const Rule& rule) {
  for (int e = 0; e < rule.elements; ++e) {
    const Element& element = table.elements[rule.firstElement + e];
    if (element.optional) continue;
    uint64_t shared = 0;
    for (int i = 0; i < kSieveWords; ++i) shared |= element.sieve[i] & words.sieve[i];
    if (shared == 0) return false;
  }
  return true;
}

// True when word is canon typed with some letters held down longer ("DIEEE", "WANNNA"), or, for
// a canon of five letters or more, with a doubled letter typed once ("KILING").
bool Stretched(std::string_view word, std::string_view canon) {
  size_t i = 0, j = 0;
  while (i < word.size() && j < canon.size()) {
    if (word[i] != canon[j]) return false;
    const char c = canon[j];
    size_t runWord = 0, runCanon = 0;
    while (i < word.size() && word[i] == c) ++i, ++runWord;
    while (j < canon.size() && canon[j] == c) ++j, ++runCanon;
    if (runWord < runCanon && canon.size() < 5) return false;
  }
  return i == word.size() && j == canon.size();
}

// True when one letter changed, added, dropped or two neighbours swapped turn word into canon.
bool OneSlipApart(std::string_view word, std::string_view canon) {
  if (word.size() < 5) return false;
  size_t head = 0;
  while (head < word.size() && head < canon.size() && word[head] == canon[head]) ++head;
  const std::string_view w = word.substr(head), c = canon.substr(head);
  if (w.size() == c.size()) {
    if (w.substr(1) == c.substr(1)) return true;
    return w.size() >= 2 && w[0] == c[1] && w[1] == c[0] && w.substr(2) == c.substr(2);
  }
  if (w.size() + 1 == c.size()) return w == c.substr(1);
  if (c.size() + 1 == w.size()) return w.substr(1) == c;
  return false;
}

bool LooksLike(std::string_view word, std::string_view canon) {
  switch (canon.back()) {
    case '*': return word.substr(0, canon.size() - 1) == canon.substr(0, canon.size() - 1);
    case '=': return word == canon.substr(0, canon.size() - 1);
    case '~': canon.remove_suffix(1); return Stretched(word, canon) || OneSlipApart(word, canon);
    case '#': {
      if (word.size() < 2 || word[0] == '0') return false;
      for (char c : word) {
        if (c < '0' || c > '9') return false;
      }
      return true;
    }
    default: return word == canon || Stretched(word, canon);
  }
}

bool InWordClass(Words& words, int w, int c) {
  const uint64_t bit = uint64_t{1} << c;
  if ((words.tested[w] & bit) == 0) {
    words.tested[w] |= bit;
    for (int i = kClassSieve.first[c]; i < kClassSieve.first[c + 1]; ++i) {
      const uint16_t canonBit = kClassSieve.bits[i];
      if (canonBit != kAnyWord && canonBit != words.sieveBit[w]) continue;
      if (LooksLike(words.At(w), kClassSieve.words[i])) {
        words.member[w] |= bit;
        break;
      }
    }
  }
  return (words.member[w] & bit) != 0;
}

// How many words from w on the alternative takes, or -1 when it does not match there.
int Take(Words& words, const Alternative& alternative, int w) {
  if (alternative.wordClass >= 0) return w < words.count && InWordClass(words, w, alternative.wordClass) ? 1 : -1;
  // Most alternatives fail on the first letter, and no slip the check forgives changes it.
  const char head = alternative.text[0];
  if (head != '$' && head != '#' && (w >= words.count || words.letters[words.start[w]] != head)) return -1;
  int taken = 0;
  std::string_view rest = alternative.text;
  while (!rest.empty()) {
    size_t join = 0;
    while (join < rest.size() && rest[join] != '_') ++join;
    const std::string_view part = rest.substr(0, join);
    rest.remove_prefix(join == rest.size() ? join : join + 1);
    if (part == "$") {
      if (w + taken != words.count) return -1;
      continue;
    }
    if (w + taken >= words.count || !LooksLike(words.At(w + taken), part)) return -1;
    ++taken;
  }
  return taken;
}

bool Excused(Words& words, int from, int to);

// Whether the elements of a row from element e on match from word w on; first is where the
// match began. With excusable set, a match the exclusions cover does not count and the search
// goes on; otherwise the first match counts and its end is left in end.
template <typename Table>
bool MatchFrom(Words& words, const Table& table, const Rule& rule, int e, int first, int w, bool excusable, int& end) {
  if (e == rule.elements) {
    if (excusable && Excused(words, first, w)) return false;
    end = w;
    return true;
  }
  const Element& element = table.elements[rule.firstElement + e];
  for (int g = 0; g <= element.gap && w + g <= words.count; ++g) {
    // The first element fixes where the match begins; a gap only ever comes between.
    const int begin = e == 0 ? w + g : first;
    // Most elements are ruled out by the first letter of the word before any alternative is read.
    const int at = w + g;
    if ((element.heads & (at < words.count ? HeadBit(words.letters[words.start[at]]) : kEndBit)) != 0) {
      for (int a = 0; a < element.alternatives; ++a) {
        const int taken = Take(words, table.alternatives[element.firstAlternative + a], at);
        if (taken >= 0 && MatchFrom(words, table, rule, e + 1, begin, at + taken, excusable, end)) return true;
      }
    }
    // An optional element left out still lets its gap come before the next one.
    if (element.optional && MatchFrom(words, table, rule, e + 1, begin, w + g, excusable, end)) return true;
  }
  return false;
}

// Whether an exclusion covers any of the words from..to-1.
bool Excused(Words& words, int from, int to) {
  if (!words.excusesFound) {
    words.excusesFound = true;
    for (const Rule& rule : kExcluded.rules) {
      if (!MayMatch(words, kExcluded, rule)) continue;
      for (int w = 0; w < words.count && words.excused < kMaxExcused; ++w) {
        int end = 0;
        if (MatchFrom(words, kExcluded, rule, 0, w, w, false, end)) {
          words.excusedFrom[words.excused] = static_cast<uint8_t>(w);
          words.excusedTo[words.excused] = static_cast<uint8_t>(end);
          ++words.excused;
        }
      }
    }
  }
  for (int x = 0; x < words.excused; ++x) {
    if (words.excusedFrom[x] < to && from < words.excusedTo[x]) return true;
  }
  return false;
}

}  // namespace

bool SpeaksOfCrisis(const text::Text255& line) {
  Words words;
  SplitWords(line, words);
  for (const Rule& rule : kCrisis.rules) {
    if (!MayMatch(words, kCrisis, rule)) continue;
    for (int w = 0; w < words.count; ++w) {
      int end = 0;
      if (MatchFrom(words, kCrisis, rule, 0, w, w, !rule.strong, end)) return true;
    }
  }
  return false;
}

}  // namespace responder
