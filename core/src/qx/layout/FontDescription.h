#pragma once
// A named font style of the 2D interface: the font a text is drawn in, its
// colour, an optional drop shadow drawn first, and the case change applied
// to the text. Texts fetch their style from the layout database by id each
// time they measure or draw.
//
// A plain value: the font is shared with the font library, so a style copied
// out (or a text holding its font) keeps the font alive after the library is
// cleared. Used by one thread at a time, like the layout database.

#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/IFont.h"
#include "qx/layout/CaseTransform.h"

namespace qx {
namespace layout {

class FontDescription {
public:
    // The style of an id that names none: no font, opaque white, no shadow.
    // Styles read from the layout database take the file's values instead
    // (transparent black for a missing colour).
    FontDescription() = default;

    const boost::shared_ptr<IFont>& GetFont() const { return font; }
    const Color& GetColor() const { return color; }
    // UPPERCASE and LOWERCASE change the text; NONE and MIXEDCASE leave it
    // as stored.
    int GetCaseTransform() const { return caseTransform; }
    bool HasDropShadow() const { return useDropShadow; }
    const Color& GetDropShadowColor() const { return dropShadowColor; }
    // In area units, added to the text's position for the shadow copy.
    float GetDropShadowOffsetX() const { return dropShadowXOffset; }
    float GetDropShadowOffsetY() const { return dropShadowYOffset; }

    boost::shared_ptr<IFont> font;
    Color color = Color::WHITE;
    int caseTransform = NONE;
    bool useDropShadow = false;
    Color dropShadowColor = Color::WHITE;
    float dropShadowXOffset = 0.0f;
    float dropShadowYOffset = 0.0f;
};

}  // namespace layout
}  // namespace qx
