/*
 * Pairs of names run through CombineDebugMenuItemNames pin its rule: a slash is inserted only when
 * the first name is non-empty and does not already end in one, so an empty second name still
 * leaves "Game/" with its slash.
 */
#include "general/DebugMenuNames.h"

#include <gtest/gtest.h>

namespace {

TEST(DebugMenuNamesTest, JoinsWithOneSlash)
{
    const struct {
        const wchar_t* first;
        const wchar_t* second;
        const wchar_t* combined;
    } cases[] = {
        {L"Game", L"Cars", L"Game/Cars"},
        {L"Game/", L"Cars", L"Game/Cars"},
        {L"", L"Cars", L"Cars"},
        {L"Core/Logs", L"layout", L"Core/Logs/layout"},
        {L"Game", L"", L"Game/"},
        {L"", L"", L""},
        {L"/", L"Cars", L"/Cars"},
        // Only the first name's end counts: no slash is taken away.
        {L"Game//", L"Cars", L"Game//Cars"},
        {L"Game", L"/Cars", L"Game//Cars"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qx::String(c.combined), general::CombineDebugMenuItemNames(c.first, c.second))
            << qx::StringToStdString(c.first) << " + " << qx::StringToStdString(c.second);
    }
}

}  // namespace
