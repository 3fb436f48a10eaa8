#include "qx/layout/text/TextManager.h"

#include <boost/make_shared.hpp>

#include "qx/SystemShutdown.h"

namespace qx {

namespace {

const char kTextManagerLabel[] = "stringtable";

}  // namespace

TextManager* TextManager::GetInstance()
{
    // The holder's static initialisation is the language's once-only guard;
    // after the ordered shutdown it holds nothing and stays empty.
    static SystemShutdownPointer<TextManager> holder(new TextManager);
    return holder.Get();
}

TextManager::TextManager() : m_Tables(0, StringHash(), std::equal_to<String>(), Map::allocator_type(kTextManagerLabel)) {}

void TextManager::LoadStringTable(const String& path)
{
    // Built whole before it replaces the old table: a text copied out of the
    // old one earlier stays valid, and no reader sees a half-filled table.
    boost::shared_ptr<StringTable> table = boost::make_shared<StringTable>(path);
    m_Tables[path] = table;
}

void TextManager::ReloadStringTables()
{
    // Only values are replaced, so the iteration stays valid.
    for (auto& entry : m_Tables)
        entry.second = boost::make_shared<StringTable>(entry.first);
}

String TextManager::GetString(String id) const
{
    String text;
    for (const auto& entry : m_Tables) {
        if (entry.second && entry.second->GetStringIfExists(id, text))
            return text;
    }
    return String();
}

String TextManager::GetString(const char* id) const
{
    return GetString(StringFromCString(id));
}

}  // namespace qx
