// What a technician's day is made of: the bench at the start (which ports hold a meter, which
// lead nowhere, which another program holds) and the steps, each an action of the technician or
// an event of the world. A seed draws the bench; the steps are drawn as the day goes, from what
// the window offers at that moment, or written out by a test.
#pragma once

#include <string>
#include <vector>

#include "dice.h"

namespace r462xe::campaign {

enum class DayAction {
    // The technician, at the window: only what is enabled can be pressed.
    search,  // "Auto Search COM Port"
    pick,    // an entry of the port list
    upload,  // "Upload Firmware"
    close,   // the window's close box (refused while an update runs); a new start follows
    wait,    // the technician looks on while the window works
    // The world, after a delay of its own: meanwhile a box may be up or an update run.
    switch_off,  // the meter on a port switched off
    switch_on,   // ... and on again
    pull_cable,  // the cable of a port pulled: its port disappears
    plug_in,     // ... and put back
    new_meter,   // another meter on a port that had none
};
inline constexpr int kDayActions = static_cast<int>(DayAction::new_meter) + 1;

const char* day_action_name(DayAction action);
bool is_world_event(DayAction action);

struct DayStep {
    DayAction action = DayAction::wait;
    int target = 0;      // the entry picked (0-based); the port of a world event
    double seconds = 0;  // a world event: from the step until it happens; a wait: how long
    std::string describe() const;
};

// The meters of the day, in the order they come: the first ones are on the bench at the start,
// the others appear later. Each has a serial number of its own, so that a record or an offer that
// names the wrong one shows.
struct MeterCard {
    std::string model;
    std::string serial;
    std::string version;
};
const std::vector<MeterCard>& day_meters();

struct DayLayout {
    unsigned seed = 0;
    std::vector<int> meter_ports;       // one meter each at the start, in day_meters() order
    std::vector<int> bare_ports;        // ports with nothing on them
    int held_port = 0;                  // a port another program holds; 0: none
    bool first_in_update_mode = false;  // the first meter was left in its update mode
    std::string describe() const;
};

// The bench of the day of `seed`, drawn with the day's dice (which go on to draw its steps).
DayLayout draw_layout(unsigned seed, Dice& dice);

}  // namespace r462xe::campaign
