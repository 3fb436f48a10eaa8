// The lobby (screen 40): its widgets, the lobby data helper's callbacks and
// the lobby's animations. A first cut: the widgets are built and shown by
// the lobby's own code as it lands.

#include "zarn/ui/MultiplayerLayoutLayer.h"

#include "zarn/multiplayer/ZARNMultiplayer.h"
#include "zarn/ui/ArrowBox.h"

namespace zarn {
namespace ui {

void MultiplayerLayoutLayer::OnContructionLobby() {}

void MultiplayerLayoutLayer::CreateAnimationsLobby(const qx::BaseRectangle<float>&) {}

void MultiplayerLayoutLayer::InitAnimationsLobby() {}

void MultiplayerLayoutLayer::ResetRaceItems() {}

void MultiplayerLayoutLayer::ResetCarItems() {}

void MultiplayerLayoutLayer::UpdateCareerUIColours() {}

void MultiplayerLayoutLayer::OnCopItemChanged(const qx::String&, int) {}

void MultiplayerLayoutLayer::OnTrackItemChanged(const qx::String&, int) {}

void MultiplayerLayoutLayer::OnCarItemChanged(const qx::String&, int) {}

bool MultiplayerLayoutLayer::OnRandomPressed()
{
    return true;
}

void MultiplayerLayoutLayer::OnCareerDataChanged() {}

void MultiplayerLayoutLayer::OnTrackDataChanged() {}

void MultiplayerLayoutLayer::OnCarDataChanged() {}

void MultiplayerLayoutLayer::OnOpponentDataChanged() {}

void MultiplayerLayoutLayer::OnPeerStatusChanged() {}

void MultiplayerLayoutLayer::UpdatePeerInfo() {}

qx::String MultiplayerLayoutLayer::GetOpponentName() const
{
    return m_MultiplayerFlow ? m_MultiplayerFlow->GetOpponentName() : qx::String();
}

}  // namespace ui
}  // namespace zarn
