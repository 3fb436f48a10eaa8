#include "microedition/m3g/renderer/SortedRenderNode.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexBuffer.h"

namespace m3g {

namespace {


constexpr int32_t kSortBlendReplace = 68;

// The state keys of an appearance, in the order they decide. Appearances
// that are not full appearances (no textures or fog) key those as null.
struct StateKey {
    const Object3D* texture0 = nullptr;
    const Object3D* texture1 = nullptr;
    const Object3D* fog = nullptr;
    const Object3D* compositing = nullptr;
    const Object3D* polygon = nullptr;
};

StateKey KeyOf(const AppearanceBase* base)
{
    StateKey key;
    if (!base)
        return key;
    key.compositing = base->GetCompositingMode();
    key.polygon = base->GetPolygonMode();
    if (const Appearance* full = dynamic_cast<const Appearance*>(base)) {
        key.texture0 = full->GetTexture(0);
        key.texture1 = full->GetTexture(1);
        key.fog = full->GetFog();
    }
    return key;
}

// None first, then the order the objects were made in. Never their
// addresses: those follow the allocator, which hands out memory in whatever
// order the threads' allocations came (a loader's beside the game
// thread's), so coplanar draws (a window on a car's body) would come out on
// top one run and below the next.
int CompareObjects(const Object3D* a, const Object3D* b)
{
    const uint64_t sa = a ? a->GetSerial() : 0;
    const uint64_t sb = b ? b->GetSerial() : 0;
    if (sa < sb)
        return -1;
    if (sb < sa)
        return 1;
    return 0;
}

}  // namespace

bool RenderNodeLess(const SortedRenderNode& a, const SortedRenderNode& b)
{
    if (a.layer != b.layer)
        return a.layer < b.layer;
    const bool aBlended = a.blending != kSortBlendReplace;
    const bool bBlended = b.blending != kSortBlendReplace;
    if (aBlended != bBlended)
        return !aBlended;
    if (a.skinned != b.skinned)
        return !a.skinned;
    if (a.skinned) {
        const int c = CompareObjects(a.vertexBuffer, b.vertexBuffer);
        if (c != 0)
            return c < 0;
    }
    if (a.appearance != b.appearance) {
        const StateKey ka = KeyOf(a.appearance);
        const StateKey kb = KeyOf(b.appearance);
        const Object3D* const pa[] = {ka.texture0, ka.texture1, ka.fog, ka.compositing, ka.polygon};
        const Object3D* const pb[] = {kb.texture0, kb.texture1, kb.fog, kb.compositing, kb.polygon};
        for (int i = 0; i < 5; ++i) {
            const int c = CompareObjects(pa[i], pb[i]);
            if (c != 0)
                return c < 0;
        }
    }
    const int v = CompareObjects(a.vertexBuffer, b.vertexBuffer);
    if (v != 0)
        return v < 0;
    return CompareObjects(a.indexBuffer, b.indexBuffer) < 0;
}

}  // namespace m3g
