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

String FillPlaceholders(const String& format, const PlaceholderValue* values, int count)
{
    String out;
    out.reserve(format.size());
    size_t from = 0;
    for (;;) {
        const size_t open = format.find(L'{', from);
        // The same rule as GetReplacePosition: only the first "}" after a
        // "{" closes it, and "{}" is no placeholder.
        const size_t close = open == String::npos ? String::npos : format.find(L'}', open + 1);
        if (close == String::npos) {
            out.append(format, from, String::npos);
            return out;
        }
        out.append(format, from, open - from);
        const wchar_t digit = format[open + 1];
        const wchar_t after = close - open >= 2 ? format[open + 2] : L'}';
        const int index = digit >= L'0' && digit <= L'9' ? static_cast<int>(digit - L'0') : -1;
        if (close - open >= 2 && index >= 0 && index < count && values[index] && (after == L'}' || after == L':')) {
            const String placeholder = after == L':' ? format.substr(open + 3, close - open - 3) : String();
            out += values[index](placeholder);
            from = close + 1;
        } else {
            // Not one of ours: the "{" stays, and the search goes on after it.
            out += L'{';
            from = open + 1;
        }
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
