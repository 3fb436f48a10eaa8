#pragma once
// One attribute of a set of vertices (positions, normals, colours, texture
// coordinates, bone indices or weights): vertexCount vertices of
// componentCount components each, stored in one of five component types.
// Values are stored exactly as written; integer types are not normalised
// when read as floats (the users apply their own scale and bias).

#include <cstdint>

#include "microedition/array.h"
#include "microedition/m3g/Object3D.h"

namespace m3g {

class VertexArray : public Object3D {
public:
    // Component type codes; also the component-size byte of the model files.
    enum ComponentType {
        kByte = 1,   // signed 8-bit integer
        kShort = 2,  // signed 16-bit integer
        kFixed = 3,  // signed 16.16 fixed point
        kFloat = 4,  // 32-bit IEEE float
        kHalf = 5,   // 16-bit floating-point pattern (see GetHalfAsFloat)
    };

    // Bytes of one component of a type; 0 for a type outside 1 to 5.
    static int GetComponentSize(int componentType);
    // A half component as a float, in the engine's own encoding: the sign
    // reads the other way round from IEEE half precision and the top
    // exponent is an ordinary one. Model data was prepared for this.
    static float GetHalfAsFloat(uint16_t half);

    VertexArray();
    // Owns its storage: offset 0, stride = componentCount x size.
    VertexArray(int vertexCount, int componentCount, int componentType);
    // A shared view over a caller's block (never freed by the array).
    VertexArray(int vertexCount, int componentCount, int componentType, void* block, int byteOffset, int stride);
    ~VertexArray() override;

    // Re-formats an array: an owning array gets new storage, a shared one
    // keeps its block and stride. Refused (with a log line) for counts or
    // types that cannot describe a block.
    bool SetFormat(int vertexCount, int componentCount, int componentType);
    // SetFormat for a caller that writes every value before anything reads
    // them (a loader reading them from a file): an owning array's new
    // storage is not zeroed first.
    bool SetFormatForOverwrite(int vertexCount, int componentCount, int componentType);

    // A new block of vertexCount x componentCount x size bytes; null for a
    // type outside 1 to 5 or a size that does not fit in 32 bits.
    static void* Allocate(int vertexCount, int componentCount, int componentType);
    static void Deallocate(void* block, int componentType);

    // Bytes one vertex of this attribute occupies; 0 for an unknown type.
    int GetVertexDataSize() const;
    // Address of component 0 of vertex 0.
    void* GetData() const { return m_Data ? m_Data + m_ByteOffset : nullptr; }

    int GetVertexCount() const { return m_VertexCount; }
    int GetComponentCount() const { return m_ComponentCount; }
    int GetComponentType() const { return m_ComponentType; }
    int GetByteOffset() const { return m_ByteOffset; }
    int GetStride() const { return m_Stride; }
    int GetStrideComponents() const { return m_StrideComponents; }
    bool IsShared() const { return m_Shared; }
    // A stamp that changes whenever the format or the values change through
    // this array (SetFormat, Set); no two arrays ever hold the same one. It
    // lets a user check the values once and trust them until the stamp moves.
    uint64_t GetRevision() const { return m_Revision; }

    // Keeps a counted storage block alive for as long as this shared view
    // of it lives (the interleaved block of a committed vertex buffer).
    void HoldBlock(const midp::array<signed char>& block) { m_HeldBlock = block; }

    // Typed copies of vertices [first, first + count). The element size of
    // the form must equal the array's component size; the raw forms never
    // convert. A range outside the array, a form that does not match the
    // type or a midp::array too short for the values is refused with a log
    // line and a false result, and nothing is written; so are float values
    // with a NaN or an infinity for an array of floats.
    bool Set(int first, int count, const signed char* values);
    bool Set(int first, int count, const midp::array<signed char>& values);
    bool Set(int first, int count, const midp::array<short>& values);
    bool Set(int first, int count, const short* values);
    bool Set(int first, int count, const float* values);
    bool Set(int first, int count, const midp::array<float>& values);
    bool Set(int first, int count, const midp::array<int>& values);
    bool Set(int first, int count, const int* values);

    bool Get(int first, int count, signed char* values) const;
    bool Get(int first, int count, midp::array<signed char>& values) const;
    bool Get(int first, int count, short* values) const;
    bool Get(int first, int count, midp::array<short>& values) const;
    bool Get(int first, int count, int* values) const;
    bool Get(int first, int count, midp::array<int>& values) const;
    // Converts each component by the component type (fixed x 1/65536, half
    // decoded, integers as their value, floats copied).
    bool Get(int first, int count, float* values) const;
    bool Get(int first, int count, midp::array<float>& values) const;

    Object3D* NewInstance() const override { return new VertexArray(); }
    int GetM3GUniqueClassID() const override { return kClassVertexArray; }

private:
    bool InternalCheckRange(int first, int count, int elementSize, const char* what) const;
    bool InternalCheckLength(int count, int length) const;
    template <class T>
    void InternalWrite(int first, int count, const T* values);
    template <class T>
    void InternalRead(int first, int count, T* values) const;
    void InternalFreeStorage();
    bool InternalSetFormat(int vertexCount, int componentCount, int componentType, bool zeroed);
    static void* InternalAllocate(int vertexCount, int componentCount, int componentType, bool zeroed);
    static uint64_t InternalNextRevision();

    int32_t m_VertexCount;
    int32_t m_ComponentCount;
    int32_t m_ComponentType;
    signed char* m_Data;
    bool m_Shared;
    int32_t m_ByteOffset;
    int32_t m_Stride;
    int32_t m_StrideComponents;
    midp::array<signed char> m_HeldBlock;
    uint64_t m_Revision;
};

// A new shared array with source's format over block at byteOffset and
// stride, holding a copy of every component of every vertex of source. The
// caller takes the first reference.
VertexArray* CreateSharedVertexArray(const VertexArray* source, void* block, int byteOffset, int stride);

}  // namespace m3g
