// Reading the web services' answers, on the test server's sample bodies
// (core/tests/support/OnlineAnswers), as the queries read them. Times in µs.
//
// - BM_TimeboardJsonRead: a Timeboard wall of 100 rows (about 16 KB): the
//   body's bytes made into text, the check, the parse, and every row's
//   seven values looked up as the Timeboard query looks them up.
// - BM_FriendListXmlRead: an account friend list of 100 members (about
//   18 KB): the document built on libxml2, and every member's name and id
//   looked up by path as the friend-list query does.
// - BM_HostileXmlRefused: the refusals that must stay cheap: a document type
//   with a "billion laughs" of nested entities, one naming a local file,
//   10 000 nested elements. Each is refused well inside a millisecond.
// - BM_DeepJsonRefused: 100 000 opening brackets, refused at the nesting cap.
// Counter "allocs": heap allocations per read (AllocationCount.h; -1 in a
// sanitised build, which cannot count them).

#include <benchmark/benchmark.h>

#include <string>

#include "../core/tests/support/OnlineAnswers.h"
#include "AllocationCount.h"
#include "microedition/JsonReader.h"
#include "microedition/XMLDocument.h"
#include "qx/log/LogBuffer.h"

namespace {

using midp::JsonNode;
using midp::JsonReader;
using midp::SafeReferenceCountedPointer;

// The refusals log a line each; the console would dominate their time.
class QuietWarnings {
public:
    QuietWarnings() : m_Was(qx::log::warn.IsEnabled()) { qx::log::warn.SetEnabled(false); }
    ~QuietWarnings() { qx::log::warn.SetEnabled(m_Was); }

private:
    bool m_Was;
};

int ReadTimeboard(const std::string& body)
{
    const qx::String text = JsonReader::TextFromBytes(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    if (!JsonReader::Check(text))
        return -1;
    const SafeReferenceCountedPointer<midp::JsonDocument> document = JsonReader::Parse(text);
    const JsonNode& root = document->GetRoot();
    const JsonNode* items = root.GetSize() >= 3 ? root.GetElement(0)->GetMember(L"Items") : nullptr;
    if (!items)
        return -1;
    int sum = 0;
    for (uint32_t i = 0; i < items->GetSize(); ++i) {
        const JsonNode* row = items->GetElement(i);
        const JsonNode* comparison = row->GetMember(L"Comparison");
        if (!comparison || comparison->GetSize() == 0)
            continue;
        const JsonNode* first = comparison->GetElement(0);
        sum += static_cast<int>(row->GetMember(L"Gamertag")->GetText().size() +
                                first->GetMember(L"2LineHeading")->GetText().size() +
                                first->GetMember(L"Value")->GetText().size());
        sum += static_cast<int>(row->GetMember(L"Position")->GetNumber() + row->GetMember(L"Attempts")->GetNumber() +
                                row->GetMember(L"Vehicle")->GetNumber());
        sum += row->GetMember(L"IsPoster")->GetBoolean() ? 1 : 0;
    }
    return sum;
}

void BM_TimeboardJsonRead(benchmark::State& state)
{
    const std::string body = support::OnlineAnswers::TimeboardJson(static_cast<int>(state.range(0)));
    long reads = 0;
    qxbench::StartCountingAllocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadTimeboard(body));
        ++reads;
    }
    state.counters["allocs"] = qxbench::AllocationsPer(qxbench::StopCountingAllocations(), reads);
    state.counters["bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_TimeboardJsonRead)->Arg(100)->Unit(benchmark::kMicrosecond);

long long ReadFriendList(const std::string& body)
{
    const SafeReferenceCountedPointer<midp::XMLDocument> document(new midp::XMLDocument(body.data(), body.size()));
    if (!document->IsValidXml())
        return -1;
    const SafeReferenceCountedPointer<midp::XMLElement> members =
        document->GetRootElement()->FindChild("listmembersvector/listmembers/listmemberinfovector");
    if (!members)
        return -1;
    long long sum = 0;
    for (unsigned i = 0; i < members->GetChildCount(); ++i) {
        const SafeReferenceCountedPointer<midp::XMLElement> member = members->GetChild(i);
        SafeReferenceCountedPointer<midp::String> name;
        long long id = 0;
        if (member->FindValue("listmemberid/personaname", name) && member->FindValue("listmemberid/corvidid", id))
            sum += id + name->Length();
    }
    return sum;
}

void BM_FriendListXmlRead(benchmark::State& state)
{
    midp::XMLParser::InitializeLibrary();
    const std::string body = support::OnlineAnswers::FriendListXml(static_cast<int>(state.range(0)));
    long reads = 0;
    qxbench::StartCountingAllocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadFriendList(body));
        ++reads;
    }
    state.counters["allocs"] = qxbench::AllocationsPer(qxbench::StopCountingAllocations(), reads);
    state.counters["bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_FriendListXmlRead)->Arg(100)->Unit(benchmark::kMicrosecond);

std::string HostileXml(int which)
{
    switch (which) {
    case 0: {
        std::string s = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
        for (int level = 1; level <= 9; ++level) {
            s += "<!ENTITY lol" + std::to_string(level) + " \"";
            for (int i = 0; i < 10; ++i)
                s += level == 1 ? "&lol;" : "&lol" + std::to_string(level - 1) + ";";
            s += "\">";
        }
        return s + "]><lolz>&lol9;</lolz>";
    }
    case 1:
        return "<!DOCTYPE a SYSTEM \"file:///etc/hostname\"><a>&x;</a>";
    default: {
        std::string s;
        for (int i = 0; i < 10000; ++i)
            s += "<e>";
        return s;
    }
    }
}

void BM_HostileXmlRefused(benchmark::State& state)
{
    midp::XMLParser::InitializeLibrary();
    const QuietWarnings quiet;
    const std::string body = HostileXml(static_cast<int>(state.range(0)));
    state.SetLabel(state.range(0) == 0 ? "billion laughs" : state.range(0) == 1 ? "file document type" : "10000 nested");
    for (auto _ : state) {
        const SafeReferenceCountedPointer<midp::XMLDocument> document(new midp::XMLDocument(body.data(), body.size()));
        if (document->IsValidXml())
            state.SkipWithError("a hostile document was read");
    }
}
BENCHMARK(BM_HostileXmlRefused)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_DeepJsonRefused(benchmark::State& state)
{
    const QuietWarnings quiet;
    const qx::String text(100000, L'[');
    for (auto _ : state) {
        if (JsonReader::Check(text))
            state.SkipWithError("100000 brackets passed the check");
    }
}
BENCHMARK(BM_DeepJsonRefused)->Unit(benchmark::kMicrosecond);

}  // namespace
