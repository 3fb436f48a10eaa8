#pragma once
// A listener that keeps a copy (Clone) of every event it is handed, as the
// connection manager's incoming queue does, for tests to read back.
// Header-only; one thread.

#include <cstdint>
#include <map>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/Event.h"
#include "qx/IEventListener.h"

namespace mptest {

class EventRecorder : public qx::IEventListener {
public:
    bool OnEvent(const qx::Event& event) override
    {
        ++m_Counts[event.GetEventId()];
        if (m_Observer)
            m_Observer(event);
        if (!m_Keeping)
            return true;
        boost::shared_ptr<qx::Event> copy = event.Clone();
        if (copy)
            m_Events.push_back(copy);
        return true;
    }

    const std::vector<boost::shared_ptr<qx::Event>>& Events() const { return m_Events; }
    void Clear()
    {
        m_Events.clear();
        m_Counts.clear();
    }
    // A long run sees each event as it comes and keeps none (counts stay).
    void SetObserver(const boost::function<void(const qx::Event&)>& observer) { m_Observer = observer; }
    void SetKeeping(bool keeping) { m_Keeping = keeping; }

    // How many events of the id came.
    size_t Count(int32_t id) const
    {
        auto it = m_Counts.find(id);
        return it == m_Counts.end() ? 0 : it->second;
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
    std::map<int32_t, size_t> m_Counts;
    boost::function<void(const qx::Event&)> m_Observer;
    bool m_Keeping = true;
};

}  // namespace mptest
