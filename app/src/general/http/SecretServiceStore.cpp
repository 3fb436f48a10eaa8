/*
 * Keeps named credentials as keyring items through libsecret's blocking calls. Open hands out a
 * store only after finding a session bus, a service on it and an unlocked default collection, in
 * that order, since each step needs the one before. Its references to the service and collection
 * end with it; Store, Fetch and Remove each address their item afresh by the shared schema and the
 * entry's name. A refused name, an oversized value or a libsecret error ends in a log line and
 * false.
 */
#include "general/http/SecretServiceStore.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <string>

#include "qx/log/LogBuffer.h"

namespace general {
namespace http {

namespace {

// "SecretServiceStore/warn", on: why the Secret Service is not used, a
// failed call. Never a value.
qx::log::LogBuffer g_SecretWarn("SecretServiceStore/warn", &qx::log::warn, true, false);

// Store, Fetch and Remove must pass the same schema, or an item written by one is not found by the
// others. SECRET_SCHEMA_NONE makes the schema's name part of the match, and the attribute with the
// null name ends the list.
const SecretSchema& Schema()
{
    static const SecretSchema schema = {SecretServiceStore::kSchemaName,
                                        SECRET_SCHEMA_NONE,
                                        {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return schema;
}

// Takes the error's message for the log line and frees it.
std::string TakeMessage(GError*& error)
{
    // The text is copied before the error that owns it is freed; a null error or message gives the
    // fixed text.
    std::string text = error && error->message ? error->message : "no reason given";
    if (error)
        g_error_free(error);
    // Reset through the reference, so the caller's pointer does not dangle.
    error = nullptr;
    return text;
}

// Drops its reference at the end of the scope, so each early return in Open releases what it has
// obtained so far.
template <typename T>
struct ObjectRef {
    T* object = nullptr;
    ~ObjectRef()
    {
        if (object)
            g_object_unref(object);
    }
};

}  // namespace

SecretServiceStore::SecretServiceStore() : CredentialStore(std::string()) {}

boost::shared_ptr<SecretServiceStore> SecretServiceStore::Open()
{
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !bus[0]) {
        QX_LOG(g_SecretWarn) << "SecretServiceStore: no session bus (DBUS_SESSION_BUS_ADDRESS is not set)\n";
        return nullptr;
    }
    GError* error = nullptr;
    ObjectRef<SecretService> service;
    service.object = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (!service.object) {
        QX_LOG(g_SecretWarn) << "SecretServiceStore: no Secret Service on the session bus: " << TakeMessage(error)
                             << "\n";
        return nullptr;
    }
    ObjectRef<SecretCollection> collection;
    collection.object =
        secret_collection_for_alias_sync(service.object, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr,
                                         &error);
    if (!collection.object) {
        // libsecret returns null without an error when no collection has the default alias, so the
        // error is tested before its message is added.
        QX_LOG(g_SecretWarn) << "SecretServiceStore: the Secret Service has no default keyring"
                             << (error ? ": " + TakeMessage(error) : std::string()) << "\n";
        return nullptr;
    }
    if (secret_collection_get_locked(collection.object)) {
        QX_LOG(g_SecretWarn) << "SecretServiceStore: the default keyring is locked; not asking to unlock it\n";
        return nullptr;
    }
    return boost::shared_ptr<SecretServiceStore>(new SecretServiceStore);
}

bool SecretServiceStore::Store(const qx::String& name, const qx::String& value) const
{
    if (!IsValidName(name)) {
        QX_LOG(g_SecretWarn) << "SecretServiceStore: entry names are 1 to " << kMaxNameLength << " of [A-Za-z0-9_]\n";
        return false;
    }
    const std::string entry = qx::StringToStdString(name);
    std::string bytes = qx::StringToStdString(value);
    // The limit counts converted bytes, not characters; a value of exactly kMaxValueBytes passes.
    if (static_cast<long>(bytes.size()) > kMaxValueBytes) {
        Wipe(bytes);
        QX_LOG(g_SecretWarn) << "SecretServiceStore: the value for " << entry << " is over " << kMaxValueBytes
                             << " bytes\n";
        return false;
    }
    const std::string label = "zarn " + entry;
    GError* error = nullptr;
    // An item already stored under this name is replaced, not doubled. The last null ends the
    // attribute list.
    const gboolean stored = secret_password_store_sync(&Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                       bytes.c_str(), nullptr, &error, "name", entry.c_str(), nullptr);
    // Wiped before the result is looked at, so that success and failure both pass through it.
    Wipe(bytes);
    if (!stored) {
        QX_LOG(g_SecretWarn) << "SecretServiceStore: storing " << entry << " failed: " << TakeMessage(error) << "\n";
        return false;
    }
    return true;
}

bool SecretServiceStore::Fetch(const qx::String& name, qx::String& value) const
{
    // Cleared first, so a failed read cannot leave the caller with an earlier credential.
    value.clear();
    if (!IsValidName(name)) {
        QX_LOG(g_SecretWarn) << "SecretServiceStore: entry names are 1 to " << kMaxNameLength << " of [A-Za-z0-9_]\n";
        return false;
    }
    const std::string entry = qx::StringToStdString(name);
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(&Schema(), nullptr, &error, "name", entry.c_str(), nullptr);
    // A null secret means either a failure or no such item; only the error tells them apart, so it
    // is tested first.
    if (error) {
        if (secret)
            secret_password_free(secret);
        QX_LOG(g_SecretWarn) << "SecretServiceStore: reading " << entry << " failed: " << TakeMessage(error) << "\n";
        return false;
    }
    // No such item: the answer is true with an empty value, so a caller that needs to know must
    // test the value.
    if (!secret)
        return true;
    std::string bytes(secret);
    secret_password_free(secret);
    if (static_cast<long>(bytes.size()) > kMaxValueBytes) {
        Wipe(bytes);
        QX_LOG(g_SecretWarn) << "SecretServiceStore: the credential " << entry << " is over " << kMaxValueBytes
                             << " bytes\n";
        return false;
    }
    value = qx::StringFromStdString(bytes);
    Wipe(bytes);
    return true;
}

bool SecretServiceStore::Remove(const qx::String& name) const
{
    if (!IsValidName(name)) {
        QX_LOG(g_SecretWarn) << "SecretServiceStore: entry names are 1 to " << kMaxNameLength << " of [A-Za-z0-9_]\n";
        return false;
    }
    const std::string entry = qx::StringToStdString(name);
    GError* error = nullptr;
    // The call's own result, whether an item was removed, is ignored: removing an absent entry
    // counts as success.
    secret_password_clear_sync(&Schema(), nullptr, &error, "name", entry.c_str(), nullptr);
    if (error) {
        QX_LOG(g_SecretWarn) << "SecretServiceStore: removing " << entry << " failed: " << TakeMessage(error) << "\n";
        return false;
    }
    return true;
}

}  // namespace http
}  // namespace general
