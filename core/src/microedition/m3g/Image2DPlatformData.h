#pragma once
// The renderer's record of an image's GL texture, owned by the image and
// kept up to date by the renderer that created the texture.

#include <cstdint>

namespace m3g {

class Image2D;
class Image2DPlatformDataOwner;

class Image2DPlatformData {
public:
    // Links of the renderer's list of live textures.
    Image2DPlatformData* m_Next = nullptr;
    Image2DPlatformData* m_Prev = nullptr;
    // 0 while no texture exists.
    uint32_t m_TextureName = 0;
    // GL state last sent for the texture.
    int32_t m_MagFilter = 0;
    int32_t m_MinFilter = 0;
    int32_t m_WrapS = 0;
    int32_t m_WrapT = 0;
    // Bytes the texture is accounted for.
    int32_t m_Bytes = 0;
    Image2D* m_Image = nullptr;
    // Null while no renderer has made a texture for the image.
    Image2DPlatformDataOwner* m_Renderer = nullptr;
};

}  // namespace m3g
