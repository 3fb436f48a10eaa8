/*
 * Runs a button built from layout entities: it turns pointer events and layout taps into a
 * callback and paints the press and idle effects. Set-up matches the entity's referenced layout
 * against a table of known buttons, and a match makes the button animated. A tap on an animated
 * button starts the press tracks, and OnUpdate runs the callback once they finish; on any other
 * button the callback runs at once. m_Self, a shared cell holding the button's address, is nulled
 * by the destructor, so forwarders left in the layout and methods that have just run the callback
 * can tell whether the button still exists.
 */
#include "zarn/ui/LayoutButton.h"

#include "qx/PointerEvent.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/SubLayout.h"
#include "vectormath/Vector3.h"
#include "zarn/sound/Sound.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenView.h"
#include "zarn/ui/WidgetSupport.h"

namespace zarn {
namespace ui {

namespace {

using qx::layout::AbstractColoredEntity;
using qx::layout::Entity;

// The parts of a known button layout.
struct ButtonParts {
    // The id compared with the referenced layout's; the names below it are entity ids inside that
    // layout.
    const wchar_t* layout;
    const wchar_t* base;
    const wchar_t* fill;
    const wchar_t* ring;     // null: the layout has none
    const wchar_t* ringOut;
    // The icon is this prefix's rest of the entity id after "BTN_", or,
    // with a fixed icon, that entity when the id begins with iconPrefix.
    const wchar_t* fixedIcon;
    const wchar_t* iconPrefix;
};
// InitAnimations searches this by layout id. A button whose layout is not listed gets no parts and
// no press animation from that search.
const ButtonParts kButtonParts[] = {
    {L"UI_BUTTON", L"BTN_WHITE", L"BTN_WHITE_FILL", L"BTN_WHITE_RING", L"BTN_WHITE_RING2", nullptr, L"BTN_"},
    {L"UI_BUTTON_DUELNET_FRIENDS", L"BTN_WHITE", L"BTN_WHITE_FILL", L"BTN_WHITE_RING", L"BTN_WHITE_RING2", nullptr,
     L"BTN_"},
    // The radial layout's ring names are the other way round.
    {L"UI_RADIAL_BUTTON", L"BTN_RADIAL", L"BTN_RADIAL_FILL", L"BTN_RADIAL_RING2", L"BTN_RADIAL_RING", nullptr,
     L"BTN_"},
    {L"SR_BUTTON", L"BTN_OFF", L"BTN_ON", nullptr, L"BTN_RING", L"ICON_CANCEL", L"BTN_CANCEL"},
};
const wchar_t kGlow[] = L"BTN_WHITE_GLOW";
const wchar_t kIdlePulseColour[] = L"HUD_YELLOW";
const wchar_t kIconPrefix[] = L"ICON_";

// Null for an empty pointer as well as for an entity without colour, so callers need a single
// test.
AbstractColoredEntity* Coloured(const boost::shared_ptr<Entity>& entity)
{
    return dynamic_cast<AbstractColoredEntity*>(entity.get());
}

uint8_t AlphaOf(float value)
{
    // Truncated to a byte, as the layout's 8-bit alpha takes it.
    const float scaled = value * 255.0f;
    // The negated comparison catches NaN along with zero and negative values.
    if (!(scaled > 0.0f))
        return 0;
    // 0.5 gives 127.5 and so 127. The cap comes before the cast because converting a float too
    // large for the byte is undefined.
    return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

void SetScale(const boost::shared_ptr<Entity>& entity, float scale)
{
    if (!entity)
        return;
    entity->scaleX = scale;
    entity->scaleY = scale;
    entity->transformed = true;
}

void SetAlpha(const boost::shared_ptr<Entity>& entity, float value)
{
    if (AbstractColoredEntity* coloured = Coloured(entity))
        coloured->SetAlpha(AlphaOf(value));
}

void SetRGB(const boost::shared_ptr<Entity>& entity, qx::Color colour)
{
    AbstractColoredEntity* coloured = Coloured(entity);
    if (!coloured)
        return;
    // The colour's own alpha is dropped here; SetAlpha sets that channel separately.
    unsigned char a = 0, r = 0, g = 0, b = 0;
    colour.GetARGB(a, r, g, b);
    coloured->SetRGB(r, g, b);
}

bool StartsWith(const qx::String& text, const wchar_t* prefix)
{
    return text.find(prefix) == 0;
}

qx::Color CareerColour()
{
    // Read during InitAnimations only, so a career chosen later does not recolour a button already
    // set up.
    const LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    if (!factory)
        return qx::Color::WHITE;
    const bool racer = GetSelectedCareer() == gamedata::CareerType::Racer;
    return racer ? factory->GetRacerUIEntityColour() : factory->GetCopUIEntityColour();
}

}  // namespace

void LayoutButton::TapForwarder::operator()() const
{
    // Two tests are needed: the cell may be gone, or it may be kept alive by a running Tapped or
    // OnUpdate while already holding null.
    const boost::shared_ptr<LayoutButton*> live = button.lock();
    if (live && *live)
        (*live)->Tapped();
}

// m_Self is made in the initialiser list because InternalConstruct hands it to the tap forwarder.
LayoutButton::LayoutButton(const boost::shared_ptr<qx::layout::Layout>& layout, const qx::String& entityName,
                           const TapCallback& onTap, const boost::shared_ptr<Entity>& highlight,
                           const qx::String& soundName, bool tapViaLayout)
    : m_OnTap(onTap), m_SoundName(soundName), m_TapViaLayout(tapViaLayout), m_Highlight(highlight),
      m_Self(new LayoutButton*(this))
{
    InternalConstruct(layout, entityName);
}

LayoutButton::LayoutButton(const boost::shared_ptr<qx::layout::Layout>& layout, const qx::String& entityName,
                           const TapCallback& onTap, const qx::String& soundName, bool tapViaLayout)
    : LayoutButton(layout, entityName, onTap, boost::shared_ptr<Entity>(), soundName, tapViaLayout)
{
}

// Uses the entity as given, with no look-up and no highlight. With a null entity nothing is
// registered and OnEvent refuses every event.
LayoutButton::LayoutButton(const boost::shared_ptr<Entity>& entity, const TapCallback& onTap,
                           const qx::String& soundName, bool tapViaLayout)
    : m_ButtonEntity(entity), m_OnTap(onTap), m_SoundName(soundName), m_TapViaLayout(tapViaLayout),
      m_Self(new LayoutButton*(this))
{
    if (m_TapViaLayout)
        InternalRegisterOn(m_ButtonEntity);
    InitAnimations();
}

void LayoutButton::InternalConstruct(const boost::shared_ptr<qx::layout::Layout>& layout,
                                     const qx::String& entityName)
{
    if (layout) {
        m_ButtonEntity = layout->GetEntity(entityName);
        // The layout's registration finds the entity by the same name.
        if (m_TapViaLayout)
            InternalRegisterOn(m_ButtonEntity);
    }
    InitAnimations();
}

LayoutButton::~LayoutButton()
{
    // The layout outlives the button and may be shared, so an icon left tinted by a press or an
    // idle pulse is painted back.
    if (m_Icon && Coloured(m_Icon))
        SetRGB(m_Icon, GetBaseColour());
    InternalUnregister();
    *m_Self = nullptr;
}

void LayoutButton::InternalRegisterOn(const boost::shared_ptr<Entity>& entity)
{
    if (!entity)
        return;
    // Replaces whatever handler the entity had. Setting it before the slot search means that
    // registering the same entity again renews the forwarder without using a second slot.
    entity->onTap = TapForwarder{m_Self};
    for (boost::shared_ptr<Entity>& slot : m_TapEntities) {
        if (slot == entity)
            return;
    }
    for (boost::shared_ptr<Entity>& slot : m_TapEntities) {
        if (!slot) {
            slot = entity;
            return;
        }
    }
    // Both slots hold other entities (a third SetButtonEntity): the oldest
    // keeps its forwarder, which dies with the token.
    m_TapEntities[0] = m_TapEntities[1];
    m_TapEntities[1] = entity;
}

void LayoutButton::InternalUnregister()
{
    for (boost::shared_ptr<Entity>& entity : m_TapEntities) {
        if (!entity)
            continue;
        // Only our own forwarder: another button (another screen on the same
        // shared layout) may have registered since.
        const TapForwarder* forwarder = entity->onTap.target<TapForwarder>();
        if (forwarder) {
            // An expired cell locks to null and so does not match m_Self; a handler of another
            // type has already given a null forwarder.
            const boost::shared_ptr<LayoutButton*> owner = forwarder->button.lock();
            if (owner == m_Self)
                entity->onTap.clear();
        }
        entity.reset();
    }
}

qx::Color LayoutButton::GetBaseColour() const
{
    // The disabled colour applies both to a button that is disabled and to one that is only
    // painted so.
    return m_Disabled || m_UseDisabledColour ? m_DisabledColour : m_IconColour;
}

// Animation -----------------------------------------------------------------

LayoutButton::PressTracks LayoutButton::InternalPressTracks()
{
    // Pointers into this button, so that Tapped can start and OnUpdate can step the five tracks as
    // one set.
    return PressTracks{{&m_Scale, &m_Blink, &m_Fill, &m_RingOutAlpha, &m_RingOutScale}};
}

void LayoutButton::InternalBuildPressTracks()
{
    // Builds four of the five tracks; the outer ring's alpha is laid out below.
    BuildWidgetPressTracks(m_Scale, m_Blink, m_Fill, m_RingOutScale);
    m_RingOutAlpha = KeyframeTrack(0.0f);
    // The outer ring rises to half strength by 10, holds it until 80, then fades out by
    // kPressMilliseconds. Halfway up, at 5, the value is 0.25.
    m_RingOutAlpha.AddKeyframe(0, 0.0f, kLinear);
    m_RingOutAlpha.AddKeyframe(10, 0.5f, kLinear);
    m_RingOutAlpha.AddKeyframe(80, 0.5f, kLinear);
    m_RingOutAlpha.AddKeyframe(kPressMilliseconds, 0.0f, kQuadraticIn);
    m_RingOutAlpha.Reset();
}

void LayoutButton::InitAnimations()
{
    m_IconColour = CareerColour();
    // An override entity, once set, supplies the parts in place of the original one.
    const boost::shared_ptr<Entity>& entity = m_OverrideEntity ? m_OverrideEntity : m_ButtonEntity;
    const qx::layout::SubLayout* sub = dynamic_cast<const qx::layout::SubLayout*>(entity.get());
    const ButtonParts* parts = nullptr;
    if (sub && sub->referencedLayout()) {
        for (const ButtonParts& each : kButtonParts) {
            if (sub->referencedLayout()->GetId() == each.layout) {
                parts = &each;
                break;
            }
        }
    }
    if (parts) {
        m_ButtonLayout = sub->referencedLayout();
        m_Animated = true;
        // A second set-up starts from fresh tracks rather than adding to
        // the old ones.
        InternalBuildPressTracks();
        // The parts are looked up in the referenced layout, not in the one holding the button. One
        // may come out empty, as the ring of SR_BUTTON does, and the helpers skip empty pointers.
        const qx::layout::Layout& layout = *m_ButtonLayout;
        m_Base = layout.GetEntity(parts->base);
        m_FillEntity = layout.GetEntity(parts->fill);
        m_Ring = parts->ring ? layout.GetEntity(parts->ring) : boost::shared_ptr<Entity>();
        m_RingOut = layout.GetEntity(parts->ringOut);
        for (const boost::shared_ptr<Entity>& shown : {m_FillEntity, m_Ring, m_RingOut}) {
            if (shown)
                shown->visible = true;
        }
        const qx::String& id = entity->GetId();
        if (StartsWith(id, parts->iconPrefix)) {
            if (parts->fixedIcon) {
                m_Icon = layout.GetEntity(parts->fixedIcon);
            } else {
                qx::String name = kIconPrefix;
                // For "BTN_PLAY" the four characters of "BTN_" are cut off and "ICON_PLAY" is
                // looked up.
                name += id.substr(qx::String(parts->iconPrefix).size());
                m_Icon = layout.GetEntity(name);
            }
        }
        // The glow shows only with its idle effect, from the first frame on.
        if (const boost::shared_ptr<Entity> glow = layout.GetEntity(kGlow))
            glow->visible = m_IdleState == kIdleGlow;
        AbstractColoredEntity* icon = Coloured(m_Icon);
        if (icon && icon->flags == 0) {
            // An icon outside the interface colour keeps its authored one.
            m_IconColour = icon->color;
        }
    }
    // Also runs when no parts were found, since each step below tolerates missing entities.
    UpdateEntities();
}

// Copies the current track values onto the entities. As fill rises, the fill entity goes from
// black towards the base colour while the icon goes from the base colour towards white, which
// keeps the icon readable against it.
void LayoutButton::UpdateEntities()
{
    const qx::Color base = GetBaseColour();
    const float scale = m_Scale.GetValue();
    const float blink = m_Blink.GetValue();
    const float fill = m_Fill.GetValue();
    SetScale(m_Base, scale);
    SetAlpha(m_Base, blink);
    // While the button is held, the solid look set by ButtonFillVisible stands; painting here
    // would undo it.
    if (m_FillEntity && m_ButtonState != kButtonPressed) {
        m_FillEntity->visible = true;
        SetScale(m_FillEntity, scale);
        SetRGB(m_FillEntity, qx::Color::Interpolate(qx::Color::BLACK, base, fill));
        SetAlpha(m_FillEntity, blink);
    }
    if (m_Icon) {
        SetScale(m_Icon, scale);
        SetAlpha(m_Icon, blink);
        SetRGB(m_Icon, qx::Color::Interpolate(base, qx::Color::WHITE, fill));
    }
    SetScale(m_Ring, scale);
    SetAlpha(m_Ring, blink);
    SetScale(m_RingOut, m_RingOutScale.GetValue());
    SetAlpha(m_RingOut, m_RingOutAlpha.GetValue());
}

// The fill entity is shown either way; the argument picks the colours: base fill with a white
// icon, or black fill with a base-coloured icon. Only the highlight follows it in visibility, and
// without a fill entity even that is left alone.
void LayoutButton::ButtonFillVisible(bool visible)
{
    if (!m_FillEntity)
        return;
    if (AbstractColoredEntity* fill = Coloured(m_FillEntity))
        fill->SetAlpha(255);
    m_FillEntity->visible = true;
    m_FillEntity->scaleX = 1.0f;
    m_FillEntity->scaleY = 1.0f;
    if (m_Highlight)
        m_Highlight->visible = visible;
    const qx::Color base = GetBaseColour();
    SetRGB(m_Icon, visible ? qx::Color::WHITE : base);
    SetRGB(m_FillEntity, visible ? base : qx::Color::BLACK);
}

// The four states that are not pressed look the same, but they are stored apart because OnEvent
// lets only a slid-off press be resumed.
void LayoutButton::TransitionButtonState(ButtonState state)
{
    switch (state) {
    case kButtonPressed:
        ButtonFillVisible(true);
        break;
    case kButtonIdle:
    case kButtonSlidOff:
    case kButtonReleased:
    case kButtonCancelled:
        ButtonFillVisible(false);
        break;
    default:
        break;
    }
    m_ButtonState = state;
}

// Input ---------------------------------------------------------------------

bool LayoutButton::InternalHit(float x, float y) const
{
    float width = 0.0f, height = 0.0f;
    GetOrientedViewSize(width, height);
    if (m_ButtonEntity && m_ButtonEntity->ContainsPoint(hitOffsetX, hitOffsetY, width, height, x, y))
        return true;
    // After SetButtonEntity both the original and the override entity accept the pointer.
    return m_OverrideEntity && m_OverrideEntity->ContainsPoint(hitOffsetX, hitOffsetY, width, height, x, y);
}

// True is returned for a press on the button, a slide across its edge, and a release that taps.
// Other releases and cancels change the state yet return false.
bool LayoutButton::OnEvent(const qx::Event& event)
{
    if (!m_ButtonEntity || m_Disabled)
        return false;
    if (const qx::PointerPressEvent* press = dynamic_cast<const qx::PointerPressEvent*>(&event)) {
        if (!InternalHit(static_cast<float>(press->GetX()), static_cast<float>(press->GetY())))
            return false;
        TransitionButtonState(kButtonPressed);
        return true;
    }
    if (const qx::PointerMoveEvent* move = dynamic_cast<const qx::PointerMoveEvent*>(&event)) {
        const bool hit = InternalHit(static_cast<float>(move->GetX()), static_cast<float>(move->GetY()));
        // Slid-off is reached only from pressed, so a pointer that went down elsewhere and moves
        // onto the button does not press it.
        if (m_ButtonState == kButtonSlidOff && hit) {
            TransitionButtonState(kButtonPressed);
            return true;
        }
        if (m_ButtonState == kButtonPressed && !hit) {
            TransitionButtonState(kButtonSlidOff);
            return true;
        }
        return false;
    }
    if (const qx::PointerReleaseEvent* release = dynamic_cast<const qx::PointerReleaseEvent*>(&event)) {
        const bool wasPressed = m_ButtonState == kButtonPressed;
        // With m_TapViaLayout the tap arrives through the entity's onTap; calling Tapped here too
        // would handle one release twice.
        if (!m_TapViaLayout && wasPressed &&
            InternalHit(static_cast<float>(release->GetX()), static_cast<float>(release->GetY()))) {
            // The state changes before Tapped because the callback may destroy this button, and no
            // member is touched after it.
            TransitionButtonState(kButtonReleased);
            Tapped();
            return true;
        }
        TransitionButtonState(kButtonReleased);
        return false;
    }
    if (dynamic_cast<const qx::PointerCancelEvent*>(&event))
        TransitionButtonState(kButtonCancelled);
    return false;
}

void LayoutButton::Tapped()
{
    if (!enabled || m_Disabled)
        return;
    if (m_Animated) {
        // m_Pressed holds until OnUpdate ends the animation or Reset drops it, so a second tap in
        // between is ignored.
        if (m_Pressed)
            return;
        m_Pressed = true;
        for (KeyframeTrack* track : InternalPressTracks())
            track->Play();
        // The sound starts with the animation, although the callback itself waits for OnUpdate.
        if (m_OnTap && !m_SoundName.empty())
            InternalPlaySound();
        return;
    }
    if (!m_OnTap)
        return;
    // The callback may destroy the screen that owns this button.
    const boost::shared_ptr<LayoutButton*> self = m_Self;
    // The callback is copied because m_OnTap dies with the button while the call may still be
    // running; self keeps the cell readable afterwards.
    const TapCallback callback = m_OnTap;
    const bool taken = callback();
    // *self has to be tested before m_SoundName, which is a member. Without an animation the sound
    // also depends on the callback returning true.
    if (taken && *self && !m_SoundName.empty())
        InternalPlaySound();
}

void LayoutButton::InternalPlaySound() const
{
    // Fire and forget: the sound frees itself when its event ends.
    new sound::Sound(m_SoundName, Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f), true);
}

// Frame ---------------------------------------------------------------------

void LayoutButton::OnUpdate(const qx::Timestep& step)
{
    if (!m_Idle.GetKeyframes().empty()) {
        // Played again at its end, the idle track loops, and it goes on running during a press.
        m_Idle.OnUpdate(step);
        if (m_Idle.IsFinished())
            m_Idle.Play();
    }
    if (m_Pressed && m_Animated && m_ButtonEntity) {
        for (KeyframeTrack* track : InternalPressTracks())
            track->OnUpdate(step);
        UpdateEntities();
        // The two outer ring tracks are not waited for.
        if (m_Blink.IsFinished() && m_Scale.IsFinished() && m_Fill.IsFinished()) {
            // A button disabled meanwhile lets the tap go: keeping it
            // pressed would fire it, stale, once the button is enabled.
            m_Pressed = false;
            if (enabled && !m_Disabled && m_OnTap) {
                // The callback may take the owner down with this button.
                const boost::shared_ptr<LayoutButton*> self = m_Self;
                const TapCallback callback = m_OnTap;
                // The result is not used here, as the sound was already started in Tapped.
                callback();
                if (!*self)
                    return;
            }
        }
    } else {
        // Idle effects are painted only while no press animation runs, so the two do not fight
        // over the icon's colour.
        if (m_IdleState == kIdleGlow && m_ButtonLayout) {
            if (const boost::shared_ptr<AbstractColoredEntity> glow = m_ButtonLayout->GetColoredEntity(kGlow))
                glow->SetAlpha(AlphaOf(m_Idle.GetValue()));
        } else if (m_IdleState == kIdleIconPulse && m_Icon && m_ButtonState != kButtonPressed) {
            const qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
            const qx::Color yellow = data ? data->GetColorByID(kIdlePulseColour) : qx::Color::WHITE;
            // An idle value of 1 gives the full pulse colour and 0 the base colour; white stands
            // in when there is no layout data.
            SetRGB(m_Icon, qx::Color::Interpolate(GetBaseColour(), yellow, m_Idle.GetValue()));
        }
    }
    // The callback above may have destroyed the owner; the layout stays.
    if (m_ButtonLayout) {
        // SetButtonIdleState does not touch the glow itself; its change of state shows here, at
        // the next update.
        if (const boost::shared_ptr<Entity> glow = m_ButtonLayout->GetEntity(kGlow))
            glow->visible = m_IdleState == kIdleGlow;
    }
}

// Drops a running press without its callback: the tracks go back to their start and m_Pressed is
// cleared, so OnUpdate does not finish the tap.
void LayoutButton::Reset()
{
    if (!m_Animated)
        return;
    InternalBuildPressTracks();
    UpdateEntities();
    m_Pressed = false;
}

// Setters -------------------------------------------------------------------

void LayoutButton::SetDisabled(bool disabled)
{
    m_Disabled = disabled;
    // OnEvent ignores events while disabled, so a press held at that moment would miss its release
    // and stay pressed. m_Disabled is set first because the repaint reads the base colour from it,
    // and UpdateEntities repaints the fill only once the button is no longer pressed.
    TransitionButtonState(kButtonCancelled);
    UpdateEntities();
}

void LayoutButton::SetUseDisabledColor(bool use)
{
    // Changes the look only; OnEvent and Tapped go by m_Disabled, so the button still takes taps.
    m_UseDisabledColour = use;
    UpdateEntities();
}

void LayoutButton::SetIconColour(qx::Color colour)
{
    // Keeps the authored colour that InitAnimations took from such an icon. Without an icon the
    // colour is still stored.
    if (m_Icon && m_Icon->flags == 0)
        return;
    m_IconColour = colour;
    UpdateEntities();
}

void LayoutButton::SetIcon(const boost::shared_ptr<Entity>& icon)
{
    if (!icon)
        return;
    // Hiding the old icon before showing the new one leaves the icon visible when the same one is
    // passed again. The icon colour is not taken from the new entity.
    if (m_Icon)
        m_Icon->visible = false;
    m_Icon = icon;
    m_Icon->visible = true;
    UpdateEntities();
}

void LayoutButton::SetButtonIdleState(ButtonIdleState state)
{
    m_IdleState = state;
    // Set again, the idle effect starts over from a fresh track.
    m_Idle = KeyframeTrack(0.0f);
    // The value falls from 1 to 0 and climbs back, ending where it began, so the replay in
    // OnUpdate has no jump. In the 1000 cycle it is 0.5 at 250, a glow alpha of 127.
    const int cycle = state == kIdleIconPulse ? 2000 : 1000;
    m_Idle.AddKeyframe(0, 1.0f, kLinear);
    m_Idle.AddKeyframe(cycle / 2, 0.0f, kLinear);
    m_Idle.AddKeyframe(cycle, 1.0f, kLinear);
    m_Idle.Play();
}

// Adds an entity rather than replacing m_ButtonEntity, which OnEvent still requires. The parts
// then come from the new entity; passing null goes back to those of the original.
void LayoutButton::SetButtonEntity(const boost::shared_ptr<Entity>& entity)
{
    m_OverrideEntity = entity;
    m_IconColour = qx::Color::WHITE;
    InternalRegisterOn(entity);
    InitAnimations();
}

}  // namespace ui
}  // namespace zarn
