#pragma once
// Controllers for the camera manager's tests: each stands at a pose set by
// the test and writes what the manager asked of it into a shared journal
// ("name:update", "name:added", "name:event"), so tests can check the
// order of calls across controllers.

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/Event.h"
#include "qx/Timestep.h"
#include "zarn/cameras/CameraController.h"

namespace camerastest {

typedef std::vector<std::string> Journal;

class JournalController : public zarn::cameras::CameraController {
public:
    JournalController(const std::string& name, Journal* journal) : m_Name(name), m_Journal(journal) {}

    void OnAdded(zarn::cameras::CameraControllerManager* /*manager*/) override { Write("added"); }
    bool OnEvent(const qx::Event& /*event*/) override
    {
        Write("event");
        return true;
    }
    void OnUpdate(const qx::Timestep& /*step*/) override { Write("update"); }

    // Chainable pose setters for building a controller in one expression.
    JournalController& At(const Vectormath::Aos::Vector3& newPosition)
    {
        position = newPosition;
        return *this;
    }
    JournalController& Facing(const Vectormath::Aos::Quat& newRotation)
    {
        rotation = newRotation;
        return *this;
    }
    JournalController& WithFovy(float degrees)
    {
        fovy = degrees;
        return *this;
    }

private:
    void Write(const char* what)
    {
        if (m_Journal)
            m_Journal->push_back(m_Name + ":" + what);
    }

    std::string m_Name;
    Journal* m_Journal;
};

inline boost::shared_ptr<JournalController> MakeController(const std::string& name, Journal* journal = nullptr)
{
    return boost::make_shared<JournalController>(name, journal);
}

}  // namespace camerastest
