/*
 * Shows the tip manager's current tip over a dimmed view, counts down its time and then hands on
 * to the next tip or leaves. The layer keeps no pointer to the tip: it asks the manager again at
 * each step, so the answer at that moment decides what is animated and where control goes.
 * Entering the screen fills the text and the timer, the frame update moves the state on and runs
 * the timer, and both the timer and a pointer release end in FinishTip. The flag m_finished then
 * tells the later slides whether the dim stays up.
 */
#include "zarn/ui/PopupTipLayoutLayer.h"

#include <cmath>

#include <boost/make_shared.hpp>

#include "microedition/m3g/CompositingMode.h"
#include "qx/EngineEvents.h"
#include "qx/Event.h"
#include "qx/PointerEvent.h"
#include "qx/SpriteGraphics.h"
#include "qx/Timestep.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/TextManager.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/tips/PopUpTip.h"
#include "zarn/tips/PopUpTipManager.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"

namespace zarn {
namespace ui {

const wchar_t* const PopupTipLayoutLayer::kText = L"CONFIRMATION";
const wchar_t* const PopupTipLayoutLayer::kBacking = L"BG_TEXT";

namespace {

// Without a text manager the result is an empty string, so callers can append or set it unchecked.
qx::String LookUp(const qx::String& id)
{
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    return texts ? texts->GetString(id) : qx::String();
}

tips::PopUpTip* CurrentTip()
{
    tips::PopUpTipManager* manager = tips::PopUpTipManager::GetInstance();
    return manager ? manager->GetCurrentTip() : nullptr;
}

}  // namespace

PopupTipLayoutLayer::PopupTipLayoutLayer(int screenId) : LayoutLayer(screenId) {}

PopupTipLayoutLayer::~PopupTipLayoutLayer() = default;

void PopupTipLayoutLayer::Register()
{
    if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
        factory->RegisterLayoutLayerCreator(kPopupTipScreen, [](int screenId) -> boost::shared_ptr<LayoutLayer> {
            return boost::make_shared<PopupTipLayoutLayer>(screenId);
        });
}

qx::String PopupTipLayoutLayer::TipText(const qx::String& textId, const qx::String& secondTextId)
{
    qx::String text = LookUp(textId);
    // An empty second id adds neither a text nor the blank line, so a one-part tip has no gap at
    // its end.
    if (!secondTextId.empty()) {
        // Put together directly, so that braces in the first text stay
        // text.
        text += L"\n\n";
        text += LookUp(secondTextId);
    }
    return text;
}

void PopupTipLayoutLayer::BeginTip()
{
    const tips::PopUpTip* tip = CurrentTip();
    // Without a current tip the old text and timer stay as they are. A missing text entity, below,
    // does not stop the timer from being set.
    if (!tip)
        return;
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    if (qx::layout::MutableText* text = layout ? layout->GetEntity<qx::layout::MutableText>(kText) : nullptr)
        text->SetText(TipText(tip->GetTextId(), tip->GetSecondTextId()));
    m_timeRemaining =
        tip->GetDisplayTime() > 0.0f ? tip->GetDisplayTime() : debug::Tweaks::GetInstance()->m_PopupTipsDisplayTime;
}

void PopupTipLayoutLayer::FinishTip()
{
    // The manager hears of the dismissal first, because CurrentTip below must answer with the
    // follower and not with the tip just shown.
    if (tips::PopUpTipManager* manager = tips::PopUpTipManager::GetInstance())
        manager->OnCurrentTipDismissed();
    // Stays set when the next tip comes in on this layer, which keeps InitializeAnimations from
    // fading the dim in again.
    m_finished = true;
    if (CurrentTip())
        TransitionToScreen(kPopupTipScreen);
    else
        TransitionAndRemove();
}

bool PopupTipLayoutLayer::OnEvent(const qx::Event& event)
{
    const int32_t id = event.GetEventId();
    // A release during a slide is consumed without effect, so FinishTip does not run in the middle
    // of a transition.
    if (id == qx::kPointerReleaseEventId && GetCurrentScreenState() == kScreenActive)
        FinishTip();
    else if (id == qx::kLayerRemoveEventId)
        // Off the stack: the shared layout gets its pose back, as every
        // screen's does.
        ClearAnimatedEntities();
    return true;
}

void PopupTipLayoutLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    graphics.SetBlending(m3g::CompositingMode::ALPHA);
    const float value = m_dimAlpha.GetValue();
    // Clamped before the casts, as a float outside the integer's range has no defined conversion:
    // 300 gives 255 and -5 gives 0.
    const uint32_t alpha = value <= 0.0f ? 0u : value >= 255.0f ? 255u : static_cast<uint32_t>(value);
    graphics.SetColor(qx::Color(0, 0, 0, static_cast<uint8_t>(alpha)));
    const qx::BaseRectangle<float> view = GetFullViewRect();
    // The last two arguments are the far corner, not a size: x 10 and width 100 fill up to 110.
    graphics.FillRect(view.x, view.y, view.x + view.width, view.y + view.height);
    LayoutLayer::OnDraw(graphics);
}

bool PopupTipLayoutLayer::OnLayoutUpdate(const qx::Timestep&)
{
    return true;
}

void PopupTipLayoutLayer::OnTransitionIn()
{
    LayoutLayer::OnTransitionIn();
    BeginTip();
}

void PopupTipLayoutLayer::CreateAnimations()
{
    LayoutLayer::CreateAnimations();
    const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(kPopupTipScreen);
    if (!layout)
        return;
    const qx::BaseRectangle<float> rect = GetFullViewRect();
    if (const boost::shared_ptr<qx::layout::SubLayout> backing = layout->GetSubLayout(kBacking)) {
        backing->CloneReferencedLayout();
        CreateAnimatedEntity(backing, rect, kPopupTipScreen);
    }
    if (const boost::shared_ptr<qx::layout::Entity> text = layout->GetEntity(kText))
        CreateAnimatedEntity(text, rect, kPopupTipScreen);
}

void PopupTipLayoutLayer::InitializeAnimations()
{
    LayoutLayer::InitializeAnimations();
    const float v = m_dimAlpha.GetValue();
    const int32_t state = GetCurrentScreenState();
    TransitionType type = kNoSlide;
    TransitionFlags flags = 0;
    float target = v;
    if (state == kScreenTransitioningIn) {
        type = kSlideInFromLeft;
        flags = kTransitionFadeIn;
        target = debug::Tweaks::GetInstance()->m_PopupTipsScreenDimAlpha;
    } else if (state == kScreenTransitioningOut) {
        type = kSlideOutToRight;
        flags = kTransitionFadeOut;
        target = 0.0f;
    }
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    // False between two tips, when m_finished is set and a follower is current: dim and backing
    // then hold still while the text alone slides.
    if (!m_finished || !CurrentTip()) {
        // Restarted for a new target only, and from the present value, so a repeated call does not
        // set a running fade back to its beginning.
        if (target != m_dimAlpha.to) {
            m_dimAlpha.from = v;
            m_dimAlpha.to = target;
            m_dimAlpha.elapsed = 0;
            m_dimAlpha.duration = AnimatedEntity::GetTransitionTimeMilliseconds();
            m_dimAlpha.type = kLinear;
        }
        if (layout)
            AnimateEntity(layout->GetEntity(kBacking), type, flags, 0.0f, 0.0f);
    }
    if (layout)
        AnimateEntity(layout->GetEntity(kText), type, flags, 0.0f, 0.0f);
}

void PopupTipLayoutLayer::UpdateCurrentScreen(const qx::Timestep& step)
{
    if (GetCurrentScreenState() == kScreenTransitioningIn) {
        if (!IsTransitioning())
            TransitionToScreenState(kScreenActive);
    } else if (GetCurrentScreenState() == kScreenTransitioningOut) {
        if (!IsTransitioning())
            ScreenTransition();
    }
    // Read again, since the block above may just have made the screen active; the countdown then
    // begins in this same frame.
    const int32_t state = GetCurrentScreenState();
    if (state == kScreenTransitioningIn || state == kScreenTransitioningOut) {
        m_dimAlpha.elapsed += step.GetMilliseconds();
        // Capped because IsTransitioning compares the two: 490 of 500 plus a step of 16 ends at
        // 500.
        if (m_dimAlpha.elapsed > m_dimAlpha.duration)
            m_dimAlpha.elapsed = m_dimAlpha.duration;
    }
    if (state == kScreenActive) {
        m_timeRemaining -= static_cast<float>(step.GetMilliseconds()) * 0.001f;
        if (m_timeRemaining <= 0.0f)
            FinishTip();
    }
}

bool PopupTipLayoutLayer::IsTransitioning() const
{
    // The fade counts as part of the transition, so the screen neither becomes active nor leaves
    // before the dim has arrived.
    return LayoutLayer::IsTransitioning() || m_dimAlpha.elapsed < m_dimAlpha.duration;
}

}  // namespace ui
}  // namespace zarn
