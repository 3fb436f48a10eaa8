#pragma once
// The two-player lobby's texts, in both languages of the sample string
// tables (SampleStringTable.h): the lobby's titles while the host waits for
// a joiner and once both are in (MULTI_HOST, MULTI_LOBBY), and the notice of
// a session error whose link can no longer be used
// (MULTI_ERROR_UNAVAILABLE). The waiting, error and disconnection notices
// are the flow's (SampleMultiplayerStrings.h).

#include <vector>

#include "SampleLoadingStrings.h"

namespace samplecontent {

// In a fixed order. Header-only, as the flow's texts.
inline const std::vector<SampleString>& GetSampleLobbyStrings()
{
    static const std::vector<SampleString> strings = {
        {"MULTI_HOST", "Waiting for a player", "En attente d'un joueur"},
        {"MULTI_LOBBY", "Lobby", "Salon"},
        {"MULTI_ERROR_UNAVAILABLE", "The connection is no longer available.",
         "La connexion n'est plus disponible."},
    };
    return strings;
}

}  // namespace samplecontent
