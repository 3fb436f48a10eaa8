#include "qx/Layer.h"

#include "qx/LayerResizeEvent.h"
#include "qx/LayerStack.h"
#include "qx/Orientation.h"
#include "qx/log/LogBuffer.h"

namespace qx {

Layer::Layer(const char* name)
    : m_Visible(true), m_Width(0), m_Height(0), m_LayerStack(nullptr), m_Name(name ? name : "")
{
}

Layer::~Layer() {}

bool Layer::OnEvent(const Event&)
{
    return false;
}

void Layer::OnPrepare() {}

bool Layer::OnUpdate(const Timestep&)
{
    return false;
}

bool Layer::IsOpaque() const
{
    return false;
}

void Layer::SetOrientation(const boost::shared_ptr<Orientation>& orientation)
{
    // A stack that has no orientation yet hands an empty one to the layers it
    // admits; keep the size the layer has instead of reading through null.
    if (!orientation) {
        QX_LOG(log::warn) << "Layer: " << m_Name << " given no orientation; size stays " << m_Width << "x"
                          << m_Height << "\n";
        return;
    }
    m_Width = orientation->GetWidth();
    m_Height = orientation->GetHeight();
    OnEvent(LayerResizeEvent(m_Width, m_Height));
}

void Layer::SetVisible(bool visible)
{
    if (visible == m_Visible)
        return;
    m_Visible = visible;
    // Visibility decides which layers the stack walks.
    if (m_LayerStack)
        m_LayerStack->Refresh();
}

bool Layer::IsVisible() const
{
    return m_Visible;
}

bool Layer::ReceivesEvents() const
{
    return m_Visible;
}

bool IsOpaqueAndVisible(const boost::shared_ptr<Layer>& layer)
{
    return layer->IsOpaque() && layer->IsVisible();
}

}  // namespace qx
