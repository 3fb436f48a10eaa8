/*
 * Sends events through an EventsComponent and checks which listeners hear them, in which order,
 * and what the dispatch reports back. Test listeners write their label and the event id into a
 * shared log, and the fixture's Send empties that log, dispatches one event and returns what was
 * written. The parameterized cases register, unregister or send again from inside a running
 * dispatch. The last tests cover EventRegistration, which links a listener to a component and has
 * to cope with either of them going first.
 */
#include "general/components/EventsComponent.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qx/Event.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"

namespace {

using general::components::EventRegistration;
using general::components::EventsComponent;
using qx::componentsold::Actor;
using qx::componentsold::Component;
using qx::componentsold::component_ptr;
using CallLog = std::vector<std::string>;

// A car collision, as the physics would send it.
const qx::Event kCollision(1101);

// Writes "label:<event id>" for each event and answers as it is told; an
// action runs after the call is written down.
class Listener : public qx::IEventListener {
public:
    // The log is borrowed and has to outlive the listener. By default a listener answers that it
    // did not handle the event.
    Listener(std::string label, CallLog* log, bool handles = false)
        : m_Label(std::move(label)), m_Log(log), m_Handles(handles)
    {
    }
    bool OnEvent(const qx::Event& event) override
    {
        // Written before the action runs, so a listener's own line comes ahead of the lines from
        // any event its action sends.
        m_Log->push_back(m_Label + ":" + std::to_string(event.GetEventId()));
        // Calling an empty std::function would throw, and most listeners have no action.
        if (action)
            action();
        // Read after the action has run, so an action must not destroy the listener it runs in.
        return m_Handles;
    }

    std::function<void()> action;

private:
    std::string m_Label;
    CallLog* m_Log;
    bool m_Handles;
};

// A listener that holds its registration, as drivers and scoring actions do.
class HoldingListener : public Listener {
public:
    // A null component is accepted and leaves the listener unregistered; one test starts that way
    // and registers later.
    HoldingListener(std::string label, CallLog* log, EventsComponent* component) : Listener(std::move(label), log)
    {
        registration.Register(component, this);
    }

    // Destroying this member ends the registration. As a member of the derived class it goes
    // before the Listener base does, so the component drops the listener while that part is still
    // whole.
    EventRegistration registration;
};

class EventsComponentTest : public ::testing::Test {
protected:
    // Listeners a, b, c, ... registered in that order.
    void Register(const std::vector<std::string>& labels)
    {
        for (const std::string& label : labels) {
            // The component gets bare pointers, and ownership stays in m_Listeners. Each listener
            // has its own allocation, so its address holds even when the vector grows.
            m_Listeners.push_back(std::make_unique<Listener>(label, &m_Log));
            m_Events.RegisterEvent(m_Listeners.back().get());
        }
    }
    // Returns a copy, so the result stays as it was when a later call empties the log. Events sent
    // from within a listener's action are in it too.
    CallLog Send(const qx::Event& event = kCollision)
    {
        m_Log.clear();
        m_Events.OnEvent(event);
        return m_Log;
    }
    // The index follows the order of registration, so 0 is a and 1 is b. It is not checked against
    // the size.
    Listener& L(size_t k) { return *m_Listeners[k]; }

    CallLog m_Log;
    EventsComponent m_Events;
    std::vector<std::unique_ptr<Listener>> m_Listeners;
};

TEST_F(EventsComponentTest, TypeIsEventsWithoutCreateAndTheComponentKeepsNoActor)
{
    const qx::componentsold::ComponentType* type = EventsComponent::Type();
    ASSERT_NE(nullptr, type);
    EXPECT_EQ(L"Events", type->GetName());
    EXPECT_EQ(Component::Type(), type->GetParent());
    // The type cannot create a component by itself, so the tests build one with new.
    EXPECT_FALSE(type->Create());
    EXPECT_EQ(type, m_Events.GetType());

    const boost::shared_ptr<Actor> car = boost::make_shared<Actor>(L"car");
    // The actor becomes the owner through the component_ptr below; the raw pointer is kept just
    // for the comparisons.
    EventsComponent* events = new EventsComponent();
    car->AddComponent(component_ptr<Component>(events));
    // Attached, yet it does not know its actor. The lookup from the actor by type still finds it.
    EXPECT_EQ(nullptr, events->GetActorPointer());
    EXPECT_EQ(events, car->GetComponent(EventsComponent::Type()).get());
}

// A listener that handles the event does not stop the dispatch: with "first handles", b and c
// still hear it. The result is true as soon as one listener answers true, and false when there are
// no listeners.
TEST_F(EventsComponentTest, EveryListenerHearsEveryEventInOrderAndTheResultIsWhetherAnyHandledIt)
{
    const struct {
        const char* name;
        std::vector<bool> handles;
        bool handled;
    } cases[] = {
        {"none", {}, false},
        {"first handles", {true, false, false}, true},
        {"last handles", {false, false, true}, true},
        {"all handle", {true, true, true}, true},
        {"none handles", {false, false, false}, false},
    };
    for (const auto& c : cases) {
        CallLog log;
        EventsComponent events;
        std::vector<std::unique_ptr<Listener>> listeners;
        CallLog expected;
        for (size_t k = 0; k < c.handles.size(); ++k) {
            // Makes one-letter labels from the index: 0 gives "a", 2 gives "c".
            const std::string label(1, static_cast<char>('a' + k));
            listeners.push_back(std::make_unique<Listener>(label, &log, c.handles[k]));
            events.RegisterEvent(listeners.back().get());
            expected.push_back(label + ":1101");
        }
        EXPECT_EQ(c.handled, events.OnEvent(kCollision)) << c.name;
        EXPECT_EQ(expected, log) << c.name;
    }
}

TEST_F(EventsComponentTest, RegisteringIgnoresNullAndDuplicatesAndUnregisteringKeepsTheOrder)
{
    Register({"a", "b", "c", "d"});
    // b is already registered, so it keeps its second place and is heard once.
    m_Events.RegisterEvent(&L(1));
    m_Events.RegisterEvent(nullptr);
    EXPECT_EQ(4u, m_Events.GetListeners().size());
    EXPECT_EQ((CallLog{"a:1101", "b:1101", "c:1101", "d:1101"}), Send());

    Listener stranger("stranger", &m_Log);
    m_Events.UnregisterEvent(nullptr);
    // A listener that was never registered is ignored just like null, and the four others stay.
    m_Events.UnregisterEvent(&stranger);
    EXPECT_EQ(4u, m_Events.GetListeners().size());

    m_Events.UnregisterEvent(&L(1));
    // The second call finds nothing to remove and leaves the order of the rest unchanged.
    m_Events.UnregisterEvent(&L(1));
    EXPECT_EQ((CallLog{"a:1101", "c:1101", "d:1101"}), Send());
    // Back at the end.
    m_Events.RegisterEvent(&L(1));
    EXPECT_EQ((CallLog{"a:1101", "c:1101", "d:1101", "b:1101"}), Send());
}

// --- changes during a dispatch ----------------------------------------------------

// Listeners a to d; b's action runs when it hears the first event. Each case
// names who hears that event and who hears the next.
struct DispatchChange {
    const char* name;
    // The list of listeners is passed along so that a case can add new ones that live on until the
    // second event.
    std::function<void(EventsComponent& events, std::vector<std::unique_ptr<Listener>>& listeners, CallLog& log)>
        action;
    CallLog first;
    CallLog second;
};

class EventsComponentDispatchTest : public EventsComponentTest, public ::testing::WithParamInterface<DispatchChange> {
};

TEST_P(EventsComponentDispatchTest, ChangesFromInsideAListener)
{
    Register({"a", "b", "c", "d"});
    bool ran = false;
    // b is used because it has listeners on both sides, so changes before and after the running
    // one can be tried.
    L(1).action = [this, &ran] {
        if (ran)
            return;
        // Set before the action, not after it: one case sends another event from inside, b hears
        // that too, and its action would otherwise start again without end.
        ran = true;
        GetParam().action(m_Events, m_Listeners, m_Log);
    };
    EXPECT_EQ(GetParam().first, Send());
    EXPECT_EQ(GetParam().second, Send());
    // Unregistering during a dispatch may leave an empty place for the time being; none may remain
    // once the outermost dispatch is over.
    for (qx::IEventListener* listener : m_Events.GetListeners())
        EXPECT_NE(nullptr, listener) << "a hole is left after the dispatch";
}

using Listeners = std::vector<std::unique_ptr<Listener>>;

// b runs at index 1. A listener removed later in the list must not be heard any more, one added at
// the end still hears the current event, and removing a must not shift the rest, or c would be
// skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventsComponentDispatchTest,
    ::testing::Values(
        DispatchChange{"RegisterANewOne",
                       [](EventsComponent& e, Listeners& l, CallLog& log) {
                           // Growing the vector may move the owning pointers but not the
                           // listeners, so the pointers held by the component stay good while it
                           // is dispatching.
                           l.push_back(std::make_unique<Listener>("new", &log));
                           e.RegisterEvent(l.back().get());
                       },
                       {"a:1101", "b:1101", "c:1101", "d:1101", "new:1101"},
                       {"a:1101", "b:1101", "c:1101", "d:1101", "new:1101"}},
        DispatchChange{"UnregisterItself",
                       [](EventsComponent& e, Listeners& l, CallLog&) { e.UnregisterEvent(l[1].get()); },
                       {"a:1101", "b:1101", "c:1101", "d:1101"},
                       {"a:1101", "c:1101", "d:1101"}},
        DispatchChange{"UnregisterTheNext",
                       [](EventsComponent& e, Listeners& l, CallLog&) { e.UnregisterEvent(l[2].get()); },
                       {"a:1101", "b:1101", "d:1101"},
                       {"a:1101", "b:1101", "d:1101"}},
        DispatchChange{"UnregisterAnEarlierOne",
                       [](EventsComponent& e, Listeners& l, CallLog&) { e.UnregisterEvent(l[0].get()); },
                       {"a:1101", "b:1101", "c:1101", "d:1101"},
                       {"b:1101", "c:1101", "d:1101"}},
        DispatchChange{"UnregisterItselfAndRegisterAgain",
                       [](EventsComponent& e, Listeners& l, CallLog&) {
                           // Outside a dispatch, registering again puts a listener at the end.
                           // Here b keeps its old place, so it is not called a second time for the
                           // current event and the next event finds the same order.
                           e.UnregisterEvent(l[1].get());
                           e.RegisterEvent(l[1].get());
                       },
                       {"a:1101", "b:1101", "c:1101", "d:1101"},
                       {"a:1101", "b:1101", "c:1101", "d:1101"}},
        DispatchChange{"UnregisterTheNextAndRegisterItAgain",
                       [](EventsComponent& e, Listeners& l, CallLog&) {
                           // c has not been reached yet when this happens. It gets its place back
                           // and is heard once, between b and d.
                           e.UnregisterEvent(l[2].get());
                           e.RegisterEvent(l[2].get());
                       },
                       {"a:1101", "b:1101", "c:1101", "d:1101"},
                       {"a:1101", "b:1101", "c:1101", "d:1101"}},
        DispatchChange{"DestroyTheNextWhileItHoldsARegistration",
                       [](EventsComponent& e, Listeners& l, CallLog& log) {
                           // c is swapped for one that holds its registration,
                           // then destroyed.
                           e.UnregisterEvent(l[2].get());
                           auto holder = std::make_unique<HoldingListener>("held", &log, &e);
                           // Destroying the holder ends its registration before the dispatch gets
                           // that far, so "held" appears in neither result. The original c stays
                           // alive but unregistered.
                           holder.reset();
                       },
                       {"a:1101", "b:1101", "d:1101"},
                       {"a:1101", "b:1101", "d:1101"}},
        DispatchChange{"SendAnotherEventAndUnregisterInIt",
                       [](EventsComponent& e, Listeners& l, CallLog&) {
                           l[3]->action = [&e, &l] { e.UnregisterEvent(l[0].get()); };
                           // The inner event runs to its end, all four listeners hearing 1102,
                           // before the outer one goes on with c and d. The inner dispatch must
                           // leave a's place empty rather than close the gap: with the list moved
                           // up, the outer one would go from index 1 to index 2 and find d,
                           // missing c.
                           e.OnEvent(qx::Event(1102));
                           // The outer event still has to reach d, and without an action d just
                           // writes its line then.
                           l[3]->action = nullptr;
                       },
                       {"a:1101", "b:1101", "a:1102", "b:1102", "c:1102", "d:1102", "c:1101", "d:1101"},
                       {"b:1101", "c:1101", "d:1101"}}),
    [](const ::testing::TestParamInfo<DispatchChange>& param) { return std::string(param.param.name); });

// --- registrations -------------------------------------------------------------------

TEST_F(EventsComponentTest, AListenerThatGoesWhileRegisteredIsNoLongerCalled)
{
    Register({"a"});
    {
        // Declared in an inner scope so that its registration ends there, without any call to
        // Unregister.
        HoldingListener driver("driver", &m_Log, &m_Events);
        EXPECT_EQ(&m_Events, driver.registration.GetComponent());
        EXPECT_EQ((CallLog{"a:1101", "driver:1101"}), Send());
    }
    EXPECT_EQ(1u, m_Events.GetListeners().size());
    EXPECT_EQ(CallLog{"a:1101"}, Send());
}

TEST_F(EventsComponentTest, AComponentThatGoesFirstLeavesItsRegistrationsCleared)
{
    CallLog log;
    HoldingListener driver("driver", &log, nullptr);
    EXPECT_EQ(nullptr, driver.registration.GetComponent());
    {
        // The actor is the sole owner of the component, so the end of this scope destroys both
        // while the driver lives on.
        const boost::shared_ptr<Actor> car = boost::make_shared<Actor>(L"car");
        EventsComponent* events = new EventsComponent();
        car->AddComponent(component_ptr<Component>(events));
        driver.registration.Register(events, &driver);
        events->OnEvent(kCollision);
        EXPECT_EQ(CallLog{"driver:1101"}, log);
    }
    // The actor took the component with it; the driver's own end later
    // must not reach into it.
    EXPECT_EQ(nullptr, driver.registration.GetComponent());
    // Unregistering when nothing is registered does nothing, so it may be called after the
    // component has gone.
    driver.registration.Unregister();
}

TEST_F(EventsComponentTest, RegisteringElsewhereEndsTheEarlierRegistration)
{
    // Declared before the driver, so the driver's registration ends while this component still
    // exists.
    EventsComponent other;
    HoldingListener driver("driver", &m_Log, &m_Events);
    // One registration serves one component at a time, so the driver leaves the first before it is
    // entered in the second.
    driver.registration.Register(&other, &driver);
    EXPECT_EQ(&other, driver.registration.GetComponent());
    EXPECT_TRUE(m_Events.GetListeners().empty());
    EXPECT_EQ(1u, other.GetListeners().size());

    // A null component or listener leaves it unregistered.
    driver.registration.Register(nullptr, &driver);
    EXPECT_EQ(nullptr, driver.registration.GetComponent());
    EXPECT_TRUE(other.GetListeners().empty());
    // A valid component does not help when the listener is null: the registration stays empty and
    // reports no component.
    driver.registration.Register(&other, nullptr);
    EXPECT_EQ(nullptr, driver.registration.GetComponent());
    EXPECT_TRUE(other.GetListeners().empty());
}

}  // namespace
