#pragma once
// How a text's case is changed before it is shown: the words of the layout
// database ("UPPERCASE", ...) and the codes font styles and texts keep.

namespace qx {
namespace layout {

enum CaseTransform {
    NONE = 0,
    MIXEDCASE = 1,  // as stored
    UPPERCASE = 2,
    LOWERCASE = 3
};

}  // namespace layout
}  // namespace qx
