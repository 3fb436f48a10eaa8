/*
 * Ties a counted reference on a texture-coordinate array to the lifetime of the unit that carries
 * its scale and bias.
 */
#include "microedition/m3g/VertexArrayTextureUnit.h"

namespace m3g {

VertexArrayTextureUnit::VertexArrayTextureUnit(VertexArray* array, float scale, float biasS, float biasT)
    : m_Array(nullptr), m_Scale(scale), m_Bias{biasS, biasT}
{
    midp::AssignCounted(m_Array, array);
}

VertexArrayTextureUnit::~VertexArrayTextureUnit()
{
    midp::AssignCounted(m_Array, static_cast<VertexArray*>(nullptr));
}

}  // namespace m3g
