/*
 * Turns the state of one gadget into the colours, alphas and clip of its button's image regions,
 * and a tap into a request to the driving input. The constructor clones the button layout and
 * keeps the regions that Update later changes. Update reads the driver's power-up manager afresh
 * and combines it with the jam amount and glow level set beforehand. Taps arrive apart from this,
 * through the callback the constructor puts on the tap entity.
 */
#include "zarn/layers/PowerUpButton.h"

#include <algorithm>

#include "qx/layout/Entity.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/SubLayout.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/layers/DrivingPointerInputLayer.h"
#include "zarn/layers/HUDFractions.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpState.h"

namespace zarn {
namespace layers {

namespace {

const wchar_t* const kFillRegion = L"PU_FILL";
const wchar_t* const kJammedRegion = L"PU_JAMMED";
const wchar_t* const kGlowRegion = L"PU_GLOW";
const wchar_t* const kFrameRegion = L"PU_FRAME";

qx::Color LayoutColour(const wchar_t* id)
{
    const qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
    return data ? data->GetColorByID(id) : qx::Color::WHITE;
}

void Show(const boost::shared_ptr<qx::layout::ImageRegion>& region)
{
    if (region)
        region->visible = true;
}

}  // namespace

const char* PowerUpButton::GetLookName(Look look)
{
    switch (look) {
    case kLookCharging:
        return "charging";
    case kLookReady:
        return "ready";
    case kLookInUse:
        return "in use";
    case kLookGrey:
        return "grey";
    case kLookJammed:
        return "jammed";
    }
    return "charging";
}

qx::String PowerUpButton::GetIconImageName(powerups::PowerUpID id)
{
    switch (id) {
    case powerups::Overdrive:
        return L"PU_OVERDRIVE_ICON";
    case powerups::OilSlick:
        return L"PU_OILSLICK_ICON";
    case powerups::Jammer:
        return L"PU_JAMMER_ICON";
    case powerups::Roadblock:
        return L"PU_ROADBLOCK_ICON";
    case powerups::SpikeStrip:
        return L"PU_STRIPSPIKE_ICON";
    case powerups::EMP:
        return L"PU_EMP_ICON";
    default:
        return qx::String();
    }
}

qx::String PowerUpButton::FindMissingRegion(const qx::layout::SubLayout& subLayout, powerups::PowerUpID id)
{
    const boost::shared_ptr<qx::layout::Layout>& layout = subLayout.referencedLayout();
    if (!layout)
        return subLayout.GetId();
    for (const wchar_t* name : {kFillRegion, kJammedRegion, kGlowRegion, kFrameRegion}) {
        if (!layout->GetImageRegion(name))
            return name;
    }
    const qx::String icon = GetIconImageName(id);
    // An id without an icon also gives a non-empty result, so a nitro button is reported as
    // lacking something.
    if (icon.empty() || !layout->GetImageRegion(icon))
        return icon.empty() ? qx::String(L"the icon") : icon;
    return qx::String();
}

// The side follows from the order of the enum: ids above Nitro are the cops'. Reordering the ids
// would change both the side colour and the group of gadgets Update tests as busy.
PowerUpButton::PowerUpButton(powerups::PowerUpID id, const boost::shared_ptr<qx::layout::SubLayout>& subLayout,
                             const boost::shared_ptr<qx::layout::Entity>& tap,
                             const boost::weak_ptr<car::Driver>& driver,
                             const boost::weak_ptr<DrivingPointerInputLayer>& input)
    : m_SubLayout(subLayout),
      m_PowerUpID(id),
      m_SideColour(qx::Color::WHITE),
      m_JammedColour(qx::Color::RED),
      m_TapEntity(tap),
      m_FlashTimeLeft(0.0f),
      m_PreviousCharge(0.0f),
      m_JamAmount(0.0f),
      m_CopSide(id > powerups::Nitro),
      m_GlowLevel(0.0f),
      m_Look(kLookCharging),
      m_Driver(driver),
      m_Input(input),
      m_Liveness(new int(0))
{
    if (m_SubLayout) {
        // A private copy: the button layout is shared by all five places.
        m_SubLayout->CloneReferencedLayout();
        if (const boost::shared_ptr<qx::layout::Layout> layout = GetLayout()) {
            layout->Reset();
            // The regions are looked up after the clone was made; pointers taken earlier would
            // lead into the shared layout.
            m_Fill = layout->GetImageRegion(kFillRegion);
            m_JammedOverlay = layout->GetImageRegion(kJammedRegion);
            m_Glow = layout->GetImageRegion(kGlowRegion);
            m_Frame = layout->GetImageRegion(kFrameRegion);
            const qx::String icon = GetIconImageName(id);
            if (!icon.empty())
                m_Icon = layout->GetImageRegion(icon);
        }
        m_SubLayout->visible = true;
    }
    Show(m_Fill);
    Show(m_JammedOverlay);
    Show(m_Glow);
    Show(m_Frame);
    if (m_JammedOverlay)
        m_JammedOverlay->SetColor(m_JammedColour);
    if (m_TapEntity) {
        // Captured weakly: a strong copy inside the callback would keep the token alive, and the
        // test would still pass after the button had gone.
        const boost::weak_ptr<int> alive = m_Liveness;
        m_TapEntity->onTap = [this, alive] {
            if (alive.lock())
                OnTap();
        };
    }
    Show(m_Icon);
    m_SideColour = LayoutColour(m_CopSide ? L"COP_BLUE" : L"RACER_ORANGE");
}

boost::shared_ptr<qx::layout::Layout> PowerUpButton::GetLayout() const
{
    return m_SubLayout ? m_SubLayout->referencedLayout() : boost::shared_ptr<qx::layout::Layout>();
}

void PowerUpButton::SetPositionOffset(float x, float y)
{
    if (!m_SubLayout)
        return;
    qx::layout::Entity::VertexList& vertices = m_SubLayout->GetVertices();
    for (size_t i = 0; i < vertices.size() && i < 2; ++i) {
        vertices[i].anchorOffsetX = x;
        vertices[i].anchorOffsetY = y;
    }
}

void PowerUpButton::OnTap()
{
    const boost::shared_ptr<car::Driver> driver = m_Driver.lock();
    const powerups::PowerUpManager* gadgets = driver ? driver->GetPowerUpManager().get() : nullptr;
    // Asks the manager at the moment of the tap, since m_Look is only as fresh as the last Update.
    if (!gadgets || !gadgets->IsPowerUpReady(m_PowerUpID))
        return;
    if (const boost::shared_ptr<DrivingPointerInputLayer> input = m_Input.lock())
        input->StartPowerUp(m_PowerUpID);
}

void PowerUpButton::Update(const qx::Timestep& step)
{
    // Counted down before the test below, so a flash started this frame keeps its full time. The
    // value runs on below zero, which reads as no flash.
    m_FlashTimeLeft -= static_cast<float>(step.GetMilliseconds()) * 0.001f;
    const boost::shared_ptr<car::Driver> driver = m_Driver.lock();
    const powerups::PowerUpManager* gadgets = driver ? driver->GetPowerUpManager().get() : nullptr;
    const powerups::PowerUpState* state = gadgets ? gadgets->GetPowerUpState(m_PowerUpID) : nullptr;
    // Without a state: an empty fill (level 1) and never ready.
    float level = 1.0f;
    float charge = 0.0f;
    if (state) {
        level = ClampFraction(state->GetDisplayLevel());
        charge = 1.0f - level;
        // The step up to full starts the flash, not fullness itself. The previous charge begins at
        // 0, so a gadget already full at the first Update flashes once.
        if (charge >= 1.0f && m_PreviousCharge < 1.0f)
            m_FlashTimeLeft = kReadyFlashSeconds;
    }
    bool blink = true;
    // With 1.875 s left, 1875 % 200 is 75 and the icon is lit; with 1.75 s left the remainder is
    // 150 and it is dimmed.
    if (m_FlashTimeLeft > 0.0f)
        blink = static_cast<int32_t>(m_FlashTimeLeft * 1000.0f) % (2 * kBlinkMilliseconds) < kBlinkMilliseconds;
    // Any gadget of the side in use holds the others back (nitro never).
    bool busy = false;
    if (gadgets) {
        const powerups::PowerUpID side[] = {m_CopSide ? powerups::EMP : powerups::Jammer,
                                            m_CopSide ? powerups::SpikeStrip : powerups::OilSlick,
                                            m_CopSide ? powerups::Roadblock : powerups::Overdrive};
        // The button's own gadget is in this list unless it is nitro, so a gadget in use also
        // makes its own button busy and not ready.
        for (const powerups::PowerUpID id : side)
            busy = busy || gadgets->IsPowerUpDischarging(id);
    }
    const bool ready = state && !busy && charge >= 1.0f;
    const float jam = ClampFraction(m_JamAmount);

    if (m_Glow) {
        m_Glow->SetAlpha(FractionToByte(ClampFraction(m_GlowLevel) * (1.0f - jam)));
        m_Glow->visible = ready;
    }
    if (m_Fill) {
        // A jam pushes the level towards 1, which is empty: level 0.4 with jam 0.5 gives 0.5 + 0.4
        // × 0.5 = 0.7.
        m_Fill->SetClip(0.0f, 1.0f, jam + level * (1.0f - jam), 1.0f);
        m_Fill->SetColor(qx::Color::Interpolate(ready ? m_SideColour : LayoutColour(L"UI_GREY2"), m_JammedColour, jam));
    }
    if (m_Frame)
        m_Frame->SetColor(qx::Color::Interpolate(qx::Color::WHITE, m_JammedColour, jam));
    if (m_Icon) {
        // The flash blinks the icon alone; the glow and the fill depend on ready and hold steady
        // through it.
        m_Icon->SetColor(ready && blink ? LayoutColour(L"WHITE") : LayoutColour(L"UI_GREY1"));
        m_Icon->SetAlpha(FractionToByte(1.0f - jam));
    }
    if (m_JammedOverlay)
        m_JammedOverlay->SetAlpha(FractionToByte(jam));
    // Stored after the comparison above has used the old value. Without a state the charge is 0,
    // so a full gadget flashes again once its state is back.
    m_PreviousCharge = charge;

    // The order matters. A jam outranks the rest, and in use must be tested before busy, which the
    // button's own gadget also sets and which would turn the look grey.
    if (jam >= kJammedLook)
        m_Look = kLookJammed;
    else if (ready)
        m_Look = kLookReady;
    else if (gadgets && gadgets->IsPowerUpDischarging(m_PowerUpID))
        m_Look = kLookInUse;
    else if (!state || busy)
        m_Look = kLookGrey;
    else
        m_Look = kLookCharging;
}

}  // namespace layers
}  // namespace zarn
