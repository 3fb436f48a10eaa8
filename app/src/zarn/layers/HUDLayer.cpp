#include "zarn/layers/HUDLayer.h"

#include "qx/Event.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/FormatOptions.h"
#include "qx/layout/text/TextManager.h"
#include "zarn/Application.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/records/EventIds.h"
#include "zarn/event/speedtrap/SpeedTrapComponent.h"
#include "zarn/event/timeattack/TimeAttackComponent.h"
#include "zarn/gamedata/Options.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/ui/LayoutLayerFactory.h"

namespace zarn {
namespace layers {

const wchar_t* const HUDLayer::kKphStringID = SpeedUnits::kKphStringID;
const wchar_t* const HUDLayer::kMphStringID = SpeedUnits::kMphStringID;
const wchar_t* const HUDLayer::kWrongWayStringID = L"PLAYER_NOTIFY_WRONGWAY";

namespace {

qx::String LookUpString(const qx::String& id)
{
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    if (!texts)
        return id;
    qx::String text = texts->GetString(id);
    return text.empty() ? id : text;
}

float WrongWayDelaySeconds()
{
    return debug::Tweaks::GetInstance()->m_HUDWrongWayMessageDelay;
}

}  // namespace

HUDLayer::HUDLayer()
    : qx::Layer("HUDLayer"),
      m_WarningText(LookUpString(kWrongWayStringID)),
      m_WarningKind(kWarningNone),
      m_WarningShown(false),
      m_WarningDelay(WrongWayDelaySeconds()),
      m_FadeIn(0.0f),
      m_CountdownEnded(0.0f),
      m_GoTimeLeft(0.0f),
      m_CountdownLayoutType(kCountdownFull),
      m_PreviousCountdownTime(0.0f),
      m_PreviousRaceTimerValue(0.0f)
{
}

HUDLayer::~HUDLayer()
{
    if (const boost::shared_ptr<car::Driver> driver = m_LocalDriver.lock())
        driver->RemoveEventListener(this);
}

void HUDLayer::SetRaceComponent(const boost::shared_ptr<IRaceComponent>& race)
{
    m_RaceComponent = race;
    InternalListenToLocalDriver();
}

void HUDLayer::InternalListenToLocalDriver()
{
    if (const boost::shared_ptr<car::Driver> previous = m_LocalDriver.lock())
        previous->RemoveEventListener(this);
    m_LocalDriver.reset();
    const boost::shared_ptr<IRaceComponent> race = m_RaceComponent.lock();
    const boost::shared_ptr<car::Driver> driver = race ? race->GetLocalPlayerDriver() : boost::shared_ptr<car::Driver>();
    if (!driver)
        return;
    driver->AddEventListener(this);
    m_LocalDriver = driver;
}

bool HUDLayer::IsLocalDriverGoingWrongWay() const
{
    const boost::shared_ptr<IRaceComponent> race = m_RaceComponent.lock();
    return race && race->IsLocalDriverGoingWrongWay();
}

bool HUDLayer::IsRaceInTutorial() const
{
    const boost::shared_ptr<IRaceComponent> race = m_RaceComponent.lock();
    return race && race->IsInTutorial();
}

bool HUDLayer::IsUsingKph()
{
    const ui::LayoutLayerFactory* factory = ui::LayoutLayerFactory::GetInstance();
    const gamedata::Options* options = factory ? factory->GetOptions().get() : nullptr;
    return options ? options->m_UseKPH.GetValue() : true;
}

int32_t HUDLayer::MetersPerSecToCurrentUnit(float metresPerSecond)
{
    return SpeedUnits::MetersPerSecToUnit(metresPerSecond, IsUsingKph());
}

int32_t HUDLayer::MphToCurrentUnit(float milesPerHour)
{
    return SpeedUnits::MphToUnit(milesPerHour, IsUsingKph());
}

qx::String HUDLayer::GetCurrentUnitsString()
{
    return LookUpString(SpeedUnits::GetUnitsStringID(IsUsingKph()));
}

void HUDLayer::PostEventMessage(const HUDMessageOptions& options)
{
    m_Messages.push_back(options);
    m_EventMessageQueue.AddMessage(HUDMessage(options), true);
}

void HUDLayer::PostProfileActionMessage(const qx::String& textID, int points)
{
    m_ProfileActionQueue.AddMessage(HUDMessage(HUDMessageOptions(textID, points)), false);
}

bool HUDLayer::IsLocalPlayerCop() const
{
    const boost::shared_ptr<IRaceComponent> race = m_RaceComponent.lock();
    return race && race->GetPlayerSide() == IRaceUsageSource::PlayerSide::kCop;
}

const qx::componentsold::ComponentType* HUDLayer::GetRaceType() const
{
    const boost::shared_ptr<IRaceComponent> race = m_RaceComponent.lock();
    return race ? race->GetType() : nullptr;
}

bool HUDLayer::ProcessIntensityEvent(const qx::Event& event)
{
    const int32_t id = event.GetEventId();
    if (id < kFirstIntensityEvent || id > kLastIntensityEvent)
        return false;
    const qx::componentsold::ComponentType* type = GetRaceType();
    const bool timeAttack = type && type->IsOfType(event::TimeAttackComponent::Type());
    const bool speedTrap = type && type->IsOfType(event::SpeedTrapComponent::Type());
    const bool cop = IsLocalPlayerCop();
    qx::String text;
    bool raw = false;
    switch (id) {
    case event::kOneMinuteLeftEventId:
        text = L"UI_INTENSITY_1_MIN";
        break;
    case event::kThirtySecondsLeftEventId:
        text = L"UI_INTENSITY_30_SECS";
        break;
    case event::kLowHealthEventId:
        text = cop ? L"UI_INTENSITY_50_HEALTH_RACER" : L"UI_INTENSITY_50_HEALTH";
        break;
    case event::kCriticalHealthEventId:
        text = cop ? L"UI_INTENSITY_25_HEALTH_RACER" : L"UI_INTENSITY_25_HEALTH";
        break;
    case event::kThreeLeftEventId:
        // Three left of what the mode counts; other modes count nothing
        // here, and their banner stays empty.
        text = timeAttack ? L"UI_INTENSITY_3_CHECKPOINTS" : speedTrap ? L"UI_INTENSITY_3_SPEEDTRAPS" : L"";
        break;
    case event::kOneLeftEventId:
        text = timeAttack ? L"UI_INTENSITY_1_CHECKPOINT" : speedTrap ? L"UI_INTENSITY_1_SPEEDTRAP" : L"";
        break;
    case event::kOneRacerLeftEventId:
        text = L"UI_INTENSITY_1_TARGET";
        break;
    case event::kLapDistanceLeftEventId: {
        // The distance's unit goes into the text here: the banner shows it
        // as it stands.
        text = LookUpString(L"UI_INTENSITY_1_DISTANCE");
        const qx::String unit = LookUpString(IsMetric() ? L"UI_KILOMETRE" : L"UI_MILE");
        qx::internal::Replace(qx::FormatOptions::Default, text, 0, unit);
        raw = true;
        break;
    }
    default:
        text = L"UI_INTENSITY_1_LAP";
        break;
    }
    PostEventMessage(HUDMessageOptions(text, 0, false, kIntensityMessageSeconds, kIntensityMessagePriority, raw));
    return true;
}

void HUDLayer::SetWarningMessageString(const qx::String& text)
{
    m_WarningText = text;
    m_WarningKind = kWarningRaceMode;
    m_WarningHistory.push_back(text);
}

void HUDLayer::SetWarningMessageStringID(const qx::String& stringID)
{
    m_WarningText = LookUpString(stringID);
    m_WarningKind = kWarningRaceMode;
    m_WarningHistory.push_back(m_WarningText);
}

void HUDLayer::SetWarningMessageVisible(bool visible)
{
    m_WarningShown = visible;
    m_WarningDelay = 0.0f;
    if (!visible) {
        m_WarningKind = kWarningNone;
        m_WarningDelay = WrongWayDelaySeconds();
    }
}

void HUDLayer::InternalCheckWrongWay()
{
    const bool wrongWay = IsLocalDriverGoingWrongWay();
    if (wrongWay && !m_WarningShown && m_WarningKind == kWarningNone) {
        // Shown without SetWarningMessageVisible, so that the delay since
        // the last hide still runs: a short spell the wrong way shows
        // nothing.
        m_WarningShown = true;
        SetWarningMessageStringID(kWrongWayStringID);
        m_WarningKind = kWarningWrongWay;
    } else if (!wrongWay && m_WarningShown && m_WarningKind == kWarningWrongWay) {
        m_WarningShown = false;
        m_WarningKind = kWarningNone;
        m_WarningDelay = WrongWayDelaySeconds();
    }
}

void HUDLayer::ClearRecords()
{
    m_Messages.clear();
    m_WarningHistory.clear();
    m_Tutorial.ClearCalls();
}

void HUDLayer::Reset()
{
    m_Messages.clear();
    m_ProfileActionQueue.Clear();
    m_EventMessageQueue.Clear();
    m_FadeIn = 0.0f;
    // A restart may bring the player's driver anew.
    InternalListenToLocalDriver();
    m_Tutorial.ResetAfterTutorial();
    m_Tutorial.HideAllTutorialAnimations();
}

bool HUDLayer::OnEvent(const qx::Event& event)
{
    if (ProcessIntensityEvent(event))
        return true;
    return qx::Layer::OnEvent(event);
}

void HUDLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>&) {}

bool HUDLayer::OnUpdate(const qx::Timestep& step)
{
    const float seconds = static_cast<float>(step.GetMilliseconds()) * 0.001f;
    if (!IsRaceInTutorial())
        InternalCheckWrongWay();
    if (m_WarningShown)
        m_WarningDelay -= seconds;
    m_Tutorial.Update(step);
    m_ProfileActionQueue.Update(step);
    m_EventMessageQueue.Update(step);
    OnUpdateCountdown(step);
    return false;
}

HUDLayer* HUDLayer::GetRaceHUD()
{
    qx::app::Application* application = qx::app::Application::GetApplication();
    if (!application)
        return nullptr;
    boost::shared_ptr<RaceLayer> race = application->GetRaceLayer();
    return race ? dynamic_cast<HUDLayer*>(race->GetHUD().get()) : nullptr;
}

}  // namespace layers
}  // namespace zarn
