#pragma once
// One part of a mesh: an index buffer into the mesh's vertex buffer drawn
// with one appearance. The model files store it as an object of its own.

#include "microedition/m3g/Object3D.h"

namespace m3g {

class AppearanceBase;
class IndexBuffer;
class Mesh;

class Submesh : public Object3D {
public:
    Submesh();
    ~Submesh() override;

    // Counted; the owner's draw cache is rebuilt before its next draw.
    void SetIndexBuffer(IndexBuffer* indexBuffer);
    void SetAppearance(AppearanceBase* appearance);
    IndexBuffer* GetIndexBuffer() const { return m_IndexBuffer; }
    AppearanceBase* GetAppearance() const { return m_Appearance; }

    // A disabled submesh is left out of the owner's draws.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_Enabled; }

    // The mesh whose list holds this submesh (the last one to take it); a
    // plain back pointer set by that mesh.
    void SetOwner(Mesh* owner) { m_Owner = owner; }
    Mesh* GetOwner() const { return m_Owner; }

    Object3D* NewInstance() const override { return new Submesh(); }
    void UpdateAnimationProperty(int property, const float* values) override;
    void UpdateAnimationProperty(int property, const midp::array<int>& values) override;
    void DuplicateTo(Object3D* copy, DuplicateContext* context) const override;
    void FindReferences(Object3DFinder& finder) const override;
    int AnimateReferences(int time) const override;
    int GetReferences(midp::array<Object3D*>& references) const override;
    int GetM3GUniqueClassID() const override { return kClassSubmesh; }

private:
    void InternalDirtyOwner();

    AppearanceBase* m_Appearance;
    IndexBuffer* m_IndexBuffer;
    Mesh* m_Owner;
    bool m_Enabled;
};

}  // namespace m3g
