#pragma once
// The car effects' model files, built from the format tables: a one-mesh
// model (group "fx" holding the mesh "fx_mesh") and its clip table beside
// it, with the three effect clips and their end triggers:
//
//   "ACTIVATE"    frames 0 to 10 (0 to 400 ms)   "EndActivate" at 10
//   "ACTIVE"      frames 10 to 20, not looping   "EndLoop" at 20
//   "DEACTIVATE"  frames 20 to 30                "EndDeactivate" at 30
//
// and a fixture that mounts them in memory at "/", makes the models load
// through an object cache of its own and hands the scenes it loads a
// recording effect stage (a world of its own, the camera-space effects
// handed over) through their host.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "../track/SimulationHostDouble.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/World.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/GLRendererTarget.h"
#include "support/MemoryFileSystem.h"
#include "support/SceneFileBuilder.h"
#include "vectormath/Vectormath.h"
#include "zarn/car/effects/CarEffectStage.h"

namespace cartest {

struct EffectClip {
    std::string id;
    uint16_t startFrame;
    uint16_t endFrame;
    bool loop;
    std::vector<std::pair<std::string, uint16_t>> triggers;
};

// Frames run at 25 per second: 40 ms each.
constexpr float kEffectFrameMs = 40.0f;

std::vector<EffectClip> StandardEffectClips();
// A clip or trigger name as narrow text, for messages and comparisons.
std::string Ascii(const qx::String& text);
// An actor with an animated flame mesh: the nitro flame model, with its
// clip table when clips is set.
support::ActorRecord FlameActor(const std::string& name, bool clips);
// A 64 x 64 headless target whose camera is the identity: the picture spans
// x and y from -1 to 1. Null without a GL context.
std::unique_ptr<support::GLRendererTarget> IdentityCameraTarget();
// Clears the target to black and draws the world alone through it.
void DrawWorld(support::GLRendererTarget& target, m3g::World* world);
// The translation of a node's own transform.
Vectormath::Aos::Vector3 NodeTranslation(const m3g::Node& node);
std::string EffectModelFile();
std::string EffectClipTable(const std::vector<EffectClip>& clips);

class RecordingEffectStage : public zarn::car::ICarEffectStage {
public:
    RecordingEffectStage() : world(new m3g::World()) {}
    m3g::World* GetRaceWorld() override { return hasWorld ? world.get() : nullptr; }
    void AddCameraSpaceEffect(const boost::shared_ptr<zarn::cameras::CameraSpaceEffect>& effect) override
    {
        cameraSpaceEffects.push_back(effect);
    }

    midp::ReferenceCountedPointer<m3g::World> world;
    bool hasWorld = true;
    std::vector<boost::shared_ptr<zarn::cameras::CameraSpaceEffect>> cameraSpaceEffects;
};

class CarEffectTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The model at path (".m3g") and its clip table (".bin").
    void AddEffectModel(const qx::String& path, const std::vector<EffectClip>& clips = StandardEffectClips());
    // Registers the types by name, as start-up does, then loads the actors
    // as a scene file; false when it does not load.
    bool LoadScene(std::initializer_list<const qx::componentsold::ComponentType*> types,
                   const std::vector<support::ActorRecord>& actors);
    // The scene of one actor "car" with a NitroComponent whose
    // "NitroMeshArray" names the paths, and the child actors.
    bool LoadNitroCar(const std::vector<std::string>& paths, const std::vector<support::ActorRecord>& children);
    // Makes the actor (a car built in code) a root of a scene of the
    // fixture's host, as a loaded car is.
    void PutInHostedScene(const boost::shared_ptr<qx::componentsold::Actor>& actor);
    // The component of class T on the actor at the absolute path, or null.
    bool LoadSceneFile(std::initializer_list<const qx::componentsold::ComponentType*> types, const std::string& bytes);
    template <class T>
    T* Find(const qx::String& path)
    {
        if (!m_Deserializer)
            return nullptr;
        return qx::componentsold::component_ptr_cast<T>(m_Deserializer->FindComponent(path, T::Type())).get();
    }

    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    qx::m3g::ObjectCache m_Cache;
    RecordingEffectStage m_Stage;
    // The loaded scene's host (of the weakest tier and no race scene, as no
    // host), which hands the effects m_Stage.
    boost::shared_ptr<tracktest::SimulationHostDouble> m_Host;
    std::unique_ptr<qx::componentsold::SceneDeserializer> m_Deserializer;
    boost::shared_ptr<qx::componentsold::Scene> m_Scene;
    // The scene of the actors built in code (PutInHostedScene).
    boost::shared_ptr<qx::componentsold::Scene> m_HostedScene;
};

}  // namespace cartest
