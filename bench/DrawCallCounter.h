#pragma once
// Counts the GL draw calls (DrawElements, DrawArrays) made while it is
// installed, for the benchmarks that report a frame's draw calls.

#include <cstring>
#include <string>

#include "platform/opengles/qx/gles/GLES.h"

namespace benchcontent {

class DrawCallCounter : public qx::gles::ICallRecorder {
public:
    DrawCallCounter() { qx::gles::SetCallRecorder(this); }
    ~DrawCallCounter() override { qx::gles::SetCallRecorder(nullptr); }
    DrawCallCounter(const DrawCallCounter&) = delete;
    DrawCallCounter& operator=(const DrawCallCounter&) = delete;

    void OnCall(const char* name, const std::string&) override
    {
        if (std::strcmp(name, "DrawElements") == 0 || std::strcmp(name, "DrawArrays") == 0)
            ++m_Count;
    }
    int GetCount() const { return m_Count; }

private:
    int m_Count = 0;
};

}  // namespace benchcontent
