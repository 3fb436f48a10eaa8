#pragma once
// A record of an online service that lives in its singleton and is copied
// into the save database only when the save is written (the friends-
// comparison statistics under "EventStats", the account under
// "CorvidPersistentData"). The save game calls every registered record in
// the order of registration.
//
// Thread: the save game's; the first LoadRecords comes from the start-up
// task, every later call from the game thread.

#include <boost/shared_ptr.hpp>

namespace qx {
namespace serialization {
class Database;
}  // namespace serialization
}  // namespace qx

namespace zarn {
namespace save {

class IServiceRecords {
public:
    virtual ~IServiceRecords() {}

    // The save was read (or an empty one made): take the record over,
    // keeping defaults where it is absent.
    virtual void LoadRecords(const boost::shared_ptr<qx::serialization::Database>& database) = 0;
    // A save is about to be written: put the record into the database.
    virtual void SaveRecords(const boost::shared_ptr<qx::serialization::Database>& database) = 0;
    // The player's progress is reset: back to the defaults in memory (the
    // save that follows writes them).
    virtual void EraseRecords() = 0;
};

}  // namespace save
}  // namespace zarn
