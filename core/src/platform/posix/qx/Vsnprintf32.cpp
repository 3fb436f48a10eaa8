// The wide formatting hook on the C library.

#include <cwchar>

#include "qx/QXString.h"

int Vsnprintf32(wchar_t* buffer, size_t size, const wchar_t* format, va_list arguments)
{
    if (!buffer || size == 0 || !format)
        return -1;
    return std::vswprintf(buffer, size, format, arguments);
}
