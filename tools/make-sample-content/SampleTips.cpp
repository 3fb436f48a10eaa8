/*
 * Supplies the notification layout and the English and French wording that tutorial tips and
 * progress messages need. One function builds a text box over a dialog panel in the caller's
 * layout file and appends the finished layout to the caller's lists; the other hands out a
 * constant table in which each row holds a key, its English text and its French text. The two
 * share no state, so neither has to be called before the other. The layout names no key of the
 * table, and the table knows nothing of the layout, so the wording can change without touching the
 * box, provided it still fits there.
 */
#include "SampleTips.h"

#include "LayoutRecords.h"

namespace samplecontent {

// Works from the inside out: the text object is made first and given its attributes, then it goes
// with the background panel into the list of children from which the layout is made. The results
// land in two places, since the helpers all take the file to work on while the finished layout is
// also appended to lists.layouts. Both arguments are changed in place and nothing is returned.
// There is no check for an earlier call, so a second call with the same arguments appends a second
// layout of the same name; call it once for each pair of file and lists.
void AddSampleTipLayouts(LayoutFile& file, LayoutLists& lists)
{
    using layoutrecords::Boxed;
    using layoutrecords::Layout;
    using layoutrecords::Sub;
    // The object is kept in a variable because it is needed twice: the attribute calls below name
    // it as their target, and the layout takes it as a child. Taken as left, top, right and bottom
    // edges, the four numbers give a box 808 - 288 = 520 wide and 536 - 232 = 304 high. It has to
    // stay within the panel's rectangle below, so change the two together. A longer tip in either
    // language has to fit this same box, and the French wording is often the longer one.
    const sb::Object text = Boxed(file, L"MUTABLETEXT", L"CONFIRMATION", {288, 232, 808, 536});
    // Each call in the chain names the text object again, because the chain runs on the file and
    // not on the object; leave that argument in when adding an attribute. The font and the colour
    // are given by name, so renaming either where it is defined means changing it here too. The
    // alignment joins two flags with a bar in one string, centring the text across and down its
    // box, so a short tip sits in the middle and not in a corner. No wording is set here, only the
    // look.
    file.Text(text, L"font", L"SAMPLE_UI_LABEL")
        .Text(text, L"colorId", L"SAMPLE_UI_WHITE")
        .Text(text, L"align", L"HCENTER|VCENTER");
    // The children are listed with the panel first and the text second; keep the background ahead
    // of what is meant to stand on it. Read as edges, the panel runs from 192 to 832 across and
    // from 208 to 560 down, that is 640 by 352, with its centre at (512, 384). The text box then
    // lies inside it with margins of 288 - 192 = 96 on the left, 832 - 808 = 24 on the right, 232
    // - 208 = 24 above and 560 - 536 = 24 below. Because the left margin is the wider one, the
    // text is centred at 548 across, 36 to the right of the panel's centre.
    lists.layouts.push_back(Layout(file, L"UI_NOTIFICATION_FIRSTPLAY",
                                   {Sub(file, L"BG_TEXT", L"UI_DIALOG_PANEL", {192, 208, 832, 560}), text}));
}

// French sets a no-break space before ":" and "!".
const std::vector<SampleString>& GetSampleTipStrings()
{
    // Built on the first call and kept until the program ends; C++ guarantees one initialisation
    // even if threads race to it. Keys must stay byte for byte as they are, inner and trailing
    // spaces included. Accented letters are written as UTF-8 bytes: \xC3\xA9 is one letter in two
    // bytes. A hex escape swallows every hex digit after it, so a literal is closed and reopened
    // before a letter from a to f: \xA9" "cart is split, while \xA9loigne needs no split. Adjacent
    // literals join into one string; a comma between them would make two. \xC2\xA0 is the no-break
    // space, which keeps the punctuation off a new line.
    static const std::vector<SampleString> strings = {
        {"COP_TUTORIAL_EMP_01", "Police EMP (1): Lock on to a racer ahead and fire the EMP to stall them.", "IEM de la police (1)\xC2\xA0: Verrouillez un pilote devant vous et tirez l'IEM pour le caler."},
        {"COP_TUTORIAL_EMP_02", "Police EMP (2): Lock on to a racer ahead and fire the EMP to stall them.", "IEM de la police (2)\xC2\xA0: Verrouillez un pilote devant vous et tirez l'IEM pour le caler."},
        {"COP_TUTORIAL_EMP_03", "Police EMP (3): Lock on to a racer ahead and fire the EMP to stall them.", "IEM de la police (3)\xC2\xA0: Verrouillez un pilote devant vous et tirez l'IEM pour le caler."},
        {"COP_TUTORIAL_JAMMER_01", "Police jammer (1): The jammer blinds the racers' gadgets around you.", "Brouilleur de la police (1)\xC2\xA0: Le brouilleur aveugle les gadgets des pilotes autour de vous."},
        {"COP_TUTORIAL_JAMMER_02", "Police jammer (2): The jammer blinds the racers' gadgets around you.", "Brouilleur de la police (2)\xC2\xA0: Le brouilleur aveugle les gadgets des pilotes autour de vous."},
        {"COP_TUTORIAL_JAMMER_03", "Police jammer (3): The jammer blinds the racers' gadgets around you.", "Brouilleur de la police (3)\xC2\xA0: Le brouilleur aveugle les gadgets des pilotes autour de vous."},
        {"COP_TUTORIAL_JAMMER_04", "Police jammer (4): The jammer blinds the racers' gadgets around you.", "Brouilleur de la police (4)\xC2\xA0: Le brouilleur aveugle les gadgets des pilotes autour de vous."},
        {"COP_TUTORIAL_OILSLICK_01", "Police oil slick (1): Drop oil behind you and the racers on your tail spin out.", "Nappe d'huile de la police (1)\xC2\xA0: L\xC3\xA2" "chez de l'huile derri\xC3\xA8re vous et vos poursuivants d\xC3\xA9rapent."},
        {"COP_TUTORIAL_OILSLICK_02", "Police oil slick (2): Drop oil behind you and the racers on your tail spin out.", "Nappe d'huile de la police (2)\xC2\xA0: L\xC3\xA2" "chez de l'huile derri\xC3\xA8re vous et vos poursuivants d\xC3\xA9rapent."},
        {"COP_TUTORIAL_OVERDRIVE_01", "Police overdrive (1): Overdrive gives a burst of speed to close the gap.", "Surr\xC3\xA9gime de la police (1)\xC2\xA0: Le surr\xC3\xA9gime donne un coup de vitesse pour rattraper l'\xC3\xA9" "cart."},
        {"COP_TUTORIAL_ROADBLOCK_01", "Roadblock (1): Call a roadblock ahead of the racers.", "Barrage (1)\xC2\xA0: Demandez un barrage devant les pilotes."},
        {"COP_TUTORIAL_SPIKESTRIP_01", "Police spike strip (1): Lay a spike strip in the racers' path.", "Herse de la police (1)\xC2\xA0: Posez une herse sur la route des pilotes."},
        {"COP_TUTORIAL_SPIKESTRIP_02", "Police spike strip (2): Lay a spike strip in the racers' path.", "Herse de la police (2)\xC2\xA0: Posez une herse sur la route des pilotes."},
        {"COP_TUTORIAL_SPIKESTRIP_03", "Police spike strip (3): Lay a spike strip in the racers' path.", "Herse de la police (3)\xC2\xA0: Posez une herse sur la route des pilotes."},
        {"COP_TUTORIAL_SPIKESTRIP_04", "Police spike strip (4): Lay a spike strip in the racers' path.", "Herse de la police (4)\xC2\xA0: Posez une herse sur la route des pilotes."},
        {"COP_TUTORIAL_STEP_01", "Police training (1): Ram the racers to wreck them before they get away.", "Formation de la police (1)\xC2\xA0: Percutez les pilotes pour les arr\xC3\xAAter avant qu'ils ne s'\xC3\xA9" "chappent."},
        {"COP_TUTORIAL_STEP_02", "Police training (2): Ram the racers to wreck them before they get away.", "Formation de la police (2)\xC2\xA0: Percutez les pilotes pour les arr\xC3\xAAter avant qu'ils ne s'\xC3\xA9" "chappent."},
        {"COP_TUTORIAL_STEP_03", "Police training (3): Ram the racers to wreck them before they get away.", "Formation de la police (3)\xC2\xA0: Percutez les pilotes pour les arr\xC3\xAAter avant qu'ils ne s'\xC3\xA9" "chappent."},
        {"COP_TUTORIAL_STEP_04", "Police training (4): Ram the racers to wreck them before they get away.", "Formation de la police (4)\xC2\xA0: Percutez les pilotes pour les arr\xC3\xAAter avant qu'ils ne s'\xC3\xA9" "chappent."},
        {"COP_TUTORIAL_STEP_05", "Police training (5): Ram the racers to wreck them before they get away.", "Formation de la police (5)\xC2\xA0: Percutez les pilotes pour les arr\xC3\xAAter avant qu'ils ne s'\xC3\xA9" "chappent."},
        {"COP_TUTORIAL_STEP_06", "Police training (6): Ram the racers to wreck them before they get away.", "Formation de la police (6)\xC2\xA0: Percutez les pilotes pour les arr\xC3\xAAter avant qu'ils ne s'\xC3\xA9" "chappent."},
        {"COP_TUTORIAL_STEP_ESCAPE", "Police training: A racer who gets far enough away escapes.", "Formation de la police\xC2\xA0: Un pilote qui s'\xC3\xA9loigne assez s'\xC3\xA9" "chappe."},
        {"RACER_TUTORIAL_EMP_01", "Racer EMP (1): Fire the EMP at the car ahead to slow it down.", "IEM du pilote (1)\xC2\xA0: Tirez l'IEM sur la voiture devant vous pour la ralentir."},
        {"RACER_TUTORIAL_EMP_02", "Racer EMP (2): Fire the EMP at the car ahead to slow it down.", "IEM du pilote (2)\xC2\xA0: Tirez l'IEM sur la voiture devant vous pour la ralentir."},
        {"RACER_TUTORIAL_EMP_03", "Racer EMP (3): Fire the EMP at the car ahead to slow it down.", "IEM du pilote (3)\xC2\xA0: Tirez l'IEM sur la voiture devant vous pour la ralentir."},
        {"RACER_TUTORIAL_EMP_04", "Racer EMP (4): Fire the EMP at the car ahead to slow it down.", "IEM du pilote (4)\xC2\xA0: Tirez l'IEM sur la voiture devant vous pour la ralentir."},
        {"RACER_TUTORIAL_EMP_05", "Racer EMP (5): Fire the EMP at the car ahead to slow it down.", "IEM du pilote (5)\xC2\xA0: Tirez l'IEM sur la voiture devant vous pour la ralentir."},
        {"RACER_TUTORIAL_JAMMER_01", "Racer jammer (1): The jammer stops the police locking on to you.", "Brouilleur du pilote (1)\xC2\xA0: Le brouilleur emp\xC3\xAA" "che la police de vous verrouiller."},
        {"RACER_TUTORIAL_JAMMER_02", "Racer jammer (2): The jammer stops the police locking on to you.", "Brouilleur du pilote (2)\xC2\xA0: Le brouilleur emp\xC3\xAA" "che la police de vous verrouiller."},
        {"RACER_TUTORIAL_JAMMER_03", "Racer jammer (3): The jammer stops the police locking on to you.", "Brouilleur du pilote (3)\xC2\xA0: Le brouilleur emp\xC3\xAA" "che la police de vous verrouiller."},
        {"RACER_TUTORIAL_OILSLICK_01", "Racer oil slick (1): Oil behind you sends the police into a spin.", "Nappe d'huile du pilote (1)\xC2\xA0: L'huile derri\xC3\xA8re vous fait d\xC3\xA9raper la police."},
        {"RACER_TUTORIAL_OILSLICK_02", "Racer oil slick (2): Oil behind you sends the police into a spin.", "Nappe d'huile du pilote (2)\xC2\xA0: L'huile derri\xC3\xA8re vous fait d\xC3\xA9raper la police."},
        {"RACER_TUTORIAL_OILSLICK_03", "Racer oil slick (3): Oil behind you sends the police into a spin.", "Nappe d'huile du pilote (3)\xC2\xA0: L'huile derri\xC3\xA8re vous fait d\xC3\xA9raper la police."},
        {"RACER_TUTORIAL_ROADBLOCK_01 ", "Roadblocks (1): Look for the gap in a roadblock and go through it.", "Barrages (1)\xC2\xA0: Cherchez l'ouverture d'un barrage et passez-y."},
        {"RACER_TUTORIAL_ROADBLOCK_02", "Roadblocks (2): Look for the gap in a roadblock and go through it.", "Barrages (2)\xC2\xA0: Cherchez l'ouverture d'un barrage et passez-y."},
        {"RACER_TUTORIAL_OVERDRIVE_01", "Racer overdrive (1): Overdrive pulls you away from the pack.", "Surr\xC3\xA9gime du pilote (1)\xC2\xA0: Le surr\xC3\xA9gime vous d\xC3\xA9tache du peloton."},
        {"RACER_TUTORIAL_SPIKESTRIP_01", "Racer spike strip (1): Drop spikes to stop the police behind you.", "Herse du pilote (1)\xC2\xA0: L\xC3\xA2" "chez une herse pour arr\xC3\xAAter la police derri\xC3\xA8re vous."},
        {"RACER_TUTORIAL_STEP_01", "Racer training (1): Steer with the arrows or the left stick and stay ahead of the police.", "Formation du pilote (1)\xC2\xA0: Tournez avec les fl\xC3\xA8" "ches ou le stick gauche et gardez la police derri\xC3\xA8re vous."},
        {"RACER_TUTORIAL_STEP_02", "Racer training (2): Steer with the arrows or the left stick and stay ahead of the police.", "Formation du pilote (2)\xC2\xA0: Tournez avec les fl\xC3\xA8" "ches ou le stick gauche et gardez la police derri\xC3\xA8re vous."},
        {"RACER_TUTORIAL_STEP_03", "Racer training (3): Steer with the arrows or the left stick and stay ahead of the police.", "Formation du pilote (3)\xC2\xA0: Tournez avec les fl\xC3\xA8" "ches ou le stick gauche et gardez la police derri\xC3\xA8re vous."},
        {"RACER_TUTORIAL_STEP_04", "Racer training (4): Steer with the arrows or the left stick and stay ahead of the police.", "Formation du pilote (4)\xC2\xA0: Tournez avec les fl\xC3\xA8" "ches ou le stick gauche et gardez la police derri\xC3\xA8re vous."},
        {"RACER_TUTORIAL_STEP_05", "Racer training (5): Steer with the arrows or the left stick and stay ahead of the police.", "Formation du pilote (5)\xC2\xA0: Tournez avec les fl\xC3\xA8" "ches ou le stick gauche et gardez la police derri\xC3\xA8re vous."},
        {"TUTORIAL_CHOOSECAREER_03", "Choose your side: chase as the police or run as a racer.", "Choisissez votre camp\xC2\xA0: poursuivez avec la police ou fuyez en pilote."},
        {"TUTORIAL_ACHIEVEMENTS", "Achievements reward your skills in both careers.", "Les succ\xC3\xA8s r\xC3\xA9" "compensent votre talent dans les deux carri\xC3\xA8res."},
        {"TUTORIAL_CAR SELECT_COP", "Pick the car for the next event.", "Choisissez la voiture de la prochaine \xC3\xA9preuve."},
        {"TUTORIAL_CAR SELECT_FREEVIEW_ALT", "Drag the car to look at it from every side.", "Faites glisser la voiture pour la voir sous tous les angles."},
        {"TUTORIAL_CAR CUSTOMIZE_RACER", "Racers can change the colour of their car.", "Les pilotes peuvent changer la couleur de leur voiture."},
        {"TUTORIAL_QUICKRACE", "A quick race is one event of your choice, outside the career.", "Une course rapide est une \xC3\xA9preuve de votre choix, hors carri\xC3\xA8re."},
        {"TUTORIAL_STATS", "Your statistics count every chase and race.", "Vos statistiques comptent chaque poursuite et chaque course."},
        {"TUTORIAL_TIER_SELECT_01", "Each career has four tiers of events.", "Chaque carri\xC3\xA8re compte quatre niveaux d'\xC3\xA9preuves."},
        {"TUTORIAL_TIER_SELECT_02", "Win stars to unlock the next tier.", "Gagnez des \xC3\xA9toiles pour d\xC3\xA9" "bloquer le niveau suivant."},
        {"TUTORIAL_TIER_LOCKED", "This tier is still locked: win more stars first.", "Ce niveau est encore verrouill\xC3\xA9\xC2\xA0: gagnez d'abord plus d'\xC3\xA9toiles."},
        {"TUTORIAL_EVENT_LOCKED", "Finish the events before this one to unlock it.", "Terminez les \xC3\xA9preuves pr\xC3\xA9" "c\xC3\xA9" "dentes pour d\xC3\xA9" "bloquer celle-ci."},
        {"TUTORIAL_EVENT_SELECT_01_02_COMBINED", "Tap an event on the map to see its details, then start it.", "Touchez une \xC3\xA9preuve sur la carte pour la voir, puis lancez-la."},
        {"TUTORIAL_MULTIPLAYER_01", "Race a friend on the same network.", "Affrontez un ami sur le m\xC3\xAAme r\xC3\xA9seau."},
        {"TUTORIAL_MULTIPLAYER_02", "One of you hosts the race, the other joins it.", "L'un de vous h\xC3\xA9" "berge la course, l'autre la rejoint."},
        {"TUTORIAL_EVENTRESULTS", "Your result earns bounty and stars.", "Votre r\xC3\xA9sultat rapporte une prime et des \xC3\xA9toiles."},
        {"TUTORIAL_FIRSTCAR_UNLOCKED", "You unlocked a new car!", "Vous avez d\xC3\xA9" "bloqu\xC3\xA9 une nouvelle voiture\xC2\xA0!"},
        {"TUTORIAL_FIRSTRANK_UNLOCKED", "You reached a new rank: more cars and events await.", "Vous avez atteint un nouveau grade\xC2\xA0: d'autres voitures et \xC3\xA9preuves vous attendent."},
        {"TUTORIAL_TIER2_UNLOCKED_COP", "Police tier 2 is open.", "Le niveau 2 de la police est ouvert."},
        {"TUTORIAL_TIER3_UNLOCKED_COP", "Police tier 3 is open.", "Le niveau 3 de la police est ouvert."},
        {"TUTORIAL_TIER4_UNLOCKED_COP", "Police tier 4 is open.", "Le niveau 4 de la police est ouvert."},
        {"TUTORIAL_TIER2_UNLOCKED_RACER", "Racer tier 2 is open.", "Le niveau 2 des pilotes est ouvert."},
        {"TUTORIAL_TIER3_UNLOCKED_RACER", "Racer tier 3 is open.", "Le niveau 3 des pilotes est ouvert."},
        {"TUTORIAL_TIER4_UNLOCKED_RACER", "Racer tier 4 is open: the last one.", "Le niveau 4 des pilotes est ouvert\xC2\xA0: le dernier."},
        {"TUTORIAL_RACER_RANK15_ACHIEVED_01", "You reached the top racer rank!", "Vous avez atteint le plus haut grade de pilote\xC2\xA0!"},
        {"TUTORIAL_RACER_RANK15_ACHIEVED_02", "Now try the police career.", "Essayez maintenant la carri\xC3\xA8re de la police."},
        {"TUTORIAL_COP_RANK15_ACHIEVED_01", "You reached the top police rank!", "Vous avez atteint le plus haut grade de la police\xC2\xA0!"},
        {"TUTORIAL_COP_RANK15_ACHIEVED_02", "Now try the racer career.", "Essayez maintenant la carri\xC3\xA8re de pilote."},
        {"TUTORIAL_POWERUP_EMPTY", "That gadget is empty.", "Ce gadget est vide."},
        {"TUTORIAL_POWERUPS_RECHARGE_01", "Gadget recharge (1): Gadgets fill up again as you drive.", "Recharge des gadgets (1)\xC2\xA0: Les gadgets se remplissent en roulant."},
        {"TUTORIAL_POWERUPS_RECHARGE_02", "Gadget recharge (2): Gadgets fill up again as you drive.", "Recharge des gadgets (2)\xC2\xA0: Les gadgets se remplissent en roulant."},
        {"TUTORIAL_POWERUPS_RECHARGE_03", "Gadget recharge (3): Gadgets fill up again as you drive.", "Recharge des gadgets (3)\xC2\xA0: Les gadgets se remplissent en roulant."},
        {"TUTORIAL_POWERUPS_RECHARGE_04", "Gadget recharge (4): Gadgets fill up again as you drive.", "Recharge des gadgets (4)\xC2\xA0: Les gadgets se remplissent en roulant."},
        {"TUTORIAL_RANKPROGRESS_ALT_01", "Bounty raises your rank.", "La prime fait monter votre grade."},
        {"TUTORIAL_RANKPROGRESS_ALT_02", "Each rank unlocks cars and events.", "Chaque grade d\xC3\xA9" "bloque des voitures et des \xC3\xA9preuves."},
        {"TUTORIAL_CRAQUEDOWN_01", "Crackdown (1): Wreck every racer before the time runs out.", "R\xC3\xA9pression (1)\xC2\xA0: Arr\xC3\xAAtez tous les pilotes avant la fin du temps."},
        {"TUTORIAL_CRAQUEDOWN_02", "Crackdown (2): Wreck every racer before the time runs out.", "R\xC3\xA9pression (2)\xC2\xA0: Arr\xC3\xAAtez tous les pilotes avant la fin du temps."},
        {"TUTORIAL_CRAQUEDOWN_03", "Crackdown (3): Wreck every racer before the time runs out.", "R\xC3\xA9pression (3)\xC2\xA0: Arr\xC3\xAAtez tous les pilotes avant la fin du temps."},
        {"TUTORIAL_APB_01", "All units (1): Every police car joins the chase.", "Toutes unit\xC3\xA9s (1)\xC2\xA0: Toutes les voitures de police rejoignent la poursuite."},
        {"TUTORIAL_APB_02", "All units (2): Every police car joins the chase.", "Toutes unit\xC3\xA9s (2)\xC2\xA0: Toutes les voitures de police rejoignent la poursuite."},
        {"TUTORIAL_COPTIMEATTACK_01", "Police time attack (1): Reach the checkpoints before the clock runs out.", "Contre-la-montre de la police (1)\xC2\xA0: Atteignez les points de passage avant la fin du chrono."},
        {"TUTORIAL_COPTIMEATTACK_02", "Police time attack (2): Reach the checkpoints before the clock runs out.", "Contre-la-montre de la police (2)\xC2\xA0: Atteignez les points de passage avant la fin du chrono."},
        {"TUTORIAL_ROADRACE_01", "Road race (1): Finish first to win.", "Course sur route (1)\xC2\xA0: Terminez premier pour gagner."},
        {"TUTORIAL_ROADRACE_02", "Road race (2): Finish first to win.", "Course sur route (2)\xC2\xA0: Terminez premier pour gagner."},
        {"TUTORIAL_SPEEDTRAP_01", "Speed trap (1): Pass the cameras as fast as you can.", "Radar (1)\xC2\xA0: Passez les radars le plus vite possible."},
        {"TUTORIAL_SPEEDTRAP_02", "Speed trap (2): Pass the cameras as fast as you can.", "Radar (2)\xC2\xA0: Passez les radars le plus vite possible."},
        {"TUTORIAL_SPEEDTRAP_03", "Speed trap (3): Pass the cameras as fast as you can.", "Radar (3)\xC2\xA0: Passez les radars le plus vite possible."},
        {"TUTORIAL_ELIMINATOR_01", "Eliminator (1): The last racer of each lap is out.", "\xC3\x89liminatoire (1)\xC2\xA0: Le dernier pilote de chaque tour est \xC3\xA9limin\xC3\xA9."},
        {"TUTORIAL_ELIMINATOR_02", "Eliminator (2): The last racer of each lap is out.", "\xC3\x89liminatoire (2)\xC2\xA0: Le dernier pilote de chaque tour est \xC3\xA9limin\xC3\xA9."},
        {"UI_ACHIEVEMENTS_UNLOCKED_COP_01", "Police achievements (1): Every police achievement is yours.", "Succ\xC3\xA8s de la police (1)\xC2\xA0: Tous les succ\xC3\xA8s de la police sont \xC3\xA0 vous."},
        {"UI_ACHIEVEMENTS_UNLOCKED_COP_02", "Police achievements (2): Every police achievement is yours.", "Succ\xC3\xA8s de la police (2)\xC2\xA0: Tous les succ\xC3\xA8s de la police sont \xC3\xA0 vous."},
        {"UI_ACHIEVEMENTS_UNLOCKED_RACER_01", "Racer achievements (1): Every racer achievement is yours.", "Succ\xC3\xA8s des pilotes (1)\xC2\xA0: Tous les succ\xC3\xA8s des pilotes sont \xC3\xA0 vous."},
        {"UI_ACHIEVEMENTS_UNLOCKED_RACER_02", "Racer achievements (2): Every racer achievement is yours.", "Succ\xC3\xA8s des pilotes (2)\xC2\xA0: Tous les succ\xC3\xA8s des pilotes sont \xC3\xA0 vous."},
        {"UI_ACHIEVEMENTS_UNLOCKED_ALL", "Every achievement is yours!", "Tous les succ\xC3\xA8s sont \xC3\xA0 vous\xC2\xA0!"},
        {"GEN_LOADING_TIP_12", "All events of this tier are rated: win more stars to open the next.", "Toutes les \xC3\xA9preuves de ce niveau sont not\xC3\xA9" "es\xC2\xA0: gagnez plus d'\xC3\xA9toiles pour ouvrir le suivant."},
        {"GEN_LOADING_TIP_47", "Gadgets recharge over time.", "Les gadgets se rechargent avec le temps."},
        {"UI_COP_INTRO", "Police career: stop the racers before they escape.", "Carri\xC3\xA8re de la police\xC2\xA0: arr\xC3\xAAtez les pilotes avant qu'ils ne s'\xC3\xA9" "chappent."},
        {"UI_RACER_INTRO", "Racer career: win the races and escape the police.", "Carri\xC3\xA8re de pilote\xC2\xA0: gagnez les courses et \xC3\xA9" "chappez \xC3\xA0 la police."},
        {"UI_RACER_COMPLETE", "Every racer event won with gold!", "Toutes les \xC3\xA9preuves de pilote gagn\xC3\xA9" "es avec l'or\xC2\xA0!"},
        {"UI_COP_COMPLETE", "Every police event won with gold!", "Toutes les \xC3\xA9preuves de la police gagn\xC3\xA9" "es avec l'or\xC2\xA0!"},
        {"UI_DUELNET_WELCOME_1", "Welcome to the friends service.", "Bienvenue dans le service des amis."},
        {"UI_DUELNET_WELCOME_2", "Compare your times with your friends'.", "Comparez vos temps avec ceux de vos amis."},
        {"UI_DUELNET_REWARD", "A bounty bonus for joining!", "Une prime pour votre inscription\xC2\xA0!"},
        {"TUTORIAL_TIER2_UNLOCKED", "Tier 2 is open.", "Le niveau 2 est ouvert."},
        {"TUTORIAL_TIER3_UNLOCKED", "Tier 3 is open.", "Le niveau 3 est ouvert."},
        {"TUTORIAL_TIER4_UNLOCKED", "Tier 4 is open: the last one.", "Le niveau 4 est ouvert\xC2\xA0: le dernier."},
    };
    // Returns a reference to the one shared table, so a call after the first copies nothing and
    // callers may keep the reference for as long as the program runs normally. It is const: a
    // caller who wants to add or reorder rows must take a copy. The rows come in the order written
    // above, which is by subject and not sorted by key, so a binary search would fail on it.
    // Nothing here checks for duplicate keys or empty texts; whoever adds a row has to make sure
    // that its key is new and that both languages are filled in, with English before French.
    return strings;
}

}  // namespace samplecontent
