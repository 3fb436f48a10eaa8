#pragma once
// Small meshes and car trees built in code for the car loader's tests and
// benchmarks. Header-only, so that the benchmarks (which compile no test
// sources) can share it.
//
// MeshBuilder writes each attribute the way a model file may store it:
// positions as floats, shorts or bytes under a scale and bias, normals as
// bytes, optional colours, submesh 0 an explicit triangle list.
// CarTree builds the actor layout the loader finds meshes by:
//   root (Transform, RaycastCar)
//     Chassis
//       MESH_metal/mesh, MESH_windows/mesh, ...   (a MeshComponent on "mesh")
//     Bonnet/mesh

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/array.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "vectormath/Vectormath.h"

namespace cartest {

using MeshPtr = midp::ReferenceCountedPointer<::m3g::Mesh>;

struct MeshBuilder {
    // Model-unit values, 3 per vertex.
    std::vector<float> positions;
    // Model-unit values, 2 per vertex; empty: no unit 0.
    std::vector<float> texCoords;
    // 3 per vertex; empty: no normals.
    std::vector<signed char> normals;
    // 4 per vertex; empty: no colours.
    std::vector<signed char> colours;
    std::vector<int> indices;
    // How positions and unit-0 coordinates are stored: kFloat, kShort or
    // kByte under storeScale and storeBias (stored value = (v - bias) / scale).
    int storeType = ::m3g::VertexArray::kShort;
    float storeScale = 0.01f;
    float storeBias[3] = {0.5f, -0.25f, 1.0f};
    int submeshes = 1;
    bool unitOne = false;

    // count vertices on a row: vertex i at (x0 + i, i % 3, -i) with
    // coordinates (i / 10, 1 - i / 10), normal (0, 127, 0) and triangles
    // (i, i + 1, i + 2) for every i below count - 2.
    static MeshBuilder Strip(int count, float x0 = 0.0f)
    {
        MeshBuilder b;
        for (int i = 0; i < count; ++i) {
            b.positions.insert(b.positions.end(), {x0 + static_cast<float>(i), static_cast<float>(i % 3),
                                                   -static_cast<float>(i)});
            b.texCoords.insert(b.texCoords.end(), {static_cast<float>(i) / 10.0f, 1.0f - static_cast<float>(i) / 10.0f});
            b.normals.insert(b.normals.end(), {0, 127, 0});
        }
        for (int i = 0; i + 2 < count; ++i)
            b.indices.insert(b.indices.end(), {i, i + 1, i + 2});
        return b;
    }

    MeshBuilder& WithColour(signed char r, signed char g, signed char b, signed char a)
    {
        colours.clear();
        for (size_t i = 0; i < positions.size() / 3; ++i)
            colours.insert(colours.end(), {r, g, b, a});
        return *this;
    }

    int VertexCount() const { return static_cast<int>(positions.size() / 3); }

    ::m3g::VertexArray* StoredArray(const std::vector<float>& values, int components) const
    {
        const int count = static_cast<int>(values.size()) / components;
        auto* array = new ::m3g::VertexArray(count, components, storeType);
        std::vector<float> stored(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            stored[i] = (values[i] - storeBias[i % components]) / storeScale;
        if (storeType == ::m3g::VertexArray::kFloat) {
            array->Set(0, count, stored.data());
        } else if (storeType == ::m3g::VertexArray::kShort) {
            std::vector<short> s(stored.size());
            for (size_t i = 0; i < stored.size(); ++i)
                s[i] = static_cast<short>(std::lround(stored[i]));
            array->Set(0, count, s.data());
        } else {
            std::vector<signed char> s(stored.size());
            for (size_t i = 0; i < stored.size(); ++i)
                s[i] = static_cast<signed char>(std::lround(stored[i]));
            array->Set(0, count, s.data());
        }
        return array;
    }

    MeshPtr Build() const
    {
        const int count = VertexCount();
        midp::ReferenceCountedPointer<::m3g::VertexBuffer> vertices(new ::m3g::VertexBuffer());
        midp::ReferenceCountedPointer<::m3g::VertexArray> p(StoredArray(positions, 3));
        vertices->SetPositions(p.get(), storeScale, storeBias);
        if (!texCoords.empty()) {
            midp::ReferenceCountedPointer<::m3g::VertexArray> t(StoredArray(texCoords, 2));
            vertices->SetTexCoords(0, t.get(), storeScale, storeBias);
        }
        if (!normals.empty()) {
            midp::ReferenceCountedPointer<::m3g::VertexArray> n(new ::m3g::VertexArray(count, 3, ::m3g::VertexArray::kByte));
            n->Set(0, count, normals.data());
            vertices->SetNormals(n.get());
        }
        if (!colours.empty()) {
            midp::ReferenceCountedPointer<::m3g::VertexArray> c(new ::m3g::VertexArray(count, 4, ::m3g::VertexArray::kByte));
            c->Set(0, count, colours.data());
            vertices->SetColors(c.get());
        }
        if (unitOne) {
            midp::ReferenceCountedPointer<::m3g::VertexArray> u(new ::m3g::VertexArray(count, 2, ::m3g::VertexArray::kFloat));
            vertices->SetTexCoords(1, u.get(), 1.0f, nullptr);
        }
        MeshPtr mesh(new ::m3g::Mesh(submeshes, 0));
        mesh->SetVertexBuffer(vertices.get());
        for (int s = 0; s < submeshes; ++s) {
            midp::array<int> list(static_cast<int32_t>(indices.size()));
            for (size_t i = 0; i < indices.size(); ++i)
                list[static_cast<int32_t>(i)] = indices[i];
            midp::ReferenceCountedPointer<::m3g::IndexBuffer> ib(
                new ::m3g::IndexBuffer(::m3g::IndexBuffer::kTriangles, static_cast<int>(indices.size() / 3), list));
            mesh->SetIndexBuffer(s, ib.get());
            midp::ReferenceCountedPointer<::m3g::Appearance> appearance(new ::m3g::Appearance());
            mesh->SetAppearance(s, appearance.get());
        }
        return mesh;
    }
};

// Model-unit values of a mesh's positions (3 per vertex).
inline std::vector<float> DecodedPositions(const ::m3g::Mesh& mesh)
{
    float record[4];
    const ::m3g::VertexArray* positions = mesh.GetVertexBuffer()->GetPositions(record);
    const int count = positions->GetVertexCount();
    std::vector<float> values(static_cast<size_t>(count) * 3);
    positions->Get(0, count, values.data());
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = record[0] * values[i] + record[1 + i % 3];
    return values;
}

inline std::vector<int> IndicesOf(const ::m3g::IndexBuffer* indices)
{
    std::vector<int> out;
    const midp::array<unsigned short>& values = indices->GetIndexArray();
    for (int i = 0; i < values.length(); ++i)
        out.push_back(values[i]);
    return out;
}

inline std::vector<signed char> BytesOf(const ::m3g::VertexArray* array)
{
    std::vector<signed char> out(static_cast<size_t>(array->GetVertexCount()) * array->GetComponentCount());
    if (!out.empty())
        array->Get(0, array->GetVertexCount(), out.data());
    return out;
}

namespace cs = qx::componentsold;
using CarActorPtr = boost::shared_ptr<cs::Actor>;

// An actor with a transform at position.
inline CarActorPtr TransformedActor(const wchar_t* name, const Vectormath::Aos::Vector3& position = Vectormath::Aos::Vector3(0.0f))
{
    CarActorPtr actor = boost::make_shared<cs::Actor>(name);
    actor->AddComponent(cs::transforms::TransformComponent::Create());
    actor->GetTransformComponent()->SetLocalPosition(position);
    return actor;
}

// The actor at each "/"-separated name below parent, made where missing.
inline CarActorPtr EnsurePath(const CarActorPtr& parent, const std::wstring& path)
{
    CarActorPtr at = parent;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find(L'/', start);
        const std::wstring name = path.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start);
        CarActorPtr child = at->FindChild(qx::String(name.c_str()));
        if (!child) {
            child = TransformedActor(name.c_str());
            at->AddChild(child);
        }
        at = child;
        if (slash == std::wstring::npos)
            return at;
        start = slash + 1;
    }
}

// Puts mesh on a "mesh" actor at path (which ends in "/mesh") below root;
// a null mesh gives a mesh component without a mesh.
inline CarActorPtr PlaceMesh(const CarActorPtr& root, const std::wstring& path, const MeshPtr& mesh)
{
    const CarActorPtr actor = EnsurePath(root, path);
    actor->AddComponent(cs::component_ptr<cs::Component>(new cs::m3g::MeshComponent(mesh)));
    return actor;
}

}  // namespace cartest
