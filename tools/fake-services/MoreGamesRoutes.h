#pragma once
// The more-games server of the fake services, for tests: the page under
// "/mgp/kestro-iphone-gameframe/moregames.jsp", images under "/mgp/img/"
// (a small PNG each, or a status of the test's choosing) and the
// registration "/mgp/kestro-rest/auth/login". Every request is still
// logged by the server.
//
//     support::FakeServices services;
//     support::MoreGamesRoutes routes(services);
//     routes.SetPage("<html>...</html>");
//     routes.SetImageStatus("/mgp/img/broken.png", 500);

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "fake-services/FakeServices.h"

namespace support {

class MoreGamesRoutes {
public:
    static constexpr const char* kPagePath = "/mgp/kestro-iphone-gameframe/moregames.jsp";
    static constexpr const char* kLoginPath = "/mgp/kestro-rest/auth/login";
    static constexpr const char* kImagePrefix = "/mgp/img/";

    explicit MoreGamesRoutes(FakeServices& services);

    void SetPage(const std::string& html);
    // Answers a page of `count` <img> elements, each an image of /mgp/img/.
    void SetPageOfImages(int count);
    // The status the image path answers (200 by default, with a PNG).
    void SetImageStatus(const std::string& path, int status);
    void SetLoginStatus(int status);

    // A 1 x 1 PNG.
    static std::string TinyPng();

private:
    // What the routes answer, shared with the server's handler, which may
    // still answer a request while these routes go.
    struct Answers {
        std::mutex lock;
        std::string page;
        std::map<std::string, int> imageStatus;
        int loginStatus = 200;
        HttpsReply Reply(const LoggedRequest& request);
    };

    FakeServices& m_Services;
    std::shared_ptr<Answers> m_Answers;
};

}  // namespace support
