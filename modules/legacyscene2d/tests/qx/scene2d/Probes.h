#pragma once
// Nodes and groups for the node tree's tests: each notes in a shared journal
// what reaches it ("a event 1001", "g draw", "g event 17 a" for a node
// event naming its node), and consumes an event when its rule says so.

#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/make_shared.hpp>

#include "qx/BaseEvent.h"
#include "qx/EngineEvents.h"
#include "qx/Timestep.h"
#include "qx/scene2d/GroupBase.h"
#include "qx/scene2d/Keyframe.h"
#include "qx/scene2d/Node.h"
#include "qx/scene2d/NodeEvent.h"

namespace scene2dtest {

using Journal = std::vector<std::string>;

inline constexpr wchar_t _ProbeEventName[] = L"ProbeEvent";
// An event of the game's range that no node of the kit knows.
using ProbeEvent = qx::BaseEvent<qx::kFirstGameEventId, &_ProbeEventName>;

struct ProbeName {
    std::string name;
};

// The name of a probe, "?" for any other node, "-" for none.
inline std::string NameOf(const qx::scene2d::NodePtr& node)
{
    if (!node)
        return "-";
    const ProbeName* probe = dynamic_cast<const ProbeName*>(node.get());
    return probe ? probe->name : "?";
}

template <class Base>
class Probe : public Base, public ProbeName {
public:
    Probe(const std::string& probeName, Journal* journal) : m_Journal(journal) { name = probeName; }

    bool OnEvent(const qx::Event& event) override
    {
        std::string line = name + " event " + std::to_string(event.GetEventId());
        if (event.GetEventId() == qx::kNodeAddEventId)
            line += " " + NameOf(static_cast<const qx::scene2d::NodeAddEvent&>(event).GetNode());
        if (event.GetEventId() == qx::kNodeRemoveEventId)
            line += " " + NameOf(static_cast<const qx::scene2d::NodeRemoveEvent&>(event).GetNode());
        m_Journal->push_back(line);
        if (onEvent)
            return onEvent(event);
        return consumes;
    }

    void OnPrepare(qx::SpriteGraphics& graphics) override
    {
        m_Journal->push_back(name + " prepare");
        Base::OnPrepare(graphics);
    }

    void OnDraw(qx::SpriteGraphics& graphics) override
    {
        m_Journal->push_back(name + " draw");
        if constexpr (std::is_base_of_v<qx::scene2d::GroupBase, Base>)
            Base::OnDraw(graphics);
    }

    void OnUpdate(const qx::Timestep& step) override
    {
        m_Journal->push_back(name + " update " + std::to_string(step.GetMilliseconds()));
        Base::OnUpdate(step);
    }

    // Consumes every event when set, unless onEvent decides.
    bool consumes = false;
    std::function<bool(const qx::Event&)> onEvent;

private:
    Journal* m_Journal;
};

// Node is abstract only for its drawing, which the probe supplies.
using ProbeNode = Probe<qx::scene2d::Node>;
using ProbeGroup = Probe<qx::scene2d::GroupBase>;

inline boost::shared_ptr<ProbeNode> MakeNode(const std::string& name, Journal* journal)
{
    return boost::make_shared<ProbeNode>(name, journal);
}

inline boost::shared_ptr<ProbeGroup> MakeGroup(const std::string& name, Journal* journal)
{
    return boost::make_shared<ProbeGroup>(name, journal);
}

// The names of a group's children in list order.
inline std::vector<std::string> ChildNames(const qx::scene2d::GroupBase& group)
{
    std::vector<std::string> names;
    for (const qx::scene2d::NodePtr& child : group.GetChildren())
        names.push_back(NameOf(child));
    return names;
}

// Who the journal's lines came from, in order ("a event 1001" -> "a").
inline std::vector<std::string> Receivers(const Journal& journal)
{
    std::vector<std::string> names;
    for (const std::string& line : journal)
        names.push_back(line.substr(0, line.find(' ')));
    return names;
}

// A tweened value that notes its Begin and each blend factor it is given
// ("v begin", "v apply 0.25").
class RecordingValue : public qx::scene2d::AbstractKeyframeValue {
public:
    RecordingValue(const std::string& name, Journal* journal) : m_Name(name), m_Journal(journal) {}

    void Apply(float f) override
    {
        char factor[32];
        std::snprintf(factor, sizeof factor, "%g", static_cast<double>(f));
        m_Journal->push_back(m_Name + " apply " + factor);
    }
    void Begin() override { m_Journal->push_back(m_Name + " begin"); }

private:
    std::string m_Name;
    Journal* m_Journal;
};

}  // namespace scene2dtest
