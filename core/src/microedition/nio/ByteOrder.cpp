#include "microedition/nio/ByteOrder.h"

#include "microedition/nio/BigEndianByteOrder.h"
#include "microedition/nio/LittleEndianByteOrder.h"
#include "microedition/nio/NativeByteOrder.h"

namespace nio {

// The instances stay private to this unit; users reach them only through
// the public constant pointers. The little-endian one has no public name.
namespace {
LittleEndianByteOrder s_LIttleEndianByteOrder;
BigEndianByteOrder s_BIgEndianByteOrder;
NativeByteOrder s_NAtiveByteOrder;
}  // namespace

ByteOrder const* const ByteOrder::BIG_ENDIAN = &s_BIgEndianByteOrder;
ByteOrder const* const ByteOrder::NATIVE = &s_NAtiveByteOrder;

}  // namespace nio
