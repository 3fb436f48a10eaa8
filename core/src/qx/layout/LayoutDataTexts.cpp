// LayoutData: the text entities of the file, and marking their display
// strings stale when the language changes.

#include <unordered_set>
#include <vector>

#include <boost/make_shared.hpp>

#include "qx/TextAlignment.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/ImmutableText.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/LayoutDataLoader.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"

namespace qx {
namespace layout {

namespace {

bool Contains(const String& words, const wchar_t* word)
{
    return words.find(word) != String::npos;
}

// The alignment words are searched for anywhere in the value, so one value
// carries a horizontal and a vertical word together.
TextAlignment::HorizontalAlignment HorizontalFromWords(const String& words)
{
    if (Contains(words, L"HCENTER"))
        return TextAlignment::CENTER;
    if (Contains(words, L"RIGHT"))
        return TextAlignment::RIGHT;
    return TextAlignment::LEFT;
}

TextAlignment::VerticalAlignment VerticalFromWords(const String& words)
{
    if (Contains(words, L"VCENTER"))
        return TextAlignment::VCENTER;
    if (Contains(words, L"BOTTOM"))
        return TextAlignment::BOTTOM;
    if (Contains(words, L"BASELINE"))
        return TextAlignment::BASELINE;
    return TextAlignment::TOP;
}

}  // namespace

boost::shared_ptr<AbstractText> LayoutData::Loader::MakeText(const String& type, const serialization::Object& record,
                                                             const RecordPlace& where) const
{
    // The wrapping words build the same objects: whether a text wraps
    // follows from its having a box.
    boost::shared_ptr<AbstractText> text;
    if (type == L"MUTABLETEXT" || type == L"MUTABLEWRAPTEXT") {
        text = boost::make_shared<MutableText>();
    } else if (type == L"TEXT" || type == L"WRAPTEXT") {
        const boost::shared_ptr<ImmutableText> immutable = boost::make_shared<ImmutableText>();
        immutable->SetStringId(ReadString(record, L"stringId", where));
        text = immutable;
    } else {
        return text;
    }
    const String align = ReadString(record, L"align", where);
    text->SetScrolling(ReadBool(record, L"isScrolling", false, where));
    text->SetAlignment(HorizontalFromWords(align), VerticalFromWords(align));
    text->SetFontDescriptionId(ReadString(record, L"font", where));
    text->SetCaseTransformOverride(GetCaseTransformFromString(ReadString(record, L"caseTransformOverride", where)));
    return text;
}

void LayoutData::ClearCachedStrings()
{
    // Every layout reachable from the store, each once: the stored ones and
    // the private copies that sub-layouts cloned for themselves, which no
    // stored layout lists. Held while walked, so a text whose reset drops a
    // layout cannot pull it from under the walk.
    std::vector<boost::shared_ptr<Layout>> pending;
    std::unordered_set<const Layout*> seen;
    for (const auto& entry : m_Layouts) {
        if (entry.second && seen.insert(entry.second.get()).second)
            pending.push_back(entry.second);
    }
    while (!pending.empty()) {
        const boost::shared_ptr<Layout> layout = pending.back();
        pending.pop_back();
        const Layout::EntityList entities = layout->GetEntities();
        for (const boost::shared_ptr<Entity>& entity : entities) {
            if (AbstractText* text = dynamic_cast<AbstractText*>(entity.get())) {
                text->ClearCachedString();
            } else if (const SubLayout* sub = dynamic_cast<const SubLayout*>(entity.get())) {
                const boost::shared_ptr<Layout>& nested = sub->referencedLayout();
                if (nested && seen.insert(nested.get()).second)
                    pending.push_back(nested);
            }
        }
    }
}

}  // namespace layout
}  // namespace qx
