#pragma once
// Parts of a car's effects built in code, for the effect components' tests
// and benchmarks (header-only, so the benchmarks share it): the shadow model
// file and brake-light actors.
//
//   ShadowModelFile()   group "car_shadow" -> group "inner" -> mesh "shadow"
//                       (a flat quad with one appearance)
//   BrakelightActor     BrakelightComponent, with a child "mesh" drawing a
//                       mesh of its own

#include <string>

#include <boost/make_shared.hpp>

#include "../../general/models/ModelFileBuilder.h"
#include "CarRig.h"
#include "microedition/m3g/Mesh.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "zarn/car/effects/BrakelightComponent.h"

namespace cartest {

inline std::string ShadowModelFile()
{
    modeltest::ModelFileBuilder file;
    const uint32_t vertices = file.FloatVertices({-1, 0, -1, 1, 0, -1, -1, 0, 1, 1, 0, 1});
    const uint32_t submesh = file.Submesh(file.Triangles({0, 1, 2, 2, 1, 3}), file.Appearance("shadow"));
    const uint32_t mesh = file.Mesh("shadow", vertices, {submesh});
    file.Group("car_shadow", {file.Group("inner", {mesh})});
    return file.Build();
}

// An actor drawing an empty mesh of its own.
inline ActorPtr MeshActor(const wchar_t* name)
{
    ActorPtr actor = NamedActor(name, Vectormath::Aos::Vector3(0.0f));
    actor->AddComponent(cs::component_ptr<cs::Component>(
        new cs::m3g::MeshComponent(midp::ReferenceCountedPointer<m3g::Mesh>(new m3g::Mesh()))));
    return actor;
}

inline ActorPtr BrakelightActor(const wchar_t* name, const Vectormath::Aos::Vector3& position, bool withMesh = true)
{
    ActorPtr actor = NamedActor(name, position);
    Add<zarn::car::BrakelightComponent>(actor);
    if (withMesh)
        actor->AddChild(MeshActor(L"mesh"));
    return actor;
}

}  // namespace cartest
