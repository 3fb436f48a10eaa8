#pragma once
// What the renderer's files share about the arrays and the state they send
// to GL. Only the renderer's own files include this.

#include <cstdint>

#include "microedition/m3g/VertexArray.h"
#include "platform/opengles/qx/gles/GLES.h"

namespace m3g {

class Texture2D;

namespace detail {

// A value no texture pointer has: the unit's next draw binds its texture.
Texture2D* const kInvalidTexture = reinterpret_cast<Texture2D*>(~uintptr_t(0));

inline GLenum PositionType(int componentType)
{
    switch (componentType) {
    case VertexArray::kByte: return GL_BYTE;
    case VertexArray::kShort: return GL_SHORT;
    case VertexArray::kFixed: return GL_FIXED;
    default: return GL_FLOAT;
    }
}

// GL has no type for our half components; naming them GL_FLOAT would make it
// read twice the bytes each array holds.
inline bool CanGiveToGL(const VertexArray* array)
{
    return array && array->GetData() && array->GetComponentType() >= VertexArray::kByte &&
           array->GetComponentType() <= VertexArray::kFloat;
}

}  // namespace detail
}  // namespace m3g
