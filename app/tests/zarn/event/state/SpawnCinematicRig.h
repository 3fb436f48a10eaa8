#pragma once
// Test support for the spawn cinematics: the chase rig (racer at 100 m, cop
// at 120 m on a path along +Z) with the three in-game views in its camera
// manager, the chase view shown, so that a hand-over has somewhere to go.

#include <boost/make_shared.hpp>

#include "CinematicRaceRig.h"
#include "zarn/cameras/CameraControllerState.h"
#include "zarn/cameras/DumbCameraController.h"

namespace cinematictest {

struct SpawnCinematicRig {
    SpawnCinematicRig()
    {
        for (boost::shared_ptr<zarn::cameras::CameraController>* view : {&bumper, &bonnet, &inGame})
            *view = boost::make_shared<zarn::cameras::DumbCameraController>();
        chase.recorder.cameras->SetInGameCameras(bumper, bonnet, inGame);
        chase.recorder.cameras->SwitchInGameCamera(zarn::cameras::kCameraTypeChase);
        inGame = chase.recorder.cameras->GetCurrentInGameCamera();
    }

    // Frames (each after a fixed step) of the given milliseconds straight
    // into the state; the number run until the state completed, or frames
    // when it did not.
    int Run(int frames, int milliseconds)
    {
        for (int i = 1; i <= frames; ++i) {
            chase.rig.Run(1, milliseconds);
            if (chase.rig.completes)
                return i;
        }
        return frames;
    }
    // The controller of the camera manager's active state; null without one.
    boost::shared_ptr<zarn::cameras::CameraController> Active() const
    {
        return chase.recorder.cameras->GetActiveState() ? chase.recorder.cameras->GetActiveState()->GetController()
                                                        : boost::shared_ptr<zarn::cameras::CameraController>();
    }
    // The fade time of the active state, whole milliseconds.
    int ActiveFadeMilliseconds() const { return chase.recorder.cameras->GetActiveState()->weight.duration; }

    ChaseRig chase;
    boost::shared_ptr<zarn::cameras::CameraController> bumper;
    boost::shared_ptr<zarn::cameras::CameraController> bonnet;
    boost::shared_ptr<zarn::cameras::CameraController> inGame;
};

}  // namespace cinematictest
