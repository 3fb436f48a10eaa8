#pragma once
// One named screen description: an ordered list of entities (images,
// stretching images, fills, texts, sub-layouts and helper shapes), drawn in
// list order into an area rectangle, advanced with the frame time, given
// touches, and changed by entity name.
//
// The layout database keeps one Layout per id and hands every caller the
// same object, so what a screen changes stays until it is changed back or
// Reset. A screen that wants the contents of one sub-layout for itself
// first gives it a private copy (SubLayout::CloneReferencedLayout).
//
// By-name lookups search this layout's list first, then the layouts of its
// sub-layouts depth first, so a name here always wins over the same name
// further down; ids are compared exactly. A lookup that finds nothing
// returns null and a setter does nothing, without a log line. Values that
// are not finite, pointer ids below 0 and layouts that contain themselves
// are refused with a line on the "layout" channel.
//
// Held by boost::shared_ptr. Game thread only, no locks.

#include <cstdint>
#include <type_traits>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/BaseRectangle.h"
#include "qx/Color.h"
#include "qx/QXString.h"
#include "qx/layout/Entity.h"
#include "vectormath/Vector2.h"

namespace qx {

class SpriteGraphics;
class TexturePack;

namespace layout {

class AbstractColoredEntity;
class AbstractText;
class ImageRegion;
class SubLayout;

class Layout {
public:
    using EntityList = std::vector<boost::shared_ptr<Entity>>;
    using PackList = Entity::PackList;
    using Point = Vectormath::Aos::Vector2;

    Layout();
    ~Layout();
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    void SetId(const String& id);
    const String& GetId() const { return m_Id; }
    // The list itself, in drawing order: the first is drawn underneath.
    // Null entries are not supported.
    EntityList& GetEntities() { return m_Entities; }
    const EntityList& GetEntities() const { return m_Entities; }
    // A deep copy: every entity copied (without tap callbacks or presses),
    // every sub-layout with a deep copy of its own, so nothing of the copy
    // is shared with this layout or the layout database. The tint is not
    // copied. Null for a layout that contains itself.
    boost::shared_ptr<Layout> Duplicate() const;

    // The last values given to SetAlphaFactor and SetModulationColor; the
    // entities keep their own copies, which are what drawing uses.
    float GetAlphaFactor() const { return m_AlphaFactor; }
    Color GetModulationColor() const { return m_ModulationColor; }

    // Every visible entity in list order into the area, with the mask
    // passed down (1 images and fills, 2 texts, 255 everything).
    void Draw(SpriteGraphics& graphics, const boost::shared_ptr<TexturePack>& pack, float x, float y, float width,
              float height, int mask);
    // The same for screens whose images come from several packs.
    void Draw(SpriteGraphics& graphics, const PackList& packs, float x, float y, float width, float height,
              int mask);
    // Every entity's Update; with recurse, after a sub-layout's own the
    // layout it refers to, to any depth.
    void Update(float seconds, bool recurse);
    // Alpha factor 1 and every entity of this list reset (loaded
    // visibility, no anchor offsets, no tap callbacks, centred pivots). The
    // layouts of sub-layouts, the tint and the entities' own alpha factors
    // are left as they are.
    void Reset();

    // Lookups by name: null when nothing of that class has the name.
    boost::shared_ptr<Entity> GetEntity(const wchar_t* name) const;
    boost::shared_ptr<Entity> GetEntity(const String& name) const;
    boost::shared_ptr<AbstractColoredEntity> GetColoredEntity(const wchar_t* name) const;
    boost::shared_ptr<AbstractColoredEntity> GetColoredEntity(const String& name) const;
    boost::shared_ptr<ImageRegion> GetImageRegion(const wchar_t* name) const;
    boost::shared_ptr<ImageRegion> GetImageRegion(const String& name) const;
    boost::shared_ptr<SubLayout> GetSubLayout(const wchar_t* name) const;
    boost::shared_ptr<SubLayout> GetSubLayout(const String& name) const;
    boost::shared_ptr<AbstractText> GetTextEntity(const wchar_t* name) const;
    boost::shared_ptr<AbstractText> GetTextEntity(const String& name) const;
    // The first entity named name that is a T: an entity of the name but
    // another class is passed over.
    template <class T>
    boost::shared_ptr<T> GetEntityRef(const wchar_t* name) const;
    // The same as a plain pointer, valid while its layout holds it.
    template <class T>
    T* GetEntity(const wchar_t* name) const;

    // Setters and queries by name.
    void SetEntityVisible(const wchar_t* name, bool visible);
    void SetEntityVisible(const String& name, bool visible);
    void SetEntityScale(const wchar_t* name, float scale);
    // Radians; the pivot stays.
    void SetEntityRotation(const wchar_t* name, float angle);
    // Pivot as fractions of the entity's box.
    void SetEntityRotation(const wchar_t* name, float angle, float pivotX, float pivotY);
    // For an image: about its centre.
    void SetImageRotation(const wchar_t* name, float angle);
    // The entity's GetRect in the area; all zero when not found.
    BaseRectangle<float> GetEntityRect(const wchar_t* name, float x, float y, float width, float height) const;
    BaseRectangle<float> GetEntityRect(const String& name, float x, float y, float width, float height) const;
    // The position of the entity's first vertex in the area; (0, 0) when
    // not found.
    Point GetEntityPosition(const wchar_t* name, float x, float y, float width, float height) const;
    Point GetHelperPointPosition(const wchar_t* name, float x, float y, float width, float height) const;
    void SetMutableText(const wchar_t* name, const String& text);
    void SetMutableText(const String& name, const String& text);
    void SetColoredEntityColor(const wchar_t* name, Color colour);
    void SetColoredEntityColor(const String& name, Color colour);
    void SetColoredEntityAlpha(const wchar_t* name, uint8_t alpha);
    // Stores a copy of callback as the entity's tap callback, replacing any
    // earlier one; false, storing nothing, when no entity has the name.
    bool RegisterOnTapCallback(const wchar_t* name, const boost::function<void()>& callback);
    bool RegisterOnTapCallback(const String& name, const boost::function<void()>& callback);

    // Whole-tree colour operations: every coloured entity of this layout
    // and of the layouts of its sub-layouts, to any depth.
    void SetModulationColor(Color colour);
    // Kept to 0..1; NaN is refused with a log line.
    void SetAlphaFactor(float factor);
    void SetColoredEntityAlphas(uint8_t alpha);
    void OverrideColoredEntityColors(Color colour);
    // Only entities whose flags share a bit with mask.
    void SetColoredEntityColors(Color colour, int mask);

    // Pointer input, with the area rectangle used for drawing. A tap is a
    // press and a release of the same pointer that both hit the same entity
    // with a tap callback. Pointer ids are 0 or more.
    bool OnPointerPressed(float x, float y, float width, float height, float pointerX, float pointerY, int pointer);
    // True when the release completed a tap and the callback ran.
    bool OnPointerReleased(float x, float y, float width, float height, float pointerX, float pointerY,
                           int pointer);
    // Forgets every press of the pointer here and in nested layouts.
    void ResetPointerState(int pointer);
    // The entity a touch at the point would tap: the earliest visible entity
    // in the list that has a tap callback and holds the point, else the
    // same search inside each visible sub-layout without a callback of its
    // own, in the sub-layout's box. Hidden entities take no taps.
    boost::shared_ptr<Entity> Hit(float x, float y, float width, float height, float pointerX, float pointerY);

private:
    using ClassTest = bool (*)(const Entity&);

    template <class T>
    static bool InternalIsA(const Entity& entity)
    {
        // Every entity is an Entity; the cast of a reference's address to
        // its own class would be a null test of a non-null pointer.
        if constexpr (std::is_same<T, Entity>::value) {
            (void)entity;
            return true;
        } else {
            return dynamic_cast<const T*>(&entity) != nullptr;
        }
    }

    // Marks the layout as being walked for the length of one recursive
    // operation, so that a layout reached again through its own sub-layouts
    // (bad data) is refused with a log line instead of recursing forever.
    class Visit {
    public:
        explicit Visit(const Layout& layout);
        ~Visit();
        Visit(const Visit&) = delete;
        Visit& operator=(const Visit&) = delete;
        explicit operator bool() const { return m_Entered; }

    private:
        const Layout& m_Layout;
        bool m_Entered;
    };

    // The layout a sub-layout entity draws, or null for any other entity
    // and for a sub-layout without one.
    static Layout* InternalNested(const Entity* entity);
    // Calls draw(entity) for every visible entity in order, once this
    // layout has been entered.
    template <class DrawFn>
    void InternalDrawVisible(const DrawFn& draw);

    // The entry of the first match (pointing into the list of the layout
    // that holds it), or null. Allocates nothing.
    const boost::shared_ptr<Entity>* InternalFind(const wchar_t* name, size_t length, ClassTest isA) const;
    const boost::shared_ptr<Entity>* InternalFind(const wchar_t* name, ClassTest isA) const;
    // The wide-string forms: the same search on the string's characters.
    template <class T>
    T* InternalFindAs(const String& name) const
    {
        const boost::shared_ptr<Entity>* found = InternalFind(name.data(), name.size(), &Layout::InternalIsA<T>);
        return found ? static_cast<T*>(found->get()) : nullptr;
    }
    template <class T>
    boost::shared_ptr<T> InternalFindRef(const String& name) const
    {
        const boost::shared_ptr<Entity>* found = InternalFind(name.data(), name.size(), &Layout::InternalIsA<T>);
        return found ? boost::static_pointer_cast<T>(*found) : boost::shared_ptr<T>();
    }
    const boost::shared_ptr<Entity>* InternalHit(float x, float y, float width, float height, float pointerX,
                                                 float pointerY);
    // Calls fn on every coloured entity of the tree and onLayout on every
    // layout of it, this one first.
    template <class ColoredFn, class LayoutFn>
    void InternalForEachColored(const ColoredFn& fn, const LayoutFn& onLayout);

    EntityList m_Entities;
    String m_Id;
    float m_AlphaFactor;
    Color m_ModulationColor;
    mutable bool m_Visiting;
};

template <class T>
boost::shared_ptr<T> Layout::GetEntityRef(const wchar_t* name) const
{
    const boost::shared_ptr<Entity>* found = InternalFind(name, &Layout::InternalIsA<T>);
    return found ? boost::dynamic_pointer_cast<T>(*found) : boost::shared_ptr<T>();
}

template <class T>
T* Layout::GetEntity(const wchar_t* name) const
{
    const boost::shared_ptr<Entity>* found = InternalFind(name, &Layout::InternalIsA<T>);
    return found ? dynamic_cast<T*>(found->get()) : nullptr;
}

}  // namespace layout
}  // namespace qx
