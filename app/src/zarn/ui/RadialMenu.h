#pragma once
// The main menu's and the pause screens' ring of items: a large button at
// the rim of a circle whose centre, the rotation axis, lies at or beyond
// the screen edge, the neighbouring items smaller and dimmer on the same
// circle to either side. A drag along the rim, a tap on a neighbour or on
// one of the spin arrows ("ARROW_GLOW1", "ARROW_GLOW2") turns the ring one
// item with a 0.15 s smoothstep spin and the radial sound; a tap on the
// centre button plays the 480 ms selection animation and then runs the
// item's action: the tap callback that the screen left on the item's icon
// (a LayoutButton on the icon entity does that, and keeps the call safe
// once the screen is gone).
//
// The geometry comes from the helper points "POS_BTN_ROT_AXIS",
// "POS_BTN_CNTR" and "POS_BTN_CNTR_NEXT" of the menu layout placed over
// the whole screen; the items are drawn with the fill, ring and glow of
// "UI_RADIAL_BUTTON". Both layouts are the menu's own duplicates of the
// layout database's objects, as the menu turns, fades and recolours their
// entities. A layout without one of the named pieces still makes a menu:
// the piece is left out, with one log line for that menu; without its
// three points (or with the centre on the axis) the menu draws nothing
// and takes no event.
//
//     std::vector<RadialMenuItem> items;
//     items.push_back(RadialMenuItem(icon, L"MENU_PLAY", SoundLoader::GetUISoundSelect()));
//     menu = boost::make_shared<RadialMenu>(L"UI_RADIAL_MENU", pack, items, colour);
//     menu->InitTransitionIn();             // when the screen comes in
//     ...
//     menu->OnEvent(event); menu->Update(step); menu->Draw(graphics);
//
// Owned by its screen through a shared pointer. Game thread only.

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "general/animation/KeyframeTrack.h"
#include "qx/Color.h"
#include "qx/QXString.h"
#include "zarn/ui/WidgetSupport.h"

namespace qx {
class Event;
class SpriteGraphics;
class TexturePack;
class Timestep;
namespace layout {
class Entity;
class ImageRegion;
class Layout;
class StretchingImageRegion;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace ui {

// The way a spin turns the ring.
enum TransitionDirection : int32_t {
    kTransitionPrevious = 0,  // the current index steps back by one
    kTransitionNext = 1,      // ... forward by one
};

class RadialMenuItem {
public:
    RadialMenuItem(const boost::shared_ptr<qx::layout::ImageRegion>& icon, const qx::String& label,
                   const qx::String& sound);

    // The string id of the text under the centre button.
    qx::String label;
    // Played when the item is selected; empty: none.
    qx::String sound;
    // The item's picture; its tap callback is the item's action.
    boost::shared_ptr<qx::layout::ImageRegion> icon;
};

class RadialMenu {
public:
    enum ButtonState : int32_t {
        Normal = 0,
        Pressed = 1,
        PressedOutside = 2,
        Released = 3,
        Cancelled = 4,
    };
    enum MenuState : int32_t {
        kMenuGone = 0,
        kMenuComingIn = 1,
        kMenuActive = 2,
        kMenuGoingOut = 3,
    };
    enum DragGesture : int32_t {
        kDragNone = 0,
        kDragArmed = 1,
        kDragSpunBackward = 2,
        kDragSpunForward = 3,
        kDragFinished = 4,
    };
    // The transition tracks, by what they move.
    enum TransitionTrack : int32_t {
        kTrackLine3 = 0,
        kTrackLine2,
        kTrackLine1,
        kTrackSlotBefore,  // slot -1
        kTrackSlotCentre,  // slot 0
        kTrackSlotAfter,   // slot +1
        kTrackBackdrop,
        kTransitionTrackCount,
    };

    static constexpr float kSpinSeconds = 0.15f;
    // Presses this close to the centre (squared pixels) arm a drag; those
    // farther than the second do not count at all.
    static constexpr float kDragArmDistanceSquared = 32400.0f;
    static constexpr float kPressLimitDistanceSquared = 64800.0f;
    // Releases within this many radii of the axis are the menu's own.
    static constexpr float kOwnAreaRadii = 1.2f;
    static constexpr int kSelectionMilliseconds = kWidgetPressMilliseconds;

    static const wchar_t* const kMenuLayoutId;    // "UI_RADIAL_MENU"
    static const wchar_t* const kButtonLayoutId;  // "UI_RADIAL_BUTTON"
    static const wchar_t* const kAxisPoint;       // "POS_BTN_ROT_AXIS"
    static const wchar_t* const kCentrePoint;     // "POS_BTN_CNTR"
    static const wchar_t* const kNeighbourPoint;  // "POS_BTN_CNTR_NEXT"
    static const wchar_t* const kSpinArrowLeft;   // "ARROW_GLOW1"
    static const wchar_t* const kSpinArrowRight;  // "ARROW_GLOW2"
    static const wchar_t* const kLabelText;       // "STRING_BTN_RADIAL"
    static const wchar_t* const kLines[3];        // "RADIAL_LINE1" to "RADIAL_LINE3"
    static const wchar_t* const kBackdrop;        // "RADIAL_BG"
    static const wchar_t* const kArrowDown;       // "ARROW_DOWN"
    static const wchar_t* const kArrowUp;         // "ARROW_UP"
    static const wchar_t* const kFill;            // "BTN_RADIAL_FILL"
    static const wchar_t* const kRing;            // "BTN_RADIAL_RING"
    static const wchar_t* const kGlow;            // "BTN_GLOW"

    // Builds the geometry and the selection tracks; the menu stays inert
    // until InitTransitionIn.
    RadialMenu(const qx::String& layoutId, boost::shared_ptr<qx::TexturePack>& pack,
               const std::vector<RadialMenuItem>& items, qx::Color colour);
    virtual ~RadialMenu();
    RadialMenu(const RadialMenu&) = delete;
    RadialMenu& operator=(const RadialMenu&) = delete;

    void Update(const qx::Timestep& step);
    void Draw(qx::SpriteGraphics& graphics);
    // True when the menu took the event.
    bool OnEvent(const qx::Event& event);
    void InitTransitionIn();
    void InitTransitionOut();
    // The 1 s glow pulse as an alpha byte.
    uint8_t GetGlowAlpha() const;

    void PlaySelectedAnimation();
    void StartTransition(TransitionDirection direction);
    void OnSpinLeftTapped();
    void OnSpinRightTapped();
    void TransitionButtonState(ButtonState state);
    // Both the point and the last press lie strictly inside the circle.
    bool CheckForTapInCircle(float centreX, float centreY, float radius, float x, float y) const;
    void InitAnimations();
    void UpdateTransition(const qx::Timestep& step);
    void DrawItem(qx::SpriteGraphics& graphics, int index, float x, float y, float scale, float alpha);
    void DrawActiveItemText(float spinOffset);

    // The angle (radians) the items are turned by while a spin runs; 0
    // otherwise.
    float GetSpinOffset() const;
    // Where a slot's drawing angle puts it on the screen.
    void GetSlotPosition(float angle, float& x, float& y) const;

    bool HasGeometry() const { return m_HasGeometry; }
    int GetCurrentIndex() const { return m_CurrentIndex; }
    // The item in front, wrapped into the ring; nothing without items.
    void SetCurrentIndex(int index)
    {
        if (!m_Items.empty())
            m_CurrentIndex = InternalWrap(index);
    }
    int GetItemCount() const { return static_cast<int>(m_Items.size()); }
    MenuState GetMenuState() const { return m_MenuState; }
    ButtonState GetButtonState() const { return m_ButtonState; }
    DragGesture GetDragGesture() const { return m_DragGesture; }
    TransitionDirection GetSpinDirection() const { return m_SpinDirection; }
    bool IsSpinning() const { return m_SpinTimer < kSpinSeconds; }
    bool IsAnimating() const { return m_Animating; }
    bool IsAxisOnTheRight() const { return m_AxisOnTheRight; }
    float GetRadius() const { return m_Radius; }
    float GetBaseAngle() const { return m_BaseAngle; }
    float GetItemSpacing() const { return m_ItemSpacing; }
    float GetCentreHitRadius() const { return m_CentreHitRadius; }
    float GetNeighbourHitRadius() const { return m_NeighbourHitRadius; }
    float GetAxisX() const { return m_AxisX; }
    float GetAxisY() const { return m_AxisY; }
    float GetCentreX() const { return m_CentreX; }
    float GetCentreY() const { return m_CentreY; }
    float GetNeighbourX() const { return m_NeighbourX; }
    float GetNeighbourY() const { return m_NeighbourY; }
    float GetMirroredNeighbourX() const { return m_MirroredX; }
    float GetMirroredNeighbourY() const { return m_MirroredY; }
    const boost::shared_ptr<qx::layout::Layout>& GetLayout() const { return m_Layout; }
    const boost::shared_ptr<qx::layout::Layout>& GetButtonLayout() const { return m_ButtonLayout; }
    const KeyframeTrack& GetTransitionTrack(TransitionTrack track) const { return m_Transition[track]; }

private:
    void InternalBuildGeometry();
    // One line for this menu per missing piece.
    void InternalReportMissing(const wchar_t* name);
    void InternalUpdateSpin(const qx::Timestep& step);
    // False when the item's action took the menu down with it.
    bool InternalUpdateSelection(const qx::Timestep& step);
    void InternalDrawEntity(qx::SpriteGraphics& graphics, const boost::shared_ptr<qx::layout::Entity>& entity,
                            float left, float top, float width, float height, float scale, uint8_t alpha) const;
    bool InternalInCircle(float centreX, float centreY, float radius, float x, float y) const;
    int InternalWrap(int index) const;
    bool InternalOnPress(int32_t x, int32_t y, int32_t pointer);
    bool InternalOnMove(int32_t x, int32_t y, int32_t pointer);
    bool InternalOnRelease(int32_t x, int32_t y, int32_t pointer);
    // The spin a drag along the rim asks for: toward the next item when
    // the finger moves along the tangent with the axis on the right.
    TransitionDirection InternalDragDirection(bool alongTangent) const;

    TransitionDirection m_SpinDirection = kTransitionNext;
    int32_t m_CurrentIndex = 0;
    float m_Elapsed = 0.0f;
    float m_SpinTimer = kSpinSeconds;
    std::vector<RadialMenuItem> m_Items;
    float m_BaseAngle = 0.0f;
    float m_Radius = 0.0f;
    float m_AxisX = 0.0f, m_AxisY = 0.0f;
    float m_CentreX = 0.0f, m_CentreY = 0.0f;
    float m_NeighbourX = 0.0f, m_NeighbourY = 0.0f;
    float m_MirroredX = 0.0f, m_MirroredY = 0.0f;
    float m_CentreHitRadius = 0.0f;
    float m_NeighbourHitRadius = 0.0f;
    float m_MirroredHitRadius = 0.0f;
    float m_TangentX = 0.0f, m_TangentY = 0.0f;
    float m_PressX = 0.0f, m_PressY = 0.0f;
    float m_ItemSpacing = 0.0f;
    boost::shared_ptr<qx::layout::Layout> m_Layout;
    boost::shared_ptr<qx::TexturePack> m_TexturePack;
    boost::shared_ptr<qx::layout::Layout> m_ButtonLayout;
    boost::shared_ptr<qx::layout::ImageRegion> m_Fill;
    boost::shared_ptr<qx::layout::ImageRegion> m_Ring;
    boost::shared_ptr<qx::layout::ImageRegion> m_SpinArrowGlows[2];
    boost::shared_ptr<qx::layout::StretchingImageRegion> m_Glow;
    qx::Color m_Colour;
    DragGesture m_DragGesture = kDragNone;
    bool m_AxisOnTheRight = false;
    MenuState m_MenuState = kMenuComingIn;
    bool m_PressValid = false;
    int32_t m_TrackedPointer = -1;
    bool m_Animating = false;
    KeyframeTrack m_Pulse{1.0f};
    KeyframeTrack m_Blink{1.0f};
    KeyframeTrack m_Highlight{0.0f};
    KeyframeTrack m_RingGrowth{1.0f};
    KeyframeTrack m_RingFade{0.0f};
    KeyframeTrack m_Transition[kTransitionTrackCount];
    ButtonState m_ButtonState = Normal;

    // The screen size the geometry was taken on.
    float m_ScreenWidth = 0.0f;
    float m_ScreenHeight = 0.0f;
    bool m_HasGeometry = false;
    WidgetMissingPieces m_Reported;
    // What the spin arrows' tap callbacks on the menu layout hold: the menu
    // while it lives.
    boost::shared_ptr<RadialMenu*> m_Self;
};

}  // namespace ui
}  // namespace zarn
