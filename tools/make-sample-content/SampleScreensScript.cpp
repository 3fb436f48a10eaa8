#include "SampleScreensScript.h"

namespace samplecontent {

const char kSampleScreensScriptPath[] = "scripts/sample_screens.script";

namespace {

// The start-up as the tutorial script's: the loading screen tapped (twice,
// for a slow machine) and the tutorial race driven by the game's
// autodrive. Once the race runs, the sample screen over it: a quarter of a
// second into its transition in (its panels half way in, half faded), once
// it is active; then its question (BTN_DIALOG): the confirmation dialog
// once it has faded in over the screen gone out, its green OK three tenths
// of a second after the tap (swollen to 1.1, its blink over), and the
// screen back once the dialog has closed. Then its NEXT button tapped and
// the second sample screen once that is active; its BTN_BAR fills the bar
// to three quarters, BTN_LANGUAGE switches the strings to French and,
// tapped again, back to English. The second screen is the widget page:
// once its list has slid in, the page as it stands; then the arrow box one
// item on, the slider box a step up, the radial menu spun on to its next
// item (a tap on the item above the centre) and the list dragged up 80
// points (a finger from (500, 600) to (500, 520) of the landscape screen,
// on the device's upright points), and the page again once the slider has
// eased there.
const char kScript[] =
    "# The engine's sample screens and the confirmation dialog over the\n"
    "# tutorial race: 1400 frames.\n"
    "frames 1400\n"
    "at 460 press 1 384 512\n"
    "at 462 release 1\n"
    "at 500 press 1 384 512\n"
    "at 502 release 1\n"
    "at 520 autodrive on\n"
    "at 800 screen 901\n"
    "at 815 snapshot screen_in\n"
    "at 840 wait screen 901 2\n"
    "at 840 snapshot screen\n"
    "at 841 tap SAMPLE_SCREEN_1/BTN_DIALOG\n"
    "at 910 wait screen 53 2\n"
    "at 910 snapshot dialog\n"
    "at 911 tap UI_CONFIRMATION/BTN_OK_GREEN\n"
    "at 929 snapshot dialog_press\n"
    "at 980 wait screen 901 2\n"
    "at 980 snapshot dialog_closed\n"
    "at 981 tap SAMPLE_SCREEN_1/BTN_NEXT\n"
    "at 1050 wait screen 902 2\n"
    "at 1050 snapshot screen_next\n"
    "at 1051 tap SAMPLE_SCREEN_2/BTN_BAR\n"
    "at 1056 snapshot screen_bar\n"
    "at 1057 tap SAMPLE_SCREEN_2/BTN_LANGUAGE\n"
    "at 1065 snapshot screen_french\n"
    "at 1066 tap SAMPLE_SCREEN_2/BTN_LANGUAGE\n"
    "at 1140 snapshot widgets\n"
    "at 1142 tap SAMPLE_SCREEN_2/ARROW_BOX/BTN_RIGHT\n"
    "at 1144 tap SAMPLE_SCREEN_2/SLIDER_BOX/BTN_PLUS\n"
    "at 1145 tap 852 215\n"
    "at 1146 press 1 168 500\n"
    "at 1147 move 1 178 500\n"
    "at 1148 move 1 188 500\n"
    "at 1149 move 1 198 500\n"
    "at 1150 move 1 208 500\n"
    "at 1151 move 1 218 500\n"
    "at 1152 move 1 228 500\n"
    "at 1153 move 1 238 500\n"
    "at 1154 move 1 248 500\n"
    "at 1155 release 1\n"
    "at 1180 snapshot widgets_used\n";

}  // namespace

std::string MakeSampleScreensScript()
{
    return std::string(kScript, sizeof kScript - 1);
}

}  // namespace samplecontent
