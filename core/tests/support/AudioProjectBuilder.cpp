/*
 * Grows one string by a line per call, in call order, after a header set by the named constructor.
 * Category, Event and End all go through Line, which returns the builder so that calls chain.
 * Statements are not checked, so ending each event is up to the caller and malformed text can be
 * built too.
 */
#include "support/AudioProjectBuilder.h"

namespace qx {
namespace testsupport {

AudioProjectBuilder::AudioProjectBuilder(const std::string& name)
{
    m_Text = "qx-audio-project 1\nproject " + name + "\n";
}

AudioProjectBuilder& AudioProjectBuilder::Line(const std::string& statement)
{
    m_Text += statement + "\n";
    return *this;
}

AudioProjectBuilder& AudioProjectBuilder::Category(const std::string& path)
{
    return Line("category " + path);
}

AudioProjectBuilder& AudioProjectBuilder::Event(const std::string& path)
{
    return Line("event " + path);
}

AudioProjectBuilder& AudioProjectBuilder::End()
{
    return Line("end");
}

AudioProjectBuilder AudioProjectBuilder::EngineProject()
{
    AudioProjectBuilder p("engine");
    p.Line("# a comment line").Category("sounds/in_game/engine");
    // Spaces, a tab, a trailing comment and the number +5e1, which is 50, vary the spelling, so a
    // parser reading this has to accept all of them.
    p.Event("car/v8/v8_engine")
        .Line("  category sounds/in_game/engine   # trailing comment")
        .Line("\tmode 3d")
        .Line("  distance 2 +5e1")
        .Line("  rolloff linear")
        .Line("  volume 0.8")
        .Line("  pitch -0.5")
        .Line("  loop on")
        .Line("  fadeout 0.25")
        .Line("  parameter rpm 0 8000")
        .Line("  parameter load -1 1 sustain 0 velocity 2")
        .Line("  layer v8.fsb idle")
        .Line("  curve rpm volume 0:0.5 4000:1 8000:0")
        .Line("  curve rpm pitch 0:0 8000:1")
        .Line("  layer v8.fsb high")
        .End();
    p.Event("car/horn").Line("layer v8.fsb horn").End();
    return p;
}

}  // namespace testsupport
}  // namespace qx
