#pragma once
// Builds project file text (".fev") statement by statement, starting with
// the magic line and the project's name.
//
//     AudioProjectBuilder p("ui");
//     p.Category("sounds/ui").Event("generic/back").Line("category sounds/ui")
//         .Line("layer ui.fsb back").End();

#include <string>

namespace qx {
namespace testsupport {

class AudioProjectBuilder {
public:
    explicit AudioProjectBuilder(const std::string& name);
    // No magic or name line: for files that lack them.
    AudioProjectBuilder() = default;

    AudioProjectBuilder& Line(const std::string& statement);
    AudioProjectBuilder& Category(const std::string& path);
    AudioProjectBuilder& Event(const std::string& path);
    AudioProjectBuilder& End();

    const std::string& Text() const { return m_Text; }

    // Project "engine": category "sounds/in_game/engine" and event
    // "car/v8/v8_engine" using every event statement (3D mode, distances,
    // linear rolloff, volume 0.8, pitch -0.5, loop, fade-out 0.25, the
    // parameters "rpm" 0..8000 and "load" -1..1 with sustain and velocity,
    // layers "idle" and "high" of "v8.fsb", volume and pitch curves over
    // rpm), with comments; then event "car/horn" with one layer.
    static AudioProjectBuilder EngineProject();

private:
    std::string m_Text;
};

}  // namespace testsupport
}  // namespace qx
