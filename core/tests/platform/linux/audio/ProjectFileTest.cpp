/*
 * Hands project text from memory to ReadProject and checks the ProjectData it fills, or the logged
 * reason when it refuses. Well-formed text comes from the builder's engine project, while faulty
 * texts are put together by hand behind a short valid head. The last test cuts the good text at
 * every length, to show that a project is either taken as a whole or leaves nothing behind.
 */
#include "platform/linux/audio/ProjectFile.h"

#include <gtest/gtest.h>

#include <string>

#include "support/AudioProjectBuilder.h"
#include "support/Captured.h"

namespace {

using qx::audio::ProjectData;
using qx::audio::ReadProject;
using qx::audio::Rolloff;
using qx::testsupport::AudioProjectBuilder;

// The length is passed along with the data, so a text may contain a NUL byte. The log checks rely
// on the fixed name test.fev.
bool Read(const std::string& text, ProjectData* project)
{
    return ReadProject(text.data(), text.size(), "test.fev", project);
}

// The names and numbers expected further down mirror this project, so a change to the builder's
// text has to be followed here.
AudioProjectBuilder Engine()
{
    return AudioProjectBuilder::EngineProject();
}

TEST(ProjectFileTest, ReadsEveryStatementOfAnEvent)
{
    ProjectData project(nullptr);
    ASSERT_TRUE(Read(Engine().Text(), &project));
    EXPECT_EQ("engine", project.m_Name);
    ASSERT_EQ(1u, project.m_Categories.size());
    EXPECT_EQ("sounds/in_game/engine", project.m_Categories[0]);
    ASSERT_EQ(2u, project.m_Events.size());

    // Inside the project data an event path has no project name in front, unlike the path given to
    // AudioSystem::GetEvent.
    const auto e = project.FindEvent("car/v8/v8_engine");
    ASSERT_NE(nullptr, e);
    EXPECT_EQ("sounds/in_game/engine", e->m_Category);
    EXPECT_TRUE(e->m_Is3D);
    EXPECT_FLOAT_EQ(2.0f, e->m_MinDistance);
    EXPECT_FLOAT_EQ(50.0f, e->m_MaxDistance);
    EXPECT_EQ(Rolloff::Linear, e->m_Rolloff);
    EXPECT_FLOAT_EQ(0.8f, e->m_Volume);
    EXPECT_FLOAT_EQ(-0.5f, e->m_Pitch);
    EXPECT_TRUE(e->m_Loop);
    EXPECT_FLOAT_EQ(0.25f, e->m_FadeOutSeconds);
    ASSERT_EQ(2u, e->m_Parameters.size());
    // FindParameter answers with an index into m_Parameters, which is why the checks that follow
    // read element 1.
    EXPECT_EQ(1, e->FindParameter("load"));
    EXPECT_FLOAT_EQ(-1.0f, e->m_Parameters[1].m_Minimum);
    EXPECT_FLOAT_EQ(2.0f, e->m_Parameters[1].m_Velocity);
    // A sustain point at 0 is a valid setting, so the value alone cannot tell whether there is
    // one; the separate flag does.
    EXPECT_TRUE(e->m_Parameters[1].m_HasSustain);
    EXPECT_FLOAT_EQ(0.0f, e->m_Parameters[1].m_Sustain);
    EXPECT_FALSE(e->m_Parameters[0].m_HasSustain);
    ASSERT_EQ(2u, e->m_Layers.size());
    EXPECT_EQ("v8.fsb", e->m_Layers[0].m_Bank);
    EXPECT_EQ("idle", e->m_Layers[0].m_Sample);
    ASSERT_EQ(2u, e->m_Layers[0].m_Curves.size());
    EXPECT_TRUE(e->m_Layers[1].m_Curves.empty());

    // Defaults of an event that says nothing.
    const auto horn = project.FindEvent("car/horn");
    ASSERT_NE(nullptr, horn);
    // An event without a category line belongs to "master", which a project may not declare
    // itself.
    EXPECT_EQ("master", horn->m_Category);
    EXPECT_FALSE(horn->m_Is3D);
    EXPECT_FLOAT_EQ(1.0f, horn->m_MinDistance);
    EXPECT_FLOAT_EQ(10000.0f, horn->m_MaxDistance);
    EXPECT_EQ(Rolloff::Inverse, horn->m_Rolloff);
    EXPECT_FLOAT_EQ(1.0f, horn->m_Volume);
    EXPECT_FALSE(horn->m_Loop);
    EXPECT_FLOAT_EQ(0.0f, horn->m_FadeOutSeconds);
}

TEST(ProjectFileTest, CurvesAreLinearBetweenPointsAndHeldBeyondTheEnds)
{
    ProjectData project(nullptr);
    ASSERT_TRUE(Read(Engine().Text(), &project));
    const auto& volume = project.FindEvent("car/v8/v8_engine")->m_Layers[0].m_Curves[0];
    // The expected values follow from the points 0:0.5, 4000:1 and 8000:0. At 2000, halfway up the
    // first stretch, the curve gives 0.5 + 0.5 * 0.5 = 0.75, and at 6000, halfway down the second,
    // 0.5. At -100 and 9000 the nearest end value holds.
    const struct {
        float x;
        float y;
    } points[] = {{-100.0f, 0.5f}, {0.0f, 0.5f}, {2000.0f, 0.75f}, {4000.0f, 1.0f}, {6000.0f, 0.5f}, {8000.0f, 0.0f}, {9000.0f, 0.0f}};
    for (const auto& p : points)
        EXPECT_FLOAT_EQ(p.y, volume.Evaluate(p.x)) << p.x;
}

TEST(ProjectFileTest, RefusesBadTextWithTheLineAndWhatIsWrong)
{
    const std::string head = "qx-audio-project 1\nproject fx\n";
    const std::string layer = "layer fx.fsb a\n";
    struct Case {
        const char* name;
        std::string text;
        // A piece of the expected log text; some cases leave out the line number and check only
        // the reason.
        const char* line;
    };
    const Case cases[] = {
        {"empty", "", "line 0: no magic line"},
        {"bad magic", "qx-audio-projekt 1\n", "line 1: bad magic"},
        {"version 2", "qx-audio-project 2\n", "line 1: unknown version"},
        {"no name", "qx-audio-project 1\n", "no project name"},
        {"name with slash", "qx-audio-project 1\nproject a/b\n", "line 2: bad project name"},
        {"unknown statement", head + "sound x\n", "line 3: unknown statement"},
        {"master declared", head + "category master\n", "line 3: bad category path"},
        {"empty category part", head + "category sounds//ui\n", "line 3: bad category path"},
        {"event without group", head + "event back\n", "line 3: event path needs a group and a name"},
        {"unclosed event", head + "event ui/back\n" + layer, "event not closed by end"},
        {"event without layers", head + "event ui/back\nend\n", "line 4: event without layers"},
        {"duplicate event", head + "event ui/a\n" + layer + "end\nevent ui/a\n", "line 6: duplicate event"},
        {"undeclared category", head + "event ui/a\ncategory sounds\n", "line 4: category not declared"},
        {"bad mode", head + "event ui/a\nmode 4d\n", "line 4: mode not 2d or 3d"},
        {"zero distance", head + "event ui/a\ndistance 0 10\n", "line 4: distances not 0 < min <= max"},
        {"inverted distances", head + "event ui/a\ndistance 5 4\n", "distances not 0 < min <= max"},
        {"volume 1.5", head + "event ui/a\nvolume 1.5\n", "line 4: volume outside 0 to 1"},
        {"volume nan", head + "event ui/a\nvolume nan\n", "line 4: not a finite number"},
        {"volume inf", head + "event ui/a\nvolume inf\n", "not a finite number"},
        {"volume with unit", head + "event ui/a\nvolume 0.5x\n", "not a finite number"},
        {"volume missing", head + "event ui/a\nvolume\n", "line 4: missing words"},
        {"volume twice", head + "event ui/a\nvolume 1 1\n", "line 4: extra words"},
        {"pitch 5", head + "event ui/a\npitch 5\n", "pitch outside -4 to 4"},
        {"fade-out -1", head + "event ui/a\nfadeout -1\n", "fade-out outside 0 to 60 seconds"},
        {"loop yes", head + "event ui/a\nloop yes\n", "loop not on or off"},
        {"empty range", head + "event ui/a\nparameter rpm 1 1\n", "parameter range not min < max"},
        {"sustain outside", head + "event ui/a\nparameter rpm 0 1 sustain 2\n", "sustain outside the range"},
        {"unknown option", head + "event ui/a\nparameter rpm 0 1 speed 2\n", "parameter option not velocity or sustain"},
        {"duplicate parameter", head + "event ui/a\nparameter rpm 0 1\nparameter rpm 0 2\n", "line 5: duplicate parameter"},
        {"bank in a folder", head + "event ui/a\nlayer ../fx.fsb a\n", "bank must be a file name"},
        {"curve before layer", head + "event ui/a\nparameter rpm 0 1\ncurve rpm volume 0:1\n", "curve before any layer"},
        {"curve of unknown parameter", head + "event ui/a\n" + layer + "curve rpm volume 0:1\n", "curve of an undeclared parameter"},
        {"curve of gain", head + "event ui/a\nparameter rpm 0 1\n" + layer + "curve rpm gain 0:1\n", "curve not of volume or pitch"},
        {"curve point without colon", head + "event ui/a\nparameter rpm 0 1\n" + layer + "curve rpm volume 0\n", "curve point not X:Y"},
        {"curve descending", head + "event ui/a\nparameter rpm 0 1\n" + layer + "curve rpm volume 1:1 0:0\n",
         "curve points not strictly ascending"},
        {"curve volume 2", head + "event ui/a\nparameter rpm 0 1\n" + layer + "curve rpm volume 0:2\n", "curve volume outside 0 to 1"},
        {"non-ASCII byte", head + "category sounds/\xc3\xa9\n", "line 3: character outside printable ASCII"},
        {"NUL byte", head + std::string("category a\0b\n", 13), "line 3: character outside printable ASCII"},
    };
    for (const Case& c : cases) {
        ProjectData project(nullptr);
        // Starts as true so that only a refusal by the reader can turn it false.
        bool ok = true;
        const std::string log = qx::testsupport::CapturedStderr([&] { ok = Read(c.text, &project); });
        EXPECT_FALSE(ok) << c.name;
        // A refusal leaves the project empty, even where the name or a whole event had been read
        // before the fault.
        EXPECT_TRUE(project.m_Events.empty() && project.m_Name.empty()) << c.name;
        EXPECT_NE(std::string::npos, log.find("project test.fev: line ")) << c.name << ": " << log;
        EXPECT_NE(std::string::npos, log.find(c.line)) << c.name << ": " << log;
    }
}

TEST(ProjectFileTest, EveryTruncationEitherParsesOrIsRefusedWhole)
{
    const std::string whole = Engine().Text();
    // Stops one short of the full length, so every text tried here has lost at least its last
    // character.
    for (size_t n = 0; n < whole.size(); ++n) {
        ProjectData project(nullptr);
        const std::string cut = whole.substr(0, n);
        bool ok = false;
        qx::testsupport::CapturedStderr([&] { ok = ReadProject(cut.data(), cut.size(), "cut.fev", &project); });
        // A cut between events may leave a valid, shorter project (a cut
        // inside the name line, one of a shorter name); a cut inside an event
        // never does, and what is kept is whole.
        size_t closed = 0;
        // Counts the events that were closed before the cut. "end" must fill its line: the four
        // characters from the line break on have to be followed by another line break or by the
        // end of the text.
        for (size_t at = cut.find("\nend"); at != std::string::npos; at = cut.find("\nend", at + 1)) {
            if (at + 4 == cut.size() || cut[at + 4] == '\n')
                ++closed;
        }
        const size_t lastEvent = cut.rfind("\nevent ");
        const size_t lastEnd = cut.rfind("\nend");
        // The cut lies inside an event if the last event line starts after the last end, or if
        // there is no end at all. The search text includes the space after "event", so a cut
        // within that word does not count as an open event.
        const bool insideEvent = lastEvent != std::string::npos && (lastEnd == std::string::npos || lastEvent > lastEnd);
        if (ok) {
            EXPECT_FALSE(insideEvent) << n;
            // The name may be cut short but not altered: "eng" is found in "engine" at 0, while
            // "gin" would be found at 2.
            EXPECT_EQ(0u, std::string("engine").find(project.m_Name.c_str())) << n;
            EXPECT_EQ(closed, project.m_Events.size()) << n;
            for (const auto& e : project.m_Events)
                EXPECT_FALSE(e->m_Layers.empty()) << n;
        } else {
            // Events that were closed before the cut must not be left over from a refused text.
            EXPECT_TRUE(project.m_Events.empty()) << n;
        }
    }
}

}  // namespace
