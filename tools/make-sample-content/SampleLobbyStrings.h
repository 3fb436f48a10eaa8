#pragma once
// The two-player lobby's texts, in both languages of the sample string
// tables (SampleStringTable.h): the notice of a session error whose link can
// no longer be used (MULTI_ERROR_UNAVAILABLE). The lobby's titles are the
// screens' (SampleMultiplayer.h); the waiting, error and disconnection
// notices the flow's (SampleMultiplayerStrings.h).

#include <vector>

#include "SampleLoadingStrings.h"

namespace samplecontent {

// In a fixed order. Header-only, as the flow's texts.
inline const std::vector<SampleString>& GetSampleLobbyStrings()
{
    static const std::vector<SampleString> strings = {
        {"MULTI_ERROR_UNAVAILABLE", "The connection is no longer available.",
         "La connexion n'est plus disponible."},
    };
    return strings;
}

}  // namespace samplecontent
