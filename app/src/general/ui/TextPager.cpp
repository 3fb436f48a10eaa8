#include "general/ui/TextPager.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "qx/Glyph.h"
#include "qx/IFont.h"
#include "qx/SpriteGraphics.h"
#include "qx/TextLayout.h"
#include "qx/layout/Layout.h"
#include "qx/layout/MutableText.h"
#include "qx/log/Guard.h"

namespace general {
namespace ui {

namespace {

qx::log::LogBuffer g_Warn("TextPager/warn", &qx::log::warn, true, false);

constexpr wchar_t kSoftHyphen = 173;
// More lines than any text has: a box that holds this many is one page.
constexpr float kMaxLinesPerPage = 1 << 30;

// How many characters of text, from start, the line took. The layout
// leaves out the soft hyphens a line does not break at, so its glyph count
// alone would fall behind the text and cut the later pages short.
size_t LineLength(const qx::String& text, size_t start, const qx::TextLayout::Line& line)
{
    size_t p = start;
    for (const qx::Glyph* glyph : line.glyphs) {
        while (p < text.size() && text[p] == kSoftHyphen && glyph->GetCharacter() != kSoftHyphen)
            ++p;
        if (p < text.size())
            ++p;
    }
    return p - start;
}

}  // namespace

TextPager::TextPager() : currentPage(0), spareHeight(0.0f), lastPageSpareHeight(0.0f) {}

void TextPager::SetTextEntity(const boost::shared_ptr<qx::layout::Layout>& layout, const qx::String& entityName,
                              float x, float y, float width, float height)
{
    QX_FAIL_NOT_FINITE(g_Warn, x, y, width, height);
    QX_FAIL_COND(width < 0.0f || height < 0.0f, g_Warn, "area " << width << " x " << height);
    textEntity = layout ? boost::dynamic_pointer_cast<qx::layout::MutableText>(layout->GetTextEntity(entityName))
                        : boost::shared_ptr<qx::layout::MutableText>();
    if (textEntity) {
        box = layout->GetEntityRect(entityName, x, y, width, height);
        box.width -= 1.0f;
    }
    if (!text.empty()) {
        // A copy: SetText stores its argument over the member.
        const qx::String stored(text);
        SetText(stored);
    }
}

void TextPager::SetText(const qx::String& newText)
{
    text = newText;
    pages.clear();
    currentPage = 0;
    // Screens read it to place their controls: no page, nothing spare.
    lastPageSpareHeight = 0.0f;
    if (!textEntity)
        return;

    const boost::shared_ptr<qx::IFont> font = textEntity->GetFont();
    QX_FAIL_COND(!font, g_Warn,
                 "text " << textEntity->id << " has no font (style " << textEntity->GetFontDescriptionId() << ")");
    const float lineHeight = font->GetLineHeight();
    // A font without a usable line height would divide by zero (or give a
    // negative count): such a box shows one line per page.
    int linesPerPage = 0;
    if (!(lineHeight > 0.0f) || !qx::IsFinite(lineHeight)) {
        QX_LOG(g_Warn) << "SetText: line height " << lineHeight << " of text " << textEntity->id
                       << ", one line per page\n";
    } else {
        const float lines = box.height / lineHeight;
        if (lines >= 1.0f)
            linesPerPage = static_cast<int>(std::min(lines, kMaxLinesPerPage));
    }
    spareHeight = linesPerPage == 0 ? box.height : box.height - lineHeight * static_cast<float>(linesPerPage);

    // As stored: the case transform is the entity's business when it draws.
    const qx::TextLayout layout(qx::SpriteGraphics::GetSpriteGraphics().GetGlyphs(text, *font), box.width);
    const std::vector<qx::TextLayout::Line>& lines = layout.GetLines();
    size_t pageStart = 0;
    size_t walked = 0;
    int onPage = 0;
    for (const qx::TextLayout::Line& line : lines) {
        walked += LineLength(text, walked, line);
        ++onPage;
        if (onPage >= linesPerPage) {
            pages.push_back(text.substr(pageStart, std::min(walked, text.size()) - pageStart));
            pageStart = walked;
            onPage = 0;
        }
    }
    if (onPage > 0) {
        pages.push_back(text.substr(pageStart));
        lastPageSpareHeight = lineHeight * static_cast<float>(linesPerPage - onPage);
    } else if (!pages.empty() && pageStart < text.size()) {
        // Whatever the lines did not account for still belongs to the text.
        pages.back() += text.substr(pageStart);
    }
    if (!pages.empty())
        textEntity->SetText(pages.front());
}

qx::String TextPager::GetPage(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= pages.size())
        return qx::String();
    return pages[static_cast<size_t>(index)];
}

void TextPager::NextPage()
{
    if (pages.size() < 2)
        return;
    if (!InternalCheckCurrentPage())
        return;
    currentPage = static_cast<int>((static_cast<size_t>(currentPage) + 1) % pages.size());
    InternalShowCurrentPage();
}

void TextPager::PreviousPage()
{
    if (pages.size() < 2)
        return;
    if (!InternalCheckCurrentPage())
        return;
    currentPage = currentPage <= 0 ? static_cast<int>(pages.size()) - 1 : currentPage - 1;
    InternalShowCurrentPage();
}

bool TextPager::InternalCheckCurrentPage()
{
    // The field is open to the screens; a turn from an index that names no
    // page shows the first instead of wrapping from a wrong place.
    if (currentPage >= 0 && static_cast<size_t>(currentPage) < pages.size())
        return true;
    QX_LOG(g_Warn) << "TextPager: page " << currentPage << " of " << pages.size() << ", back to the first\n";
    currentPage = 0;
    InternalShowCurrentPage();
    return false;
}

void TextPager::InternalShowCurrentPage()
{
    if (textEntity)
        textEntity->SetText(GetPage(currentPage));
}

}  // namespace ui
}  // namespace general
