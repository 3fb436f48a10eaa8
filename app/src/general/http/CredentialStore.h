#pragma once
// Where the game keeps a credential (the account's login token) on this
// machine: one file per name in a folder of the user's own, outside the
// virtual file system and the documents folder, so that neither the save
// nor anything that copies the documents carries it. The device's
// protected storage does this job on a handset.
//
// The folder is 0700 and each file 0600, both owned by the user:
// - a write goes to a fresh temporary file in the folder (O_EXCL,
//   O_NOFOLLOW, 0600), is synced, renamed over the entry and the folder
//   synced, so an entry is either the old value or the new one, never half;
// - a folder or an entry that is a link, belongs to someone else or is open
//   to the group or to others is refused, with a log line, and never read
//   or written through;
// - names are 1 to 64 of [A-Za-z0-9_], so a name is never a path.
// Log lines name the folder and the entry, never a value. The copies of a
// value made on the way are wiped.
//
// Threads: no state beyond the folder's path; calls on one name from two
// threads at once are not ordered (the game makes them on its game thread).

#include <string>

#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"

namespace general {
namespace http {

class CredentialStore {
public:
    static constexpr int kMaxNameLength = 64;
    // An entry is one short credential; anything longer is not ours.
    static constexpr long kMaxValueBytes = 16 * 1024;

    // "$XDG_DATA_HOME/zarn/credentials", or "$HOME/.local/share/zarn/
    // credentials" without it; empty when neither is set to an absolute
    // path (then every call of a store made from it fails).
    static std::string GetDefaultFolder();
    static bool IsValidName(const qx::String& name);

    // The store the game keeps its login in: the desktop's Secret Service
    // (SecretServiceStore) when a session bus and an unlocked keyring
    // answer, else the files in GetDefaultFolder(). One log line says
    // which.
    static boost::shared_ptr<CredentialStore> CreateDefault();

    // The folder is made (0700, with its missing parents) by the first
    // Store, not here.
    explicit CredentialStore(const std::string& folder);
    virtual ~CredentialStore() = default;
    CredentialStore(const CredentialStore&) = delete;
    CredentialStore& operator=(const CredentialStore&) = delete;

    // Which kind of store: "secret service" or "file".
    virtual const char* GetKind() const { return "file"; }

    const std::string& GetFolder() const { return m_Folder; }

    // Replaces the entry's value. False, with a log line, for a bad name, a
    // refused folder or any failed step; the entry is then as it was.
    virtual bool Store(const qx::String& name, const qx::String& value) const;
    // The entry's value; true with an empty value when there is no entry
    // (or no folder yet). False, with a log line and an empty value, for a
    // bad name, a refused folder or entry, or one that cannot be read.
    virtual bool Fetch(const qx::String& name, qx::String& value) const;
    // Removes the entry; true also when there was none. False, with a log
    // line, for a bad name, a refused folder or a failed unlink.
    virtual bool Remove(const qx::String& name) const;

    // Zeroes a copy of a secret in place, in a way the compiler keeps.
    static void Wipe(std::string& bytes);
    static void Wipe(qx::String& text);

private:
    std::string m_Folder;
};

}  // namespace http
}  // namespace general
