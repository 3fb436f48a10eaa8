#pragma once
// The renderer on the fixed-function OpenGL ES 1.1 pipeline. It keeps its own
// small model-matrix stack, remembers which appearance components, vertex
// buffer and textures GL currently reflects so that unchanged state is not
// sent again, tints draws through vertex colour, a lighting trick or a spare
// texture unit, uploads images to GL textures on first use and skins meshes
// on the CPU. Everything runs on the thread that owns the GL context,
// between Bind and Release.

#include <cstdint>
#include <vector>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Image2DPlatformData.h"
#include "microedition/m3g/Image2DPlatformDataOwner.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/renderer/Renderer.h"
#include "platform/opengles/qx/gles/ContextBinder.h"

namespace m3g {

class CompositingMode;
class Image2D;
class PolygonMode;

class OpenGLES11Renderer : public Renderer, public Image2DPlatformDataOwner {
public:
    static constexpr int kModelStackSize = 6;
    static constexpr int kMaxTextureUnits = 2;
    // Levels larger than this on either side are never uploaded.
    static constexpr int kMaxTextureSide = 2048;
    // A re-upload band taller than this sends the whole level.
    static constexpr int kMaxPartialUploadRows = 63;

    // The binder must outlive the renderer. No GL call is made here.
    explicit OpenGLES11Renderer(qx::gles::ContextBinder* binder);
    ~OpenGLES11Renderer() override;

    void SetProjectionAndViewTransform(const Vectormath::Aos::Matrix4& projection,
                                       const Vectormath::Aos::Matrix4& view) override;
    void PushModelTransform(const Vectormath::Aos::Matrix4& matrix) override;
    void PopModelTransform() override;
    // The new top is the matrix itself.
    virtual void PushAndReplaceModelTransform(const Vectormath::Aos::Matrix4& matrix);
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int& x, int& y, int& width, int& height) override;
    void Clear(const Background* background) override;
    // Only frame buffers of the GL kind can be bound; others are refused
    // with a log line. Binding belongs inside a frame (qx::allowRender set):
    // a bind outside one is logged as an error and still carried out.
    void Bind(const boost::shared_ptr<qx::m3g::IFrameBuffer>& frameBuffer) override;
    void Release() override;
    boost::shared_ptr<qx::m3g::IFrameBuffer> GetFrameBuffer() const override { return m_FrameBuffer; }
    void SetFog(const midp::ReferenceCountedPointer<Fog>& fog) override;

    using Renderer::Render;
    void Render(const VertexBuffer* vertices, const IndexBuffer* indices, const AppearanceBase* appearance,
                float alpha, const MeshExtensions* extensions) override;
    void Render(const VertexBuffer* vertices, const VertexArray* skinIndices, const VertexArray* skinWeights,
                const orvostl::vector<Transform>& bones, const IndexBuffer* indices, const AppearanceBase* appearance,
                float alpha, const MeshExtensions* extensions) override;
    // Merged runs are drawn from client arrays without a model matrix and
    // without the draw budget; indices naming vertices the buffer lacks
    // are refused with a log line.
    void RenderVBO(qx::m3g::VBO& vertices, const MergeIndexList& indices, const Appearance* appearance) override;

    void ClearAppearanceCache() override;
    int GetMaxSamples() const override;
    boost::shared_ptr<qx::m3g::IFrameBuffer> CreateFrameBuffer() override;
    boost::shared_ptr<qx::m3g::IRenderBuffer> CreateColorRenderBuffer(int width, int height, int samples) override;
    boost::shared_ptr<qx::m3g::IRenderBuffer> CreateDepthRenderBuffer(int width, int height, int depthSize,
                                                                     int samples) override;
    // Makes sure a texture's image has an up-to-date GL texture outside
    // drawing (render to texture, preloading).
    void ValidateTexture(const boost::intrusive_ptr<Texture2D>& texture) override;
    // Called by a dying image: its GL name is deleted at the next Bind.
    void DeleteImage2DPlatformData(Image2DPlatformData& data) override;

    // The live GL textures in creation order, with their sizes.
    struct TextureInfo {
        uint32_t name;
        int width;
        int height;
        int bytes;
    };
    std::vector<TextureInfo> DumpTextureNames() const;
    // The debug-menu action: writes the live textures to the info channel.
    void LogTextureNames() const;
    int GetTextureUnitCount() const { return m_TextureUnitCount; }

private:
    struct TextureUnit {
        Texture2D* lastTexture = nullptr;
        const VertexArray* lastCoords = nullptr;
        bool coordsEnabled = false;
        bool matrixIdentity = false;
        bool uvIdentity = false;
        const Appearance* lastAppearance = nullptr;
        bool enabled = false;
        Transform cachedTransform;
    };

    void SetFrameBuffer(const boost::shared_ptr<qx::m3g::IFrameBuffer>& frameBuffer);
    void ResetState();
    void PerformRender(const VertexBuffer* vertices, const IndexBuffer* indices, const AppearanceBase* appearance,
                       float alpha, const MeshExtensions* extensions);
    void UploadTransformMatrix(const VertexBuffer* vertices);
    bool ActivateVertexBuffer(const VertexBuffer* vertices, const IndexBuffer::IndexRanges& ranges);
    void ModulateColours(const VertexBuffer* vertices, const AppearanceBase* appearance,
                         const MeshExtensions* extensions, float alpha);
    void EnableColourBlendUnit(int unit);
    void DisableColouring();
    void ActivateCompositingMode(const CompositingMode* mode);
    void ActivatePolygonMode(const PolygonMode* mode);
    void ActivateFog(const Fog* fog);
    void ActivateAppearanceState(const AppearanceBase* appearance);
    void RenderIndexBuffer(const IndexBuffer* indices, const VertexBuffer* vertices);

    void ActivateTextures(const Appearance* appearance, const VertexBuffer* vertices);
    void ActivateTexture(Texture2D* texture, int unit, const Appearance* appearance, const VertexBuffer* vertices);
    void BindTexture(Texture2D* texture, int unit, const Appearance* appearance);
    void BindImage(Image2D* image, int target, int magFilter, int minFilter, int wrapS, int wrapT);

    bool SkinVertexBuffer(const VertexBuffer* vertices, const IndexBuffer::IndexRanges& ranges);
    void SkinRange(const VertexArray* positions, const float* scaleBias, int first, int count);
    // The skinning engine's path for float positions and weights without
    // scale or bias; false when a draw's arrays do not suit it.
    bool InternalPrepareOptimizedSkinning(const VertexArray* positions, const float* scaleBias);
    bool InternalSkinRangeOptimized(int first, int count, int vertexCount);

    void LinkLiveTexture(Image2DPlatformData& data);
    void UnlinkLiveTexture(Image2DPlatformData& data);

    qx::gles::ContextBinder* m_Binder;
    boost::shared_ptr<qx::m3g::IFrameBuffer> m_FrameBuffer;
    Vectormath::Aos::Matrix4 m_ModelStack[kModelStackSize];
    int m_ModelTop;
    midp::ReferenceCountedPointer<Appearance> m_DefaultAppearance;
    midp::ReferenceCountedPointer<Fog> m_Fog;
    float m_Colour[4];
    int m_TextureUnitCount;

    const AppearanceBase* m_LastAppearance;
    const VertexBuffer* m_LastVertexBuffer;
    const void* m_LastFog;
    const void* m_LastCompositingMode;
    const void* m_LastPolygonMode;
    bool m_VertexBufferChanged;

    bool m_ColourUnitActive;
    int m_ColourUnit;
    int64_t m_WhiteTexture;

    std::vector<TextureUnit> m_Units;
    // Head of the circular list of live texture records.
    Image2DPlatformData m_LiveTextures;

    bool m_Skinned;
    const VertexArray* m_SkinIndices;
    const VertexArray* m_SkinWeights;
    const orvostl::vector<Transform>* m_Bones;
    std::vector<float> m_SkinnedPositions;
};

}  // namespace m3g
