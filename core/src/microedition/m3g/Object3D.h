#pragma once
// The base of every object of the retained-mode 3D model: user id and name
// to find it by, animation tracks, integer-keyed user data, duplication of
// whole object graphs, the class id of each concrete class, and the serial
// number that orders objects by when they were made.

#include <cstdint>

#include "microedition/Object.h"
#include "microedition/array.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"

namespace qx {
class MemoryBuffer;
}

namespace m3g {

class AnimationTrack;
class Object3DFinder;

class Object3D : public midp::Object {
public:
    // Class ids returned by GetM3GUniqueClassID (the abstract classes have
    // none).
    enum ClassID {
        kClassAnimationController = 1,
        kClassAnimationTrack = 2,
        kClassAppearance = 3,
        kClassBackground = 4,
        kClassCamera = 5,
        kClassCompositingMode = 6,
        kClassFog = 7,
        kClassPolygonMode = 8,
        kClassGroup = 9,
        kClassImage2D = 10,
        kClassTriangleStripArray = 11,
        kClassMesh = 14,
        kClassSkinnedMesh = 16,
        kClassTexture2D = 17,
        kClassKeyframeSequence = 19,
        kClassVertexArray = 20,
        kClassVertexBuffer = 21,
        kClassWorld = 22,
        kClassIndexBuffer = 27,
        kClassSubmesh = 100,
    };

    // Animation property ids.
    enum AnimationProperty {
        ALPHA = 256,
        AMBIENT_COLOR = 257,
        COLOR = 258,
        CROP = 259,
        DENSITY = 260,
        DIFFUSE_COLOR = 261,
        EMISSIVE_COLOR = 262,
        FAR_DISTANCE = 263,
        FIELD_OF_VIEW = 264,
        INTENSITY = 265,
        MORPH_WEIGHTS = 266,
        NEAR_DISTANCE = 267,
        ORIENTATION = 268,
        PICKABILITY = 269,
        SCALE = 270,
        SHININESS = 271,
        SPECULAR_COLOR = 272,
        SPOT_ANGLE = 273,
        SPOT_EXPONENT = 274,
        TRANSLATION = 275,
        VISIBILITY = 276,
    };

    // One duplication run: the copies made so far, so that an object
    // reached twice is copied once, and the plain pointer fields of copies
    // that still point at source objects and follow them when those are
    // copied later in the run.
    class DuplicateContext {
    public:
        DuplicateContext();

        // The copy of source made in this run, or null.
        Object3D* GetCopy(const Object3D* source) const;
        void AddCopy(const Object3D* source, Object3D* copy);
        // slot is a plain (uncounted) pointer field of a copy.
        void AddFixup(Object3D** slot);
        // Redirects every registered slot that points at source to copy.
        void ApplyFixups(const Object3D* source, Object3D* copy);

    private:
        orvostl::vector<Object3D**> m_Fixups;
        orvostl::hash_map<const Object3D*, Object3D*> m_Copies;
    };

    Object3D();
    ~Object3D() override;
    Object3D(const Object3D&) = delete;
    Object3D& operator=(const Object3D&) = delete;

    // A new default object of the same class, at count 0.
    virtual Object3D* NewInstance() const = 0;
    virtual void UpdateAnimationProperty(int property, const float* values);
    virtual void UpdateAnimationProperty(int property, const midp::array<int>& values);
    // Runs after every track of one pass: classes that sum several tracks on
    // one property apply the sums here.
    virtual void PostAnimate(int time);
    // Copies this class's part into copy; each class calls its base first.
    virtual void DuplicateTo(Object3D* copy, DuplicateContext* context) const;
    virtual void FindReferences(Object3DFinder& finder) const;
    // Animates owned animatable objects and returns the smallest of their
    // results; the base returns time.
    virtual int AnimateReferences(int time) const;
    // The number of directly referenced objects; written from index 0 when
    // references has a non-zero length (callers pass the returned length).
    virtual int GetReferences(midp::array<Object3D*>& references) const;
    virtual int GetM3GUniqueClassID() const = 0;

    // Animates this object at a world time in milliseconds; returns the
    // result of AnimateReferences, 0 when animation is disabled.
    int Animate(int time);

    // Appends the track, counted. Null entries are kept and skipped.
    void AddAnimationTrack(AnimationTrack* track);
    // Removes the first entry equal to track; no effect when absent.
    void RemoveAnimationTrack(AnimationTrack* track);
    int GetAnimationTrackCount() const { return static_cast<int>(m_AnimationTracks.size()); }
    AnimationTrack* GetAnimationTrack(int index) const;

    // This object when it matches, else the first match among its
    // references, depth first; null when none.
    Object3D* Find(int userID);
    Object3D* Find(const qx::String& name);

    // Stores a handle sharing buffer's storage; a key that already holds a
    // buffer keeps it.
    void SetUserData(int key, const qx::MemoryBuffer& buffer);
    // A handle sharing the stored storage, or an empty buffer.
    qx::MemoryBuffer GetUserData(int key) const;

    // The copy of this object in context (made on first request), at count 0.
    // A null context duplicates through a fresh context of its own.
    Object3D* Duplicate(DuplicateContext* context = nullptr) const;

    // The count of objects made before this one in the process, plus one:
    // objects made in the same order number alike on every run, where their
    // addresses follow the allocator, which interleaves the allocations of
    // every thread as they come. Whatever orders objects by their identity
    // (the renderer's draw order) orders them by this. Any thread.
    uint64_t GetSerial() const { return m_Serial; }

    int GetUserID() const { return m_UserID; }
    void SetUserID(int userID) { m_UserID = userID; }
    const qx::String& GetName() const { return m_Name; }
    void SetName(const qx::String& name) { m_Name = name; }

    // Switched directly by the users of the model; when false Animate does
    // nothing.
    bool m_AnimationEnabled;

protected:
    // Lets FindReferences visit one referenced object.
    static void FindIn(Object3D* object, Object3DFinder& finder);
    // Lets GetReferences write entry index when there is room.
    static void PutReference(midp::array<Object3D*>& references, int index, Object3D* object)
    {
        if (index < references.length()) {
            references[index] = object;
        }
    }

private:
    struct UserDataMap;

    orvostl::vector<AnimationTrack*> m_AnimationTracks;
    const uint64_t m_Serial;
    int32_t m_UserID;
    qx::String m_Name;
    UserDataMap* m_UserData;
};

}  // namespace m3g
