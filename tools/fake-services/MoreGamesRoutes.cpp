/*
 * Answers the paths under /mgp/ through one handler on the fake services' server. The setters and
 * the handler meet in the shared Answers object: the setters write under its lock and Reply reads
 * under the same lock, so a test can change an answer while the server runs, and the next request
 * gets it.
 */
#include "fake-services/MoreGamesRoutes.h"

namespace support {

MoreGamesRoutes::MoreGamesRoutes(FakeServices& services)
    : m_Services(services), m_Answers(std::make_shared<Answers>())
{
    // The lambda captures this local copy because naming m_Answers inside it would capture the
    // routes object itself, not a share of the answers.
    std::shared_ptr<Answers> answers = m_Answers;
    m_Services.Server().SetHandler([answers](const LoggedRequest& request, HttpsReply& reply) {
        // compare clips to the path's length, so a shorter path such as "/mgp" simply differs and
        // is declined.
        if (request.path.compare(0, 5, "/mgp/") != 0)
            return false;
        reply = answers->Reply(request);
        return true;
    });
    SetPage("<html><body><p>games</p></body></html>");
}

void MoreGamesRoutes::SetPage(const std::string& html)
{
    std::lock_guard<std::mutex> hold(m_Answers->lock);
    m_Answers->page = html;
}

void MoreGamesRoutes::SetPageOfImages(int count)
{
    std::string html = "<html><body>";
    const std::string base = m_Services.Address(kImagePrefix);
    for (int i = 0; i < count; ++i)
        html += "<img src=\"" + base + "i" + std::to_string(i) + ".png\">";
    // SetPage takes the lock; holding it here as well would deadlock, since std::mutex is not
    // recursive.
    SetPage(html + "</body></html>");
}

void MoreGamesRoutes::SetImageStatus(const std::string& path, int status)
{
    std::lock_guard<std::mutex> hold(m_Answers->lock);
    m_Answers->imageStatus[path] = status;
}

void MoreGamesRoutes::SetLoginStatus(int status)
{
    std::lock_guard<std::mutex> hold(m_Answers->lock);
    m_Answers->loginStatus = status;
}

std::string MoreGamesRoutes::TinyPng()
{
    static const unsigned char kPng[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4,
        0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0,
        0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
        0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82,
    };
    return std::string(reinterpret_cast<const char*>(kPng), sizeof kPng);
}

HttpsReply MoreGamesRoutes::Answers::Reply(const LoggedRequest& request)
{
    std::lock_guard<std::mutex> hold(lock);
    if (request.path == kPagePath) {
        HttpsReply reply = HttpsReply::Ok(page);
        reply.headers.emplace_back("Content-Type", "text/html");
        return reply;
    }
    if (request.path == kLoginPath)
        return HttpsReply::Status(loginStatus, "{}");
    // 9 is the length of kImagePrefix and changes with it. Any name below the prefix gets the PNG
    // unless SetImageStatus gave that exact path another status, so "/mgp/img/i0.png" needs no
    // setup.
    if (request.path.compare(0, 9, kImagePrefix) == 0) {
        const auto found = imageStatus.find(request.path);
        const int status = found == imageStatus.end() ? 200 : found->second;
        if (status != 200)
            return HttpsReply::Status(status, "<html>error page</html>");
        HttpsReply reply = HttpsReply::Ok(TinyPng());
        reply.headers.emplace_back("Content-Type", "image/png");
        return reply;
    }
    return HttpsReply::Status(404, "");
}

}  // namespace support
