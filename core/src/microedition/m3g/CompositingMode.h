#pragma once
// How fragments are merged into the frame: blending, alpha test, depth test
// and offset, and the colour, alpha and depth write switches.

#include <cstdint>

#include "microedition/m3g/Object3D.h"

namespace m3g {

class CompositingMode : public Object3D {
public:
    // Blend modes: source and destination factors of the blend equation.
    // Every value not listed (72 to 79 included) turns blending off like
    // REPLACE.
    enum Blending {
        ALPHA = 64,           // source alpha, one minus source alpha
        ALPHA_ADD = 65,       // source alpha, one
        MODULATE = 66,        // destination colour, zero
        MODULATE_X2 = 67,     // destination colour, source colour
        REPLACE = 68,         // no blending
        ADD = 69,             // one, one
        ZERO_SRC_ALPHA = 70,  // zero, source alpha
        PREMULTIPLIED_ALPHA = 71,          // one, one minus source alpha
        DST_COLOR_ONE_MINUS_SRC_ALPHA = 80,
        DST_COLOR_ONE = 81,
        SRC_COLOR_ONE_MINUS_SRC_COLOR = 82,
        SRC_COLOR_ONE = 83,
        ONE_MINUS_DST_COLOR_ONE_MINUS_SRC_COLOR = 84,
        ONE_ONE_MINUS_SRC_COLOR = 85,
        ONE_MINUS_SRC_ALPHA_SRC_ALPHA = 86,
        ONE_MINUS_SRC_ALPHA_ONE = 87,
    };

    CompositingMode();
    ~CompositingMode() override;

    // Stored unchecked: an unlisted mode simply draws without blending.
    void SetBlending(int mode) { m_Blending = mode; }
    int GetBlending() const { return m_Blending; }
    // True when the stored mode blends at all.
    static bool IsBlendingMode(int mode);

    // Fragments with alpha below the threshold are discarded; 0 turns the
    // alpha test off. Kept in 16.16 fixed point (0.5 is 32768); values past
    // its range are held at its ends. Here and in SetDepthOffset a NaN or an
    // infinity is refused with a log line and the old values stay.
    void SetAlphaThreshold(float threshold);
    float GetAlphaThreshold() const;
    int32_t GetAlphaThresholdFixed() const { return m_AlphaThreshold; }

    void SetDepthTestEnable(bool enable) { m_DepthTestEnable = enable; }
    void SetDepthWriteEnable(bool enable) { m_DepthWriteEnable = enable; }
    void SetColorWriteEnable(bool enable) { m_ColorWriteEnable = enable; }
    void SetAlphaWriteEnable(bool enable) { m_AlphaWriteEnable = enable; }
    bool IsDepthTestEnabled() const { return m_DepthTestEnable; }
    bool IsDepthWriteEnabled() const { return m_DepthWriteEnable; }
    bool IsColorWriteEnabled() const { return m_ColorWriteEnable; }
    bool IsAlphaWriteEnabled() const { return m_AlphaWriteEnable; }

    // Polygon offset, factor then units, kept in 16.16 fixed point.
    void SetDepthOffset(float factor, float units);
    float GetDepthOffsetFactor() const;
    float GetDepthOffsetUnits() const;

    Object3D* NewInstance() const override { return new CompositingMode(); }
    void DuplicateTo(Object3D* copy, DuplicateContext* context) const override;
    int GetM3GUniqueClassID() const override { return kClassCompositingMode; }

private:
    int32_t m_Blending;
    int32_t m_AlphaThreshold;
    bool m_DepthTestEnable;
    bool m_DepthWriteEnable;
    bool m_ColorWriteEnable;
    bool m_AlphaWriteEnable;
    int32_t m_DepthOffsetFactor;
    int32_t m_DepthOffsetUnits;
};

}  // namespace m3g
