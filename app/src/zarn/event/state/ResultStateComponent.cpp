/*
 * Shows the results screen that fits the race and finishes the state once that screen reports that
 * it is done. Activation idles the cars, then creates and pushes the screen; frame updates poll
 * it, and a reset removes it without finishing. m_ResultsScreen holds the state's single screen,
 * while m_ScreenMissing carries a failed creation over to the next frame, so that Finish is not
 * called from inside activation.
 */
#include "zarn/event/state/ResultStateComponent.h"

#include "qx/Layer.h"
#include "zarn/event/race/EventStateLog.h"
#include "zarn/event/race/RaceComponent.h"

namespace zarn {
namespace event {
namespace state {

const wchar_t* const ResultStateComponent::kShowSound = L"ui/unique/results/show";

ResultStateComponent::ResultStateComponent() : m_ScreenMissing(false) {}

ResultStateComponent::~ResultStateComponent() = default;

const qx::componentsold::ComponentType* ResultStateComponent::Type()
{
    return qx::componentsold::DefineComponentType<ResultStateComponent>(
        L"ResultStateComponent", RaceStateComponent::Type(), &Create, &Deserialize);
}

const qx::componentsold::ComponentType* ResultStateComponent::GetType() const
{
    return Type();
}

qx::componentsold::component_ptr<qx::componentsold::Component> ResultStateComponent::Create()
{
    return qx::componentsold::component_ptr<qx::componentsold::Component>(new ResultStateComponent());
}

void ResultStateComponent::Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>&,
                                       const qx::serialization::Object&, qx::componentsold::SceneDeserializer&)
{
}

void ResultStateComponent::OnActivate()
{
    const Services& services = GetServices();
    if (services.m_PlayInterfaceSound)
        services.m_PlayInterfaceSound(kShowSound);
    RaceComponent* race = GetRaceComponent();
    if (race)
        race->SetDriverStates(RaceComponent::kDriverStateIdleAI, RaceComponent::kDriverStateIdleAI,
                              RaceComponent::kTrafficUnchanged);
    // Multiplayer is tested first, so a two-player race shows its own screen even if the local
    // driver is a cop. Without a race the escaped screen stays chosen.
    int screen = kEscapedResultsScreen;
    if (race && race->IsMultiplayer())
        screen = kTwoPlayerResultsScreen;
    else if (race && race->IsLocalDriverCop())
        screen = kBustedResultsScreen;
    // A screen still held from an earlier activation goes first, so that
    // the stack never keeps two.
    InternalRemoveScreen();
    // The removal above has emptied m_ResultsScreen, so a missing service leaves it null and
    // counts as a screen that could not be made.
    if (services.m_CreateScreen)
        m_ResultsScreen = services.m_CreateScreen(screen);
    // Without its screen nothing would ever end the race: the state ends on
    // the next frame instead.
    m_ScreenMissing = !m_ResultsScreen;
    if (m_ScreenMissing)
        QX_LOG(warn) << "ResultStateComponent: the results screen " << screen << " could not be made\n";
    else if (services.m_PushLayer)
        services.m_PushLayer(m_ResultsScreen);
    if (services.m_IsReturnToMenuSwitchOn && services.m_IsReturnToMenuSwitchOn() && services.m_SetHUDVisible)
        services.m_SetHUDVisible(false);
}

void ResultStateComponent::OnFrameUpdate(const qx::Timestep&)
{
    if (m_ScreenMissing) {
        // Cleared before Finish, so that one failed creation finishes the state only once.
        m_ScreenMissing = false;
        Finish();
        return;
    }
    // The cast gives null for no screen and for a layer that is not an IPostRaceScreen; both are
    // treated as not finished yet.
    const IPostRaceScreen* screen = dynamic_cast<const IPostRaceScreen*>(m_ResultsScreen.get());
    if (!screen || !screen->IsFinished())
        return;
    // Kept until Finish has run: its callback may look at the screen.
    const boost::shared_ptr<qx::Layer> finished = m_ResultsScreen;
    InternalRemoveScreen();
    Finish();
}

void ResultStateComponent::OnReset()
{
    // Drops a finish that is still pending from a failed creation, which would otherwise end the
    // state on the first frame after the reset.
    m_ScreenMissing = false;
    InternalRemoveScreen();
}

void ResultStateComponent::InternalRemoveScreen()
{
    const Services& services = GetServices();
    // The layer may have left the stack already, so it is removed only if still there; the state's
    // own reference is dropped either way.
    if (m_ResultsScreen && services.m_ContainsLayer && services.m_ContainsLayer(m_ResultsScreen) &&
        services.m_RemoveLayer)
        services.m_RemoveLayer(m_ResultsScreen);
    m_ResultsScreen.reset();
}

}  // namespace state
}  // namespace event
}  // namespace zarn
