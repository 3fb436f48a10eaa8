// The HUD's loading, reset, events, update and its two buttons.

#include <algorithm>

#include <boost/bind/bind.hpp>

#include "qx/Event.h"
#include "qx/EngineEvents.h"
#include "qx/LayerStack.h"
#include "qx/PointerEvent.h"
#include "qx/Task.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "qx/pelio/PELIO.h"
#include "zarn/Application.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/car/simulation/EventIds.h"
#include "zarn/common/ApplicationEventIds.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/race/RaceComponentAdapter.h"
#include "zarn/gamedata/Options.h"
#include "zarn/layers/DrivingPointerInputLayer.h"
#include "zarn/layers/HUDLayer.h"
#include "zarn/layers/LayersLog.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/minimap/Minimap.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/ui/EventIds.h"
#include "zarn/ui/LayoutLayer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LocaleUtilities.h"
#include "zarn/ui/SwipeEvent.h"

namespace zarn {
namespace layers {

namespace {

// The kind picks which typed lookup HasEntity uses, so an entry in the table below asks for the
// type the drawing code needs and not just for the name. kAnyEntity has no case of its own and
// falls to the plain lookup.
enum EntityKind { kAnyEntity, kColoured, kText, kImage, kSubLayout };

struct NamedEntity {
    const wchar_t* name;
    EntityKind kind;
};

// Every entity of the HUD layout the base works with, of the kind it
// needs; "BTN_HAND_BRAKE" alone may be missing.
const NamedEntity kLayoutEntities[] = {
    {L"SPEED", kText},
    {L"SPEED_UNITS", kText},
    {L"TEXT_BOUNTY", kText},
    {L"TEXT_BOUNTY_TITLE", kText},
    {L"TIMER_GETAWAY", kText},
    {L"WRONG_WAY", kText},
    {L"TEXT_INFO", kText},
    {L"TEXT_INFO_TITLE", kText},
    {L"TEXT_INFO_2", kText},
    {L"TEXT_INFO_TITLE_2", kText},
    {L"TIME", kColoured},
    {L"POWERUP", kColoured},
    {L"ICON_NITRO", kImage},
    {L"NITRO_FILL", kImage},
    {L"ICON_NITRO_BG", kColoured},
    {L"MINIMAP_BASE", kColoured},
    {L"BTN_ACCELERATOR", kColoured},
    {L"BTN_BRAKE", kColoured},
    {L"HLP_PAUSE", kAnyEntity},
    {L"HLP_CAMERA", kAnyEntity},
    {L"HUD_PU_NOTIFICATION_POS", kAnyEntity},
    {L"HUD_PU_NOTIFICATION_BG", kSubLayout},
    {L"HUD_PA_NOTIFICATION_BG", kSubLayout},
    {L"HUD_PA_NOTIFICATION_COMBO", kSubLayout},
    {L"HUD_HEALTH_BAR", kSubLayout},
};

// Looks the entity up with the getter for its kind and keeps only whether the result is non-null.
// A new kind needs a case here, or it is checked by name alone through the default.
bool HasEntity(const qx::layout::Layout& layout, const NamedEntity& named)
{
    switch (named.kind) {
    case kColoured:
        return static_cast<bool>(layout.GetColoredEntity(named.name));
    case kText:
        return static_cast<bool>(layout.GetEntityRef<qx::layout::MutableText>(named.name));
    case kImage:
        return static_cast<bool>(layout.GetImageRegion(named.name));
    case kSubLayout:
        return static_cast<bool>(layout.GetSubLayout(named.name));
    default:
        return static_cast<bool>(layout.GetEntity(named.name));
    }
}

void SetText(qx::layout::Layout& layout, const wchar_t* name, const qx::String& text)
{
    layout.SetMutableText(name, text);
}

// The texts whose glyphs the profile-action banner needs.
const wchar_t* const kProfileActionTexts[] = {
    L"COP_ACTION_PURSUIT_STARTED",    L"COP_ACTION_ROADBLOCK_HIT",      L"COP_ACTION_TAKEDOWN",
    L"RACER_ACTION_EMP_EVADED",       L"RACER_ACTION_EVASION_STARTED",  L"RACER_ACTION_TAKEDOWN",
    L"UNIVERSAL_ACTION_CHECKPOINT",   L"UNIVERSAL_ACTION_CLEANDRIVING", L"UNIVERSAL_ACTION_DRIFT",
    L"UNIVERSAL_ACTION_GRIND",        L"UNIVERSAL_ACTION_HANDBRAKE180", L"UNIVERSAL_ACTION_JUMP",
    L"UNIVERSAL_ACTION_JUMPCAR",      L"UNIVERSAL_ACTION_NEARMISS",     L"UNIVERSAL_ACTION_NITRO",
    L"UNIVERSAL_ACTION_NUDGE",        L"UNIVERSAL_ACTION_RACEPOSITION_UP", L"UNIVERSAL_ACTION_SHORTCUT",
    L"UNIVERSAL_ACTION_SHUNT",        L"UNIVERSAL_ACTION_SLIPSTREAM",
};

}  // namespace

// Gives the plain, untranslated name that OnCameraIconTapped puts in its usage record. It is not
// meant as a text for the player, and a value outside the three views gives "Unknown".
const wchar_t* HUDLayer::GetCameraTypeName(int32_t type)
{
    switch (type) {
    case cameras::kCameraTypeBumper:
        return L"Bumper";
    case cameras::kCameraTypeBonnet:
        return L"Bonnet";
    case cameras::kCameraTypeChase:
        return L"Chase";
    default:
        return L"Unknown";
    }
}

// Only swaps the layer and does not register on the new one; that is left to the next Load.
// Setting the same layer again also unregisters the HUD from it until then.
void HUDLayer::SetInputLayer(const boost::shared_ptr<DrivingPointerInputLayer>& input)
{
    // The layer is held weakly, so one that has already gone needs no removal. The flag limits the
    // removal to a layer that Load really registered on.
    if (const boost::shared_ptr<DrivingPointerInputLayer> previous = m_InputLayer.lock()) {
        if (m_ListensToInput)
            previous->RemoveEventListener(this);
    }
    m_ListensToInput = false;
    m_InputLayer = input;
}

void HUDLayer::SetDriverActions(const boost::shared_ptr<driveractions::DriverActionManager>& actions)
{
    m_DriverActions = actions;
}

// Fetches the layout anew at each call and gives null when there is no database or no such layout,
// so callers have to test the result. The warning and the clearing of m_LayoutComplete happen
// once, guarded by a flag shared with InternalCheckLayout.
boost::shared_ptr<qx::layout::Layout> HUDLayer::InternalGetLayout()
{
    qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
    const boost::shared_ptr<qx::layout::Layout> layout = data ? data->GetLayout(kLayoutName) : nullptr;
    if (!layout && !m_LayoutMissingLogged) {
        m_LayoutMissingLogged = true;
        m_LayoutComplete = false;
        QX_LOG(g_LayersWarn) << "HUDLayer: the layout database has no \"HUD_MINIMAP\"; the HUD draws none of it\n";
    }
    return layout;
}

// Warns of the table's entities that the layout lacks. A gap does not stop the HUD: the caller
// carries on, and the cached pointers to such entities stay null and are tested before use.
void HUDLayer::InternalCheckLayout(const qx::layout::Layout& layout)
{
    for (const NamedEntity& named : kLayoutEntities) {
        if (HasEntity(layout, named))
            continue;
        if (!m_LayoutMissingLogged)
            QX_LOG(g_LayersWarn) << "HUDLayer: \"HUD_MINIMAP\" lacks the entity \"" << qx::String(named.name)
                                 << "\" of the kind the HUD draws; skipped\n";
        m_LayoutComplete = false;
    }
    // Set after the loop and not inside it, so that the first pass names each missing entity.
    // Later resets then find the flag set and stay quiet.
    if (!m_LayoutComplete)
        m_LayoutMissingLogged = true;
}

// Registers for input, resets the HUD, creates the minimap and last prepares glyphs with the
// renderer. Reset has to come before the glyphs, because Reset2 fetches the text entities that
// PrepareGlyphs works on. The result is that of the renderer step.
bool HUDLayer::Load(qx::Task& task)
{
    // The shared layout is changed below while the game thread may draw
    // the layers of its stack: only a HUD on no stack may do that.
    QX_FAIL_COND_V(GetLayerStack() != nullptr, g_LayersWarn, false,
                   "HUDLayer: Load on a HUD already on a layer stack; refused");
    if (const boost::shared_ptr<DrivingPointerInputLayer> input = m_InputLayer.lock()) {
        // Load may run more than once for the same input layer; the flag keeps the HUD from being
        // added as a listener twice.
        if (!m_ListensToInput) {
            input->AddEventListener(this);
            m_ListensToInput = true;
        }
    }
    Reset();
    // A minimap that already exists is kept when Load runs again, so Create is called at most once
    // for each one.
    if (m_Minimap && !m_Minimap->IsCreated()) {
        const boost::shared_ptr<IRaceComponent> race = m_RaceComponent.lock();
        // The cast gives null both when the race is gone and when its component is not a
        // RaceComponentAdapter. The minimap is then created with a null race component.
        const event::RaceComponentAdapter* adapter = dynamic_cast<const event::RaceComponentAdapter*>(race.get());
        const ui::LayoutLayerFactory* factory = ui::LayoutLayerFactory::GetInstance();
        const gamedata::Options* options = factory ? factory->GetOptions().get() : nullptr;
        m_Minimap->Create(task, qx::componentsold::component_ptr<event::RaceComponent>(
                                    adapter ? adapter->GetRaceComponent() : nullptr),
                          options && options->m_RunTutorial);
    }
    using boost::placeholders::_1;
    // The binding holds a bare pointer to this HUD, so the HUD has to stay alive until the
    // renderer step has run.
    return task.RunWithRenderer(boost::bind(&HUDLayer::PrepareGlyphs, this, _1));
}

// Prepares the characters each text may need before it is drawn. A text that gains a new
// character, such as another currency sign or separator, needs it added to its set here. The
// member pointers are tested because Reset2 leaves them null for entities the layout lacks.
void HUDLayer::PrepareGlyphs(const boost::intrusive_ptr<::m3g::Renderer>&)
{
    if (m_SpeedText)
        m_SpeedText->PrepareGlyphs(L"0123456789x");
    // Both unit strings are prepared, whichever of them is in use at the moment.
    if (m_SpeedUnitsText) {
        m_SpeedUnitsText->PrepareGlyphs(HUDLayer::LookUpString(kKphStringID));
        m_SpeedUnitsText->PrepareGlyphs(HUDLayer::LookUpString(kMphStringID));
    }
    if (m_BountyText)
        m_BountyText->PrepareGlyphs(L"$0123456789,./");
    if (m_RaceTimerText)
        m_RaceTimerText->PrepareGlyphs(L"0123456789:.");
    if (m_WarningEntity)
        m_WarningEntity->PrepareGlyphs(m_WarningText);
    // The banner's texts live in a layout of their own, reached through the sub-layout entity. Any
    // missing link in that chain ends the preparation here, which is why this part comes after the
    // other texts.
    const boost::shared_ptr<qx::layout::Layout> layout = InternalGetLayout();
    const boost::shared_ptr<qx::layout::SubLayout> banner =
        layout ? layout->GetSubLayout(L"HUD_PA_NOTIFICATION_BG") : nullptr;
    const boost::shared_ptr<qx::layout::Layout> bannerLayout = banner ? banner->referencedLayout() : nullptr;
    if (!bannerLayout)
        return;
    if (const boost::shared_ptr<qx::layout::AbstractText> numbers = bannerLayout->GetTextEntity(L"TEXT_PA_NUMBERS"))
        numbers->PrepareGlyphs(L"0123456789+");
    if (const boost::shared_ptr<qx::layout::AbstractText> action = bannerLayout->GetTextEntity(L"TEXT_PA")) {
        for (const wchar_t* id : kProfileActionTexts)
            action->PrepareGlyphs(HUDLayer::LookUpString(id));
    }
}

// Brings the layout, banners, queues, fade and tutorial back to their starting state, then calls
// Reset2 to fetch the entities. Without a layout, the queues, the fade and the tutorial are still
// reset.
void HUDLayer::Reset()
{
    const boost::shared_ptr<qx::layout::Layout> layout = InternalGetLayout();
    if (layout) {
        InternalCheckLayout(*layout);
        // This resets the layout itself, so it has to come before the colours and tap callbacks
        // that are put on it below.
        ResetEntities(layout);
        layout->SetColoredEntityColor(L"TIME", m_NitroColour);
        layout->SetColoredEntityColor(L"TEXT_BOUNTY_TITLE", m_NitroColour);
        layout->SetColoredEntityColor(L"NITRO_FILL", m_NitroColour);
        layout->SetColoredEntityColor(L"TEXT_INFO_TITLE_2", m_NitroColour);
        layout->SetColoredEntityColor(L"TEXT_INFO_TITLE", m_NitroColour);
        layout->SetColoredEntityColor(L"ICON_NITRO", m_NitroColour);
        layout->SetColoredEntityColor(L"POWERUP", m_GadgetTitleColour);
        layout->SetColoredEntityColor(L"TIMER_GETAWAY", qx::Color::WHITE);
        // The callbacks outlive this HUD on the shared layout: each holds
        // the HUD weakly and does nothing once it is gone.
        const boost::weak_ptr<int> alive = m_Liveness;
        layout->RegisterOnTapCallback(L"HLP_CAMERA", [this, alive] {
            if (alive.lock())
                OnCameraIconTapped();
        });
        layout->RegisterOnTapCallback(L"HLP_PAUSE", [this, alive] {
            if (alive.lock())
                OnPauseTapped();
        });
        layout->SetColoredEntityColors(m_SideColour, 1);
        // The gadget buttons, the jam effect's pieces and the health bar.
        InternalResetGadgetsAndHealth(*layout);
        // The banner's position is worked out from the HUD's present size, so the size has to be
        // set before Reset. Only the vertical part is kept.
        const float width = static_cast<float>(GetWidth());
        const float height = static_cast<float>(GetHeight());
        m_EventBannerY = layout->GetEntityPosition(L"HUD_PU_NOTIFICATION_POS", 0.0f, 0.0f, width, height).getY();
        m_EventBanner = layout->GetSubLayout(L"HUD_PU_NOTIFICATION_BG");
        m_ProfileActionBanner = layout->GetSubLayout(L"HUD_PA_NOTIFICATION_BG");
        m_ComboBanner = layout->GetSubLayout(L"HUD_PA_NOTIFICATION_COMBO");
        if (m_ComboBanner)
            m_ComboBanner->visible = false;
    }
    m_ProfileActionQueue.Clear();
    m_EventMessageQueue.Clear();
    // The HUD starts fully transparent. OnEvent also takes no touches while this is zero, so the
    // buttons do not respond until OnUpdate has begun the fade.
    m_FadeIn = 0.0f;
    m_Tutorial.SetScreenSize(static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
    m_Tutorial.ResetTutorial();
    Reset2();
}

// Caches the entities that are used often, so that they need not be looked up by name each time.
// If there is no layout, the members keep what they held before. Run it after the layout's reset,
// as Reset does.
void HUDLayer::Reset2()
{
    const boost::shared_ptr<qx::layout::Layout> layout = InternalGetLayout();
    if (layout) {
        m_SpeedText = layout->GetEntityRef<qx::layout::MutableText>(L"SPEED");
        m_SpeedUnitsText = layout->GetEntityRef<qx::layout::MutableText>(L"SPEED_UNITS");
        m_BountyText = layout->GetEntityRef<qx::layout::MutableText>(L"TEXT_BOUNTY");
        m_NitroIcon = layout->GetImageRegion(L"ICON_NITRO");
        m_NitroFill = layout->GetImageRegion(L"NITRO_FILL");
        if (m_NitroFill) {
            m_NitroFill->pivotX = 0.0f;
            m_NitroFill->pivotY = 0.0f;
        }
        m_Accelerator = layout->GetColoredEntity(L"BTN_ACCELERATOR");
        m_HandBrake = layout->GetColoredEntity(L"BTN_HAND_BRAKE");
        m_Brake = layout->GetColoredEntity(L"BTN_BRAKE");
        m_WarningEntity = layout->GetEntityRef<qx::layout::MutableText>(L"WRONG_WAY");
        m_RaceTimerText = layout->GetEntityRef<qx::layout::MutableText>(L"TIMER_GETAWAY");
    }
    // A restart may bring the player's driver anew.
    InternalListenToLocalDriver();
    const ui::LayoutLayerFactory* factory = ui::LayoutLayerFactory::GetInstance();
    const gamedata::Options* options = factory ? factory->GetOptions().get() : nullptr;
    // Without options the current view is kept. The call also does work beyond storing the number:
    // it writes the checked value back to the option and switches the scene's camera.
    SetCurrentCameraType(options ? options->m_CameraMode.GetValue() : m_CameraType);
    ApplyTimeOfDayColor();
}

// Resets the layout and then puts starting values in its texts, so that nothing from an earlier
// race stays on show. The bracketed texts are placeholders that have to be overwritten before they
// are seen.
void HUDLayer::ResetEntities(const boost::shared_ptr<qx::layout::Layout>& layout)
{
    if (!layout)
        return;
    layout->Reset();
    SetText(*layout, L"TEXT_BOUNTY_TITLE", LookUpString(L"UI_BOUNTY"));
    SetText(*layout, L"TEXT_BOUNTY", ui::LocaleUtilities::GetBountyString(0));
    SetText(*layout, L"TIMER_GETAWAY", L"[uninitialised]");
    SetText(*layout, L"TEXT_INFO_TITLE", L"[uninitialised]");
    SetText(*layout, L"TEXT_INFO", L"[uninitialised]");
    layout->SetEntityVisible(L"TEXT_INFO_2", false);
    layout->SetEntityVisible(L"TEXT_INFO_TITLE_2", false);
    // Shown while there is a player's health to show.
    layout->SetEntityVisible(L"HUD_HEALTH_BAR", static_cast<bool>(m_PlayerHealthBar));
}

// Tints the whole layout by the race's time of day. Having no race, no layout database or a time
// other than dusk and night all end in white, which also clears a tint left by an earlier race.
void HUDLayer::ApplyTimeOfDayColor()
{
    const boost::shared_ptr<qx::layout::Layout> layout = InternalGetLayout();
    if (!layout)
        return;
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    const qx::String timeOfDay = race ? race->GetTimeOfDayStringID() : qx::String();
    const qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
    qx::Color colour = qx::Color::WHITE;
    if (data && timeOfDay == L"UI_DUSK")
        colour = data->GetColorByID(L"HUD_DUSK");
    else if (data && timeOfDay == L"UI_NIGHT")
        colour = data->GetColorByID(L"HUD_NIGHT");
    layout->SetModulationColor(colour);
}

// Besides whatever drawing makes of it, the flag decides in OnEvent whether touches reach the
// buttons and whether resuming the game brings up the pause screen.
void HUDLayer::SetVisible(bool visible)
{
    m_Visible = visible;
}

// Called by OnEvent when the layer insert event arrives; the base has nothing to do then.
void HUDLayer::OnInsert() {}

// Adds nothing, so the caller's list is left as it was.
void HUDLayer::GetModeTexts(orvostl::vector<ModeText>&) const {}

void HUDLayer::DrawInfo(boost::shared_ptr<qx::layout::Layout>) {}

void HUDLayer::RenderMinimapTexture(const boost::intrusive_ptr<::m3g::Renderer>&)
{
    if (m_Minimap)
        m_Minimap->RenderMinimapTexture();
}

// Gives null when there is no factory; OnPauseTapped treats that as having no screen to show.
boost::shared_ptr<qx::Layer> HUDLayer::CreateScreenLayer(int32_t screenId)
{
    ui::LayoutLayerFactory* factory = ui::LayoutLayerFactory::GetInstance();
    return factory ? boost::shared_ptr<qx::Layer>(factory->CreateLayoutLayer(screenId)) : nullptr;
}

bool HUDLayer::IsTwoPlayerGame() const
{
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    return race && race->IsMultiplayer();
}

// With no application or no race layer the race counts as not paused. OnEvent uses this to ignore
// an upward swipe for nitro during a pause.
bool HUDLayer::IsRacePaused() const
{
    qx::app::Application* application = qx::app::Application::GetApplication();
    const boost::shared_ptr<RaceLayer> race = application ? application->GetRaceLayer() : nullptr;
    return race && race->IsPaused();
}

void HUDLayer::LogUsage(int32_t code, int32_t key, const qx::String& value)
{
    qx::pelio::PELIO::GetPELIO().LogOrvoServer(code, key, value);
}

// Runs both for a tap on the pause icon and when OnEvent sees the game resumed. The screen is
// pushed on the HUD's own stack, so off a stack none is even created.
void HUDLayer::OnPauseTapped()
{
    const int32_t id = IsTwoPlayerGame() ? kMultiplayerPauseScreenId : kPauseScreenId;
    qx::LayerStack* stack = GetLayerStack();
    const boost::shared_ptr<qx::Layer> screen = stack ? CreateScreenLayer(id) : nullptr;
    if (!screen) {
        // Warns only the first time, since the player may tap again and again. The toggle sound is
        // also skipped, as it belongs to a screen that was shown.
        if (!m_PauseScreenMissingLogged)
            QX_LOG(g_LayersWarn) << "HUDLayer: no pause screen " << id
                                 << (stack ? " to show" : ": the HUD is on no layer stack") << "; the tap does nothing\n";
        m_PauseScreenMissingLogged = true;
        return;
    }
    stack->Push(screen);
    PlayInterfaceSound(sound::SoundLoader::GetUISoundToggle());
}

void HUDLayer::OnCameraIconTapped()
{
    // Adding 2 modulo 3 steps back by one without going negative: 2 gives 1, 1 gives 0, and 0
    // gives 2. It relies on m_CameraType being 0 to 2, which SetCurrentCameraType ensures.
    const int32_t type = (m_CameraType + 2) % 3;
    SetCurrentCameraType(type);
    PlayInterfaceSound(sound::SoundLoader::GetUISoundCamera());
    LogUsage(kCameraUsageCode, kCameraUsageKey, GetCameraTypeName(type));
}

// Keeps the option, the member and the scene's camera in step. The range check comes first, so all
// three get the corrected value; 7, for example, is stored as the chase view.
void HUDLayer::SetCurrentCameraType(int32_t type)
{
    // The option holds 0 to 2; anything else is the chase view.
    if (type < cameras::kCameraTypeBumper || type > cameras::kCameraTypeChase)
        type = cameras::kCameraTypeChase;
    const ui::LayoutLayerFactory* factory = ui::LayoutLayerFactory::GetInstance();
    if (gamedata::Options* options = factory ? factory->GetOptions().get() : nullptr)
        options->m_CameraMode.SetValue(type);
    m_CameraType = type;
    // If the scene is gone the choice is still stored, and Reset2 applies it again at the next
    // reset.
    if (const boost::shared_ptr<ZARNScene> scene = m_Scene.lock())
        scene->SwitchInGameCamera(static_cast<cameras::CameraType>(type));
}

// Sets a button's highlight to full when its pedal goes down and to zero when it is let go.
// OnUpdate lowers the highlights as time passes, so a pedal held without a new start event fades
// out after one second.
void HUDLayer::InternalOnPedal(int32_t id)
{
    switch (id) {
    case car::kStartAcceleratingEventId:
        m_AcceleratorHighlight = 1.0f;
        break;
    case car::kStopAcceleratingEventId:
        m_AcceleratorHighlight = 0.0f;
        break;
    case car::kStartBrakingEventId:
        m_BrakeHighlight = 1.0f;
        break;
    case car::kStopBrakingEventId:
        m_BrakeHighlight = 0.0f;
        break;
    case car::kStartHandBrakingEventId:
        m_HandBrakeHighlight = 1.0f;
        break;
    case car::kStopHandBrakingEventId:
        m_HandBrakeHighlight = 0.0f;
        break;
    default:
        break;
    }
}

// Offers a touch to the layout's buttons and tells the driving input which fingers to leave alone.
// The casts are made only for the matching event id, and an event that fails its cast is ignored.
bool HUDLayer::InternalOnPointer(const qx::Event& event)
{
    const qx::PointerPressEvent* press = event.GetEventId() == qx::kPointerPressEventId
                                             ? dynamic_cast<const qx::PointerPressEvent*>(&event)
                                             : nullptr;
    const qx::PointerReleaseEvent* release = event.GetEventId() == qx::kPointerReleaseEventId
                                                 ? dynamic_cast<const qx::PointerReleaseEvent*>(&event)
                                                 : nullptr;
    const boost::shared_ptr<qx::layout::Layout> layout = InternalGetLayout();
    const boost::shared_ptr<DrivingPointerInputLayer> input = m_InputLayer.lock();
    const float width = static_cast<float>(GetWidth());
    const float height = static_cast<float>(GetHeight());
    if (press) {
        const bool took = layout && layout->OnPointerPressed(0.0f, 0.0f, width, height, static_cast<float>(press->GetX()),
                                                             static_cast<float>(press->GetY()), press->GetPointer());
        if (input) {
            // A finger that landed on a button is marked so that it does not also steer. Any other
            // press clears the mark for its id: OnEvent does not bring releases here outside a
            // race or tutorial, so a mark can outlast its touch, and ids may be used again.
            if (took)
                input->SetInvalidPointerId(press->GetPointer());
            else
                input->ClearInvalidPointerId(press->GetPointer());
        }
        // A press is reported as not handled even when a button took it; the mark set above is
        // what keeps the driving input off that finger.
        return false;
    }
    if (release) {
        // The mark is lifted whether or not the release hits a button, so the finger's next touch
        // can drive again.
        if (input)
            input->ClearInvalidPointerId(release->GetPointer());
        return layout && layout->OnPointerReleased(0.0f, 0.0f, width, height, static_cast<float>(release->GetX()),
                                                   static_cast<float>(release->GetY()), release->GetPointer());
    }
    return false;
}

// Handles the events in a fixed order: layer and application events, swipes, touches, gadgets,
// intensity and last the pedals. Each earlier match returns, so a pedal event gets its highlight
// only if the gadget and intensity steps did not take it.
bool HUDLayer::OnEvent(const qx::Event& event)
{
    const int32_t id = event.GetEventId();
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    if (id == qx::kLayerInsertEventId) {
        OnInsert();
        return false;
    }
    if (id == qx::app::kResumedGameEventId) {
        // A game that comes back to the foreground does not run on at once: the pause screen is
        // put up first, unless the HUD is hidden or the race is already over.
        if (m_Visible && race && !race->RaceCompleteFlagSet())
            OnPauseTapped();
        return false;
    }
    if (id == ui::kSwipeUpStartedEventId || id == ui::kSwipeDownStartedEventId) {
        // The swipe's finger belongs to the driving now, not to a button.
        const ui::SwipeUpStartedEvent* up = dynamic_cast<const ui::SwipeUpStartedEvent*>(&event);
        const ui::SwipeDownStartedEvent* down = dynamic_cast<const ui::SwipeDownStartedEvent*>(&event);
        // Stays at -1 if the event is of neither swipe type, and the layout's pointer state is
        // then left alone.
        const int pointer = up ? up->GetPointer() : down ? down->GetPointer() : -1;
        // A downward swipe lights the hand brake button and an upward one fires the nitro. Only
        // the nitro is held back by a pause.
        if (id == ui::kSwipeDownStartedEventId)
            m_HandBrakeHighlight = 1.0f;
        else if (!IsRacePaused())
            OnNitroTapped();
        if (pointer >= 0) {
            if (const boost::shared_ptr<qx::layout::Layout> layout = InternalGetLayout())
                layout->ResetPointerState(pointer);
        }
        return false;
    }
    const bool touchable = m_Visible && m_FadeIn > 0.0f;
    if (id == qx::kPointerPressEventId && touchable)
        return InternalOnPointer(event);
    // A release needs more than a press does: the race must be running or in its tutorial. A
    // finger lifted in any other state therefore does not fire a button.
    if (id == qx::kPointerReleaseEventId && touchable && race && (race->IsInRaceState() || race->IsInTutorial()))
        return InternalOnPointer(event);
    // The gadget events go on to the other listeners.
    if (ProcessPowerUpEvent(event))
        return false;
    if (ProcessIntensityEvent(event))
        return true;
    InternalOnPedal(id);
    return false;
}

// Advances the HUD's clocks, fades, queues, minimap and markers by one frame. Clocks and fades
// count in seconds, so a 16 ms step adds 0.016. It returns false, as the step is not used up here.
bool HUDLayer::OnUpdate(const qx::Timestep& step)
{
    const float seconds = static_cast<float>(step.GetMilliseconds()) * 0.001f;
    const boost::shared_ptr<IRaceComponent> race = GetRace();
    // The fade rises by one per second, so the HUD is fully shown a second after the race first
    // allows it. While the race does not allow it the value stands still and does not fall.
    if (race && race->ShouldDrawHUD())
        m_FadeIn = std::min(1.0f, std::max(0.0f, m_FadeIn + seconds));
    m_NitroIdleClock += seconds;
    m_PulseClock += seconds;
    InternalUpdatePowerUpButtons(step);
    if (!IsRaceInTutorial())
        InternalCheckWrongWay();
    if (m_WarningShown)
        m_WarningDelay -= seconds;
    if (const boost::shared_ptr<qx::layout::Layout> layout = InternalGetLayout())
        layout->SetAlphaFactor(m_FadeIn);
    // The minimap fades with the HUD and is dimmed further by jamming: a full fade of 1 with a jam
    // intensity of 0.25 gives an alpha of 0.75.
    if (m_Minimap)
        m_Minimap->SetAlphaFactor(m_FadeIn * (1.0f - m_JamIntensity));
    UpdateJammerOrEMPEffect(step);
    m_Tutorial.Update(step);
    m_ProfileActionQueue.Update(step);
    m_EventMessageQueue.Update(step);
    // The profile banner wipes in over the fade time; an empty queue or a
    // combo run out starts the next wipe from nothing.
    const float fade = debug::Tweaks::GetInstance()->m_HUDMessageTransitionTime;
    // With a transition time of 0.5 s, a step of 0.1 s adds 0.2 to the reveal. A time of zero
    // shows the banner whole at once and avoids dividing by zero.
    if (fade > 0.0f)
        m_ProfileActionReveal += seconds / fade;
    else
        m_ProfileActionReveal = 1.0f;
    // Tested after the step has been added, so that an empty queue or a spent combo wins over this
    // frame's progress. Otherwise the value is held between 0 and 1.
    if (m_ProfileActionQueue.IsEmpty() || GetComboFraction() <= 0.0f)
        m_ProfileActionReveal = 0.0f;
    else
        m_ProfileActionReveal = std::min(1.0f, std::max(0.0f, m_ProfileActionReveal));
    // A jammer's hit blanks the minimap's icons after a delay.
    if (m_MinimapJamPending) {
        m_MinimapJamDelay -= seconds;
        // Acts on the first frame that takes the delay below zero: from 0.02 s, steps of 0.016 s
        // leave 0.004 and then -0.012, so the second frame does it. The pending flag is cleared
        // even without a minimap, so the hit is used up once.
        if (m_MinimapJamDelay < 0.0f) {
            if (m_Minimap)
                m_Minimap->DisableLayer(static_cast<minimap::Minimap::MinimapLayer>(kMinimapJammedLayer),
                                        m_MinimapJamDuration);
            m_MinimapJamPending = false;
        }
    }
    if (m_PlayerHealthBar)
        m_PlayerHealthBar->Update(step);
    if (m_Minimap)
        m_Minimap->OnUpdate(step);
    m_InfoCycleTimer += seconds;
    // The timer restarts from zero and drops the time beyond the limit, so a cycle can run up to
    // one frame long.
    if (m_InfoCycleTimer > POS_LAP_COUNT_SWITCH_TIME)
        m_InfoCycleTimer = 0.0f;
    // Each highlight loses one per second and stops at zero: a pedal pressed at 1.0 stands at 0.75
    // after 250 ms.
    m_BrakeHighlight = std::max(0.0f, m_BrakeHighlight - seconds);
    m_HandBrakeHighlight = std::max(0.0f, m_HandBrakeHighlight - seconds);
    m_AcceleratorHighlight = std::max(0.0f, m_AcceleratorHighlight - seconds);
    OnUpdateCountdown(step);
    StepMarkersAndSpikeStrip(step.GetMilliseconds());
    // The markers are used without a test, so the list must not hold null pointers, and OnUpdate
    // of a marker must not add to or remove from the list.
    for (const boost::shared_ptr<carmarkers::CarMarker>& marker : m_CarMarkers)
        marker->OnUpdate(step);
    return false;
}

}  // namespace layers
}  // namespace zarn
