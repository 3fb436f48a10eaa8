#include "HUDModeTextTrace.h"

#include <algorithm>

#include "zarn/layers/HUDLayer.h"

namespace racerunner {

namespace {

void WriteModeText(JsonWriter& trace, int frame, const std::string& name, const qx::String& text)
{
    trace.BeginObject();
    trace.Key("frame").Int(frame);
    trace.Key("hud").String(std::string("text"));
    trace.Key("name").String(name);
    trace.Key("text").String(text);
    trace.EndObject();
}

}  // namespace

void HUDModeTextTrace::Write(JsonWriter& trace, int frame, const zarn::layers::HUDLayer& hud)
{
    orvostl::vector<zarn::layers::HUDLayer::ModeText> texts;
    hud.GetModeTexts(texts);
    for (const zarn::layers::HUDLayer::ModeText& text : texts) {
        const auto shown = std::find_if(m_Shown.begin(), m_Shown.end(),
                                        [&text](const std::pair<std::string, qx::String>& seen) {
                                            return seen.first == text.name;
                                        });
        // A piece starts empty; one the HUD leaves out for a while (the
        // eliminator's lap while its panel shows the position) keeps its
        // last text.
        const qx::String& last = shown != m_Shown.end() ? shown->second : qx::String();
        if (text.text == last)
            continue;
        if (shown == m_Shown.end())
            m_Shown.emplace_back(text.name, text.text);
        else
            shown->second = text.text;
        WriteModeText(trace, frame, text.name, text.text);
    }
}

}  // namespace racerunner
