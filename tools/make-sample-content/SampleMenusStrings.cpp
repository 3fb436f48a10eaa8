/*
 * Holds the English and French texts of three notices: one for a device too full to save, and two,
 * police and racer, that offer a return to an unfinished event.
 */
#include "SampleMenusStrings.h"

namespace samplecontent {

// French sets a no-break space before ":" and "?".
const std::vector<SampleString>& GetSampleMenusStrings()
{
    // Built on the first call and kept, so the returned reference stays valid. Literals break
    // after \xA9 where an "e" follows, or the escape would swallow that letter.
    static const std::vector<SampleString> strings = {
        {"STRING_LOWMEMORYSAVE",
         "Your device is almost full: the game cannot save your progress. Free some space and start the game again.",
         "Votre appareil est presque plein\xC2\xA0: le jeu ne peut pas sauvegarder votre progression. "
         "Lib\xC3\xA9rez de l'espace et relancez le jeu."},
        {"UI_CONTINUE_PREVIOUS_EVENT_COP", "Your last pursuit was left unfinished. Go back to it?",
         "Votre derni\xC3\xA8re poursuite est rest\xC3\xA9" "e inachev\xC3\xA9" "e. Y retourner\xC2\xA0?"},
        {"UI_CONTINUE_PREVIOUS_EVENT_RACER", "Your last race was left unfinished. Go back to it?",
         "Votre derni\xC3\xA8re course est rest\xC3\xA9" "e inachev\xC3\xA9" "e. Y retourner\xC2\xA0?"},
    };
    return strings;
}

}  // namespace samplecontent
