/*
 * Ends the field's editing on the return key, then answers yes.
 */
#include "platform/linux/qx/TextInputDelegate.h"

#include "platform/linux/qx/TextInput.h"

namespace qx {

bool TextInputDelegate::TextFieldShouldReturn(TextInput& field) const
{
    field.Unfocus();
    return true;
}

}  // namespace qx
