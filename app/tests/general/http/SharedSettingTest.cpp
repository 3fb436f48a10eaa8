#include "general/http/SharedSetting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "general/http/duelnet/Duelnet.h"

namespace {

using general::http::SharedSetting;
using general::http::duelnet::Duelnet;

// The language changes on the game thread while a query's thread builds
// its request: every copy the query takes is one whole value, never a
// mixture (the thread checker's build sees any unguarded access).
TEST(SharedSettingTest, ACopyTakenWhileAnotherThreadSetsIsOneWholeValue)
{
    const qx::String first = L"en";
    const qx::String second = L"zh_Hans";
    SharedSetting setting(first);
    std::atomic<bool> mixed(false);
    constexpr int kRounds = 2000;
    std::thread reader([&] {
        for (int i = 0; i < kRounds; ++i) {
            const qx::String copy = setting.Get();
            if (copy != first && copy != second)
                mixed = true;
        }
    });
    for (int i = 0; i < kRounds; ++i)
        setting.Set(i % 2 ? first : second);
    reader.join();
    EXPECT_FALSE(mixed.load());
}

TEST(SharedSettingTest, TheComparisonServicesLanguageIsReadAsACopyOnAnyThread)
{
    std::atomic<int> foreign(0);
    std::thread query([&] {
        for (int i = 0; i < 500; ++i) {
            const qx::String locale = Duelnet::GetLocale();
            if (locale != L"en" && locale != L"fr")
                ++foreign;
        }
    });
    for (int i = 0; i < 500; ++i)
        Duelnet::SetLocale(i % 2 ? L"en" : L"fr");
    query.join();
    Duelnet::SetLocale(Duelnet::kDefaultLocale);
    EXPECT_EQ(foreign.load(), 0);
    EXPECT_EQ(Duelnet::GetLocale(), L"en");
}

}  // namespace
