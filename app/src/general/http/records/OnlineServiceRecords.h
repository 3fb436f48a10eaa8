#pragma once
// The online services' records in the save: the comparison statistics
// ("EventStats") and then the account record ("CorvidPersistentData"), in
// that order on every load, save and erase.
//
// Threads: the save game's (see zarn::save::IServiceRecords).

#include "zarn/save/IServiceRecords.h"

namespace general {
namespace http {

namespace corvid {
class Corvid;
}  // namespace corvid
namespace duelnet {
class Duelnet;
}  // namespace duelnet

class OnlineServiceRecords : public zarn::save::IServiceRecords {
public:
    // The game's singletons.
    OnlineServiceRecords();
    // Not owned; both must outlive the records.
    OnlineServiceRecords(duelnet::Duelnet* duelnet, corvid::Corvid* corvid);

    void LoadRecords(const boost::shared_ptr<qx::serialization::Database>& database) override;
    void SaveRecords(const boost::shared_ptr<qx::serialization::Database>& database) override;
    void EraseRecords() override;

private:
    duelnet::Duelnet* m_Duelnet;
    corvid::Corvid* m_Corvid;
};

}  // namespace http
}  // namespace general
