#pragma once
// The text field's delegate: it answers whether the return key may end
// editing. It always does: the field resigns the first responder (so the
// end report follows) and the answer is yes.

namespace qx {

class TextInput;

class TextInputDelegate {
public:
    bool TextFieldShouldReturn(TextInput& field) const;
};

}  // namespace qx
