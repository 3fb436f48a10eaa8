// The two-player flow's texts in the sample string tables: every key the
// joining, hosting and post-race helpers, the lobby and the flow look up
// has a text in both languages, with the placeholders the helpers fill, and
// a host entry filled in one pass shows a name that looks like placeholders
// as it is.

#include <gtest/gtest.h>

#include <string>

#include "qx/VFS.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/TextManager.h"
#include "support/TempDir.h"
#include "SampleStringTables.h"

namespace {

struct MultiplayerText {
    const wchar_t* id;
    int placeholders;
};

const MultiplayerText kMultiplayerTexts[] = {
    {L"MULTI_JOIN_INFO", 3},           {L"MULTI_CLIENT_REQUEST", 1},      {L"MULTI_CLIENT_VERSION_LESS", 1},
    {L"MULTI_CLINET_VERSION_MORE", 1}, {L"MULTI_CLIENT_BUTTONFAIL", 0},   {L"MULTI_CLIENT_FAILED", 1},
    {L"MULTI_CLIENT_DENIED", 1},       {L"MULTI_CLIENT_TIMEOUT", 0},      {L"MULTI_REMATCH", 0},
    {L"MULTI_WAITING", 1},             {L"MULTI_RETURNED_LOBBY", 1},      {L"MULTI_PEER_LOST_RETURN_LOBBY", 1},
    {L"MULTI_ERROR", 0},               {L"MULTI_DISCONNECTED", 1},        {L"MULTI_YOU_DISCONNECTED", 1},
    {L"MULTI_PLAYER", 0},
    // The lobby's.
    {L"MULTI_HOST", 0},                {L"MULTI_LOBBY", 0},               {L"MULTI_ERROR_UNAVAILABLE", 0},
    {L"TEXT_COP", 0},                  {L"TEXT_RACER", 0},                {L"TUTORIAL_MULTIPLAYER_01", 0},
    {L"TUTORIAL_MULTIPLAYER_02", 0},
};

std::string Narrow(const qx::String& text)
{
    return std::string(text.begin(), text.end());
}

class SampleMultiplayerStrings : public zarntest::SampleStringTablesTest {};

TEST_F(SampleMultiplayerStrings, EveryKeyHasATextWithItsPlaceholdersInBothLanguages)
{
    for (const qx::TextManager* texts : {&english, &french}) {
        for (const MultiplayerText& c : kMultiplayerTexts) {
            SCOPED_TRACE(Narrow(c.id));
            const qx::String text = texts->GetString(qx::String(c.id));
            EXPECT_FALSE(text.empty());
            for (int index = 0; index < 3; ++index)
                EXPECT_EQ(index < c.placeholders, qx::internal::GetReplacePosition(text, index).position >= 0)
                    << "{" << index << "} in " << Narrow(text);
        }
    }
    const qx::String entry = qx::internal::Fill(qx::FormatOptions::Default,
                                                english.GetString(qx::String(L"MULTI_JOIN_INFO")),
                                                qx::String(L"{1}{2}"), qx::String(L"Sergeant"), qx::String(L"Rookie"));
    EXPECT_EQ(qx::String(L"{1}{2} - Sergeant / Rookie"), entry);
}

}  // namespace
