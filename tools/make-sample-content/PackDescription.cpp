/*
 * Stores a list of atlas images in a serialized database and returns its bytes. The rectangle
 * struct is defined first, because the rectangles of the boxes refer to it by index; then one
 * object per image is filled and put into an array that already hangs on the root. When creating
 * or storing something fails, the result is an empty string instead of a partly filled database.
 */
#include "PackDescription.h"

#include "qx/QXString.h"
#include "qx/serialization/Database.h"

#include "DatabaseBytes.h"

namespace samplecontent {

namespace {

namespace sb = qx::serialization;

// "Rectangle": four Int32 fields laid out one after the other.
sb::Struct MakeRectangleStruct(sb::Database& db)
{
    const wchar_t* const names[] = {L"x", L"y", L"width", L"height"};
    const sb::Struct rectangle = db.CreateStruct(L"Rectangle", 4);
    if (!rectangle.IsValid())
        return rectangle;
    for (int k = 0; k < 4; ++k) {
        // Re-fetched each time: naming a field may grow the tables.
        const int name = db.GetString(qx::String(names[k]));
        sb::binary::FieldDefinition* field = db.GetFieldDefinition(*db.GetStructDefinition(rectangle.GetIndex()), k);
        field->m_Name = static_cast<uint16_t>(name);
        field->m_Kind = sb::FieldType::Int32;
        field->m_TypeIndex = 0;
        // The first field has no predecessor; each later one is placed after field k - 1, so the
        // fields have to be laid out in ascending order.
        const sb::binary::FieldDefinition* previous =
            k ? db.GetFieldDefinition(*db.GetStructDefinition(rectangle.GetIndex()), k - 1) : nullptr;
        db.SetFieldOffset(*field, previous);
    }
    return rectangle;
}

// A "Rectangle" stored in place in the box under the name.
bool SetRectangle(sb::Database& db, const sb::Object& box, const wchar_t* name, const sb::Struct& rectangle,
                  const qx::BaseRectangle<int>& value)
{
    // The kind alone does not say which struct is embedded; the index ties the value to the
    // rectangle definition.
    const sb::FieldType type(sb::FieldType::EmbeddedStruct, rectangle.GetIndex());
    uint8_t* storage = box.GetDataForWrite(name, type);
    if (!storage)
        return false;
    db.InitializeValue(type, storage);
    // The four values are set through this object and not written back to the box, so it has to
    // refer to the box's own storage. That is why the storage is obtained and initialised first.
    const sb::Object stored = box.Get<sb::Object>(name);
    return !stored.IsNull() && stored.Set(L"x", value.x) && stored.Set(L"y", value.y) &&
           stored.Set(L"width", value.width) && stored.Set(L"height", value.height);
}

}  // namespace

std::string WritePackDescription(const std::vector<PackImage>& images)
{
    sb::Database db;
    const sb::Struct rectangle = MakeRectangleStruct(db);
    if (!rectangle.IsValid())
        return std::string();
    // Sized for the images up front, so that the loop can write element i directly.
    const sb::Array boxes = db.CreateArray(sb::FieldType(sb::FieldType::ObjectRef, 0), static_cast<int>(images.size()));
    if (boxes.IsNull() || !db.GetRoot().Set(L"boxes", boxes))
        return std::string();
    for (size_t i = 0; i < images.size(); ++i) {
        const PackImage& image = images[i];
        const sb::Object box = db.CreateObject();
        // The chain stops at the first refusal. The reference to the box goes into the array last,
        // once its fields are stored.
        const bool stored =
            !box.IsNull() && box.Set(L"name", qx::StringFromStdString(image.name)) &&
            box.Set(L"texture", image.page) && box.Set(L"source_width", image.sourceWidth) &&
            box.Set(L"source_height", image.sourceHeight) && box.Set(L"content_scale", image.contentScale) &&
            SetRectangle(db, box, L"source_rect", rectangle, image.sourceRect) &&
            SetRectangle(db, box, L"dest_rect", rectangle, image.destRect) &&
            sb::internal::TypeConversion::Write(&db, boxes.GetData(static_cast<int>(i)), boxes.GetElementType(), box);
        if (!stored)
            return std::string();
    }
    return SaveDatabase(db);
}

}  // namespace samplecontent
