#include "microedition/m3g/renderer/SortedRenderNode.h"

#include <functional>

#include "microedition/m3g/Appearance.h"

namespace m3g {

namespace {


constexpr int32_t kSortBlendReplace = 68;

// The state keys of an appearance, in the order they decide. Appearances
// that are not full appearances (no textures or fog) key those as null.
struct StateKey {
    const void* texture0 = nullptr;
    const void* texture1 = nullptr;
    const void* fog = nullptr;
    const void* compositing = nullptr;
    const void* polygon = nullptr;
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

// Addresses compared through std::less, which is a total order even for
// pointers into different objects.
int ComparePointers(const void* a, const void* b)
{
    std::less<const void*> less;
    if (less(a, b))
        return -1;
    if (less(b, a))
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
        const int c = ComparePointers(a.vertexBuffer, b.vertexBuffer);
        if (c != 0)
            return c < 0;
    }
    if (a.appearance != b.appearance) {
        const StateKey ka = KeyOf(a.appearance);
        const StateKey kb = KeyOf(b.appearance);
        const void* const pa[] = {ka.texture0, ka.texture1, ka.fog, ka.compositing, ka.polygon};
        const void* const pb[] = {kb.texture0, kb.texture1, kb.fog, kb.compositing, kb.polygon};
        for (int i = 0; i < 5; ++i) {
            const int c = ComparePointers(pa[i], pb[i]);
            if (c != 0)
                return c < 0;
        }
    }
    const int v = ComparePointers(a.vertexBuffer, b.vertexBuffer);
    if (v != 0)
        return v < 0;
    return ComparePointers(a.indexBuffer, b.indexBuffer) < 0;
}

}  // namespace m3g
