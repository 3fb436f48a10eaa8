#pragma once
// Which kind of event a race is, what it is called, and what the post-race
// screens say about how it went. Screens, loading tips and the progression
// tell events apart by EventType; the results screens show the record
// GetEventDescription builds (string ids for the name, titles and labels,
// finished texts for the values).
//
// No instances. The nine name ids are made once, under the language's
// one-time guard, and only read afterwards. GetEventDescription reads the
// race component without a lock: call it on the game thread once the race
// has ended.

#include <cstdint>

#include <boost/function.hpp>

#include "qx/QXString.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/gamedata/records/CareerType.h"

namespace zarn {
namespace event {

class RaceComponent;

class EventStringDescription {
public:
    enum EventType : int {
        kNone = 0,  // free drive, a plain checkpoint race, any other
        kAPB = 1,   // a road race outside the racer career
        kCrackdown = 2,
        kEliminator = 3,
        kInterceptorCop = 4,    // the one-on-one chase, the player on the cop side
        kInterceptorRacer = 5,  // the one-on-one chase, the player on the racer side
        kRoadRace = 6,
        kSpeedTrap = 7,
        kTimeAttack = 8,
        kSirenrun = 9,
    };

    // The two modes built apart from this file are known by their registered
    // type names (the class or one derived from it).
    static const wchar_t* const kSpeedTrapTypeName;  // "SpeedTrapComponent"
    static const wchar_t* const kSirenrunTypeName;   // "SirenrunComponent"

    // An empty label hides its line.
    struct EventDescription {
        EventType type = kNone;
        qx::String eventName;
        qx::String successTitle;
        qx::String failTitle;
        qx::String firstLabel;
        qx::String secondLabel;
        qx::String firstValue;
        qx::String secondValue;
    };

    // The event type of a race component from its class and the selected
    // career (the race end's career source; the cop career without one); 0
    // for a null component or a class not listed.
    static EventType GetEventType(const qx::componentsold::component_ptr<RaceComponent>& race);
    // The event type of a type word (the race type's file name): the first
    // mode word found in it, case-sensitive, as a substring.
    static EventType GetEventType(const qx::String& word, gamedata::CareerType::CareerType career);
    // The string id of the type word's event name; the empty id for a word
    // without a mode word.
    static const qx::String& GetEventTypeName(const qx::String& word, gamedata::CareerType::CareerType career);

    // The text of "UI_1ST" to "UI_4TH" for 1 to 4; "" for any other
    // position.
    static qx::String GetResultString(int position);

    // The record for the race's own event type.
    static EventDescription GetEventDescription(const qx::componentsold::component_ptr<RaceComponent>& race);
    // The record of the type with the race's figures. A null race keeps the
    // type's names, titles and labels with every value empty; a race of
    // another class than the type's mode keeps the values made before the
    // mode's step.
    static EventDescription GetEventDescription(EventType type,
                                                const qx::componentsold::component_ptr<RaceComponent>& race);

    // The speed trap's score of the local driver, in miles per hour. The
    // speed trap installs it; without one a score reads as 0.
    typedef boost::function<float(const RaceComponent&)> SpeedTrapValueSource;
    static void SetSpeedTrapValueSource(const SpeedTrapValueSource& source);
};

}  // namespace event
}  // namespace zarn
