#pragma once
// The two-player flow's texts, in both languages of the sample string
// tables (SampleStringTable.h): the joining screen's host entries and
// status texts (MULTI_JOIN_INFO, MULTI_CLIENT_*, and the key
// MULTI_CLINET_VERSION_MORE as the game looks it up), the post-race
// dialogs (MULTI_REMATCH, MULTI_WAITING, MULTI_RETURNED_LOBBY,
// MULTI_PEER_LOST_RETURN_LOBBY, MULTI_ERROR), the session's end
// (MULTI_DISCONNECTED, MULTI_YOU_DISCONNECTED) and the opponent's stand-in
// name (MULTI_PLAYER). "{0}" is a player's name; in MULTI_JOIN_INFO "{1}"
// and "{2}" are the host's police and racer ranks.

#include <vector>

#include "SampleLoadingStrings.h"

namespace samplecontent {

// In a fixed order. Header-only: the tool's sources stay in the batches
// its content was checked with.
inline const std::vector<SampleString>& GetSampleMultiplayerStrings()
{
    static const std::vector<SampleString> strings = {
        {"MULTI_JOIN_INFO", "{0} - {1} / {2}", "{0} - {1} / {2}"},
        {"MULTI_CLIENT_REQUEST", "Asking {0} to join...", "Demande \xC3\xA0 {0} de rejoindre..."},
        {"MULTI_CLIENT_VERSION_LESS", "{0} has a newer version. Update to play together.",
         "{0} a une version plus r\xC3\xA9" "cente. Mettez \xC3\xA0 jour pour jouer ensemble."},
        {"MULTI_CLINET_VERSION_MORE", "{0} has an older version and cannot play with you.",
         "{0} a une version plus ancienne et ne peut pas jouer avec vous."},
        {"MULTI_CLIENT_BUTTONFAIL", "That game is no longer available.", "Cette partie n'est plus disponible."},
        {"MULTI_CLIENT_FAILED", "{0} left before answering.", "{0} est parti avant de r\xC3\xA9pondre."},
        {"MULTI_CLIENT_DENIED", "{0} declined your request.", "{0} a refus\xC3\xA9 votre demande."},
        {"MULTI_CLIENT_TIMEOUT", "The connection timed out.", "La connexion a expir\xC3\xA9."},
        {"MULTI_REMATCH", "Race again?", "Rejouer ?"},
        {"MULTI_WAITING", "Waiting for {0}...", "En attente de {0}..."},
        {"MULTI_RETURNED_LOBBY", "{0} went back to the lobby.", "{0} est retourn\xC3\xA9 au salon."},
        {"MULTI_PEER_LOST_RETURN_LOBBY", "Lost the connection to {0}. Back to the lobby.",
         "Connexion \xC3\xA0 {0} perdue. Retour au salon."},
        {"MULTI_ERROR", "A network error ended the session.", "Une erreur r\xC3\xA9seau a mis fin \xC3\xA0 la session."},
        {"MULTI_DISCONNECTED", "{0} disconnected.", "{0} s'est d\xC3\xA9" "connect\xC3\xA9."},
        {"MULTI_YOU_DISCONNECTED", "You were disconnected from {0}.", "Vous avez \xC3\xA9t\xC3\xA9 d\xC3\xA9" "connect\xC3\xA9 de {0}."},
        {"MULTI_PLAYER", "Player 2", "Joueur 2"},
        {"MULTI_SYNCHRONISING", "MULTI_SYNCHRONISING", "MULTI_SYNCHRONISING"},
    };
    return strings;
}


}  // namespace samplecontent
