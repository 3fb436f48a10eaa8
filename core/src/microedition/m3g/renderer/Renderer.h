#pragma once
// The abstract renderer everything 3D draws through. It flattens a scene into
// one record per submesh draw, sorts them by layer and render state so that
// the back end's state caching works, and hands each draw to the back end's
// pure operations. It also keeps the camera set-up and the screen
// orientation. Used on the thread that owns the GL context only.

#include <cstdint>

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include "microedition/Object.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/MeshExtensions.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/renderer/SortedRenderNode.h"
#include "qx/OrvoSTL.h"
#include "vectormath/Matrix4.h"

namespace qx {
class Orientation;
namespace m3g {
class IFrameBuffer;
class IRenderBuffer;
}  // namespace m3g
}  // namespace qx

namespace m3g {

class Background;
class Camera;
class Fog;
class Image2DPlatformData;
class Node;
class Texture2D;
class VertexArray;
class World;

using RenderNodeList = orvostl::vector<SortedRenderNode>;

class Renderer : public midp::Object {
public:
    // Degrees to radians in single precision, as the orientation uses it.
    static constexpr float kDegreesToRadians = 0.017453294f;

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
    // The current camera; writes the camera-to-world matrix when asked.
    virtual Camera* GetCamera(Transform* cameraToWorld) const;

    virtual void SetFog(const midp::ReferenceCountedPointer<Fog>& fog) = 0;

    // Appends a world's draws to a caller's list without drawing.
    virtual void CompileRenderableNodeList(const World* world, RenderNodeList& list);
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

protected:
    // Depth first; a node whose rendering switch is off hides its subtree.
    void CompileRenderableNodeList(RenderNodeList& list, const Node* node, const Transform* parent, int32_t scope);
    void AddToRenderNodeList(RenderNodeList& list, const Mesh* mesh, const Vectormath::Aos::Matrix4* world);
    void SortRenderNodeList(RenderNodeList& list);
    void RenderRenderNodeList(const RenderNodeList& list);
    void RenderRenderNode(const SortedRenderNode& node);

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
};

}  // namespace m3g
