#pragma once
// A credential store in the desktop's Secret Service (the keyring the
// session's D-Bus answers for), through libsecret: each entry is one item
// of the default collection under the schema "org.zarn.Credential", found
// by its name. The keyring keeps it encrypted at rest and shows it to no
// other program without the user's consent.
//
// Open() answers null, with the reason in a log line, when there is no
// session bus, no Secret Service on it, or its default collection is
// missing or locked: the store never brings up an unlock prompt, so a
// headless run never waits for one. Names are checked as the file store
// checks them. Copies of a value are wiped after use (libsecret's own
// with secret_password_free). Log lines never carry a value.
//
// Threads: the calls block on the session bus (D-Bus' own time-out
// bounds each); the game makes them on its game thread.

#include <boost/shared_ptr.hpp>

#include "general/http/CredentialStore.h"

namespace general {
namespace http {

class SecretServiceStore : public CredentialStore {
public:
    static constexpr const char* kSchemaName = "org.zarn.Credential";

    static boost::shared_ptr<SecretServiceStore> Open();

    const char* GetKind() const override { return "secret service"; }
    bool Store(const qx::String& name, const qx::String& value) const override;
    bool Fetch(const qx::String& name, qx::String& value) const override;
    bool Remove(const qx::String& name) const override;

private:
    SecretServiceStore();
};

}  // namespace http
}  // namespace general
