#pragma once
// Builders of the common layout records: an entity in a box, a fill, a
// picture, a sub-layout, a layout and a colour, written into a LayoutFile.

#include <cstdint>
#include <vector>

#include "LayoutFile.h"
#include "WriterBasics.h"

namespace samplecontent {
namespace layoutrecords {

// From (left, top) to (right, bottom) of the area; the second corner
// counts from the anchor (anchorX, anchorY) of the area (0 its top left, 1
// its bottom right).
struct Box {
    float left, top, right, bottom;
    float anchorX = 0.0f, anchorY = 0.0f;
};

inline sb::Object Boxed(LayoutFile& file, const wchar_t* type, const wchar_t* name, const Box& box)
{
    const sb::Object entity = file.Record();
    file.Text(entity, L"type", type).Text(entity, L"entityName", name);
    file.List(entity, L"vertices",
              {file.Vertex(box.left, box.top, 0.0f, 0.0f), file.Vertex(box.right, box.bottom, box.anchorX, box.anchorY)});
    return entity;
}

inline sb::Object Fill(LayoutFile& file, const wchar_t* name, const wchar_t* colour, const Box& box, int32_t flags)
{
    const sb::Object fill = Boxed(file, L"FILLRECT", name, box);
    file.Text(fill, L"colorId", colour).Int(fill, L"flags", flags);
    return fill;
}

// A picture of the pack ("hud/..."), drawn at the given size with its top
// left corner at (x, y) from the area's top left; tinted by the colour when
// one is named.
inline sb::Object Picture(LayoutFile& file, const wchar_t* name, const char* image, float x, float y, float width,
                          float height, const wchar_t* colour = nullptr)
{
    const sb::Object entity = file.Record();
    file.Text(entity, L"type", L"IMAGE")
        .Text(entity, L"entityName", name)
        .Text(entity, L"image", Wide(image).c_str())
        .Text(entity, L"blendMode", L"ALPHA")
        .Float(entity, L"width", width)
        .Float(entity, L"height", height);
    if (colour)
        file.Text(entity, L"colorId", colour);
    file.List(entity, L"vertices", {file.Vertex(x, y, 0.0f, 0.0f)});
    return entity;
}

inline sb::Object Sub(LayoutFile& file, const wchar_t* name, const wchar_t* layout, const Box& box)
{
    const sb::Object sub = Boxed(file, L"SUBLAYOUT", name, box);
    file.Text(sub, L"layout", layout);
    return sub;
}

// A text of the string table (stringId) or a mutable one (null), in the
// style and colour, aligned in its box, with layout flags.
inline sb::Object Caption(LayoutFile& file, const wchar_t* name, const wchar_t* stringId, const wchar_t* style,
                          const wchar_t* colour, const wchar_t* align, const Box& box, int32_t flags = 0)
{
    const sb::Object text = Boxed(file, stringId ? L"TEXT" : L"MUTABLETEXT", name, box);
    file.Text(text, L"font", style).Text(text, L"colorId", colour).Text(text, L"align", align).Int(text, L"flags", flags);
    if (stringId)
        file.Text(text, L"stringId", stringId);
    return text;
}

inline sb::Object Layout(LayoutFile& file, const wchar_t* id, const std::vector<sb::Object>& entities)
{
    const sb::Object layout = file.Record();
    file.Text(layout, L"layoutId", id).List(layout, L"entities", entities);
    return layout;
}

inline sb::Object Colour(LayoutFile& file, const wchar_t* id, uint32_t argb)
{
    const sb::Object colour = file.Record();
    file.Text(colour, L"colorId", id).Int(colour, L"argb", static_cast<int32_t>(argb));
    return colour;
}

}  // namespace layoutrecords
}  // namespace samplecontent
