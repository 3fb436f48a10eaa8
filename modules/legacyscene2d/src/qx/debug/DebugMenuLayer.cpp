/*
 * Routes events and drawing by whether the menu is shown. While it is hidden, pointer events feed
 * a tap counter that opens the menu; while it is shown, they go to the UI layer that holds the
 * panel. Layer::IsVisible() is the real shown state, whereas this class's IsVisible() is also true
 * while the tap bar has something to show, so the two are not interchangeable. The tap state is
 * shared by event handling and drawing, and is cleared whenever the menu opens.
 */
#include "qx/debug/DebugMenuLayer.h"

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "microedition/m3g/renderer/Renderer.h"
#include "qx/EngineClock.h"
#include "qx/LayerResizeEvent.h"
#include "qx/PointerEvent.h"
#include "qx/SpriteGraphics.h"
#include "qx/ThreadLock.h"
#include "qx/debug/DebugMenu.h"
#include "qx/debug/DebugMenuItem.h"
#include "qx/debug/DebugMenuUI.h"

namespace qx {
namespace debug {

namespace {

// The alpha blending of the sprite renderer (the compositing mode ALPHA).
constexpr int kAlphaBlending = 64;

// The right and bottom edges are outside: a region at x 0 with width 100 takes 0 to 99.
bool Inside(const BaseRectangle<int>& region, int x, int y)
{
    return region.width > 0 && region.height > 0 && x >= region.x && x < region.x + region.width &&
           y >= region.y && y < region.y + region.height;
}

}  // namespace

void DebugMenuLayer::Install()
{
    DebugMenu::SetDebugMenuLayerFactory([] { return boost::shared_ptr<Layer>(boost::make_shared<DebugMenuLayer>()); });
}

DebugMenuLayer::DebugMenuLayer()
    : ui::UILayer("DebugMenuLayer"),
      m_TapCount(0),
      m_Pressed(false),
      m_TapPointer(-1),
      m_FirstTapTime(0),
      m_Clock(&EngineClock::GetTime)
{
    // The base call bypasses this class's override, which saves the autosave items when a shown
    // layer is hidden.
    Layer::SetVisible(false);
}

DebugMenuLayer::~DebugMenuLayer() = default;

BaseRectangle<int> DebugMenuLayer::GetActivationRegion() const
{
    return DebugMenu::GetActivationRegion();
}

const boost::shared_ptr<ui::Panel>& DebugMenuLayer::GetMenu()
{
    if (!m_Menu) {
        const boost::shared_ptr<DebugMenuUI> menu = boost::make_shared<DebugMenuUI>();
        // The layer outlives its panel, which it owns.
        menu->SetDismissHandler([this] { SetVisible(false); });
        SetMenu(menu);
    }
    return m_Menu;
}

// Null is ignored, so once a panel is set m_Menu does not become null again.
void DebugMenuLayer::SetMenu(const boost::shared_ptr<ui::Panel>& menu)
{
    if (!menu)
        return;
    m_Menu = menu;
    m_Menu->leftMargin.stretch = 0;
    m_Menu->rightMargin.stretch = 1;
    SetRoot(m_Menu);
}

bool DebugMenuLayer::IsVisible() const
{
    return Layer::IsVisible() || (DebugMenuUI::EnableTapDisplay && (m_Pressed || m_TapCount > 0));
}

void DebugMenuLayer::SetVisible(bool visible)
{
    // Tests the base flag because this class's IsVisible() may already be true from the tap bar,
    // and the third tap would then fail to open the menu.
    if (visible == Layer::IsVisible())
        return;
    Layer::SetVisible(visible);
    if (visible) {
        // With "Display Taps" on, a count left at 3 would make OnDraw() keep painting the tap bar
        // in place of the menu.
        m_TapCount = 0;
        m_Pressed = false;
        m_TapPointer = -1;
        // Makes sure that m_Menu is set before the cast below. A panel of another type has no
        // listing to rebuild and is shown as it is.
        GetMenu();
        DebugMenu::Refresh();
        if (const boost::shared_ptr<DebugMenuUI> menu = boost::dynamic_pointer_cast<DebugMenuUI>(m_Menu))
            menu->OnActivate();
    } else {
        DebugMenu::SaveAllAutosaveItems();
    }
}

bool DebugMenuLayer::InternalOnHiddenEvent(const Event& event)
{
    if (!DebugMenu::IsGestureEnabled())
        return false;
    const BaseRectangle<int> region = GetActivationRegion();
    if (const auto* press = dynamic_cast<const PointerPressEvent*>(&event)) {
        // One pointer at a time: a second finger pressed during a tap is ignored.
        if (!Inside(region, press->GetX(), press->GetY()) || m_TapPointer >= 0)
            return false;
        const int64_t now = m_Clock ? m_Clock() : 0;
        // A tap after the window starts a new count.
        if (m_TapCount > 0 && now - m_FirstTapTime > kTapWindowMilliseconds)
            m_TapCount = 0;
        // The window runs from the first press, not from tap to tap. Presses at 0, 400 and 900
        // open the menu if the last release comes by 1000; at 1001 the count is dropped.
        if (m_TapCount == 0)
            m_FirstTapTime = now;
        m_Pressed = true;
        m_TapPointer = press->GetPointer();
        return DebugMenuUI::EnableTapBlocking;
    }
    const auto* release = dynamic_cast<const PointerReleaseEvent*>(&event);
    const auto* cancel = dynamic_cast<const PointerCancelEvent*>(&event);
    const int pointer = release ? release->GetPointer() : (cancel ? cancel->GetPointer() : -1);
    // The test for a negative m_TapPointer is needed because an unrelated event yields -1, which
    // would match the idle value.
    if (m_TapPointer < 0 || pointer != m_TapPointer)
        return false;
    m_Pressed = false;
    m_TapPointer = -1;
    // A cancelled tap discards the whole series, not just itself.
    if (cancel) {
        m_TapCount = 0;
        return DebugMenuUI::EnableTapBlocking;
    }
    const int64_t now = m_Clock ? m_Clock() : 0;
    if (now - m_FirstTapTime > kTapWindowMilliseconds) {
        m_TapCount = 0;
        return DebugMenuUI::EnableTapBlocking;
    }
    // Counted on release, so the menu opens as the third tap ends, not as it begins.
    if (++m_TapCount >= kTapsToOpen)
        SetVisible(true);
    return DebugMenuUI::EnableTapBlocking;
}

bool DebugMenuLayer::OnEvent(const Event& event)
{
    if (!Layer::IsVisible()) {
        // The tree keeps the layer's size while hidden, to show at once.
        if (dynamic_cast<const LayerResizeEvent*>(&event)) {
            ui::UILayer::OnEvent(event);
            // Returning false lets the layers below see the resize too.
            return false;
        }
        return InternalOnHiddenEvent(event);
    }
    return ui::UILayer::OnEvent(event);
}

void DebugMenuLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    if (!IsVisible())
        return;
    // A copy of the pointer keeps the panel alive until the draw ends, even if SetMenu() replaces
    // it meanwhile.
    const boost::shared_ptr<ui::Panel> menu = GetMenu();
    const boost::shared_ptr<DebugMenuUI> ui = boost::dynamic_pointer_cast<DebugMenuUI>(menu);
    // Drawn even once a debug limit on the frame's draw calls is used up.
    if (renderer)
        renderer->SetDrawBudget(-1);
    if (ui) {
        // OnActivate() rebuilds the rows under the panel's lock, so holding it keeps the children
        // in place while they are drawn.
        ThreadLockGuard guard(ui->GetLock());
        ui::UILayer::OnDraw(renderer);
    } else {
        ui::UILayer::OnDraw(renderer);
    }
}

void DebugMenuLayer::InternalDrawTapBar(SpriteGraphics& graphics)
{
    const BaseRectangle<int> region = GetActivationRegion();
    const int taps = (m_Pressed ? 1 : 0) + m_TapCount;
    // The tap being held counts as well. For a region 300 wide, one finished tap and one held give
    // 300 * 2 / 3 - 10 = 190. Multiplying first matters, as 2 / 3 alone is 0 in whole numbers.
    const BaseRectangle<int> bar(region.x + 5, region.y + 5, region.width * taps / 3 - 10, region.height - 10);
    // A narrow region can leave no room: a width of 30 with one tap gives 30 / 3 - 10 = 0.
    const bool barShows = bar.width > 0 && bar.height > 0;
    graphics.PushAppearance();
    if (m_Pressed) {
        graphics.SetColor(ArgbColor(0xffff26c5u));
        graphics.FillRect(region);
        graphics.SetColor(ArgbColor(0xffffffffu));
        if (barShows)
            graphics.FillRect(bar);
    } else {
        // Only these colours are translucent; those of the pressed state have full alpha.
        graphics.SetBlending(kAlphaBlending);
        graphics.SetColor(ArgbColor(0x40ff26c5u));
        graphics.FillRect(region);
        graphics.SetColor(ArgbColor(0x80ff26c5u));
        graphics.DrawRect(region);
        graphics.SetColor(ArgbColor(0xc0ffffffu));
        if (barShows)
            graphics.FillRect(bar);
    }
    graphics.PopAppearance();
}

void DebugMenuLayer::OnDraw(SpriteGraphics& graphics)
{
    if (DebugMenuUI::EnableTapDisplay && (m_Pressed || m_TapCount > 0)) {
        InternalDrawTapBar(graphics);
        return;
    }
    ui::UILayer::OnDraw(graphics);
}

}  // namespace debug
}  // namespace qx
