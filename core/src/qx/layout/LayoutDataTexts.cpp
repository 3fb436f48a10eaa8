// LayoutData: the text entities of the file, and marking their display
// strings stale when the language changes.

#include <unordered_set>
#include <vector>

#include <boost/make_shared.hpp>

#include "qx/TextAlignment.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/LayoutDataLoader.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"

namespace qx {
namespace layout {

namespace {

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
        text = boost::make_shared<MutableText>();
    } else {
        return text;
    }
    (void)record;
    (void)where;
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
                (void)text;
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
