#pragma once
// The context binder of an EGL context: Bind makes it current.

#include "platform/linux/qx/gles/EGLHeadlessContext.h"
#include "platform/opengles/qx/gles/ContextBinder.h"

namespace qx {
namespace gles {

class EGLContextBinder : public ContextBinder {
public:
    // The context must outlive the binder.
    explicit EGLContextBinder(EGLHeadlessContext& context) : m_Context(context) {}
    void Bind() override { m_Context.MakeCurrent(); }
    void Unbind() override
    {
        if (eglGetCurrentContext() == m_Context.GetContext())
            m_Context.ReleaseCurrent();
    }

private:
    EGLHeadlessContext& m_Context;
};

}  // namespace gles
}  // namespace qx
