// `--json`: the runner's account as one JSON object per line, for the programs of a service bench
// that read it. Each line has the time on the transcript's clock and a kind; the kinds and their
// fields are those of docs/runner-json.schema.json.
#pragma once

#include <optional>
#include <string>

#include "ports/port_finding_rule.h"
#include "ui/controls.h"
#include "upload/update_history.h"
#include "upload/update_progress.h"

namespace r462xe::runner {

// A control's change, its value as JSON types it: texts, flags, numbers, arrays of texts.
std::string change_event(double seconds, const Control& control, Property property);
// A message box as it appears; `details` empty when it has none.
std::string box_event(double seconds, const std::string& text, const std::string& title,
                      const std::string& details);
// The session's recording could not be written on, and why.
std::string record_lost_event(double seconds, const std::string& why);
// What a look at a port found.
std::string port_finding_event(double seconds, int port, const PortFinding& finding);
// A block went out to the meter: 1 to 60, and whether it goes again after a rejection.
std::string block_event(double seconds, int block, bool resent);
// The update entered a phase; "none" once it has ended.
std::string phase_event(double seconds, UpdatePhase phase);

// How the run ended, for its last line.
struct RunSummary {
    std::string outcome;  // how the run ended, in one word (runner/run_end.h)
    // The last press's record; without a press, the meter the search identified, if any.
    std::optional<HistoryRecord> attempt;
    int presses = 0;
    std::string image;         // the image file's name; empty: none was found
    std::string image_sha256;  // empty: the image was not read
    std::string history;       // the update history's file; empty: the system names none
    std::string reason;        // why the run did not update; empty when it did
};

// The summary line: the run's outcome, the meter, the image and the last press's numbers. A field
// that the run did not come to is null.
std::string summary_event(double seconds, const RunSummary& summary);

// The summary of a run that the command line (or --record's file) kept from starting.
std::string bad_arguments_event(double seconds, const std::string& reason);

}  // namespace r462xe::runner
