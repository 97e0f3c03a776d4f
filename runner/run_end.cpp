/*
 * Keeps one table of the ways a run ends, each with its exit status, its reason word and its help
 * text. All three lookups read that table, except the Signal status, which is computed from the
 * signal's number.
 */
#include "runner/run_end.h"

#include <algorithm>
#include <array>

#include "ui/platform.h"

namespace r462xe::runner {

namespace {

// In the order --help lists them. 1 stays "not updated", so that a script that tests for 0 alone
// keeps working.
constexpr std::array kRunEnds{
    RunEndEntry{RunEnd::Updated, 0, "updated", "an update succeeded"},
    RunEndEntry{RunEnd::NotUpdated, 1, "not-updated",
                "not updated, and nothing below fits (no update asked for, ...)"},
    RunEndEntry{RunEnd::BadArguments, 2, "bad-arguments",
                "bad arguments, or a --record file that cannot be written"},
    RunEndEntry{RunEnd::NoMeter, 3, "no-meter", "no meter answered on the ports looked at"},
    RunEndEntry{RunEnd::Ineligible, 4, "ineligible",
                "the meter may not be updated with this firmware"},
    RunEndEntry{RunEnd::ImageProblem, 5, "image",
                "the firmware image is missing, not an image, or not the one expected"},
    RunEndEntry{RunEnd::PowerCycle, 6, "power-cycle",
                "the meter waits for a power cycle: power-cycle it, then run again"},
    RunEndEntry{RunEnd::Signal, kExitSignalBase, "signal", "ended by signal N (Ctrl+C: 130)"},
};

const RunEndEntry& entry(RunEnd end) {
    // Dereferences the search's result unchecked, so every RunEnd must have a row in kRunEnds.
    return *std::ranges::find(kRunEnds, end, &RunEndEntry::end);
}

}  // namespace

int exit_status(RunEnd end, int signal) {
    // Signal alone ignores the table's status and takes the status from the signal's number.
    return end == RunEnd::Signal ? exit_status_of_signal(signal) : entry(end).status;
}

std::string_view reason_word(RunEnd end) {
    return entry(end).word;
}

std::string exit_status_help() {
    std::string help = "Exit status:\n";
    for (const RunEndEntry& end : kRunEnds) {
        std::string status = std::to_string(end.status);
        if (end.end == RunEnd::Signal) status += "+N";
        // The status is padded to 8 characters so the texts line up: "0" gets seven spaces. A
        // longer status still gets one space.
        status.resize(std::max<std::size_t>(status.size() + 1, 8), ' ');
        help += "  " + status + std::string(end.says) + "\n";
    }
    return help;
}

}  // namespace r462xe::runner
