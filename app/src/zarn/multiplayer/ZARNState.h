#pragma once
// The two-player flow's states, in the order a session goes through them
// (ZARNMultiplayer::SetState holds the allowed moves).

#include <cstdint>

namespace zarn {
namespace multiplayer {
namespace ZARNState {

enum ZARNState : int32_t {
    // No race flow: before the lobby, and after the flow shut the
    // connection down.
    None = 0,
    // Connected; the players choose sides, cars and the race.
    Lobby = 1,
    // Both players are ready; the chosen event loads.
    Loading = 2,
    // The race is loaded (or restarted) and in its intro: the synchronised
    // start.
    Starting = 3,
    // The race runs; car and host updates are sent.
    Racing = 4,
    // The race is over: results, then a rematch or the lobby.
    Finished = 5,
    // A rematch was chosen; the same race restarts.
    Restarting = 6,
    // The players leave the race for the menus and the lobby.
    ReturningToLobby = 7,
};

constexpr int32_t kCount = 8;

}  // namespace ZARNState
}  // namespace multiplayer
}  // namespace zarn
