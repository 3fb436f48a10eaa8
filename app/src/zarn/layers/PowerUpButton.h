#pragma once
// One gadget button of the race HUD: the gadget's icon, its charge as a
// fill rising from the bottom, a pulsing glow and a 2 s flash when the
// gadget becomes ready, a grey look while it cannot be fired and a red
// jammed look while the player is jammed or hit by an EMP. A tap on a ready
// button fires the gadget through the driving input.
//
// The button draws through its sub-layout ("PU_1" to "PU_5") of the HUD
// layout, whose referenced layout it clones so that every button changes
// only its own copy. The tap entity ("HLP_PU_1" to "HLP_PU_5") sits on the
// shared layout, which outlives the button (the next race's HUD takes it
// over): its callback holds the button weakly and does nothing once the
// button is gone.
//
// Held by the HUD through a shared pointer; game thread only.

#include <cstdint>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/Color.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "zarn/powerups/ids/PowerUpID.h"

namespace qx {
namespace layout {
class Entity;
class ImageRegion;
class Layout;
class SubLayout;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace car {
class Driver;
}  // namespace car
namespace layers {

class DrivingPointerInputLayer;

class PowerUpButton {
public:
    // What the button shows, as the race's trace names it.
    enum Look { kLookCharging = 0, kLookReady = 1, kLookInUse = 2, kLookGrey = 3, kLookJammed = 4 };
    static const char* GetLookName(Look look);  // "charging", "ready", "in use", "grey", "jammed"

    // The flash when the gadget becomes ready, seconds, and its blink
    // (on, then off, for this long each), milliseconds.
    static constexpr float kReadyFlashSeconds = 2.0f;
    static constexpr int32_t kBlinkMilliseconds = 100;
    // From this jam amount on the button shows as jammed.
    static constexpr float kJammedLook = 0.5f;

    // The icon's image region of a gadget ("PU_OVERDRIVE_ICON" ...); empty
    // for nitro and any other id.
    static qx::String GetIconImageName(powerups::PowerUpID id);
    // The first region a button of the gadget needs that the sub-layout's
    // layout lacks ("PU_FILL", "PU_JAMMED", "PU_GLOW", "PU_FRAME", the
    // icon), or empty when it has them all; the sub-layout's name when it
    // refers to no layout.
    static qx::String FindMissingRegion(const qx::layout::SubLayout& subLayout, powerups::PowerUpID id);

    // The button of a gadget on its sub-layout and tap entity, for the
    // local driver (whose gadgets it shows) and the driving input (which
    // fires them), both held weakly. The sub-layout must hold every region
    // (FindMissingRegion); the HUD checks that first.
    PowerUpButton(powerups::PowerUpID id, const boost::shared_ptr<qx::layout::SubLayout>& subLayout,
                  const boost::shared_ptr<qx::layout::Entity>& tap, const boost::weak_ptr<car::Driver>& driver,
                  const boost::weak_ptr<DrivingPointerInputLayer>& input);
    PowerUpButton(const PowerUpButton&) = delete;
    PowerUpButton& operator=(const PowerUpButton&) = delete;

    // The jam shake: vertices 0 and 1 of the sub-layout offset by (x, y).
    void SetPositionOffset(float x, float y);
    // Fires the gadget when the local driver's manager says it is ready.
    void OnTap();
    qx::String GetIconImageName() const { return GetIconImageName(m_PowerUpID); }
    // The look of this frame, after the HUD set the jam amount and the glow
    // level.
    void Update(const qx::Timestep& step);

    // 0 to 1, written by the HUD every frame before Update.
    void SetJamAmount(float amount) { m_JamAmount = amount; }
    void SetGlowLevel(float level) { m_GlowLevel = level; }

    powerups::PowerUpID GetPowerUpID() const { return m_PowerUpID; }
    bool IsCopSide() const { return m_CopSide; }
    qx::Color GetSideColour() const { return m_SideColour; }
    float GetFlashTimeLeft() const { return m_FlashTimeLeft; }
    float GetPreviousCharge() const { return m_PreviousCharge; }
    float GetJamAmount() const { return m_JamAmount; }
    float GetGlowLevel() const { return m_GlowLevel; }
    // As of the last Update.
    Look GetLook() const { return m_Look; }
    bool IsReady() const { return m_Look == kLookReady; }
    const boost::shared_ptr<qx::layout::SubLayout>& GetSubLayout() const { return m_SubLayout; }
    const boost::shared_ptr<qx::layout::Entity>& GetTapEntity() const { return m_TapEntity; }
    // The button's own copy of the button layout.
    boost::shared_ptr<qx::layout::Layout> GetLayout() const;
    const boost::shared_ptr<qx::layout::ImageRegion>& GetIcon() const { return m_Icon; }
    const boost::shared_ptr<qx::layout::ImageRegion>& GetFill() const { return m_Fill; }
    const boost::shared_ptr<qx::layout::ImageRegion>& GetFrame() const { return m_Frame; }
    const boost::shared_ptr<qx::layout::ImageRegion>& GetJammedOverlay() const { return m_JammedOverlay; }
    const boost::shared_ptr<qx::layout::ImageRegion>& GetGlow() const { return m_Glow; }

private:
    boost::shared_ptr<qx::layout::SubLayout> m_SubLayout;
    powerups::PowerUpID m_PowerUpID;
    qx::Color m_SideColour;
    qx::Color m_JammedColour;
    boost::shared_ptr<qx::layout::Entity> m_TapEntity;
    float m_FlashTimeLeft;
    float m_PreviousCharge;
    boost::shared_ptr<qx::layout::ImageRegion> m_Icon;
    boost::shared_ptr<qx::layout::ImageRegion> m_Fill;
    boost::shared_ptr<qx::layout::ImageRegion> m_Frame;
    boost::shared_ptr<qx::layout::ImageRegion> m_JammedOverlay;
    boost::shared_ptr<qx::layout::ImageRegion> m_Glow;
    float m_JamAmount;
    bool m_CopSide;
    float m_GlowLevel;
    Look m_Look;
    boost::weak_ptr<car::Driver> m_Driver;
    boost::weak_ptr<DrivingPointerInputLayer> m_Input;
    // The tap callback on the shared layout holds this weakly.
    boost::shared_ptr<int> m_Liveness;
};

}  // namespace layers
}  // namespace zarn
