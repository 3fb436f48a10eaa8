/*
 * Fills a root group, made once per Model, with a node tree taken from the cache or else read from
 * the file. Load empties the old content first, fetches the tree and the clip table independently,
 * then optimizes, attaches and, where due, commits the tree. Unload undoes this and gives back a
 * reserved cache record; the destructor runs it too.
 */
#include "general/models/Model.h"

#include "general/animation/AnimData3D.h"
#include "general/animation/AnimPlayer3D.h"
#include "general/models/ModelInternal.h"
#include "general/nodetree/M3GVisitor.h"
#include "qx/Path.h"
#include "qx/VFS.h"
#include "qx/log/Guard.h"

qx::String Model::s_ModelsRoot;

Model::Model() : rootGroup(new m3g::Group()) {}

Model::~Model()
{
    Unload();
}

void Model::Load(const qx::String& path, int flags)
{
    Unload();
    const qx::String fullPath = s_ModelsRoot + path;

    bool commitDue = false;
    midp::ReferenceCountedPointer<m3g::Node> node = LoadNodeCached(fullPath, true);
    if (!node) {
        node = LoadNodeUncached(fullPath);
        if (node && (flags & kMergeSkinnedMeshes) != 0) {
            qx::ThreadLockGuard guard(modelinternal::StaticsLock());
            m_Names = MergeSkinnedMeshes(*node);
        }
        // Only a tree just read from the file can be due: flags 0 or kOwnAppearances commit, while
        // kMergeSkinnedMeshes or kNoCommit prevents it.
        commitDue = (flags & (kMergeSkinnedMeshes | kNoCommit)) == 0;
    }

    // The clip table is looked for whether or not the model itself loaded:
    // its owner may drive the player's clock without a tree.
    const qx::String clipPath = s_ModelsRoot + qx::Path::Basename(path) + L".bin";
    // Without a clip file, animData and animPlayer stay null, as Unload left them.
    qx::FileInfo info;
    if (qx::VFS::GetVFS()->GetFileInfo(clipPath, info)) {
        animData = AnimData3D::GetAnimData3D(clipPath);
        animPlayer.reset(new AnimPlayer3D());
        if ((flags & kUnboundPlayer) == 0)
            animPlayer->SetNode(node, animData);
    }

    // Returning here leaves m_Path naming the last model that did load.
    if (!node)
        return;
    // The skinned meshes' vertex buffers are still shared with the file's
    // objects until the walk gives them buffers of their own.
    qx::ThreadLockGuard guard(modelinternal::StaticsLock());
    M3GVisitorOptimizeSkinnedMeshes optimize;
    M3GVisitor::Apply(optimize, *node, true, true);

    m_Path = path;
    rootGroup->AddChild(node.get());
    if ((flags & kOwnAppearances) != 0)
        DuplicateAppearances(*rootGroup);
    if (commitDue) {
        M3GVisitorCommit commit;
        M3GVisitor::Apply(commit, *rootGroup, true, true);
    }
}

void Model::Unload()
{
    while (rootGroup->GetChildCount() > 0) {
        // A refused removal must end the loop, or it would ask for the same child 0 forever.
        if (!rootGroup->RemoveChild(rootGroup->GetChild(0)))
            break;
    }
    animData.reset();
    animPlayer.reset();
    if (m_Reserved) {
        qx::ThreadLockGuard guard(modelinternal::StaticsLock());
        // The flag lies in the shared record, so it is cleared while m_Reserved still points
        // there; a reset alone would leave the node marked as taken.
        m_Reserved->inUse = false;
        m_Reserved.reset();
    }
}

void Model::SetHidden(bool hidden)
{
    m_Hidden = hidden;
    rootGroup->SetRenderingEnable(!hidden);
}

void Model::SetAlphaFactor(float factor)
{
    QX_FAIL_NOT_FINITE(modellog::perfHi, factor);
    M3GVisitorAlphaFactor visitor(factor);
    M3GVisitor::Apply(visitor, *rootGroup, true, true);
}
