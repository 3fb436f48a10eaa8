#pragma once
// The base of the texts of a layout: a coloured entity that shows a string,
// at its point or inside its box. What the layout itself needs of a text is
// its string and its copy; fonts, alignment, case and scrolling build on
// this class.

#include "qx/layout/AbstractColoredEntity.h"

namespace qx {
namespace layout {

class AbstractText : public AbstractColoredEntity {
public:
    AbstractText() {}

    // The string before any case transform.
    virtual String GetString() const = 0;

    void DuplicateTo(const boost::shared_ptr<AbstractText>& target) const
    {
        AbstractColoredEntity::DuplicateTo(target);
    }
};

}  // namespace layout
}  // namespace qx
