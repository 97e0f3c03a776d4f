#include "runner/runner.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <system_error>
#include <vector>

#include "app/form1.h"
#include "image/image_layout.h"
#include "image/image_reader.h"
#include "runner/json_events.h"
#include "runner/record_target.h"
#include "runner/session_record.h"
#include "text/c_quote.h"
#include "text/one_line.h"
#include "text/path_text.h"

namespace r462xe::runner {

namespace {

// How often the runner looks whether the window is at rest for a press.
constexpr double kIdlePollSeconds = 0.2;

const char* outcome_word(UpdateOutcome outcome) {
    switch (outcome) {
        case UpdateOutcome::Succeeded:
            return "succeeded";
        case UpdateOutcome::Failed:
            return "failed";
        case UpdateOutcome::None:
            break;
    }
    return "none";
}

// Why the transcript takes no more, from the error of the write that failed.
std::string transcript_loss(int error) {
    if (error == EPIPE) return "the transcript's reader went away";
    if (error == 0) return "writing the transcript failed";
    return "writing the transcript failed (" + std::string(std::strerror(error)) + ")";
}

}  // namespace

CommandLine read_command_line(const std::string& program,
                              const std::vector<std::string>& arguments) {
    const ParseResult parsed = parse_options(arguments);
    switch (parsed.outcome) {
        case ParseResult::Outcome::Run:
            return {.options = parsed.options};
        case ParseResult::Outcome::Help:
            return {.status = 0, .out = usage(program)};
        case ParseResult::Outcome::Version:
            return {.status = 0, .out = version(program)};
        case ParseResult::Outcome::Error:
            break;
    }
    CommandLine refused{.status = exit_status(RunEnd::BadArguments),
                        .err = program + ": " + parsed.error + "\n" + usage(program)};
    // A program that reads the JSON gets the refusal as its summary, before any clock ran.
    if (parsed.options.json) refused.out = bad_arguments_event(0, parsed.error) + "\n";
    return refused;
}

int end_without_window(const CommandLine& command_line) {
    std::fputs(command_line.out.c_str(), stdout);
    std::fputs(command_line.err.c_str(), stderr);
    return command_line.status;
}

std::string transcript_line(double seconds, const std::string& change) {
    char time[32];
    std::snprintf(time, sizeof time, "%.3f ", seconds);
    return time + change + "\n";
}

Runner::Runner(Options options, std::string program, Form1& form, FrontEnd& front_end,
               std::ostream& transcript)
    : options_(std::move(options)),
      program_(std::move(program)),
      form_(form),
      front_end_(front_end),
      transcript_(transcript) {}

Runner::~Runner() = default;

int Runner::run() {
    if (options_.folder) front_end_.set_program_folder(*options_.folder);
    form_.expected_image_sha256 = options_.expect_sha256;
    if (options_.record && !open_record()) {
        const std::string refusal =
            "--record: cannot write " + *options_.record + " (" + record_refusal_ + ")";
        form_.error_log.write_line(refusal);
        if (options_.json) write(bad_arguments_event(now(), refusal));
        return exit_status(RunEnd::BadArguments);
    }
    // A mistyped cable path on a bench is spotted at once, not only as a button left disabled.
    for (const auto& [port, device] : options_.ports) {
        if (!front_end_.device_exists(device)) {
            form_.error_log.write_line("--port " + std::to_string(port) + "=" + device +
                                       ": the device does not exist");
        }
    }
    front_end_.set_exit_status([this](int signal) { return end(signal); });
    front_end_.answer_boxes_after(options_.answer_after);
    front_end_.observe_boxes(
        [this](const std::string& text, const std::string& title, const std::string& details) {
            last_box_ = details.empty() ? text : text + " | " + details_one_line(details);
            if (options_.json) return write(box_event(now(), text, title, details));
            // The details come first, so that a reader who waits for the box's line has them.
            if (!details.empty()) line("msgbox-details " + c_quote(details));
            line("msgbox " + c_quote(title) + " " + c_quote(text));
        });
    for (Control* control : form_.all()) {
        control->add_listener([this](const Control& changed, Property property) {
            if (options_.json) return write(change_event(now(), changed, property));
            line(change_line(changed, property));
        });
    }
    if (options_.json) observe_steps();

    front_end_.load();
    if (options_.upload) {
        front_end_.start_ticks(kIdlePollSeconds, [this] { press_when_idle(); });
    } else if (!options_.stay) {
        form_.window.unload_window();
    }
    return front_end_.run_events();
}

bool Runner::open_record() {
    // Refused before the file is opened, which would empty it.
    form_.find_image_place();
    std::vector<KeptFile> kept;
    for (const auto& place : form_.image_places) kept.push_back({place, "the firmware image"});
    kept.push_back({form_.history.file(), "the update history"});
    record_refusal_ = record_target_refusal(path_from_text(*options_.record), kept);
    if (!record_refusal_.empty()) return false;
    const auto image = form_.window.program_folder() / kImageFileName;
    // Only an image that can be one is read: a pipe would never end, a huge file would take long.
    std::error_code error;
    const bool image_shaped =
        std::filesystem::is_regular_file(image, error) &&
        std::filesystem::file_size(image, error) == static_cast<std::uintmax_t>(kImageBytes);
    record_ = SessionRecord::open(options_, program_, image,
                                  image_shaped ? front_end_.sha256_of(image) : std::nullopt,
                                  form_.MSComm1.now(), record_refusal_);
    if (!record_) return false;
    form_.MSComm1.set_observer(&record_->observer());
    // The update goes on (stopping it would leave the meter in its update mode); the loss is said
    // at once, in the transcript, and again as the program ends.
    record_->set_on_loss([this](const std::string& why) {
        record_lost_at_ = front_end_.since_start();
        form_.error_log.write_line(
            "--record: writing " + *options_.record + " failed (" + why +
            "): the rest of the session is not recorded; the update goes on");
        if (options_.json) return write(record_lost_event(now(), why));
        line("record-lost " + c_quote(why));
    });
    return true;
}

// The steps that the transcript shows only through the controls, for the JSON's readers.
void Runner::observe_steps() {
    form_.step_observers = {
        .port_finding =
            [this](int port, const PortFinding& finding) {
                write(port_finding_event(now(), port, finding));
            },
        .block_sent = [this](int block, bool resent) { write(block_event(now(), block, resent)); },
        .phase = [this](UpdatePhase phase) { write(phase_event(now(), phase)); },
    };
}

double Runner::now() {
    return front_end_.since_start();
}

// Flushed line by line: a reader follows the run as it happens, and nothing is lost when the
// program ends at once. A transcript that takes no more (its reader gone, a full disk) is said
// once; the run goes on, since stopping an update would leave the meter in its update mode.
void Runner::line(const std::string& change) {
    write(transcript_line(now(), change));
}

void Runner::write(const std::string& text) {
    if (transcript_lost_) return;
    errno = 0;
    transcript_ << text;
    if (!text.ends_with('\n')) transcript_ << '\n';
    transcript_ << std::flush;
    if (transcript_) return;
    const int error = errno;
    transcript_lost_ = true;
    form_.error_log.write_line("standard output: " + transcript_loss(error) +
                               "; the run goes on without a transcript");
}

bool Runner::succeeded() const {
    return form_.last_update == UpdateOutcome::Succeeded;
}

// At rest: no handler's wait is being dispatched, no message box waits for its OK, and no update
// runs between its timer's ticks.
bool Runner::window_at_rest() {
    return front_end_.dispatch_depth() == 0 && front_end_.boxes_showing() == 0 &&
           !form_.upload_running;
}

void Runner::press_when_idle() {
    if (!window_at_rest()) return;
    if (!succeeded() && presses_ < options_.presses) {
        if (form_.Command2.enabled()) {
            ++presses_;
            front_end_.run_handler("Command2_Click", [this] { form_.Command2_Click(); });
            return;
        }
        no_press_ = "\"" + form_.Command2.caption() + "\" is disabled, no press made";
        form_.error_log.write_line(no_press_);
    }
    front_end_.stop_ticks();
    // With --stay the window stays as the presses left it, to be looked at.
    if (!options_.stay) form_.window.unload_window();
}

// As the program ends: the session's outcome in the recording, and the exit status.
int Runner::end(int signal) {
    if (record_) {
        record_->finish(outcome_word(form_.last_update));
        if (!record_->intact()) {
            char at[32];
            std::snprintf(at, sizeof at, "%.3f s", record_lost_at_);
            form_.error_log.write_line("--record: " + *options_.record +
                                       " is incomplete: writing it failed at " + at);
        }
    }
    const RunEnd how = signal != 0 ? RunEnd::Signal : run_end();
    if (options_.json) write(summary_event(now(), summary(how, signal)));
    return exit_status(how, signal);
}

std::optional<HistoryRecord> Runner::identified_meter() const {
    for (int port = kFirstPortNumber; port <= kLastPortNumber; ++port) {
        const PortFinding& finding = form_.port_findings[static_cast<std::size_t>(port)];
        if (finding.kind != PortFindingKind::Meter || finding.answer != form_.idn_serial) continue;
        HistoryRecord meter;
        meter.port = port;
        meter.device = finding.trouble.device;
        meter.model = form_.idn_model;
        meter.serial = form_.idn_serial;
        meter.version_before = form_.idn_version;
        return meter;
    }
    return std::nullopt;
}

RunSummary Runner::summary(RunEnd how, int signal) const {
    RunSummary summary;
    summary.outcome = reason_word(how);
    summary.attempt = form_.last_attempt;
    // Without a press, the meter the search identified, as the window shows it.
    if (!summary.attempt) summary.attempt = identified_meter();
    summary.presses = presses_;
    summary.image_sha256 = form_.image_sha256();
    summary.history = path_text(form_.history.file(), "");
    if (!form_.fw_path.empty()) summary.image = path_text(form_.fw_path.filename(), kImageFileName);
    if (summary.attempt && summary.attempt->outcome == AttemptOutcome::BrokenOff) {
        summary.outcome = reason_word(RunEnd::Signal);
        summary.reason = summary.attempt->detail;
    } else if (how == RunEnd::Signal) {
        summary.reason = "ended by signal " + std::to_string(signal);
    } else if (how != RunEnd::Updated) {
        summary.reason = !last_box_.empty()   ? last_box_
                         : !options_.upload   ? std::string("no update was asked for (--upload)")
                         : !no_press_.empty() ? no_press_
                                              : std::string("no update succeeded");
    }
    return summary;
}

// The first that holds wins: a success says all; a bad image stopped the start before any port
// was looked at; a meter asked to be power-cycled by the last update stays so until an update
// succeeds, whatever a later press found.
RunEnd Runner::run_end() const {
    if (succeeded()) return RunEnd::Updated;
    if (form_.image_refused) return RunEnd::ImageProblem;
    if (form_.last_update == UpdateOutcome::Failed) return RunEnd::PowerCycle;
    if (form_.meter_ineligible) return RunEnd::Ineligible;
    // A meter in its update mode is a meter found, though it gave no identity.
    if (form_.idn_version.empty() && !form_.update_mode) return RunEnd::NoMeter;
    return RunEnd::NotUpdated;
}

}  // namespace r462xe::runner
