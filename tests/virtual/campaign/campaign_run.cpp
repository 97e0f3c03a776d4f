/*
 * Runs one simulated session end to end: a window rig with a virtual meter on a virtual serial
 * line, a user who presses whatever the window offers, and the plan's faults set loose on the line
 * and the meter, all collected into a RunOutcome. Run's constructor wires the paths: host bytes go
 * through deliver_to_meter, meter replies through MeterSide's intercept into meter_sends, meter
 * events into on_meter_event, shown messages into on_message, and every window handler through
 * as_handler, which checks the quiet-time rules. go then runs steps in a fixed order: load,
 * start-up, arm faults, first upload, settle, end faults, recovery presses, history check. Faults
 * act only while faults_on_ is set, and end_faults clears every trace of them at once.
 */
#include "campaign_run.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <map>
#include <sstream>
#include <utility>

#include "rig/csv_fields.h"
#include "rig/messages.h"
#include "rig/window_rig.h"
#include "serial/mask.h"
#include "text/c_quote.h"

namespace r462xe::campaign {

namespace {

using testing::kPowerCycleTitle;
using testing::kSuccessTitle;

// The outcome of a press as the update history writes it, by the title of the message that
// ended it.
const std::map<std::string, std::string> kOutcomeOfTitle = {
    {kSuccessTitle, "updated"},
    {kPowerCycleTitle, "power cycle asked"},
    {"NO Link", "refused"},
    {"COM Port fail", "refused"},
};

// The window is looked at this often while it works on its own.
constexpr double kLookEvery = 0.25;
// How long a press may keep the window busy before the run counts as hung: a whole update with
// every wait and retry takes well under two minutes.
constexpr double kLongestPress = 400;
// How long the window must stay idle before the user takes it as done.
constexpr double kIdleSettle = 1.0;

// The meter's side of its line: everything it sends passes here first, so that a fault can lose
// a reply's bytes, hold a reply back or cut it in two, the way the meter's UART or the infrared
// path would.
class MeterSide : public sim::MeterLink {
  public:
    // Keeps only a reference to the line, which must outlive this object; in Run the line lives in
    // rig_.world, and rig_ is declared before side_.
    explicit MeterSide(sim::VirtualLine& line) : line_(line) {}

    double now() override { return line_.now(); }
    void after(double seconds, std::function<void()> action) override {
        line_.after(seconds, std::move(action));
    }
    void unplug() override { line_.unplug(); }
    // The copy lets intercept cut or replace the bytes. A true return means a held or split reply
    // will be sent later by other code. An intercept that erased every byte leaves nothing to
    // send, so nothing goes on the line.
    void send(const std::string& bytes, int baud) override {
        std::string out = bytes;
        if (intercept && intercept(out, baud)) return;
        if (!out.empty()) line_.send(out, baud);
    }

    // May change what leaves; true when it has taken care of the bytes itself.
    std::function<bool(std::string& bytes, int baud)> intercept;

  private:
    sim::VirtualLine& line_;
};

// The bytes quoted with C escapes, long ones cut short.
std::string quoted_start(const std::string& bytes) {
    // For example, a 1024-byte frame prints as its first 24 bytes, quoted, followed by "... (1024
    // bytes)".
    constexpr std::size_t kShown = 24;
    if (bytes.size() <= kShown) return c_quote(bytes);
    return c_quote(bytes.substr(0, kShown)) + "... (" + std::to_string(bytes.size()) + " bytes)";
}

// Only the start mode comes from the plan. Every other fault stays at its default until
// arm_faults, so the window's start-up always meets a meter without faults.
sim::MeterFaults first_faults(const RunPlan& plan) {
    sim::MeterFaults faults;
    faults.start_in_update_mode = plan.starts_in_update_mode;
    return faults;
}

class Run {
  public:
    // The member order matters: rig_ must exist before line_ takes a port from its world, and
    // side_ must exist before meter_, which sends through it.
    Run(const RunPlan& plan, Sabotage sabotage)
        : line_(rig_.world.add_port(plan.meter_port)),
          side_(line_),
          meter_(side_, {}, first_faults(plan)),
          sabotage_(sabotage) {
        out_.plan = plan;
        // Holds one flag per planned fault, in the same order as plan.faults. strike sets a flag
        // and report reads it.
        out_.struck.assign(plan.faults.size(), false);
        // A port number of 0 means the plan wants no such extra port.
        if (plan.bare_port != 0) rig_.world.add_port(plan.bare_port);
        if (plan.held_port != 0) rig_.world.add_held_port(plan.held_port);

        // Host bytes reach the meter only through deliver_to_meter, which is where lost_host_bytes
        // can drop them.
        line_.set_device([this](std::uint8_t byte, int baud) { deliver_to_meter(byte, baud); });
        side_.intercept = [this](std::string& bytes, int baud) { return meter_sends(bytes, baud); };
        meter_.set_observer([this](const sim::MeterEvent& event) { on_meter_event(event); });

        // Every handler of the window runs through as_handler, so that the window is looked at
        // each time the outermost one returns.
        rig_.around_handler = [this](const char* handler, const std::function<void()>& body) {
            as_handler(handler, body);
        };
        // Each message the window shows is checked and recorded the moment it appears, through
        // on_message.
        rig_.world.messages.answer_after = plan.answer_after;
        rig_.world.messages.on_show = [this](const sim::ShownMessage& message) {
            on_message(message);
        };
    }

    // Meant to be called once, as run_plan does, because the outcome is moved out at the end.
    RunOutcome go() {
        // The handlers' own exceptions are caught where they run; this catches the rest of the
        // world's, so that the run still reports its seed.
        try {
            steps();
        } catch (const std::exception& error) {
            // An exception from the world is recorded as a violation and does not abort the
            // campaign. The std::out_of_range that csv_fields(...).at can throw ends up here too.
            violation(std::string("an exception escaped the simulated world: ") + error.what());
        }
        return std::move(out_);
    }

  private:
    void steps() {
        // Form_Load runs as a handler, so the quiet-time rules are checked once it returns.
        rig_.handle([this] { as_handler("Form_Load", [this] { rig_.form.Form_Load(); }); });
        // A meter found in its update mode: the user picks its entry, which offers the update.
        if (rig_.form.update_mode && !rig_.form.Command2.enabled()) {
            look_after_a_while(out_.plan.think_time, "start-up");
            rig_.handle([this] { rig_.form.COM1.user_pick(rig_.form.COM1.list_index()); });
        }
        if (!rig_.form.Command2.enabled()) {
            violation("start-up did not offer \"Upload Firmware\" for the meter");
            return;
        }
        look_after_a_while(out_.plan.think_time, "start-up");

        // Faults are armed only after start-up, so each fault.at counts from this moment. For
        // example, at = 5 fires five simulated seconds after arming.
        arm_faults();
        press(Press::upload);
        settle();
        // The first update is over: a fault that has not struck yet never will.
        if (faults_on_) end_faults("the first update is over");
        // front() is the upload press just made above, so the vector is never empty here.
        if (out_.presses.front().titles.empty()) {
            violation("the first update ended without a message");
        }
        // The flag may already be set by on_message, when the first press's message was not the
        // success one. Here it is also set when the flash lacks the image.
        out_.first_update_failed = out_.first_update_failed || !meter_.flash_equals(rig_.image);

        // With this sabotage, all three controls go off after a failed first update. The next
        // check_quiet then reports that as a broken rule unless an update runs.
        if (sabotage_ == Sabotage::disable_every_control && out_.first_update_failed) {
            rig_.form.Command1.set_enabled(false);
            rig_.form.Command2.set_enabled(false);
            rig_.form.COM1.set_enabled(false);
        }
        // Each round the user thinks, presses one offered control and waits for the window to
        // settle. The loop stops once the flash holds the image, once kRecoveryPresses is reached,
        // or once nothing can be pressed.
        while (!meter_.flash_equals(rig_.image) && out_.recovery_presses() < kRecoveryPresses) {
            look_after_a_while(out_.plan.think_time, "the user thinks");
            if (!press_what_the_window_offers()) break;
            settle();
        }
        out_.updated = meter_.flash_equals(rig_.image);
        check_history();
    }

    // Every press of "Upload Firmware" left one record in the update history, whose outcome is
    // what the press's message told the user.
    void check_history() {
        // For each upload press, the outcome is the last of its titles found in kOutcomeOfTitle,
        // and other titles are ignored. For example, ["COM Port fail"] gives "refused", and no
        // known title gives "no message".
        std::vector<std::string> shown;
        for (const PressRecord& press : out_.presses) {
            if (press.button != Press::upload) continue;
            std::string outcome = "no message";
            for (const auto& title : press.titles) {
                if (const auto found = kOutcomeOfTitle.find(title); found != kOutcomeOfTitle.end())
                    outcome = found->second;
            }
            shown.push_back(outcome);
        }
        std::vector<std::string> written;
        for (const auto& record : rig_.world.history.records())
            written.push_back(testing::csv_fields(record).at(testing::kOutcome));
        // The comparison is by order and by count, so a missing, extra or reordered history record
        // is reported as well as a wrong outcome.
        if (written != shown) {
            auto joined = [](const std::vector<std::string>& outcomes) {
                std::string text;
                for (const auto& outcome : outcomes) text += (text.empty() ? "" : ", ") + outcome;
                return "[" + text + "]";
            };
            violation("the update history says " + joined(written) + " where the window showed " +
                      joined(shown));
        }
    }

    // --- the user -------------------------------------------------------------------------

    bool press_what_the_window_offers() {
        // When more than one control is on, the priority is "Upload Firmware" first, then "Auto
        // Search COM Port", then the port list.
        const Form1& form = rig_.form;
        if (form.Command2.enabled()) {
            press(Press::upload);
        } else if (form.Command1.enabled()) {
            press(Press::search);
        } else if (form.COM1.enabled()) {
            press(Press::pick);
        } else {
            violation("the user finds nothing to press");
            return false;
        }
        return true;
    }

    // The record captures the state just before the click. wire_at_press_ marks where this press's
    // traffic begins, so settle counts only what came after it.
    void press(Press button) {
        Form1& form = rig_.form;
        PressRecord record;
        record.button = button;
        record.time = rig_.world.now();
        record.meter_in_update_mode = meter_.in_update_mode();
        record.window_update_mode = form.update_mode;
        record.port_open = form.MSComm1.PortOpen();
        record.port_settings = form.MSComm1.Settings();
        out_.presses.push_back(record);
        wire_at_press_ = line_.wire().size();
        log(std::string("press: ") + press_name(button));
        rig_.handle([&] {
            as_handler(press_name(button), [&] {
                switch (button) {
                    case Press::upload:
                        form.Command2_Click();
                        break;
                    case Press::search:
                        form.Command1_Click();
                        break;
                    case Press::pick:
                        form.COM1.user_pick(form.COM1.list_index());
                        break;
                }
            });
        });
    }

    PressRecord& last_press() { return out_.presses.back(); }

    // Lets the window work until it has been idle for a while: no update running, no handler.
    void settle() {
        // idle_since is -1 while the window is busy. After five idle looks in a row it breaks: for
        // example, idle from t, the looks at t+0.25, t+0.5 and t+0.75 keep waiting, and t+1.0
        // reaches kIdleSettle. Any busy look starts the count again.
        const double start = rig_.world.now();
        double idle_since = -1;
        while (!rig_.ended()) {
            look_after_a_while(kLookEvery, "a pause");
            const bool idle = !rig_.form.upload_running && !rig_.world.timer.enabled();
            if (!idle) {
                idle_since = -1;
            } else if (idle_since < 0) {
                idle_since = rig_.world.now();
            } else if (rig_.world.now() - idle_since >= kIdleSettle) {
                break;
            }
            // Caps the wait at kLongestPress simulated seconds after the press, so a window that
            // never goes idle cannot loop forever.
            if (rig_.world.now() - start > kLongestPress) {
                violation("the window is still busy long after the press");
                break;
            }
        }
        PressRecord& record = last_press();
        const auto& wire = line_.wire();
        // Only host writes made since the press count. The first of them is kept as first_write,
        // and every write of exactly 1024 bytes counts as one frame sent.
        for (std::size_t i = wire_at_press_; i < wire.size(); ++i) {
            if (!wire[i].from_host) continue;
            if (record.first_write.empty()) {
                record.first_write = wire[i].bytes;
                record.first_write_baud = wire[i].baud;
            }
            if (wire[i].bytes.size() == 1024) ++record.frames_sent;
        }
    }

    // Lets the world run, then checks the quiet-time rules, since no handler is on the stack at
    // this point.
    void look_after_a_while(double seconds, const char* what) {
        rig_.run_for(seconds);
        check_quiet(what);
    }

    void on_message(const sim::ShownMessage& message) {
        log("message: " + message.title);
        // Messages shown before any press, such as during Form_Load, reach only the log.
        if (!out_.presses.empty()) last_press().titles.push_back(message.title);
        if (message.title == kSuccessTitle) {
            // Never a false success: the meter runs its new firmware.
            if (meter_.in_update_mode() || meter_.restarting()) {
                violation("the success message while the meter is not back in its normal mode");
            }
            if (!meter_.flash_equals(rig_.image)) {
                violation("the success message while the meter's flash lacks the image");
            }
            return;
        }
        // While the first press is the only one, any message other than success marks the first
        // update as failed.
        if (out_.presses.size() == 1) out_.first_update_failed = true;
        // The user reads the message, finds the cable out or the meter odd, and puts it right.
        end_faults("the user reads \"" + message.title + "\"");
        if (message.title == kPowerCycleTitle) {
            log("the user power-cycles the meter");
            // Answers the request the way the user would, which also raises meter_life_ through
            // the power_cycled event.
            meter_.power_cycle();
        }
    }

    // --- the window's rules -----------------------------------------------------------------

    template <class Body>
    void as_handler(const std::string& name, Body&& body) {
        {
            // Raises depth_ on entry and lowers it in the destructor, so the count stays right
            // even when body throws. A handler nested inside another runs at depth 2 or more and
            // skips the check.
            struct Depth {
                int& depth;
                explicit Depth(int& d) : depth(++d) {}
                ~Depth() { --depth; }
            } depth(depth_);
            // Only std::exception is caught here and reported under the handler's name. Any other
            // exception propagates.
            try {
                body();
            } catch (const std::exception& error) {
                violation("an exception escaped " + name + ": " + error.what());
            }
        }
        // Placed outside the inner block so that Depth has already been lowered. The check
        // therefore runs only when the outermost handler returns.
        if (depth_ == 0) check_quiet(name.c_str());
    }

    // What must hold whenever no handler of the window is running.
    void check_quiet(const char* after) {
        const Form1& form = rig_.form;
        const std::string when = std::string(" (after ") + after + ")";
        if (rig_.ended()) violation("the program ended" + when);
        if (form.upload_running && !rig_.world.timer.enabled()) {
            violation("upload_running stays true with Timer1 off" + when);
        }
        if (!form.upload_running && !form.Command1.enabled() && !form.Command2.enabled() &&
            !form.COM1.enabled()) {
            violation("Command1, Command2 and COM1 all disabled while no update runs" + when);
        }
        // The computer is kept awake exactly while an update runs, by one hold at a time.
        const auto& sleep = rig_.world.sleep;
        if (form.upload_running && !sleep.held()) {
            violation("an update runs while the computer may sleep" + when);
        }
        if (!form.upload_running && sleep.held()) {
            violation("the computer is kept awake while no update runs" + when);
        }
        // Two hold calls in a row, with no release between them, count as holding the computer
        // awake twice over.
        for (std::size_t i = 1; i < sleep.calls.size(); ++i) {
            if (sleep.calls[i - 1].hold && sleep.calls[i].hold) {
                violation("the computer is held awake twice over" + when);
            }
        }
    }

    // Stored entries start with a timestamp, so duplicates are found by substring. A rule broken
    // again later is recorded only once, with its first time.
    void violation(const std::string& what) {
        for (const auto& seen : out_.violations) {
            if (seen.find(what) != std::string::npos) return;
        }
        out_.violations.push_back(stamp() + what);
        log("RULE BROKEN: " + what);
    }

    // --- the faults ------------------------------------------------------------------------

    void arm_faults() {
        faults_on_ = true;
        log("faults armed");
        for (std::size_t i = 0; i < out_.plan.faults.size(); ++i) arm(i, out_.plan.faults[i]);
    }

    // The delay counts from now. The action is skipped if the faults have ended by the time it
    // fires, so end_faults also cancels every pending timed fault.
    void at(double seconds, std::function<void()> action) {
        rig_.world.scheduler.after(seconds, [this, action = std::move(action)] {
            if (faults_on_) action();
        });
    }

    // May be called many times for one fault, once for each lost byte for example; each call adds
    // a log line.
    void strike(std::size_t index, const std::string& what) {
        out_.struck[index] = true;
        log("fault: " + what);
    }

    // Not gated by faults_on_: it checks the plug itself, so it does nothing if end_faults already
    // put the cable back.
    void plug_back_after(double seconds) {
        rig_.world.scheduler.after(seconds, [this] {
            if (line_.plugged()) return;
            line_.plug_in();
            log("the cable is back in");
        });
    }

    // Timed kinds are scheduled with at. Per-block kinds go to block_faults_ and are struck in
    // on_block. The rest change the meter's fault settings, which take effect at once.
    void arm(std::size_t i, const Fault& fault) {
        auto& faults = meter_.faults();
        switch (fault.kind) {
            case FaultKind::garbage:
                at(fault.at, [this, i, fault] {
                    line_.send(fault.bytes, meter_.baud());
                    strike(i, "garbage at " + std::to_string(meter_.baud()) + " baud");
                });
                break;
            case FaultKind::slow_replies:
                at(fault.at, [this, i, fault] {
                    meter_.faults().reply_delay = fault.seconds;
                    strike(i, "replies slow");
                    // The fault's duration counts from its strike. If the faults end first,
                    // end_faults has already restored the default delay.
                    at(fault.lasts, [this] {
                        meter_.faults().reply_delay = sim::MeterFaults{}.reply_delay;
                        log("replies quick again");
                    });
                });
                break;
            case FaultKind::late_verdict:
            case FaultKind::split_verdict:
            case FaultKind::rejections:
                block_faults_.push_back(i);
                // The meter rejects one listed block at a time. For example, with blocks {3, 7} it
                // rejects block 3 first, then on_block moves it on to 7, and then to -1.
                if (fault.kind == FaultKind::rejections) {
                    rejections_left_ = fault.blocks;
                    faults.reject_always = true;
                    faults.reject_block = rejections_left_.front();
                }
                break;
            case FaultKind::lost_host_bytes:
                // Skips the first skip bytes the meter hears, then drops the next count. For
                // example, skip 10 and count 2 lose the 11th and 12th bytes. A second fault of
                // this kind replaces the first.
                host_loss_ = {true, fault.skip, fault.count, i};
                break;
            case FaultKind::lost_meter_bytes:
                at(fault.at, [this, i, fault] {
                    // Losses add up. Only the index of the latest fault is kept for strike.
                    meter_loss_ += fault.count;
                    meter_loss_fault_ = i;
                });
                break;
            case FaultKind::reject_always:
                faults.reject_block = fault.block;
                faults.reject_always = true;
                block_faults_.push_back(i);
                break;
            case FaultKind::cable_pull:
                at(fault.at, [this, i, fault] {
                    if (!line_.plugged()) return;
                    line_.unplug();
                    strike(i, "the cable is pulled");
                    plug_back_after(fault.seconds);
                });
                break;
            case FaultKind::cable_pull_at_block:
                faults.unplug_at_block = fault.block;
                block_faults_.push_back(i);
                break;
            case FaultKind::power_cycle:
                at(fault.at, [this, i] {
                    meter_.power_cycle();
                    strike(i, "power cycle");
                });
                break;
            case FaultKind::slow_restart:
                faults.restart_seconds = fault.seconds;
                slow_restart_fault_ = i;
                break;
            case FaultKind::lost_plain_enter:
                faults.miss_enter_first = 1;
                lost_plain_enter_fault_ = static_cast<int>(i);
                break;
            case FaultKind::hang_after_leave:
                faults.hang_after_leave = true;
                hang_after_leave_fault_ = static_cast<int>(i);
                break;
        }
    }

    void end_faults(const std::string& why) {
        if (!faults_on_) return;
        // With this sabotage the faults stay live for the whole run, recovery included.
        if (sabotage_ == Sabotage::keep_the_faults) return;
        faults_on_ = false;
        // Resets every meter fault at once, and then clears the rest of the fault state: the
        // cable, a held reply, loss counters and pending rejections.
        meter_.faults() = sim::MeterFaults{};
        if (!line_.plugged()) line_.plug_in();
        pending_reply_ = nullptr;
        meter_loss_ = 0;
        host_loss_.armed = false;
        rejections_left_.clear();
        log("faults over: " + why);
    }

    // A host byte has crossed the line.
    void deliver_to_meter(std::uint8_t byte, int baud) {
        // Host bytes are lost only while faults are on; after end_faults every byte arrives.
        if (faults_on_ && host_loss_.armed) {
            if (host_loss_.skip > 0) {
                --host_loss_.skip;
            } else if (host_loss_.count > 0) {
                --host_loss_.count;
                strike(host_loss_.fault, "a host byte is lost");
                return;
            }
        }
        meter_.receive(byte, baud);
    }

    // What the meter still holds back goes, unless a restart or a power cycle wiped it first.
    void send_later(double seconds, std::string bytes, int baud) {
        // Captures the current meter life. A restart or power cycle raises meter_life_, so bytes
        // held from an earlier life are dropped. For example, captured 2 and then a power cycle
        // makes it 3, so nothing is sent.
        line_.after(seconds, [this, life = meter_life_, bytes = std::move(bytes), baud] {
            if (life == meter_life_) line_.send(bytes, baud);
        });
    }

    // The meter transmits: a fault may take the reply over.
    bool meter_sends(std::string& bytes, int baud) {
        if (!faults_on_) return false;
        if (pending_reply_) {
            // Cleared before play runs, so one takeover covers exactly one reply and play could
            // set another.
            auto play = std::exchange(pending_reply_, nullptr);
            play(bytes, baud);
            return true;
        }
        // Bytes are lost from the front of the reply. For example, a loss of 3 against a 1-byte
        // reply erases it, leaves 2, and sends nothing; the next reply then loses 2 bytes.
        if (meter_loss_ > 0) {
            const auto lost =
                std::min<std::size_t>(static_cast<std::size_t>(meter_loss_), bytes.size());
            bytes.erase(0, lost);
            meter_loss_ -= static_cast<int>(lost);
            strike(meter_loss_fault_, "meter bytes lost");
        }
        return false;
    }

    void on_meter_event(const sim::MeterEvent& event) {
        using Kind = sim::MeterEvent::Kind;
        switch (event.kind) {
            case Kind::block:
                // Blocks whose summary lacks " ok" are logged. The first byte of the block's text
                // is passed to on_block as its number.
                if (event.summary.find(" ok") == std::string::npos) log("meter: " + event.summary);
                if (faults_on_) on_block(static_cast<std::uint8_t>(event.text[0]), event.summary);
                break;
            case Kind::line:
                // Struck only the first time the plain line is heard. The fallthrough logs the
                // line like any command.
                if (faults_on_ && lost_plain_enter_fault_ >= 0 && event.text == "UPGR 1\r\n" &&
                    !out_.struck[static_cast<std::size_t>(lost_plain_enter_fault_)]) {
                    strike(static_cast<std::size_t>(lost_plain_enter_fault_),
                           "the plain \"UPGR 1\" goes unheard");
                }
                [[fallthrough]];
            case Kind::command:
                log("meter: " + quoted_start(event.text) + " at " + std::to_string(event.baud) +
                    (event.summary.empty() ? "" : ", " + event.summary));
                break;
            case Kind::partial_dropped:
                log("meter: dropped " + std::to_string(event.text.size()) + " byte(s), " +
                    event.summary);
                break;
            case Kind::restart_begun:
                // A new meter life makes send_later drop whatever was held back before it.
                ++meter_life_;
                if (faults_on_ && slow_restart_fault_ >= 0) {
                    strike(static_cast<std::size_t>(slow_restart_fault_), "slow restart");
                }
                if (faults_on_ && hang_after_leave_fault_ >= 0 &&
                    event.reason == sim::RestartReason::leave_update) {
                    strike(static_cast<std::size_t>(hang_after_leave_fault_),
                           "the meter hangs after \"UPGR 0\"");
                }
                log("meter: " + event.summary);
                break;
            case Kind::power_cycled:
                ++meter_life_;
                log("meter: " + event.summary);
                break;
            case Kind::restart_done:
                log("meter: " + event.summary);
                break;
            case Kind::unplugged:
                log("meter: the cable is pulled");
                break;
        }
    }

    // Runs only while faults are on. Held and split verdicts take over the meter's next send,
    // which is the verdict on this block.
    void on_block(int number, const std::string& summary) {
        for (const std::size_t i : block_faults_) {
            const Fault& fault = out_.plan.faults[i];
            switch (fault.kind) {
                case FaultKind::late_verdict:
                    if (number != fault.block || out_.struck[i]) break;
                    strike(i, "the verdict is held back");
                    // The whole verdict goes out fault.seconds later, provided the meter has not
                    // restarted in the meantime.
                    pending_reply_ = [this, fault](const std::string& bytes, int baud) {
                        send_later(fault.seconds, bytes, baud);
                    };
                    break;
                case FaultKind::split_verdict:
                    if (number != fault.block || out_.struck[i]) break;
                    strike(i, "the verdict comes in two pieces");
                    pending_reply_ = [this, fault](const std::string& bytes, int baud) {
                        line_.send(bytes, baud);
                        // The real verdict goes out at once, and the masked fault.bytes follow
                        // fault.gap seconds later as a second piece.
                        send_later(fault.gap, masked(fault.bytes), baud);
                    };
                    break;
                case FaultKind::rejections:
                    if (rejections_left_.empty() || number != rejections_left_.front()) break;
                    // Counts only a rejection the meter marks with "(fault)", so a block rejected
                    // for another reason does not advance the list.
                    if (summary.find("(fault)") == std::string::npos) break;
                    strike(i, "block " + std::to_string(number) + " rejected");
                    rejections_left_.erase(rejections_left_.begin());
                    meter_.faults().reject_block =
                        rejections_left_.empty() ? -1 : rejections_left_.front();
                    break;
                case FaultKind::reject_always:
                    if (summary.find("(fault)") != std::string::npos && !out_.struck[i]) {
                        strike(i, "block " + std::to_string(number) + " rejected for good");
                    }
                    break;
                case FaultKind::cable_pull_at_block:
                    if (number != fault.block || out_.struck[i]) break;
                    strike(i, "the cable is pulled at block " + std::to_string(number));
                    plug_back_after(fault.seconds);
                    break;
                default:
                    break;
            }
        }
    }

    // --- the record -------------------------------------------------------------------------

    std::string stamp() const {
        std::ostringstream out;
        // Gives a prefix like "[12.345] " from the simulated clock.
        out << std::fixed << std::setprecision(3) << "[" << rig_.world.now() << "] ";
        return out.str();
    }

    void log(const std::string& line) { out_.log.push_back(stamp() + line); }

    testing::WindowRig rig_;
    sim::VirtualLine& line_;
    MeterSide side_;
    sim::Meter meter_;
    Sabotage sabotage_;
    RunOutcome out_;
    int depth_ = 0;
    std::size_t wire_at_press_ = 0;

    bool faults_on_ = false;
    std::vector<std::size_t> block_faults_;
    std::vector<int> rejections_left_;
    std::function<void(const std::string&, int)> pending_reply_;
    int meter_loss_ = 0;
    std::size_t meter_loss_fault_ = 0;
    struct HostLoss {
        bool armed = false;
        int skip = 0;
        int count = 0;
        std::size_t fault = 0;
    } host_loss_;
    int slow_restart_fault_ = -1;
    int lost_plain_enter_fault_ = -1;
    int hang_after_leave_fault_ = -1;
    int meter_life_ = 0;  // restarts and power cycles so far
};

}  // namespace

const char* press_name(Press press) {
    switch (press) {
        case Press::upload:
            return "Upload Firmware";
        case Press::search:
            return "Auto Search COM Port";
        case Press::pick:
            return "the port list";
    }
    // Reached only for a value outside the three named presses.
    return "?";
}

int RunOutcome::faults_struck() const {
    return static_cast<int>(std::count(struck.begin(), struck.end(), true));
}

std::string RunOutcome::report() const {
    std::ostringstream out;
    out << plan.describe() << "\n";
    for (std::size_t i = 0; i < plan.faults.size(); ++i) {
        out << "  fault " << i + 1 << (struck[i] ? " struck" : " never struck") << "\n";
    }
    for (const auto& violation : violations) out << "  BROKEN: " << violation << "\n";
    // This line is worked out when the report is written and is never added to violations.
    if (first_update_failed && update_bears_every_fault(plan)) {
        out << "  BROKEN: the first update failed although it should bear every fault\n";
    }
    out << "  first update " << (first_update_failed ? "failed" : "succeeded") << "; "
        << recovery_presses() << " press(es) after it; image "
        << (updated ? "in the meter" : "NOT in the meter");
    out << "\n  presses:\n";
    for (const auto& press : presses) {
        // Each press line shows the meter and window state at the press, the first host write and
        // its baud, the frame count, and every message title in order.
        out << "    " << std::fixed << std::setprecision(3) << press.time << " "
            << press_name(press.button) << ": meter "
            << (press.meter_in_update_mode ? "update" : "normal") << " mode, window update_mode "
            << press.window_update_mode << ", port "
            << (press.port_open ? "open " + press.port_settings : std::string("closed"))
            << ", first write " << quoted_start(press.first_write) << " at "
            << press.first_write_baud << ", " << press.frames_sent << " frame(s), messages:";
        for (const auto& title : press.titles) out << " [" << title << "]";
        out << "\n";
    }
    out << "  log:\n";
    for (const auto& line : log) out << "    " << line << "\n";
    return out.str();
}

RunOutcome run_plan(const RunPlan& plan, Sabotage sabotage) {
    Run run(plan, sabotage);
    return run.go();
}

RunOutcome run_seed(unsigned seed) {
    // Passes only the plan, so sabotage takes its declared default.
    return run_plan(draw_plan(seed));
}

}  // namespace r462xe::campaign
