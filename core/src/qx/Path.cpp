/*
 * Splits, joins and rewrites slash-separated paths purely as text, without asking the file system.
 * InternalExtensionDot alone decides where an extension begins, and Basename, Extension and
 * Variant build on it. Normalize rebuilds a path component by component with Join and Parent.
 */
#include "qx/Path.h"

#include <cstdio>

#include "qx/PathComponentIterator.h"

namespace qx {

namespace {
const wchar_t kSeparator = L'/';
}

String Path::Join(const String& a, const String& b)
{
    String result;
    result.reserve(a.size() + b.size() + 1);
    result = a;
    const bool aSlash = !a.empty() && a.back() == kSeparator;
    const bool bSlash = !b.empty() && b.front() == kSeparator;
    // One slash is dropped when both sides have it and one is added when neither does, so "a/"
    // with "/b" and "a" with "b" both give "a/b". An empty first part counts as having no slash:
    // "" with "b" gives "/b".
    if (aSlash && bSlash) {
        result.pop_back();
        result += b;
    } else if (!aSlash && !bSlash) {
        result += kSeparator;
        result += b;
    } else {
        result += b;
    }
    return result;
}

String Path::Filename(const String& path)
{
    // The result is empty both when the path has no slash and when it ends in one.
    const String::size_type slash = path.rfind(kSeparator);
    if (slash == String::npos)
        return String();
    return path.substr(slash + 1);
}

String::size_type Path::InternalExtensionDot(const String& path)
{
    const String::size_type dot = path.rfind(L'.');
    if (dot == String::npos)
        return String::npos;
    // In "/a.b/c" the last dot is at 2 and the last slash at 4, so there is no extension.
    const String::size_type slash = path.rfind(kSeparator);
    if (slash != String::npos && slash > dot)
        return String::npos;  // the dot belongs to a folder name
    return dot;
}

String Path::Basename(const String& path)
{
    const String::size_type dot = InternalExtensionDot(path);
    if (dot == String::npos)
        return path;
    // The folders stay in the result: "/a/b.txt" gives "/a/b".
    return path.substr(0, dot);
}

String Path::Extension(const String& path)
{
    const String::size_type dot = InternalExtensionDot(path);
    if (dot == String::npos)
        return String();
    return path.substr(dot + 1);
}

String Path::Parent(const String& path)
{
    if (path.empty())
        return String();
    String::size_type slash;
    if (path.back() != kSeparator) {
        slash = path.rfind(kSeparator);
    } else {
        if (path.size() == 1)
            return String(1, kSeparator);
        // Starting at size - 2 skips the trailing slash: "/a/b/" finds the slash at 2 and gives
        // "/a".
        slash = path.rfind(kSeparator, path.size() - 2);
    }
    if (slash == String::npos)
        return String();
    if (slash == 0)
        return String(1, kSeparator);
    return path.substr(0, slash);
}

String Path::Normalize(const String& path)
{
    String result;
    if (!path.empty() && path[0] == kSeparator)
        result = String(1, kSeparator);
    PathComponentIterator it(path);
    while (it.HasNext()) {
        const String component = it.Next();
        // From the root, the components a, b, .., c build "/a", "/a/b", "/a", "/a/c". Parent of
        // "/" is "/", so surplus .. components stay at the root.
        if (component == L"..")
            result = Parent(result);
        else if (component == L".")
            continue;
        else
            result = Join(result, component);
    }
    return result;
}

String Path::Variant(const String& path, const String& variant)
{
    const String::size_type dot = InternalExtensionDot(path);
    String result;
    result.reserve(path.size() + variant.size() + 1);
    if (dot == String::npos) {
        result = path;
        result += L'~';
        result += variant;
        return result;
    }
    result = path.substr(0, dot);
    result += L'~';
    result += variant;
    // Copies from the dot itself, so "/a/b.png" with "2x" becomes "/a/b~2x.png".
    result.append(path, dot, String::npos);
    return result;
}

String Path::ScaleVariant(int scale)
{
    char text[16];
    // The longest 32-bit value, -2147483648, takes 13 bytes with the x and the terminator, so it
    // fits.
    std::snprintf(text, sizeof text, "%dx", scale);
    return StringFromCString(text);
}

}  // namespace qx
