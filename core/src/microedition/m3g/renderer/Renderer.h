#pragma once
// The abstract renderer everything 3D draws through. It flattens a scene into
// one record per submesh draw, sorts them by layer and render state so that
// the back end's state caching works, and hands each draw to the back end's
// pure operations. With draw merging switched on (a debug-menu item, off by
// default) runs of small textured draws that share their state are gathered
// into one world-space vertex buffer and drawn with one call
// (RendererMerge.cpp). It also keeps the camera set-up and the screen
// orientation. Used on the thread that owns the GL context only.
//
// It knows meshes, world matrices and camera matrices, never what owns them:
// a drawable kind of another library (component scenes, and whatever comes
// after them) lists its meshes through AddToRenderNodeList and places the
// camera with the matrix form of SetCamera, so that this library links
// nothing above the 3D object model.

#include <cstddef>
#include <cstdint>

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include "microedition/Object.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/MeshExtensions.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/renderer/SortedRenderNode.h"
#include "qx/OrvoSTL.h"
#include "qx/debug/DebugHUDValueInt.h"
#include "qx/m3g/VBO.h"
#include "vectormath/Matrix4.h"

namespace qx {
class Orientation;
namespace debug {
class LineGraphics;
}  // namespace debug
namespace m3g {
class IFrameBuffer;
class IRenderBuffer;
}  // namespace m3g
}  // namespace qx

namespace m3g {

class Appearance;
class Background;
class Camera;
class Fog;
class Image2DPlatformData;
class IndexBuffer;
class Node;
class Texture2D;
class VertexArray;
class VertexBuffer;
class World;

using RenderNodeList = orvostl::vector<SortedRenderNode>;
using MergeIndexList = orvostl::vector<short>;

class Renderer : public midp::Object {
public:
    // Degrees to radians in single precision, as the orientation uses it.
    static constexpr float kDegreesToRadians = 0.017453294f;
    // Merging is a development switch; the limit is the largest primitive
    // count a draw may have to be merged.
    static constexpr int kDefaultMergePrimitiveLimit = 16;
    static constexpr int kMinMergePrimitiveLimit = 1;
    static constexpr int kMaxMergePrimitiveLimit = 128;
    // Merged indices are unsigned 16-bit: a run never holds more vertices.
    static constexpr size_t kMaxMergedVertices = 65536;
    // The scope mask that lets every mesh through: a null camera's.
    static constexpr int32_t kAllScopes = -1;

    Renderer();
    ~Renderer() override;

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Takes effect at the next SetCamera.
    virtual void SetOrientation(const boost::shared_ptr<qx::Orientation>& orientation);
    virtual boost::shared_ptr<qx::Orientation> GetOrientation() const { return m_Orientation; }

    virtual void SetProjectionAndViewTransform(const Vectormath::Aos::Matrix4& projection,
                                               const Vectormath::Aos::Matrix4& view) = 0;
    virtual void PushModelTransform(const Vectormath::Aos::Matrix4& matrix) = 0;
    virtual void PopModelTransform() = 0;
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void GetViewport(int& x, int& y, int& width, int& height) = 0;
    virtual void Clear(const Background* background) = 0;
    virtual void Bind(const boost::shared_ptr<qx::m3g::IFrameBuffer>& frameBuffer) = 0;
    virtual void Release() = 0;
    virtual boost::shared_ptr<qx::m3g::IFrameBuffer> GetFrameBuffer() const = 0;

    // A null camera: identity projection, every scope. A null transform: the
    // camera sits at the world origin.
    virtual void SetCamera(Camera* camera, const Transform* cameraToWorld);
    // A camera placed by its owner: the projection, the camera-to-world
    // matrix and its inverse, the view, as the node form keeps them, and the
    // scope mask the owner's camera gives. The current node camera is
    // released: GetCamera answers null until a node camera is set again.
    virtual void SetCamera(const Vectormath::Aos::Matrix4& projection, const Vectormath::Aos::Matrix4& cameraToWorld,
                           const Vectormath::Aos::Matrix4& view, int32_t scope);
    // The current camera; writes the camera-to-world matrix when asked.
    virtual Camera* GetCamera(Transform* cameraToWorld) const;

    virtual void SetFog(const midp::ReferenceCountedPointer<Fog>& fog) = 0;

    // Appends a world's draws to a caller's list without drawing.
    virtual void CompileRenderableNodeList(const World* world, RenderNodeList& list);
    // Appends the draws of one mesh, each placed by the world matrix, which
    // must outlive the list (the records borrow it). A null matrix draws the
    // mesh under the current model matrix, as a world-space mesh is drawn.
    void AddToRenderNodeList(RenderNodeList& list, const Mesh* mesh, const Vectormath::Aos::Matrix4* world);
    // The renderer's own list, kept so that its storage serves frame after
    // frame. A pass of another library empties it, appends its draws, hands
    // it to Render(list) and empties it again, as the node forms below do.
    RenderNodeList& GetRenderNodeList() { return m_RenderList; }
    // Sorts the list and draws it; the list is not emptied.
    virtual void Render(RenderNodeList& list);
    // Active camera, clear with the background, every mesh. A world whose
    // active camera is missing or not in it draws and clears nothing.
    virtual void Render(const World* world);
    // A subtree with the current camera; the transform places the node's
    // children.
    virtual void Render(const Node* node, const Transform* parent);

    virtual void Render(const VertexBuffer* vertices, const IndexBuffer* indices, const AppearanceBase* appearance,
                        float alpha, const MeshExtensions* extensions) = 0;
    virtual void Render(const VertexBuffer* vertices, const VertexArray* skinIndices, const VertexArray* skinWeights,
                        const orvostl::vector<Transform>& bones, const IndexBuffer* indices,
                        const AppearanceBase* appearance, float alpha, const MeshExtensions* extensions) = 0;
    // One run of merged draws: the index list as an indexed triangle list of
    // unsigned 16-bit indices over the world-space vertices, under the view
    // matrix alone, with the appearance of the run's first draw. Clears the
    // buffer's changed flag.
    virtual void RenderVBO(qx::m3g::VBO& vertices, const MergeIndexList& indices, const Appearance* appearance) = 0;

    // The back end forgets its cached GL state.
    virtual void ClearAppearanceCache() {}
    virtual int GetMaxSamples() const = 0;
    virtual boost::shared_ptr<qx::m3g::IFrameBuffer> CreateFrameBuffer() = 0;
    virtual boost::shared_ptr<qx::m3g::IRenderBuffer> CreateColorRenderBuffer(int width, int height, int samples) = 0;
    virtual boost::shared_ptr<qx::m3g::IRenderBuffer> CreateDepthRenderBuffer(int width, int height, int depthSize,
                                                                             int samples) = 0;
    virtual void ValidateTexture(const boost::intrusive_ptr<Texture2D>& texture) = 0;
    virtual void DeleteImage2DPlatformData(Image2DPlatformData& data) = 0;

    int32_t GetScopeMask() const { return m_ScopeMask; }
    const Transform& GetCameraTransform() const { return m_CameraTransform; }
    const Transform& GetViewTransform() const { return m_ViewTransform; }
    const Transform& GetProjectionTransform() const { return m_ProjectionTransform; }
    const Vectormath::Aos::Matrix4& GetOrientationRotation() const { return m_OrientationRotation; }

    // Index-buffer draws left before the back end stops drawing; -1 is no
    // limit.
    void SetDrawBudget(int32_t budget) { m_DrawBudget = budget; }
    int32_t GetDrawBudget() const { return m_DrawBudget; }

    // The debug-menu items "Core/Renderer/Merge Draw Calls" and "Core/Renderer/
    // Merge Mesh Primitive Limit" edit these; they take effect at the next
    // drawn list.
    void SetMergeDrawCalls(bool merge) { m_MergeDrawCalls = merge; }
    bool GetMergeDrawCalls() const { return m_MergeDrawCalls; }
    // A limit outside 1 to 128 is refused with a log line.
    void SetMergePrimitiveLimit(int limit);
    int GetMergePrimitiveLimit() const { return m_MergePrimitiveLimit; }
    // The buffers of the run drawn last (kept between frames).
    const qx::m3g::VBO& GetMergeVertexBuffer() const { return m_MergeVertices; }
    const MergeIndexList& GetMergeIndexList() const { return m_MergeIndices; }

    // Draws a batch of debug lines with one draw of the back end: always
    // visible (no depth test or writes, alpha blended, no culling) under the
    // current camera and model transform. The 3D objects the lines are
    // drawn with are made on first use and kept.
    void RenderLineBatch(const qx::debug::LineGraphics& batch);

protected:
    // Depth first; a node whose rendering switch is off hides its subtree.
    void CompileRenderableNodeList(RenderNodeList& list, const Node* node, const Transform* parent, int32_t scope);
    void SortRenderNodeList(RenderNodeList& list);
    void RenderRenderNodeList(const RenderNodeList& list);
    void RenderRenderNode(const SortedRenderNode& node);
    // Draw merging (RendererMerge.cpp).
    void RenderMergedRenderNodeList(const RenderNodeList& list);
    // Whether a draw may join a run: unskinned, one texture on unit 0 and
    // none on unit 1, a short explicit triangle list, and 16-bit positions
    // and texture coordinates (and byte colours, when it has colours) that
    // cover every vertex its indices name.
    bool IsMergeable(const SortedRenderNode& node) const;
    // Whether an eligible draw may join the run that first began, so that
    // the first draw's appearance serves both.
    static bool AreMergeable(const SortedRenderNode& first, const SortedRenderNode& node);
    // Appends one draw that IsMergeable accepted to the merge buffers:
    // vertices in world space with their colour factors baked in, indices
    // rebased.
    void MergeRenderNode(const SortedRenderNode& node);
    // Draws the pending run: alone when it never got a partner.
    void FlushMergeRun(const SortedRenderNode& first);

    int32_t m_DrawBudget;

private:
    Camera* m_Camera;
    int32_t m_ScopeMask;
    boost::shared_ptr<qx::Orientation> m_Orientation;
    Vectormath::Aos::Matrix4 m_OrientationRotation;
    Transform m_CameraTransform;
    Transform m_ViewTransform;
    Transform m_ProjectionTransform;
    Transform m_CameraPlacement;
    RenderNodeList m_RenderList;
    // SortRenderNodeList's merge buffer, kept at the largest list sorted.
    RenderNodeList m_SortScratch;

    // The HUD values "renderer-frame-merged-drawcalls" and
    // "renderer-frame-merged-buffers". Merging keeps its counts to itself:
    // these stay 0 and only give the HUD its two rows.
    qx::debug::DebugHUDValueInt m_MergedDrawCallsValue;
    qx::debug::DebugHUDValueInt m_MergedBuffersValue;
    bool m_MergeDrawCalls;
    int m_MergePrimitiveLimit;
    qx::m3g::VBO m_MergeVertices;
    MergeIndexList m_MergeIndices;

    // Debug lines: vertices copied from the batch at each flush.
    void InternalMakeLineObjects(int capacity);
    midp::ReferenceCountedPointer<Appearance> m_LineAppearance;
    midp::ReferenceCountedPointer<VertexBuffer> m_LineVertices;
    midp::ReferenceCountedPointer<IndexBuffer> m_LineIndices;
    midp::ReferenceCountedPointer<VertexArray> m_LinePositions;
    midp::ReferenceCountedPointer<VertexArray> m_LineColours;
    int m_LineCapacity;
};

// With this switch on, the passes that list meshes for the renderer write a
// line for every mesh they list to the trace channel; off by default.
extern bool g_debugRenderList;

}  // namespace m3g
