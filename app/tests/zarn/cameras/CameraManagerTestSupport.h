#pragma once
// Support for the camera manager's tests: controllers that stand at a pose
// set by the test and write what the manager asked of them into a shared
// journal ("name:update", "name:added", "name:event"), so tests can check
// the order of calls across controllers; a device held upright at a fixed
// roll; and the tuning table and options a manager reads.

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/Event.h"
#include "qx/Timestep.h"
#include "qx/serialization/Database.h"
#include "zarn/cameras/CameraController.h"
#include "zarn/cameras/IDeviceTilt.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/gamedata/DeviceLocale.h"
#include "zarn/gamedata/Options.h"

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

// Held upright (pitch 90), so the horizon tilt applies the whole roll.
class UprightDevice : public zarn::cameras::IDeviceTilt {
public:
    explicit UprightDevice(float rollDegrees) : m_Roll(rollDegrees) {}
    float GetRoll() const override { return m_Roll; }
    float GetPitch() const override { return 90.0f; }

private:
    float m_Roll;
};

// A tuning table with its defaults and options over a fresh save, for a
// manager to read.
struct ManagerSettings {
    ManagerSettings()
        : tweaks(0),
          database(new qx::serialization::Database),
          options(new zarn::gamedata::Options([this] { return database.get(); },
                                              zarn::gamedata::DeviceLocale{{"en_GB"}, "en_GB.UTF-8"}))
    {
    }

    zarn::debug::Tweaks tweaks;
    std::unique_ptr<qx::serialization::Database> database;
    std::unique_ptr<zarn::gamedata::Options> options;
};

}  // namespace camerastest
