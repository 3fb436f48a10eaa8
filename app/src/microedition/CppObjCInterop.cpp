/*
 * Both directions go through UTF-16, the toolkit's form: U+1F600 is one wide character here and
 * two units, D83D DE00, there.
 */
#include "microedition/CppObjCInterop.h"

#include "platform/linux/qx/ImageConversion.h"

namespace midp {

qx::String CppObjCInterop::StringFromMIDP(const SafeReferenceCountedPointer<String>& text)
{
    if (!text)
        return qx::String();
    return qx::StringFromUTF16(text->GetText());
}

SafeReferenceCountedPointer<String> CppObjCInterop::StringToMIDP(const qx::String& text)
{
    return SafeReferenceCountedPointer<String>(new String(qx::StringToUTF16(text)));
}

}  // namespace midp
