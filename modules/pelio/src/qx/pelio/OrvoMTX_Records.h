#pragma once
// The records in which the service library hands its server answers on: a
// promotion banner, a news ticker and a server message, each readable from
// the main service's JSON answer and archivable as a JSON object under
// fixed keys (the saved user record keeps its messages that way).
//
// A message is shown through the host's AlertPresenter (title, text and
// buttons); the press of a button comes back as its index. The install
// conversion ping (OrvoMTX_ConversionTracking) is sent once per install,
// after the device registration names a goal.
//
// Readers take untrusted answers: texts are capped, ids must be whole
// numbers in range, and anything else gives false with a log line.

#include <cstdint>
#include <string>
#include <vector>

#include <boost/function.hpp>

#include "qx/pelio/OrvoMTX_Network.h"
#include "qx/pelio/ServiceJson.h"

namespace qx {
namespace pelio {

// Texts longer than this in a record are refused.
constexpr size_t kMaxRecordTextBytes = 8192;
// Picture bytes above this in a banner are refused.
constexpr size_t kMaxBannerImageBytes = 2u * 1024u * 1024u;
// A tickers answer gives at most this many records.
constexpr int32_t kMaxTickers = 100;

struct OrvoMTX_Banner {
    int32_t m_iBannerId = 0;
    std::string m_Title;
    std::string m_URL;
    // The picture's bytes, decoded from the answer's Base64 "image".
    std::string m_ImgData;
    std::string m_Type;

    // From an answer object: "bannerId", "title", "url", "type", "image".
    static bool FromAnswer(const JsonValue& answer, OrvoMTX_Banner& out);
    // Keys "m_iBannerId" (decimal text), "m_Title", "m_URL", "m_ImgData"
    // (Base64 text of the bytes) and "m_Type".
    JsonValue Archive() const;
    static bool Unarchive(const JsonValue& archived, OrvoMTX_Banner& out);
    bool operator==(const OrvoMTX_Banner& other) const;
};

struct OrvoMTX_Ticker {
    int32_t m_iTickerId = 0;
    std::string m_Title;
    std::string m_URL;
    std::string m_Message;
    std::string m_Type;

    // From one element of "tickers": "tickerId", "title", "url", "type",
    // "message".
    static bool FromAnswer(const JsonValue& answer, OrvoMTX_Ticker& out);
    // The list of an answer's "tickers" array, at most `maxCount` (capped at
    // kMaxTickers); false (logged) when "tickers" is missing or not an
    // array, or an element is not a ticker.
    static bool ListFromAnswer(const JsonValue& answer, int32_t maxCount, std::vector<OrvoMTX_Ticker>& out);
    // Keys "tickerId" (decimal text), "title", "url", "message", "type".
    JsonValue Archive() const;
    static bool Unarchive(const JsonValue& archived, OrvoMTX_Ticker& out);
    bool operator==(const OrvoMTX_Ticker& other) const;
};

// Shows alerts for the library: a title, a text and the button titles in
// order (index 0 is the cancel button). The presenter calls `pressed` with
// the index of the button that closed the alert, on the main thread.
class AlertPresenter {
public:
    typedef boost::function<void(int buttonIndex)> Pressed;
    virtual ~AlertPresenter() {}
    virtual void Show(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                      const Pressed& pressed) = 0;
    virtual bool IsVisible() const = 0;
    // Closes the visible alert as a press of that button.
    virtual void Dismiss(int buttonIndex) = 0;
};

// The presenter of headless runs and tests: it keeps the alert shown last
// and presses a button when told.
class RecordingAlertPresenter : public AlertPresenter {
public:
    void Show(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
              const Pressed& pressed) override;
    bool IsVisible() const override { return m_Visible; }
    void Dismiss(int buttonIndex) override { Press(buttonIndex); }
    // Presses the button of that index; false (logged) when no alert is up
    // or the index names no button.
    bool Press(int buttonIndex);

    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    int shownCount = 0;

private:
    bool m_Visible = false;
    Pressed m_Pressed;
};

// The presenter of this machine's headless runs (never destroyed): the
// library's platform settings show messages there, and a run's driver
// presses its buttons by index. Hold the library lock while using it.
RecordingAlertPresenter& HeadlessAlertPresenter();

class OrvoMTX_Message;

// Told when the player answered a message: whether it stays queued.
class OrvoMTX_MessageDelegate {
public:
    virtual ~OrvoMTX_MessageDelegate() {}
    virtual void messageFinished(const OrvoMTX_Message& message, bool keep) = 0;
};

class OrvoMTX_Message {
public:
    int32_t messageId = 0;
    std::string title;
    std::string message;
    // May be empty: then only but1 is offered.
    std::string url;
    std::string but1;
    std::string but2;
    std::string but3;
    OrvoMTX_MessageDelegate* delegate = nullptr;

    // From an answer object: "messageId", "title", "message", "url"; the
    // buttons by the language code.
    static bool FromAnswer(const JsonValue& answer, const std::string& languageCode, OrvoMTX_Message& out);
    // The button texts for a language: without a link, with a link.
    static void ButtonsFor(const std::string& languageCode, std::string& withoutLink, std::string& firstWithLink,
                           std::string& secondWithLink);
    // Keys "id" (a number), "title", "message", "url", "but1", "but2", "but3".
    JsonValue Archive() const;
    static bool Unarchive(const JsonValue& archived, OrvoMTX_Message& out);

    // What showing and answering a message does beyond the alert: the
    // analytics event it records and the link it opens.
    struct Actions {
        boost::function<void(int32_t eventType, const std::string& messageIdText)> logEvent;
        boost::function<bool(const std::string& link)> openURL;
        // Whether the library's user record exists (the keep button).
        bool haveUserRecord = true;
    };
    // Records 30019 and shows the alert: but1 as cancel button, but2 only
    // with a link. A copy of the message waits for the press.
    void show(AlertPresenter& presenter, const Actions& actions, const boost::function<bool()>& closedByPause) const;
    // The press of a button of this message's alert (title as shown); when
    // `closedByPause` the delegate is not told and nothing is recorded.
    void didDismiss(const std::string& pressedTitle, bool closedByPause, const Actions& actions) const;
};

// The install conversion ping: one GET of "/handleConversion?goalid=..&
// auid=.." on the configured host (https), sent until one succeeds; the
// success is kept in the library's defaults under "<display name>_
// ConversionRegister". No host configured: nothing is ever sent.
class OrvoMTX_ConversionTracking {
public:
    static constexpr const char* kDefaultsSuffix = "_ConversionRegister";
    // Ids of this many bytes at most, of [A-Za-z0-9_-] only.
    static constexpr size_t kMaxIdBytes = 128;

    // The address of the ping, "" (logged) when there is no host, the host
    // is not a plain host name (with an optional port), or an id is not
    // safe.
    static std::string BuildURL(const std::string& host, const std::string& goalId, const std::string& deviceId);
    static std::string DefaultsKey(const std::string& displayName) { return displayName + kDefaultsSuffix; }
};

// Whether a server id may go into a request: 1 to 128 characters of
// [A-Za-z0-9_-].
bool IsSafeServerId(const std::string& id);

// The library's user defaults: a small JSON object of flags in a folder of
// its own ("mtxdefaults", 0600, replaced whole). An empty folder keeps
// them in memory only.
class LibraryDefaults {
public:
    static constexpr const char* kFileName = "mtxdefaults";
    explicit LibraryDefaults(const std::string& folder = std::string()) : m_Folder(folder) {}
    bool GetBool(const std::string& key) const;
    // False (logged) when the defaults could not be written.
    bool SetBool(const std::string& key, bool value);

private:
    std::string m_Folder;
    JsonValue m_Memory = JsonValue::Object();
};

}  // namespace pelio
}  // namespace qx
