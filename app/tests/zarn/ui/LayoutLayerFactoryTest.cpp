/*
 * Checks the screen factory's bookkeeping: its history of shown screens, its event listeners, what
 * it reports about the interface camera, and its table of layer creators. The history and camera
 * tests build a factory of their own, so nothing carries over between them. The listener tests
 * share a fixture whose listeners write their names to one log, and that log shows who was called
 * and in which order. The creator test works on the shared instance instead, so it clears the
 * history first and takes its creators out again at the end.
 */
#include "zarn/ui/LayoutLayerFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "general/animation/AnimPlayer3D.h"
#include "microedition/m3g/Group.h"
#include "qx/IEventListener.h"
#include "zarn/rendering/CutscenePlayer.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/InterfaceEvents.h"
#include "zarn/ui/LayoutLayer.h"
#include "zarn/ui/SwipeEvent.h"
#include "ScreenTestKit.h"

namespace zarn {
namespace ui {
namespace {

// The stack seen through its queries: the top, the one below, and which
// ids it holds.
void ExpectStack(const LayoutLayerFactory& factory, const std::vector<int>& stack, const std::vector<int>& absent)
{
    // Screen 0 stands for "none": an empty stack has no top, and a stack of one has nothing below
    // it.
    EXPECT_EQ(stack.empty() ? 0 : stack.back(), factory.GetCurrentScreenOnStack());
    EXPECT_EQ(stack.size() < 2 ? 0 : stack[stack.size() - 2], factory.GetPreviousScreenOnStack());
    for (int id : stack)
        EXPECT_TRUE(factory.ScreenStackContainsScreen(id)) << id;
    for (int id : absent)
        EXPECT_FALSE(factory.ScreenStackContainsScreen(id)) << id;
}

// A screen already on the stack is returned to by dropping what lies above it; a new one is
// pushed. Dialogs 51, 53 and 55 and the tip 58 leave the stack alone, while 56 is pushed like an
// ordinary screen.
TEST(LayoutLayerFactoryTest, TheScreenStackGoesBackToAKnownScreenAndRemembersTheLastTop)
{
    const struct {
        const char* name;
        std::vector<int> before;
        int changedTo;
        std::vector<int> stack;
        std::vector<int> gone;
        // The top just before the latest change that was not a dialog. With 16, 17, 8 and a return
        // to 17 it is 8. With 16, 17 and then dialog 53 it stays 16, the value left by the push of
        // 17, because the dialog does not touch it.
        int lastScreen;
    } cases[] = {
        {"back to the middle", {16, 17, 8}, 17, {16, 17}, {8}, 8},
        {"back to the bottom", {16, 17, 30}, 16, {16}, {17, 30}, 30},
        {"the same again", {16}, 16, {16}, {}, 16},
        {"the first screen", {}, 16, {16}, {}, 0},
        {"a new screen", {16, 17}, 20, {16, 17, 20}, {}, 17},
        {"a dialog", {16, 17}, 53, {16, 17}, {53}, 16},
        {"the first dialog", {16}, 51, {16}, {51}, 0},
        {"the last dialog", {16, 17}, 55, {16, 17}, {55}, 16},
        {"the pop-up tip", {16, 17}, 58, {16, 17}, {58}, 16},
        {"just outside the dialogs", {16}, 56, {16, 56}, {}, 16},
        {"a dialog on an empty stack", {}, 53, {}, {53}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutLayerFactory factory;
        // The starting stack is built through the same call that is under test, so these steps
        // already move the last screen before the change of interest.
        for (int screen : c.before)
            factory.ChangedToScreen(screen);
        factory.ChangedToScreen(c.changedTo);
        ExpectStack(factory, c.stack, c.gone);
        EXPECT_EQ(c.lastScreen, factory.GetLastScreen());
    }
}

// Pushing 17 over 16 makes 16 the last screen, and clearing empties the stack without resetting
// that value. After the rebuild the last push, 8 over 17, leaves 17.
TEST(LayoutLayerFactoryTest, ClearingTheStackKeepsTheLastScreen)
{
    LayoutLayerFactory factory;
    factory.ChangedToScreen(16);
    factory.ChangedToScreen(17);
    factory.ClearScreenStack();
    ExpectStack(factory, {}, {16, 17});
    EXPECT_EQ(16, factory.GetLastScreen());
    // Rebuilt wholesale, as the way back from a race does.
    for (int screen : {16, 17, 8})
        factory.ChangedToScreen(screen);
    ExpectStack(factory, {16, 17, 8}, {});
    EXPECT_EQ(17, factory.GetLastScreen());
}

TEST(LayoutLayerFactoryTest, AMissingPackOrLayoutDatabaseLoadsNothing)
{
    LayoutLayerFactory factory;
    EXPECT_FALSE(factory.LoadTexturePack(qx::String(L"/published/texturepacks_ui/none.m3g")));
    // The failed load does not leave a pack behind: asking for the same path gives a null pointer.
    EXPECT_FALSE(factory.GetTexturePack(qx::String(L"/published/texturepacks_ui/none.m3g")));
    EXPECT_FALSE(factory.LoadLayoutData(qx::String(L"/published/layoutdata/none.xml.sb")));
}

// Writes its name into a shared log when called; may consume, remove or
// delete another listener, or add one, from inside OnEvent.
struct FactoryTestListener : public qx::IEventListener {
    // Keeps a reference to the log and the bare name pointer, so both must outlive the listener.
    FactoryTestListener(std::vector<std::string>& into, const char* called) : log(into), name(called) {}
    bool OnEvent(const qx::Event&) override
    {
        // Logged before any action, so a listener that removes itself still shows up in the
        // delivery that called it.
        log.push_back(name);
        if (removes)
            factory->RemoveEventListener(removes);
        if (deletes) {
            // Unregistered before it is deleted, so the factory is not left with a pointer to a
            // dead listener. The field is then nulled so that the next delivery does not delete it
            // again.
            factory->RemoveEventListener(deletes);
            delete deletes;
            deletes = nullptr;
        }
        // Adding comes after removing, so naming one listener in both fields registers it anew
        // within a single call.
        if (adds)
            factory->AddEventListener(adds);
        return consumes;
    }
    std::vector<std::string>& log;
    const char* name;
    // Must be set before any of the three action fields is used, as OnEvent calls through it
    // unchecked.
    LayoutLayerFactory* factory = nullptr;
    bool consumes = false;
    qx::IEventListener* removes = nullptr;
    qx::IEventListener* deletes = nullptr;
    qx::IEventListener* adds = nullptr;
};

class LayoutLayerFactoryListenerTest : public ::testing::Test {
protected:
    // Creates a listener without registering it; the test picks the order. The reference stays
    // valid while more are made, because the vector holds pointers and its growth does not move
    // the listeners themselves.
    FactoryTestListener& Make(const char* name)
    {
        m_Listeners.emplace_back(new FactoryTestListener(m_Log, name));
        m_Listeners.back()->factory = &m_Factory;
        return *m_Listeners.back();
    }
    // Returns the names called by this one delivery. The listeners ignore the event's contents, so
    // its numbers do not matter.
    std::vector<std::string> Post()
    {
        m_Log.clear();
        m_Factory.PostEvent(ScreenStateChangedEvent(16, 2));
        return m_Log;
    }

    LayoutLayerFactory m_Factory;
    // Declared before the listeners, so it is destroyed after them; they hold references to it.
    std::vector<std::string> m_Log;
    std::vector<std::unique_ptr<FactoryTestListener>> m_Listeners;
};

TEST_F(LayoutLayerFactoryListenerTest, DeliveryIsInRegistrationOrderAndStopsAtTheFirstConsumer)
{
    FactoryTestListener& a = Make("A");
    FactoryTestListener& b = Make("B");
    FactoryTestListener& c = Make("C");
    m_Factory.AddEventListener(&a);
    m_Factory.AddEventListener(&b);
    m_Factory.AddEventListener(&c);
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), Post());
    b.consumes = true;
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), Post());
    a.consumes = true;
    EXPECT_EQ((std::vector<std::string>{"A"}), Post());
}

// Adding A a second time neither calls it twice nor moves it behind B: the result is A, B, not B,
// A or A, B, A. Null is ignored both when adding and when removing.
TEST_F(LayoutLayerFactoryListenerTest, RegisteringTwiceOrNullChangesNothingAndRemovingAStrangerIsIgnored)
{
    FactoryTestListener& a = Make("A");
    FactoryTestListener& b = Make("B");
    FactoryTestListener& stranger = Make("S");
    m_Factory.AddEventListener(&a);
    m_Factory.AddEventListener(&b);
    m_Factory.AddEventListener(&a);
    m_Factory.AddEventListener(nullptr);
    m_Factory.RemoveEventListener(&stranger);
    m_Factory.RemoveEventListener(nullptr);
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), Post());
    m_Factory.RemoveEventListener(&a);
    EXPECT_EQ((std::vector<std::string>{"B"}), Post());
    m_Factory.ClearEventListeners();
    EXPECT_TRUE(Post().empty());
}

// A removal takes effect at once for listeners not yet reached, while an addition waits for the
// next delivery. So C, removed by A, is already missing from the first log, but D, added by A,
// appears only in the second.
TEST_F(LayoutLayerFactoryListenerTest, ChangesDuringADeliveryReachOnlyTheListenersOfItsStart)
{
    const struct {
        const char* name;
        // What the first listener does: 'r' removes itself, 'R' removes the
        // third, 'a' adds a fourth.
        char action;
        std::vector<std::string> first;
        std::vector<std::string> second;
    } cases[] = {
        {"removing itself", 'r', {"A", "B", "C"}, {"B", "C"}},
        {"removing a later one", 'R', {"A", "B"}, {"A", "B"}},
        {"adding one", 'a', {"A", "B", "C"}, {"A", "B", "C", "D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The factory lets go of its pointers before the previous case's listeners are destroyed
        // by the line below.
        m_Factory.ClearEventListeners();
        m_Listeners.clear();
        FactoryTestListener& a = Make("A");
        FactoryTestListener& b = Make("B");
        FactoryTestListener& third = Make("C");
        FactoryTestListener& fourth = Make("D");
        for (FactoryTestListener* each : {&a, &b, &third})
            m_Factory.AddEventListener(each);
        if (c.action == 'r')
            a.removes = &a;
        else if (c.action == 'R')
            a.removes = &third;
        else
            a.adds = &fourth;
        EXPECT_EQ(c.first, Post());
        // The action is still set here, so A adds D or removes C once more; both are repeats that
        // change nothing.
        EXPECT_EQ(c.second, Post());
    }
}

// The doomed listener is not created through Make, because the fixture would then delete it a
// second time. It sits between A and C, so the first delivery has to step over an entry that
// vanished after the delivery began.
TEST_F(LayoutLayerFactoryListenerTest, AListenerDeletedByAnotherDuringADeliveryIsNeverCalled)
{
    FactoryTestListener& a = Make("A");
    // Owned by the test until A deletes it.
    FactoryTestListener* doomed = new FactoryTestListener(m_Log, "doomed");
    FactoryTestListener& c = Make("C");
    a.deletes = doomed;
    m_Factory.AddEventListener(&a);
    m_Factory.AddEventListener(doomed);
    m_Factory.AddEventListener(&c);
    EXPECT_EQ((std::vector<std::string>{"A", "C"}), Post());
    EXPECT_EQ((std::vector<std::string>{"A", "C"}), Post());
}

// Being registered again does not restore B's place in the running delivery, although the same
// pointer is on the list when its turn would come. The actions are switched off before the second
// post, which then reaches B normally.
TEST_F(LayoutLayerFactoryListenerTest, AListenerRemovedAndAddedAgainDuringADeliveryWaitsForTheNext)
{
    FactoryTestListener& a = Make("A");
    FactoryTestListener& b = Make("B");
    // A registers B anew: the B of this delivery is gone.
    a.removes = &b;
    a.adds = &b;
    m_Factory.AddEventListener(&a);
    m_Factory.AddEventListener(&b);
    EXPECT_EQ((std::vector<std::string>{"A"}), Post());
    a.removes = nullptr;
    a.adds = nullptr;
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), Post());
}

TEST(LayoutLayerFactoryTest, SwipesPostedThroughTheFactoryReachItsListeners)
{
    LayoutLayerFactory factory;
    std::vector<std::string> log;
    FactoryTestListener listener(log, "L");
    factory.AddEventListener(&listener);
    factory.PostEvent(SwipeDownStartedEvent(0, 0.0f, 0.0f));
    EXPECT_EQ((std::vector<std::string>{"L"}), log);
    // The log is not cleared between the posts, so a size of one below shows that the second swipe
    // did not arrive.
    factory.RemoveEventListener(&listener);
    factory.PostEvent(SwipeDownStartedEvent(0, 0.0f, 0.0f));
    EXPECT_EQ(1u, log.size());
}

// Animating needs the playing flag without the looping flag, whereas looping follows its flag
// alone, so a stopped loop still counts as looping. With no camera set, both answers are false.
TEST(LayoutLayerFactoryTest, TheUICameraCountsAsAnimatingOnlyWhilePlayingACutsceneThatDoesNotLoop)
{
    LayoutLayerFactory factory;
    EXPECT_FALSE(factory.IsUICameraAnimating());
    EXPECT_FALSE(factory.IsUICameraLooping());
    midp::ReferenceCountedPointer<m3g::Node> root(new m3g::Group);
    boost::shared_ptr<rendering::CutscenePlayer> camera = boost::make_shared<rendering::CutscenePlayer>(
        root, boost::shared_ptr<AnimData3D>(), qx::String(), qx::String());
    ASSERT_TRUE(camera->GetAnimPlayer());
    factory.SetUICamera(camera);
    const struct {
        const char* name;
        uint32_t flags;
        bool animating;
        bool looping;
    } cases[] = {
        {"idle", 0, false, false},
        {"playing once", AnimPlayer3D::kAnimating, true, false},
        {"playing a loop", AnimPlayer3D::kAnimating | AnimPlayer3D::kLooping, false, true},
        {"a loop stopped", AnimPlayer3D::kLooping, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags are written straight into the player, so the states can be tested without any
        // animation data.
        camera->GetAnimPlayer()->flags = c.flags;
        EXPECT_EQ(c.animating, factory.IsUICameraAnimating());
        EXPECT_EQ(c.looping, factory.IsUICameraLooping());
    }
    factory.SetUICamera(boost::shared_ptr<rendering::CutscenePlayer>());
    // The last case left the looping flag set, so false here can only come from the camera having
    // been taken away.
    EXPECT_FALSE(factory.IsUICameraLooping());
}

// Counts its construction step.
class FactoryTestLayer : public LayoutLayer {
public:
    explicit FactoryTestLayer(int screenId) : LayoutLayer(screenId) {}
    void OnConstruction() override
    {
        ++constructions;
        // The base step still runs, so the counter adds to the normal construction and does not
        // replace it.
        LayoutLayer::OnConstruction();
    }
    int constructions = 0;
};

TEST(LayoutLayerFactoryTest, LayersComeFromTheCreatorTableAndAreConstructedBeforeTheyAreHandedOut)
{
    LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    ASSERT_NE(nullptr, factory);
    ASSERT_TRUE(zarntest::LoadScreenTestLayouts());
    // The instance is shared with other tests, so screens they left on its stack must go before
    // the top is checked.
    factory->ClearScreenStack();
    factory->RegisterLayoutLayerCreator(40, [](int id) { return boost::make_shared<FactoryTestLayer>(id); });
    factory->RegisterLayoutLayerCreator(41, [](int) { return boost::shared_ptr<LayoutLayer>(); });
    EXPECT_TRUE(factory->HasLayoutLayerCreator(40));
    // Three ways to get no layer: an id without a creator, a creator that returns null, and dialog
    // options that are null or default-built.
    EXPECT_FALSE(factory->CreateLayoutLayer(39));
    EXPECT_FALSE(factory->CreateLayoutLayer(41));
    EXPECT_FALSE(factory->CreateDialog(boost::shared_ptr<DialogOptions>()));
    EXPECT_FALSE(factory->CreateDialog(boost::make_shared<DialogOptions>()));
    boost::shared_ptr<LayoutLayer> layer = factory->CreateLayoutLayer(40);
    ASSERT_TRUE(layer);
    // The factory has run the construction step exactly once; the test never calls it. Creating
    // the layer also put its id on top of the stack.
    EXPECT_EQ(1, static_cast<FactoryTestLayer&>(*layer).constructions);
    EXPECT_EQ(kScreenTransitioningIn, layer->GetCurrentScreenState());
    EXPECT_EQ(40, factory->GetCurrentScreenOnStack());
    // An empty creator takes the id out of the table.
    factory->RegisterLayoutLayerCreator(40, LayoutLayerFactory::LayoutLayerCreator());
    EXPECT_FALSE(factory->HasLayoutLayerCreator(40));
    EXPECT_FALSE(factory->CreateLayoutLayer(40));
    // Leaves the shared table without this test's second creator too.
    factory->RegisterLayoutLayerCreator(41, LayoutLayerFactory::LayoutLayerCreator());
}

}  // namespace
}  // namespace ui
}  // namespace zarn
