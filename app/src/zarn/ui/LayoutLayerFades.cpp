// The screen layer's fades (the more-games trip), career colours, locale
// code and bars.

#include <cmath>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/ClipPolygon.h"
#include "qx/LayerStack.h"
#include "qx/Orientation.h"
#include "qx/Platform.h"
#include "qx/layout/SubLayout.h"
#include "qx/log/Guard.h"
#include "qx/pelio/PELIO.h"
#include "zarn/gamedata/Options.h"
#include "zarn/layers/FadeLayer.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LocaleUtilities.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

namespace {

// The police career (zarn::gamedata::CareerType).
constexpr int kCopCareer = 1;
// The view when the layer is on no stack with an orientation.
constexpr float kLandscapeViewWidth = 1024.0f;
constexpr float kLandscapeViewHeight = 768.0f;

}  // namespace

// Colours -------------------------------------------------------------------

void LayoutLayer::SetCurrentLayoutEntityColour(qx::Color colour)
{
    // With no current container the call does nothing, so the colour is not kept for a later one.
    if (boost::shared_ptr<LayoutContainer> container = GetCurrentContainer())
        container->SetColour(colour);
}

// The colour goes into the current container first, so that the update after it runs with the new
// colour in place. Without a factory neither step is done.
void LayoutLayer::UpdateColourForCareer(bool cop)
{
    LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    QX_FAIL_COND(!factory, g_UIWarn, "screens: no screen factory for the career colours");
    SetCurrentLayoutEntityColour(cop ? factory->GetCopUIEntityColour() : factory->GetRacerUIEntityColour());
    UpdateCurrentLayoutEntityColour();
}

void LayoutLayer::UpdateColourForCareer(int career)
{
    // The comparison gives a bool and so picks the other overload; passing the int on would call
    // this method again without end. Any career but kCopCareer gets the racer colour.
    UpdateColourForCareer(career == kCopCareer);
}

qx::String LayoutLayer::GetCurrentLocaleCode() const
{
    // Stays kUndefined when there is no factory or it has no options, and GetLocaleCode then gets
    // that value.
    int language = LocaleUtilities::kUndefined;
    if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance()) {
        if (const boost::shared_ptr<gamedata::Options>& options = factory->GetOptions())
            language = options->m_Locale.GetValue();
    }
    return LocaleUtilities::GetLocaleCode(language);
}

// Fades ---------------------------------------------------------------------

void LayoutLayer::BeginFade(int to)
{
    // A running fade is never interrupted, nor retargeted.
    if (m_Fading)
        return;
    // Checked before any state changes, so a wrong target leaves neither a cover nor a set
    // m_Fading behind.
    QX_FAIL_COND(to != kFadeToScreen && to != kFadeToMoreGames, g_UIWarn, "screens: no fade to " << to);
    // The cover made for the way out is still held on the way back, so one layer serves both fades
    // and is put on the stack once.
    if (!m_FadeLayer) {
        m_FadeLayer = boost::make_shared<layers::FadeLayer>();
        if (qx::LayerStack* stack = GetLayerStack())
            stack->InsertAbove(*this, m_FadeLayer);
        else
            QX_LOG(g_UIWarn) << "screens: screen " << GetCurrentScreen() << " is on no stack to fade over\n";
    }
    m_FadeTo = to;
    m_Fading = true;
    // The screen's own change starts together with the fade, not when UpdateFade sees it finished.
    if (to == kFadeToScreen) {
        m_FadeLayer->FadeIn();
        ReturnFromDialog();
    } else {
        m_FadeLayer->FadeOut();
        TransitionToScreenState(kScreenTransitioningOut);
    }
}

// Ends a finished fade and picks the next step by m_FadeTo: back on the screen the cover is
// dropped, otherwise the more-games page opens with the cover still in place.
void LayoutLayer::UpdateFade()
{
    if (!m_Fading || !m_FadeLayer || !m_FadeLayer->FadeFinished())
        return;
    // Must be cleared before the steps below, since BeginFade returns at once while it is set and
    // the fade back would never start.
    m_Fading = false;
    if (m_FadeTo == kFadeToScreen) {
        // The cover is asked for its own stack, and that may be null, as BeginFade keeps a cover
        // even when it found no stack for it.
        if (qx::LayerStack* stack = m_FadeLayer->GetLayerStack())
            stack->Remove(m_FadeLayer);
        // Dropping the cover makes the next BeginFade build a new one and insert it again.
        m_FadeLayer.reset();
        return;
    }
    // The page closes later, on the game thread; the layer may be gone by
    // then.
    const boost::weak_ptr<LayoutLayer> self = weak_from_this();
    const bool shown = qx::pelio::PELIO::GetPELIO().ShowMoreGames(GetCurrentLocaleCode(), [self] {
        if (const boost::shared_ptr<LayoutLayer> layer = self.lock())
            layer->OnMoreGamesExited();
    });
    if (!shown) {
        // Nothing will call back: without this the cover would stay over
        // the screen for good.
        QX_LOG(g_UIWarn) << "screens: the more-games page did not open; screen " << GetCurrentScreen()
                         << " comes back\n";
        BeginFade(kFadeToScreen);
    }
}

// Only starts the fade; UpdateFade opens the page once the cover has finished. The press is
// consumed even when a running fade makes BeginFade ignore it.
bool LayoutLayer::OnMoreGamesPressed()
{
    BeginFade(kFadeToMoreGames);
    return true;
}

void LayoutLayer::OnMoreGamesExited()
{
    BeginFade(kFadeToScreen);
}

// Bars ------------------------------------------------------------------------

void LayoutLayer::InternalViewSize(float& width, float& height) const
{
    // The fallback is written first and replaced only when both sides of the orientation are above
    // zero, so the two values come from the same source.
    width = kLandscapeViewWidth;
    height = kLandscapeViewHeight;
    const qx::LayerStack* stack = GetLayerStack();
    const boost::shared_ptr<qx::Orientation> orientation =
        stack && stack->GetOrientation() ? stack->GetOrientation() : qx::Platform::GetPlatform().GetViewOrientation();
    if (orientation && orientation->GetWidth() > 0 && orientation->GetHeight() > 0) {
        width = static_cast<float>(orientation->GetWidth());
        height = static_cast<float>(orientation->GetHeight());
    }
}

void LayoutLayer::UpdateSubLayoutBar(const boost::shared_ptr<qx::layout::SubLayout>& bar, float fraction)
{
    float width = 0.0f, height = 0.0f;
    InternalViewSize(width, height);
    UpdateSubLayoutBar(bar, fraction, qx::BaseRectangle<float>(0.0f, 0.0f, width, height));
}

void LayoutLayer::UpdateSubLayoutBar(const boost::shared_ptr<qx::layout::SubLayout>& bar, float fraction,
                                     const qx::BaseRectangle<float>& area)
{
    QX_FAIL_COND(!bar, g_UIWarn, "screens: no bar to fill");
    // A NaN or infinite fraction would go straight into the corner points. Finite values are not
    // clamped, so the caller keeps them between 0 and 1.
    QX_FAIL_COND(!std::isfinite(fraction), g_UIWarn, "screens: bar " << bar->GetId() << " fraction " << fraction);
    const qx::BaseRectangle<float> r = bar->GetRect(area.x, area.y, area.width, area.height);
    const float skew = r.height * kBarSkew;
    // A full bar's top right corner falls on r.x + r.width. With r.x 0, width 200 and a skew of
    // 10, fraction 1 gives length 191 and the corner at -1 + 10 + 191 = 200; fraction 0.5 gives
    // 95.5.
    const float length = fraction * (r.width + 1.0f - skew);
    const float left = r.x - 1.0f;
    const float top = r.y - 1.0f;
    const float bottom = r.y + r.height;
    // The corners go round the outline from the bottom left; swapping two neighbours would make
    // the edges cross.
    const std::vector<Vectormath::Aos::Vector2> points = {
        Vectormath::Aos::Vector2(left, bottom),
        Vectormath::Aos::Vector2(left + skew, top),
        Vectormath::Aos::Vector2(left + skew + length, top),
        Vectormath::Aos::Vector2(left + length, bottom),
    };
    bar->SetClipRegion(boost::make_shared<qx::ClipPolygon>(points));
}

}  // namespace ui
}  // namespace zarn
