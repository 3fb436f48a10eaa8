/*
 * Sets up the race HUD's state and listeners, and turns race events and mode requests into banner
 * messages and a warning line. The scene, the race and the local driver are held as weak pointers,
 * so the race queries lock again at each call and answer with a default once the race is gone. One
 * warning line serves two users, a race mode and the wrong-way check, and m_WarningKind records
 * which of them holds it. The listeners joined in the constructor and in SetRaceComponent are left
 * in the destructor.
 */
#include "zarn/layers/HUDLayer.h"

#include <boost/make_shared.hpp>

#include "qx/Event.h"
#include "qx/layout/LayoutData.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/FormatOptions.h"
#include "qx/layout/text/TextManager.h"
#include "zarn/Application.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/records/EventIds.h"
#include "zarn/event/speedtrap/SpeedTrapComponent.h"
#include "zarn/minimap/Minimap.h"
#include "zarn/event/timeattack/TimeAttackComponent.h"
#include "zarn/gamedata/Options.h"
#include "zarn/layers/DrivingPointerInputLayer.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/ui/LayoutLayerFactory.h"

namespace zarn {
namespace layers {

const wchar_t* const HUDLayer::kKphStringID = SpeedUnits::kKphStringID;
const wchar_t* const HUDLayer::kMphStringID = SpeedUnits::kMphStringID;
const wchar_t* const HUDLayer::kWrongWayStringID = L"PLAYER_NOTIFY_WRONGWAY";
const wchar_t* const HUDLayer::kLayoutName = L"HUD_MINIMAP";
const wchar_t* const HUDLayer::kNitroFullSound = L"effects/powerups/nitro_full";
const wchar_t* const HUDLayer::kNitroReadySound = L"effects/powerups/nitro_ready";

namespace {

// Read afresh at each call, so a changed tweak counts from the next time the delay restarts. The
// tweaks must exist before a HUD is built, since the instance is used without a null check.
float WrongWayDelaySeconds()
{
    return debug::Tweaks::GetInstance()->m_HUDWrongWayMessageDelay;
}

const wchar_t* const kCarMarkerImage = carmarkers::CarMarker::kBehindImage;

}  // namespace

HUDLayer::HUDLayer(const boost::shared_ptr<ZARNScene>& scene, const boost::shared_ptr<IRaceComponent>& race)
    : qx::SpriteGraphicsLayer("SpriteGraphicsLayer"),
      m_WarningText(LookUpString(kWrongWayStringID)),
      m_WarningKind(kWarningNone),
      m_WarningShown(false),
      m_WarningDelay(WrongWayDelaySeconds()),
      m_FadeIn(0.0f),
      m_CountdownEnded(0.0f),
      m_GoTimeLeft(0.0f),
      m_CountdownLayoutType(kCountdownFull),
      m_PreviousCountdownTime(0.0f),
      m_PreviousRaceTimerValue(0.0f),
      m_Scene(scene),
      m_ListensToInput(false),
      m_Liveness(boost::make_shared<int>(0)),
      m_SideColour(qx::Color::WHITE),
      m_SpeedColour(qx::Color::WHITE),
      m_NitroColour(qx::Color::WHITE),
      m_GadgetTitleColour(0, 120, 255, 255),
      m_CameraType(cameras::kCameraTypeChase),
      m_Minimap(boost::make_shared<minimap::Minimap>(scene)),
      m_Visible(true),
      m_LayoutComplete(true),
      m_LayoutMissingLogged(false),
      m_PauseScreenMissingLogged(false),
      m_InfoCycleTimer(0.0f),
      m_NitroIdleClock(0.0f),
      m_PulseClock(0.0f),
      m_BrakeHighlight(0.0f),
      m_AcceleratorHighlight(0.0f),
      m_HandBrakeHighlight(0.0f),
      m_NitroSoundState(kNitroSoundNone),
      m_EventBannerY(0.0f),
      m_ProfileActionReveal(0.0f)
{
    if (const qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance())
        m_NitroColour = data->GetColorByID(L"NITRO_BAR_ORANGE");
    ui::LayoutLayerFactory* factory = ui::LayoutLayerFactory::GetInstance();
    if (factory)
        m_Pack = factory->GetTexturePack(ui::LayoutLayerFactory::kInGamePackPath);
    // Must come before the colours are chosen: IsLocalPlayerCop reads the race stored here. During
    // construction that virtual call runs this class's version, even when a subclass overrides it.
    SetRaceComponent(race);
    if (factory) {
        m_SideColour = IsLocalPlayerCop() ? factory->GetCopUIEntityColour() : factory->GetRacerUIEntityColour();
        m_SpeedColour = m_SideColour;
        factory->AddEventListener(this);
    }
    // A marker over every car but the player's own.
    const boost::shared_ptr<ZARNScene> raceScene = m_Scene.lock();
    // Stays empty when the scene is gone or has no player; the loop then leaves out no car and
    // marks every driver.
    const boost::shared_ptr<car::Driver> player =
        raceScene ? boost::static_pointer_cast<car::Driver>(raceScene->GetPlayer()) : boost::shared_ptr<car::Driver>();
    if (race) {
        for (const boost::shared_ptr<car::Driver>& driver : race->GetDrivers()) {
            // Compares the actors, not the driver objects, so whatever driver object sits on the
            // player's car gets no marker.
            if (!driver || (player && driver->GetActor() == player->GetActor()))
                continue;
            // A driver without an actor still gets a marker, built on a null transform.
            const boost::shared_ptr<qx::componentsold::Actor> car = driver->GetActor();
            const carmarkers::CarMarker::TransformPtr transform(car ? car->GetTransformComponent() : nullptr, car);
            // The callback holds a plain pointer to this HUD, so a marker must not ask for its
            // frame after the HUD is gone.
            m_CarMarkers.push_back(boost::make_shared<carmarkers::CarMarker>(
                [this](carmarkers::CarMarker::Frame& frame) { return GetCarMarkerFrame(frame); }, kCarMarkerImage,
                kCarMarkerImage, transform, m_Pack));
            // The three marker lists are parallel: index i is the same car in each. Whatever adds
            // or removes an entry must do so in all of them.
            m_CarMarkerDrivers.push_back(driver);
            m_CarMarkersDrawn.push_back(false);
        }
    }
}

HUDLayer::~HUDLayer()
{
    // The factory is fetched again and the others are locked, so anything that went before the HUD
    // is simply skipped.
    if (ui::LayoutLayerFactory* factory = ui::LayoutLayerFactory::GetInstance())
        factory->RemoveEventListener(this);
    if (const boost::shared_ptr<DrivingPointerInputLayer> input = m_InputLayer.lock())
        input->RemoveEventListener(this);
    if (const boost::shared_ptr<car::Driver> driver = m_LocalDriver.lock())
        driver->RemoveEventListener(this);
}

void HUDLayer::SetRaceComponent(const boost::shared_ptr<IRaceComponent>& race)
{
    m_RaceComponent = race;
    InternalListenToLocalDriver();
}

// Leaves the old driver before joining the new one, so a repeated call with the same driver takes
// the earlier registration off first. Without a race or a local driver the HUD ends up listening
// to no driver.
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

// For example, 10.5 m/s is 37.8 km/h and shows as 37, or 23.49 mph and shows as 23.
int32_t HUDLayer::MetersPerSecToCurrentUnit(float metresPerSecond)
{
    return SpeedUnits::MetersPerSecToUnit(metresPerSecond, IsUsingKph());
}

// For example, 60 mph is 96.56 km/h and gives 96, or stays 60 when the option is mph.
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
    // The second argument makes the message wait its turn; the profile banner passes false to
    // replace what is showing.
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

// Maps an intensity event to a banner text by the mode and the player's side, then queues it. An
// event inside the id range is always taken, even when its text is empty.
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
    // The text is normally a string id for the banner to look up; raw marks one that is already
    // finished.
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
        // Takes each id in the range that has no case of its own, kLastLapEventId among them. A
        // new id added inside the range would show the lap text until it gets a case.
        text = L"UI_INTENSITY_1_LAP";
        break;
    }
    PostEventMessage(HUDMessageOptions(text, 0, false, kIntensityMessageSeconds, kIntensityMessagePriority, raw));
    return true;
}

// Claiming the line for a race mode also shuts out the wrong-way check, which acts only on kinds
// none and wrong-way. That lasts until SetWarningMessageVisible(false), even if the text is never
// shown. A wrong-way line already up changes to this text and no longer goes away when the car
// turns round.
void HUDLayer::SetWarningMessageString(const qx::String& text)
{
    m_WarningText = text;
    m_WarningKind = kWarningRaceMode;
}

void HUDLayer::SetWarningMessageStringID(const qx::String& stringID)
{
    m_WarningText = LookUpString(stringID);
    m_WarningKind = kWarningRaceMode;
}

// Neither call touches the text, so a mode sets its text before showing the line; otherwise the
// previous text appears.
void HUDLayer::SetWarningMessageVisible(bool visible)
{
    m_WarningShown = visible;
    m_WarningDelay = 0.0f;
    if (!visible) {
        m_WarningKind = kWarningNone;
        m_WarningDelay = WrongWayDelaySeconds();
    }
}

// Raises the warning when the car turns the wrong way and takes it down when it turns back,
// leaving a race mode's warning alone. Say 1.5 s of the delay is left when the car turns: the flag
// is set now, but IsWarningMessageDrawn stays false until the delay reaches 0. If the car turns
// back sooner, the full delay starts again and nothing was drawn.
void HUDLayer::InternalCheckWrongWay()
{
    const bool wrongWay = IsLocalDriverGoingWrongWay();
    if (wrongWay && !m_WarningShown && m_WarningKind == kWarningNone) {
        // Shown without SetWarningMessageVisible, so that the delay since
        // the last hide still runs: a short spell the wrong way shows
        // nothing.
        m_WarningShown = true;
        SetWarningMessageStringID(kWrongWayStringID);
        // Must follow the call above, which sets the kind to kWarningRaceMode. With that kind left
        // in place, the branch below would not take the warning down.
        m_WarningKind = kWarningWrongWay;
    } else if (!wrongWay && m_WarningShown && m_WarningKind == kWarningWrongWay) {
        m_WarningShown = false;
        m_WarningKind = kWarningNone;
        m_WarningDelay = WrongWayDelaySeconds();
    }
}

qx::String HUDLayer::LookUpString(const qx::String& id)
{
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    if (!texts)
        return id;
    qx::String text = texts->GetString(id);
    // An entry that exists but is empty counts as missing too, so the id shows up on screen in
    // place of a blank.
    return text.empty() ? id : text;
}

// The result is a plain pointer that keeps nothing alive, as the shared pointers used here end on
// return: use it at once and do not store it. The cast also gives null when the race layer's HUD
// is of another type.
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
