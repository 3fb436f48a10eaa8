#pragma once
// A cutscene for the animated cinematics: a 4-second clip "intro" whose
// camera nodes "Look_from" and "Look_at" and locator "car_a" move along -z,
// in memory files "/t/cut.m3g" and "/t/cut.bin", played inside the chase rig.

#include <boost/shared_ptr.hpp>

#include "../../rendering/CutsceneFileBuilder.h"
#include "CinematicRaceRig.h"
#include "general/animation/AnimData3D.h"
#include "support/MemoryFileSystem.h"
#include "zarn/rendering/CutscenePlayer.h"

namespace cinematictest {

class CutsceneRig {
public:
    static constexpr int kClipMilliseconds = 4000;

    CutsceneRig() : files(L"/t")
    {
        AnimData3D::ClearCache();
        cutscenetest::CutsceneSceneBuilder scene;
        scene.Node("Look_from", {{0, {0, 2, 10}}, {kClipMilliseconds, {0, 2, -30}}})
            .Node("Look_at", {{0, {0, 0, 0}}, {kClipMilliseconds, {0, 0, -40}}})
            .Node("car_a", {{0, {0, 0, 0}}, {kClipMilliseconds, {0, 0, -40}}});
        files.Files().AddFile(L"/cut.m3g", scene.Build());
        files.Files().AddFile(L"/cut.bin", cutscenetest::ClipTableFile({cutscenetest::CutsceneClip("intro", 0, 100)}));
    }
    ~CutsceneRig() { AnimData3D::ClearCache(); }

    boost::shared_ptr<zarn::rendering::CutscenePlayer> Player() const
    {
        return zarn::rendering::CutscenePlayer::CreateCutscenePlayer(L"/t/cut.m3g", L"/t/cut.bin", L"Look_at",
                                                                     L"Look_from");
    }

    qx::testsupport::MountedMemoryFileSystem files;
    ChaseRig chase;
};

}  // namespace cinematictest
