// The day campaign's own statement of the world, kept apart from the window's state: which meter
// sits on which port, whether it is on and its cable in, and what crossed each line (read from
// the lines' records of every write). The four rules of a technician's day are checked against
// it:
//   (a) "Upload Firmware" is enabled only for a listed port where a meter identified itself since
//       the last search or pick, or where the last answer came from a meter in its update mode;
//   (b) no update command goes to a port where no meter identified itself in this window;
//   (c) a history record names no meter, or the one on its port that identified itself there
//       since the last search or pick;
//   (d) the success message only for a meter back in its normal mode with the image in its flash.
//
// The port choice as specified breaks (a) and (b): once the window has heard a meter in its update
// mode, until it ends an update with "UPGR 0", every pick of an entry offers "Upload Firmware"
// without identifying what is there, and the press sends the masked update command to that port.
// Such a break is told apart (`update_mode_pick`), from what crossed the lines alone, so that a
// day fails only on the others while it stands.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sim/world.h"

namespace r462xe::campaign {

enum class Rule { offer, command, record, success };
inline constexpr int kRules = static_cast<int>(Rule::success) + 1;
// "(a)" to "(d)".
const char* rule_letter(Rule rule);

struct RuleBreak {
    Rule rule;
    std::string what;
    bool update_mode_pick = false;  // the specified port choice in update mode (see above)
};

class Ledger {
  public:
    explicit Ledger(sim::World& world) : world_(world) {}

    // `meter`, with this model and serial number, now sits on `port`, switched on.
    void meter_added(int port, const sim::Meter& meter, const std::string& model,
                     const std::string& serial);
    void switched(int port, bool on);
    // The cable of `port` pulled or put back, now.
    void cable(int port, bool plugged);
    bool has_meter(int port) const { return meters_.count(port) != 0; }
    bool meter_on(int port) const;
    // What the ledger says of `port`, for a report.
    std::string describe(int port) const;

    // A new window: nothing has identified itself in it yet, and its start-up search begins.
    void window_started();
    // The technician starts a search or picks an entry: identifications count from here on.
    void search();
    void pick();
    // Reads every write on every line since the last look; an update command to a port where no
    // meter identified itself in this window breaks (b).
    void read_wire(std::vector<RuleBreak>& breaks);

    // (a): `upload_enabled` with the port list showing `listed`.
    void check_offer(bool upload_enabled, const std::string& listed,
                     std::vector<RuleBreak>& breaks) const;
    // (c): the history records from `first` on.
    void check_records(const std::vector<std::string>& records, std::size_t first,
                       std::vector<RuleBreak>& breaks) const;
    // (d): the success message shows now.
    void check_success(const std::string& image, std::vector<RuleBreak>& breaks) const;

  private:
    struct BenchMeter {
        const sim::Meter* meter;
        std::string model;
        std::string serial;
        bool on = true;
    };
    // What crossed one port's line, as far as it counts for the rules.
    struct LineKnowledge {
        std::size_t records_read = 0;
        bool identified_since_mark = false;  // the meter's "*IDN?" reply, since search or pick
        bool identified_in_window = false;   // any answer of a meter, in this window
        bool last_answer_in_update_mode = false;
    };

    void read_write(int port, const sim::WireRecord& write, std::vector<RuleBreak>& breaks);
    bool plugged_at(int port, double time) const;
    void mark();

    sim::World& world_;
    std::map<int, BenchMeter> meters_;
    // Per port, when its cable was pulled or put back (plugged after), in time order.
    std::map<int, std::vector<std::pair<double, bool>>> cable_;
    std::map<int, LineKnowledge> lines_;
    int last_command_port_ = 0;  // where the window's last update command went, in this window
    // A meter answered from its update mode in this window, and no "UPGR 0" went out after it.
    bool update_mode_heard_ = false;
    bool last_mark_was_pick_ = false;
};

// The port number that a port list entry names ("COM3", "COM3  :SN55250001"); 0 for none.
int listed_port(const std::string& entry);

}  // namespace r462xe::campaign
