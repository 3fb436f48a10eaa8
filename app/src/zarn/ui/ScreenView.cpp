/*
 * Gives the screens their view size, read afresh from the platform's orientation on each call, and
 * the selected career, asked of a replaceable callback.
 */
#include "zarn/ui/ScreenView.h"

#include "qx/Orientation.h"
#include "qx/Platform.h"

namespace zarn {
namespace ui {

namespace {

CareerSource& Source()
{
    // Built on first use, so setting a source during static initialisation works too.
    static CareerSource source;
    return source;
}

}  // namespace

void GetOrientedViewSize(float& width, float& height)
{
    width = kDefaultViewWidth;
    height = kDefaultViewHeight;
    const boost::shared_ptr<qx::Orientation> orientation = qx::Platform::GetPlatform().GetOrientation();
    // Both sides must be positive: 800 x 0 keeps both defaults, never a mix.
    if (orientation && orientation->GetWidth() > 0 && orientation->GetHeight() > 0) {
        width = static_cast<float>(orientation->GetWidth());
        height = static_cast<float>(orientation->GetHeight());
    }
}

void SetCareerSource(const CareerSource& source)
{
    Source() = source;
}

gamedata::CareerType::CareerType GetSelectedCareer()
{
    const CareerSource& source = Source();
    // An empty source counts as Cop.
    return source ? source() : gamedata::CareerType::Cop;
}

}  // namespace ui
}  // namespace zarn
