/*
 * Stores one vertex attribute as raw bytes at a byte offset and stride, either in a block the
 * array allocates and frees itself or as a view into a block that belongs to the caller. Typed Set
 * and Get calls pass through InternalCheckRange and then move bytes with InternalWrite or
 * InternalRead; the float Get instead converts component by component. A default-made array has
 * type 0 and no storage, so SetFormat must succeed before values can move. Format changes and
 * writes draw a new stamp from one process-wide counter. CreateSharedVertexArray builds on this to
 * copy an array into a strided slot of a larger block.
 */
#include "microedition/m3g/VertexArray.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "qx/Alloc.h"
#include "qx/log/Guard.h"

namespace m3g {

namespace {
constexpr float kFixedToFloat = 1.0f / 65536.0f;
// Storage blocks are addressed with 32-bit byte counts.
constexpr int64_t kMaxBlockBytes = std::numeric_limits<int32_t>::max();

// The cast comes first so that the product is formed in 64 bits: 200000000 vertices of 3 four-byte
// components make 2400000000 bytes, which would wrap in an int but here compares correctly against
// kMaxBlockBytes.
int64_t BlockBytes(int vertexCount, int componentCount, int componentSize)
{
    return static_cast<int64_t>(vertexCount) * componentCount * componentSize;
}
}  // namespace

// Types of equal width share the raw accessors: the short forms also carry kHalf bits, and the int
// and float forms both accept kFixed and kFloat. The result 0 marks an unknown type, so callers
// test it before dividing by it.
int VertexArray::GetComponentSize(int componentType)
{
    switch (componentType) {
    case kByte:
        return 1;
    case kShort:
    case kHalf:
        return 2;
    case kFixed:
    case kFloat:
        return 4;
    default:
        return 0;
    }
}

float VertexArray::GetHalfAsFloat(uint16_t half)
{
    // IEEE 754 binary16: 1 sign bit, 5 exponent bits biased by 15, 10
    // fraction bits; 0x3C00 is 1.0.
    const bool negative = (half & 0x8000u) != 0;
    // Worked values: 0x3E00 has e = 15 and m = 512, giving 1.5 x 2^0 = 1.5; 0x0001 has e = 0 and m
    // = 1, giving 2^-24.
    const int e = (half >> 10) & 31;
    const int m = half & 1023;
    float value;
    if (e == 31)
        value = m == 0 ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
    else if (e == 0)
        value = std::ldexp(static_cast<float>(m), -24);  // subnormal
    else
        value = std::ldexp(1.0f + static_cast<float>(m) / 1024.0f, e - 15);
    // The sign goes on last so that it covers every case above: 0xC000 becomes -2.0, 0xFC00
    // negative infinity and 0x8000 negative zero.
    return negative ? -value : value;
}

VertexArray::VertexArray()
    : m_VertexCount(0), m_ComponentCount(0), m_ComponentType(0), m_Data(nullptr), m_Shared(false),
      m_ByteOffset(0), m_Stride(0), m_StrideComponents(0), m_Revision(InternalNextRevision())
{
}

// A refused format leaves the array as the default constructor made it, with type 0 and no
// vertices. A constructor has no result to return, so a caller that must know reads the format
// back.
VertexArray::VertexArray(int vertexCount, int componentCount, int componentType) : VertexArray()
{
    SetFormat(vertexCount, componentCount, componentType);
}

// Takes the format as given, without the checks of SetFormat. The array never learns how long the
// block is, so the caller must make sure that byteOffset plus every strided vertex lies inside it.
VertexArray::VertexArray(int vertexCount, int componentCount, int componentType, void* block, int byteOffset,
                         int stride)
    : m_VertexCount(vertexCount), m_ComponentCount(componentCount), m_ComponentType(componentType),
      m_Data(static_cast<signed char*>(block)), m_Shared(true), m_ByteOffset(byteOffset), m_Stride(stride),
      m_StrideComponents(0), m_Revision(InternalNextRevision())
{
    // An unknown type has size 0, which must not reach the division.
    const int size = GetComponentSize(componentType);
    m_StrideComponents = size ? stride / size : 0;
}

VertexArray::~VertexArray()
{
    InternalFreeStorage();
}

uint64_t VertexArray::InternalNextRevision()
{
    // Arrays are made on loader threads as well as the game thread.
    static std::atomic<uint64_t> s_LastRevision(0);
    // fetch_add returns the value before the addition, so the first stamp is 1 and 0 is never
    // handed out. Relaxed order is enough because the stamps only have to differ; they do not
    // publish other data between threads.
    return s_LastRevision.fetch_add(1, std::memory_order_relaxed) + 1;
}

void VertexArray::InternalFreeStorage()
{
    // A shared block belongs to the caller, so the view just forgets its pointer.
    if (!m_Shared)
        Deallocate(m_Data, m_ComponentType);
    m_Data = nullptr;
}

bool VertexArray::SetFormat(int vertexCount, int componentCount, int componentType)
{
    return InternalSetFormat(vertexCount, componentCount, componentType, true);
}

bool VertexArray::SetFormatForOverwrite(int vertexCount, int componentCount, int componentType)
{
    return InternalSetFormat(vertexCount, componentCount, componentType, false);
}

// Shared work of SetFormat and SetFormatForOverwrite, which differ only in whether new owned
// storage is cleared. Any refusal returns before a member changes, so the old format, values and
// stamp stay valid. On success an owning array loses its old values.
bool VertexArray::InternalSetFormat(int vertexCount, int componentCount, int componentType, bool zeroed)
{
    const int size = GetComponentSize(componentType);
    if (vertexCount < 0 || componentCount < 0 || size == 0 ||
        BlockBytes(vertexCount, componentCount, size) > kMaxBlockBytes) {
        QX_LOG(qx::log::warn) << "VertexArray: refused format of " << vertexCount << " vertices, " << componentCount
                              << " components of type " << componentType << "\n";
        return false;
    }
    // A view keeps its block, offset and stride and merely reads them under another format. The
    // caller must know that the new format still fits the block.
    if (m_Shared) {
        m_VertexCount = vertexCount;
        m_ComponentCount = componentCount;
        m_ComponentType = componentType;
    } else {
        // The new block is obtained before the old one is freed, so a failed allocation leaves the
        // array usable as it was. An empty format is accepted even without a block, since there is
        // nothing to store.
        void* block = InternalAllocate(vertexCount, componentCount, componentType, zeroed);
        if (!block && vertexCount * componentCount > 0)
            return false;
        // Must run before m_ComponentType changes, because the block is released under the type it
        // was made with.
        InternalFreeStorage();
        m_Data = static_cast<signed char*>(block);
        m_VertexCount = vertexCount;
        m_ComponentCount = componentCount;
        m_ComponentType = componentType;
        m_ByteOffset = 0;
        m_Stride = componentCount * size;
    }
    // Recomputed for both branches: a view with a 20-byte stride counts 5 components as kFloat but
    // 10 as kShort. A stride that is no multiple of the size is rounded down.
    m_StrideComponents = m_Stride / size;
    m_Revision = InternalNextRevision();
    return true;
}

void* VertexArray::Allocate(int vertexCount, int componentCount, int componentType)
{
    return InternalAllocate(vertexCount, componentCount, componentType, true);
}

// Checks its arguments again because the public Allocate arrives here without passing
// InternalSetFormat. Returns null for a refused format as well as for a failed allocation.
void* VertexArray::InternalAllocate(int vertexCount, int componentCount, int componentType, bool zeroed)
{
    const int size = GetComponentSize(componentType);
    if (size == 0 || vertexCount < 0 || componentCount < 0)
        return nullptr;
    const int64_t bytes = BlockBytes(vertexCount, componentCount, size);
    if (bytes > kMaxBlockBytes) {
        QX_LOG(qx::log::warn) << "VertexArray: " << bytes << " bytes of vertex data do not fit in 32 bits\n";
        return nullptr;
    }
    // At least one byte, so that an empty owning array still has a block and
    // every successful allocation can be told from a refusal.
    const size_t length = static_cast<size_t>(bytes > 0 ? bytes : 1);
    void* block = qx::Alloc(static_cast<unsigned long>(length), "m3g", "VertexArray", __FILE__, __LINE__);
    // A new array reads as zeros until it is set, never as stale memory.
    if (block && zeroed)
        std::memset(block, 0, length);
    return block;
}

void VertexArray::Deallocate(void* block, int componentType)
{
    if (!block || GetComponentSize(componentType) == 0)
        return;
    qx::Dealloc(block);
}

int VertexArray::GetVertexDataSize() const
{
    return m_ComponentCount * GetComponentSize(m_ComponentType);
}

// Gate for all element access, tested in the order type, range, storage. An empty range is
// accepted anywhere up to and including m_VertexCount, even on an array without storage.
bool VertexArray::InternalCheckRange(int first, int count, int elementSize, const char* what) const
{
    if (elementSize != GetComponentSize(m_ComponentType)) {
        QX_LOG(qx::log::warn) << "VertexArray: " << what << " with " << elementSize
                              << "-byte elements on component type " << m_ComponentType << " refused\n";
        return false;
    }
    // The sum is widened because first = 2147483647 with count = 1 would overflow an int and could
    // slip past the comparison.
    if (first < 0 || count < 0 || static_cast<int64_t>(first) + count > m_VertexCount) {
        QX_LOG(qx::log::warn) << "VertexArray: " << what << " of vertices " << first << " + " << count
                              << " outside " << m_VertexCount << " refused\n";
        return false;
    }
    if (count > 0 && !m_Data) {
        QX_LOG(qx::log::warn) << "VertexArray: " << what << " on an array without storage refused\n";
        return false;
    }
    return true;
}

// Lengths count elements, not bytes: 10 vertices of 3 components need 30, so 29 is refused. A
// negative count passes here and is refused by InternalCheckRange in the raw form that follows.
bool VertexArray::InternalCheckLength(int count, int length) const
{
    if (static_cast<int64_t>(count) * m_ComponentCount > length) {
        QX_LOG(qx::log::warn) << "VertexArray: " << length << " elements are too few for " << count << " vertices of "
                              << m_ComponentCount << " components\n";
        return false;
    }
    return true;
}

// Copies packed source vertices to their strided places. It checks nothing, so callers run
// InternalCheckRange first, which also guarantees that sizeof(T) equals the component size.
template <class T>
void VertexArray::InternalWrite(int first, int count, const T* values)
{
    // Stamped even when count is 0. Bytes written through the pointer from GetData do not pass
    // here and leave the stamp unchanged.
    m_Revision = InternalNextRevision();
    const size_t vertexBytes = static_cast<size_t>(m_ComponentCount) * sizeof(T);
    signed char* dst = m_Data + m_ByteOffset + static_cast<int64_t>(first) * m_Stride;
    // Vertices that lie side by side are one run of bytes.
    if (static_cast<size_t>(m_Stride) == vertexBytes) {
        // With no vertices either pointer may be null, and memcpy must not be given a null pointer
        // even for zero bytes.
        if (count > 0)
            std::memcpy(dst, values, vertexBytes * static_cast<size_t>(count));
        return;
    }
    // Only vertexBytes are written per step, so the rest of each stride is left alone. In a
    // 20-byte stride with 6-byte positions, the other 14 bytes keep the neighbouring attributes.
    for (int v = 0; v < count; ++v) {
        // memcpy: a shared view may place its components on any byte.
        std::memcpy(dst, values, vertexBytes);
        values += m_ComponentCount;
        dst += m_Stride;
    }
}

// The mirror of InternalWrite: gathers strided vertices into a packed destination, with the same
// precondition, and leaves the stamp alone.
template <class T>
void VertexArray::InternalRead(int first, int count, T* values) const
{
    const size_t vertexBytes = static_cast<size_t>(m_ComponentCount) * sizeof(T);
    const signed char* src = m_Data + m_ByteOffset + static_cast<int64_t>(first) * m_Stride;
    if (static_cast<size_t>(m_Stride) == vertexBytes) {
        if (count > 0)
            std::memcpy(values, src, vertexBytes * static_cast<size_t>(count));
        return;
    }
    for (int v = 0; v < count; ++v) {
        std::memcpy(values, src, vertexBytes);
        values += m_ComponentCount;
        src += m_Stride;
    }
}

bool VertexArray::Set(int first, int count, const signed char* values)
{
    if (!InternalCheckRange(first, count, 1, "Set"))
        return false;
    InternalWrite(first, count, values);
    return true;
}

// The length is tested here because the raw form receives a bare pointer and cannot tell where the
// values end. The other midp::array forms follow the same pattern.
bool VertexArray::Set(int first, int count, const midp::array<signed char>& values)
{
    return InternalCheckLength(count, values.length()) && Set(first, count, values.data());
}

bool VertexArray::Set(int first, int count, const short* values)
{
    if (!InternalCheckRange(first, count, 2, "Set"))
        return false;
    InternalWrite(first, count, values);
    return true;
}

bool VertexArray::Set(int first, int count, const midp::array<short>& values)
{
    return InternalCheckLength(count, values.length()) && Set(first, count, values.data());
}

bool VertexArray::Set(int first, int count, const float* values)
{
    if (!InternalCheckRange(first, count, 4, "Set"))
        return false;
    // Only float arrays hold numbers here: a fixed-point array takes the
    // same four bytes raw, where any bit pattern is a value.
    QX_FAIL_COND_V(m_ComponentType == kFloat && !qx::IsFinite(values, count * m_ComponentCount), qx::log::warn,
                   false, "vertices " << first << " + " << count);
    InternalWrite(first, count, values);
    return true;
}

bool VertexArray::Set(int first, int count, const midp::array<float>& values)
{
    return InternalCheckLength(count, values.length()) && Set(first, count, values.data());
}

// Moves the four bytes as they are, so a kFixed array expects values already in 16.16 form: 1.5 is
// passed as 98304.
bool VertexArray::Set(int first, int count, const int* values)
{
    if (!InternalCheckRange(first, count, 4, "Set"))
        return false;
    InternalWrite(first, count, values);
    return true;
}

bool VertexArray::Set(int first, int count, const midp::array<int>& values)
{
    return InternalCheckLength(count, values.length()) && Set(first, count, values.data());
}

bool VertexArray::Get(int first, int count, signed char* values) const
{
    if (!InternalCheckRange(first, count, 1, "Get"))
        return false;
    InternalRead(first, count, values);
    return true;
}

bool VertexArray::Get(int first, int count, midp::array<signed char>& values) const
{
    return InternalCheckLength(count, values.length()) && Get(first, count, values.data());
}

bool VertexArray::Get(int first, int count, short* values) const
{
    if (!InternalCheckRange(first, count, 2, "Get"))
        return false;
    InternalRead(first, count, values);
    return true;
}

bool VertexArray::Get(int first, int count, midp::array<short>& values) const
{
    return InternalCheckLength(count, values.length()) && Get(first, count, values.data());
}

// Returns the stored bits unconverted; the float form is the one that turns kFixed into ordinary
// numbers.
bool VertexArray::Get(int first, int count, int* values) const
{
    if (!InternalCheckRange(first, count, 4, "Get"))
        return false;
    InternalRead(first, count, values);
    return true;
}

bool VertexArray::Get(int first, int count, midp::array<int>& values) const
{
    return InternalCheckLength(count, values.length()) && Get(first, count, values.data());
}

// The one Get that accepts every known component type. The output is packed, with m_ComponentCount
// floats per vertex whatever the stride.
bool VertexArray::Get(int first, int count, float* values) const
{
    const int size = GetComponentSize(m_ComponentType);
    // Tested separately because InternalCheckRange compares the size with the array's own, and 0
    // would match 0.
    if (size == 0) {
        QX_LOG(qx::log::warn) << "VertexArray: Get of component type " << m_ComponentType << " refused\n";
        return false;
    }
    if (!InternalCheckRange(first, count, size, "Get"))
        return false;
    const signed char* vertex = m_Data + m_ByteOffset + static_cast<int64_t>(first) * m_Stride;
    for (int v = 0; v < count; ++v, vertex += m_Stride) {
        for (int c = 0; c < m_ComponentCount; ++c) {
            // A view may start on any byte, so the wider types below are copied out with memcpy
            // instead of being read through a cast pointer.
            const signed char* p = vertex + c * size;
            float out = 0.0f;
            switch (m_ComponentType) {
            case kByte:
                out = static_cast<float>(*p);
                break;
            case kShort: {
                int16_t x;
                std::memcpy(&x, p, sizeof x);
                out = static_cast<float>(x);
                break;
            }
            case kFixed: {
                int32_t x;
                std::memcpy(&x, p, sizeof x);
                // The stored integer 98304 gives 1.5. Integers above 2^24 in magnitude may be
                // rounded when they become a float.
                out = static_cast<float>(x) * kFixedToFloat;
                break;
            }
            case kFloat:
                std::memcpy(&out, p, sizeof out);
                break;
            case kHalf: {
                uint16_t x;
                std::memcpy(&x, p, sizeof x);
                out = GetHalfAsFloat(x);
                break;
            }
            default:
                break;
            }
            *values++ = out;
        }
    }
    return true;
}

bool VertexArray::Get(int first, int count, midp::array<float>& values) const
{
    return InternalCheckLength(count, values.length()) && Get(first, count, values.data());
}

namespace {
// Passes the values through a packed scratch array, so source and target may differ in offset and
// stride. T must have the width of the component type, or Get refuses and the target is left
// unwritten.
template <class T>
void CopyVertices(const VertexArray* source, VertexArray* target)
{
    const int n = source->GetVertexCount() * source->GetComponentCount();
    midp::array<T> scratch(n);
    if (source->Get(0, source->GetVertexCount(), scratch))
        target->Set(0, source->GetVertexCount(), scratch);
}
}  // namespace

// Chooses the raw element type for each component type so that bits are copied rather than
// converted. The block must already be large enough for source's vertices at this offset and
// stride.
VertexArray* CreateSharedVertexArray(const VertexArray* source, void* block, int byteOffset, int stride)
{
    VertexArray* copy = new VertexArray(source->GetVertexCount(), source->GetComponentCount(),
                                        source->GetComponentType(), block, byteOffset, stride);
    switch (source->GetComponentType()) {
    case VertexArray::kByte:
        CopyVertices<signed char>(source, copy);
        break;
    case VertexArray::kShort:
    // Half values travel as shorts, which keeps their bit patterns intact.
    case VertexArray::kHalf:
        CopyVertices<short>(source, copy);
        break;
    // The int form is needed here: reading kFixed through the float Get would scale by 1/65536,
    // and Set would then store float bits in a fixed-point array.
    case VertexArray::kFixed:
        CopyVertices<int>(source, copy);
        break;
    case VertexArray::kFloat:
        CopyVertices<float>(source, copy);
        break;
    default:
        break;
    }
    return copy;
}

}  // namespace m3g
