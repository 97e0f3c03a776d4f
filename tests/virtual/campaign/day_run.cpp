/*
 * Plays one technician's day against a simulated bench and records every rule break, problem, box
 * and log line in a DayOutcome. Day builds the world from a layout, asks a step source for steps
 * until it has none, and after each step reads the lines, the new history records and the upload
 * offer through the Ledger; boxes are checked at the moment they show. run_day draws the steps
 * from seeded dice as the window offers them, and run_script replays written steps at a fixed
 * pace, optionally followed by a sabotage that a check must catch.
 */
#include "day_run.h"

#include <algorithm>
#include <functional>
#include <iomanip>
#include <optional>
#include <sstream>
#include <utility>

#include "day_bench.h"
#include "rig/csv_fields.h"
#include "rig/messages.h"
#include "text/c_quote.h"

namespace r462xe::campaign {

namespace {

// The ports where a meter, a cable or another program may be: those of the bench's USB adapters.
constexpr int kBenchPorts = 8;

// How long the technician takes, when the day is drawn, and when it is written out.
struct Pace {
    // Each pair bounds a uniform draw of simulated seconds.
    double think_lo = 0.5, think_hi = 8;     // after an action of theirs
    double answer_lo = 0.3, answer_hi = 6;   // to answer a box
    double wait_lo = 2, wait_hi = 90;        // looking on
    double restart_lo = 1, restart_hi = 30;  // from a close to the next start
    double event_hi = 30;                    // from a world step to its event
};
// A written-out day has no dice, so it uses these fixed times and stays reproducible.
constexpr double kScriptThink = 1.0;
constexpr double kScriptAnswer = 0.5;
constexpr double kScriptRestart = 5.0;

class Day {
  public:
    // ledger_ is built on bench_.world, which works because bench_ is declared before ledger_;
    // moving the members would hand the ledger an unbuilt world. Only the first meter can start in
    // its update mode.
    Day(const DayLayout& layout, std::optional<Dice> dice, DaySabotage sabotage)
        : dice_(dice), sabotage_(sabotage), ledger_(bench_.world) {
        out_.layout = layout;
        sim::World& world = bench_.world;
        for (std::size_t i = 0; i < layout.meter_ports.size(); ++i) {
            sim::MeterFaults faults;
            faults.start_in_update_mode = i == 0 && layout.first_in_update_mode;
            place_meter(layout.meter_ports[i], faults);
        }
        for (int port : layout.bare_ports) world.add_port(port);
        if (layout.held_port != 0) world.add_held_port(layout.held_port);
        world.messages.answer_after = kScriptAnswer;
        // Every box the program shows goes through on_box, so records and the success rule are
        // checked while the box is up.
        world.messages.on_show = [this](const sim::ShownMessage& message) { on_box(message); };
    }

    // The state is checked once before any step, then after each one; the outcome is moved out, so
    // go is meant to run once.
    DayOutcome go(const std::function<std::optional<DayStep>()>& next_step) {
        start_window();
        after_step();
        while (const auto step = next_step()) {
            ++step_;
            out_.steps.push_back(*step);
            take(*step);
            after_step();
        }
        finish_sabotage();
        out_.windows = bench_.windows;
        return std::move(out_);
    }

    // The next step, drawn from what the window offers and the world allows now.
    DayStep draw_step() {
        Dice& dice = *dice_;
        Form1& form = bench_.form();
        std::vector<std::pair<DayAction, double>> weights;
        auto offer = [&](DayAction action, double weight, bool possible) {
            if (possible) weights.emplace_back(action, weight);
        };
        const std::vector<int> on = meter_ports([&](int port) { return ledger_.meter_on(port); });
        const std::vector<int> off = meter_ports([&](int port) { return !ledger_.meter_on(port); });
        const std::vector<int> in = meter_ports([&](int port) { return line(port).plugged(); });
        const std::vector<int> out = meter_ports([&](int port) { return !line(port).plugged(); });
        const std::vector<int> free = free_ports();
        // The technician's actions are offered only when the window enables them; close and wait
        // always are, so the weights are never empty.
        offer(DayAction::search, 3, form.Command1.enabled());
        offer(DayAction::pick, 2.5, form.COM1.enabled() && !form.COM1.items().empty());
        offer(DayAction::upload, 5, form.Command2.enabled());
        offer(DayAction::close, 0.6, true);
        offer(DayAction::wait, 3, true);
        offer(DayAction::switch_off, 1.2, !on.empty());
        offer(DayAction::switch_on, 2.5, !off.empty());
        offer(DayAction::pull_cable, 0.8, !in.empty());
        offer(DayAction::plug_in, 2.5, !out.empty());
        // A new meter needs a card left and a port with nothing on it.
        offer(DayAction::new_meter, 0.4, next_meter_ < day_meters().size() && !free.empty());
        double total = 0;
        for (const auto& [action, weight] : weights) total += weight;
        // Picks an action in proportion to its weight: with search 3 and wait 3 (total 6) a roll
        // of 4.2 passes search, leaves 1.2 and lands on wait; a roll that no weight absorbs keeps
        // the last action offered.
        double roll = dice.real(0, total);
        DayStep step;
        for (const auto& [action, weight] : weights) {
            step.action = action;
            if (roll < weight) break;
            roll -= weight;
        }
        const Pace pace;
        switch (step.action) {
            case DayAction::pick:
                // The list is not empty here, because pick was offered only with items.
                step.target = dice.between(0, static_cast<int>(form.COM1.items().size()) - 1);
                break;
            case DayAction::wait:
                step.seconds = dice.real(pace.wait_lo, pace.wait_hi);
                break;
            case DayAction::switch_off:
                step.target = dice.pick(on);
                break;
            case DayAction::switch_on:
                step.target = dice.pick(off);
                break;
            case DayAction::pull_cable:
                step.target = dice.pick(in);
                break;
            case DayAction::plug_in:
                step.target = dice.pick(out);
                break;
            case DayAction::new_meter:
                step.target = dice.pick(free);
                break;
            default:
                break;
        }
        // A world event happens after its own delay, from 0 to event_hi seconds after the step.
        if (is_world_event(step.action)) step.seconds = dice.real(0, pace.event_hi);
        return step;
    }

  private:
    // --- the bench -----------------------------------------------------------------------

    void place_meter(int port, const sim::MeterFaults& faults = {}) {
        // at() throws once all four cards are used; world_event checks next_meter_ before it calls
        // this.
        const MeterCard& card = day_meters().at(next_meter_++);
        sim::MeterIdentity identity;
        identity.model = card.model;
        identity.serial = card.serial;
        identity.version = card.version;
        sim::Meter& meter = bench_.world.add_meter(port, identity, faults);
        ledger_.meter_added(port, meter, card.model, card.serial);
        meter.set_observer([this, port](const sim::MeterEvent& event) { on_meter(port, event); });
        // Meters are only ever added, so this keeps every port that ever had one, in the order
        // they came.
        meter_ports_.push_back(port);
    }

    sim::VirtualLine& line(int port) { return bench_.world.line(port); }

    std::vector<int> meter_ports(const std::function<bool(int)>& which) const {
        std::vector<int> ports;
        for (int port : meter_ports_) {
            if (which(port)) ports.push_back(port);
        }
        return ports;
    }

    // Ports where another meter may come: no meter there, and no other program holding them.
    std::vector<int> free_ports() const {
        std::vector<int> ports;
        for (int port = 1; port <= kBenchPorts; ++port) {
            // Bare ports count as free; only the held port and ports with a meter are left out.
            if (!ledger_.has_meter(port) && port != out_.layout.held_port) ports.push_back(port);
        }
        return ports;
    }

    void start_window() {
        // The ledger learns of the new window before it starts, so the start-up search's
        // identifications count in it.
        ledger_.window_started();
        log("the program starts");
        bench_.start_window();
    }

    // --- the steps ----------------------------------------------------------------------------

    void take(const DayStep& step) {
        log("step " + std::to_string(step_) + ": " + step.describe());
        try {
            if (is_world_event(step.action)) {
                // The event only runs when a later run_for reaches its time; one still pending
                // when the steps end never happens.
                bench_.world.scheduler.after(step.seconds, [this, step] { world_event(step); });
                return;
            }
            technician(step);
        } catch (const sim::ProgramEnded&) {
            problem("the program ended by itself");
            bench_.program_ended();
            start_window();
        } catch (const std::exception& error) {
            problem(std::string("an exception escaped: ") + error.what());
        }
    }

    void technician(const DayStep& step) {
        Form1& form = bench_.form();
        switch (step.action) {
            case DayAction::search:
                // The ledger marks the search before the click, so identifications that cross the
                // line during the search count from this mark.
                if (!usable(form.Command1.enabled())) return;
                ledger_.search();
                form.Command1_Click();
                think();
                return;
            case DayAction::pick:
                if (!usable(form.COM1.enabled() &&
                            step.target < static_cast<int>(form.COM1.items().size())))
                    return;
                ledger_.pick();
                form.COM1.user_pick(step.target);
                think();
                return;
            case DayAction::upload:
                if (!usable(form.Command2.enabled())) return;
                // The ledger has no mark for a press; what it sends is judged by read_wire after
                // the step.
                form.Command2_Click();
                think();
                return;
            case DayAction::close:
                close();
                return;
            case DayAction::wait:
                run_for(step.seconds);
                return;
            default:
                return;
        }
    }

    // A written-out step may ask for what the window does not offer: the technician cannot.
    bool usable(bool enabled) {
        if (!enabled) log("  not offered: the technician cannot");
        return enabled;
    }

    void close() {
        try {
            // Closing ends the program by throwing ProgramEnded; a normal return means the window
            // refused, as it does during an update.
            bench_.world.window.unload_window();
        } catch (const sim::ProgramEnded&) {
            bench_.program_ended();
            log("  the program has ended");
            // A close is followed by a restart delay, drawn or fixed, and then by a new window.
            run_for(dice_ ? dice_->real(Pace{}.restart_lo, Pace{}.restart_hi) : kScriptRestart);
            start_window();
            think();
            return;
        }
        log("  the window refuses to close");
        think();
    }

    void think() { run_for(dice_ ? dice_->real(Pace{}.think_lo, Pace{}.think_hi) : kScriptThink); }

    // Advances simulated time, running whatever falls due: box answers, meter replies and
    // scheduled world events.
    void run_for(double seconds) { bench_.world.events.run_until(bench_.world.now() + seconds); }

    void world_event(const DayStep& step) {
        sim::World& world = bench_.world;
        const int port = step.target;
        const std::string where = "COM" + std::to_string(port);
        auto done = [&](const std::string& what) {
            ++out_.world_events[day_action_name(step.action)];
            log("world: " + what + " (step " + std::to_string(step_) + ")");
        };
        switch (step.action) {
            case DayAction::switch_off:
                // Each world event checks the state again at its own time, since steps taken
                // during its delay may have changed it; one that no longer applies is skipped and
                // not counted.
                if (!ledger_.meter_on(port)) return;
                world.switch_off_meter(port);
                ledger_.switched(port, false);
                return done("the meter on " + where + " is switched off");
            case DayAction::switch_on:
                if (!ledger_.has_meter(port) || ledger_.meter_on(port)) return;
                world.switch_on_meter(port);
                ledger_.switched(port, true);
                return done("the meter on " + where + " is switched on");
            case DayAction::pull_cable:
                if (!line(port).plugged()) return;
                line(port).unplug();
                ledger_.cable(port, false);
                return done("the cable of " + where + " is pulled");
            case DayAction::plug_in:
                if (line(port).plugged()) return;
                line(port).plug_in();
                ledger_.cable(port, true);
                return done("the cable of " + where + " is back in");
            case DayAction::new_meter:
                if (ledger_.has_meter(port) || next_meter_ >= day_meters().size()) return;
                place_meter(port);
                // The card just placed is the one before next_meter_.
                return done("another meter, " + day_meters()[next_meter_ - 1].serial + ", on " +
                            where);
            default:
                return;
        }
    }

    // --- the checks -----------------------------------------------------------------------

    void after_step() {
        std::vector<RuleBreak> found;
        // The wire is read first, so the record and offer checks see every identification up to
        // now.
        ledger_.read_wire(found);
        read_records(found);
        const Form1& form = bench_.form();
        ledger_.check_offer(form.Command2.enabled(), form.COM1.text(), found);
        for (const RuleBreak& broken : found) add_break(broken);
    }

    // The update history's new records, checked against what crossed the lines up to now.
    void read_records(std::vector<RuleBreak>& found) {
        const auto& records = bench_.world.history.records();
        ledger_.check_records(records, records_read_, found);
        // records_read_ moves only after the check, so check_records sees exactly the records
        // added since the last look.
        for (; records_read_ < records.size(); ++records_read_) {
            log("record: " + records[records_read_]);
        }
    }

    // A press ends with its record and then its box: both are looked at as the box shows.
    void on_box(const sim::ShownMessage& message) {
        std::vector<RuleBreak> found;
        ledger_.read_wire(found);
        read_records(found);
        ++out_.boxes[message.title];
        log("box: " + message.title);
        if (dice_) {
            // The next box is answered after a freshly drawn time; a written-out day keeps
            // kScriptAnswer.
            bench_.world.messages.answer_after = dice_->real(Pace{}.answer_lo, Pace{}.answer_hi);
        }
        if (message.title == testing::kSuccessTitle) ledger_.check_success(bench_.image, found);
        for (const RuleBreak& broken : found) add_break(broken);
    }

    void on_meter(int port, const sim::MeterEvent& event) {
        using Kind = sim::MeterEvent::Kind;
        const std::string meter = "meter on COM" + std::to_string(port) + ": ";
        switch (event.kind) {
            case Kind::block:
                // A block is logged only when its summary lacks " ok", keeping plain successful
                // blocks out of the log.
                if (event.summary.find(" ok") == std::string::npos) log(meter + event.summary);
                break;
            case Kind::command:
                log(meter + c_quote(event.text) + ", " + event.summary);
                break;
            case Kind::restart_begun:
            case Kind::restart_done:
                log(meter + event.summary);
                break;
            case Kind::power_cycled:
                log(meter + "power cycle, " + event.summary);
                break;
            default:
                break;
        }
    }

    void add_break(const RuleBreak& broken) {
        // Breaks that the port choice in update mode explains go to their own list; a break with
        // the same rule and text is kept once, at the step and time it first showed.
        auto& breaks = broken.update_mode_pick ? out_.update_mode_picks : out_.breaks;
        for (const DayBreak& seen : breaks) {
            if (seen.rule == broken.rule && seen.what == broken.what) return;
        }
        breaks.push_back({broken.rule, step_, bench_.world.now(), broken.what});
        log(std::string("RULE ") + rule_letter(broken.rule) +
            (broken.update_mode_pick ? " broken by the port choice in update mode: "
                                     : " BROKEN: ") +
            broken.what);
    }

    void problem(const std::string& what) {
        out_.problems.push_back(stamp() + what);
        log("PROBLEM: " + what);
    }

    // The sabotage that comes after the last step, and the checks after it.
    void finish_sabotage() {
        sim::World& world = bench_.world;
        // 0 when the layout has no bare port; the sabotages that use it need one.
        const int bare = out_.layout.bare_ports.empty() ? 0 : out_.layout.bare_ports.front();
        switch (sabotage_) {
            case DaySabotage::offer_upload:
                bench_.form().Command2.set_enabled(true);
                break;
            case DaySabotage::command_to_a_bare_port:
                // An update command written by the host to a line where no meter identified
                // itself, for rule (b) to catch.
                world.line(bare).host_write("UPGR 1\r\n", 9600);
                break;
            case DaySabotage::record_for_a_bare_port: {
                // A history record, with its fields joined by commas, that names the first card's
                // meter on a port without one, for rule (c) to catch.
                std::vector<std::string> fields(testing::kHistoryColumns);
                fields[testing::kPort] = "COM" + std::to_string(bare);
                fields[testing::kModel] = day_meters().front().model;
                fields[testing::kSerial] = day_meters().front().serial;
                std::string record;
                for (std::size_t i = 0; i < fields.size(); ++i)
                    record += (i == 0 ? "" : ",") + fields[i];
                world.history.append("header\r\n", record + "\r\n");
                break;
            }
            case DaySabotage::success_message:
                // The success box with no update behind it; showing it runs on_box, which checks
                // rule (d).
                world.messages.show(testing::kSuccessText, testing::kSuccessTitle,
                                    MsgIcon::Information, "");
                break;
            default:
                return;
        }
        // The offer sabotage is caught here, by check_offer.
        after_step();
    }

    std::string stamp() const {
        std::ostringstream out;
        out << std::fixed << std::setprecision(3) << "[" << bench_.world.now() << "] ";
        return out.str();
    }

    void log(const std::string& line) { out_.log.push_back(stamp() + line); }

    Bench bench_;
    std::optional<Dice> dice_;
    DaySabotage sabotage_;
    Ledger ledger_;
    DayOutcome out_;
    int step_ = 0;
    std::size_t next_meter_ = 0;
    std::vector<int> meter_ports_;
    std::size_t records_read_ = 0;
};

}  // namespace

std::string DayOutcome::report() const {
    std::ostringstream out;
    out << layout.describe() << "\n";
    for (const DayBreak& broken : breaks) {
        out << "  BROKEN " << rule_letter(broken.rule) << " at step " << broken.step << " ("
            << std::fixed << std::setprecision(3) << broken.time << " s): " << broken.what << "\n";
    }
    for (const DayBreak& broken : update_mode_picks) {
        out << "  broken " << rule_letter(broken.rule)
            << " by the port choice in update mode at step " << broken.step << " (" << std::fixed
            << std::setprecision(3) << broken.time << " s): " << broken.what << "\n";
    }
    for (const auto& problem : problems) out << "  PROBLEM: " << problem << "\n";
    out << "  " << steps.size() << " steps, " << windows << " window(s); boxes:";
    for (const auto& [title, count] : boxes) out << " [" << title << "] " << count;
    out << "\n  log:\n";
    for (const auto& line : log) out << "    " << line << "\n";
    return out.str();
}

// One dice draws the bench and then every step, so a seed replays the same day; the step source
// gives exactly `steps` steps, e.g. 3 draws for steps = 3.
DayOutcome run_day(unsigned seed, int steps) {
    Dice dice(seed);
    const DayLayout layout = draw_layout(seed, dice);
    Day day(layout, dice, DaySabotage::none);
    int taken = 0;
    return day.go([&]() -> std::optional<DayStep> {
        if (taken++ >= steps) return std::nullopt;
        return day.draw_step();
    });
}

DayOutcome run_script(const DayLayout& layout, const std::vector<DayStep>& steps,
                      DaySabotage sabotage) {
    // Without dice the pace is fixed and the steps come only from the list.
    Day day(layout, std::nullopt, sabotage);
    std::size_t next = 0;
    return day.go([&]() -> std::optional<DayStep> {
        if (next >= steps.size()) return std::nullopt;
        return steps[next++];
    });
}

}  // namespace r462xe::campaign
