#pragma once
// Small widgets for the widget kit's tests: one that records what reaches
// it, one that takes the events controls bubble up, and a builder of
// widgets with given constraints.

#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/BaseRectangle.h"
#include "qx/PointerEvent.h"
#include "qx/SpriteGraphics.h"
#include "qx/ui/Button.h"
#include "qx/ui/Slider.h"
#include "qx/ui/Widget.h"

namespace widgettest {

// One event as a receiver saw it: its id and, for pointer events, where
// and which finger.
struct SeenEvent {
    int id;
    int x;
    int y;
    int pointer;

    bool operator==(const SeenEvent& o) const { return id == o.id && x == o.x && y == o.y && pointer == o.pointer; }
};

inline SeenEvent Describe(const qx::Event& event)
{
    SeenEvent seen{event.GetEventId(), 0, 0, 0};
    auto take = [&seen](const auto* e) {
        if (e != nullptr) {
            seen.x = e->GetX();
            seen.y = e->GetY();
            seen.pointer = e->GetPointer();
        }
    };
    take(dynamic_cast<const qx::PointerPressEvent*>(&event));
    take(dynamic_cast<const qx::PointerMoveEvent*>(&event));
    take(dynamic_cast<const qx::PointerReleaseEvent*>(&event));
    take(dynamic_cast<const qx::PointerCancelEvent*>(&event));
    return seen;
}

// Records every event offered to it; consumes those whose id is listed.
// Optionally fills its bounds when drawn, for pixel tests.
class RecordingWidget : public qx::ui::Widget {
public:
    explicit RecordingWidget(const qx::String& widgetName = qx::String()) : Widget(widgetName) {}

    bool OnEvent(const qx::Event& event) override
    {
        seen.push_back(Describe(event));
        if (onEvent)
            onEvent(event);
        for (int id : consumes) {
            if (id == event.GetEventId())
                return true;
        }
        return Widget::OnEvent(event);
    }

    void OnDraw(qx::SpriteGraphics& graphics) override
    {
        if (fill) {
            graphics.SetColor(fillColor);
            graphics.FillRect(bounds);
        }
        Widget::OnDraw(graphics);
    }

    std::vector<SeenEvent> seen;
    std::vector<int> consumes;
    boost::function<void(const qx::Event&)> onEvent;
    bool fill = false;
    qx::Color fillColor = qx::Color::WHITE;
};

// Takes the click and value-change events that bubble up to it.
class ReportTaker : public qx::ui::Widget {
public:
    ReportTaker() : Widget(L"taker") {}

    bool OnEvent(const qx::Event& event) override
    {
        if (const auto* click = dynamic_cast<const qx::ui::ClickEvent*>(&event)) {
            clicks.push_back(click->GetName());
            return true;
        }
        if (const auto* change = dynamic_cast<const qx::ui::ValueChangeEvent*>(&event)) {
            changes.push_back({change->GetName(), change->GetValue()});
            return true;
        }
        return Widget::OnEvent(event);
    }

    struct Change {
        qx::String name;
        float value;
    };
    std::vector<qx::String> clicks;
    std::vector<Change> changes;
};

// The four kinds of pointer event, for tables of touches.
enum class PointerKind { Press, Move, Release, Cancel };

// Delivers a pointer event of that kind into the node's subtree and says
// whether it was consumed.
inline bool SendPointer(qx::scene2d::Node& node, PointerKind kind, int x, int y, int pointer)
{
    switch (kind) {
    case PointerKind::Press:
        return node.SendEvent(qx::PointerPressEvent(x, y, pointer));
    case PointerKind::Move:
        return node.SendEvent(qx::PointerMoveEvent(x, y, pointer));
    case PointerKind::Release:
        return node.SendEvent(qx::PointerReleaseEvent(x, y, pointer));
    case PointerKind::Cancel:
        return node.SendEvent(qx::PointerCancelEvent(x, y, pointer));
    }
    return false;
}

// An event that carries the id of an engine event without being one: a
// receiver must not take it for the real kind.
inline constexpr wchar_t kImpostorEventName[] = L"ImpostorEvent";
template <int Id>
using ImpostorEvent = qx::BaseEvent<Id, &kImpostorEventName>;

// A leaf widget whose own size and margins are given (its sizing keeps
// them: a plain widget's UpdateSizeConstraints changes nothing).
inline boost::shared_ptr<RecordingWidget> Leaf(qx::ui::Constraint width, qx::ui::Constraint height)
{
    auto leaf = boost::make_shared<RecordingWidget>();
    leaf->widthConstraint = width;
    leaf->heightConstraint = height;
    return leaf;
}

inline qx::BaseRectangle<int> Rect(int x, int y, int width, int height)
{
    return qx::BaseRectangle<int>(x, y, width, height);
}

}  // namespace widgettest

namespace qx {
// Printed by failed expectations.
template <class T>
std::ostream& operator<<(std::ostream& out, const BaseRectangle<T>& r)
{
    return out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}
namespace ui {
inline std::ostream& operator<<(std::ostream& out, const Constraint& c)
{
    return out << "{" << c.base << ", " << c.stretch << "}";
}
}  // namespace ui
}  // namespace qx
