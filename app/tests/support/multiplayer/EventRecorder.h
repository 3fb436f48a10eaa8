#pragma once
// A listener that keeps a copy (Clone) of every event it is handed, as the
// connection manager's incoming queue does, for tests to read back.
// Header-only; one thread.

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "qx/Event.h"
#include "qx/IEventListener.h"

namespace mptest {

class EventRecorder : public qx::IEventListener {
public:
    bool OnEvent(const qx::Event& event) override
    {
        boost::shared_ptr<qx::Event> copy = event.Clone();
        if (copy)
            m_Events.push_back(copy);
        return true;
    }

    const std::vector<boost::shared_ptr<qx::Event>>& Events() const { return m_Events; }
    void Clear() { m_Events.clear(); }

    // How many of the events carry the id.
    size_t Count(int32_t id) const
    {
        size_t count = 0;
        for (const auto& event : m_Events)
            count += event->GetEventId() == id ? 1 : 0;
        return count;
    }
    // The events of the id as their class (those of another class skipped).
    template <class E>
    std::vector<const E*> All() const
    {
        std::vector<const E*> out;
        for (const auto& event : m_Events) {
            if (event->GetEventId() != E::kEventId)
                continue;
            if (const E* e = dynamic_cast<const E*>(event.get()))
                out.push_back(e);
        }
        return out;
    }

private:
    std::vector<boost::shared_ptr<qx::Event>> m_Events;
};

}  // namespace mptest
