#pragma once
// The full-screen OpenGL ES view the game draws into: a 3D view whose
// context is reached through its context binder. Each platform layer
// defines the factory.

#include <boost/shared_ptr.hpp>

#include "qx/IView.h"

namespace qx {

class GLESConfig;
class IEventListener;
namespace gles {
class ContextBinder;
}

class IViewGLES : public IViewM3G {
public:
    // Owned by the view; lives as long as it does.
    gles::ContextBinder* GetContextBinder() override = 0;

    // Makes the view with its context current on the calling thread. The
    // listener is not owned and may be null. Empty when this machine has no
    // surface to draw on (with a log line).
    static boost::shared_ptr<IViewGLES> CreateViewGLES(IEventListener* listener, const GLESConfig& config);
};

}  // namespace qx
