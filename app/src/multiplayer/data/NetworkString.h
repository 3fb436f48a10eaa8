#pragma once
// Short texts inside datagrams (names, ids): NetworkStringStruct is the
// fixed 132-byte wire form, a 32-bit count of the code units used (0 to 32)
// and 32 UTF-32 units, little-endian, no terminator, unused units zero;
// NetworkString keeps a wide text together with that form.
//
// Sending cuts a text of more than 32 characters to its first 31 and
// U+2026 (so 32 travel whole, 33 lose their last two to the ellipsis).
// Receiving takes at most 32 units whatever the count says (a larger count
// reads as 32, with a log line), and reads every unit that is no character
// fit to draw or log as U+FFFD: surrogates, values above U+10FFFF and the
// C0 controls, NUL included.
//
// Any thread; plain data.

#include <cstddef>
#include <cstdint>

#include "qx/QXString.h"

namespace multiplayer {
namespace data {

struct NetworkStringStruct {
    static constexpr uint32_t kMaxLength = 32;

    uint32_t length = 0;
    uint32_t units[kMaxLength] = {};
};

static_assert(sizeof(NetworkStringStruct) == 132, "the wire string is 132 bytes");

class NetworkString {
public:
    static constexpr size_t kWireSize = sizeof(NetworkStringStruct);
    static constexpr wchar_t kEllipsis = 0x2026;

    NetworkString() = default;
    // Keeps the text whole; the struct is cut from it.
    explicit NetworkString(const qx::String& text);
    // A received form: the text is its units as ToString reads them, and the
    // struct is made again from that text, so both say the same.
    explicit NetworkString(const NetworkStringStruct& wire);
    virtual ~NetworkString();

    static void ToStruct(const qx::String& text, NetworkStringStruct& wire);
    static qx::String ToString(const NetworkStringStruct& wire);
    // The 132 bytes of a received form; false, with a log line, for any
    // other size (the struct is then left as it was).
    static bool FromBytes(const uint8_t* bytes, size_t size, NetworkStringStruct& wire);
    // Whether a received unit is kept as it is (else it reads as U+FFFD).
    static bool IsSafeUnit(uint32_t unit);

    const qx::String& GetText() const { return m_Text; }
    const NetworkStringStruct& GetStruct() const { return m_Struct; }
    // The wire count: 0 for an empty name.
    uint32_t GetLength() const { return m_Struct.length; }

private:
    qx::String m_Text;
    NetworkStringStruct m_Struct;
};

}  // namespace data
}  // namespace multiplayer
