#include "zarn/layers/RaceUsageRecords.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/FormatOptions.h"
#include "qx/log/Guard.h"
#include "qx/pelio/PELIO.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/TierDescriptionComponent.h"
#include "zarn/layers/RaceUsageLog.h"
#include "zarn/layers/scene/IRaceUsageSource.h"

namespace zarn {
namespace layers {

namespace {

using event::description::RaceDescriptionComponent;

// One minute in milliseconds, as the records have always scaled it.
constexpr float kMinutesPerMillisecond = 1.6666667e-5f;

// The description of a race by the kind of its race component. The first
// row whose class the component is, or derives from, names the race; the
// eliminator stands before the road race it derives from.
// A kind whose race may be driven from either side names a racer event
// apart; the others have one description.
struct KindDescription {
    const wchar_t* typeName;
    const wchar_t* description;       // the police event's, or the only one
    const wchar_t* racerDescription;  // null when the side does not matter
};
const KindDescription kKindDescriptions[] = {
    {L"TimeAttackComponent", L"Cop TimeAttack", nullptr},
    {L"SpeedTrapComponent", L"Racer SpeedTrap", nullptr},
    {L"InterceptorComponent", L"Cop Interceptor", L"Racer Interceptor"},
    {L"CrackdownComponent", L"Cop Crackdown", nullptr},
    {L"EliminatorComponent", L"Racer Eliminator", nullptr},
    {L"RoadRaceComponent", L"Cop APB", L"Racer RoadRace"},
    {L"SirenrunComponent", L"Racer Sirenrun", nullptr},
};

const wchar_t kQuickRace[] = L"QuickRace";

// The race modes' classes live with the race framework; their type objects
// are known here by the names they are registered under.
bool IsOfKind(const qx::componentsold::ComponentType* type, const wchar_t* typeName)
{
    for (; type; type = type->GetParent()) {
        if (type->GetName() == typeName)
            return true;
    }
    return false;
}

qx::String Filled(const wchar_t* pattern, const qx::String& first, const qx::String& second)
{
    qx::String text = pattern;
    qx::internal::Replace(qx::FormatOptions::Default, text, 0, first);
    qx::internal::Replace(qx::FormatOptions::Default, text, 1, second);
    return text;
}

}  // namespace

RaceUsageRecords::RaceUsageRecords(const IRaceUsageSource& source) : m_Source(source)
{
}

void RaceUsageRecords::PostTelemetryEventStart()
{
    // Held for the whole record (the lock is recursive), so that a text
    // made by the other thread cannot change under the record.
    qx::ThreadLockGuard guard(m_Lock);
    qx::pelio::PELIO& pelio = qx::pelio::PELIO::GetPELIO();
    if (m_Source.IsMultiplayer()) {
        // The race the load built will never run once its session is gone.
        QX_FAIL_COND(!m_Source.HasMultiplayerSession(), g_RaceUsageWarn,
                     "the two-player session was quit while the race loaded");
        pelio.LogOrvoServer(kMultiplayerStartRecord, kTextKey, GetMultiplayerConnectionType());
        return;
    }
    InternalPostEventTexts(kStartRecord);
}

void RaceUsageRecords::PostTelemetryEventRestart()
{
    qx::ThreadLockGuard guard(m_Lock);
    if (m_Source.IsMultiplayer())
        return;
    InternalPostEventTexts(kRestartRecord);
}

void RaceUsageRecords::PostTelemetryEventQuit()
{
    qx::ThreadLockGuard guard(m_Lock);
    if (m_Source.IsMultiplayer())
        qx::pelio::PELIO::GetPELIO().LogOrvoServer(kMultiplayerQuitRecord, kTextKey, GetMultiplayerConnectionType());
    else
        InternalPostEventTexts(kQuitRecord);
    PostTelemetryEventTime();
}

void RaceUsageRecords::PostTelemetryEventComplete()
{
    qx::ThreadLockGuard guard(m_Lock);
    if (m_Source.IsMultiplayer())
        qx::pelio::PELIO::GetPELIO().LogOrvoServer(kMultiplayerCompleteRecord, kTextKey,
                                                   GetMultiplayerConnectionType());
    else
        InternalPostEventTexts(kCompleteRecord);
    PostTelemetryEventTime();
}

void RaceUsageRecords::PostTelemetryEventTime()
{
    qx::ThreadLockGuard guard(m_Lock);
    const qx::String time = FormatRaceTime(m_Source.GetRaceTime());
    qx::pelio::PELIO& pelio = qx::pelio::PELIO::GetPELIO();
    if (m_Source.IsMultiplayer())
        pelio.LogOrvoServer(kMultiplayerTimeRecord, kTextKey, GetMultiplayerConnectionType(), kTimeKey, time);
    else
        // The time leads in this record, unlike the texts of the others.
        pelio.LogOrvoServer(kTimeRecord, kTimeKey, time, kTextKey, GetEventPrefabFilename());
}

void RaceUsageRecords::PostTelemetryEventDisconnect()
{
    qx::ThreadLockGuard guard(m_Lock);
    if (!m_Source.IsMultiplayer())
        return;
    qx::pelio::PELIO::GetPELIO().LogOrvoServer(kMultiplayerDisconnectRecord, kTextKey,
                                               GetMultiplayerConnectionType());
}

void RaceUsageRecords::InternalPostEventTexts(int32_t code)
{
    qx::pelio::PELIO::GetPELIO().LogOrvoServer(code, kTextKey, GetEventDescription(), kTextKey,
                                               GetEventPrefabFilename());
}

const qx::String& RaceUsageRecords::GetMultiplayerConnectionType()
{
    qx::ThreadLockGuard guard(m_Lock);
    if (m_ConnectionType.empty()) {
        switch (m_Source.GetConnectionType()) {
        case 1:
            m_ConnectionType = L"Wi-Fi";
            break;
        case 2:
            m_ConnectionType = L"Bluetooth";
            break;
        default:
            m_ConnectionType = L"None";
            break;
        }
    }
    return m_ConnectionType;
}

const qx::String& RaceUsageRecords::GetEventDescription()
{
    qx::ThreadLockGuard guard(m_Lock);
    if (m_EventDescription.empty())
        m_EventDescription = InternalMakeEventDescription();
    return m_EventDescription;
}

const qx::String& RaceUsageRecords::GetEventPrefabFilename()
{
    qx::ThreadLockGuard guard(m_Lock);
    if (m_EventPrefabName.empty())
        m_EventPrefabName = InternalMakeEventPrefabFilename();
    return m_EventPrefabName;
}

qx::String RaceUsageRecords::InternalMakeEventDescription() const
{
    if (m_Source.IsQuickRace()) {
        const IRaceUsageSource::PlayerSide side = m_Source.GetPlayerSide();
        // Without a complete scene there is no player car to tell the side
        // by; the records wait for one rather than keep a guess.
        QX_FAIL_COND_V(side == IRaceUsageSource::PlayerSide::kNone, g_RaceUsageWarn, qx::String(),
                       "a quick race without a player car has no description yet");
        return Filled(L"{0} {1}", side == IRaceUsageSource::PlayerSide::kCop ? L"Cop" : L"Racer", kQuickRace);
    }
    const qx::componentsold::ComponentType* type = m_Source.GetRaceComponentType();
    for (const KindDescription& kind : kKindDescriptions) {
        if (!IsOfKind(type, kind.typeName))
            continue;
        if (!kind.racerDescription)
            return kind.description;
        const RaceDescriptionComponent* race = m_Source.GetRaceDescription();
        QX_FAIL_COND_V(!race, g_RaceUsageWarn, qx::String(), "no race description tells the side of the event");
        return race->IsCopEvent() ? kind.description : kind.racerDescription;
    }
    return kQuickRace;
}

qx::String RaceUsageRecords::InternalMakeEventPrefabFilename() const
{
    const RaceDescriptionComponent* race = m_Source.GetRaceDescription();
    QX_FAIL_COND_V(!race, g_RaceUsageWarn, qx::String(), "no race description to name the event");
    const qx::String name = GetPrefabName(race->GetEventPrefabFilename());
    if (m_Source.IsQuickRace())
        return name;
    // Races outside the careers (the two-player and debug events) belong to
    // no tier: their name stands alone.
    const auto& tier = race->GetTierDescription();
    if (!tier)
        return name;
    QX_FAIL_COND_V(tier->m_TierID.empty(), g_RaceUsageWarn, name,
                   "the tier of " << qx::StringToStdString(name) << " has no id");
    return Filled(L"T{0} {1}", qx::String(1, tier->m_TierID.back()), name);
}

qx::String RaceUsageRecords::GetPrefabName(const qx::String& path)
{
    const size_t slash = path.rfind(L'/');
    const size_t begin = slash == qx::String::npos ? 0 : slash + 1;
    const size_t dot = path.find(L'.');
    // A "." in a folder name leaves the name whole, extension and all.
    const size_t end = (dot == qx::String::npos || dot < begin) ? path.size() : dot;
    return path.substr(begin, end - begin);
}

qx::String RaceUsageRecords::FormatRaceTime(int32_t milliseconds)
{
    // Records are read by the analytics service, not by the player: the
    // number keeps its "." whatever the language.
    static const qx::FormatOptions kRecordFormat;
    const float minutes = static_cast<float>(milliseconds) * kMinutesPerMillisecond;
    qx::String text = L"{0}";
    qx::internal::Replace(kRecordFormat, text, 0, minutes);
    return text;
}

}  // namespace layers
}  // namespace zarn
