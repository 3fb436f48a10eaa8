// The event details screen of EventSelectLayoutLayer and the star
// requirement texts of every event type.

#include <cmath>

#include "qx/layout/AbstractText.h"
#include "qx/layout/Layout.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/FormatOptions.h"
#include "zarn/common/SpeedUnits.h"
#include "zarn/event/description/CrackdownDescriptionComponent.h"
#include "zarn/event/description/InterceptorDescriptionComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/description/SirenrunDescriptionComponent.h"
#include "zarn/event/description/SpeedTrapDescriptionComponent.h"
#include "zarn/event/description/TimeAttackDescriptionComponent.h"
#include "zarn/event/strings/EventStringDescription.h"
#include "zarn/gamedata/Options.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/ui/EventSelectLayoutLayer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LocaleUtilities.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

namespace {

namespace ed = event::description;
using Strings = event::EventStringDescription;

// The mode description of the event: the race description itself when it
// is one, else the component of that type on its actor.
template <class T>
const T* ModeOf(const EventSelectLayoutLayer::RacePtr& race)
{
    // A null race gives null, as does a missing component, so callers test just the returned
    // pointer.
    if (!race)
        return nullptr;
    // The cast comes first because a race that is itself a T needs no actor; only when it fails is
    // the component looked up.
    if (const T* mode = dynamic_cast<const T*>(race.get()))
        return mode;
    // The component lookup goes through the actor, so a race without one ends here.
    if (!race->GetActorPointer())
        return nullptr;
    // The raw pointer carries no ownership. Use it only while the race is held, as
    // GetStarRequirementsString does within one call.
    return race->template GetComponent<T>().get();
}

// Puts the number into placeholder {0} of the text, in place.
void ReplaceInt(qx::String& text, int value)
{
    qx::internal::Replace(qx::FormatOptions::Default, text, 0, value);
}

// Whole seconds (cut toward zero) in minutes and seconds.
void ReplaceTime(qx::String& text, float seconds)
{
    // The time is formatted through a pattern of its own and then inserted as finished text, so
    // the translated sentence needs just a plain {0}.
    qx::String time = L"{0:m}";
    // NaN and infinity become 0, since neither can be turned into a span of time. For example 83.9
    // is cut to 83 and shows as one minute 23 seconds, never rounded up to 24.
    const float whole = std::isfinite(seconds) ? std::trunc(seconds) : 0.0f;
    qx::internal::Replace(qx::FormatOptions::Default, time, 0, qx::Timespan(whole));
    qx::internal::Replace(qx::FormatOptions::Default, text, 0, time);
}

// Falls back to kilometres per hour while there is no factory or no options object.
bool UsingKph()
{
    const LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    const gamedata::Options* options = factory ? factory->GetOptions().get() : nullptr;
    return options ? options->m_UseKPH.GetValue() : true;
}

}  // namespace

// Builds the sentence that tells what one star takes. A missing race, a rating outside gold to
// bronze, a missing mode description or an unknown event type all give an empty string, which the
// details screen still shows behind the reward.
qx::String EventSelectLayoutLayer::GetStarRequirementsString(const RacePtr& race,
                                                             gamedata::CareerType::CareerType career,
                                                             event::Rating::Rating rating) const
{
    // The range test also protects the index into places below and lets the later choices treat
    // whatever is neither bronze nor silver as gold.
    if (!race || rating < event::Rating::Gold || rating > event::Rating::Bronze)
        return qx::String();
    const int star = rating;  // 0 gold, 1 silver, 2 bronze
    qx::String text;
    // The type depends on the career as well as on the race type file name, so the career passed
    // in decides which text is used.
    switch (Strings::GetEventType(race->GetRaceTypeFilename(), career)) {
    case Strings::kAPB:
    case Strings::kRoadRace: {
        const bool apb = Strings::GetEventType(race->GetRaceTypeFilename(), career) == Strings::kAPB;
        text = InternalString(apb ? L"UI_RACER_ROAD_RACE_NEXT_STAR" : L"UI_COP_APB_NEXT_STAR");
        // Indexed by the rating: gold (0) asks for first place, bronze (2) for third. The place
        // name is translated before it goes into the sentence.
        static const wchar_t* const places[3] = {L"UI_1ST", L"UI_2ND", L"UI_3RD"};
        qx::internal::Replace(qx::FormatOptions::Default, text, 0, InternalString(places[star]));
        return text;
    }
    case Strings::kCrackdown: {
        const ed::CrackdownDescriptionComponent* mode = ModeOf<ed::CrackdownDescriptionComponent>(race);
        if (!mode)
            return qx::String();
        // A bronze goal of exactly one opponent has a fixed text without a number. From two on,
        // bronze uses the counted text like the other stars.
        if (star == event::Rating::Bronze && mode->m_BronzeOpponentsToBeat == 1)
            return InternalString(L"UI_COP_CRACKDOWN_NEXT_STAR_SPECIAL_CASE");
        text = InternalString(L"UI_COP_CRACKDOWN_NEXT_STAR");
        ReplaceInt(text, star == event::Rating::Bronze   ? mode->m_BronzeOpponentsToBeat
                         : star == event::Rating::Silver ? mode->m_SilverOpponentsToBeat
                                                         : mode->m_GoldOpponentsToBeat);
        return text;
    }
    case Strings::kEliminator:
        // Bronze has a text without a number here; silver and gold fill in 2 and 3, which are
        // fixed and not read from the race.
        if (star == event::Rating::Bronze)
            return InternalString(L"UI_RACER_ELIMINATOR_NEXT_STAR_SPECIAL_CASE");
        text = InternalString(L"UI_RACER_ELIMINATOR_NEXT_STAR");
        ReplaceInt(text, star == event::Rating::Silver ? 2 : 3);
        return text;
    case Strings::kInterceptorCop: {
        const ed::InterceptorDescriptionComponent* mode = ModeOf<ed::InterceptorDescriptionComponent>(race);
        if (!mode)
            return qx::String();
        if (star == event::Rating::Bronze)
            return InternalString(L"UI_COP_INTERCEPTOR_SPECIAL_CASE");
        text = InternalString(L"UI_COP_INTERCEPTOR_NEXT_STAR");
        // For the police, silver and gold are given as the time left over from the bronze time.
        // With bronze at 120 seconds and silver at 100, the text shows 20 seconds.
        ReplaceTime(text, mode->m_BronzeTime - (star == event::Rating::Silver ? mode->m_SilverTime : mode->m_GoldTime));
        return text;
    }
    case Strings::kInterceptorRacer: {
        const ed::InterceptorDescriptionComponent* mode = ModeOf<ed::InterceptorDescriptionComponent>(race);
        if (!mode)
            return qx::String();
        text = InternalString(L"UI_ESCAPE_IN_X");
        // The racer side shows the stored time itself, not a difference from bronze.
        ReplaceTime(text, star == event::Rating::Bronze   ? mode->m_BronzeTime
                          : star == event::Rating::Silver ? mode->m_SilverTime
                                                          : mode->m_GoldTime);
        return text;
    }
    case Strings::kSpeedTrap: {
        const ed::SpeedTrapDescriptionComponent* mode = ModeOf<ed::SpeedTrapDescriptionComponent>(race);
        if (!mode)
            return qx::String();
        // The score is stored in miles per hour and converted below to the unit the player has
        // chosen, so the same event shows another number when the option changes.
        const int32_t score = star == event::Rating::Bronze   ? mode->m_BronzeSpeedScore
                              : star == event::Rating::Silver ? mode->m_SilverSpeedScore
                                                              : mode->m_GoldSpeedScore;
        text = InternalString(L"UI_RACER_SPEED_TRAP_NEXT_STAR");
        ReplaceInt(text, SpeedUnits::MphToUnit(static_cast<float>(score), UsingKph()));
        return text;
    }
    case Strings::kTimeAttack: {
        const ed::TimeAttackDescriptionComponent* mode = ModeOf<ed::TimeAttackDescriptionComponent>(race);
        if (!mode)
            return qx::String();
        if (star == event::Rating::Bronze)
            return InternalString(L"UI_COP_TIME_ATTACK_SPECIAL_CASE");
        text = InternalString(L"UI_COP_TIME_ATTACK_NEXT_STAR");
        // The value goes in as it is, without the cut to whole seconds that ReplaceTime makes.
        qx::internal::Replace(qx::FormatOptions::Default, text, 0,
                              star == event::Rating::Silver ? mode->m_SilverTimeRemaining : mode->m_GoldTimeRemaining);
        return text;
    }
    case Strings::kSirenrun: {
        const ed::SirenrunDescriptionComponent* mode = ModeOf<ed::SirenrunDescriptionComponent>(race);
        if (!mode)
            return qx::String();
        if (star == event::Rating::Bronze)
            return InternalString(L"UI_RACER_SIREN_RUN_SPECIAL_CASE");
        text = InternalString(L"UI_RACER_SIREN_RUN_NEXT_STAR");
        ReplaceTime(text, star == event::Rating::Silver ? mode->m_SilverTimeRemaining : mode->m_GoldTimeRemaining);
        return text;
    }
    default:
        return qx::String();
    }
}

// Returns the first font, in the order of kStarFonts, in which the line fits. Only the first two
// are measured, by the caller's function.
const wchar_t* EventSelectLayoutLayer::ChooseStarFont(const boost::function<float(const wchar_t* font)>& widthIn,
                                                      bool tablet)
{
    const float limit = tablet ? kTabletStarLineWidth : kPhoneStarLineWidth;
    // The negated comparison accepts a width equal to the limit and also a NaN. Without a
    // measuring function the first font is taken.
    for (int k = 0; k < 2; ++k)
        if (!widthIn || !(widthIn(kStarFonts[k]) > limit))
            return kStarFonts[k];
    // The last font is the fallback and is not measured, so a very long line can still exceed the
    // limit.
    return kStarFonts[2];
}

// Fills the details screen for m_selectedEvent. OnTransitionIn calls it each time that screen
// comes in.
void EventSelectLayoutLayer::InitializeEventInfo()
{
    // The new ratings are dropped before the layout is tested, so this happens even when there is
    // nothing to fill.
    m_newRatings.clear();
    InitialiseEventMap();
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    const gamedata::CareerType::CareerType career = InternalCareer();
    const RacePtr race = InternalRace(m_selectedEvent);
    if (!layout)
        return;
    if (!race) {
        QX_LOG(g_UIWarn) << "event select: the details have no event to show (selection " << m_selectedEvent << " of "
                         << m_eventIds.size() << ")\n";
        // Blanking all the texts keeps those of an earlier event from staying on the screen.
        for (const wchar_t* name : {L"EVENT_DECRIPTION", L"CONDITIONS", L"ENVIRONMENT", L"EVENT", L"STAR_UNLOCK_1",
                                    L"STAR_UNLOCK_2", L"STAR_UNLOCK_3"})
            layout->SetMutableText(name, qx::String());
        return;
    }
    layout->SetMutableText(L"EVENT_DECRIPTION", InternalString(race->GetRaceName()));
    layout->SetMutableText(L"CONDITIONS", InternalString(race->GetTimeOfDayStringID()));
    layout->SetMutableText(L"ENVIRONMENT", InternalString(race->GetEnvironmentStringID()));
    layout->SetMutableText(L"EVENT", InternalString(Strings::GetEventTypeName(race->GetRaceTypeFilename(), career)));
    // The table below refers to these three strings without copying them, so they must live until
    // the loop ends.
    const qx::String bronzeNeeds = GetStarRequirementsString(race, career, event::Rating::Bronze);
    const qx::String silverNeeds = GetStarRequirementsString(race, career, event::Rating::Silver);
    const qx::String goldNeeds = GetStarRequirementsString(race, career, event::Rating::Gold);
    int32_t bronze = 0, silver = 0, gold = 0;
    // The amounts start at zero and are filled through references, taking the rating already
    // achieved into account.
    GetShownRewards(race, InternalRating(race->GetEventID()), bronze, silver, gold);
    const struct {
        const wchar_t* name;
        int32_t reward;
        const qx::String& needs;
    } lines[3] = {{L"STAR_UNLOCK_1", bronze, bronzeNeeds},
                  {L"STAR_UNLOCK_2", silver, silverNeeds},
                  {L"STAR_UNLOCK_3", gold, goldNeeds}};
    // Without the service the device counts as a phone, which selects the phone's line width.
    const bool tablet = m_services.isTablet && m_services.isTablet();
    for (const auto& line : lines) {
        qx::String text = L"{0} - {1}";
        qx::internal::Replace(qx::FormatOptions::Default, text, 0, LocaleUtilities::GetBountyString(line.reward));
        qx::internal::Replace(qx::FormatOptions::Default, text, 1, line.needs);
        // The text has to be set before the font is chosen, because the measurement below is of
        // the text the entity holds.
        layout->SetMutableText(line.name, text);
        const boost::shared_ptr<qx::layout::AbstractText> entity = layout->GetTextEntity(line.name);
        if (!entity)
            continue;
        // Measuring puts each tried font on the entity itself, so the outer call must set the
        // final choice. If both measured fonts are too wide, the entity is left with the second
        // and only this call gives it the third.
        entity->SetFontDescriptionId(ChooseStarFont(
            [&entity](const wchar_t* font) {
                entity->SetFontDescriptionId(font);
                return entity->GetTextBoundingBox().width;
            },
            tablet));
    }
}

}  // namespace ui
}  // namespace zarn
