#pragma once
// The base of every 2D menu screen and dialog: a sprite layer that owns one
// or more screens (a screen id with its LayoutContainer), of which one is
// current and is drawn, updated and given input.
//
// The current screen runs through the states of ScreenState.h:
//
//     0 off --> 1 in --> 2 active --> 3 out --> 0 off     (0 --> 4 closed)
//
// A change (TransitionToScreen, TransitionToDialog, TransitionAndRemove) is
// requested on the active screen, which transitions out; once its entities
// have finished (and the 3D menu camera has stopped moving) the change is
// carried out from state 0: in place to another screen this layer owns, by
// replacing this layer on its layer stack with the layer the screen
// factory builds for the target, by pushing a dialog over it, or by leaving
// the stack. Every change is recorded on the factory's screen stack, and
// every transition (1095) and state request (1096) goes out through the
// factory's PostEvent.
//
// A replacing change builds the target before this layer leaves its stack:
// when the factory has no layer for the target the change is dropped with
// a log line and the current screen transitions in again. A change asked
// for while the screen is still transitioning in starts as soon as the
// screen is active.
//
// Screens make their animators (LayoutContainer::AddAnimatedEntity) in
// CreateAnimations: they are dropped, giving the shared layouts their pose
// back, whenever the layer leaves its stack, and made again when the layer
// is handed out or brought back in.
//
// Subclasses override the hooks (On..., Initialize..., CreateAnimations,
// UpdateCurrentScreen) and call the base where it does something. Held by
// boost::shared_ptr (the factory builds every layer so). Game thread only,
// inside the layer stack's walks: a layer that takes itself off its stack
// holds itself until the call returns.

#include <cstdint>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/BaseRectangle.h"
#include "qx/Color.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/SpriteGraphicsLayer.h"
#include "zarn/ui/AnimatedEntity.h"
#include "zarn/ui/ScreenState.h"

namespace qx {
class TexturePack;
namespace layout {
class Entity;
class Layout;
class SubLayout;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace layers {
class FadeLayer;
}  // namespace layers
namespace ui {

class DialogOptions;
class LayoutButton;
class LayoutContainer;

class LayoutLayer : public qx::SpriteGraphicsLayer, public boost::enable_shared_from_this<LayoutLayer> {
public:
    typedef orvostl::map<int, boost::shared_ptr<LayoutContainer>> ContainerMap;
    typedef orvostl::vector<boost::shared_ptr<LayoutButton>> ButtonList;
    typedef orvostl::vector<boost::shared_ptr<qx::layout::Entity>> EntityList;
    typedef orvostl::map<int, EntityList> PageEntityMap;

    // Where a screen fade leads.
    enum FadeTo {
        kFadeToScreen = 0,     // uncover the screen and bring it back in
        kFadeToMoreGames = 1,  // cover the screen, send it out, open the more-games page
    };
    // The bars' slant: the horizontal run of their artwork per unit of
    // height (9/28).
    static constexpr float kBarSkew = 0.3214286f;

    // Current and target screen are the id; the factory adds the containers
    // and then calls OnConstruction.
    explicit LayoutLayer(int screenId);
    // Leaves the factory's listeners.
    ~LayoutLayer() override;

    // Slots in the order of the engine's layer, then this class's own.
    bool OnEvent(const qx::Event& event) override;
    bool OnUpdate(const qx::Timestep& step) override;
    using qx::SpriteGraphicsLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override;

    // Records the screen on the screen stack, joins the factory's listeners,
    // binds input callbacks, colours the layout, makes the animations unless
    // made, and starts the transition in.
    virtual void OnConstruction();
    // The screen's own event hook: true consumes the event.
    virtual bool OnLayoutEvent(const qx::Event& event);
    // The screen's own update hook: true keeps the layers below from
    // updating this frame.
    virtual bool OnLayoutUpdate(const qx::Timestep& step);
    virtual void TransitionToScreen(int screenId);
    virtual void TransitionToDialog(const boost::shared_ptr<DialogOptions>& options);
    virtual void ReturnFromDialog();
    virtual void TransitionAndRemove();
    // After an owned button consumed an event.
    virtual void OnButtonPressed();
    // Carries out the pending change once the transition out is over.
    virtual void ScreenTransition();
    virtual void ScreenTransition(::zarn::ui::ScreenTransition kind);
    // On entering states 1, 2 and 3.
    virtual void OnTransitionIn();
    virtual void OnFinishedTransitionIn();
    virtual void OnTransitionOut();
    // The state machine: a move the table of ScreenState.h does not list
    // changes nothing; the resulting state is posted (1096) either way.
    virtual void TransitionToScreenState(int state);
    virtual void InitializeInputCallbacksOnLayouts();
    // Where a screen makes its animators: the base drops every container's
    // and makes the common ones (CreateCommonAnimations); screens call it
    // first, then make their own.
    virtual void CreateAnimations();
    // Sets the animators up for the current state.
    virtual void InitializeAnimations();
    virtual void UpdateCurrentScreen(const qx::Timestep& step);
    virtual bool IsTransitioning() const;
    virtual void OnPointerPress(const qx::Event& event);
    virtual void OnPointerMove(const qx::Event& event);
    virtual void OnPointerRelease(const qx::Event& event);
    // After the layer has taken itself off its stack.
    virtual void OnRemovedTransition();
    // The more-games trip: BeginFade(1) (true: the tap is handled), and
    // BeginFade(0) when the page closes.
    virtual bool OnMoreGamesPressed();
    virtual void OnMoreGamesExited();
    virtual void UpdateTitle(const qx::String& textId);
    // Drops every container's animators (their entities get their pose
    // back); the next OnConstruction makes them again.
    virtual void ClearAnimatedEntities();

    // Screens.
    void SetInitialScreen(int screenId);
    // For a layer built ahead of use: makes its animations once.
    void PreConstruct();
    // The first container of an id stays; a null one is refused with a log
    // line.
    void AddLayout(int screenId, const boost::shared_ptr<LayoutContainer>& container);
    bool ContainsScreen(int screenId) const;
    // Null when the id has no container.
    boost::shared_ptr<qx::layout::Layout> GetLayout(int screenId) const;
    boost::shared_ptr<qx::layout::Layout> GetCurrentLayout() const;
    boost::shared_ptr<LayoutContainer> GetContainer(int screenId) const;
    boost::shared_ptr<LayoutContainer> GetCurrentContainer() const;
    // The dialog screens 51 to 55.
    static bool IsDialogScreen(int screenId);

    // State.
    // Forces the state: no check, hook or event.
    void SetCurrentScreenState(int state);
    int32_t GetCurrentScreenState() const { return m_ScreenState; }
    int32_t GetCurrentScreen() const { return m_CurrentScreen; }
    int32_t GetTargetScreen() const { return m_TargetScreen; }
    int32_t GetPreviousScreen() const { return m_PreviousScreen; }
    int32_t GetPendingTransition() const { return m_PendingTransition; }
    int32_t GetLastTransition() const { return m_LastTransition; }
    const boost::shared_ptr<DialogOptions>& GetDialogOptions() const { return m_DialogOptions; }
    bool IsDialogTransition() const;
    bool IsAnimating() const;
    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool AreAnimationsCreated() const { return m_AnimationsCreated; }

    // Input: the three pointer cancels (pointers 0, 1, 2 at (0, 0)) through
    // the factory.
    void CancelPointerInput();

    // Buttons: owned from here on, never removed before the layer goes.
    // Every frame and every event of the active screen reaches each of them
    // in the order added. A null button is refused with a log line.
    void AddButton(LayoutButton* button);
    // The first button on that entity (by identity), or null.
    boost::shared_ptr<LayoutButton> GetLayoutButton(const boost::shared_ptr<qx::layout::Entity>& entity) const;
    const ButtonList& GetButtons() const { return m_Buttons; }

    // Common animations of the shared layout parts: the background "BG",
    // the back bars (UI_BUTTON_BACK_HOME, UI_BUTTON_BACK, UI_BUTTON_BACK_CAR,
    // the first found), the title (UI_TITLE or UI_TITLE_FLIPPED), the
    // prompt (TAP_TO_CONTINUE, BG_TAP_TO_CONTINUE) and the paging arrows
    // (in PAGES, or the layout itself). Delays are transition units.
    //
    // The container of the screen id's animator for the entity, made from
    // the rectangle when it has none; null without a container or entity.
    boost::shared_ptr<AnimatedEntity> CreateAnimatedEntity(const boost::shared_ptr<qx::layout::Entity>& entity,
                                                           const qx::BaseRectangle<float>& rect, int screenId);
    // Re-arms the current container's animator of the entity (nothing when
    // it has none).
    void AnimateEntity(const boost::shared_ptr<qx::layout::Entity>& entity, TransitionType type,
                       TransitionFlags flags, float delay, float angle);
    // Every container in ascending screen id. The page lists are made anew,
    // so a second call gives the delays of the first.
    void CreateCommonAnimations();
    // On the current screen for the state: leaves commonDelay for the
    // screen's own entities.
    void InitializeCommonAnimations(bool animate, ScreenState state, float delay);
    // One page-button list: the buttons 0.3 units apart in the order added
    // coming in, in reverse going out, the bar's LINE with the first.
    void InitializeCommonAnimations(const EntityList& entities, bool animate, ScreenState state,
                                    TransitionType type, TransitionFlags flags);
    void AddBottomLeftPageButton(const qx::String& subLayoutName, const qx::String& entityName,
                                 const qx::BaseRectangle<float>& rect, int screenId);
    void AddBottomRightPageButton(const qx::String& subLayoutName, const qx::String& entityName,
                                  const qx::BaseRectangle<float>& rect, int screenId);
    void CreatePageButton(EntityList& entities, const qx::String& subLayoutName, const qx::String& entityName,
                          const qx::BaseRectangle<float>& rect, int screenId);
    // Per screen id, the page-button entities in the order added.
    const PageEntityMap& GetLeftPageEntities() const { return m_LeftPageEntities; }
    const PageEntityMap& GetRightPageEntities() const { return m_RightPageEntities; }
    float GetCommonDelay() const { return m_CommonDelay; }
    // The view the common animations measure in (the GL view's oriented
    // size).
    static qx::BaseRectangle<float> GetFullViewRect();

    // Colour: the current container's colour (white without one) on every
    // entity of its layout that takes the interface colour (flag bit 1),
    // and on every button's icon.
    void UpdateCurrentLayoutEntityColour();
    qx::Color GetCurrentLayoutEntityColour() const;
    // Stored in the current container (nothing without one), not applied.
    void SetCurrentLayoutEntityColour(qx::Color colour);
    // The factory's cop colour when cop, else its racer colour, stored and
    // applied.
    void UpdateColourForCareer(bool cop);
    // The career type: 1 police (cop colour); 2 racer and anything else
    // the racer colour.
    void UpdateColourForCareer(int career);
    boost::shared_ptr<qx::TexturePack> GetCurrentTexturePack() const;
    // The game code ("en", "fr", ...) of the language of the user options;
    // "undefined" without options or language.
    qx::String GetCurrentLocaleCode() const;

    // Fades. A fade layer is made on first use, directly above this layer,
    // and kept until a fade back to the screen has finished; a fade asked
    // for while one runs changes nothing. Screens that fade call UpdateFade
    // every frame from UpdateCurrentScreen; the base never does. Once the
    // cover is whole the more-games page opens (qx::pelio::PELIO); when it
    // does not (as offline), the screen fades straight back in.
    void BeginFade(int to);
    void UpdateFade();
    bool IsFading() const { return m_Fading; }
    int32_t GetFadeTo() const { return m_FadeTo; }
    const boost::shared_ptr<layers::FadeLayer>& GetFadeLayer() const { return m_FadeLayer; }

    // Bars: the bar sub-layout clipped to a parallelogram of the bar's
    // slant whose length is the fraction of the bar (not clamped: 0 shows
    // nothing, above 1 reaches past it), with a pixel of margin left, top
    // and right; in the full view (0, 0, W, H) or in the area given. A
    // fraction that is not a number is refused with a log line.
    void UpdateSubLayoutBar(const boost::shared_ptr<qx::layout::SubLayout>& bar, float fraction);
    void UpdateSubLayoutBar(const boost::shared_ptr<qx::layout::SubLayout>& bar, float fraction,
                            const qx::BaseRectangle<float>& area);

protected:
    // The fade of the more-games trip: set by the fades, read by
    // ReturnFromDialog.
    int32_t m_FadeTo = 0;
    bool m_Fading = false;

private:
    // The replacing change: builds the target, then leaves the stack for it.
    void InternalReplaceWithTarget();
    // Brings the current screen back in after a change that could not be
    // carried out.
    void InternalStayOnCurrentScreen();
    // The log line of a change of the current screen's state.
    void InternalLogScreenState(int state) const;

    // The size of the view the layer is drawn in: its stack's, else the
    // tablet's landscape screen.
    void InternalViewSize(float& width, float& height) const;

    boost::shared_ptr<layers::FadeLayer> m_FadeLayer;
    ContainerMap m_Containers;
    int32_t m_CurrentScreen;
    int32_t m_TargetScreen;
    int32_t m_PreviousScreen = 0;
    int32_t m_ScreenState = kScreenOff;
    int32_t m_PendingTransition = kNoScreenTransition;
    int32_t m_LastTransition = kNoScreenTransition;
    boost::shared_ptr<DialogOptions> m_DialogOptions;
    bool m_Enabled = true;
    ButtonList m_Buttons;
    PageEntityMap m_LeftPageEntities;
    PageEntityMap m_RightPageEntities;
    float m_CommonDelay = 0.0f;
    bool m_AnimationsCreated = false;
};

}  // namespace ui
}  // namespace zarn
