#pragma once
// The profile pictures of social users, kept in the caches folder: a
// picture is found again by its id (a user's picture address followed by
// "_thumb"), whose file is named by the SHA-256 of the id (64 hexadecimal
// digits and ".jpg"). A picture that is not there yet is fetched over https
// (nothing else is fetched), one at a time, moved on by the main thread's
// ticks (Update); the answer reaches the caller's callback on that thread.
// Only 2xx bodies are kept.

#include <deque>
#include <functional>
#include <string>

#include "qx/pelio/mgp/MgpTransfer.h"

namespace qx {
namespace pelio {
namespace socialnet {

class PictureImageCache {
public:
    static constexpr size_t kMaxWaiting = 100;
    typedef std::function<void(const std::string& id, const std::string& image)> Done;

    PictureImageCache(const std::string& cachesFolder, const std::string& caFile);

    // The picture's bytes when it is in the caches folder (true); else the
    // fetch is queued and `done` hears it (false).
    bool cachedImageWithID(const std::string& id, const std::string& url, const Done& done, std::string& image);
    void Update();

    static std::string FileNameOf(const std::string& id);
    std::string PathOf(const std::string& id) const { return m_Folder + "/" + FileNameOf(id); }
    size_t Waiting() const { return m_Waiting.size() + (m_Running ? 1 : 0); }

private:
    struct Job {
        std::string id;
        std::string url;
        Done done;
    };

    std::string m_Folder;
    std::string m_CAFile;
    std::deque<Job> m_Waiting;
    Job m_Current;
    bool m_Running = false;
    MgpTransfer m_Transfer;
};

// Fills the user's picture: from the cache, or "defaultPic.png" of the
// bundle while none is loaded (or the user has no picture address).
class SocialUser;
void LoadSocialUserPicture(SocialUser& user, PictureImageCache& cache, const std::string& defaultPicture,
                           const PictureImageCache::Done& changed);

}  // namespace socialnet
}  // namespace pelio
}  // namespace qx
