#pragma once
// A cinematic state inside the test race: the race's drivers' switch, sound
// fades and white flashes land in a recorder, the state has a camera
// controller manager, and a racer and a cop stand on a straight path along
// +Z.

#include <vector>

#include <boost/make_shared.hpp>

#include "../TestRaceComponent.h"
#include "CinematicRig.h"
#include "zarn/cameras/CameraControllerManager.h"

namespace cinematictest {

// The test race, run backwards along its path when asked.
class CinematicRace : public racetest::TestRaceComponent {
public:
    bool IsPathBackwards() const override { return backwards; }
    bool backwards = false;
};

struct ChaseRig {
    ChaseRig() : path(Vectormath::Aos::Vector3(0.0f, 0.0f, 1.0f))
    {
        race.UseRecorder(recorder);
        zarn::event::RaceComponent::Services services = race.GetServices();
        services.m_PlayWhiteFlash = [this](float seconds) { flashes.push_back(seconds); };
        race.SetServices(services);
        recorder.cameras = boost::make_shared<zarn::cameras::CameraControllerManager>();
        rig.state->SetServices(recorder.StateServices(&race));
        racer = path.Car(L"racer", 100.0f);
        cop = path.Car(L"cop", 120.0f, true, true);
        rig.state->SetRacer(racer);
        rig.state->SetCop(cop);
    }

    racetest::RaceRecorder recorder;
    CinematicRace race;
    StraightPath path;
    StateRig rig;
    CarPtr racer;
    CarPtr cop;
    std::vector<float> flashes;
};

}  // namespace cinematictest
