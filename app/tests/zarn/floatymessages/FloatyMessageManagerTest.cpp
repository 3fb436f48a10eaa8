// The floating-message manager: removal in the frame a message finishes
// (neighbours together, the entry after them still updated), never a draw
// for a message finished on its first update, the font each draw gets and
// an empty list that leaves the font alone; and the timed kind.

#include "zarn/floatymessages/FloatyMessageManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/SpriteGraphics.h"
#include "support/Captured.h"
#include "support/FakeFont.h"
#include "support/GLRendererTarget.h"
#include "support/SpriteLayerDrawing.h"
#include "zarn/floatymessages/FloatyMessage.h"
#include "zarn/floatymessages/TimedFloatyMessage.h"

namespace zarn {
namespace floatymessages {
namespace {

// Notes its updates and draws into a shared log ("u<id>", "d<id>") and the
// font it was drawn with; finishes on its finishAt-th update (0: never).
class NotingMessage : public FloatyMessage {
public:
    // Keeps a reference to the log, so the log must outlive the message. Without a font argument
    // the base gets an empty pointer, which leaves the choice to the manager's default.
    NotingMessage(std::vector<std::string>& log, int id, int finishAt,
                  const boost::shared_ptr<qx::IFont>& font = boost::shared_ptr<qx::IFont>())
        : FloatyMessage(font), m_Log(log), m_Id(id), m_FinishAt(finishAt)
    {
    }
    void OnUpdate(const qx::Timestep&) override
    {
        // Counted before the manager asks IsFinished, so a finishAt of 1 is met by the very first
        // update.
        ++m_Updates;
        m_Log.push_back("u" + std::to_string(m_Id));
    }
    void OnDraw(qx::SpriteGraphics& graphics, const Vectormath::Aos::Matrix4& viewProjection) override
    {
        m_Log.push_back("d" + std::to_string(m_Id));
        // Reads the font in force at the moment of the draw, the one thing that shows what the
        // manager set for this message.
        drawnFont = graphics.GetAttribute().font;
        drawnMatrixX = viewProjection.getCol(3).getX();
    }
    // The first condition keeps a finishAt of 0 from being met at once, as any update count is at
    // least 0. Past the limit the answer stays true.
    bool IsFinished() const override { return m_FinishAt > 0 && m_Updates >= m_FinishAt; }

    boost::shared_ptr<qx::IFont> drawnFont;
    float drawnMatrixX = 0.0f;

private:
    std::vector<std::string>& m_Log;
    int m_Id;
    int m_FinishAt;
    int m_Updates = 0;
};

// Drawing needs a live renderer, so each test gets a small target of its own. The two fonts are
// separate objects and are compared by pointer, which is enough to tell which one was set.
class FloatyMessageManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Target = support::GLRendererTarget::Create(32, 32);
        ASSERT_TRUE(m_Target);
    }
    // Sets the font the layer has before the manager draws and, on request, reads the one it has
    // afterwards. The translation of 7 along x is a marker by which a message can prove that it
    // got this matrix.
    void Draw(FloatyMessageManager& manager, const boost::shared_ptr<qx::IFont>& before,
              boost::shared_ptr<qx::IFont>* after = nullptr)
    {
        support::DrawSpriteLayer(*m_Target, [&](qx::SpriteGraphics& graphics) {
            graphics.SetFont(before);
            manager.OnDraw(graphics, Vectormath::Aos::Matrix4::translation(Vectormath::Aos::Vector3(7.0f, 0.0f, 0.0f)));
            // Read inside the callback, while the layer's appearance is still in force.
            if (after)
                *after = graphics.GetAttribute().font;
        });
    }

    std::unique_ptr<support::GLRendererTarget> m_Target;
    boost::shared_ptr<qx::IFont> m_Default = boost::make_shared<qx::testsupport::FakeFont>();
    boost::shared_ptr<qx::IFont> m_Own = boost::make_shared<qx::testsupport::FakeFont>();
    std::vector<std::string> m_Log;
};

TEST_F(FloatyMessageManagerTest, AnEmptyListDrawsNothingAndLeavesTheFontAlone)
{
    FloatyMessageManager manager(m_Default);
    EXPECT_EQ(0, manager.OnUpdate(qx::Timestep(16)));
    boost::shared_ptr<qx::IFont> after;
    // Starts from m_Own and not from the manager's default, so a manager that set its default
    // without having messages would be noticed.
    Draw(manager, m_Own, &after);
    EXPECT_EQ(m_Own, after);
}

TEST_F(FloatyMessageManagerTest, AMessageIsRemovedInTheFrameItsUpdateFinishesIt)
{
    // finishAt per message (0 never); the log of the first update and
    // draw; the ids left.
    const struct {
        const char* name;
        std::vector<int> finishAt;
        std::vector<std::string> log;
        std::vector<int> left;
    } cases[] = {
        {"finished on its first update: never drawn", {1, 0}, {"u0", "u1", "d1"}, {1}},
        {"two neighbours finish together; the one after is still updated",
         {0, 1, 1, 0},
         {"u0", "u1", "u2", "u3", "d0", "d3"},
         {0, 3}},
        {"the last one finishes", {0, 0, 1}, {"u0", "u1", "u2", "d0", "d1"}, {0, 1}},
        {"all finish", {1, 1, 1}, {"u0", "u1", "u2"}, {}},
        {"none finishes: the order stays", {0, 2, 0}, {"u0", "u1", "u2", "d0", "d1", "d2"}, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log belongs to the fixture and would otherwise still hold the entries of the case
        // before.
        m_Log.clear();
        FloatyMessageManager manager(m_Default);
        // Weak pointers watch the messages without keeping them alive. The local shared pointer
        // ends with each turn of the loop, leaving the manager as owner, so an expired entry means
        // that the manager let go of it.
        std::vector<boost::weak_ptr<FloatyMessage>> made;
        for (size_t i = 0; i < c.finishAt.size(); ++i) {
            const auto message = boost::make_shared<NotingMessage>(m_Log, static_cast<int>(i), c.finishAt[i]);
            made.push_back(message);
            ASSERT_TRUE(manager.AddFloatyMessage(message));
        }
        EXPECT_EQ(0, manager.OnUpdate(qx::Timestep(16)));
        Draw(manager, m_Own);
        // One comparison covers order and omission. For finishAt 0, 1, 1, 0 all four update, then
        // 0 and 3 alone draw; a loop that skipped an entry after erasing would lose u2 or u3.
        EXPECT_EQ(c.log, m_Log);
        std::vector<int> left;
        for (size_t i = 0; i < made.size(); ++i)
            if (!made[i].expired())
                left.push_back(static_cast<int>(i));
        EXPECT_EQ(c.left, left) << "a removed message is released";
        EXPECT_EQ(c.left.size(), manager.GetMessages().size());
    }
}

TEST_F(FloatyMessageManagerTest, EachMessageDrawsWithItsOwnFontOrTheDefault)
{
    FloatyMessageManager manager(m_Default);
    const auto plain = boost::make_shared<NotingMessage>(m_Log, 0, 0);
    const auto styled = boost::make_shared<NotingMessage>(m_Log, 1, 0, m_Own);
    const auto after = boost::make_shared<NotingMessage>(m_Log, 2, 0);
    manager.AddFloatyMessage(plain);
    // Placed between two messages without a font, so that the third would show a font left over
    // from the second.
    manager.AddFloatyMessage(styled);
    manager.AddFloatyMessage(after);
    // A third font, neither the default nor the message's own, so a draw that merely inherited the
    // layer's font would match neither expectation.
    const boost::shared_ptr<qx::IFont> layerFont = boost::make_shared<qx::testsupport::FakeFont>();
    boost::shared_ptr<qx::IFont> left;
    Draw(manager, layerFont, &left);
    EXPECT_EQ(m_Default, plain->drawnFont);
    EXPECT_EQ(m_Own, styled->drawnFont);
    EXPECT_EQ(m_Default, after->drawnFont) << "a message's own font does not stay for the next";
    EXPECT_EQ(m_Default, left) << "the manager does not restore the font; the layer's appearance pop does";
    EXPECT_FLOAT_EQ(7.0f, plain->drawnMatrixX) << "the view-projection is handed through";
}

TEST_F(FloatyMessageManagerTest, RefusesAnEmptyMessageAndMakesItsDefaultFontForTheTier)
{
    FloatyMessageManager manager(m_Default);
    // Starts as true so that the false below can come from nothing but the refusal.
    bool added = true;
    const std::string logged =
        qx::testsupport::CapturedStderr([&] { added = manager.AddFloatyMessage(boost::shared_ptr<FloatyMessage>()); });
    EXPECT_FALSE(added);
    EXPECT_NE(std::string::npos, logged.find("no message")) << logged;
    EXPECT_TRUE(manager.GetMessages().empty());
    const struct {
        int tier;
        float size;
    } sizes[] = {{0, 18.0f}, {1, 18.0f}, {2, 28.8f}, {3, 18.0f}};
    for (const auto& s : sizes)
        EXPECT_FLOAT_EQ(s.size, FloatyMessageManager::GetDefaultFontSize(s.tier)) << s.tier;
    EXPECT_TRUE(FloatyMessageManager().GetDefaultFont()) << "the system face";
}

TEST_F(FloatyMessageManagerTest, ATimedMessageFinishesOnceItsTimeIsUp)
{
    const struct {
        int32_t milliseconds;
        std::vector<int32_t> steps;
        size_t updatesAlive;  // updates after which it is still listed
    } cases[] = {
        {0, {16}, 0},
        {100, {33, 33, 33, 33}, 3},
        {100, {50, 50}, 1},
        {100, {-40, 60, 40}, 2},  // a negative step does not wind it back
    };
    // Of 100 ms, steps of 33 reach 33, 66 and 99, still listed, and end at 132. Two steps of 50
    // hit 100 exactly, which already finishes. With -40 counted as 0 the sums are 0, 60 and 100;
    // winding back would end at 60 and leave the message listed. A time of 0 ends on the first
    // update.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        FloatyMessageManager manager(m_Default);
        manager.AddFloatyMessage(boost::make_shared<TimedFloatyMessage>(L"+500", 16.0f, 16.0f, c.milliseconds));
        size_t alive = 0;
        for (const int32_t step : c.steps) {
            manager.OnUpdate(qx::Timestep(step));
            // Looked at after each update, since removal happens within the update itself; the
            // count is thus the number of frames in which the message could still be drawn.
            if (!manager.GetMessages().empty())
                ++alive;
        }
        EXPECT_EQ(c.updatesAlive, alive);
        EXPECT_TRUE(manager.GetMessages().empty());
    }
}

}  // namespace
}  // namespace floatymessages
}  // namespace zarn
