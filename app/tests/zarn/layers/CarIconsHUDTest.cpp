// The car icons of the eliminator and the multi-takedown race: colours,
// numbers, the out cars' "X", the player's arrow, and no more than the six
// icons the row has.

#include "zarn/layers/CarIconsHUD.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"

namespace zarn {
namespace layers {
namespace {

constexpr uint32_t kGrey1 = 0xFF808080u;
constexpr uint32_t kGrey2 = 0xFF404040u;
constexpr uint32_t kRed = 0xFFC00000u;
constexpr uint32_t kOrange = 0xFFFF8000u;

qx::Color CarColour(int i)
{
    // Red and green grow with the index, so every place has its own colour: place 2 gives 12, 102,
    // 200.
    return qx::Color(static_cast<uint8_t>(10 + i), static_cast<uint8_t>(100 + i), 200, 255);
}

qx::Color FromARGB(uint32_t argb)
{
    // Alpha sits in the top byte but is the last argument of the colour. 0xFFFF8000 therefore
    // becomes 255, 128, 0 with alpha 255.
    return qx::Color(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
                     static_cast<uint8_t>(argb >> 24));
}

// Racer i is at race position ranking[i]; the racer at place k has the
// colour CarColour(k); the player is racer `player`.
class FakeIconRace : public CarIconsHUD::Race {
public:
    bool IsEliminator() const override { return eliminator; }
    bool IsMultiTakedown() const override { return !eliminator; }
    int32_t GetRacerCount() const override { return static_cast<int32_t>(ranking.size()); }
    int32_t GetActiveRacerCount() const override { return active; }
    int32_t GetRankingOfRacer(int32_t index) const override
    {
        // An index outside the race answers -1, which matches no place.
        return index >= 0 && index < GetRacerCount() ? ranking[static_cast<size_t>(index)] : -1;
    }
    bool IsRacerPlayer(int32_t index) const override { return index == player; }
    bool GetLocalCarColour(qx::Color& colour) const override
    {
        // CarColour never gives this colour, so a test can tell that the player's icon was
        // coloured from the local car and not by place.
        colour = qx::Color(1, 2, 3, 255);
        return true;
    }
    bool GetCarColourInPlace(int32_t place, qx::Color& colour) const override
    {
        // A place without a racer is refused and leaves the caller's colour as it was.
        if (place < 0 || place >= GetRacerCount())
            return false;
        colour = CarColour(place);
        return true;
    }
    int32_t GetOpponentCount() const override { return opponents; }
    int32_t GetNumTakedowns() const override { return takedowns; }
    bool GetOpponentColour(int32_t index, qx::Color& colour) const override
    {
        colour = CarColour(index);
        return true;
    }

    bool eliminator = true;
    std::vector<int32_t> ranking;
    int32_t active = 0;
    int32_t player = -1;
    int32_t opponents = 0;
    int32_t takedowns = 0;
};

// Loads a small layout database into the shared LayoutData, so that the HUD finds its row of icons
// by name. Each test sets the fields of m_Race and then builds the HUD.
class CarIconsHUDTest : public ::testing::Test {
protected:
    CarIconsHUDTest()
    {
        support::LayoutDatabaseBuilder db;
        db.Colour("HUD_GREY1", kGrey1);
        db.Colour("HUD_GREY2", kGrey2);
        db.Colour("UI_RED", kRed);
        db.Colour("NITRO_BAR_ORANGE", kOrange);
        db.Layout("HUD_ELIMINATOR");
        // All six entries refer to the same HUD_CAR layout and differ in name and position. Entry
        // 1 spans x 100 to 180 and entry 2 spans 200 to 280.
        for (int i = 1; i <= 6; ++i)
            db.Entity("SUBLAYOUT", "HUD_CAR_" + std::to_string(i), {{"layout", "HUD_CAR"}})
                .Vertex(100.0f * i, 0)
                .Vertex(100.0f * i + 80, 80);
        db.Layout("HUD_CAR");
        db.Entity("FILLRECT", "CAR_1").Vertex(0, 0).Vertex(80, 60);
        db.Entity("MUTABLETEXT", "CAR_NUMBER_1").Vertex(0, 60).Vertex(80, 80);
        db.Entity("FILLRECT", "CAR_ARROW_1").Vertex(30, 0).Vertex(50, 10);
        db.Layout("HUD_MINIMAP");
        // Hidden at first, so that a test can see the HUD itself switch the row on.
        db.Entity("SUBLAYOUT", "HUD_ELIMINATOR", {{"layout", "HUD_ELIMINATOR"}, {"isVisible", 0}})
            .Vertex(0, 0)
            .Vertex(700, 80);
        m_Files.Files().AddFile(L"/icons.sb", db.Build());
        qx::layout::LayoutData::GetInstance()->Load(L"/icons.sb", L"/fonts");
    }
    ~CarIconsHUDTest() override
    {
        // LayoutData is one shared instance, so an empty database replaces this one and later
        // tests do not find these layouts. The file system is still mounted here, because members
        // are destroyed after this body has run.
        m_Files.Files().AddFile(L"/icons.sb", support::LayoutDatabaseBuilder().Build());
        qx::layout::LayoutData::GetInstance()->Load(L"/icons.sb", L"/fonts");
    }

    // What one icon shows, copied out of its layout so that a test can compare plain values.
    struct Look {
        bool visible;
        qx::Color car;
        std::wstring number;
        qx::Color numberColour;
        bool arrow;
    };
    static Look LookOf(const CarIconsHUD& icons, size_t i)
    {
        const boost::shared_ptr<qx::layout::SubLayout>& icon = icons.GetIcons()[i];
        // The car, number and arrow live in the layout the icon refers to, while the visibility of
        // the whole icon is on the icon itself.
        const boost::shared_ptr<qx::layout::Layout> layout = icon->referencedLayout();
        return Look{icon->visible, layout->GetColoredEntity(L"CAR_1")->GetColor(),
                    layout->GetEntityRef<qx::layout::MutableText>(L"CAR_NUMBER_1")->text.c_str(),
                    layout->GetColoredEntity(L"CAR_NUMBER_1")->GetColor(), layout->GetEntity(L"CAR_ARROW_1")->visible};
    }

    qx::testsupport::MountedMemoryFileSystem m_Files{L"/"};
    boost::shared_ptr<FakeIconRace> m_Race = boost::make_shared<FakeIconRace>();
};

TEST_F(CarIconsHUDTest, AnEliminatorShowsItsActiveCarsAndTheOutOnesGreyWithARedX)
{
    // Six cars, four still racing; the player (racer 2) is third.
    m_Race->ranking = {1, 0, 2, 3, 4, 5};
    // Racers 0 and 1 have swapped places in the ranking, so icons must follow the race place and
    // not the racer index.
    m_Race->active = 4;
    m_Race->player = 2;
    // Building the HUD is enough to fill the icons, as no draw call follows in this test.
    const CarIconsHUD icons(m_Race);
    ASSERT_EQ(6u, icons.GetIcons().size());
    EXPECT_TRUE(qx::layout::LayoutData::GetInstance()->GetLayout(L"HUD_MINIMAP")->GetEntity(L"HUD_ELIMINATOR")->visible);
    for (size_t i = 0; i < 6; ++i) {
        const Look look = LookOf(icons, i);
        // With four cars active, icons 4 and 5 stand for the cars that are out. They are hidden,
        // yet still get the grey car and the red X.
        const bool out = i >= 4;
        EXPECT_EQ(!out, look.visible) << i;
        EXPECT_EQ(out ? L"X" : std::to_wstring(i + 1), look.number) << i;
        EXPECT_EQ(FromARGB(out ? kRed : kOrange), look.numberColour) << i;
        EXPECT_EQ(i == 2, look.arrow) << i;
        // The player's icon takes the local car colour, and the other active ones take the colour
        // of the racer in that place.
        const qx::Color expected = out ? FromARGB(kGrey2) : (i == 2 ? qx::Color(1, 2, 3, 255) : CarColour(int(i)));
        EXPECT_EQ(expected, look.car) << i;
    }
    // Each icon styles a copy of its own.
    EXPECT_NE(icons.GetIcons()[0]->referencedLayout(), icons.GetIcons()[1]->referencedLayout());
}

TEST_F(CarIconsHUDTest, EightRacersDrawSixIcons)
{
    // Eight and seven active cars both fill all six icons. With three active, icons 3 to 5 turn
    // into a hidden X.
    const struct {
        const char* name;
        int racers, active;
    } cases[] = {{"all eight racing", 8, 8}, {"seven racing of eight", 8, 7}, {"three of eight", 8, 3}};
    for (const auto& c : cases) {
        m_Race->ranking.clear();
        for (int i = 0; i < c.racers; ++i)
            m_Race->ranking.push_back(i);
        m_Race->active = c.active;
        // Racer i is in place i here, so the player comes last, in place 7, and no icon of the row
        // may show the arrow.
        m_Race->player = 7;
        CarIconsHUD icons(m_Race);
        // Draws once more after the constructor, which must neither add icons nor change what they
        // show.
        icons.DrawCarIcons();
        ASSERT_EQ(6u, icons.GetIcons().size()) << c.name;
        for (size_t i = 0; i < 6; ++i) {
            const Look look = LookOf(icons, i);
            EXPECT_EQ(static_cast<int>(i) < c.active, look.visible) << c.name << " " << i;
            EXPECT_EQ(static_cast<int>(i) < c.active ? std::to_wstring(i + 1) : L"X", look.number) << c.name << " " << i;
            EXPECT_FALSE(look.arrow) << c.name << ": the player is out of the row";
        }
    }
}

TEST_F(CarIconsHUDTest, AMultiTakedownRaceGreysItsTakenDownOpponentsFirst)
{
    m_Race->eliminator = false;
    m_Race->opponents = 3;
    m_Race->takedowns = 1;
    const CarIconsHUD icons(m_Race);
    // One takedown turns the first icon into an X. The others keep the number of their own
    // position, so the count does not start again at 1.
    const std::wstring numbers[] = {L"X", L"2", L"3"};
    for (size_t i = 0; i < 3; ++i) {
        const Look look = LookOf(icons, i);
        // Unlike in an eliminator, the icon of a car that is out stays visible here.
        EXPECT_TRUE(look.visible) << i;
        EXPECT_EQ(numbers[i], look.number) << i;
        EXPECT_EQ(i == 0 ? FromARGB(kGrey2) : CarColour(int(i)), look.car) << i;
        EXPECT_FALSE(look.arrow);
    }
    // Three opponents use icons 0 to 2, and the rest of the row has to be hidden.
    for (size_t i = 3; i < 6; ++i)
        EXPECT_FALSE(LookOf(icons, i).visible) << i;
    // Ten opponents: six icons, no more.
    m_Race->opponents = 10;
    CarIconsHUD many(m_Race);
    many.DrawCarIcons();
    for (size_t i = 0; i < 6; ++i)
        EXPECT_TRUE(LookOf(many, i).visible) << i;
}

TEST_F(CarIconsHUDTest, TheRacerAtAPositionIsFoundOrTheFirst)
{
    m_Race->ranking = {2, 0, 1};
    m_Race->active = 3;
    const CarIconsHUD icons(m_Race);
    // With the ranking 2, 0, 1, place 0 belongs to racer 1, place 1 to racer 2 and place 2 to
    // racer 0. Nobody holds place 3 or -1, so both fall back to racer 0.
    const int32_t positions[] = {0, 1, 2, 3, -1};
    const int32_t expected[] = {1, 2, 0, 0, 0};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], icons.GetIndexOfRacerWithRanking(positions[i])) << positions[i];
    // The HUD shares this race object, so the change reaches it after it was built. Racer 1 still
    // holds place 0, but outside an eliminator the answer is 0.
    m_Race->eliminator = false;
    EXPECT_EQ(0, icons.GetIndexOfRacerWithRanking(0)) << "no eliminator";
    // Without a race there are no icons, but the text for a car that is out is already set.
    const CarIconsHUD none;
    EXPECT_TRUE(none.GetIcons().empty());
    EXPECT_EQ(qx::String(L"X"), none.GetOutText());
}

}  // namespace
}  // namespace layers
}  // namespace zarn
