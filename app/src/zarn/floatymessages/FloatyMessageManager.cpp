/*
 * Keeps floating messages in a list that owns a share of each, advances them once a frame and
 * drops the finished ones. A message enters at the back, so later ones draw over earlier ones.
 * Update and draw walk the same list separately, so a message finished in an update is gone before
 * the next draw.
 */
#include "zarn/floatymessages/FloatyMessageManager.h"

#include "qx/IFont.h"
#include "qx/SpriteGraphics.h"
#include "qx/log/Guard.h"
#include "zarn/Application.h"
#include "zarn/floatymessages/FloatyMessage.h"

namespace zarn {
namespace floatymessages {

namespace {

qx::log::LogBuffer g_Warn("FloatyMessages/warn", &qx::log::warn, true, false);

int ApplicationTier()
{
    // Without an application the tier reads as 0, which gives the 18-point default font.
    const qx::app::Application* application = qx::app::Application::GetApplication();
    return application ? application->GetTier() : 0;
}

}  // namespace

FloatyMessageManager::FloatyMessageManager()
    : m_DefaultFont(qx::IFont::CreateDefaultFont(GetDefaultFontSize(ApplicationTier())))
{
}

FloatyMessageManager::FloatyMessageManager(const boost::shared_ptr<qx::IFont>& defaultFont)
    : m_DefaultFont(defaultFont)
{
}

FloatyMessageManager::~FloatyMessageManager() {}

bool FloatyMessageManager::AddFloatyMessage(const boost::shared_ptr<FloatyMessage>& message)
{
    QX_FAIL_COND_V(!message, g_Warn, false, "no message to add");
    m_Messages.push_back(message);
    return true;
}

int FloatyMessageManager::OnUpdate(const qx::Timestep& step)
{
    // The end is read again on each pass, so a message added during an update is itself updated in
    // the same frame. erase returns the next position, so only the other branch advances.
    for (MessageList::iterator it = m_Messages.begin(); it != m_Messages.end();) {
        // Held for the step: the message may drop the last other reference.
        const boost::shared_ptr<FloatyMessage> message = *it;
        message->OnUpdate(step);
        if (message->IsFinished())
            it = m_Messages.erase(it);
        else
            ++it;
    }
    return 0;
}

void FloatyMessageManager::OnDraw(qx::SpriteGraphics& graphics, const Vectormath::Aos::Matrix4& viewProjection)
{
    for (const boost::shared_ptr<FloatyMessage>& entry : m_Messages) {
        const boost::shared_ptr<FloatyMessage> message = entry;
        graphics.SetFont(message->GetFont() ? message->GetFont() : m_DefaultFont);
        message->OnDraw(graphics, viewProjection);
    }
}

}  // namespace floatymessages
}  // namespace zarn
