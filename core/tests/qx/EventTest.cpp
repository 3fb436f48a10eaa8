/*
 * Checks the id, the text and the copying of the engine's events. Events are handled through their
 * base class, as a dispatcher would see them, so the results come from the virtual methods of each
 * concrete type. Pointer events carry coordinates in their text and can be cloned; the layer and
 * application notices tested here cannot.
 */
#include "qx/Event.h"

#include <gtest/gtest.h>

#include <string>

#include "qx/EngineEvents.h"
#include "qx/LayerResizeEvent.h"
#include "qx/PointerEvent.h"

namespace {

// Passes on an id and no name, which makes the base class fall back to the name of the class.
class NamelessEvent : public qx::Event {
public:
    NamelessEvent() : Event(1042) {}
};

using TextInputLikeEvent = qx::BaseEvent<qx::kTextInputEventId, &qx::_BaseEventName>;

std::string Text(const qx::Event& event)
{
    return qx::StringToStdString(event.ToString());
}

TEST(EventTest, EachEngineEventHasItsIdAndNameText)
{
    struct Case {
        // A reference keeps the concrete type, which a copy into the base class would slice off.
        // The events therefore have to be locals that outlive the table.
        const qx::Event& event;
        int32_t id;
        std::string text;
    };
    const qx::PointerPressEvent press(10, 20, 0);
    const qx::PointerMoveEvent move(-3, 4000, 2);
    const qx::PointerReleaseEvent release(0, 0, 1);
    const qx::PointerCancelEvent cancel(7, 8, 9);
    const qx::LayerExposeEvent expose;
    const qx::LayerUnexposeEvent unexpose;
    const qx::LayerInsertEvent insert;
    const qx::LayerRemoveEvent remove;
    const qx::LayerResizeEvent resize(1024, 768);
    const qx::AppActivateEvent activate;
    const qx::AppDeactivateEvent deactivate;
    const qx::AppSuspendEvent suspend;
    const qx::AppResumeEvent resume;
    const TextInputLikeEvent textInput;
    const Case cases[] = {
        {press, 1, "PointerPressEvent(x=10, y=20, pointer=0)"},
        {move, 2, "PointerMoveEvent(x=-3, y=4000, pointer=2)"},
        {release, 3, "PointerReleaseEvent(x=0, y=0, pointer=1)"},
        {cancel, 4, "PointerCancelEvent(x=7, y=8, pointer=9)"},
        {expose, 7, "LayerExposeEvent"},
        {unexpose, 8, "LayerUnexposeEvent"},
        {insert, 9, "LayerInsertEvent"},
        {remove, 10, "LayerRemoveEvent"},
        {resize, 11, "LayerResizeEvent"},
        {activate, 20, "AppActivateEvent"},
        {deactivate, 21, "AppDeactivateEvent"},
        {suspend, 22, "AppSuspendEvent"},
        {resume, 23, "AppResumeEvent"},
        {textInput, 15, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.event.GetEventId(), c.id) << c.text;
        EXPECT_EQ(Text(c.event), c.text) << c.id;
    }
}

TEST(EventTest, AnEventWithoutANameTextIsNamedByItsClass)
{
    const NamelessEvent event;
    // Searches for the class name instead of comparing the whole text, since a name taken from the
    // type can carry more, such as its namespace.
    EXPECT_NE(Text(event).find("NamelessEvent"), std::string::npos) << Text(event);
}

TEST(EventTest, PointerEventsAreCopiedAndNoticesAreNot)
{
    const qx::PointerReleaseEvent release(-5, 6, 3);
    // The clone comes back as a base pointer. The cast shows that it kept its concrete type, and
    // the address check that it is a separate object.
    const boost::shared_ptr<qx::Event> copy = release.Clone();
    ASSERT_TRUE(copy);
    const auto* same = dynamic_cast<const qx::PointerReleaseEvent*>(copy.get());
    ASSERT_NE(same, nullptr);
    EXPECT_NE(same, &release);
    EXPECT_EQ(same->GetEventId(), 3);
    EXPECT_EQ(same->GetX(), -5);
    EXPECT_EQ(same->GetY(), 6);
    EXPECT_EQ(same->GetPointer(), 3);

    // An event that cannot be copied answers with an empty pointer, so a caller has to test the
    // result of Clone before using it.
    EXPECT_FALSE(qx::LayerExposeEvent().Clone());
    EXPECT_FALSE(qx::LayerResizeEvent(1, 2).Clone());
    EXPECT_FALSE(qx::AppSuspendEvent().Clone());
    EXPECT_FALSE(NamelessEvent().Clone());
}

}  // namespace
