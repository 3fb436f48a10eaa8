#pragma once
// A full-screen movie over the game: a platform view that plays a movie
// file, says whether it is ready, playing, finished or skipped, and lets
// the player skip it with a tap once the controls are enabled.
//
// The owner (on the game thread, once a frame): CreateViewVideo; InitURL
// with the movie's path; wait until IsPreloaded; Play, SetOrientation with
// the game view's orientation and qx::Platform::PushView; EnableControls
// when a tap may skip; go on once IsFinished. The view takes itself off the
// platform's view stack when the movie ends or is skipped. A movie that
// cannot play is preloaded and finished at once.
//
// Game thread: every command goes to the platform's main thread without
// waiting, in the order sent; the queries are answered at once.

#include <boost/shared_ptr.hpp>

#include "qx/IView.h"
#include "qx/QXString.h"

namespace qx {

class IViewVideo : public IView {
public:
    virtual void InitURL(const String& path) = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual void EnableControls() = 0;
    virtual void DisableControls() = 0;
    virtual bool IsPreloaded() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsFinished() = 0;
    virtual bool ControlsEnabled() = 0;
    virtual bool IsSkipped() = 0;

    // A video view over the landscape screen.
    static boost::shared_ptr<IViewVideo> CreateViewVideo();
};

}  // namespace qx
