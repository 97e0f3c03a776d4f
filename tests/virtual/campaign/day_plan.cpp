/*
 * Names the day's actions and steps for the log, holds the fixed list of meters a day can draw
 * from, and describes and draws the bench a day starts with. draw_layout uses the same dice that
 * later draw the steps, so a seed fixes the bench and the day together.
 */
#include "day_plan.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace r462xe::campaign {

const char* day_action_name(DayAction action) {
    switch (action) {
        case DayAction::search:
            return "search";
        case DayAction::pick:
            return "pick";
        case DayAction::upload:
            return "upload";
        case DayAction::close:
            return "close";
        case DayAction::wait:
            return "wait";
        case DayAction::switch_off:
            return "switch-off";
        case DayAction::switch_on:
            return "switch-on";
        case DayAction::pull_cable:
            return "pull-cable";
        case DayAction::plug_in:
            return "plug-in";
        case DayAction::new_meter:
            return "new-meter";
    }
    // Reached only for a value outside the enumeration, since every action has its case above.
    return "?";
}

bool is_world_event(DayAction action) {
    // Rests on the declaration order: every action from switch_off on is a world event, and every
    // one before it is the technician's, so a new action must be declared on the right side of
    // switch_off.
    return action >= DayAction::switch_off;
}

std::string DayStep::describe() const {
    std::ostringstream out;
    out << std::fixed << std::setprecision(2) << day_action_name(action);
    switch (action) {
        case DayAction::pick:
            out << " entry " << target;
            break;
        case DayAction::wait:
            out << " " << seconds << " s";
            break;
        case DayAction::search:
        case DayAction::upload:
        case DayAction::close:
            break;
        default:
            // The world events: target is a port and seconds the delay until the event, e.g.
            // "pull-cable COM3 in 12.50 s".
            out << " COM" << target << " in " << seconds << " s";
            break;
    }
    return out.str();
}

const std::vector<MeterCard>& day_meters() {
    // The third may not be updated: its serial number is below its model's first.
    static const std::vector<MeterCard> meters = {
        {"R4622E", "SN55250001", "V3.05"},
        {"R4623E", "SN55230017", "V3.02"},
        {"R4622E", "SN55100009", "V3.01"},
        {"R4621E", "SN55210042", "V3.04"},
    };
    return meters;
}

std::string DayLayout::describe() const {
    std::ostringstream out;
    out << "seed " << seed << ":";
    for (std::size_t i = 0; i < meter_ports.size(); ++i) {
        // Meter i is day_meters()[i], so meter_ports may hold at most as many entries as that list
        // has cards.
        out << " " << day_meters()[i].serial << " on COM" << meter_ports[i] << ",";
    }
    for (int port : bare_ports) out << " bare COM" << port << ",";
    if (held_port != 0) out << " held COM" << held_port << ",";
    if (first_in_update_mode) out << " the first meter in its update mode,";
    std::string text = out.str();
    // Drops the trailing comma; with no ports and no flags it drops the colon instead, leaving
    // "seed 7".
    text.pop_back();
    return text;
}

DayLayout draw_layout(unsigned seed, Dice& dice) {
    DayLayout layout;
    layout.seed = seed;
    std::vector<int> taken;
    auto free_port = [&](int lo, int hi) {
        int port = 0;
        // Redraws until the port is untaken; at most five ports are ever taken, so the range 2 to
        // 8 always keeps a free one.
        do port = dice.between(lo, hi);
        while (std::find(taken.begin(), taken.end(), port) != taken.end());
        taken.push_back(port);
        return port;
    };
    layout.meter_ports.push_back(free_port(1, 6));
    if (dice.chance(0.3)) layout.meter_ports.push_back(free_port(1, 8));
    // COM1 without a meter is where a search that found none leaves the port list.
    if (dice.chance(0.6) && std::find(taken.begin(), taken.end(), 1) == taken.end()) {
        taken.push_back(1);
        layout.bare_ports.push_back(1);
    }
    if (dice.chance(0.3)) layout.bare_ports.push_back(free_port(2, 8));
    if (dice.chance(0.15)) layout.held_port = free_port(2, 8);
    layout.first_in_update_mode = dice.chance(0.1);
    return layout;
}

}  // namespace r462xe::campaign
