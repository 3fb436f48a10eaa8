#pragma once
// The scene node that draws geometry: one vertex buffer shared by a list of
// submeshes, each an index buffer with an appearance, plus a tint and a
// switch for vertices already in world space. The renderer draws the draw
// cache, in which submeshes sharing one appearance are joined into one index
// buffer wherever their buffers can be joined.

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/array.h"
#include "microedition/m3g/MeshExtensions.h"
#include "microedition/m3g/Node.h"
#include "qx/OrvoSTL.h"

namespace m3g {

class Appearance;
class AppearanceBase;
class IndexBuffer;
class Submesh;
class VertexBuffer;

class Mesh : public Node {
public:
    struct DrawCacheNode {
        midp::ReferenceCountedPointer<AppearanceBase> appearance;
        midp::ReferenceCountedPointer<IndexBuffer> indexBuffer;
    };

    Mesh();
    Mesh(VertexBuffer* vertices, IndexBuffer* indices, Appearance* appearance);
    // One submesh per index buffer; submesh i takes appearance i where the
    // appearance array has one.
    Mesh(VertexBuffer* vertices, midp::array<IndexBuffer*>& indices, midp::array<Appearance*>& appearances);
    // submeshCount empty submeshes; the second argument is not used.
    Mesh(int submeshCount, int unused);
    ~Mesh() override;

    void SetVertexBuffer(VertexBuffer* vertices);
    VertexBuffer* GetVertexBuffer() const { return m_VertexBuffer; }

    int GetSubmeshCount() const { return static_cast<int>(m_Submeshes.size()); }
    // Grows with new empty submeshes owned by this mesh, or releases those
    // past count.
    void SetSubmeshCount(int count);
    // Replaces submesh i, which becomes owned by this mesh. A null submesh
    // or an index outside the list is refused with a log line.
    bool SetSubmesh(int index, const midp::ReferenceCountedPointer<Submesh>& submesh);
    // Null for an index outside the list.
    Submesh* GetSubmesh(int index) const;
    IndexBuffer* GetIndexBuffer(int index) const;
    AppearanceBase* GetAppearance(int index) const;
    // Forward to submesh i; an index outside the list is refused with a log
    // line.
    void SetIndexBuffer(int index, IndexBuffer* indices);
    void SetAppearance(int index, Appearance* appearance);
    void SetAppearanceBase(int index, AppearanceBase* appearance);

    // The tint; a NaN or an infinity in any channel is refused with a log
    // line and the old tint stays.
    void SetColor(float r, float g, float b, float a);
    // ARGB of the tint, each channel the integer part of channel x 255;
    // channels outside 0 to 1 are not clamped and spill into their
    // neighbours, as the tuned data expects.
    int GetColor() const;
    const MeshExtensions& GetExtensions() const { return m_Extensions; }

    virtual bool GetUseWorldSpaceTransform() const { return m_UseWorldSpaceTransform; }
    virtual void SetUseWorldSpaceTransform(bool use) { m_UseWorldSpaceTransform = use; }
    // Rebuilds the draw cache when it is out of date, then counts it.
    virtual int GetDrawCount() const;
    // Draw i of the cache as last rebuilt; false (outputs untouched) for an
    // index outside it.
    virtual bool GetDrawInformation(int index, IndexBuffer*& indices, AppearanceBase*& appearance) const;

    void RebuildDrawCache() const;
    void InvalidateDrawCache() { m_DrawCacheDirty = true; }
    bool IsDrawCacheDirty() const { return m_DrawCacheDirty; }

    Object3D* NewInstance() const override { return new Mesh(); }
    void UpdateAnimationProperty(int property, const float* values) override;
    void UpdateAnimationProperty(int property, const midp::array<int>& values) override;
    void DuplicateTo(Object3D* copy, DuplicateContext* context) const override;
    void FindReferences(Object3DFinder& finder) const override;
    int AnimateReferences(int time) const override;
    int GetReferences(midp::array<Object3D*>& references) const override;
    int GetM3GUniqueClassID() const override { return kClassMesh; }

private:
    bool InternalCheckIndex(int index, const char* what) const;

    MeshExtensions m_Extensions;
    mutable bool m_DrawCacheDirty;
    mutable orvostl::vector<DrawCacheNode> m_DrawCache;
    VertexBuffer* m_VertexBuffer;
    orvostl::vector<Submesh*> m_Submeshes;
    bool m_UseWorldSpaceTransform;
};

}  // namespace m3g
