/*
 * Collects string-table elements in call order and turns them into a database only when Build
 * runs. Each adding method stores a tagged record and returns the builder for chaining; the tag
 * later decides which fields are written, so a field can be absent instead of empty. Build changes
 * nothing in the builder and starts a new database on each call.
 */
#include "support/StringTableBuilder.h"

#include "support/SbObjectBuilder.h"

namespace support {

StringTableBuilder& StringTableBuilder::Pair(const std::string& id, const std::string& text)
{
    m_Elements.push_back(Element{kPair, id, text, 0});
    return *this;
}

StringTableBuilder& StringTableBuilder::TextOnly(const std::string& text)
{
    m_Elements.push_back(Element{kTextOnly, std::string(), text, 0});
    return *this;
}

StringTableBuilder& StringTableBuilder::IdOnly(const std::string& id)
{
    m_Elements.push_back(Element{kIdOnly, id, std::string(), 0});
    return *this;
}

StringTableBuilder& StringTableBuilder::NumericId(int32_t id, const std::string& text)
{
    m_Elements.push_back(Element{kNumericId, std::string(), text, id});
    return *this;
}

StringTableBuilder& StringTableBuilder::MissingElement()
{
    m_Elements.push_back(Element{kMissing, std::string(), std::string(), 0});
    return *this;
}

StringTableBuilder& StringTableBuilder::WithoutStringData()
{
    m_StringData = false;
    return *this;
}

StringTableBuilder& StringTableBuilder::WithoutStringPairs()
{
    m_StringPairs = false;
    return *this;
}

std::string StringTableBuilder::Build() const
{
    SbObjectBuilder db;
    // Either switch wins over the collected elements: they stay in the builder but none of them
    // reaches the file.
    if (!m_StringData)
        return db.BuildString();
    const int data = db.Record("StringData");
    db.Ref(SbObjectBuilder::kRoot, "stringdata", data);
    if (!m_StringPairs)
        return db.BuildString();
    std::vector<int> pairs;
    for (const Element& e : m_Elements) {
        // The marker takes a place in the array, so later elements keep their index: Pair,
        // MissingElement, Pair gives three entries, the middle one without an object.
        if (e.kind == kMissing) {
            pairs.push_back(SbObjectBuilder::kNoObject);
            continue;
        }
        const int pair = db.Record("StringPair");
        if (e.kind == kPair || e.kind == kIdOnly)
            db.String(pair, "stringid", e.id);
        if (e.kind == kNumericId)
            db.Int(pair, "stringid", e.number);
        // A kTextOnly element gets this field alone, as neither id condition above matches it.
        if (e.kind != kIdOnly)
            db.String(pair, "string", e.text);
        pairs.push_back(pair);
    }
    db.Ref(data, "stringpairs", db.Array(pairs));
    return db.BuildString();
}

}  // namespace support
