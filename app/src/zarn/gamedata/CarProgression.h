#pragma once
// Which cars are open (a car opens with the rank it requires), each car's
// paint and each career's selected car, the latter two kept in the save.
//
// A car id that names no described car, asked about or found in the save,
// counts as a locked car: nothing of it is read from or written to the
// save, and a saved selection of such a car falls back to the career's
// first starting car.
//
// Threads: one thread at a time (the start-up task, the loader tasks while
// the loading screen shows, the game thread); no locks.

#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/serialization/Database.h"
#include "zarn/gamedata/Progression.h"
#include "zarn/gamedata/records/CareerType.h"

namespace zarn {
namespace gamedata {

class GameDescriptionComponent;
class ProgressionManager;

class CarInfo {
public:
    virtual ~CarInfo() {}

    qx::String m_ID;
    bool m_IsCopCar = false;
    qx::String m_RequiredRank;
    qx::Color m_DefaultColor;
    bool m_Unlocked = false;
};

class CarProgression : public Progression {
public:
    using CarInfoPtr = boost::shared_ptr<CarInfo>;

    static const qx::String DATABASE_CAR_ARRAY_ID;
    static const qx::String DATABASE_CAR_SELECTED_COP;
    static const qx::String DATABASE_CAR_SELECTED_RACER;

    CarProgression(ProgressionType::ProgressionType type, ProgressionManager& manager,
                   GameDescriptionComponent* gameDescription, qx::serialization::Database* save);
    ~CarProgression() override;

    void LoadProgression() override;
    void InitProgression() override;
    void UpdateProgression() override;
    void ResetProgression() override;

    // Null for an unknown car or without a save.
    qx::serialization::Object GetCarObject(const qx::String& id);
    bool IsCarUnlocked(const qx::String& id) const;
    qx::String GetSelectedCar(CareerType::CareerType career) const;
    // Stored for the car's own career; an unknown car changes nothing.
    void SetSelectedCar(const qx::String& id);
    // Transparent black for an unknown car.
    qx::Color GetCarColor(const qx::String& id);
    void SetCarColor(const qx::String& id, const qx::Color& color);
    void GetCarColorHSV(const qx::String& id, int hsv[3]);
    void SetCarColorHSV(const qx::String& id, int hue, int saturation, int value);

private:
    const CarInfoPtr& InternalFind(const qx::String& id) const;

    ProgressionManager& m_Manager;
    GameDescriptionComponent* m_GameDescription;
    qx::serialization::Database* m_Save;
    orvostl::hash_map<qx::String, CarInfoPtr, qx::StringHash> m_Cars;
};

}  // namespace gamedata
}  // namespace zarn
