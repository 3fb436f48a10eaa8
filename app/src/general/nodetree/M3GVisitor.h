#pragma once
// The one walk over a 3D node tree. A visitor answers, for each object it is
// shown, whether to go on below it (kContinue), to end the whole walk
// (kStop) or to pass over what lies below it (kSkipChildren). Groups are
// walked in pre-order; with the flags, the appearances of a mesh come after
// the mesh and the skeleton of a skinned mesh after its appearances.
//
// Visitors live on the stack of the operation that uses them. The walk and
// these visitors need nothing of Model, so that the animation player, which
// a model owns, can search the trees it plays; the visitor that rewrites
// skinned meshes' positions through Model sits with the model
// (general/models/ModelInternal.h).

#include "microedition/ReferenceCountedPointer.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"

namespace m3g {
class AnimationController;
class AnimationTrack;
class Appearance;
class Object3D;
}  // namespace m3g

class M3GVisitor {
public:
    enum Verdict {
        kContinue = 0,
        kStop = 1,
        kSkipChildren = 2,
    };

    virtual int Visit(m3g::Object3D& object) = 0;

    // kStop when a visitor ended the walk, otherwise the root's own verdict
    // or kContinue.
    static int Apply(M3GVisitor& visitor, m3g::Object3D& object, bool visitSkeletons, bool visitAppearances);

protected:
    ~M3GVisitor() {}
};

// Sets the alpha factor of every mesh that has a vertex buffer.
class M3GVisitorAlphaFactor final : public M3GVisitor {
public:
    explicit M3GVisitorAlphaFactor(float factor) : m_Factor(factor) {}
    int Visit(m3g::Object3D& object) override;

private:
    float m_Factor;
};

// Walks the tree and changes nothing: the load's last pass over a new copy.
class M3GVisitorCommit final : public M3GVisitor {
public:
    int Visit(m3g::Object3D& object) override;
};

// The first object of the name, in walk order.
class M3GVisitorFindNode final : public M3GVisitor {
public:
    explicit M3GVisitorFindNode(const qx::String& name) : m_Name(name) {}
    int Visit(m3g::Object3D& object) override;
    m3g::Object3D* GetFound() const { return m_Found; }

private:
    qx::String m_Name;
    m3g::Object3D* m_Found = nullptr;
};

// The first animation controller of the name among the objects' animation
// tracks; objects whose animation is switched off are not looked below.
class M3GVisitorFindAnimationController final : public M3GVisitor {
public:
    explicit M3GVisitorFindAnimationController(const qx::String& name) : m_Name(name) {}
    int Visit(m3g::Object3D& object) override;
    m3g::AnimationController* GetFound() const { return m_Found; }

private:
    qx::String m_Name;
    m3g::AnimationController* m_Found = nullptr;
};

// Gives each submesh a copy of its appearance, one copy per distinct
// appearance, shared as the originals were.
class M3GVisitorDuplicateAppearances final : public M3GVisitor {
public:
    M3GVisitorDuplicateAppearances();
    ~M3GVisitorDuplicateAppearances();
    int Visit(m3g::Object3D& object) override;

private:
    orvostl::map<m3g::Appearance*, midp::ReferenceCountedPointer<m3g::Appearance>> m_Copies;
    // The keys of m_Copies, held for the walk.
    orvostl::vector<midp::ReferenceCountedPointer<m3g::Appearance>> m_Originals;
};

// Which objects (and appearances) hold each animation track.
class M3GVisitorCollectAnimationTrackReferences final : public M3GVisitor {
public:
    using HolderMap = orvostl::map<m3g::AnimationTrack*, orvostl::vector<m3g::Object3D*>>;
    int Visit(m3g::Object3D& object) override;
    const HolderMap& GetHolders() const { return m_Holders; }

private:
    HolderMap m_Holders;
};
