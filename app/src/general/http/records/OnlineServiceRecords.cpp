/*
 * Passes each load, save or erase request from the save game on to two service objects, handing
 * both the same database. Only the two pointers are kept here. A null pointer skips that service
 * and leaves the other's call in place.
 */
#include "general/http/records/OnlineServiceRecords.h"

#include "general/http/corvid/Corvid.h"
#include "general/http/duelnet/Duelnet.h"

namespace general {
namespace http {

// Delegates to the constructor below, so both GetInstance calls run once, when the records are
// constructed.
OnlineServiceRecords::OnlineServiceRecords()
    : OnlineServiceRecords(duelnet::Duelnet::GetInstance(), corvid::Corvid::GetInstance())
{
}

OnlineServiceRecords::OnlineServiceRecords(duelnet::Duelnet* duelnet, corvid::Corvid* corvid)
    : m_Duelnet(duelnet), m_Corvid(corvid)
{
}

void OnlineServiceRecords::LoadRecords(const boost::shared_ptr<qx::serialization::Database>& database)
{
    if (m_Duelnet)
        m_Duelnet->LoadEventStats(database);
    if (m_Corvid)
        m_Corvid->LoadPersistentData(database);
}

void OnlineServiceRecords::SaveRecords(const boost::shared_ptr<qx::serialization::Database>& database)
{
    if (m_Duelnet)
        m_Duelnet->SaveEventStats(database);
    if (m_Corvid)
        m_Corvid->SavePersistentData(database);
}

void OnlineServiceRecords::EraseRecords()
{
    if (m_Duelnet)
        m_Duelnet->EraseEventStats();
    if (m_Corvid)
        m_Corvid->ErasePersistentData();
}

}  // namespace http
}  // namespace general
