/*
 * Drives a queue that holds events until a flush hands them to a listener, and checks what
 * arrives, in which order and on which thread. OnEvent queues for the buffer's own target and
 * OnEventFor for a named receiver; both share one queue, which Flush empties on the calling
 * thread. A recording listener plays target and receiver, and its optional hook lets a test react
 * in the middle of a delivery. Listeners are declared before the buffer that refers to them, so
 * they are destroyed after it.
 */
#include "qx/BufferedEventListener.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "qx/EngineEvents.h"
#include "qx/PointerEvent.h"
#include "qx/TextInputEvent.h"

namespace {

// The text is taken during the call, so nothing here refers to the event once OnEvent has
// returned.
struct Delivery {
    std::string text;
    std::thread::id thread;
};

// The records have no lock, so a recorder must be used by one thread at a time.
class RecordingListener : public qx::IEventListener {
public:
    bool OnEvent(const qx::Event& event) override
    {
        // The record is made before the hook runs, so a delivery nested inside the hook would
        // still be listed after the event that caused it.
        deliveries.push_back({qx::StringToStdString(event.ToString()), std::this_thread::get_id()});
        if (onEvent)
            onEvent(event);
        // Claiming the event here means that a false from the buffer cannot be this listener's
        // answer passed through.
        return true;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const Delivery& d : deliveries)
            texts.push_back(d.text);
        return texts;
    }
    std::vector<Delivery> deliveries;
    // May stay empty; OnEvent tests it first because calling an empty std::function throws.
    std::function<void(const qx::Event&)> onEvent;
};

TEST(BufferedEventListenerTest, QueuedEventsReachTheTargetInArrivalOrderAtTheFlush)
{
    RecordingListener target;
    qx::BufferedEventListener buffer(target);
    EXPECT_FALSE(buffer.OnEvent(qx::PointerPressEvent(1, 2, 0)));  // never reported consumed
    EXPECT_FALSE(buffer.OnEvent(qx::PointerMoveEvent(3, 4, 0)));
    EXPECT_TRUE(target.deliveries.empty());
    buffer.Flush();
    EXPECT_EQ(target.Texts(), (std::vector<std::string>{"PointerPressEvent(x=1, y=2, pointer=0)",
                                                        "PointerMoveEvent(x=3, y=4, pointer=0)"}));
    EXPECT_EQ(buffer.GetQueuedCount(), 0);
    // A second flush must find nothing: the count stays at two instead of doubling to four.
    buffer.Flush();
    EXPECT_EQ(target.deliveries.size(), 2u);
}

TEST(BufferedEventListenerTest, AnEventPostedDuringTheFlushFollowsInTheSameFlush)
{
    RecordingListener target;
    qx::BufferedEventListener buffer(target);
    target.onEvent = [&](const qx::Event& event) {
        // Only the press posts a follow-up. If the release did so too, each delivery would queue
        // another event and the same flush would never run dry. The post comes from inside Flush
        // on the same thread, so the queue has to accept events while it is delivering.
        if (event.GetEventId() == qx::kPointerPressEventId)
            buffer.OnEvent(qx::PointerReleaseEvent(5, 6, 1));
    };
    buffer.OnEvent(qx::PointerPressEvent(5, 6, 1));
    buffer.Flush();
    EXPECT_EQ(target.Texts(), (std::vector<std::string>{"PointerPressEvent(x=5, y=6, pointer=1)",
                                                        "PointerReleaseEvent(x=5, y=6, pointer=1)"}));
}

TEST(BufferedEventListenerTest, AnEventThatCannotBeCopiedIsNeitherQueuedNorDelivered)
{
    RecordingListener target;
    qx::BufferedEventListener buffer(target);
    // False is also the answer for an event that was queued, so the count on the next line is what
    // shows that this one was turned away.
    EXPECT_FALSE(buffer.OnEvent(qx::LayerExposeEvent()));
    EXPECT_EQ(buffer.GetQueuedCount(), 0);
    buffer.Flush();
    EXPECT_TRUE(target.deliveries.empty());
}

TEST(BufferedEventListenerTest, EventsLeftAtDestructionAreDropped)
{
    // The target lives in the outer scope so that it can still be inspected after the buffer has
    // gone with one event in its queue.
    RecordingListener target;
    {
        qx::BufferedEventListener buffer(target);
        buffer.OnEvent(qx::PointerPressEvent(1, 1, 0));
    }
    EXPECT_TRUE(target.deliveries.empty());
}

// A text field's events go to the listener it was made with, not to the
// layer stack, yet in order with the touches around them.
TEST(BufferedEventListenerTest, EventsForAReceiverReachItInOrderWithTheTargetsEvents)
{
    RecordingListener target, field;
    qx::BufferedEventListener buffer(target);
    // Both hooks write to this one list, because two separate delivery lists would not show how
    // the events were interleaved.
    std::vector<std::string> order;
    target.onEvent = [&](const qx::Event& event) { order.push_back("target " + std::to_string(event.GetEventId())); };
    field.onEvent = [&](const qx::Event& event) { order.push_back("field " + std::to_string(event.GetEventId())); };
    EXPECT_FALSE(buffer.OnEvent(qx::PointerPressEvent(1, 1, 0)));
    EXPECT_FALSE(buffer.OnEventFor(field, qx::TextInputEvent(nullptr, L"a")));
    EXPECT_FALSE(buffer.OnEvent(qx::PointerReleaseEvent(1, 1, 0)));
    EXPECT_FALSE(buffer.OnEventFor(field, qx::TextDismissEvent(nullptr)));
    // A receiver gets only what can be copied, as the target does.
    EXPECT_FALSE(buffer.OnEventFor(field, qx::LayerExposeEvent()));
    // Five calls were made, but the expose event was not taken, which leaves four.
    EXPECT_EQ(buffer.GetQueuedCount(), 4);
    buffer.Flush();
    EXPECT_EQ(order, (std::vector<std::string>{"target 1", "field 15", "target 3", "field 16"}));
}

TEST(BufferedEventListenerTest, DroppingAReceiversEventsLeavesEveryOtherEventQueued)
{
    RecordingListener target, gone, kept;
    qx::BufferedEventListener buffer(target);
    buffer.OnEventFor(gone, qx::TextInputEvent(nullptr, L"x"));
    buffer.OnEventFor(kept, qx::TextInputEvent(nullptr, L"y"));
    buffer.OnEvent(qx::PointerPressEvent(2, 2, 0));
    // The receiver's events now sit first and last in the queue, so dropping them has to search
    // all of it. Another receiver holds the same kind of event, which shows that the choice goes
    // by receiver and not by event type.
    buffer.OnEventFor(gone, qx::TextDismissEvent(nullptr));
    buffer.DropEventsFor(gone);
    EXPECT_EQ(buffer.GetQueuedCount(), 2);
    buffer.Flush();
    EXPECT_TRUE(gone.deliveries.empty());
    EXPECT_EQ(kept.deliveries.size(), 1u);
    EXPECT_EQ(target.Texts(), (std::vector<std::string>{"PointerPressEvent(x=2, y=2, pointer=0)"}));
}

// A control keeps the queue it was made with; once the application has
// cleared it (it is going away), the control's events and drops reach it
// no more.
TEST(BufferedEventListenerTest, OnlyTheCurrentApplicationQueueTakesAControlsEvents)
{
    RecordingListener target, field;
    qx::BufferedEventListener buffer(target);
    // The application queue is static state shared by the whole process. It has to be cleared
    // before the buffer is destroyed, or later tests would find a dangling pointer. The checks in
    // between are EXPECTs, so a failure does not skip the clearing.
    qx::BufferedEventListener::SetApplicationQueue(&buffer);
    // True means that the queue took the event, unlike OnEventFor, which returns false even for an
    // event it queues.
    EXPECT_TRUE(qx::BufferedEventListener::OfferToApplicationQueue(&buffer, field, qx::TextInputEvent(nullptr, L"a")));
    EXPECT_TRUE(qx::BufferedEventListener::OfferToApplicationQueue(&buffer, field, qx::TextDismissEvent(nullptr)));
    qx::BufferedEventListener::DropFromApplicationQueue(&buffer, field);
    EXPECT_EQ(buffer.GetQueuedCount(), 0);
    qx::BufferedEventListener::SetApplicationQueue(nullptr);
    // The buffer is still alive, but it is no longer the current queue, and that alone makes the
    // offer fail.
    EXPECT_FALSE(qx::BufferedEventListener::OfferToApplicationQueue(&buffer, field, qx::TextInputEvent(nullptr, L"b")));
    // The current queue is null at this point as well, yet two nulls must not count as a match.
    EXPECT_FALSE(qx::BufferedEventListener::OfferToApplicationQueue(nullptr, field, qx::TextInputEvent(nullptr, L"c")));
    qx::BufferedEventListener::DropFromApplicationQueue(&buffer, field);  // harmless
    EXPECT_EQ(buffer.GetQueuedCount(), 0);
    buffer.Flush();
    EXPECT_TRUE(field.deliveries.empty());
}

// Two main-thread producers hand over touches; only the game thread's flush
// delivers them, on the game thread, each producer's in its own order.
TEST(BufferedEventListenerTest, EventsCrossFromProducerThreadsToTheFlushingThread)
{
    constexpr int kTouchesPerProducer = 200;
    RecordingListener target;
    qx::BufferedEventListener buffer(target);
    // The pointer number tells the producers apart and x carries the running number, so each event
    // shows who sent it and when in that producer's sequence.
    auto produce = [&](int32_t pointer) {
        for (int i = 0; i < kTouchesPerProducer; ++i)
            buffer.OnEvent(qx::PointerMoveEvent(i, 0, pointer));
    };
    std::thread first(produce, 0);
    std::thread second(produce, 1);
    first.join();
    second.join();
    // Checked after both joins, when every OnEvent call has returned: producing alone delivers
    // nothing.
    EXPECT_TRUE(target.deliveries.empty());
    EXPECT_EQ(buffer.GetQueuedCount(), 2 * kTouchesPerProducer);

    // One list per producer, because the order between the two threads is not fixed and only the
    // order within each can be checked. The at() call throws for a pointer other than 0 or 1.
    std::vector<std::vector<int32_t>> xs(2);
    target.onEvent = [&](const qx::Event& event) {
        // Casting a reference throws on a mismatch, so a queued copy that had lost its derived
        // type would not pass unnoticed.
        const auto& move = dynamic_cast<const qx::PointerMoveEvent&>(event);
        xs.at(static_cast<size_t>(move.GetPointer())).push_back(move.GetX());
    };
    buffer.Flush();
    std::vector<int32_t> expected;
    for (int i = 0; i < kTouchesPerProducer; ++i)
        expected.push_back(i);
    EXPECT_EQ(xs[0], expected);
    EXPECT_EQ(xs[1], expected);
    // ASSERT stops at the first wrong thread rather than reporting up to 400 of them.
    for (const Delivery& d : target.deliveries)
        ASSERT_EQ(d.thread, std::this_thread::get_id());
}

}  // namespace
