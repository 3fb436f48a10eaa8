/*
 * Supplies the HUD messages as one table of id, English text and French text, with the accented
 * letters written as UTF-8 bytes in hex escapes.
 */
#include "SampleDriverActionStrings.h"

namespace samplecontent {

const std::vector<SampleString>& GetSampleDriverActionStrings()
{
    // The table is built on the first call and shared by later ones, so the returned reference
    // stays valid between calls. A hex escape swallows every hex digit after it: in "gagn\xC3\xA9"
    // "e" the literal is split because \xA9e would be read as one escape. The same split is needed
    // before any digit or a letter from a to f.
    static const std::vector<SampleString> kStrings = {
        {"UNIVERSAL_ACTION_NEARMISS", "Near miss", "Fr\xC3\xB4lement"},
        {"UNIVERSAL_ACTION_NUDGE", "Nudge", "Coup de pare-chocs"},
        {"UNIVERSAL_ACTION_GRIND", "Grind", "Frottement"},
        {"UNIVERSAL_ACTION_DRIFT", "Drift", "D\xC3\xA9rapage"},
        {"UNIVERSAL_ACTION_NITRO", "Nitro", "Nitro"},
        {"UNIVERSAL_ACTION_CLEANDRIVING", "Clean driving", "Conduite propre"},
        {"UNIVERSAL_ACTION_HANDBRAKE180", "Handbrake 180", "Demi-tour au frein \xC3\xA0 main"},
        {"UNIVERSAL_ACTION_RACEPOSITION_UP", "Position up", "Place gagn\xC3\xA9" "e"},
        {"UNIVERSAL_ACTION_CHECKPOINT", "Checkpoint", "Point de passage"},
        {"UNIVERSAL_ACTION_WINEVENT", "Win", "Victoire"},
        {"RACER_ACTION_EVASION_STARTED", "Evasion", "\xC3\x89vasion"},
        {"RACER_ACTION_COPTAKEDOWN", "Cop takedown", "Flic neutralis\xC3\xA9"},
        {"COP_ACTION_PURSUIT_STARTED", "Pursuit", "Poursuite"},
        {"COP_ACTION_TAKEDOWN", "Takedown", "Neutralisation"},
        {"PU_PLAYER_HIT_ROADBLOCK_IN_OVERDRIVE", "Roadblock smashed", "Barrage enfonc\xC3\xA9"},
        {"PU_OPPONENT_HIT_BY_OILSLICK", "Oil slick hit", "Touch\xC3\xA9 par l'huile"},
        {"PU_OPPONENT_HIT_BY_JAMMER", "Jammer hit", "Brouill\xC3\xA9"},
        {"PU_OPPONENT_HIT_BY_ROADBLOCK", "Roadblock hit", "Arr\xC3\xAAt\xC3\xA9 au barrage"},
        {"PU_OPPONENT_HIT_BY_SPIKESTRIP", "Spike strip hit", "Herse touch\xC3\xA9" "e"},
        {"PU_OPPONENT_HIT_BY_EMP", "EMP hit", "Touch\xC3\xA9 par l'IEM"},
    };
    return kStrings;
}

}  // namespace samplecontent
