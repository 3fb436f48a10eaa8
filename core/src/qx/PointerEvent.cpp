/*
 * Builds the text that PointerEvent's ToString returns, for example "name(x=3, y=-4, pointer=0)".
 */
#include "qx/PointerEvent.h"

#include <string>

namespace qx {
namespace detail {

namespace {
String Decimal(int32_t value)
{
    // The digits and sign are ASCII, so each byte decodes to one character.
    return StringFromStdString(std::to_string(value));
}
}  // namespace

String PointerEventText(const String& name, int32_t x, int32_t y, int32_t pointer)
{
    String text = name;
    text += L"(x=";
    text += Decimal(x);
    text += L", y=";
    text += Decimal(y);
    text += L", pointer=";
    text += Decimal(pointer);
    text += L")";
    return text;
}

}  // namespace detail
}  // namespace qx
