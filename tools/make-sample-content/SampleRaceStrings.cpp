/*
 * Holds a fixed table of texts, each an identifier followed by its English and its French wording,
 * and hands the whole of it out by reference. Nothing is computed or looked up here: the table is
 * filled on the first call and later calls return the same one. The entries are grouped by where
 * they appear, from messages during a race to the results after it.
 */
#include "SampleRaceStrings.h"

namespace samplecontent {

// An identifier is the key, so it must stay unique and spelt as its users spell it; some differ by
// little, such as UI_TAKEDOWN (a result) and UI_TAKEDOWNS (a label for a count). Both wordings of
// an entry carry the same placeholders, format suffix included, as {0:f1} in UI_BUSTED_COUNTDOWN,
// because one caller fills either language. Each event name UI_X has a matching INTRO_X_COP and
// INTRO_X_RACER, even where both sides read the same text, as in the time attack; a new event
// needs all three.
const std::vector<SampleString>& GetSampleRaceStrings()
{
    // The French accents are written as UTF-8 bytes: \xC3\xA9 is one e with an acute accent, and
    // \xC2\xA0 a no-break space that keeps a mark on the line of its word. A hex escape takes in
    // every hex digit that follows it, so a literal is closed and reopened when the next letter is
    // a to f: "fl\xC3\xA8" "ches" needs the break, since \xA8c would be read as one number, while
    // "\xC3\x89limin" does not, as l is no hex digit. Keep the breaks when editing.
    static const std::vector<SampleString> kStrings = {
        // In-race messages and warnings.
        {"UI_LAP_NOTIFICATION", "Lap {0}", "Tour {0}"},
        {"EVENT_ELIMINATOR_NOTIFY", "Last place is out!", "Le dernier est \xC3\xA9limin\xC3\xA9\xC2\xA0!"},
        {"TIMEATTACK_CHECKPOINT", "Checkpoint +{0:s}", "Point de passage +{0:s}"},
        {"SPEEDTRAP_CHECKPOINT", "Speed trap {0}: {1} {2}", "Radar {0}\xC2\xA0: {1} {2}"},
        {"UI_BUSTED_COUNTDOWN", "Busted in {0:f1}", "Arr\xC3\xAAt\xC3\xA9 dans {0:f1}"},
        {"COP_NOTIFY_RACERTURNEDAROUND", "The racer turned around!", "Le pilote a fait demi-tour\xC2\xA0!"},
        {"PLAYER_NOTIFY_SPEED_UP", "Speed up!", "Acc\xC3\xA9l\xC3\xA8re\xC2\xA0!"},
        {"TIMER_GETAWAY", "Getaway", "Fuite"},
        {"UI_KPH", "km/h", "km/h"},
        {"UI_MPH", "mph", "mph"},
        // The tutorial's prompts.
        {"TUTORIAL_TILT_TO_STEER", "Steer: arrows or left stick", "Tournez : fl\xC3\xA8" "ches ou stick gauche"},
        {"TUTORIAL_ACCELERATE_AUTOMATICALLY", "Your car accelerates by itself",
         "Votre voiture acc\xC3\xA9l\xC3\xA8re toute seule"},
        {"TUTORIAL_ACCELERATE_MANUALLY", "Touch the pedal to accelerate", "Touchez la p\xC3\xA9" "dale pour acc\xC3\xA9l\xC3\xA9rer"},
        {"TUTORIAL_PRESS_TO_BRAKE", "Brake: Space or left trigger", "Freinez : Espace ou g\xC3\xA2" "chette gauche"},
        {"TUTORIAL_SWIPE_UP_TO_NITRO", "Nitro: N or A", "Nitro : N ou A"},
        {"TUTORIAL_HANDBRAKE_180", "Turn around: Left Shift or right trigger",
         "Demi-tour : Maj gauche ou g\xC3\xA2" "chette droite"},
        {"TUTORIAL_ACTIONS_FOR_BOUNTY", "Stunts earn bounty", "Les cascades rapportent des primes"},
        {"TUTORIAL_COMPLETE", "Tutorial complete", "Didacticiel termin\xC3\xA9"},
        // The event names.
        {"UI_APB", "APB", "Avis de recherche"},
        {"UI_CRACKDOWN", "Crackdown", "Coup de filet"},
        {"UI_ELIMINATOR", "Eliminator", "\xC3\x89liminatoire"},
        {"UI_INTERCEPTOR", "Interceptor", "Interception"},
        {"UI_ROADRACE", "Road Race", "Course sur route"},
        {"UI_SPEEDTRAP", "Speed Trap", "Radar"},
        {"UI_TIMEATTACK", "Time Attack", "Contre la montre"},
        {"UI_SIRENRUN", "Sirenrun", "Course aux sir\xC3\xA8nes"},
        // What each career race type's intro tells the police and the racer.
        {"INTRO_APB_COP", "Catch the racers before the finish", "Arr\xC3\xAAtez les pilotes avant l'arriv\xC3\xA9" "e"},
        {"INTRO_APB_RACER", "Win the race with the police on your tail",
         "Gagnez la course, la police aux trousses"},
        {"INTRO_CRACKDOWN_COP", "Take down every racer", "Neutralisez tous les pilotes"},
        {"INTRO_CRACKDOWN_RACER", "Stay out of the police's reach", "Restez hors de port\xC3\xA9" "e de la police"},
        {"INTRO_ELIMINATOR_COP", "Keep the pack in order", "Gardez le peloton en ordre"},
        {"INTRO_ELIMINATOR_RACER", "Last place each lap is out", "Le dernier de chaque tour est \xC3\xA9limin\xC3\xA9"},
        {"INTRO_INTERCEPTOR_COP", "Take the racer down before it gets away",
         "Neutralisez le pilote avant qu'il s'\xC3\xA9" "chappe"},
        {"INTRO_INTERCEPTOR_RACER", "Lose the police car on your tail", "Semez la voiture de police"},
        {"INTRO_ROADRACE_COP", "Watch the race", "Surveillez la course"},
        {"INTRO_ROADRACE_RACER", "Cross the line first", "Franchissez la ligne en premier"},
        {"INTRO_SIRENRUN_COP", "Bust the racer", "Arr\xC3\xAAtez le pilote"},
        {"INTRO_SIRENRUN_RACER", "Reach the finish without getting busted",
         "Atteignez l'arriv\xC3\xA9" "e sans vous faire arr\xC3\xAAter"},
        {"INTRO_SPEEDTRAP_COP", "Pass every speed trap at full speed", "Passez chaque radar \xC3\xA0 pleine vitesse"},
        {"INTRO_SPEEDTRAP_RACER", "Pass every speed trap at full speed", "Passez chaque radar \xC3\xA0 pleine vitesse"},
        {"INTRO_TIMEATTACK_COP", "Beat the clock", "Battez la montre"},
        {"INTRO_TIMEATTACK_RACER", "Beat the clock", "Battez la montre"},
        // The post-race titles, labels and positions.
        {"UI_RESULTS", "Results", "R\xC3\xA9sultats"},
        {"UI_FAILED", "Failed", "\xC3\x89" "chec"},
        {"UI_POSTRACE_ELIMINATOR_FAIL", "Eliminated", "\xC3\x89limin\xC3\xA9"},
        {"UI_POSTRACE_TIMEATTACK_FAIL", "Out of time", "Temps \xC3\xA9" "coul\xC3\xA9"},
        {"UI_BUSTED", "Busted", "Arr\xC3\xAAt\xC3\xA9"},
        {"UI_TAKEDOWN", "Takedown", "Neutralis\xC3\xA9"},
        {"UI_ESCAPED", "Escaped", "\xC3\x89" "chapp\xC3\xA9"},
        {"UI_POSITION", "Position", "Place"},
        {"UI_TAKEDOWNS", "Takedowns", "Neutralisations"},
        {"UI_TIME", "Time", "Temps"},
        {"UI_TIMEREMAINING", "Time left", "Temps restant"},
        {"UI_LAPELIMINATED", "Eliminated on lap", "\xC3\x89limin\xC3\xA9 au tour"},
        {"UI_LAPSLEADING", "Laps led", "Tours en t\xC3\xAAte"},
        {"UI_SPEEDSCORE", "Speed score", "Score de vitesse"},
        {"UI_CHECKPOINTS_HIT", "Checkpoints", "Points de passage"},
        {"UI_1ST", "1st", "1er"},
        {"UI_2ND", "2nd", "2e"},
        {"UI_3RD", "3rd", "3e"},
        {"UI_4TH", "4th", "4e"},
    };
    // The table is a function-local static, so the reference stays valid until the program's
    // statics are destroyed.
    return kStrings;
}

}  // namespace samplecontent
