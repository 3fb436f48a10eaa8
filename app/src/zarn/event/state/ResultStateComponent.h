#pragma once
// The state after the race: every car idles under its AI substitute, and
// the results screen (two-player, busted or escaped) is shown until it
// reports that the player has left it; the state finishes on the first
// frame after that. Resetting the race takes the screen away. A screen that
// cannot be made is logged and the state ends on the next frame, so the
// race still completes.
//
// Game thread only. No keys in scene data.

#include <boost/shared_ptr.hpp>

#include "zarn/event/race/RaceStateComponent.h"
#include "zarn/ui/ScreenIds.h"

namespace qx {
class Layer;
}  // namespace qx

namespace zarn {
namespace event {
namespace state {

// What a results screen answers when the player has left it.
class IPostRaceScreen {
public:
    virtual ~IPostRaceScreen() = default;
    virtual bool IsFinished() const = 0;
};

class ResultStateComponent : public RaceStateComponent {
public:
    static constexpr int kTwoPlayerResultsScreen = ui::kTwoPlayerResultsScreen;
    static constexpr int kBustedResultsScreen = ui::kBustedResultsScreen;
    static constexpr int kEscapedResultsScreen = ui::kEscapedResultsScreen;
    static const wchar_t* const kShowSound;  // "ui/unique/results/show"

    ResultStateComponent();
    ~ResultStateComponent() override;

    // "ResultStateComponent", parent "RaceState".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Reads nothing.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    void OnActivate() override;
    void OnFrameUpdate(const qx::Timestep& step) override;
    void OnReset() override;

    // The results screen while it is shown.
    const boost::shared_ptr<qx::Layer>& GetResultsScreen() const { return m_ResultsScreen; }

private:
    void InternalRemoveScreen();

    boost::shared_ptr<qx::Layer> m_ResultsScreen;
    // The screen could not be made at the last activation.
    bool m_ScreenMissing;
};

}  // namespace state
}  // namespace event
}  // namespace zarn
