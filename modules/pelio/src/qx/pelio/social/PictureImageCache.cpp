/*
 * Serves pictures from files and fetches absent ones through a queue. cachedImageWithID tries the
 * file first and otherwise queues a Job. Update either polls the running transfer or starts the
 * next job, then stores a good body and calls the job's callback. While m_Running is true,
 * m_Current is the job that m_Transfer works on.
 */
#include "qx/pelio/social/PictureImageCache.h"

#include <openssl/evp.h>

#include <cstdio>

#include "qx/pelio/PELIOLog.h"
#include "qx/pelio/mgp/MgpBundle.h"
#include "qx/pelio/social/SocialUser.h"

namespace qx {
namespace pelio {
namespace socialnet {

PictureImageCache::PictureImageCache(const std::string& cachesFolder, const std::string& caFile)
    : m_Folder(cachesFolder), m_CAFile(caFile)
{
}

std::string PictureImageCache::FileNameOf(const std::string& id)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // An empty name marks failure, and cachedImageWithID stops on it before using a path. Hashing
    // also keeps slashes and other characters of an address out of the file name.
    if (EVP_Digest(id.data(), id.size(), digest, &length, EVP_sha256(), nullptr) != 1 || length != 32)
        return std::string();
    std::string name;
    char hex[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", digest[i]);
        name += hex;
    }
    return name + ".jpg";
}

bool PictureImageCache::cachedImageWithID(const std::string& id, const std::string& url, const Done& done,
                                          std::string& image)
{
    image.clear();
    if (FileNameOf(id).empty())
        return false;
    // An empty file counts as absent, so the picture is fetched again.
    if (ReadMgpFile(PathOf(id), image, 2u * 1024u * 1024u) && !image.empty())
        return true;
    image.clear();
    const std::string address = url;
    if (!MgpTransfer::IsHttpsAddress(address)) {
        QX_LOG(g_PELIOWarn) << "Socialnet pictures: a picture address that is not https refused\n";
        return false;
    }
    // The running job has already left m_Waiting, so Waiting() can reach 101.
    if (m_Waiting.size() >= kMaxWaiting) {
        QX_LOG(g_PELIOWarn) << "Socialnet pictures: " << kMaxWaiting << " pictures wait; one more refused\n";
        return false;
    }
    m_Waiting.push_back(Job{id, address, done});
    return false;
}

void PictureImageCache::Update()
{
    if (m_Running) {
        const MgpTransfer::State state = m_Transfer.Poll();
        if (state == MgpTransfer::State::Running)
            return;
        m_Running = false;
        std::string image;
        if (state == MgpTransfer::State::Succeeded && !m_Transfer.GetBody().empty()) {
            image = m_Transfer.GetBody();
            WriteMgpFile(PathOf(m_Current.id), image);
        }
        // The job is moved out of the members before the callback, which may call this cache again
        // and then finds it idle. The local copy also keeps the id alive during the call.
        Job finished = m_Current;
        m_Current = Job();
        if (finished.done)
            finished.done(finished.id, image);
        // The next job waits for the next Update, so one call never both finishes and starts a
        // transfer.
        return;
    }
    if (m_Waiting.empty())
        return;
    m_Current = m_Waiting.front();
    m_Waiting.pop_front();
    m_Running = m_Transfer.Start(m_Current.url, nullptr, m_CAFile);
    // A refused start is reported at once with an empty image, the same sign of failure as after a
    // failed transfer.
    if (!m_Running) {
        Job failed = m_Current;
        m_Current = Job();
        if (failed.done)
            failed.done(failed.id, std::string());
    }
}

void LoadSocialUserPicture(SocialUser& user, PictureImageCache& cache, const std::string& defaultPicture,
                           const PictureImageCache::Done& changed)
{
    if (!user.picture.empty()) {
        if (changed)
            changed(user.pic_square + "_thumb", user.picture);
        return;
    }
    if (user.pic_square.empty()) {
        user.picture = defaultPicture;
        return;
    }
    std::string image;
    // On a hit the picture is set here and changed is not called; bytes that are fetched later
    // arrive only through changed.
    if (cache.cachedImageWithID(user.pic_square + "_thumb", user.pic_square, changed, image))
        user.picture = image;
}

}  // namespace socialnet
}  // namespace pelio
}  // namespace qx
