// The trace's "hud" text entries of a mode HUD: one per change of a piece's
// text, none while it stays, a piece left out keeps its text until it comes
// back changed, and an emptied piece is written empty.

#include "HUDModeTextTrace.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "JsonWriter.h"
#include "qx/SpriteGraphics.h"
#include "zarn/layers/HUDLayer.h"

namespace racerunner {
namespace {

// A HUD that shows the texts the test sets.
class ScriptedTextsHUD : public zarn::layers::HUDLayer {
public:
    using HUDLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics&) override {}
    void GetModeTexts(orvostl::vector<ModeText>& out) const override { out = texts; }
    orvostl::vector<ModeText> texts;
};

class HUDModeTextTraceTest : public ::testing::Test {
protected:
    std::string Frame(int frame, std::vector<std::pair<const char*, const wchar_t*>> texts)
    {
        m_HUD.texts.clear();
        for (const auto& text : texts)
            m_HUD.texts.push_back(zarn::layers::HUDLayer::ModeText{text.first, text.second});
        std::ostringstream out;
        {
            JsonWriter json(out);
            json.BeginArray();
            m_Trace.Write(json, frame, m_HUD);
            json.EndArray();
        }
        std::string text = out.str();
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }
    static std::string Entry(int frame, const char* name, const char* text)
    {
        return "{\"frame\":" + std::to_string(frame) + ",\"hud\":\"text\",\"name\":\"" + name + "\",\"text\":\"" +
               text + "\"}";
    }

    ScriptedTextsHUD m_HUD;
    HUDModeTextTrace m_Trace;
};

TEST_F(HUDModeTextTraceTest, EachChangeOfAPiecesTextIsOneEntry)
{
    const struct {
        std::vector<std::pair<const char*, const wchar_t*>> shown;
        std::vector<std::string> written;
    } frames[] = {
        {{}, {}},
        // Pieces start empty: an empty bonus writes nothing.
        {{{"checkpoints", L"0/4"}, {"bonus", L""}}, {Entry(2, "checkpoints", "0/4")}},
        {{{"checkpoints", L"0/4"}, {"bonus", L""}}, {}},
        {{{"checkpoints", L"1/4"}, {"bonus", L"+15"}},
         {Entry(4, "checkpoints", "1/4"), Entry(4, "bonus", "+15")}},
        {{{"checkpoints", L"1/4"}, {"bonus", L""}}, {Entry(5, "bonus", "")}},
        // The same bonus at the next checkpoint is written again.
        {{{"checkpoints", L"2/4"}, {"bonus", L"+15"}},
         {Entry(6, "checkpoints", "2/4"), Entry(6, "bonus", "+15")}},
    };
    int frame = 0;
    for (const auto& f : frames) {
        ++frame;
        std::string expected = "[";
        for (size_t i = 0; i < f.written.size(); ++i)
            expected += (i ? "," : "") + f.written[i];
        expected += "]";
        EXPECT_EQ(expected, Frame(frame, f.shown)) << "frame " << frame;
    }
}

TEST_F(HUDModeTextTraceTest, APieceLeftOutForAWhileIsWrittenOnlyWhenItComesBackChanged)
{
    // The eliminator's panel: position, then lap, then the same position.
    EXPECT_EQ("[" + Entry(1, "position", "2/4") + "]", Frame(1, {{"position", L"2/4"}}));
    EXPECT_EQ("[" + Entry(2, "lap", "2/5") + "]", Frame(2, {{"lap", L"2/5"}}));
    EXPECT_EQ("[]", Frame(3, {{"position", L"2/4"}}));
    EXPECT_EQ("[]", Frame(4, {{"lap", L"2/5"}}));
    EXPECT_EQ("[" + Entry(5, "position", "1/3") + "]", Frame(5, {{"position", L"1/3"}}));
}

}  // namespace
}  // namespace racerunner
