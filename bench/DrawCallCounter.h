#pragma once
// Counts the GL draw calls (DrawElements, DrawArrays) made while it is
// installed, for the benchmarks that report a frame's draw calls; and, for
// the frame benchmarks' fuller figures, the draws with their vertices (the
// count each draw passes), the state calls (every other call but clears,
// read-backs, queries and uploads) and the texture uploads.

#include <cstdint>
#include <cstdlib>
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

class FrameCallCounter : public qx::gles::ICallRecorder {
public:
    struct Counts {
        int64_t draws = 0;
        int64_t vertices = 0;
        int64_t stateCalls = 0;
        int64_t textureBinds = 0;
        int64_t textureUploads = 0;
    };

    FrameCallCounter() { qx::gles::SetCallRecorder(this); }
    ~FrameCallCounter() override { qx::gles::SetCallRecorder(nullptr); }
    FrameCallCounter(const FrameCallCounter&) = delete;
    FrameCallCounter& operator=(const FrameCallCounter&) = delete;

    void OnCall(const char* name, const std::string& arguments) override
    {
        // DrawArrays(mode, first, count), DrawElements(mode, count, ...).
        if (std::strcmp(name, "DrawArrays") == 0) {
            ++m_Counts.draws;
            m_Counts.vertices += Argument(arguments, 2);
        } else if (std::strcmp(name, "DrawElements") == 0) {
            ++m_Counts.draws;
            m_Counts.vertices += Argument(arguments, 1);
        } else if (std::strncmp(name, "TexImage", 8) == 0 || std::strncmp(name, "TexSubImage", 11) == 0 ||
                   std::strncmp(name, "CompressedTex", 13) == 0) {
            ++m_Counts.textureUploads;
        } else if (std::strcmp(name, "Clear") != 0 && std::strcmp(name, "ReadPixels") != 0 &&
                   std::strncmp(name, "Get", 3) != 0 && std::strncmp(name, "Gen", 3) != 0) {
            ++m_Counts.stateCalls;
            if (std::strcmp(name, "BindTexture") == 0)
                ++m_Counts.textureBinds;
        }
    }
    const Counts& GetCounts() const { return m_Counts; }

private:
    // The argument of that index (from 0) of ", "-separated text; 0 when
    // it is missing.
    static int64_t Argument(const std::string& arguments, int index)
    {
        size_t at = 0;
        for (int i = 0; i < index && at != std::string::npos; ++i) {
            at = arguments.find(", ", at);
            if (at != std::string::npos)
                at += 2;
        }
        return at == std::string::npos ? 0 : std::atoll(arguments.c_str() + at);
    }

    Counts m_Counts;
};

// A frame's counts as the benchmark's counters, with the uploads of the
// frames after the first.
template <class State>
void ReportFrameCounts(State& state, const FrameCallCounter::Counts& counts, int64_t uploadsAfterFirst)
{
    state.counters["gl_draw_calls"] = static_cast<double>(counts.draws);
    state.counters["gl_vertices"] = static_cast<double>(counts.vertices);
    state.counters["gl_state_calls"] = static_cast<double>(counts.stateCalls);
    state.counters["gl_texture_binds"] = static_cast<double>(counts.textureBinds);
    state.counters["gl_texture_uploads"] = static_cast<double>(counts.textureUploads);
    state.counters["uploads_after_first"] = static_cast<double>(uploadsAfterFirst);
}

}  // namespace benchcontent
