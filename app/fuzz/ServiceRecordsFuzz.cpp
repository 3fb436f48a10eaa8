// The online services' records as a save hands them over: a save database
// whose "EventStats" and "CorvidPersistentData" may be of any type, hold
// elements of any kind and fields of foreign types. Loading must give one
// record for each of the 48 events, each for its own id; a save and a load
// again must give the same records back; the account's token field must be
// empty in whatever is saved.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "fuzz/support/FuzzTarget.h"
#include "general/http/CredentialStore.h"
#include "general/http/corvid/Corvid.h"
#include "general/http/duelnet/Duelnet.h"
#include "general/http/duelnet/DuelnetUtilities.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "support/SbObjectBuilder.h"

namespace {

using general::http::corvid::Corvid;
using general::http::duelnet::Duelnet;
using general::http::duelnet::DuelnetEventID;
using general::http::duelnet::DuelnetUtilities;
using general::http::duelnet::EventDetails;
using support::SbObjectBuilder;

// A broken promise of the records: the abort is a finding that libFuzzer
// keeps with its input.
void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "servicerecords: %s\n", what);
    std::abort();
}

bool SameRecord(const EventDetails& a, const EventDetails& b)
{
    return a.m_EventID == b.m_EventID && a.m_VehicleID == b.m_VehicleID && a.m_RaceValue == b.m_RaceValue &&
           a.m_Attempts == b.m_Attempts && a.m_Stars == b.m_Stars && a.m_Uploaded == b.m_Uploaded &&
           a.m_IsSpeedtrap == b.m_IsSpeedtrap;
}

void RequireAllEvents(const Duelnet& duelnet)
{
    Require(duelnet.GetEventDetails().size() == static_cast<size_t>(DuelnetUtilities::kEventCount),
            "the statistics do not hold the 48 events");
    for (int index = 0; index < DuelnetUtilities::kEventCount; ++index) {
        const DuelnetEventID id = DuelnetUtilities::GetEventIDFromIndex(index);
        const boost::shared_ptr<EventDetails> record = duelnet.GetEventDetailsFromDatabase(id);
        Require(record && record->m_EventID == id, "an event's record is missing or of another event");
    }
}

bool ReadInput(const uint8_t* data, size_t size)
{
    const boost::shared_ptr<qx::serialization::Database> database =
        boost::make_shared<qx::serialization::Database>();
    if (!database->LoadFromMemory(data, size))
        return false;
    DuelnetUtilities::PopulateEventIDs();

    // No credential store: a token the save holds must not reach the disk
    // of the machine that fuzzes.
    const boost::shared_ptr<general::http::CredentialStore> noStore;
    Duelnet duelnet;
    Corvid corvid(noStore);
    duelnet.LoadEventStats(database);
    corvid.LoadPersistentData(database);
    RequireAllEvents(duelnet);

    duelnet.SaveEventStats(database);
    corvid.SavePersistentData(database);
    const qx::serialization::Object account = corvid.GetPersistentDataObject(database);
    Require(account.Get<qx::String>(qx::String(Corvid::DATABASE_PCLOGINTOKEN_ID), qx::String()).empty(),
            "a saved account record holds a token");

    Duelnet again;
    Corvid accountAgain(noStore);
    again.LoadEventStats(database);
    accountAgain.LoadPersistentData(database);
    RequireAllEvents(again);
    for (const auto& entry : duelnet.GetEventDetails())
        Require(SameRecord(*entry.second, *again.GetEventDetailsFromDatabase(entry.first)),
                "a saved record reads back changed");
    // The token moved into memory and nowhere else: none came back.
    Require(accountAgain.GetPersistentPCLoginToken().empty(), "the token came back from the save");
    Require(accountAgain.GetPersonaID() == corvid.GetPersonaID() &&
                accountAgain.IsTiedToAccount() == corvid.IsTiedToAccount() &&
                accountAgain.GetIgnoredCount() == corvid.GetIgnoredCount(),
            "the account record reads back changed");
    return true;
}

qx::fuzz::Seeds ServiceRecordSeeds()
{
    // Records of every shape the loader meets: duplicates, a missing id,
    // ids and flags of foreign types, a structured element, a null element.
    SbObjectBuilder odd;
    const int first = odd.Bag();
    odd.Int(first, "EventID", 2000001).Int(first, "VehicleID", 118530).Int(first, "RaceValue", 61234);
    odd.Int(first, "Stars", 3).Int(first, "Uploaded", 0);
    const int duplicate = odd.Bag();
    odd.Int(duplicate, "EventID", 2000001).Int(duplicate, "RaceValue", 1);
    const int noId = odd.Bag();
    odd.Int(noId, "VehicleID", 7);
    const int strings = odd.Bag();
    odd.String(strings, "EventID", "2000002").String(strings, "Uploaded", "yes").Float(strings, "RaceValue", 1e30f);
    const int structured = odd.Record("EventDetails");
    odd.Int(structured, "EventID", 2000003).Int(structured, "Attempts", -5);
    const int floatId = odd.Bag();
    odd.Float(floatId, "EventID", 2000004.0f).Int(floatId, "IsSpeedtrap", 2);
    odd.Ref(SbObjectBuilder::kRoot, "EventStats",
            odd.Array({first, duplicate, noId, strings, structured, floatId, SbObjectBuilder::kNoObject}));
    const int account = odd.Bag();
    odd.String(account, "PCLoginToken", "OLD").String(account, "PersonaID", "42");
    odd.Float(account, "IgnoredCount", 3.5f).Int(account, "IsTiedToAccount", 7);
    odd.Ref(SbObjectBuilder::kRoot, "CorvidPersistentData", account);

    // Neither is what it should be: a number and an array.
    SbObjectBuilder wrong;
    wrong.Int(SbObjectBuilder::kRoot, "EventStats", 48);
    wrong.Ref(SbObjectBuilder::kRoot, "CorvidPersistentData", wrong.Array({}));

    // A structured record as the account, with an id of the wrong width.
    SbObjectBuilder structuredAccount;
    const int record = structuredAccount.Record("CorvidPersistentData");
    structuredAccount.Int(record, "PersonaID", -1).String(record, "PCLoginToken", "");
    structuredAccount.Ref(SbObjectBuilder::kRoot, "CorvidPersistentData", record);
    structuredAccount.Ref(SbObjectBuilder::kRoot, "EventStats", structuredAccount.Array({record, record}));

    return {odd.Build(), wrong.Build(), structuredAccount.Build(), SbObjectBuilder().Build()};
}

}  // namespace

QX_FUZZ_TARGET("servicerecords", ReadInput, ServiceRecordSeeds);
