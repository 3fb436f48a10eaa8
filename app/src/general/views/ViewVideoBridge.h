#pragma once
// The engine's hold on the platform's native video view: the only owner of
// the view. A movie that has finished asks to leave the view stack; the
// bridge takes it (only it) off at the owner's next query, on the game
// thread, where popping may offer the orientation to the game's own view.
// Destroying the bridge stops the movie and takes the view off its window
// on the main thread first, waited for.

#include <memory>

#include "general/views/IViewVideo.h"
#include "platform/linux/qx/ViewUIViewBridge.h"
#include "platform/linux/qx/ViewVideo.h"

namespace qx {

class ViewVideoBridge : public ViewUIViewBridge<ViewVideo, IViewVideo> {
public:
    explicit ViewVideoBridge(std::unique_ptr<ViewVideo> view);
    ~ViewVideoBridge() override;

    void InitURL(const String& path) override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void EnableControls() override;
    void DisableControls() override;
    bool IsPreloaded() override;
    bool IsPlaying() override;
    bool IsFinished() override;
    bool ControlsEnabled() override;
    bool IsSkipped() override;

private:
    void InternalSend(void (ViewVideo::*message)());
    void InternalPopIfAsked();
};

}  // namespace qx
