// How an unattended run ends, each way with its exit status and a short reason word, in one
// table: the statuses are the same whichever front end runs the window, and a script (or a
// summary of the run) reads what to do next from them.
#pragma once

#include <string>
#include <string_view>

namespace r462xe::runner {

enum class RunEnd {
    Updated,       // an update succeeded
    NotUpdated,    // none did and none of the others fits (none was asked for, ...)
    BadArguments,  // the command line, or --record's file, cannot run
    NoMeter,       // no meter answered on the ports looked at
    Ineligible,    // the meter that answered may not be updated with this firmware
    ImageProblem,  // the image is missing, not an image, or not the one expected
    PowerCycle,    // the meter waits for a power cycle; run again after it
    Signal,        // broken off by a signal, Ctrl+C or the console's close
};

struct RunEndEntry {
    RunEnd end;
    int status;             // the exit status; for Signal, added to the signal's number
    std::string_view word;  // the reason in one word, for a machine to read
    std::string_view says;  // what the status tells the user, as --help lists it
};

// The exit status of a run that ended that way; `signal`: the signal's number for Signal.
int exit_status(RunEnd end, int signal = 0);
// The reason word of that end.
std::string_view reason_word(RunEnd end);
// The list of statuses that --help prints, one line each.
std::string exit_status_help();

}  // namespace r462xe::runner
