// The screen factory's preloaded event map: one EventSelectLayoutLayer for
// the details (7) and the eight tier maps, built while the menus load and
// handed out for each of those ids.

#include <boost/make_shared.hpp>

#include "qx/log/Guard.h"
#include "zarn/ui/EventSelectLayoutLayer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

bool LayoutLayerFactory::PreloadEventSelect()
{
    QX_FAIL_COND_V(!IsLayoutDataLoaded(), g_UIWarn, false,
                   "screens: the layout database is not loaded; the event map is not preloaded");
    const boost::shared_ptr<EventSelectLayoutLayer> layer =
        boost::make_shared<EventSelectLayoutLayer>(EventSelectLayoutLayer::kPreloadScreen);
    for (int screen = kFirstEventMapScreen; screen <= kLastEventMapScreen; ++screen)
        layer->AddLayout(screen, LoadScreenLayout(screen));
    layer->PreConstruct();
    if (m_EventSelect)
        RemoveEventListener(m_EventSelect.get());
    m_EventSelect = layer;
    return true;
}

void LayoutLayerFactory::ReleaseEventSelect()
{
    if (!m_EventSelect)
        return;
    RemoveEventListener(m_EventSelect.get());
    m_EventSelect.reset();
}

boost::shared_ptr<LayoutLayer> LayoutLayerFactory::InternalHandOutEventSelect(int screenId)
{
    const boost::shared_ptr<LayoutLayer> layer = m_EventSelect;
    QX_FAIL_COND_V(!layer, g_UIWarn, layer, "screens: the event map is not preloaded; no screen " << screenId);
    layer->SetInitialScreen(screenId);
    layer->OnConstruction();
    return layer;
}

}  // namespace ui
}  // namespace zarn
