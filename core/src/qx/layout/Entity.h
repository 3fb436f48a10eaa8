#pragma once
// The base of every element of a screen layout: a named shape of one
// vertex (a point) or two (opposite corners of a box), placed in the area
// the layout is drawn into, with visibility, a rotation and scale about a
// pivot, an optional clip region, a bit field of flags from the layout
// data and an optional tap callback.
//
// Entities are made by the layout database or by duplication straight into
// a boost::shared_ptr of their concrete class and owned by one layout's
// entity list. Screens read and write the public fields below directly, as
// the layout's by-name operations do. Game thread only, no locks.

#include <cstdint>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/BaseRectangle.h"
#include "qx/QXString.h"
#include "qx/layout/Vertex.h"

namespace qx {

class IClipRegion;
class SpriteGraphics;
class TexturePack;

namespace layout {

class Entity {
public:
    using VertexList = std::vector<Vertex>;
    using PackList = std::vector<boost::shared_ptr<TexturePack>>;

    Entity();
    // Virtual although every owner deletes through the concrete class: a
    // copy handed around as shared_ptr<Entity> made from a raw base pointer
    // must still destroy the whole object.
    virtual ~Entity();

    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // Draws into the area (x, y, width, height) when the draw mask has the
    // entity's bit; the base draws nothing.
    virtual void Draw(SpriteGraphics& graphics, const boost::shared_ptr<TexturePack>& pack, float x, float y,
                      float width, float height, int mask);
    // The base calls Draw with no pack: only images need one.
    virtual void DrawFromPackList(SpriteGraphics& graphics, const PackList& packs, float x, float y, float width,
                                  float height, int mask);
    // The base: only a two-vertex entity holds points, its box with the left
    // and top edges inside and the right and bottom edges outside.
    virtual bool ContainsPoint(float x, float y, float width, float height, float pointX, float pointY);
    virtual void Update(float seconds);
    // A new entity of the same class carrying this one's state but no tap
    // callback and no press.
    virtual boost::shared_ptr<Entity> Duplicate() const = 0;
    virtual float GetHeight() const;
    virtual float GetWidth() const;
    virtual float GetHeight(float origin, float size) const;
    virtual float GetWidth(float origin, float size) const;
    // No vertex: all zero; one: a zero-size box at its position; two or
    // more: the normalised box of vertices 0 and 1.
    virtual BaseRectangle<float> GetRect(float x, float y, float width, float height);
    virtual bool IsPoint() const;
    virtual bool IsRectangle() const;
    // Loaded visibility back, run-time anchor offsets and the tap callback
    // gone, pivot centred; transforms, clip, flags and press stay.
    virtual void Reset();

    VertexList& GetVertices() { return vertices; }
    const VertexList& GetVertices() const { return vertices; }
    // A vertex the entity does not have is refused with a log line; the
    // reference is then to a zero vertex that no entity owns.
    Vertex& GetVertex(int index);
    // The position of vertex index in the area; false, leaving the output
    // alone, when the entity has no such vertex.
    bool GetVertexPosition(int index, float x, float y, float width, float height, float& outX,
                           float& outY) const;

    const String& GetId() const { return id; }
    void SetId(const String& newId) { id = newId; }

    // Of vertex 0; 0 for an entity without vertices.
    float GetAnchorOffsetX() const;
    float GetAnchorOffsetY() const;
    // Every vertex alike, so the whole entity moves by (x * area width,
    // y * area height). A value that is not finite is refused with a log
    // line.
    void SetAnchorOffset(float x, float y);

    // Shared; null removes it.
    void SetClipRegion(const boost::shared_ptr<IClipRegion>& region) { clipRegion = region; }

    // Copies the base fields into target: everything but the tap callback
    // and the press. Each class's DuplicateTo calls its base's first.
    void DuplicateTo(const boost::shared_ptr<Entity>& target) const;

    VertexList vertices;
    float pivotX = 0.5f;  // fractions of the entity's box
    float pivotY = 0.5f;
    float rotation = 0.0f;  // radians
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    bool transformed = false;  // drawing applies pivot, rotation and scale
    boost::shared_ptr<IClipRegion> clipRegion;
    bool clipRectSet = false;  // an image was given a clip rectangle
    String id;
    int32_t flags = 0;  // "flags" of the layout data
    bool visible = true;
    bool initiallyVisible = true;
    boost::function<void()> onTap;
    int pressedPointer = -1;  // the last pointer that pressed it; -1 none

protected:
    // X1 - X0 (Y1 - Y0) of the positions of vertices 0 and 1 on one axis of
    // an area (origin, size): signed, and 0 without both vertices. The
    // sizes of the box entities.
    float InternalSpanX(float origin, float size) const;
    float InternalSpanY(float origin, float size) const;
    // When transformed: multiplies graphics' transform so that what follows
    // turns by rotation and scales by (scaleX, scaleY) about the pivot of
    // box. Each class passes the box it turns about.
    void InternalApplyTransform(SpriteGraphics& graphics, const BaseRectangle<float>& box) const;
};

}  // namespace layout
}  // namespace qx
