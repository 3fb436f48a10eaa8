// LayoutData: reading the layout database file into fresh tables.

#include <cmath>
#include <unordered_map>
#include <vector>

#include <boost/make_shared.hpp>

#include "qx/IFileSystem.h"
#include "qx/VFS.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/FillRect.h"
#include "qx/layout/FontLibrary.h"
#include "qx/layout/HelperPoint.h"
#include "qx/layout/HelperRect.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/LayoutDataLoader.h"
#include "qx/layout/LayoutLog.h"
#include "qx/layout/StretchingImageRegion.h"
#include "qx/layout/SubLayout.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Database.h"

namespace qx {
namespace layout {

namespace {

using serialization::Array;
using serialization::FieldType;
using serialization::Object;

// The entity number is printed only together with a layout. A place of vertex 2 in entity 5 of
// layout "shop" reads: layout "shop" entity 5: vertex 2. A place without a layout is just its kind
// and index, such as colour 3.
std::ostream& operator<<(std::ostream& out, const RecordPlace& where)
{
    if (where.layout) {
        out << "layout \"" << *where.layout << "\"";
        if (where.entity >= 0)
            out << " entity " << where.entity;
        out << ": ";
    }
    return out << where.what << " " << where.index;
}

// The stored value of a key: false when the key is absent (the caller keeps
// its default, silently), and false with a log line when it is present but
// does not convert to T.
template <class T>
bool InternalRead(const Object& record, const wchar_t* key, T& value, const RecordPlace& where,
                  const String& path, const char* wanted)
{
    if (record.IsNull())
        return false;
    FieldType type;
    const uint8_t* storage = record.InternalFind(key, type);
    if (!storage || type.m_Kind == FieldType::None)
        return false;
    // Converts into a copy, so that whatever a failed conversion leaves behind, value still holds
    // the caller's default.
    T read = value;
    if (serialization::internal::TypeConversion::Read(record.GetDatabase(), record.GetObjectIndex(),
                                                      record.GetOffset(), storage, type, read)) {
        value = read;
        return true;
    }
    QX_LOG(traceLayout) << "LayoutData: " << path << ": " << where << ": \"" << String(key) << "\" holds a field of kind "
                        << type.m_Kind << ", not " << wanted << "; read as its default\n";
    return false;
}

// The match is exact. A word that is none of the three, such as one in lower case, gives alpha
// blending without a log line.
int BlendFromWord(const String& word)
{
    if (word == L"ALPHA")
        return AbstractColoredEntity::kBlendAlpha;
    if (word == L"ALPHA_ADD")
        return AbstractColoredEntity::kBlendAlphaAdd;
    if (word == L"ADD")
        return AbstractColoredEntity::kBlendAdd;
    return AbstractColoredEntity::kBlendAlpha;
}

}  // namespace

// Alpha sits in the top byte, then red, green and blue, while Color takes alpha last. Each cast
// keeps the low 8 bits of its shift: 0x80FF4020 becomes red 0xFF, green 0x40, blue 0x20, alpha
// 0x80.
Color ColorFromARGB(uint32_t argb)
{
    return Color(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
                 static_cast<uint8_t>(argb >> 24));
}

// Starting from the earlier colours is what keeps those the new file does not redefine. The font
// library starts new, so nothing of the old one carries over.
LayoutData::Loader::Loader(const String& path, const ColorMap& previousColors)
    : colors(previousColors), fonts(new FontLibrary), m_Path(path)
{
}

LayoutData::Loader::~Loader() {}

String LayoutData::Loader::ReadString(const Object& record, const wchar_t* key, const RecordPlace& where) const
{
    String value;
    InternalRead(record, key, value, where, m_Path, "a text");
    return value;
}

int LayoutData::Loader::ReadInt(const Object& record, const wchar_t* key, int fallback, const RecordPlace& where) const
{
    int value = fallback;
    InternalRead(record, key, value, where, m_Path, "a number");
    return value;
}

float LayoutData::Loader::ReadFloat(const Object& record, const wchar_t* key, const RecordPlace& where) const
{
    float value = 0.0f;
    // The finite test runs only on a value that was really read. An infinity or NaN is stopped
    // here, before it can reach a size or a vertex.
    if (InternalRead(record, key, value, where, m_Path, "a number") && !std::isfinite(value)) {
        QX_LOG(traceLayout) << "LayoutData: " << m_Path << ": " << where << ": \"" << String(key) << "\" is " << value
                            << "; read as 0\n";
        value = 0.0f;
    }
    return value;
}

bool LayoutData::Loader::ReadBool(const Object& record, const wchar_t* key, bool fallback, const RecordPlace& where) const
{
    bool value = fallback;
    InternalRead(record, key, value, where, m_Path, "a number");
    return value;
}

Array LayoutData::Loader::ReadArray(const Object& record, const wchar_t* key, const RecordPlace& where) const
{
    Array value;
    InternalRead(record, key, value, where, m_Path, "an array");
    return value;
}

// The caller puts i into where as well, because the log line takes its number from there: layout 3
// of 12 is not a record. Callers must test the result with IsNull before using it.
Object LayoutData::Loader::ReadElement(const Array& array, int i, const RecordPlace& where) const
{
    const Object element = array.Get<Object>(i);
    if (element.IsNull())
        QX_LOG(traceLayout) << "LayoutData: " << m_Path << ": " << where << " of " << array.Size()
                            << " is not a record; skipped\n";
    return element;
}

void LayoutData::Loader::Read(Object root, const String& fontFolder)
{
    const RecordPlace top = {"root", 0, nullptr, -1};
    fonts->Load(root, fontFolder);
    // Colours come before layouts because MakeEntity looks each colour up at once and stores the
    // result in the entity. CutCycles comes last, as it needs every entity list filled.
    ReadColors(ReadArray(root, L"colors", top));
    ReadLayouts(ReadArray(root, L"layouts", top));
    CutCycles();
}

void LayoutData::Loader::ReadColors(const Array& records)
{
    const int count = records.Size();
    for (int i = 0; i < count; ++i) {
        const RecordPlace where = {"colour", i, nullptr, -1};
        const Object record = ReadElement(records, i, where);
        if (record.IsNull())
            continue;
        const String id = ReadString(record, L"colorId", where);
        // The number is read as signed and cast back with its bits unchanged, so -1 is 0xFFFFFFFF,
        // opaque white. A missing argb reads as 0, which has alpha 0. When two records share an
        // id, the later one wins.
        colors[id] = ColorFromARGB(static_cast<uint32_t>(ReadInt(record, L"argb", 0, where)));
    }
}

boost::shared_ptr<Layout> LayoutData::Loader::FindOrAddEmpty(const String& id)
{
    // The index operation on purpose: a sub-layout naming an id the file
    // does not define leaves an empty entry, as a lookup by GetLayout does.
    return layouts[id];
}

void LayoutData::Loader::ReadLayouts(const Array& records)
{
    const int count = records.Size();
    // All layouts exist before any entity is read, so a sub-layout may name
    // a layout further down the file.
    for (int i = 0; i < count; ++i) {
        const RecordPlace where = {"layout", i, nullptr, -1};
        const Object record = ReadElement(records, i, where);
        if (record.IsNull())
            continue;
        const String id = ReadString(record, L"layoutId", where);
        const boost::shared_ptr<Layout> layout = boost::make_shared<Layout>();
        layout->SetId(id);
        layouts[id] = layout;
    }
    for (int i = 0; i < count; ++i) {
        // The first pass logged the broken records already.
        const Object record = records.Get<Object>(i);
        if (record.IsNull())
            continue;
        const RecordPlace where = {"layout", i, nullptr, -1};
        const String id = ReadString(record, L"layoutId", where);
        // Not null, so it is used without a test: both passes skip the same records, and the first
        // stored a layout under this id.
        const boost::shared_ptr<Layout> layout = FindOrAddEmpty(id);
        // The hash map has no useful order. Keeping file order here makes the choice of which
        // reference CutCycles drops depend on the file alone.
        m_Order.push_back(layout);
        const Array entities = ReadArray(record, L"entities", where);
        const int entityCount = entities.Size();
        // Records that repeat a layoutId all resolve to the layout the first pass stored last, so
        // their entities are appended to one list. With 3 already there and 2 more to come, this
        // reserves 5.
        layout->GetEntities().reserve(layout->GetEntities().size() + static_cast<size_t>(entityCount));
        for (int k = 0; k < entityCount; ++k) {
            // The place points at id rather than copying it, so id must outlive the loop over the
            // entities.
            const RecordPlace at = {"entity", k, &id, -1};
            const Object entityRecord = ReadElement(entities, k, at);
            if (entityRecord.IsNull())
                continue;
            const boost::shared_ptr<Entity> entity = MakeEntity(entityRecord, at);
            // Records that make no entity leave no gap, so an index in the list can be lower than
            // the entity number in a log line.
            if (entity)
                layout->GetEntities().push_back(entity);
        }
    }
}

boost::shared_ptr<Entity> LayoutData::Loader::MakeEntity(const Object& record, const RecordPlace& where)
{
    const String type = ReadString(record, L"type", where);
    boost::shared_ptr<Entity> entity;
    // Image kinds are held here under their common base, so that the blend mode is read in one
    // place for both before the pointer moves on to entity.
    boost::shared_ptr<AbstractImageEntity> image;
    if (type == L"IMAGE") {
        const boost::shared_ptr<ImageRegion> region = boost::make_shared<ImageRegion>(ReadString(record, L"image", where));
        region->width = ReadFloat(record, L"width", where);
        region->height = ReadFloat(record, L"height", where);
        image = region;
    } else if (type == L"STRETCH") {
        image = boost::make_shared<StretchingImageRegion>(ReadString(record, L"image", where));
    } else if (type == L"SUBLAYOUT") {
        // The sub-layout is given the shared layout object itself, which may still have no
        // entities; those added later in the second pass show through it. For an id the file does
        // not define, the pointer is null.
        entity = boost::make_shared<SubLayout>(FindOrAddEmpty(ReadString(record, L"layout", where)));
    } else if (type == L"HELPERPOINT") {
        entity = boost::make_shared<HelperPoint>();
    } else if (type == L"FILLRECT") {
        entity = boost::make_shared<FillRect>();
    } else if (type == L"HELPERRECT") {
        entity = boost::make_shared<HelperRect>();
    } else {
        // Takes every word not matched above. A null result means the word is no text kind either,
        // and the record is dropped below.
        entity = MakeText(type, record, where);
    }
    if (image) {
        image->blendMode = BlendFromWord(ReadString(record, L"blendMode", where));
        entity = image;
    }
    if (!entity) {
        QX_LOG(traceLayout) << "LayoutData: " << m_Path << ": " << where << ": type \"" << type
                            << "\" is no entity kind; skipped\n";
        return entity;
    }

    // The class decides, not the type word, so a new kind derived from AbstractColoredEntity gets
    // its colour here without another branch.
    if (AbstractColoredEntity* coloured = dynamic_cast<AbstractColoredEntity*>(entity.get())) {
        // An id no colour record defines is no fault of the record: white,
        // as the format says, without a line.
        const auto found = colors.find(ReadString(record, L"colorId", where));
        coloured->SetColor(found != colors.end() ? found->second : Color::WHITE);
    }
    entity->SetId(ReadString(record, L"entityName", where));
    entity->flags = ReadInt(record, L"flags", 0, where);
    // Both start from the file's value, visible when the key is missing. Later changes to visible
    // leave initiallyVisible as the record of what was loaded.
    entity->visible = entity->initiallyVisible = ReadBool(record, L"isVisible", true, where);

    const Array vertices = ReadArray(record, L"vertices", where);
    const int count = vertices.Size();
    entity->GetVertices().reserve(static_cast<size_t>(count));
    for (int v = 0; v < count; ++v) {
        // The entity's own index moves into the entity field, so a fault in a vertex is logged
        // with both numbers.
        const RecordPlace at = {"vertex", v, where.layout, where.index};
        const Object vertexRecord = ReadElement(vertices, v, at);
        // A skipped vertex moves the later ones down by one place. A record that merely lacks a
        // coordinate is kept, with 0 for it.
        if (vertexRecord.IsNull())
            continue;
        Vertex vertex;
        vertex.x = ReadFloat(vertexRecord, L"x", at);
        vertex.y = ReadFloat(vertexRecord, L"y", at);
        vertex.anchorX = ReadFloat(vertexRecord, L"anchorx", at);
        vertex.anchorY = ReadFloat(vertexRecord, L"anchory", at);
        entity->GetVertices().push_back(vertex);
    }
    return entity;
}

void LayoutData::Loader::CutCycles()
{
    // Depth first from each layout in file order, on a stack of our own (a
    // long chain of sub-layouts must not exhaust the thread's stack). An
    // edge into a layout still open on the stack closes a cycle: that
    // sub-layout keeps its place, name and box but shows nothing.
    enum State { kNew = 0, kOpen = 1, kDone = 2 };
    // A layout not met before gets a zero from the index operation, which is kNew, so nothing
    // needs to be filled in beforehand.
    std::unordered_map<const Layout*, int> state;
    struct Frame {
        Layout* layout;
        size_t next;
    };
    std::vector<Frame> stack;
    for (const boost::shared_ptr<Layout>& root : m_Order) {
        int& rootState = state[root.get()];
        // Already done when an earlier root led here, or when m_Order holds the layout twice
        // because its id was repeated.
        if (rootState != kNew)
            continue;
        rootState = kOpen;
        stack.push_back({root.get(), 0});
        while (!stack.empty()) {
            // Copied out of the frame, since the push further down can move the stack's storage
            // and leave a reference to the frame dangling.
            Layout* layout = stack.back().layout;
            Layout::EntityList& entities = layout->GetEntities();
            if (stack.back().next >= entities.size()) {
                // Set only once every entity has been looked at. A layout that several others use
                // is then found done and passed over: sharing is no cycle.
                state[layout] = kDone;
                stack.pop_back();
                continue;
            }
            // Advanced before going down, so that when the nested layout is finished this frame
            // resumes at the following entity.
            const size_t i = stack.back().next++;
            const SubLayout* sub = dynamic_cast<const SubLayout*>(entities[i].get());
            Layout* nested = sub ? sub->referencedLayout().get() : nullptr;
            if (!nested)
                continue;
            int& nestedState = state[nested];
            // Say A holds a sub-layout to B and B one to A. Starting from A, both are open when
            // B's entity leads to A, so the reference in B is dropped. Were B first in the file,
            // the one in A would go instead.
            if (nestedState == kOpen) {
                QX_LOG(traceLayout) << "LayoutData: " << m_Path << ": layout \"" << layout->GetId()
                                    << "\": sub-layout \"" << sub->GetId() << "\" leads back to layout \""
                                    << nested->GetId() << "\", which contains it; the reference is dropped\n";
                const boost::shared_ptr<SubLayout> cut = boost::make_shared<SubLayout>(boost::shared_ptr<Layout>());
                // The log line and this copy must come before the entry is replaced, because that
                // assignment can release the last owner of sub. The list keeps its length, so the
                // frame's next index stays right.
                static_cast<const Entity&>(*sub).DuplicateTo(cut);
                entities[i] = cut;
            } else if (nestedState == kNew) {
                // Marked open at the push, not when its frame is first handled, so every layout on
                // the stack is open and any edge back to one is recognised.
                nestedState = kOpen;
                stack.push_back({nested, 0});
            }
        }
    }
}

}  // namespace layout
}  // namespace qx
