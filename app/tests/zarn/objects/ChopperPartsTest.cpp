// The helicopter's prefab parts: the searchlight, switched and aimed, and
// the two rotors, which follow their clip.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ChopperRig.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/componentsold/AssetCollection.h"
#include "qx/componentsold/m3g/GroupComponent.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/serialization/Database.h"
#include "support/M3GBuilder.h"
#include "zarn/objects/ChopperComponent.h"

namespace zarn {
namespace objects {
namespace {

using choppertest::ActorWithTransform;
using choppertest::ChopperRig;
using choppertest::kPi;
using choppertest::Quat;
using choppertest::Vector3;
using qx::testsupport::M3GBuilder;
using qx::testsupport::M3GRecord;
namespace cs = qx::componentsold;
// Builds a helicopter actor with small hand-made part actors under it, adds it to the rig's scene
// and checks what ChopperComponent does to those parts. A model file assembled in memory gives
// both rotors the same clip, and a second copy of that clip, worked out in the test, supplies the
// expected rotations. The fixture keeps pointers to the searchlight and rotor meshes while the
// prefab is built, so a test builds the prefab first, adds the helicopter, sets the drivers,
// resets, and then steps time with Update.
typedef midp::ReferenceCountedPointer<::m3g::Mesh> MeshPtr;

// Object type numbers of the M3G file format, given to Add with the record each one describes.
enum : uint8_t {
    kController = 1,
    kTrack = 2,
    kGroup = 9,
    kKeyframes = 19,
};
constexpr uint32_t kOrientation = 268;

// A model whose group "rotor" has a clip that turns it half a turn about Y every second,
// looping over two seconds.
std::string RotorFile()
{
    // Records go in from the bottom up, because Add returns the index that a later record's Ref
    // needs: keys and controller, then the track, then the group carrying it, then the model.
    M3GBuilder file;
    M3GRecord turn;
    turn.Object3D().U8(177).U8(193).U8(0).I32(2000).I32(0).I32(2).I32(4).I32(3);
    // The last key is the identity rotation with its sign flipped. Blending from (0, 1, 0, 0)
    // towards w = -1 carries the turn on through 270 degrees at 1500 ms; towards w = +1 it would
    // swing back through 90.
    turn.I32(0).Floats({0, 0, 0, 1}).I32(1000).Floats({0, 1, 0, 0}).I32(2000).Floats({0, 0, 0, -1});
    const uint32_t sequence = file.Add(kKeyframes, turn);
    const uint32_t controller =
        file.Add(kController, M3GRecord().Object3D().Floats({1.0f, 1.0f}).I32(0).I32(0).F32(0.0f).I32(0));
    const uint32_t track = file.Add(kTrack, M3GRecord().Object3D().Ref(sequence).Ref(controller).I32(kOrientation));
    M3GRecord group;
    group.Object3D(0, {track}, {M3GRecord::Name("rotor")}).NoTransform().NodeFields().U32(0);
    const uint32_t rotor = file.Add(kGroup, group);
    M3GRecord model;
    model.Object3D(0, {}, {M3GRecord::Name("model")}).NoTransform().NodeFields().U32(1).Ref(rotor);
    file.Add(kGroup, model);
    return file.Build();
}

// The clip's orientation at t ms: its keys blended linearly and normalised.
Quat ClipAt(int t)
{
    const Quat keys[] = {Quat(0, 0, 0, 1), Quat(0, 1, 0, 0), Quat(0, 0, 0, -1)};
    // Wrapping keeps first at 0 or 1, so first + 1 stays inside the three keys. For t = 2250 this
    // leaves 250, so u is 0.25 and the blend (0, 0.25, 0, 0.75) normalises to about (0, 0.316, 0,
    // 0.949). A negative t is not handled.
    t %= 2000;
    const int first = t / 1000;
    const float u = static_cast<float>(t % 1000) / 1000.0f;
    return Vectormath::Aos::normalize(keys[first] * (1.0f - u) + keys[first + 1] * u);
}

MeshPtr MeshWithAppearances(int count)
{
    // Each submesh gets an appearance of its own, created without setting a fog, so the tests can
    // tell whether the helicopter gave one to every submesh.
    midp::array<::m3g::IndexBuffer*> indices(count);
    midp::array<::m3g::Appearance*> appearances(count);
    for (int i = 0; i < count; ++i) {
        indices[i] = new ::m3g::IndexBuffer(::m3g::IndexBuffer::kTriangles, 1, 0);
        appearances[i] = new ::m3g::Appearance();
    }
    return MeshPtr(new ::m3g::Mesh(new ::m3g::VertexBuffer(), indices, appearances));
}

boost::shared_ptr<cs::Actor> MeshActor(const wchar_t* name, const MeshPtr& mesh)
{
    const boost::shared_ptr<cs::Actor> actor = ActorWithTransform(name);
    actor->AddComponent(cs::component_ptr<cs::Component>(new cs::m3g::MeshComponent(mesh)));
    return actor;
}

class ChopperParts : public ChopperRig {
protected:
    void SetUp() override
    {
        // The base set-up runs first, and the model must be in m_Files before Prefab loads a rotor
        // group from it.
        ChopperRig::SetUp();
        m_Files->AddFile(L"/rotor.m3g", RotorFile());
    }

    // "chopper" with the searchlight under "MESH_searchlight_add" and,
    // when asked, the two animated rotor groups with their meshes.
    boost::shared_ptr<cs::Actor> Prefab(bool rotors)
    {
        const boost::shared_ptr<cs::Actor> root = ActorWithTransform(L"chopper");
        const boost::shared_ptr<cs::Actor> light = ActorWithTransform(L"MESH_searchlight_add");
        searchlightMesh = MeshWithAppearances(2);
        searchlight = MeshActor(L"mesh", searchlightMesh);
        // The actors above the mesh sit at their origins, so this is also the light's offset from
        // the helicopter. The aiming test checks that it survives.
        searchlight->GetTransformComponent()->SetLocalPosition(Vector3(0.0f, -1.0f, 2.0f));
        light->AddChild(searchlight);
        root->AddChild(light);
        if (!rotors)
            return root;
        for (const wchar_t* name : {L"MESH_main_rotor", L"MESH_rear_rotor"}) {
            const boost::shared_ptr<cs::Actor> rotor = ActorWithTransform(name);
            cs::m3g::GroupComponent* group = new cs::m3g::GroupComponent();
            // The rotor actor's component pointer takes hold of the group here; the raw pointer
            // serves only for loading it.
            rotor->AddComponent(cs::component_ptr<cs::Component>(group));
            qx::serialization::Object record = m_Database.CreateObject();
            record.Set(L"GroupName", qx::String(L"rotor"));
            record.Set(L"FileName", qx::String(L"rotor.m3g"));
            group->LoadGroup(m_Assets, record);
            EXPECT_TRUE(group->GetGroup());
            const boost::shared_ptr<cs::Actor> mesh = MeshActor(L"mesh", MeshWithAppearances(1));
            rotor->AddChild(mesh);
            // The meshes are kept, not the group actors, because the rotor test reads the clip's
            // rotation from the mesh transforms.
            rotorMeshes.push_back(mesh);
            root->AddChild(rotor);
        }
        return root;
    }

    qx::serialization::Database m_Database;
    cs::AssetCollection m_Assets{m_Cache};
    MeshPtr searchlightMesh;
    boost::shared_ptr<cs::Actor> searchlight;
    std::vector<boost::shared_ptr<cs::Actor>> rotorMeshes;
};

TEST_F(ChopperParts, SearchlightOffIsDisabledWithAZeroDensityFogOnEveryAppearance)
{
    // Nothing calls Update here, so the light must already be off once AddChopper returns.
    AddChopper(true, {Prefab(false)}, false);
    EXPECT_FALSE(searchlight->IsEnabled());
    ASSERT_EQ(2, searchlightMesh->GetSubmeshCount());
    for (int i = 0; i < 2; ++i) {
        const ::m3g::Appearance* appearance = dynamic_cast<::m3g::Appearance*>(searchlightMesh->GetAppearance(i));
        ASSERT_TRUE(appearance);
        const ::m3g::Fog* fog = appearance->GetFog();
        ASSERT_TRUE(fog) << "submesh " << i;
        EXPECT_FLOAT_EQ(0.0f, fog->GetDensity());
        EXPECT_EQ(-1, fog->GetMode());
    }
}

TEST_F(ChopperParts, SearchlightOnStaysEnabledUnfoggedAndLooksAtTheTarget)
{
    Place(cop, 100.0f, 0.0f);
    Place(target, 130.0f, -3.0f);
    ChopperComponent& c = AddChopper(true, {Prefab(false)}, true);
    EXPECT_TRUE(searchlight->IsEnabled());
    EXPECT_FALSE(dynamic_cast<::m3g::Appearance*>(searchlightMesh->GetAppearance(0))->GetFog());
    c.SetCopDriver(cop);
    c.SetTargetDriver(target);
    // The reset comes after both drivers are set and before the first step.
    c.ResetChopper();
    c.Update(33);
    for (int frame = 0; frame < 40; ++frame)
        c.Update(33);

    // The look-at frame's Z points away from what it looks at.
    const Vector3 from = chopperActor->GetTransformComponent()->GetWorldPosition();
    const Vector3 aim = target->GetActor()->GetTransformComponent()->GetWorldPosition();
    const Vector3 away = Vectormath::Aos::normalize(from - aim);
    const Vector3 z = searchlight->GetTransformComponent()->GetLocalTransform().getCol(2).getXYZ();
    // The light's Z axis is in the helicopter's frame, so the helicopter's rotation brings it into
    // world space to compare with away. The helicopter is a root actor, which makes its local
    // rotation its world one.
    const Vector3 world = Vectormath::Aos::rotate(chopperActor->GetTransformComponent()->GetLocalRotation(), z);
    // Both vectors have unit length, so the tolerance allows an error of roughly 0.8 degrees.
    EXPECT_NEAR(1.0f, Vectormath::Aos::dot(away, world), 1e-4f);
    // Its place below the helicopter stays.
    const Vector3 at = searchlight->GetTransformComponent()->GetLocalTransform().getTranslation();
    EXPECT_FLOAT_EQ(-1.0f, at.getY());
    EXPECT_FLOAT_EQ(2.0f, at.getZ());
}

TEST_F(ChopperParts, RotorsFollowTheirClipAtTheRotorTime)
{
    Place(cop, 100.0f, 0.0f);
    ChopperComponent& parts = AddChopper(true, {Prefab(true)});
    parts.SetCopDriver(cop);
    parts.ResetChopper();
    // 250 ms, then 500 ms more, then 1500 ms more: past the loop, at 250
    // again.
    for (const int32_t step : {250, 500, 1500}) {
        parts.Update(step);
        // Adding a half before the cast rounds to the nearest millisecond, so a float time just
        // under 0.75 s still gives 750.
        const Quat expected = ClipAt(static_cast<int>(parts.GetRotorTime() * 1000.0f + 0.5f));
        for (const boost::shared_ptr<cs::Actor>& mesh : rotorMeshes) {
            const Quat q = mesh->GetTransformComponent()->GetLocalRotation();
            // A quaternion and its negative are the same rotation, so the sign of the dot product
            // is dropped.
            EXPECT_NEAR(1.0f, std::fabs(Vectormath::Aos::dot(q, expected)), 1e-5f)
                << "at " << parts.GetRotorTime() << " s: (" << q.getX() << ", " << q.getY() << ", " << q.getZ()
                << ", " << q.getW() << ")";
        }
    }
    // The rotor time is the plain sum of the steps and does not wrap with the two-second clip.
    EXPECT_FLOAT_EQ(2.25f, parts.GetRotorTime());
}

TEST_F(ChopperParts, MissingPartsStayInert)
{
    // No searchlight, no rotors: the flight goes on.
    ChopperComponent& c = AddChopper(true, {ActorWithTransform(L"chopper")}, true);
    Place(cop, 100.0f, 0.0f);
    c.SetCopDriver(cop);
    c.ResetChopper();
    for (int frame = 0; frame < 10; ++frame)
        c.Update(33);
    // The cop stands still at 100, so the helicopter must stay within a metre of it along the
    // path.
    EXPECT_NEAR(100.0f, c.GetTrackPosition()->pathCoordinate.distance, 1.0f);
    // Ten steps of 33 ms: the rotor time advances even with no rotor to turn.
    EXPECT_FLOAT_EQ(0.33f, c.GetRotorTime());
}

}  // namespace
}  // namespace objects
}  // namespace zarn
