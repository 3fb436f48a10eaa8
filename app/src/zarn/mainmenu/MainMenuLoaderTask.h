#pragma once
// Loads the main menu behind its loading screen, opening on a starting
// screen (1 the main menu, 8 the friends-comparison screens above it).
// The menu screens are not part of this build yet: the task ends at once
// with no layer, which the loading screen reports, and the game stays on
// the black background.
//
// Threads: made on the game thread; Run on the task's worker.

#include "zarn/layers/scene/LayerLoaderTask.h"

namespace zarn {
namespace mainmenu {

class MainMenuLoaderTask : public layers::LayerLoaderTask {
public:
    explicit MainMenuLoaderTask(int startingScreen) : m_StartingScreen(startingScreen) {}
    ~MainMenuLoaderTask() override;

    void Run() override;
    boost::shared_ptr<qx::Layer> GetGameLayer() const override;

    int GetStartingScreen() const { return m_StartingScreen; }

private:
    int m_StartingScreen;
};

}  // namespace mainmenu
}  // namespace zarn
