/*
 * Gives meshes a reflection by looking up a map with their normals, and turns that map as car and
 * camera move. The constructor prepares the meshes once: normals become the texture coordinates of
 * a second unit, and appearances are copied to hold the texture. After that Update touches only
 * the texture's transform, which all prepared submeshes share through the one m_Texture.
 * TransformHemisphereMap holds the arithmetic that turns a normal into a map position.
 */
#include "zarn/car/effects/HemisphereMapComponent.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/effects/CarEffectsLog.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;
using midp::ReferenceCountedPointer;
using Vectormath::Aos::Matrix4;

HemisphereMapComponent::HemisphereMapComponent() : rotateWithCar(true) {}

HemisphereMapComponent::HemisphereMapComponent(const MeshList& meshes,
                                               const ReferenceCountedPointer<m3g::Texture2D>& texture,
                                               const boost::shared_ptr<cameras::CameraControllerManager>& cameras)
    : rotateWithCar(true), m_Cameras(cameras)
{
    if (!texture)
        return;
    // Must be set before the loop, since InternalPrepareMesh hangs m_Texture on each submesh. It
    // is a duplicate because Update writes a transform into it, which would otherwise turn the map
    // for other users of the texture.
    m_Texture = ReferenceCountedPointer<m3g::Texture2D>(static_cast<m3g::Texture2D*>(texture->Duplicate()));
    for (size_t i = 0; i < meshes.size(); ++i) {
        // One odd mesh (a window without normals) should not cost the rest
        // of the car its reflection.
        if (meshes[i])
            InternalPrepareMesh(*meshes[i], static_cast<int>(i));
    }
}

HemisphereMapComponent::~HemisphereMapComponent() {}

const cs::ComponentType* HemisphereMapComponent::Type()
{
    return cs::DefineComponentType<HemisphereMapComponent>(L"HemisphereMapComponent", UpdateComponent::Type(),
                                                            nullptr, nullptr);
}

const cs::ComponentType* HemisphereMapComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> HemisphereMapComponent::Create()
{
    return cs::component_ptr<cs::Component>(new HemisphereMapComponent());
}

void HemisphereMapComponent::Deserialize(const cs::component_ptr<cs::Component>&, const qx::serialization::Object&,
                                         cs::SceneDeserializer&)
{
}

bool HemisphereMapComponent::InternalPrepareMesh(m3g::Mesh& mesh, int index)
{
    m3g::VertexBuffer* vertices = mesh.GetVertexBuffer();
    const m3g::VertexArray* normals = vertices ? vertices->GetNormals() : nullptr;
    QX_FAIL_COND_V(!normals || normals->GetComponentCount() != 3 ||
                       normals->GetComponentType() != m3g::VertexArray::kByte,
                   g_HemisphereMapWarn, false, "mesh " << index << " has no three-byte normals; it gets no map");
    // Coordinates already present in the unit are kept, so a vertex buffer shared by two meshes is
    // filled once, and a committed buffer that has them still passes.
    if (!vertices->GetTexCoords(kMapTextureUnit, nullptr)) {
        // A frozen buffer would take the call silently and draw the map
        // from no coordinates at all.
        QX_FAIL_COND_V(!vertices->IsEditable(), g_HemisphereMapWarn, false,
                       "mesh " << index << " has a committed vertex buffer; it gets no map");
        const float bias[3] = {0.0f, 0.0f, 0.0f};
        // The normals array itself serves as the coordinates, with no second array: a byte of 127
        // becomes 127 x 2 / 255, about 0.996. The shift to the middle of the map is left to the
        // texture matrix, hence the zero bias.
        vertices->SetTexCoords(kMapTextureUnit, const_cast<m3g::VertexArray*>(normals), kNormalScale, bias);
    }
    for (int s = 0; s < mesh.GetSubmeshCount(); ++s) {
        m3g::Submesh* submesh = mesh.GetSubmesh(s);
        const m3g::Appearance* appearance =
            submesh ? dynamic_cast<const m3g::Appearance*>(submesh->GetAppearance()) : nullptr;
        if (!appearance)
            continue;
        // An appearance may be shared with other meshes, so the map goes on a copy that replaces
        // it in this submesh only.
        ReferenceCountedPointer<m3g::Appearance> copy(static_cast<m3g::Appearance*>(appearance->Duplicate()));
        copy->SetTexture(kMapTextureUnit, m_Texture.get());
        submesh->SetAppearance(copy.get());
    }
    return true;
}

void HemisphereMapComponent::Update(const qx::Timestep& /*step*/)
{
    // The strong pointer is kept for the whole call, so the manager cannot go while its camera
    // matrix is being read.
    const boost::shared_ptr<cameras::CameraControllerManager> cameras = m_Cameras.lock();
    if (!cameras)
        return;
    cs::Actor* actor = GetActorPointer();
    cs::transforms::TransformComponent* transform = actor ? actor->GetTransformComponent() : nullptr;
    if (!m_Texture || !transform)
        return;
    const Matrix4& camera = cameras->GetCompositeTransform().GetLocalTransform();
    Matrix4 matrix = rotateWithCar ? transform->GetWorldTransform() : Matrix4::identity();
    TransformHemisphereMap(matrix, Vectormath::Aos::inverse(camera));
    m_Texture->SetTransformTo(matrix);
}

void HemisphereMapComponent::TransformHemisphereMap(Matrix4& matrix, const Matrix4& second)
{
    // Matrix4 indexes (column, row).
    Matrix4 m = matrix * second;
    // Halving the three direction columns brings a result of -1 to 1 down to -0.5 to 0.5. With an
    // identity product, normal (1, 0, 0) ends at s = 1, t = 0.5, and normal (0, 0, 1) at s = 0.5,
    // t = 1.
    for (int c = 0; c < 3; ++c)
        m.setCol(c, m.getCol(c) * 0.5f);
    for (int c = 0; c < 3; ++c) {
        // Row 2 must be copied before it is cleared: t comes from the product's third row, and its
        // second row, the vertical part, is dropped.
        m.setElem(c, 1, m.getElem(c, 2));
        m.setElem(c, 2, 0.0f);
    }
    // The product's translation is overwritten, so the positions of car and camera have no effect
    // on the lookup, only their directions; 0.5 moves the centre to the middle of the map.
    m.setElem(3, 2, 0.0f);
    m.setElem(3, 0, 0.5f);
    m.setElem(3, 1, 0.5f);
    matrix = m;
}

}  // namespace car
}  // namespace zarn
