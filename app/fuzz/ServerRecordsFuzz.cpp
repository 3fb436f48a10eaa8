// The service library's readers of its server records: a banner, a list of
// tickers and a message, each from one answer's JSON object. Whatever the
// bytes say: a refused record is refused whole; a taken one keeps its texts
// within the cap, a ticker list stays within the count asked, and each
// record written to its archive reads back the same.
//
// The input is one answer's body.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/FuzzTarget.h"
#include "qx/pelio/OrvoMTX_Records.h"
#include "qx/pelio/ServiceJson.h"

namespace {

using qx::pelio::JsonValue;
using qx::pelio::OrvoMTX_Banner;
using qx::pelio::OrvoMTX_Message;
using qx::pelio::OrvoMTX_Ticker;

// Ends the process when a promise is broken, since abort() is what the fuzzer sees as a crash and
// keeps the input for. Unlike assert, it still checks in builds that define NDEBUG.
void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "serverrecords: %s\n", what);
    std::abort();
}

// Counts bytes, not characters, and a text of exactly the cap passes.
bool WithinCap(const std::string& text) { return text.size() <= qx::pelio::kMaxRecordTextBytes; }

// Starting inputs for each reader, well formed and odd: a ticker id as number and as string,
// "tickers" as an object instead of an array, list elements that are no objects, a null title, and
// 2147483648, one more than an int32_t holds.
qx::fuzz::Seeds RecordSeeds()
{
    return {
        qx::fuzz::ToSeed("{\"resultCode\":0,\"bannerId\":31,\"title\":\"Sale\",\"url\":\"orvo12://shop\","
                         "\"type\":\"1\",\"image\":\"iVBORw0KGgo=\"}"),
        qx::fuzz::ToSeed("{\"resultCode\":0,\"tickers\":[{\"tickerId\":1,\"title\":\"a\",\"message\":\"m\"},"
                         "{\"tickerId\":\"2\",\"url\":\"https://example.invalid/\"}]}"),
        qx::fuzz::ToSeed("{\"resultCode\":0,\"bannerId\":3,\"tickers\":{\"tickerId\":1}}"),
        qx::fuzz::ToSeed("{\"resultCode\":0,\"messageId\":77,\"title\":\"Bonjour\",\"message\":\"Salut\","
                         "\"url\":\"https://example.invalid/\"}"),
        qx::fuzz::ToSeed("{\"bannerId\":2147483648,\"messageId\":-1,\"tickers\":[7,null]}"),
        qx::fuzz::ToSeed("{\"bannerId\":1,\"image\":\"====\",\"title\":null}"),
    };
}

// Offers the same answer to all three readers in turn, as none of them excludes another. The
// result is true once at least one takes it, and false for text that does not parse.
bool ReadInput(const uint8_t* data, size_t size)
{
    JsonValue answer;
    if (!JsonValue::Parse(qx::fuzz::ToText(data, size), answer, "a fuzzed answer"))
        return false;
    bool taken = false;

    OrvoMTX_Banner banner;
    if (OrvoMTX_Banner::FromAnswer(answer, banner)) {
        taken = true;
        Require(WithinCap(banner.m_Title) && WithinCap(banner.m_URL) && WithinCap(banner.m_Type),
                "a banner text above the cap");
        Require(banner.m_ImgData.size() <= qx::pelio::kMaxBannerImageBytes, "a banner picture above the cap");
        OrvoMTX_Banner back;
        JsonValue archive;
        // The archive goes through written text and the parser, so escaping and number formatting
        // are tested along with the fields.
        Require(JsonValue::Parse(banner.Archive().Write(), archive, "a banner archive"), "a banner archive unreadable");
        Require(OrvoMTX_Banner::Unarchive(archive, back) && back == banner, "a banner reads back different");
    }

    // A fresh list for each count, so tickers from one pass cannot hide a fault in the next.
    for (const int32_t asked : {0, 1, 5, 1000}) {
        std::vector<OrvoMTX_Ticker> tickers;
        if (!OrvoMTX_Ticker::ListFromAnswer(answer, asked, tickers)) {
            Require(tickers.empty(), "a refused ticker list gave tickers");
            continue;
        }
        taken = true;
        // Zero sets no limit of its own and falls back to kMaxTickers, as does a count at or above
        // it; asking for 1 allows at most 1.
        const size_t cap = asked > 0 && asked < qx::pelio::kMaxTickers ? asked : qx::pelio::kMaxTickers;
        Require(tickers.size() <= cap, "more tickers than asked");
        for (const OrvoMTX_Ticker& ticker : tickers) {
            Require(WithinCap(ticker.m_Message) && WithinCap(ticker.m_Title), "a ticker text above the cap");
            OrvoMTX_Ticker back;
            JsonValue archive;
            Require(JsonValue::Parse(ticker.Archive().Write(), archive, "a ticker archive"), "a ticker archive unreadable");
            Require(OrvoMTX_Ticker::Unarchive(archive, back) && back == ticker, "a ticker reads back different");
        }
    }

    // Unarchive is given no language, so both button texts must come back from the archive alone.
    for (const char* language : {"en", "fr", "ja"}) {
        OrvoMTX_Message message;
        if (!OrvoMTX_Message::FromAnswer(answer, language, message))
            continue;
        taken = true;
        Require(!message.but1.empty(), "a message without its first button");
        // Link and second button go together: both empty or both filled.
        Require(message.url.empty() == message.but2.empty(), "a link button without a link, or a link without one");
        OrvoMTX_Message back;
        JsonValue archive;
        Require(JsonValue::Parse(message.Archive().Write(), archive, "a message archive"), "a message archive unreadable");
        Require(OrvoMTX_Message::Unarchive(archive, back) && back.messageId == message.messageId &&
                    back.title == message.title && back.url == message.url && back.but1 == message.but1 &&
                    back.but2 == message.but2,
                "a message reads back different");
    }
    return taken;
}

}  // namespace

// Stands outside the unnamed namespace, yet can name both functions because it is in the same
// source file.
QX_FUZZ_TARGET("serverrecords", ReadInput, RecordSeeds);
