// One technician's day in the simulated world: the bench of the day, then steps in random order,
// the technician's (search, pick an entry, upload, close and start again, look on) and the
// world's (a meter switched off or on, a cable pulled or put back, another meter on another
// port). The window's message boxes are answered after a while; the world's events may come while
// a box is up or an update runs. After every step the four rules of day_ledger.h are checked
// against the campaign's own statement of the world, never against the window's state.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "day_ledger.h"
#include "day_plan.h"

namespace r462xe::campaign {

inline constexpr int kDaySteps = 40;

struct DayBreak {
    Rule rule;
    int step;  // 0: the first start-up
    double time;
    std::string what;
};

struct DayOutcome {
    DayLayout layout;
    std::vector<DayStep> steps;    // as taken
    std::vector<DayBreak> breaks;  // each break of a rule once
    // Breaks by the specified port choice in update mode (day_ledger.h): told, but no failure.
    std::vector<DayBreak> update_mode_picks;
    std::vector<std::string> problems;        // escaped exceptions, a program that ended by itself
    std::map<std::string, int> world_events;  // that took effect, by kind
    std::map<std::string, int> boxes;         // message boxes shown, by title
    int windows = 0;
    std::vector<std::string> log;

    bool passed() const { return breaks.empty() && problems.empty(); }
    std::string report() const;
};

DayOutcome run_day(unsigned seed, int steps = kDaySteps);

// Test seams: each makes the day break one rule on purpose, so that a test can show the check
// catches it.
enum class DaySabotage {
    none,
    // Each at the end of the day:
    offer_upload,            // "Upload Firmware" enabled
    command_to_a_bare_port,  // the update command to the first bare port
    record_for_a_bare_port,  // a record naming the first meter on that port
    success_message,         // the success message
};

// A day with its steps written out; the technician looks on for a second after each action of
// theirs and answers each box after half a second.
DayOutcome run_script(const DayLayout& layout, const std::vector<DayStep>& steps,
                      DaySabotage sabotage = DaySabotage::none);

}  // namespace r462xe::campaign
