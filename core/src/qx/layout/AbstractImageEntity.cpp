/*
 * Looks its image up by name at each draw, in a single texture pack or in the first pack of a list
 * that holds it, and passes the result to InternalDrawImage, where each image class places it. The
 * clip fractions are only stored and copied here.
 */
#include "qx/layout/AbstractImageEntity.h"

#include "qx/TexturePack.h"
#include "qx/log/Guard.h"
#include "qx/layout/LayoutLog.h"

namespace qx {
namespace layout {

void AbstractImageEntity::Draw(SpriteGraphics& graphics, const boost::shared_ptr<TexturePack>& pack, float x,
                               float y, float width, float height, int mask)
{
    // The mask is tested bit by bit: 3 draws images along with texts, 2 skips this entity.
    if (!(mask & kDrawImages) || !pack)
        return;
    const boost::shared_ptr<TextureImage> image = pack->GetImage(imageName, TexturePack::WARN_MISSING);
    if (image)
        InternalDrawImage(graphics, image, x, y, width, height);
}

void AbstractImageEntity::DrawFromPackList(SpriteGraphics& graphics, const PackList& packs, float x, float y,
                                           float width, float height, int mask)
{
    if (!(mask & kDrawImages))
        return;
    for (const boost::shared_ptr<TexturePack>& pack : packs) {
        if (!pack)
            continue;
        const boost::shared_ptr<TextureImage> image = pack->GetImage(imageName, TexturePack::WARN_MISSING);
        if (image) {
            InternalDrawImage(graphics, image, x, y, width, height);
            // Without this return, an image held by two packs would be drawn twice, and a
            // translucent one would come out denser.
            return;
        }
    }
}

bool AbstractImageEntity::ContainsPoint(float, float, float, float, float, float)
{
    // Replaces Entity's rectangle test, so even a two-vertex image takes no hits unless a derived
    // class overrides this again.
    return false;
}

void AbstractImageEntity::SetClip(float left, float right, float top, float bottom)
{
    QX_FAIL_NOT_FINITE(traceLayout, left, right, top, bottom);
    clipLeft = left;
    clipRight = right;
    clipTop = top;
    clipBottom = bottom;
    clipRectSet = true;
}

void AbstractImageEntity::DuplicateTo(const boost::shared_ptr<AbstractImageEntity>& target) const
{
    AbstractColoredEntity::DuplicateTo(target);
    if (!target)
        return;
    // The base call has already copied clipRectSet, so the fractions below must go along with it.
    target->imageName = imageName;
    target->resetColor = resetColor;
    target->clipLeft = clipLeft;
    target->clipRight = clipRight;
    target->clipTop = clipTop;
    target->clipBottom = clipBottom;
}

}  // namespace layout
}  // namespace qx
