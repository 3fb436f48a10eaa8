#include "general/http/SecretServiceStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/Captured.h"
#include "support/EnvironmentSwitch.h"
#include "support/TempDir.h"

namespace {

using general::http::CredentialStore;
using general::http::SecretServiceStore;
using qx::testsupport::CapturedStderr;
using qx::testsupport::EnvironmentVariable;
using qx::testsupport::TempDir;

// Without a session bus the login goes to the private files, and one line
// says so.
TEST(SecretServiceStoreTest, WithoutASessionBusTheLoginIsKeptInTheFiles)
{
    TempDir dir;
    EnvironmentVariable bus("DBUS_SESSION_BUS_ADDRESS");
    bus.Set(nullptr);
    EnvironmentVariable data("XDG_DATA_HOME");
    data.Set(dir.Path("data").c_str());
    boost::shared_ptr<CredentialStore> store;
    const std::string log = CapturedStderr([&] { store = CredentialStore::CreateDefault(); });
    ASSERT_TRUE(store);
    EXPECT_STREQ("file", store->GetKind());
    EXPECT_EQ(dir.Path("data") + "/zarn/credentials", store->GetFolder());
    EXPECT_NE(log.find("no session bus"), std::string::npos) << log;
    EXPECT_NE(log.find("the login is kept in a private file"), std::string::npos) << log;
    EXPECT_TRUE(store->Store(L"PCLoginToken", L"T1"));
    qx::String value;
    EXPECT_TRUE(store->Fetch(L"PCLoginToken", value));
    EXPECT_EQ(L"T1", value);
}

// The Secret Service's own path, under the private session bus and
// unlocked keyring that scripts/tests/secret-service-test.sh starts (it
// sets QX_SECRET_SERVICE_TEST); skipped elsewhere, so that no test ever
// writes into a desktop's own keyring.
TEST(SecretServiceStoreTest, UnderAnUnlockedKeyringTheLoginIsKeptInTheSecretService)
{
    if (!std::getenv("QX_SECRET_SERVICE_TEST"))
        GTEST_SKIP() << "needs the private session bus and keyring of scripts/tests/secret-service-test.sh";
    boost::shared_ptr<CredentialStore> store;
    const std::string log = CapturedStderr([&] { store = CredentialStore::CreateDefault(); });
    ASSERT_TRUE(store) << log;
    ASSERT_STREQ("secret service", store->GetKind()) << log;
    EXPECT_NE(log.find("the login is kept in the desktop's Secret Service"), std::string::npos) << log;

    const qx::String value = L"TOK-9f3-\u00e9\u2713";
    qx::String read = L"stale";
    EXPECT_TRUE(store->Fetch(L"PCLoginToken", read));
    EXPECT_TRUE(read.empty()) << "no entry yet";
    EXPECT_TRUE(store->Store(L"PCLoginToken", value));
    EXPECT_TRUE(store->Fetch(L"PCLoginToken", read));
    EXPECT_EQ(value, read);
    // A second store replaces the entry; another name is another entry.
    EXPECT_TRUE(store->Store(L"PCLoginToken", L"SECOND"));
    EXPECT_TRUE(store->Store(L"Other_1", L"X"));
    EXPECT_TRUE(store->Fetch(L"PCLoginToken", read));
    EXPECT_EQ(L"SECOND", read);
    // A fresh store of the same service sees what the first kept.
    const boost::shared_ptr<SecretServiceStore> again = SecretServiceStore::Open();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->Fetch(L"Other_1", read));
    EXPECT_EQ(L"X", read);
    EXPECT_TRUE(store->Remove(L"PCLoginToken"));
    EXPECT_TRUE(store->Fetch(L"PCLoginToken", read));
    EXPECT_TRUE(read.empty());
    EXPECT_TRUE(store->Remove(L"PCLoginToken")) << "removing what is gone is no failure";

    // Bad names and oversized values are refused, never sent; the log
    // never carries a value.
    const std::string refused = CapturedStderr([&] {
        EXPECT_FALSE(store->Store(L"../x", L"V-SECRET"));
        EXPECT_FALSE(store->Store(L"", L"V-SECRET"));
        EXPECT_FALSE(store->Fetch(L"a b", read));
        EXPECT_FALSE(store->Remove(qx::String(CredentialStore::kMaxNameLength + 1, L'a')));
        EXPECT_FALSE(store->Store(L"Big", qx::String(CredentialStore::kMaxValueBytes + 1, L'v')));
    });
    EXPECT_EQ(refused.find("V-SECRET"), std::string::npos) << refused;
    EXPECT_TRUE(store->Fetch(L"Big", read));
    EXPECT_TRUE(read.empty());
}

}  // namespace
