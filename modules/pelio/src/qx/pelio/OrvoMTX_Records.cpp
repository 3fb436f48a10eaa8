/*
 * Turns server JSON into banner, ticker and message records, writes them back to JSON, and carries
 * a message's alert from showing to its answer. The record readers share one pattern: small
 * helpers check kind, size and range into a local record, and the caller's object is assigned only
 * after every check passed. A message gets its buttons in FromAnswer; show hands them to a
 * presenter, and its callback turns the pressed index back into a title for didDismiss, which
 * records the event and tells the delegate. The rest builds the conversion ping's address from
 * checked parts and keeps boolean flags in memory or in a small JSON file.
 */
#include "qx/pelio/OrvoMTX_Records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "qx/pelio/OrvoMTX_Controller.h"
#include "qx/pelio/PELIOLog.h"
#include "qx/pelio/PrivateFiles.h"

namespace qx {
namespace pelio {

namespace {

// A text member: absent gives "", a text within the cap is copied; any
// other kind or a longer text is refused.
bool ReadText(const JsonValue& object, const char* key, std::string& out, const char* record)
{
    const JsonValue* member = object.Find(key);
    // An explicit null counts as absent. Both clear the target and succeed, so text members are
    // optional and a caller cannot tell a missing one from an empty one.
    if (!member || member->GetKind() == JsonValue::Kind::Null) {
        out.clear();
        return true;
    }
    if (member->GetKind() != JsonValue::Kind::String) {
        QX_LOG(g_PELIOWarn) << record << ": \"" << key << "\" is not a text; refused\n";
        return false;
    }
    // The cap counts bytes, not characters: 8192 pass, 8193 are refused. On refusal the target
    // keeps its former value.
    if (member->GetText().size() > kMaxRecordTextBytes) {
        QX_LOG(g_PELIOWarn) << record << ": \"" << key << "\" is longer than " << static_cast<int>(kMaxRecordTextBytes)
                            << " bytes; refused\n";
        return false;
    }
    out = member->GetText();
    return true;
}

// An id member: a whole number (or a text of one) in int32 range.
bool IsRecordObject(const JsonValue& value, const char* record)
{
    // The record readers call this first in their || chains, so the member lookups after it run
    // only on a JSON object.
    if (value.IsObject())
        return true;
    QX_LOG(g_PELIOWarn) << record << ": not a JSON object; refused\n";
    return false;
}

bool ReadId(const JsonValue& object, const char* key, int32_t& out, const char* record)
{
    // The fallback INT64_MIN lies below the int32 range, so when it comes back the range test
    // below refuses it like any other bad id. An id is therefore required, unlike the texts.
    const int64_t value = object.GetInteger(key, INT64_MIN);
    if (value < INT32_MIN || value > INT32_MAX) {
        QX_LOG(g_PELIOWarn) << record << ": \"" << key << "\" is not a whole number in range; refused\n";
        return false;
    }
    out = static_cast<int32_t>(value);
    return true;
}

// Writes four characters for each three bytes and pads the last group with '='. "Man" is 0x4D616E,
// which splits into the six-bit values 19, 22, 5 and 46 and gives "TWFu". Empty input gives an
// empty text.
std::string Base64Encode(const std::string& bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size() - 2 would wrap around for inputs of fewer than two
    // bytes. The casts to unsigned char matter too: a negative char would sign-extend and spoil
    // the higher bits.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t n = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(kAlphabet[(n >> 6) & 63]);
        out.push_back(kAlphabet[n & 63]);
    }
    // After the loop none, one or two bytes are left. One byte fills two characters, so "M" gives
    // "TQ=="; two bytes fill three, so "Ma" gives "TWE=".
    if (i + 1 == bytes.size()) {
        const uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const uint32_t n = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(kAlphabet[(n >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

}  // namespace

// Banner ---------------------------------------------------------------------------

bool OrvoMTX_Banner::FromAnswer(const JsonValue& answer, OrvoMTX_Banner& out)
{
    // Filled locally, so a refusal at any later step leaves the caller's banner as it was.
    OrvoMTX_Banner banner;
    std::string image;
    if (!IsRecordObject(answer, "Banner") || !ReadId(answer, "bannerId", banner.m_iBannerId, "Banner") ||
        !ReadText(answer, "title", banner.m_Title, "Banner") || !ReadText(answer, "url", banner.m_URL, "Banner") ||
        !ReadText(answer, "type", banner.m_Type, "Banner"))
        return false;
    const JsonValue* picture = answer.Find("image");
    if (picture && picture->GetKind() == JsonValue::Kind::String) {
        // The limit is on the Base64 text, checked before decoding so that an oversized picture is
        // never decoded. 2097152 bytes need 2796204 characters and the limit works out at 2796206,
        // so a picture exactly at the cap still fits when its text has no line breaks.
        if (picture->GetText().size() > kMaxBannerImageBytes * 4 / 3 + 4) {
            QX_LOG(g_PELIOWarn) << "Banner: \"image\" above " << static_cast<int>(kMaxBannerImageBytes)
                                << " bytes; refused\n";
            return false;
        }
        banner.m_ImgData = OrvoMTX_Controller::base64DataFromString(picture->GetText());
    } else if (picture && picture->GetKind() != JsonValue::Kind::Null) {
        QX_LOG(g_PELIOWarn) << "Banner: \"image\" is not a text; refused\n";
        return false;
    }
    out = banner;
    return true;
}

JsonValue OrvoMTX_Banner::Archive() const
{
    JsonValue archived = JsonValue::Object();
    // The id is stored as decimal text, so Unarchive depends on ReadId accepting a text as well as
    // a number.
    archived.Set("m_iBannerId", JsonValue::Text(std::to_string(m_iBannerId)));
    archived.Set("m_Title", JsonValue::Text(m_Title));
    archived.Set("m_URL", JsonValue::Text(m_URL));
    archived.Set("m_ImgData", JsonValue::Text(Base64Encode(m_ImgData)));
    archived.Set("m_Type", JsonValue::Text(m_Type));
    return archived;
}

bool OrvoMTX_Banner::Unarchive(const JsonValue& archived, OrvoMTX_Banner& out)
{
    OrvoMTX_Banner banner;
    std::string image;
    if (!IsRecordObject(archived, "Archived banner") || !ReadId(archived, "m_iBannerId", banner.m_iBannerId, "Archived banner") ||
        !ReadText(archived, "m_Title", banner.m_Title, "Archived banner") ||
        !ReadText(archived, "m_URL", banner.m_URL, "Archived banner") ||
        !ReadText(archived, "m_Type", banner.m_Type, "Archived banner"))
        return false;
    const JsonValue* picture = archived.Find("m_ImgData");
    // The limit of twice the picture cap leaves room for the 4/3 growth that Archive's encoding
    // causes. A missing picture is accepted as empty, but a null one is refused here, while
    // FromAnswer lets null pass.
    if (picture && picture->GetKind() == JsonValue::Kind::String && picture->GetText().size() <= kMaxBannerImageBytes * 2)
        banner.m_ImgData = OrvoMTX_Controller::base64DataFromString(picture->GetText());
    else if (picture) {
        QX_LOG(g_PELIOWarn) << "Archived banner: \"m_ImgData\" unreadable; refused\n";
        return false;
    }
    out = banner;
    return true;
}

// A field added to the banner must be added here as well as in Archive and Unarchive, or two
// banners that differ only in it compare equal.
bool OrvoMTX_Banner::operator==(const OrvoMTX_Banner& other) const
{
    return m_iBannerId == other.m_iBannerId && m_Title == other.m_Title && m_URL == other.m_URL &&
           m_ImgData == other.m_ImgData && m_Type == other.m_Type;
}

// Ticker ---------------------------------------------------------------------------

bool OrvoMTX_Ticker::FromAnswer(const JsonValue& answer, OrvoMTX_Ticker& out)
{
    OrvoMTX_Ticker ticker;
    if (!IsRecordObject(answer, "Ticker") || !ReadId(answer, "tickerId", ticker.m_iTickerId, "Ticker") ||
        !ReadText(answer, "title", ticker.m_Title, "Ticker") || !ReadText(answer, "url", ticker.m_URL, "Ticker") ||
        !ReadText(answer, "type", ticker.m_Type, "Ticker") || !ReadText(answer, "message", ticker.m_Message, "Ticker"))
        return false;
    out = ticker;
    return true;
}

bool OrvoMTX_Ticker::ListFromAnswer(const JsonValue& answer, int32_t maxCount, std::vector<OrvoMTX_Ticker>& out)
{
    const JsonValue* list = answer.Find("tickers");
    if (!list || !list->IsArray()) {
        QX_LOG(g_PELIOWarn) << "Tickers: \"tickers\" is not a list; refused\n";
        return false;
    }
    // A maxCount of zero or less means the full cap, not an empty list: 0 gives 100, 20 gives 20
    // and 500 gives 100.
    const size_t cap = static_cast<size_t>(maxCount > 0 && maxCount < kMaxTickers ? maxCount : kMaxTickers);
    std::vector<OrvoMTX_Ticker> tickers;
    for (const JsonValue& item : list->GetItems()) {
        if (tickers.size() >= cap)
            break;
        OrvoMTX_Ticker ticker;
        // One bad element refuses the whole list and leaves the caller's vector untouched.
        // Elements past the cap are not read, so a bad one there does no harm.
        if (!FromAnswer(item, ticker))
            return false;
        tickers.push_back(ticker);
    }
    out = tickers;
    return true;
}

JsonValue OrvoMTX_Ticker::Archive() const
{
    JsonValue archived = JsonValue::Object();
    // These keys match the ones FromAnswer reads, whereas a banner is archived under names that
    // differ from its answer's.
    archived.Set("tickerId", JsonValue::Text(std::to_string(m_iTickerId)));
    archived.Set("title", JsonValue::Text(m_Title));
    archived.Set("url", JsonValue::Text(m_URL));
    archived.Set("message", JsonValue::Text(m_Message));
    archived.Set("type", JsonValue::Text(m_Type));
    return archived;
}

bool OrvoMTX_Ticker::Unarchive(const JsonValue& archived, OrvoMTX_Ticker& out)
{
    OrvoMTX_Ticker ticker;
    if (!IsRecordObject(archived, "Archived ticker") || !ReadId(archived, "tickerId", ticker.m_iTickerId, "Archived ticker") ||
        !ReadText(archived, "title", ticker.m_Title, "Archived ticker") ||
        !ReadText(archived, "url", ticker.m_URL, "Archived ticker") ||
        !ReadText(archived, "message", ticker.m_Message, "Archived ticker") ||
        !ReadText(archived, "type", ticker.m_Type, "Archived ticker"))
        return false;
    out = ticker;
    return true;
}

bool OrvoMTX_Ticker::operator==(const OrvoMTX_Ticker& other) const
{
    return m_iTickerId == other.m_iTickerId && m_Title == other.m_Title && m_URL == other.m_URL &&
           m_Message == other.m_Message && m_Type == other.m_Type;
}

// Alerts ---------------------------------------------------------------------------

void RecordingAlertPresenter::Show(const std::string& title_, const std::string& message_,
                                   const std::vector<std::string>& buttons_, const Pressed& pressed)
{
    // Showing a second alert while one is up replaces it, and the first one's callback is dropped
    // without being called.
    title = title_;
    message = message_;
    buttons = buttons_;
    ++shownCount;
    m_Visible = true;
    m_Pressed = pressed;
}

bool RecordingAlertPresenter::Press(int buttonIndex)
{
    if (!m_Visible || buttonIndex < 0 || buttonIndex >= static_cast<int>(buttons.size())) {
        QX_LOG(g_PELIOWarn) << "Alert: no button " << buttonIndex << " to press\n";
        return false;
    }
    // The state is reset and the callback copied out before the call, because the callback may
    // show the next alert from inside. Clearing afterwards would wipe that new alert's callback
    // and hide it.
    m_Visible = false;
    const Pressed pressed = m_Pressed;
    m_Pressed.clear();
    if (pressed)
        pressed(buttonIndex);
    return true;
}

RecordingAlertPresenter& HeadlessAlertPresenter()
{
    // Allocated once on first use and not deleted, so code that runs during program exit can still
    // reach it.
    static RecordingAlertPresenter* const presenter = new RecordingAlertPresenter;
    return *presenter;
}

// Message --------------------------------------------------------------------------

void OrvoMTX_Message::ButtonsFor(const std::string& languageCode, std::string& withoutLink, std::string& firstWithLink,
                                 std::string& secondWithLink)
{
    struct Row {
        const char* language;
        const char* without;
        const char* first;
        const char* second;
    };
    // Each row holds the lone button for a message without a link, then the two for one with a
    // link. Texts outside ASCII are spelled as UTF-8 bytes, so they do not depend on the encoding
    // of the source.
    static const Row kRows[] = {
        {"fr", "ANNULER", "Non, merci", "Oui"},
        {"it", "ANNULLA", "No, grazie", "S\xC3\xAC"},
        {"de", "ABBRECHEN", "Nein, danke", "Ja"},
        {"es", "CANCELAR", "No, gracias", "S\xC3\xAD"},
        {"ja", "\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xB3\xE3\x82\xBB\xE3\x83\xAB", "\xE3\x81\x84\xE3\x81\x84\xE3\x81\x88",
         "\xE3\x81\xAF\xE3\x81\x84"},
        {"zh", "\xE5\x8F\x96\xE6\xB6\x88", "\xE5\x90\xA6,\xE8\xB0\xA2\xE8\xB0\xA2", "\xE6\x98\xAF"},
        {"ko", "\xEC\xB7\xA8\xEC\x86\x8C", "\xEC\x95\x84\xEB\x8B\x88\xEC\x9A\x94", "\xEC\x98\x88"},
    };
    for (const Row& row : kRows) {
        // The match is exact and case-sensitive: "fr" finds its row, while "fr-FR" or "FR" falls
        // through to the English texts below.
        if (languageCode == row.language) {
            withoutLink = row.without;
            firstWithLink = row.first;
            secondWithLink = row.second;
            return;
        }
    }
    withoutLink = "Cancel";
    firstWithLink = "No, Thanks";
    secondWithLink = "YES";
}

bool OrvoMTX_Message::FromAnswer(const JsonValue& answer, const std::string& languageCode, OrvoMTX_Message& out)
{
    OrvoMTX_Message message;
    if (!IsRecordObject(answer, "Message") || !ReadId(answer, "messageId", message.messageId, "Message") ||
        !ReadText(answer, "title", message.title, "Message") ||
        !ReadText(answer, "message", message.message, "Message") || !ReadText(answer, "url", message.url, "Message"))
        return false;
    std::string withoutLink;
    // Both link buttons are filled in first and then corrected when there is no link. For "de" a
    // message with a link gets "Nein, danke" and "Ja"; without one it gets "ABBRECHEN" and an
    // empty but2.
    ButtonsFor(languageCode, withoutLink, message.but1, message.but2);
    if (message.url.empty()) {
        message.but1 = withoutLink;
        message.but2.clear();
    }
    // This overwrites the whole object, including the delegate, which becomes null. Set the
    // delegate after reading a message, not before; the same holds for Unarchive.
    out = message;
    return true;
}

JsonValue OrvoMTX_Message::Archive() const
{
    JsonValue archived = JsonValue::Object();
    // Stored as a number, unlike the ids of banners and tickers. The delegate is not archived.
    archived.Set("id", JsonValue::Number(messageId));
    archived.Set("title", JsonValue::Text(title));
    archived.Set("message", JsonValue::Text(message));
    archived.Set("url", JsonValue::Text(url));
    archived.Set("but1", JsonValue::Text(but1));
    archived.Set("but2", JsonValue::Text(but2));
    archived.Set("but3", JsonValue::Text(but3));
    return archived;
}

bool OrvoMTX_Message::Unarchive(const JsonValue& archived, OrvoMTX_Message& out)
{
    OrvoMTX_Message message;
    const char* const what = "Archived message";
    if (!IsRecordObject(archived, what) || !ReadId(archived, "id", message.messageId, what) ||
        !ReadText(archived, "title", message.title, what) || !ReadText(archived, "message", message.message, what) ||
        !ReadText(archived, "url", message.url, what) || !ReadText(archived, "but1", message.but1, what) ||
        !ReadText(archived, "but2", message.but2, what) || !ReadText(archived, "but3", message.but3, what))
        return false;
    out = message;
    return true;
}

void OrvoMTX_Message::show(AlertPresenter& presenter, const Actions& actions,
                           const boost::function<bool()>& closedByPause) const
{
    const std::string idText = std::to_string(messageId);
    if (actions.logEvent)
        actions.logEvent(30019, idText);
    // The order here fixes the meaning of the index the presenter returns: 0 is but1, 1 is but2.
    std::vector<std::string> buttons;
    buttons.push_back(but1);
    if (!url.empty())
        buttons.push_back(but2);
    // The copy lives until the alert is answered.
    const OrvoMTX_Message shown = *this;
    // Everything is captured by value, so the message and the actions may go away while the alert
    // is up. The delegate is copied only as a pointer and must outlive the alert. closedByPause is
    // asked at the press, not now.
    presenter.Show(title, message, buttons, [shown, buttons, actions, closedByPause](int index) {
        // An index outside the buttons becomes an empty title. That matches no branch in
        // didDismiss, so no event is recorded, yet the delegate is still told.
        const std::string pressed = index >= 0 && index < static_cast<int>(buttons.size()) ? buttons[index] : "";
        shown.didDismiss(pressed, closedByPause && closedByPause(), actions);
    });
}

void OrvoMTX_Message::didDismiss(const std::string& pressedTitle, bool closedByPause, const Actions& actions) const
{
    if (closedByPause)
        return;
    const std::string idText = std::to_string(messageId);
    bool keep = false;
    // Buttons are told apart by title, tested in the order but2, but1, but3, so if two titles are
    // equal the earlier test wins. The checks for empty titles keep an unknown press from matching
    // an unset button.
    if (!but2.empty() && !url.empty() && pressedTitle == but2) {
        if (actions.logEvent)
            actions.logEvent(30021, idText);
        if (actions.openURL)
            actions.openURL(url);
    } else if (!but1.empty() && pressedTitle == but1) {
        if (actions.logEvent)
            actions.logEvent(30020, idText);
    } else if (!but3.empty() && pressedTitle == but3 && actions.haveUserRecord) {
        if (actions.logEvent)
            actions.logEvent(30022, idText);
        keep = true;
    }
    // Called last, after the event and the link. For a press that came through show, the reference
    // is to the callback's own copy, so a delegate should identify the message by messageId and
    // not keep the address.
    if (delegate)
        delegate->messageFinished(*this, keep);
}

// Conversion ping -------------------------------------------------------------------

bool IsSafeServerId(const std::string& id)
{
    if (id.empty() || id.size() > OrvoMTX_ConversionTracking::kMaxIdBytes)
        return false;
    for (const char c : id) {
        // Spelled-out ranges do not depend on the locale, and none of these characters needs
        // escaping in a query, which lets BuildURL join ids as they are.
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

std::string OrvoMTX_ConversionTracking::BuildURL(const std::string& host, const std::string& goalId,
                                                 const std::string& deviceId)
{
    // No host means the ping is switched off, so this returns without a log line, unlike the
    // refusals below.
    if (host.empty())
        return std::string();
    bool hostOk = host.size() <= 253;
    size_t colons = 0;
    for (const char c : host) {
        // Without '/', '?', '#' and '@' in the set, the host text cannot add a path, a query or a
        // user name to the address.
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                        c == ':';
        colons += c == ':' ? 1 : 0;
        hostOk = hostOk && ok;
    }
    // One colon is allowed to set off a port, but not at either end: "host:8443" passes, while
    // ":8443", "host:" and "a:b:c" are refused.
    if (!hostOk || colons > 1 || host.front() == ':' || host.back() == ':') {
        QX_LOG(g_PELIOWarn) << "Conversion Tracking: the host setting is not a host name; nothing sent\n";
        return std::string();
    }
    if (!IsSafeServerId(goalId) || !IsSafeServerId(deviceId)) {
        QX_LOG(g_PELIOWarn) << "Conversion Tracking: the goal or device id is not a plain id; nothing sent\n";
        return std::string();
    }
    return "https://" + host + "/handleConversion?goalid=" + goalId + "&auid=" + deviceId;
}

// Defaults -------------------------------------------------------------------------

namespace {

// The defaults file's object; an empty object when it is missing, a link,
// too large or not a JSON object.
JsonValue ReadDefaultsFile(const std::string& path)
{
    // O_NOFOLLOW makes the open fail when the file itself is a symbolic link; that case and a
    // missing file both end as an empty object.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return JsonValue::Object();
    std::string text;
    char buffer[4096];
    // Reads at most 16 times 4096 bytes, 65536 in all, which bounds the memory used whatever the
    // file's size. Reading stops early at the end of the file or on an error.
    for (int i = 0; i < 16; ++i) {
        const ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    JsonValue root;
    // Callers always get an object, so they can look up or set keys without a check of their own.
    if (!JsonValue::Parse(text, root, "the library defaults") || !root.IsObject())
        return JsonValue::Object();
    return root;
}

}  // namespace

bool LibraryDefaults::GetBool(const std::string& key) const
{
    if (m_Folder.empty()) {
        const JsonValue* value = m_Memory.Find(key);
        return value && value->GetKind() == JsonValue::Kind::Bool && value->GetBool();
    }
    // The file is read again at each call, with nothing cached, so a change on disk shows at once.
    // A missing key and a value that is not a boolean both read as false.
    const JsonValue root = ReadDefaultsFile(m_Folder + "/" + kFileName);
    const JsonValue* value = root.Find(key);
    return value && value->GetKind() == JsonValue::Kind::Bool && value->GetBool();
}

bool LibraryDefaults::SetBool(const std::string& key, bool value)
{
    if (m_Folder.empty()) {
        m_Memory.Set(key, JsonValue::Bool(value));
        return true;
    }
    const std::string path = m_Folder + "/" + kFileName;
    // The present flags are loaded first so that the other keys survive the rewrite. Loading and
    // replacing are separate steps, so calls on the same folder must not overlap.
    JsonValue root = ReadDefaultsFile(path);
    root.Set(key, JsonValue::Bool(value));
    const std::string text = root.Write();
    std::string temporary;
    // The new text goes to a temporary file beside the target because rename works only within one
    // file system. It swaps the file in one step, so a reader finds either the old flags or the
    // new ones.
    const int fd = OpenTemporaryBeside(path, temporary);
    if (fd < 0) {
        QX_LOG(g_PELIOWarn) << "Library defaults: cannot write " << temporary << ": " << std::strerror(errno) << "\n";
        return false;
    }
    // A short write counts as a failure. The result is kept in a variable so that the descriptor
    // is closed on either outcome, and close can itself report a write error.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool closed = ::close(fd) == 0;
    // The rename runs only after a full write and a clean close. On any failure the temporary file
    // is removed and the old defaults stay in place.
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        QX_LOG(g_PELIOWarn) << "Library defaults: cannot replace " << path << "\n";
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace pelio
}  // namespace qx
