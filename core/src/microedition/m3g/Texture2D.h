#pragma once
// An image on a texture unit: the texture function, filtering and wrapping,
// and (being transformable) a texture-coordinate transform.

#include <cstdint>

#include "microedition/m3g/Transformable.h"

namespace m3g {

class Image2D;

class Texture2D : public Transformable {
public:
    enum Function {
        FUNC_ADD = 224,
        FUNC_BLEND = 225,
        FUNC_DECAL = 226,
        FUNC_MODULATE = 227,
        FUNC_REPLACE = 228,
    };
    enum Filter {
        FILTER_BASE_LEVEL = 208,
        FILTER_LINEAR = 209,
        FILTER_NEAREST = 210,
    };
    enum Wrap {
        WRAP_CLAMP = 240,
        WRAP_REPEAT = 241,
    };

    Texture2D();
    explicit Texture2D(Image2D* image);
    ~Texture2D() override;

    // Counted: the new image is held before the old one is released. An
    // image that stores one level forces the base-level filter.
    void SetImage(Image2D* image);
    Image2D* GetImage() const { return m_Image; }

    // Values are stored unchanged.
    void SetBlending(int function) { m_Blending = function; }
    int GetBlending() const { return m_Blending; }
    void SetBlendColor(int argb) { m_BlendColor = static_cast<uint32_t>(argb); }
    int GetBlendColor() const { return static_cast<int>(m_BlendColor); }
    void SetWrapping(int wrapS, int wrapT)
    {
        m_WrappingS = wrapS;
        m_WrappingT = wrapT;
    }
    int GetWrappingS() const { return m_WrappingS; }
    int GetWrappingT() const { return m_WrappingT; }
    // Level filter, then image filter.
    void SetFiltering(int levelFilter, int imageFilter);
    int GetLevelFilter() const { return m_LevelFilter; }
    int GetImageFilter() const { return m_ImageFilter; }

    Object3D* NewInstance() const override { return new Texture2D(); }
    void DuplicateTo(Object3D* copy, DuplicateContext* context) const override;
    int GetM3GUniqueClassID() const override { return kClassTexture2D; }

private:
    // A single-level image has no levels to filter between.
    void InternalForceBaseLevel();

    Image2D* m_Image;
    uint32_t m_BlendColor;
    int32_t m_Blending;
    int32_t m_ImageFilter;
    int32_t m_LevelFilter;
    int32_t m_WrappingS;
    int32_t m_WrappingT;
};

}  // namespace m3g
