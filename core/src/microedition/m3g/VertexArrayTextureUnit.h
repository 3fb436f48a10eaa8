#pragma once
// One texture-coordinate unit of a vertex buffer: the coordinates with their
// uniform scale and the bias added to s and t after scaling.

#include "microedition/m3g/VertexArray.h"

namespace m3g {

class VertexArrayTextureUnit {
public:
    // Holds array (counted); never made without one.
    VertexArrayTextureUnit(VertexArray* array, float scale, float biasS, float biasT);
    virtual ~VertexArrayTextureUnit();

    VertexArrayTextureUnit(const VertexArrayTextureUnit&) = delete;
    VertexArrayTextureUnit& operator=(const VertexArrayTextureUnit&) = delete;

    VertexArray* GetArray() const { return m_Array; }
    float GetScale() const { return m_Scale; }
    float GetBiasS() const { return m_Bias[0]; }
    float GetBiasT() const { return m_Bias[1]; }

private:
    VertexArray* m_Array;
    float m_Scale;
    float m_Bias[2];
};

}  // namespace m3g
