/*
 * Runs a screen layer as a state machine that brings a screen in, keeps it active and takes it out
 * again. A request such as TransitionToScreen records what should follow and asks the screen to
 * leave; once the per-frame update finds the way out finished, ScreenTransition carries out the
 * recorded change: another container, another layer, a dialog or removal. The layout, the buttons
 * and the pointer hooks get events only while the screen is active. OnConstruction starts the
 * first way in, so the input callbacks and animators are set up there.
 */
#include "zarn/ui/LayoutLayer.h"

#include "qx/EngineEvents.h"
#include "qx/LayerStack.h"
#include "qx/PointerEvent.h"
#include "qx/TexturePack.h"
#include "qx/layout/Layout.h"
#include "qx/log/Guard.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/InterfaceEvents.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

namespace {

// The interface-colour bit of an entity's layout flags.
constexpr int kInterfaceColourMask = 1;
// Touches a screen may hold at once: every one is cancelled when it leaves.
constexpr int32_t kCancelledPointers = 3;

}  // namespace

// Current and target start equal, which means no other screen is wanted; ReturnFromDialog relies
// on this to bring the same screen back.
LayoutLayer::LayoutLayer(int screenId)
    : qx::SpriteGraphicsLayer("SpriteGraphicsLayer"), m_CurrentScreen(screenId), m_TargetScreen(screenId)
{
}

LayoutLayer::~LayoutLayer()
{
    // OnConstruction registered this layer as a listener, so it must come off the list before it
    // dies. The factory may already be gone, hence the check.
    if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
        factory->RemoveEventListener(this);
}

// Screens -------------------------------------------------------------------

void LayoutLayer::SetInitialScreen(int screenId)
{
    m_CurrentScreen = screenId;
    m_TargetScreen = screenId;
}

void LayoutLayer::PreConstruct()
{
    // Lets the animators be built ahead of OnConstruction, which then skips its own build because
    // the flag is set.
    if (!m_AnimationsCreated)
        CreateAnimations();
    m_AnimationsCreated = true;
}

void LayoutLayer::AddLayout(int screenId, const boost::shared_ptr<LayoutContainer>& container)
{
    QX_FAIL_COND(!container, g_UIWarn, "screens: no container for screen " << screenId);
    // The first container of a screen id stays; a second one for the same id is dropped by the
    // insert.
    m_Containers.insert(ContainerMap::value_type(screenId, container));
}

bool LayoutLayer::ContainsScreen(int screenId) const
{
    return m_Containers.find(screenId) != m_Containers.end();
}

boost::shared_ptr<LayoutContainer> LayoutLayer::GetContainer(int screenId) const
{
    ContainerMap::const_iterator found = m_Containers.find(screenId);
    return found != m_Containers.end() ? found->second : boost::shared_ptr<LayoutContainer>();
}

boost::shared_ptr<LayoutContainer> LayoutLayer::GetCurrentContainer() const
{
    return GetContainer(m_CurrentScreen);
}

boost::shared_ptr<qx::layout::Layout> LayoutLayer::GetLayout(int screenId) const
{
    boost::shared_ptr<LayoutContainer> container = GetContainer(screenId);
    return container ? container->GetLayout() : boost::shared_ptr<qx::layout::Layout>();
}

boost::shared_ptr<qx::layout::Layout> LayoutLayer::GetCurrentLayout() const
{
    return GetLayout(m_CurrentScreen);
}

bool LayoutLayer::IsDialogScreen(int screenId)
{
    // Both ends belong to the range: 51 and 55 are dialog screens, 50 and 56 are not.
    return screenId >= 51 && screenId <= 55;
}

// State ---------------------------------------------------------------------

void LayoutLayer::SetCurrentScreenState(int state)
{
    // Sets the state directly, past the checks of TransitionToScreenState: no hook runs, no event
    // is posted and no pointer is cancelled. The container is still marked as transitioning, or
    // the next update could take the transition for finished.
    if (state != m_ScreenState)
        InternalLogScreenState(state);
    m_ScreenState = state;
    if (state == kScreenTransitioningIn || state == kScreenTransitioningOut) {
        if (boost::shared_ptr<LayoutContainer> container = GetCurrentContainer())
            container->SetTransitioning(true);
    }
}

void LayoutLayer::InternalLogScreenState(int state) const
{
    // One line a change, in the words of the script's "wait screen", so a
    // driver outside the program (a window's input) can follow the screens.
    QX_LOG(qx::log::info) << "screens: screen " << m_CurrentScreen << " state " << state << "\n";
}

bool LayoutLayer::IsDialogTransition() const
{
    // The pending kind covers the way to the dialog. The last kind covers the time after it, and
    // also the return, since ReturnFromDialog sets it before the hooks run.
    return m_PendingTransition == kTransitionToDialog || m_LastTransition == kTransitionToDialog;
}

bool LayoutLayer::IsAnimating() const
{
    boost::shared_ptr<LayoutContainer> container = GetCurrentContainer();
    return container && container->IsAnimating();
}

bool LayoutLayer::IsTransitioning() const
{
    boost::shared_ptr<LayoutContainer> container = GetCurrentContainer();
    return container && container->IsTransitioning();
}

// The five pairs below are the only state changes accepted; for any other request the state stays
// as it is. Hooks run after the state is set, so they see the new one.
void LayoutLayer::TransitionToScreenState(int requested)
{
    const int32_t from = m_ScreenState;
    boost::shared_ptr<LayoutContainer> container = GetCurrentContainer();
    bool enteredActive = false;
    if (from == kScreenOff && requested == kScreenTransitioningIn) {
        m_ScreenState = kScreenTransitioningIn;
        // Set before the hook and before the next update, because UpdateCurrentScreen takes a
        // cleared flag as the end of the transition.
        if (container)
            container->SetTransitioning(true);
        OnTransitionIn();
    } else if (from == kScreenTransitioningIn && requested == kScreenActive) {
        m_ScreenState = kScreenActive;
        OnFinishedTransitionIn();
        enteredActive = true;
    } else if (from == kScreenActive && requested == kScreenTransitioningOut) {
        // Buttons get events only in the active state, so a press still held would never see its
        // release. It is therefore dropped while leaving.
        CancelPointerInput();
        m_ScreenState = kScreenTransitioningOut;
        if (container)
            container->SetTransitioning(true);
        OnTransitionOut();
    } else if (from == kScreenTransitioningOut && requested == kScreenOff) {
        m_ScreenState = kScreenOff;
    } else if (from == kScreenOff && requested == kScreenClosed) {
        m_ScreenState = kScreenClosed;
    }
    if (m_ScreenState != from)
        InternalLogScreenState(m_ScreenState);
    // Posted for refused requests too, carrying the state in force: asking for active while off
    // posts off. Listeners must read the state in the event and not take its arrival for a change.
    if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
        factory->PostEvent(ScreenStateChangedEvent(m_CurrentScreen, m_ScreenState));
    // A change asked for while the screen came in starts now that it can
    // leave (the hook may have asked for one, or already started it).
    if (enteredActive && m_ScreenState == kScreenActive && m_PendingTransition != kNoScreenTransition)
        TransitionToScreenState(kScreenTransitioningOut);
}

void LayoutLayer::UpdateCurrentScreen(const qx::Timestep&)
{
    // A screen without a container is never transitioning, so it passes through both transition
    // states without waiting.
    if (m_ScreenState == kScreenTransitioningIn) {
        if (!IsTransitioning())
            TransitionToScreenState(kScreenActive);
    } else if (m_ScreenState == kScreenTransitioningOut) {
        LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
        const bool cameraMoving = factory && factory->IsUICameraAnimating();
        // The way out also waits for the interface camera, while the way in depends on the
        // animators alone.
        if (!cameraMoving && !IsTransitioning())
            ScreenTransition();
    }
}

// Change requests ---------------------------------------------------------

void LayoutLayer::TransitionToScreen(int screenId)
{
    if (m_ScreenState == kScreenClosed)
        return;
    if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
        factory->PostEvent(ScreenTransitionEvent(m_CurrentScreen, screenId));
    // Recorded before the state request, because the request may be refused. An active screen
    // leaves now, and one still coming in leaves once it is active. One already going out merely
    // gets a new target, and one that is off keeps the request until ReturnFromDialog.
    m_PendingTransition = kTransitionToScreen;
    m_TargetScreen = screenId;
    TransitionToScreenState(kScreenTransitioningOut);
}

void LayoutLayer::TransitionToDialog(const boost::shared_ptr<DialogOptions>& options)
{
    if (m_ScreenState == kScreenClosed)
        return;
    m_PendingTransition = kTransitionToDialog;
    m_DialogOptions = options;
    // The dialog covers this screen without replacing it, so the way back must lead to the current
    // screen and not to an earlier target.
    m_TargetScreen = m_CurrentScreen;
    TransitionToScreenState(kScreenTransitioningOut);
}

void LayoutLayer::TransitionAndRemove()
{
    m_PendingTransition = kTransitionAndRemove;
    TransitionToScreenState(kScreenTransitioningOut);
}

void LayoutLayer::ReturnFromDialog()
{
    if (m_ScreenState == kScreenClosed)
        return;
    boost::shared_ptr<LayoutLayer> keep = weak_from_this().lock();
    m_LastTransition = kTransitionToDialog;
    // Options still held mean that another dialog was asked for meanwhile, and it opens before the
    // screen comes back.
    if (m_DialogOptions) {
        m_PendingTransition = kTransitionToDialog;
        ScreenTransition(kTransitionToDialog);
    } else if (m_Fading && m_FadeTo != 0) {
        ScreenTransition(static_cast<::zarn::ui::ScreenTransition>(m_PendingTransition));
    } else {
        // With nothing pending the screen returns to its target, normally itself. If screen 3 is
        // off behind a dialog and TransitionToScreen(9) is called, the pending kind and target 9
        // are kept, and closing the dialog leads to 9.
        if (m_PendingTransition == kNoScreenTransition)
            m_PendingTransition = kTransitionToScreen;
        ScreenTransition(static_cast<::zarn::ui::ScreenTransition>(m_PendingTransition));
    }
    m_LastTransition = m_PendingTransition;
    m_PendingTransition = kNoScreenTransition;
}

void LayoutLayer::ScreenTransition()
{
    // The members written after the inner call need the layer alive, and the inner call's own
    // reference ends when it returns.
    boost::shared_ptr<LayoutLayer> keep = weak_from_this().lock();
    m_LastTransition = kNoScreenTransition;
    ScreenTransition(static_cast<::zarn::ui::ScreenTransition>(m_PendingTransition));
    m_LastTransition = m_PendingTransition;
    m_PendingTransition = kNoScreenTransition;
}

void LayoutLayer::ScreenTransition(::zarn::ui::ScreenTransition kind)
{
    // Held for the call: the layer may leave its stack, which may have held
    // the last reference.
    boost::shared_ptr<LayoutLayer> keep = weak_from_this().lock();
    // From the way out this reaches off, the only state from which the way in is accepted. When
    // returning from a dialog the screen is usually off already and stays so.
    TransitionToScreenState(kScreenOff);
    LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    switch (kind) {
    case kTransitionToScreen: {
        // Must come before m_CurrentScreen changes, since it is the screen being left whose
        // animators are reset.
        if (boost::shared_ptr<LayoutContainer> container = GetCurrentContainer())
            container->ResetAnimations();
        // Screens with a container in this layer are switched in place; any other needs a layer of
        // its own.
        if (!ContainsScreen(m_TargetScreen)) {
            InternalReplaceWithTarget();
            break;
        }
        if (factory) {
            factory->ChangedToScreen(m_TargetScreen);
            m_PreviousScreen = factory->GetPreviousScreenOnStack();
        }
        // Changed before the next two calls, as the colour update and the way in both look up
        // their container through it.
        m_CurrentScreen = m_TargetScreen;
        UpdateCurrentLayoutEntityColour();
        TransitionToScreenState(kScreenTransitioningIn);
        break;
    }
    case kTransitionToDialog: {
        if (!m_DialogOptions)
            break;
        // Taken out of the member before the dialog is created. If they stayed there,
        // ReturnFromDialog would find them and open the same dialog again.
        const boost::shared_ptr<DialogOptions> options = m_DialogOptions;
        m_DialogOptions.reset();
        boost::shared_ptr<LayoutLayer> dialog;
        if (factory)
            dialog = factory->CreateDialog(options);
        qx::LayerStack* stack = GetLayerStack();
        if (dialog && stack)
            stack->Push(dialog);
        break;
    }
    case kTransitionAndRemove:
        if (qx::LayerStack* stack = GetLayerStack())
            stack->Remove(*this);
        // Runs after the layer has left its stack; the reference held at the top keeps the object
        // valid for the hook.
        OnRemovedTransition();
        break;
    default:
        break;
    }
}

void LayoutLayer::InternalReplaceWithTarget()
{
    LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    qx::LayerStack* stack = GetLayerStack();
    if (!factory || !stack) {
        QX_LOG(g_UIWarn) << "screens: screen " << m_CurrentScreen << " is on no layer stack; screen " << m_TargetScreen
                         << " not shown\n";
        InternalStayOnCurrentScreen();
        return;
    }
    // This layer's entities get their pose back before the target, which
    // may share their layouts, sets its own.
    ClearAnimatedEntities();
    const int target = m_TargetScreen;
    // The target is created before this layer is removed, so a failure still leaves a layer on the
    // stack to come back to.
    boost::shared_ptr<LayoutLayer> next = factory->CreateLayoutLayer(target);
    if (!next) {
        QX_LOG(g_UIWarn) << "screens: no screen " << target << " to go to; screen " << m_CurrentScreen
                         << " comes back\n";
        InternalStayOnCurrentScreen();
        return;
    }
    stack->Remove(*this);
    stack->Push(next);
}

void LayoutLayer::InternalStayOnCurrentScreen()
{
    m_TargetScreen = m_CurrentScreen;
    // Needed after a failed creation, as ClearAnimatedEntities has dropped the animators by then.
    // Without a factory or stack nothing was dropped and the existing ones are used again.
    if (!m_AnimationsCreated) {
        CreateAnimations();
        m_AnimationsCreated = true;
    }
    if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance()) {
        factory->ChangedToScreen(m_CurrentScreen);
        m_PreviousScreen = factory->GetPreviousScreenOnStack();
    }
    TransitionToScreenState(kScreenTransitioningIn);
}

// Construction --------------------------------------------------------------

void LayoutLayer::OnConstruction()
{
    if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance()) {
        factory->ChangedToScreen(m_CurrentScreen);
        factory->AddEventListener(this);
        m_PreviousScreen = factory->GetPreviousScreenOnStack();
    }
    // Comes before the colour update so that buttons added by this hook are coloured as well.
    InitializeInputCallbacksOnLayouts();
    UpdateCurrentLayoutEntityColour();
    // The animators must exist before the way in starts, because OnTransitionIn calls
    // InitializeAnimations at once.
    if (!m_AnimationsCreated)
        CreateAnimations();
    TransitionToScreenState(kScreenTransitioningIn);
    m_AnimationsCreated = true;
}

// Frame -------------------------------------------------------------------

bool LayoutLayer::OnUpdate(const qx::Timestep& step)
{
    // A disabled layer stands still: its animators, buttons and transitions all wait until it is
    // enabled again.
    if (!m_Enabled)
        return false;
    boost::shared_ptr<LayoutLayer> keep = weak_from_this().lock();
    // The container goes first and UpdateCurrentScreen last, so the transition is judged on this
    // frame's animators. A screen whose container has no animators thus becomes active in its
    // first update after the way in starts.
    if (boost::shared_ptr<LayoutContainer> container = GetCurrentContainer())
        container->OnUpdate(step, m_ScreenState);
    const bool stopBelow = OnLayoutUpdate(step);
    // By index: a button's callback may add buttons.
    for (size_t k = 0; k < m_Buttons.size(); ++k)
        m_Buttons[k]->OnUpdate(step);
    UpdateCurrentScreen(step);
    return stopBelow;
}

bool LayoutLayer::OnEvent(const qx::Event& event)
{
    boost::shared_ptr<LayoutLayer> keep = weak_from_this().lock();
    const int32_t id = event.GetEventId();
    if (id == kDialogOpenedEventId) {
        // No change is recorded here, so once out the screen simply stays off until the dialog
        // closed event brings it back. Dialog screens are left out, or a dialog would send itself
        // away.
        if (!IsDialogScreen(m_CurrentScreen) && m_ScreenState == kScreenActive)
            TransitionToScreenState(kScreenTransitioningOut);
    } else if (id == qx::kLayerRemoveEventId) {
        ClearAnimatedEntities();
    }
    // The state is tested once for the whole block: when a tap starts a transition, the remaining
    // buttons and the pointer hook still get this event.
    if (m_Enabled && m_ScreenState == kScreenActive) {
        if (boost::shared_ptr<LayoutContainer> container = GetCurrentContainer())
            container->OnEvent(event);
        // Every button sees the event, even after one has used it.
        bool pressed = false;
        // The call stands left of the || on purpose; the other way round, buttons after the first
        // true answer would be skipped. The index loop allows for callbacks that add buttons.
        for (size_t k = 0; k < m_Buttons.size(); ++k)
            pressed = m_Buttons[k]->OnEvent(event) || pressed;
        if (pressed)
            OnButtonPressed();
        if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
            factory->OnEvent(event);
        if (id == qx::kPointerPressEventId)
            OnPointerPress(event);
        else if (id == qx::kPointerMoveEventId)
            OnPointerMove(event);
        else if (id == qx::kPointerReleaseEventId)
            OnPointerRelease(event);
    } else if (id == kDialogClosedEventId && GetLayerStack()) {
        ReturnFromDialog();
    }
    return OnLayoutEvent(event);
}

void LayoutLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    if (!m_Enabled || m_ScreenState == kScreenOff || m_ScreenState == kScreenClosed)
        return;
    if (boost::shared_ptr<LayoutContainer> container = GetCurrentContainer())
        container->OnDraw(graphics);
}

// Input and colour ----------------------------------------------------------

void LayoutLayer::CancelPointerInput()
{
    for (const boost::shared_ptr<LayoutButton>& button : m_Buttons)
        button->Reset();
    LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    if (!factory)
        return;
    // Cancels pointers 0, 1 and 2 without tracking which are really down.
    for (int32_t pointer = 0; pointer < kCancelledPointers; ++pointer)
        factory->PostEvent(qx::PointerCancelEvent(0, 0, pointer));
}

qx::Color LayoutLayer::GetCurrentLayoutEntityColour() const
{
    boost::shared_ptr<LayoutContainer> container = GetCurrentContainer();
    return container ? container->GetColour() : qx::Color::WHITE;
}

boost::shared_ptr<qx::TexturePack> LayoutLayer::GetCurrentTexturePack() const
{
    boost::shared_ptr<LayoutContainer> container = GetCurrentContainer();
    return container ? container->GetTexturePack() : boost::shared_ptr<qx::TexturePack>();
}

void LayoutLayer::UpdateCurrentLayoutEntityColour()
{
    const qx::Color colour = GetCurrentLayoutEntityColour();
    // Layouts are shared between screens and may still carry another screen's colour, so this runs
    // at each change of container. The mask limits it to entities that follow the interface
    // colour.
    if (boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout())
        layout->SetColoredEntityColors(colour, kInterfaceColourMask);
    for (const boost::shared_ptr<LayoutButton>& button : m_Buttons)
        button->SetIconColour(colour);
}

void LayoutLayer::ClearAnimatedEntities()
{
    for (ContainerMap::value_type& each : m_Containers)
        each.second->ClearAnimations();
    // With the flag down, the next PreConstruct, OnConstruction or InternalStayOnCurrentScreen
    // builds the animators anew.
    m_AnimationsCreated = false;
}

// Hooks ---------------------------------------------------------------------

bool LayoutLayer::OnLayoutEvent(const qx::Event&)
{
    return false;
}

bool LayoutLayer::OnLayoutUpdate(const qx::Timestep&)
{
    return false;
}

void LayoutLayer::OnButtonPressed() {}

void LayoutLayer::OnTransitionIn()
{
    InitializeAnimations();
}

void LayoutLayer::OnFinishedTransitionIn() {}

void LayoutLayer::OnTransitionOut()
{
    InitializeAnimations();
}

void LayoutLayer::InitializeInputCallbacksOnLayouts() {}

void LayoutLayer::CreateAnimations()
{
    // Cleared first because AddAnimatedEntity keeps an existing animator, so old ones would block
    // the new. The created flag is left to the callers.
    for (ContainerMap::value_type& each : m_Containers)
        each.second->ClearAnimations();
    CreateCommonAnimations();
}

void LayoutLayer::InitializeAnimations() {}

void LayoutLayer::OnPointerPress(const qx::Event&) {}

void LayoutLayer::OnPointerMove(const qx::Event&) {}

void LayoutLayer::OnPointerRelease(const qx::Event&) {}

void LayoutLayer::OnRemovedTransition() {}

}  // namespace ui
}  // namespace zarn
