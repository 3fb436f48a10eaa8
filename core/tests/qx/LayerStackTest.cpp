/*
 * Drives a layer stack with layers that write whatever reaches them into one shared log, then
 * compares that log and the layer order with the expected ones. Regular layers sit below overlays,
 * and changes to the stack send notices that appear as event numbers. Updates and events walk from
 * the top down until a layer takes them or an opaque layer ends the range; drawing goes from the
 * bottom up over the same range. The tests also cover refused requests, changes made in the middle
 * of a walk, and layers or menu items that outlive their stack.
 */
#include "qx/LayerStack.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "qx/EngineEvents.h"
#include "qx/Orientation.h"
#include "qx/PointerEvent.h"
#include "qx/debug/ActionList.h"
#include "qx/debug/DebugMenuConsole.h"

namespace {

using Log = std::vector<std::string>;

// A null renderer that is never destroyed, so the renderer's reference-count
// hooks, which these tests do not link, are never needed: drawing here only
// records.
const boost::intrusive_ptr<m3g::Renderer>& NoRenderer()
{
    using Pointer = boost::intrusive_ptr<m3g::Renderer>;
    // Placement new into static bytes builds the pointer without registering a destructor to run
    // at exit. Handing out a reference avoids a copy here too.
    alignas(Pointer) static unsigned char storage[sizeof(Pointer)];
    static const Pointer* pointer = new (storage) Pointer();
    return *pointer;
}

// Records every event, update and draw it gets as "name:what" in a shared log.
class RecordingLayer : public qx::Layer {
public:
    // The log is held by reference, so it must outlive the layer, including any notices sent while
    // a stack is being destroyed.
    RecordingLayer(const char* name, Log& log) : Layer(name), m_Log(log) {}

    bool OnEvent(const qx::Event& event) override
    {
        // Logged before the callback runs, so whatever the callback triggers appears after the
        // event that caused it.
        m_Log.push_back(std::string(GetName()) + ":" + std::to_string(event.GetEventId()));
        // A callback, when set, decides the result and the consumes flag is ignored. OnUpdate
        // treats onUpdate and handlesUpdate the same way.
        return onEvent ? onEvent(event) : consumes;
    }
    bool OnUpdate(const qx::Timestep& step) override
    {
        m_Log.push_back(std::string(GetName()) + ":update");
        return onUpdate ? onUpdate(step) : handlesUpdate;
    }
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>&) override
    {
        m_Log.push_back(std::string(GetName()) + ":draw");
    }
    bool IsOpaque() const override { return opaque; }
    // A hidden layer gets no events even when receivesEvents is set, as with the base class
    // default.
    bool ReceivesEvents() const override { return receivesEvents && IsVisible(); }

    bool consumes = false;
    bool handlesUpdate = false;
    // A plain field: changing it tells the stack nothing, which the test of the active range
    // relies on.
    bool opaque = false;
    bool receivesEvents = true;
    std::function<bool(const qx::Event&)> onEvent;
    std::function<bool(const qx::Timestep&)> onUpdate;

private:
    Log& m_Log;
};

using LayerPtr = boost::shared_ptr<RecordingLayer>;

// A 768 by 1024 screen turned by 90 degrees, so layers that take it become 1024 wide and 768 high.
boost::shared_ptr<qx::Orientation> Landscape()
{
    return boost::make_shared<qx::Orientation>(768, 1024, 90);
}

// A stack with named layers, made on first mention; names are literals so
// they outlive the layers.
class Scene {
public:
    // Set before any layer is pushed, so each layer admitted to this stack gets its resize notice
    // at once.
    Scene() { stack.SetOrientation(Landscape()); }

    // The map keeps its own reference to each layer, so a layer removed from the stack can still
    // be inspected and is found again under the same name.
    LayerPtr L(const char* name)
    {
        auto it = layers.find(name);
        if (it == layers.end())
            it = layers.emplace(name, boost::make_shared<RecordingLayer>(name, log)).first;
        return it->second;
    }

    // Bottom layer first, the order in which the stack keeps them.
    std::vector<std::string> Order() const
    {
        std::vector<std::string> names;
        for (const auto& layer : stack.GetLayers())
            names.push_back(layer->GetName());
        return names;
    }

    // Declared before the stack and the layers, and therefore destroyed after them: the stack
    // still sends notices while it is torn down, and they are written here.
    Log log;
    qx::LayerStack stack;
    std::map<std::string, LayerPtr> layers;
};

// Deriving from Scene lets the tests use stack, log and L directly and pass *this to actions that
// take a Scene.
class LayerStackTest : public ::testing::Test, public Scene {};

// Admission sends the resize (11, from the layer's orientation) before the
// insert notice (9).
TEST(LayerStackNoticeTest, NoticesOfEachOperationArriveInOrder)
{
    // The notices caused by setup are thrown away; only those of action are compared with the
    // expected list.
    struct Case {
        const char* what;
        std::function<void(Scene&)> setup;
        std::function<void(Scene&)> action;
        Log notices;
        std::vector<std::string> order;
    };
    // In these lists 8 goes to a layer that stops being the exposed one, 7 to the layer that takes
    // over, and 10 to a layer that is removed. A push under an overlay therefore sends O:8 before
    // the admission and O:7 after it, because the overlay is the topmost layer both times.
    const Case cases[] = {
        {"push onto an empty stack", [](Scene&) {},
         [](Scene& t) { t.stack.Push(t.L("a")); }, {"a:11", "a:9", "a:7"}, {"a"}},
        {"push covers the old top", [](Scene& t) { t.stack.Push(t.L("a")); },
         [](Scene& t) { t.stack.Push(t.L("b")); }, {"a:8", "b:11", "b:9", "b:7"}, {"a", "b"}},
        {"push below an overlay exposes the overlay, not the pushed layer",
         [](Scene& t) { t.stack.PushOverlay(t.L("O")); },
         [](Scene& t) { t.stack.Push(t.L("a")); }, {"O:8", "a:11", "a:9", "O:7"}, {"a", "O"}},
        {"a second overlay goes on top; pushes still go below the first",
         [](Scene& t) {
             t.stack.PushOverlay(t.L("O"));
             t.stack.PushOverlay(t.L("P"));
         },
         [](Scene& t) { t.stack.Push(t.L("a")); }, {"P:8", "a:11", "a:9", "P:7"}, {"a", "O", "P"}},
        {"insert above the top regular layer under an overlay",
         [](Scene& t) {
             // The anchor a is the top regular layer, so the 8 and the 7 pass between a and b
             // although the overlay stays above both.
             t.stack.Push(t.L("a"));
             t.stack.PushOverlay(t.L("O"));
         },
         [](Scene& t) { t.stack.InsertAbove(t.L("a"), t.L("b")); }, {"a:8", "b:11", "b:9", "b:7"},
         {"a", "b", "O"}},
        {"insert above a covered layer sends no expose notices",
         [](Scene& t) {
             // Here b is the top regular layer. Inserting c above a changes nothing at the top, so
             // c gets only its admission notices.
             t.stack.Push(t.L("a"));
             t.stack.Push(t.L("b"));
             t.stack.PushOverlay(t.L("O"));
         },
         [](Scene& t) { t.stack.InsertAbove(*t.L("a"), t.L("c")); }, {"c:11", "c:9"},
         {"a", "c", "b", "O"}},
        {"insert below a missing anchor goes to the very top",
         [](Scene& t) {
             // The stranger is on no stack. Unlike InsertAbove, which refuses such an anchor,
             // InsertBelow still admits the layer and puts it above even the overlay.
             t.stack.Push(t.L("a"));
             t.stack.PushOverlay(t.L("O"));
         },
         [](Scene& t) { t.stack.InsertBelow(t.L("stranger"), t.L("c")); }, {"c:11", "c:9"},
         {"a", "O", "c"}},
        {"insert below an anchor sends no expose notices",
         [](Scene& t) {
             t.stack.Push(t.L("a"));
             t.stack.Push(t.L("b"));
         },
         [](Scene& t) { t.stack.InsertBelow(t.L("b"), t.L("c")); }, {"c:11", "c:9"}, {"a", "c", "b"}},
        {"remove the top regular layer under an overlay",
         [](Scene& t) {
             // Removing b sends it 8 and then 10. The 7 goes to the overlay, the topmost layer
             // that remains, and not to a, the next regular one.
             t.stack.Push(t.L("a"));
             t.stack.Push(t.L("b"));
             t.stack.PushOverlay(t.L("O"));
         },
         [](Scene& t) { t.stack.Remove(t.L("b")); }, {"b:8", "b:10", "O:7"}, {"a", "O"}},
        {"remove a covered layer", [](Scene& t) {
             t.stack.Push(t.L("a"));
             t.stack.Push(t.L("b"));
         },
         [](Scene& t) { t.stack.Remove(*t.L("a")); }, {"a:10"}, {"b"}},
        {"remove the last layer", [](Scene& t) { t.stack.Push(t.L("a")); },
         [](Scene& t) { t.stack.Remove(t.L("a")); }, {"a:8", "a:10"}, {}},
        {"replace the top regular layer",
         [](Scene& t) {
             // The old layer is told that it is covered and removed before the new one is
             // admitted, and the new one takes the same place below the overlay.
             t.stack.Push(t.L("a"));
             t.stack.PushOverlay(t.L("O"));
         },
         [](Scene& t) { t.stack.Replace(t.L("a"), t.L("b")); }, {"a:8", "a:10", "b:11", "b:9", "b:7"},
         {"b", "O"}},
        {"replace a layer by itself", [](Scene& t) { t.stack.Push(t.L("a")); },
         [](Scene& t) { t.stack.Replace(t.L("a"), t.L("a")); }, {}, {"a"}},
        {"clear keeps the overlay and sends it no expose",
         [](Scene& t) {
             // The overlay gets 8 as the topmost layer but no 7 afterwards, and the regular layers
             // are removed from the bottom up.
             t.stack.Push(t.L("background"));
             t.stack.Push(t.L("screen"));
             t.stack.PushOverlay(t.L("O"));
         },
         [](Scene& t) { t.stack.Clear(); }, {"O:8", "background:10", "screen:10"}, {"O"}},
    };
    for (const Case& c : cases) {
        // Each case starts from its own scene, so no layer or notice carries over from the case
        // before.
        Scene t;
        c.setup(t);
        t.log.clear();
        c.action(t);
        EXPECT_EQ(t.log, c.notices) << c.what;
        EXPECT_EQ(t.Order(), c.order) << c.what;
    }
}

TEST_F(LayerStackTest, EveryLayerKnowsWhetherItIsOnTheStack)
{
    stack.Push(L("a"));
    stack.PushOverlay(L("O"));
    stack.Remove(L("a"));
    EXPECT_FALSE(stack.Contains(L("a")));
    EXPECT_EQ(L("a")->GetLayerStack(), nullptr);
    EXPECT_TRUE(stack.Contains(L("O")));
    EXPECT_EQ(L("O")->GetLayerStack(), &stack);
    EXPECT_EQ(L("O")->GetWidth(), 1024);
    EXPECT_EQ(L("O")->GetHeight(), 768);
}

TEST_F(LayerStackTest, RequestsThatWouldBreakAnotherStackOrThisOneChangeNothing)
{
    // Has no orientation of its own, and must keep foreign as its single layer through all the
    // refused requests.
    qx::LayerStack other;
    const LayerPtr foreign = L("foreign");
    other.Push(foreign);
    stack.Push(L("a"));
    stack.PushOverlay(L("O"));
    log.clear();

    struct Case {
        const char* what;
        std::function<void(Scene&)> action;
    };
    // The cases run one after another on the same scene. That works because each must leave both
    // stacks as it found them; a case that changes something also upsets those after it.
    const Case cases[] = {
        {"remove a layer of another stack", [&](Scene& t) { t.stack.Remove(foreign); }},
        {"remove a layer of another stack by reference", [&](Scene& t) { t.stack.Remove(*foreign); }},
        {"remove a layer on no stack", [](Scene& t) { t.stack.Remove(t.L("loose")); }},
        {"remove an empty pointer", [](Scene& t) { t.stack.Remove(LayerPtr()); }},
        {"push a layer of another stack", [&](Scene& t) { t.stack.Push(foreign); }},
        {"push a layer already on this stack", [](Scene& t) { t.stack.Push(t.L("a")); }},
        {"push an overlay already on this stack", [](Scene& t) { t.stack.PushOverlay(t.L("O")); }},
        {"push an empty pointer", [](Scene& t) { t.stack.Push(LayerPtr()); }},
        {"insert above an anchor on another stack",
         [&](Scene& t) { t.stack.InsertAbove(foreign, t.L("loose")); }},
        {"insert above an anchor on no stack",
         [](Scene& t) { t.stack.InsertAbove(*t.L("stranger"), t.L("loose")); }},
        {"insert below with a layer of another stack",
         [&](Scene& t) { t.stack.InsertBelow(t.L("a"), foreign); }},
        {"replace a layer of another stack", [&](Scene& t) { t.stack.Replace(foreign, t.L("loose")); }},
        {"replace with a layer already on this stack",
         [](Scene& t) { t.stack.Replace(t.L("a"), t.L("O")); }},
    };
    for (const Case& c : cases) {
        c.action(*this);
        EXPECT_EQ(Order(), (std::vector<std::string>{"a", "O"})) << c.what;
        EXPECT_TRUE(log.empty()) << c.what;
        ASSERT_EQ(other.GetLayers().size(), 1u) << c.what;
        EXPECT_EQ(other.GetLayers()[0], foreign) << c.what;
        EXPECT_EQ(foreign->GetLayerStack(), &other) << c.what;
        // A refused insert or replace must not leave the new layer pointing at the stack that
        // turned it down.
        EXPECT_EQ(L("loose")->GetLayerStack(), nullptr) << c.what;
    }
}

// Destroying the stack sends the same notices as Clear: the overlay hears that it is no longer
// exposed and the screen that it is removed. The overlay gets no removal notice, yet its back
// pointer must be reset as well.
TEST(LayerStackLifetimeTest, LayersThatOutliveTheStackForgetIt)
{
    Log log;
    const LayerPtr overlay = boost::make_shared<RecordingLayer>("O", log);
    const LayerPtr screen = boost::make_shared<RecordingLayer>("screen", log);
    {
        qx::LayerStack stack;
        stack.SetOrientation(Landscape());
        stack.Push(screen);
        stack.PushOverlay(overlay);
        log.clear();
    }
    EXPECT_EQ(log, (Log{"O:8", "screen:10"}));
    EXPECT_EQ(screen->GetLayerStack(), nullptr);
    EXPECT_EQ(overlay->GetLayerStack(), nullptr);
    overlay->SetVisible(false);  // would reach the dead stack through a stale back pointer
}

// One layer of a walk case. The consumes flag sets the answer to both events and updates, so a
// single flag ends both walks.
struct WalkLayer {
    const char* name;
    bool visible;
    bool opaque;
    bool receivesEvents;
    bool consumes;
};

// Layers listed bottom first.
struct WalkCase {
    const char* what;
    std::vector<WalkLayer> layers;
    Log update;
    Log event;
    bool consumed;
    Log draw;
};

// With b opaque in the middle of a, b and c, the active range is b and c: a gets no update, event
// or draw. If b is also deaf to events, only c logs the press, but a still stays out of reach.
TEST(LayerStackWalkTest, UpdatesAndEventsGoTopDownToTheFirstTakerAndDrawingBottomUp)
{
    const WalkCase cases[] = {
        {"all transparent, nobody takes it",
         {{"a", true, false, true, false}, {"b", true, false, true, false}, {"c", true, false, true, false}},
         {"c:update", "b:update", "a:update"},
         {"c:1", "b:1", "a:1"},
         false,
         {"a:draw", "b:draw", "c:draw"}},
        {"the consumer ends the walk",
         {{"a", true, false, true, false}, {"b", true, false, true, true}, {"c", true, false, true, false}},
         {"c:update", "b:update"},
         {"c:1", "b:1"},
         true,
         {"a:draw", "b:draw", "c:draw"}},
        {"a visible opaque layer hides the layers below",
         {{"a", true, false, true, false}, {"b", true, true, true, false}, {"c", true, false, true, false}},
         {"c:update", "b:update"},
         {"c:1", "b:1"},
         false,
         {"b:draw", "c:draw"}},
        {"an invisible opaque layer hides nothing and gets nothing",
         {{"a", true, false, true, false}, {"b", false, true, true, false}, {"c", true, false, true, false}},
         {"c:update", "a:update"},
         {"c:1", "a:1"},
         false,
         {"a:draw", "c:draw"}},
        {"an opaque layer deaf to events still ends the active range",
         {{"a", true, false, true, false}, {"b", true, true, false, false}, {"c", true, false, true, false}},
         {"c:update", "b:update"},
         {"c:1"},
         false,
         {"b:draw", "c:draw"}},
        {"the topmost of two opaque layers bounds the range",
         {{"a", true, true, true, false}, {"b", true, false, true, false}, {"c", true, true, true, false}},
         {"c:update"},
         {"c:1"},
         false,
         {"c:draw"}},
    };
    for (const WalkCase& c : cases) {
        Log log;
        qx::LayerStack stack;
        stack.SetOrientation(Landscape());
        for (const WalkLayer& w : c.layers) {
            auto layer = boost::make_shared<RecordingLayer>(w.name, log);
            // Set before Push, because the stack does not notice a later change of this field by
            // itself.
            layer->opaque = w.opaque;
            layer->receivesEvents = w.receivesEvents;
            layer->consumes = w.consumes;
            layer->handlesUpdate = w.consumes;
            stack.Push(layer);
            // Hidden only after the push, through SetVisible, which makes the stack work out its
            // active range again.
            layer->SetVisible(w.visible);
        }
        log.clear();
        stack.OnUpdate(qx::Timestep(16));
        EXPECT_EQ(log, c.update) << c.what;
        log.clear();
        // The press appears in the log as event 1. The result tells whether a layer consumed it,
        // not whether it reached one.
        EXPECT_EQ(stack.OnEvent(qx::PointerPressEvent(1, 2, 0)), c.consumed) << c.what;
        EXPECT_EQ(log, c.event) << c.what;
        log.clear();
        stack.Draw(NoRenderer());
        EXPECT_EQ(log, c.draw) << c.what;
        log.clear();
    }
}

TEST_F(LayerStackTest, TheActiveRangeIsRecomputedOnlyAfterAChange)
{
    stack.Push(L("a"));
    stack.Push(L("b"));
    stack.Push(L("c"));
    L("b")->opaque = true;
    stack.OnUpdate(16);  // the range is now b and c
    // Changed behind the stack's back: the cached range must still begin at b, so a gets no update
    // in the first two steps.
    L("b")->opaque = false;

    struct Step {
        const char* what;
        std::function<void(Scene&)> action;
        Log update;
    };
    // Each step builds on the state left by the one before. In the last, b is opaque again and
    // hiding c causes the recomputation, which leaves b as the only active layer.
    const Step steps[] = {
        {"an opacity change alone is not seen", [](Scene&) {}, {"c:update", "b:update"}},
        {"showing a visible layer is no change", [](Scene& t) { t.L("b")->SetVisible(true); },
         {"c:update", "b:update"}},
        {"a refresh is", [](Scene& t) { t.stack.Refresh(); }, {"c:update", "b:update", "a:update"}},
        {"so is hiding a layer",
         [](Scene& t) {
             t.L("b")->opaque = true;
             t.L("c")->SetVisible(false);
         },
         {"b:update"}},
    };
    for (const Step& s : steps) {
        s.action(*this);
        log.clear();
        stack.OnUpdate(16);
        EXPECT_EQ(log, s.update) << s.what;
    }
}

// Both callbacks change the stack while the outer walk is going through c, b and a. That walk has
// to keep its own references to these layers, or erasing one could destroy it while its callback
// is still running.
TEST_F(LayerStackTest, LayersThatChangeTheStackDuringAWalkDoNotDisturbIt)
{
    stack.Push(L("a"));
    stack.Push(L("b"));
    stack.Push(L("c"));
    // c leaves and puts d in its place; b clears what is below and walks the
    // stack again from inside the walk.
    L("c")->onUpdate = [this](const qx::Timestep&) {
        // Logs c:8, c:10 and then b:7, as b becomes the topmost layer. Pushing d afterwards sends
        // b:8 before the notices of d.
        stack.Remove(L("c"));
        layers.erase("c");  // only the walk keeps c alive now
        stack.Push(L("d"));
        return false;
    };
    L("b")->onUpdate = [this](const qx::Timestep&) {
        // The stack now holds e, a, b, d from the bottom up, so the nested move event, logged as
        // 2, goes to d, b, a and e. Removing a then sends only a:10, since a was covered.
        stack.InsertBelow(L("a"), L("e"));
        stack.OnEvent(qx::PointerMoveEvent(0, 0, 0));
        stack.Remove(L("a"));
        return false;
    };
    log.clear();
    stack.OnUpdate(16);
    // The outer walk keeps the layers it started with: a, removed by b,
    // still gets its update; d, pushed by c, waits for the next walk. The
    // inner event walk sees the stack as it is at that moment.
    EXPECT_EQ(log, (Log{"c:update", "c:8", "c:10", "b:7", "b:8", "d:11", "d:9", "d:7", "b:update", "e:11", "e:9",
                        "d:2", "b:2", "a:2", "e:2", "a:10", "a:update"}));
    EXPECT_EQ(Order(), (std::vector<std::string>{"e", "b", "d"}));

    // Without this the second walk would insert and remove layers again and the short log below
    // would not hold.
    L("b")->onUpdate = nullptr;
    log.clear();
    stack.OnUpdate(16);
    EXPECT_EQ(log, (Log{"d:update", "b:update", "e:update"}));
}

TEST_F(LayerStackTest, EachLayerTakesTheStacksOrientation)
{
    stack.Push(L("a"));
    stack.Push(L("b"));
    log.clear();
    // At angle 0 the size is no longer swapped, so the layers become 768 wide and 1024 high. They
    // are told from the bottom up.
    stack.SetOrientation(boost::make_shared<qx::Orientation>(768, 1024, 0));
    EXPECT_EQ(log, (Log{"a:11", "b:11"}));
    EXPECT_EQ(L("a")->GetWidth(), 768);
    EXPECT_EQ(L("b")->GetHeight(), 1024);
}

TEST(LayerStackDebugMenuTest, TheDumpItemOutlivesItsStackHarmlessly)
{
    const qx::String item(L"Core/Dump LayerStack");
    // Set up before the scene exists and shut down after it is gone, so the list spans the whole
    // life of the stack.
    qx::debug::ActionList::Init();
    {
        // The inner block destroys the stack before the second press, which must still find the
        // item and report true.
        Scene scene;
        scene.stack.Push(scene.L("a"));
        EXPECT_TRUE(qx::debug::DebugMenuConsole::Press(item));
    }
    // The item still stands; choosing it must not reach the stack that is gone.
    EXPECT_TRUE(qx::debug::DebugMenuConsole::Press(item));
    qx::debug::ActionList::Shutdown();
}

}  // namespace
