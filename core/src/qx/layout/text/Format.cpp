#include "qx/layout/text/Format.h"

#include "qx/layout/text/FormatLog.h"
#include "qx/log/Guard.h"

namespace qx {
namespace internal {

ReplacePosition GetReplacePosition(const String& text, int index)
{
    ReplacePosition result;
    QX_FAIL_COND_V(index < 0 || index > 9, g_TextFormatWarn, result, "placeholders are numbered 0 to 9");
    const wchar_t digit = static_cast<wchar_t>(L'0' + index);
    size_t start = 0;
    for (;;) {
        const size_t open = text.find(L'{', start);
        if (open == String::npos)
            return result;
        // Only the first "}" closes: a later "{" cannot start a placeholder
        // when no "}" follows this one.
        const size_t close = text.find(L'}', open + 1);
        if (close == String::npos)
            return result;
        start = open + 1;
        // "{}" is no placeholder; otherwise at least one character lies
        // between the braces and close is at or after open + 2.
        if (close - open + 1 == 2)
            continue;
        const wchar_t after = text[open + 2];
        if (text[open + 1] != digit || (after != L'}' && after != L':'))
            continue;
        result.position = static_cast<int>(open);
        result.length = static_cast<int>(close - open + 1);
        if (after == L':')
            result.format = text.substr(open + 3, close - open - 3);
        return result;
    }
}

int ClampFormatCount(int value, int maximum, const char* what)
{
    if (value < 0) {
        QX_LOG(g_TextFormatWarn) << "TextFormat: " << what << " " << value << " taken as 0\n";
        return 0;
    }
    if (value > maximum) {
        QX_LOG(g_TextFormatWarn) << "TextFormat: " << what << " " << value << " taken as " << maximum << "\n";
        return maximum;
    }
    return value;
}

}  // namespace internal
}  // namespace qx
