#pragma once
// Text operations on engine paths: wide strings with "/" as the only
// separator, no drive prefix, no escaping, exact (case-sensitive) component
// comparison. Nothing here touches a file system. The virtual file system
// builds its tree and mount lookups on these exact rules, so their edge
// behaviour (empty parts, doubled and trailing slashes) is deliberate.

#include "qx/QXString.h"

namespace qx {

class Path {
public:
    // a and b with exactly one "/" between them; ("", "x") gives "/x".
    static String Join(const String& a, const String& b);
    // The text after the last "/"; empty when there is none or the path ends
    // with "/".
    static String Filename(const String& path);
    // The path without the extension of its last component. A "." in a
    // folder name is not an extension ("/x.d/y" stays whole).
    static String Basename(const String& path);
    // The extension of the last component without its dot ("png" for
    // "/x/y.png"); empty when the last component has no ".".
    static String Extension(const String& path);
    // The path without its last component: "/a/b" gives "/a", "/a" gives "/",
    // "a" gives "".
    static String Parent(const String& path);
    // "." and ".." resolved; the result is absolute unless empty, and ".."
    // never climbs above the root.
    static String Normalize(const String& path);
    // "~" + variant inserted before the extension of the last component, or
    // appended when it has none: ("/a/b.png", "2x") gives "/a/b~2x.png".
    static String Variant(const String& path, const String& variant);
    // The variant name of a content scale ("%dx": 2 gives "2x").
    static String ScaleVariant(int scale);

private:
    // Index of the "." that starts the last component's extension, or npos.
    static String::size_type InternalExtensionDot(const String& path);
};

}  // namespace qx
