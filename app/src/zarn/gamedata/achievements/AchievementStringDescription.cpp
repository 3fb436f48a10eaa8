/*
 * Turns an achievement, a career and a level into a title key, a finished description and a tint.
 * GetAchievementInfo takes the tint from the level, asks the sources for the requirement, picks
 * the row and career column in kRows, and lets Description build the text by the row's kind.
 * Distances, and speeds in mph, are rounded to steps of five before they go into the text. The
 * only mutable state is the installed set of sources, which the overload taking explicit sources
 * bypasses.
 */
#include "zarn/gamedata/achievements/AchievementStringDescription.h"

#include <cmath>
#include <string>

#include "qx/layout/text/Format.h"
#include "qx/layout/text/FormatOptions.h"
#include "qx/layout/text/TextManager.h"
#include "qx/log/Guard.h"
#include "zarn/gamedata/records/AchievementsLog.h"

namespace zarn {
namespace gamedata {
namespace achievements {

namespace {

// How a description is built.
enum class Kind {
    Requirement,   // a count: the plural key, or the singular one for exactly 1
    PlainText,     // the key's text as it is
    Stars,         // the level inside the key
    Bounty,        // the requirement as a bounty amount
    Speed,         // km/h, or mph
    CleanDriving,  // kilometres or miles from the clean-run count
    Distance,      // kilometres or miles from metres
};

// One career's keys. For stars, plural holds the pattern with "%d" and
// singular the one-star key. A null singular means the plural serves every
// requirement.
struct CareerKeys {
    // Handed to the caller as a key; unlike the description keys it is not looked up here.
    const wchar_t* title;
    Kind kind;
    const wchar_t* plural;
    const wchar_t* singular;
};

// Rows whose title is per career have a title only for the cop and racer
// careers; rows whose description is per career, likewise a description.
struct Row {
    // The two flags are independent: rows 2 to 5 have a title for each career but share one
    // description.
    bool titlePerCareer;
    bool descriptionPerCareer;
    CareerKeys cop;
    CareerKeys racer;
};

// Indexed directly by the identifier's value, so the rows must stay in the order of the
// enumeration. An empty racer column has null keys and is allowed only while both flags of its row
// are false. The racer columns of rows 2 to 5 likewise have null description keys, which are not
// read because those rows share the cop description.
constexpr Row kRows[AchievementID::Count] = {
    /* 0 */ {true, true, {L"ACHIEVEMENT_COPTUTORIAL", Kind::PlainText, L"ACHIEVEMENT_DESCRIPTION_TUTORIAL", nullptr},
             {L"RACER_ACHIEVEMENT_TAKEDOWN", Kind::Requirement, L"RACER_ACHIEVEMENT_TAKEDOWN_DESC_PLURAL",
              L"RACER_ACHIEVEMENT_TAKEDOWN_DESC_SINGLE"}},
    /* 1 */ {false, false, {L"ACHIEVEMENT_HIGHROLLER", Kind::Bounty, L"ACHIEVEMENT_DESCRIPTION_BOUNTY_PLURAL", nullptr},
             {}},
    /* 2 */ {true, false, {L"ACHIEVEMENT_COP_1STAR", Kind::Stars, L"ACHIEVEMENT_DESCRIPTION_%d_STARS_TIER1",
                           L"ACHIEVEMENT_DESCRIPTION_1_STAR_TIER1"},
             {L"ACHIEVEMENT_RACER_1STAR", Kind::Stars, nullptr, nullptr}},
    /* 3 */ {true, false, {L"ACHIEVEMENT_COP_2STAR", Kind::Stars, L"ACHIEVEMENT_DESCRIPTION_%d_STARS_TIER2",
                           L"ACHIEVEMENT_DESCRIPTION_1_STAR_TIER2"},
             {L"ACHIEVEMENT_RACER_2STAR", Kind::Stars, nullptr, nullptr}},
    /* 4 */ {true, false, {L"ACHIEVEMENT_COP_3STAR", Kind::Stars, L"ACHIEVEMENT_DESCRIPTION_%d_STARS_TIER3",
                           L"ACHIEVEMENT_DESCRIPTION_1_STAR_TIER3"},
             {L"ACHIEVEMENT_RACER_3STAR", Kind::Stars, nullptr, nullptr}},
    /* 5 */ {true, false, {L"ACHIEVEMENT_COP_TIER4", Kind::Stars, L"ACHIEVEMENT_DESCRIPTION_%d_STARS_TIER4",
                           L"ACHIEVEMENT_DESCRIPTION_1_STAR_TIER4"},
             {L"ACHIEVEMENT_RACER_TIER4", Kind::Stars, nullptr, nullptr}},
    /* 6 */ {true, true, {L"ACHIEVEMENT_COP_INTERCEPTOR", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_INTERCEPTOR_PLURAL",
                          L"ACHIEVEMENT_DESCRIPTION_INTERCEPTOR_1"},
             {L"ACHIEVEMENT_RACER_SIRENRUN", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_SIRENRUN_PLURAL",
              L"ACHIEVEMENT_DESCRIPTION_SIRENRUN_1STAR"}},
    /* 7 */ {true, true, {L"ACHIEVEMENT_COP_CRACKDOWN", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_CRACKDOWN_PLURAL",
                          L"ACHIEVEMENT_DESCRIPTION_CRACKDOWN_1"},
             {L"ACHIEVEMENT_RACER_ELIMINATOR", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_ELIMINATOR_PLURAL",
              L"ACHIEVEMENT_DESCRIPTION_ELIMINATOR_1"}},
    /* 8 */ {true, true, {L"ACHIEVEMENT_COP_APB", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_APB_PLURAL",
                          L"ACHIEVEMENT_DESCRIPTION_APB_1"},
             {L"ACHIEVEMENT_RACER_ROADRACE", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_ROAD_RACE_PLURAL",
              L"ACHIEVEMENT_DESCRIPTION_ROAD_RACE_1"}},
    /* 9 */ {true, true, {L"ACHIEVEMENT_COP_TIMEATTACK", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_TIME_ATTACK_PLURAL",
                          L"ACHIEVEMENT_DESCRIPTION_TIME_ATTACK_1"},
             {L"ACHIEVEMENT_RACER_SPEEDTRAP", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_SPEED_TRAP_PLURAL",
              L"ACHIEVEMENT_DESCRIPTION_SPEED_TRAP_1"}},
    /* 10 */ {true, true, {L"ACHIEVEMENT_INITTOWINIT", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_MP_PARTICIPATE_COP_PLURAL",
                           L"ACHIEVEMENT_DESCRIPTION_MP_PARTICIPATE_COP_1"},
              {L"ACHIEVEMENT_INITTOWINIT", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_MP_PARTICIPATE_RACER_PLURAL",
               L"ACHIEVEMENT_DESCRIPTION_MP_PARTICIPATE_RACER_1"}},
    /* 11 */ {true, true, {L"ACHIEVEMENT_VICTORYLAPS", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_MP_WIN_COP_PLURAL",
                           L"ACHIEVEMENT_DESCRIPTION_MP_WIN_COP_1"},
              {L"ACHIEVEMENT_VICTORYLAPS", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_MP_WIN_RACER_PLURAL",
               L"ACHIEVEMENT_DESCRIPTION_MP_WIN_RACER_1"}},
    /* 12 */ {true, true, {L"ACHIEVEMENT_COP_PORCUPINE", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_SPIKE_STRIP_PLURAL",
                           L"ACHIEVEMENT_DESCRIPTION_SPIKE_STRIP_1"},
              {L"ACHIEVEMENT_RACER_OILTYCOON", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_OIL_SLICK_PLURAL",
               L"ACHIEVEMENT_DESCRIPTION_OIL_SLICK_1"}},
    /* 13 */ {true, true, {L"ACHIEVEMENT_COP_BLOCKADE", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_ROADBLOCK_PLURAL",
                           L"ACHIEVEMENT_DESCRIPTION_ROADBLOCK_1"},
              {L"ACHIEVEMENT_RACER_OVERDRIVEOVERKILL", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_OVERDRIVE_PLURAL",
               L"ACHIEVEMENT_DESCRIPTION_OVERDRIVE_1"}},
    /* 14 */ {true, true, {L"ACHIEVEMENT_COP_EMPWNAGE", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_EMP_PLURAL",
                           L"ACHIEVEMENT_DESCRIPTION_EMP_1"},
              {L"ACHIEVEMENT_RACER_JAMJAR", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_JAMMER_PLURAL",
               L"ACHIEVEMENT_DESCRIPTION_JAMMER_1"}},
    /* 15 */ {false, false, {L"ACHIEVEMENT_GFORCE", Kind::Speed, L"ACHIEVEMENT_DESCRIPTION_SPEED_PLURAL", nullptr}, {}},
    /* 16 */ {false, false, {L"ACHIEVEMENT_NITROUSFIEND", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_NITRO_PLURAL", nullptr},
              {}},
    /* 17 */ {false, false, {L"ACHIEVEMENT_SIDEWINDER", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_DRIFT_PLURAL", nullptr},
              {}},
    /* 18 */ {false, false, {L"ACHIEVEMENT_COMINGTHROUGH", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_NUDGE_PLURAL",
                             L"ACHIEVEMENT_DESCRIPTION_NUDGE_1"},
              {}},
    /* 19 */ {false, false, {L"ACHIEVEMENT_CLOSECALL", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_NEAR_MISS_PLURAL",
                             L"ACHIEVEMENT_DESCRIPTION_NEAR_MISS_1"},
              {}},
    /* 20 */ {false, false, {L"ACHIEVEMENT_TROUBLINGSIGNS", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_COLLIDEABLE_PLURAL",
                             L"ACHIEVEMENT_DESCRIPTION_COLLIDEABLE_1"},
              {}},
    /* 21 */ {false, false, {L"ACHIEVEMENT_STUNTDRIVER", Kind::Requirement, L"ACHIEVEMENT_DESCRIPTION_180_PLURAL",
                             L"ACHIEVEMENT_DESCRIPTION_180_1"},
              {}},
    /* 22 */ {false, false, {L"ACHIEVEMENT_NICEANDTIDY", Kind::CleanDriving, L"ACHIEVEMENT_DESCRIPTION_CLEAN_DRIVING_PLURAL",
                             nullptr},
              {}},
    /* 23 */ {false, false, {L"ACHIEVEMENT_GLOBETROTTER", Kind::Distance, L"ACHIEVEMENT_DESCRIPTION_DISTANCE_PLURAL", nullptr},
              {}},
};

// Tints by level; level 5 is red only in the two careers.
const qx::Color kLevelColors[] = {
    qx::Color(77, 77, 77, 255),    qx::Color(255, 255, 255, 255), qx::Color(255, 250, 114, 255),
    qx::Color(255, 180, 0, 255),   qx::Color(255, 108, 0, 255),   qx::Color(255, 0, 0, 255),
};
// Must stay the last index of kLevelColors, because it is the bound checked before that array is
// read.
constexpr int kTopColoredLevel = 5;

// Clean driving counts clean runs, each worth this many metres' worth of
// kilometres on the screen.
constexpr float kCleanRunKilometres = 0.083f;
constexpr float kKilometresPerMetre = 0.001f;
// Every shown figure but the km/h speed is a multiple of this.
constexpr int kShownStep = 5;
// This factor and the two below already contain the division by kShownStep, here 1 / 5. Changing
// the step means changing all three with it.
constexpr float kStepsPerKilometre = 0.2f;
// Miles per kilometre, about 0.6214, divided by 5.
constexpr float kStepsPerKph = 0.12427488f;
constexpr float kStepsPerKilometreInMiles = 0.12427425f;

// A function-local static is built on first use, so the sources can be set or read from any
// start-up code without depending on the order in which files are initialized. Until SetSources is
// called each part is empty and the fallbacks apply.
AchievementTextSources& InstalledSources()
{
    static AchievementTextSources sources;
    return sources;
}

qx::String Text(const qx::TextManager* texts, const qx::String& key)
{
    // The fallback is fetched on each lookup and not kept, so no pointer to a manager that has
    // since been shut down is held here.
    if (!texts)
        texts = qx::TextManager::GetInstance();
    // None after the system shutdown: the texts read as missing.
    return texts ? texts->GetString(key) : qx::String();
}

// The manager's float requirement without its fraction; a value that no
// int holds is refused rather than converted.
int RequirementOf(const AchievementTextSources& sources, AchievementID::AchievementID identifier, int level,
                  CareerType::CareerType career)
{
    // Calling an empty std::function throws, hence the test.
    if (!sources.m_Requirement)
        return 0;
    const float requirement = sources.m_Requirement(identifier, level, career);
    // Floats just below 2^31 lie 128 apart, so the next one up is 2^31 itself, which no longer
    // fits an int.
    constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
    // The finite test has to be there for NaN: every comparison with NaN is false, so the limit
    // alone would let it through.
    QX_FAIL_COND_V(!qx::IsFinite(requirement) || std::fabs(requirement) > kLimit, achievementLog, 0,
                   "requirement of achievement " << static_cast<int>(identifier) << " level " << level << " is "
                                                 << requirement);
    // The cast cuts toward zero, so 49.9 becomes 49.
    return static_cast<int>(requirement);
}

// kShownStep times the nearest whole number of steps, halves away from zero.
int ShownFigure(float steps)
{
    // 12.4 steps give 12 and show as 60. Anything under half a step shows as 0: 2400 metres are
    // 0.48 steps of 5 km.
    return kShownStep * static_cast<int>(std::lround(steps));
}

// The key's text with the figure in placeholder 0 and the unit's text in 1.
qx::String MeasureText(const qx::TextManager* texts, const wchar_t* key, int figure, const wchar_t* unit)
{
    // The placeholders are numbered, so each translation can put the unit before or after the
    // figure.
    qx::String text = Text(texts, key);
    qx::internal::Replace(qx::FormatOptions::Default, text, 0, figure);
    qx::internal::Replace(qx::FormatOptions::Default, text, 1, Text(texts, unit));
    return text;
}

// Builds the key from the level before looking it up: level 3 with the tier 1 pattern gives
// ACHIEVEMENT_DESCRIPTION_3_STARS_TIER1. The number ends up in the key and not in a placeholder,
// so the string table needs an entry for each level shown.
qx::String StarsText(const qx::TextManager* texts, const CareerKeys& keys, int level)
{
    // The one-star keys are worded differently, with STAR for STARS, so the pattern cannot produce
    // them.
    if (level == 1)
        return Text(texts, keys.singular);
    qx::String key = keys.plural;
    const size_t at = key.find(L"%d");
    // The 2 is the length of "%d". A pattern without it is looked up unchanged.
    if (at != qx::String::npos)
        key.replace(at, 2, qx::StringFromCString(std::to_string(level).c_str()));
    return Text(texts, key);
}

// Builds the text for one column of a row. The level matters only to the stars; the other kinds
// with a figure use the requirement, which arrives already cut to an int.
qx::String Description(const CareerKeys& keys, int requirement, int level, const AchievementTextSources& sources)
{
    const qx::TextManager* texts = sources.m_Texts;
    // Asked once for every kind, though only speeds and distances use the answer.
    const bool kilometres = sources.m_UseKph ? sources.m_UseKph() : false;
    switch (keys.kind) {
    case Kind::Requirement: {
        // Rows without a singular key, such as 16 and 17, use the plural even for a requirement of
        // 1.
        const wchar_t* key = requirement == 1 && keys.singular ? keys.singular : keys.plural;
        // Without a manager in the sources, the shorter overload finds the global one itself.
        return texts ? Format(*texts, key, requirement) : Format(key, requirement);
    }
    case Kind::PlainText:
        return Text(texts, keys.plural);
    case Kind::Stars:
        return StarsText(texts, keys, level);
    case Kind::Bounty: {
        qx::String text = Text(texts, keys.plural);
        // The amount is made into finished text first, so the currency style or digit grouping
        // comes from here and the placeholder only receives a string.
        const qx::String amount = sources.m_BountyText
                                      ? sources.m_BountyText(requirement)
                                      : qx::internal::FormatValue<int>(qx::FormatOptions::Default, requirement, L"n");
        qx::internal::Replace(qx::FormatOptions::Default, text, 0, amount);
        return text;
    }
    case Kind::Speed:
        // Requirements are held in km/h, so this figure is shown exactly, without rounding to a
        // step.
        if (kilometres)
            return MeasureText(texts, keys.plural, requirement, L"UI_KPH");
        // 300 km/h are 37.28 steps, rounded to 37 and shown as 185 mph.
        return MeasureText(texts, keys.plural, ShownFigure(static_cast<float>(requirement) * kStepsPerKph), L"UI_MPH");
    case Kind::CleanDriving:
    case Kind::Distance: {
        // Both kinds are brought to kilometres first and share the rest. 100 clean runs make 8.3
        // km, shown as 10 kilometres or 5 miles.
        const float scale = keys.kind == Kind::CleanDriving ? kCleanRunKilometres : kKilometresPerMetre;
        const float d = static_cast<float>(requirement) * scale;
        // 50000 metres are 50 km, which is 10 steps and shows as 50 kilometres. In miles it is
        // 6.21 steps, rounded to 6 and shown as 30.
        if (kilometres)
            return MeasureText(texts, keys.plural, ShownFigure(d * kStepsPerKilometre), L"UI_KILOMETRE");
        return MeasureText(texts, keys.plural, ShownFigure(d * kStepsPerKilometreInMiles), L"UI_MILES");
    }
    }
    // Reached only by a value outside the enumeration, since each kind returns above.
    return qx::String();
}

}  // namespace

AchievementInfo AchievementStringDescription::GetAchievementInfo(AchievementID::AchievementID identifier,
                                                                 CareerType::CareerType career, int level)
{
    return GetAchievementInfo(identifier, career, level, InstalledSources());
}

AchievementInfo AchievementStringDescription::GetAchievementInfo(AchievementID::AchievementID identifier,
                                                                 CareerType::CareerType career, int level,
                                                                 const AchievementTextSources& sources)
{
    AchievementInfo info;
    // Set before the identifier is checked, so an identifier outside the table still gets its
    // tint, with empty title and description.
    info.m_Color = GetAchievementColor(identifier, career, level);
    // Also runs ahead of the range check, so the requirement source can be asked about an
    // identifier that has no row.
    const int requirement = RequirementOf(sources, identifier, level, career);
    // Guards the array access below; both ends are tested because the value is used as a plain
    // index.
    if (static_cast<int>(identifier) < 0 || static_cast<int>(identifier) >= AchievementID::Count)
        return info;

    const Row& row = kRows[identifier];
    const bool oneOfTheCareers = career == CareerType::Cop || career == CareerType::Racer;
    // Any career but the racer's selects the cop column here. The oneOfTheCareers tests below keep
    // a third career from being shown cop texts in rows that differ by career.
    const CareerKeys& careerKeys = career == CareerType::Racer ? row.racer : row.cop;
    // A shared title, such as that of row 15, is given to every career; a title that differs by
    // career stays empty for a third one.
    if (!row.titlePerCareer || oneOfTheCareers)
        info.m_Title = row.titlePerCareer ? careerKeys.title : row.cop.title;
    // Rows shared by both careers keep their description keys in the cop
    // column.
    if (!row.descriptionPerCareer)
        info.m_Description = Description(row.cop, requirement, level, sources);
    else if (oneOfTheCareers)
        info.m_Description = Description(careerKeys, requirement, level, sources);
    return info;
}

// White doubles as the answer for levels without a tint, and it is also the regular colour of
// level 1, so it does not by itself tell the caller that a level was out of range.
qx::Color AchievementStringDescription::GetAchievementColor(AchievementID::AchievementID,
                                                            CareerType::CareerType career, int level)
{
    if (level < 0 || level > kTopColoredLevel)
        return qx::Color::WHITE;
    // Levels 0 to 4 look the same for every career; only the top one depends on it.
    if (level == kTopColoredLevel && career != CareerType::Cop && career != CareerType::Racer)
        return qx::Color::WHITE;
    return kLevelColors[level];
}

// The callbacks are copied, but the text manager is held as a bare pointer. It must stay alive
// until other sources are installed, as must whatever the callbacks refer to.
void AchievementStringDescription::SetSources(const AchievementTextSources& sources)
{
    InstalledSources() = sources;
}

// Returns the live object and not a snapshot, so a reference kept by the caller shows the effect
// of a later SetSources.
const AchievementTextSources& AchievementStringDescription::GetSources()
{
    return InstalledSources();
}

// Uses the global manager and ignores the one in the installed sources. Without a manager the
// result is empty, as it is in Text.
qx::String Format(const qx::String& key, int value)
{
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    if (!texts)
        return qx::String();
    return Format(*texts, key, value);
}

qx::String Format(const qx::TextManager& texts, const qx::String& key, int value)
{
    // The placeholder is filled in a local string, so the manager's own entry keeps it for the
    // next call.
    qx::String text = texts.GetString(key);
    qx::internal::Replace(qx::FormatOptions::Default, text, 0, value);
    return text;
}

}  // namespace achievements
}  // namespace gamedata
}  // namespace zarn
