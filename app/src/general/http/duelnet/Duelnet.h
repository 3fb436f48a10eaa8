#pragma once
// The friends-comparison service's shared state on this side: the request
// values every query of the service sends (addresses, platform, version,
// language), the player's comparison statistics of each of the 48 events,
// kept in the save under "EventStats", and the local driver's record the
// game reports read.
//
// Threads: the map, the records and the save calls on the game thread (the
// first load on the start-up task, before any query). The request values
// are read by the queries' threads: the getters hand out copies under a
// lock, and a query takes its copies when it is made, so a language changed
// on the game thread meanwhile never meets a half-built request.

#include <boost/shared_ptr.hpp>

#include "general/http/duelnet/DriverDetails.h"
#include "general/http/duelnet/DuelnetIDs.h"
#include "general/http/duelnet/EventDetails.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"

namespace qx {
namespace serialization {
class Database;
class Object;
}  // namespace serialization
}  // namespace qx

namespace general {
namespace http {
namespace duelnet {

class Duelnet {
public:
    static const wchar_t* const s_Platform;
    static const wchar_t* const s_Version;
    static const wchar_t* const kDefaultLocale;
    static const wchar_t* const DATABASE_EVENTSTATS_ARRAY_ID;
    static const wchar_t* const DATABASE_EVENT_ID;
    static const wchar_t* const DATABASE_VEHICLE_ID;
    static const wchar_t* const DATABASE_RACE_VALUE_ID;
    static const wchar_t* const DATABASE_ATTEMPTS_ID;
    static const wchar_t* const DATABASE_STARS_ID;
    static const wchar_t* const DATABASE_UPLOADED_ID;
    static const wchar_t* const DATABASE_ISSPEEDTRAP_ID;

    using EventDetailsMap = orvostl::map<DuelnetEventID, boost::shared_ptr<EventDetails>>;

    // The one instance the game uses, made on the first call.
    static Duelnet* GetInstance();

    // The service's base address (scheme and host, ending in "/"), a
    // setting of the build; empty in a fresh build, so nothing is reached.
    static void SetServiceAddress(const qx::String& baseAddress);
    // Base + "_services/json_portal.ws.php", base + "game/"; empty while no
    // base is set.
    static qx::String GetServerURL();
    static qx::String GetGameServerURL();
    // The service's code of the language ("en" until set).
    static qx::String GetLocale();
    static void SetLocale(const qx::String& locale);

    // Tests make their own; the game only GetInstance's.
    Duelnet();
    Duelnet(const Duelnet&) = delete;
    Duelnet& operator=(const Duelnet&) = delete;

    // Every record into its element (found by id, made when missing).
    void SaveEventStats(const boost::shared_ptr<qx::serialization::Database>& database);
    // The records of the 48 events, made with the defaults where the save
    // has none.
    void LoadEventStats(const boost::shared_ptr<qx::serialization::Database>& database);
    // Every record and the driver back to their defaults; the keys stay.
    void EraseEventStats();
    // The record in memory; null for an id that is not a key.
    boost::shared_ptr<EventDetails> GetEventDetailsFromDatabase(DuelnetEventID id) const;

    const EventDetailsMap& GetEventDetails() const { return m_EventDetails; }
    const boost::shared_ptr<DriverDetails>& GetDriverDetails() const { return m_DriverDetails; }

private:
    qx::serialization::Object CreateNewEventDetailsObject(
        const boost::shared_ptr<qx::serialization::Database>& database, DuelnetEventID id);
    qx::serialization::Object GetEventDetailsObject(const boost::shared_ptr<qx::serialization::Database>& database,
                                                    DuelnetEventID id);
    void SaveEventDetails(const boost::shared_ptr<qx::serialization::Database>& database,
                          const boost::shared_ptr<EventDetails>& details);
    boost::shared_ptr<EventDetails> GetEventDetailsFromDatabase(
        const boost::shared_ptr<qx::serialization::Database>& database, DuelnetEventID id);

    EventDetailsMap m_EventDetails;
    boost::shared_ptr<DriverDetails> m_DriverDetails;
};

}  // namespace duelnet
}  // namespace http
}  // namespace general
