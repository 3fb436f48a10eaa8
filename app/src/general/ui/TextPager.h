#pragma once
// Splits a long text into pages of whole lines that fit the box of one
// mutable text entity of a screen layout, and shows one page at a time in
// it (the help and legal screens). Lines are broken as the sprite renderer
// breaks them, in the entity's font, at the box's width.
//
// A member of its screen: the screen binds it to the entity when it is
// shown, sets the text and turns pages on the player's buttons or swipes,
// and reads the fields below to place its page controls. Game thread only,
// like the layout that holds the entity.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "qx/BaseRectangle.h"
#include "qx/QXString.h"

namespace qx {
namespace layout {
class Layout;
class MutableText;
}  // namespace layout
}  // namespace qx

namespace general {
namespace ui {

class TextPager {
public:
    TextPager();

    // Binds the pager to the layout's mutable text of that name (null when
    // there is none, or the name is another kind of entity) and, with an
    // entity, takes its rectangle in the area (x, y, width, height) less 1
    // of width as the box; then pages the stored text again. An area that
    // is not finite or has a negative size is refused with a log line and
    // changes nothing.
    void SetTextEntity(const boost::shared_ptr<qx::layout::Layout>& layout, const qx::String& entityName, float x,
                       float y, float width, float height);
    // Stores the text, pages it and shows page 0. Without an entity (or
    // when the entity's style has no font) it only stores the text; an
    // empty text makes no page and leaves the entity's text as it was.
    void SetText(const qx::String& newText);
    // A copy of the page; empty for an index outside 0 .. page count - 1.
    qx::String GetPage(int index) const;
    // With two pages or more: the next page, from the last back to the
    // first (NextPage), or the one before, from the first to the last
    // (PreviousPage). With fewer, nothing happens. A currentPage set from
    // outside that names no page gets a log line and page 0 is shown.
    void NextPage();
    void PreviousPage();

    qx::String text;
    std::vector<qx::String> pages;
    int currentPage;
    // The entity's rectangle in the screen's area, width reduced by 1.
    qx::BaseRectangle<float> box;
    boost::shared_ptr<qx::layout::MutableText> textEntity;
    // The box height less the height of the whole lines that fit.
    float spareHeight;
    // Line height times the lines the last page lacks; 0 when it is full or
    // there is no page.
    float lastPageSpareHeight;

private:
    // False, with a log line and page 0 shown, when currentPage names no
    // page.
    bool InternalCheckCurrentPage();
    void InternalShowCurrentPage();
};

}  // namespace ui
}  // namespace general
