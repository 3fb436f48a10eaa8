// The spike-strip guide: the time in line with the car behind, its green
// and drop thresholds, the needle, the countdown blink and the hit
// animation of the car behind's marker.

#include "zarn/layers/SpikeStripGuide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "qx/layout/LayoutData.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"
#include "zarn/debug/Tweaks.h"

namespace zarn {
namespace layers {
namespace {

// Each test feeds a SpikeStripReading to the guide frame by frame and reads back its colour,
// needle, in-line time and drop request, or the marker values the guide writes for the car behind.
// A frame is one Step followed by BeginDraw and then exactly one of OnBehindCarMarkerDrawn or
// Update, so being in line is reported by the marker call and not by the reading. Tweaks and the
// layout database are singletons that outlive a test, so the fixture sets them up and puts them
// back around each one.
constexpr uint32_t kRedARGB = 0xFFC00000u;
constexpr uint32_t kGreenARGB = 0xFF00C000u;

// The guide's two colours in the layout database, and the tunings put
// back.
class SpikeStripGuideTest : public ::testing::Test {
protected:
    // The members are constructed before this body runs, so m_Files is already mounted when the
    // layout file is added, and m_Guide exists before UI_RED and UI_GREEN are loaded.
    SpikeStripGuideTest()
    {
        const debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
        m_SavedDrops = tweaks->m_HUDSpikeStripDropsWhenGreen;
        m_SavedMinimum = tweaks->m_HUDSpikeStripDoesntDropForMS;
        m_SavedNarrow = tweaks->m_HUDSpikeStripStayInsideRegion;
        support::LayoutDatabaseBuilder db;
        db.Colour("UI_RED", kRedARGB);
        db.Colour("UI_GREEN", kGreenARGB);
        m_Files.Files().AddFile(L"/guide.sb", db.Build());
        qx::layout::LayoutData::GetInstance()->Load(L"/guide.sb", L"/fonts");
    }
    // The body runs while m_Files is still mounted, so an empty database can be loaded over the
    // same path. Without that the two colours would stay in the singleton for whatever test runs
    // next.
    ~SpikeStripGuideTest() override
    {
        debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
        tweaks->m_HUDSpikeStripDropsWhenGreen = m_SavedDrops;
        tweaks->m_HUDSpikeStripDoesntDropForMS = m_SavedMinimum;
        tweaks->m_HUDSpikeStripStayInsideRegion = m_SavedNarrow;
        m_Files.Files().AddFile(L"/guide.sb", support::LayoutDatabaseBuilder().Build());
        qx::layout::LayoutData::GetInstance()->Load(L"/guide.sb", L"/fonts");
    }

    // One frame of the HUD: the update's step, then the draw, where the
    // car behind (when there is one) draws its marker.
    void Frame(int32_t ms, bool behind, float lateral = 0.0f)
    {
        m_Strip.sinceActivationMs += static_cast<uint32_t>(ms);
        // The count is unsigned, so it is held at 0: with 5 ms left, taking off a 10 ms frame
        // would wrap to over four billion.
        m_Strip.remainingMs = m_Strip.remainingMs > static_cast<uint32_t>(ms) ? m_Strip.remainingMs - ms : 0;
        m_Guide.Step(m_Strip, ms);
        m_Guide.BeginDraw();
        if (behind)
            m_Guide.OnBehindCarMarkerDrawn(lateral, m_Strip, m_Colour, m_Angle, m_Alpha, m_Hold);
        else
            m_Guide.Update(m_Strip);
    }
    // Restarts the reading with its full 6 s wait. The guide itself keeps its state, since only
    // its own Step and draw calls change that.
    void Arm()
    {
        m_Strip.armed = true;
        m_Strip.sinceActivationMs = 0;
        m_Strip.maximumMs = 6000;
        m_Strip.remainingMs = 6000;
    }
    // The guide's colour without the countdown's blink.
    uint32_t BaseColour() const { return m_Guide.IsGreen() ? kGreenARGB : kRedARGB; }

    bool m_SavedDrops = true;
    int32_t m_SavedMinimum = 0;
    bool m_SavedNarrow = true;
    qx::testsupport::MountedMemoryFileSystem m_Files{L"/"};
    SpikeStripGuide m_Guide;
    SpikeStripReading m_Strip;
    // Written by the marker call alone. A frame without a car behind leaves these four as they
    // were, so they are only worth reading after a frame with one.
    qx::Color m_Colour;
    float m_Angle = 0.0f;
    float m_Alpha = 0.0f;
    bool m_Hold = false;
};

struct InLineCase {
    const char* name;
    bool behind;
    float lateral;
    bool dropsWhenGreen;
    // Goes into m_HUDSpikeStripDoesntDropForMS: the strip must have been armed this long before a
    // drop is asked for, however long the car has been in line.
    int32_t minimumArmedMs;
    // The time in line at which the guide first turns green, and the strip
    // is first asked to drop; -1 never (within 3 s).
    int32_t greenAt;
    int32_t dropAt;
};

std::ostream& operator<<(std::ostream& out, const InLineCase& c)
{
    return out << c.name;
}

// Both thresholds are strict, so with 10 ms frames 200 ms is still red and 210 is the first green,
// and the drop comes at 1460, not 1450. The extent is inclusive: an offset of -5.0 counts as in
// line, 5.01 does not. With a 2500 ms minimum the guide still turns green at 210 but the drop
// waits until 2500.
const InLineCase kInLine[] = {
    {"straight_behind", true, 0.0f, true, 0, 210, 1460},
    {"at_the_edge_of_the_extent", true, -5.0f, true, 0, 210, 1460},
    {"just_outside_the_extent", true, 5.01f, true, 0, -1, -1},
    {"drop_switch_off_still_turns_green", true, 1.0f, false, 0, 210, -1},
    {"armed_too_short_to_drop", true, 0.0f, true, 2500, 210, 2500},
    {"no_car_behind", false, 0.0f, true, 0, -1, -1},
    {"an_offset_that_is_no_number", true, std::numeric_limits<float>::quiet_NaN(), true, 0, -1, -1},
};

class SpikeStripInLineTest : public SpikeStripGuideTest, public ::testing::WithParamInterface<InLineCase> {};

TEST_P(SpikeStripInLineTest, TheGuideTurnsGreenAfter200MsInLineAndDropsAfter1450)
{
    const InLineCase& c = GetParam();
    debug::Tweaks::GetInstance()->m_HUDSpikeStripDropsWhenGreen = c.dropsWhenGreen;
    debug::Tweaks::GetInstance()->m_HUDSpikeStripDoesntDropForMS = c.minimumArmedMs;
    Arm();
    int32_t greenAt = -1, dropAt = -1;
    // 300 frames of 10 ms make the 3 s within which -1 means never.
    for (int frame = 0; frame < 300; ++frame) {
        Frame(10, c.behind, c.lateral);
        // The test for a negative value keeps the first green frame; later ones would overwrite it
        // with the newest time.
        if (greenAt < 0 && m_Guide.IsGreen())
            greenAt = m_Guide.GetInLineMs();
        if (dropAt < 0 && m_Guide.IsDropRequested())
            dropAt = m_Guide.GetInLineMs();
        if (!c.behind || std::isnan(c.lateral)) {
            EXPECT_EQ(0, m_Guide.GetInLineMs());
        }
    }
    EXPECT_EQ(c.greenAt, greenAt);
    EXPECT_EQ(c.dropAt, dropAt);
    // Without a car behind the marker call is never made and m_Colour still has its initial value,
    // so there is nothing to compare.
    if (c.behind) {
        // The marker takes the guide's colour.
        EXPECT_EQ(m_Guide.GetColour(), m_Colour);
        EXPECT_FALSE(m_Hold);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SpikeStripInLineTest, ::testing::ValuesIn(kInLine),
                         [](const ::testing::TestParamInfo<InLineCase>& param) { return std::string(param.param.name); });

TEST_F(SpikeStripGuideTest, AFrameOutsideTheExtentStartsTheTimeInLineAgain)
{
    Arm();
    // 300 ms in line, safely past the 200 ms the green needs.
    for (int frame = 0; frame < 30; ++frame)
        Frame(10, true, 0.0f);
    ASSERT_TRUE(m_Guide.IsGreen());
    Frame(10, true, 6.0f);
    EXPECT_EQ(0, m_Guide.GetInLineMs());
    EXPECT_FALSE(m_Guide.IsGreen());
    Frame(10, false);
    EXPECT_EQ(0, m_Guide.GetInLineMs()) << "nor any frame without a car behind";
}

TEST_F(SpikeStripGuideTest, TheNeedleFollowsTheCarBehindWithinThePanel)
{
    // The needle is the centre 0.0865 plus lateral / 5 times a reach, 0.02183 when narrow and
    // 0.0593 when wide, held within 0 to 0.173. So 5 gives 0.10833 narrow and 0.1458 wide, while
    // 400 narrow would give about 1.83 and stops at 0.173.
    const struct {
        float lateral;
        bool narrow;
        float needle;
    } cases[] = {
        {0.0f, true, 0.0865f},    {5.0f, true, 0.0865f + 0.02183f}, {-2.5f, true, 0.0865f - 0.5f * 0.02183f},
        {400.0f, true, 0.173f},   {-400.0f, true, 0.0f},           {5.0f, false, 0.0865f + 0.0593f},
        {-400.0f, false, 0.0f},   {400.0f, false, 0.173f},
    };
    Arm();
    for (const auto& c : cases) {
        debug::Tweaks::GetInstance()->m_HUDSpikeStripStayInsideRegion = c.narrow;
        Frame(10, true, c.lateral);
        EXPECT_NEAR(c.needle, m_Guide.GetNeedleOffset(), 1e-6f) << c.lateral << (c.narrow ? " narrow" : " wide");
    }
    // No car behind: centred (and hidden by the panel's drawing).
    Frame(10, false);
    // The last case left the needle at the right-hand end, so this shows it really goes back.
    EXPECT_FLOAT_EQ(0.0865f, m_Guide.GetNeedleOffset());
}

TEST_F(SpikeStripGuideTest, TheCountdownBlinksCloserAndCloserAndAStripWithoutAWaitDoesNotTrap)
{
    const struct {
        uint32_t remaining, maximum;
        bool blink;
    } cases[] = {
        {6000, 6000, false},  // n 63
        {3100, 6000, true},   // n 32
        {3000, 6000, false},  // n 31
        {1600, 6000, true},   // n 16
        {200, 6000, true},    // n 1
        {0, 6000, true},      // n 0: on over the end of the wait
        {5000, 0, true},      // no wait at all: share 0
        {0, 0, true},
    };
    for (const auto& c : cases) {
        SpikeStripReading strip;
        strip.armed = true;
        strip.remainingMs = c.remaining;
        strip.maximumMs = c.maximum;
        const float share = SpikeStripGuide::GetWaitShare(strip);
        // Written as two comparisons, which are false for NaN, so a division of 0 by a maximum of
        // 0 would fail here too.
        EXPECT_TRUE(share >= 0.0f && share <= 1.0f) << c.remaining << "/" << c.maximum;
        EXPECT_EQ(c.blink, SpikeStripGuide::IsBlinkOn(strip)) << c.remaining << "/" << c.maximum;
    }
    // The blink is half-way to white.
    m_Strip.armed = true;
    // A maximum of 0 gives share 0 and so the blink is on, and as no car has been behind, the
    // colour under it is red.
    m_Strip.maximumMs = 0;
    m_Guide.Step(m_Strip, 10);
    m_Guide.Update(m_Strip);
    EXPECT_EQ(qx::Color::Interpolate(qx::Color(0xC0, 0, 0, 0xFF), qx::Color::WHITE, 0.5f), m_Guide.GetColour());
}

TEST_F(SpikeStripGuideTest, AStripLaidInLineSpinsTheMarkerHoldsItTwoSecondsAndFadesIt)
{
    Arm();
    for (int frame = 0; frame < 30; ++frame)
        Frame(10, true, 0.0f);
    ASSERT_TRUE(m_Guide.IsGreen());
    // Going from armed to not armed while green is what starts the hit.
    m_Strip.armed = false;  // laid
    Frame(100, true, 0.0f);
    EXPECT_TRUE(m_Guide.IsSpinning());
    EXPECT_TRUE(m_Hold);
    EXPECT_FLOAT_EQ(1.0f, m_Alpha);
    EXPECT_NEAR(100 * -0.012566373f, m_Angle, 1e-5f) << "-4 pi radians a second";
    EXPECT_TRUE(m_Guide.IsDrawn()) << "the panel fades out over a second";
    // Full for the first second, then 0.01 less for each 10 ms step. The step that reaches 1000
    // already takes its share, so 1500 has had 51 steps and shows 0.49.
    const struct {
        int32_t at;  // ms after the lay
        float alpha;
        bool hold;
    } moments[] = {
        // The fade starts in the step the hit timer ends in.
        {900, 1.0f, true}, {1000, 0.99f, true}, {1500, 0.49f, true}, {1980, 0.01f, true}, {2000, 0.0f, false}};
    // The 100 ms frame above has already been played.
    int32_t now = 100;
    for (const auto& m : moments) {
        while (now < m.at) {
            Frame(10, true, 0.0f);
            now += 10;
        }
        EXPECT_NEAR(m.alpha, m_Alpha, 1e-4f) << m.at;
        EXPECT_EQ(m.hold, m_Hold) << m.at;
    }
    EXPECT_FALSE(m_Guide.IsDrawn());
    // Everything over: back to red, no spin.
    Frame(10, true, 0.0f);
    EXPECT_FALSE(m_Guide.IsSpinning());
    EXPECT_FALSE(m_Guide.IsGreen());
    EXPECT_EQ(0.0f, m_Angle);
    EXPECT_EQ(qx::Color(0xC0, 0, 0, 0xFF), m_Colour);
}

TEST_F(SpikeStripGuideTest, AStripLaidWhileRedStartsNoHit)
{
    Arm();
    // 100 ms in line is only half of what the green needs.
    for (int frame = 0; frame < 10; ++frame)
        Frame(10, true, 0.0f);
    ASSERT_FALSE(m_Guide.IsGreen());
    m_Strip.armed = false;
    Frame(10, true, 0.0f);
    EXPECT_FALSE(m_Guide.IsSpinning());
    EXPECT_FALSE(m_Hold);
    EXPECT_FALSE(m_Guide.IsDropRequested());
}

}  // namespace
}  // namespace layers
}  // namespace zarn
