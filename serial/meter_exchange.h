// The exchange with the meter over the cable: every wait, retry count and limit of the
// identification, the port search and the update, in one place, in seconds and attempts. Each says
// why it has its value. Timer1's ticks are derived from its interval, so that a tick count here
// never drifts from the tick the worlds run.
//
// The figures are the window's as technicians and meters know it: the meter needs far less (it
// answers within milliseconds and restarts in about two seconds), so a changed figure would not
// make the update work where it failed; it would change how long a technician waits, and what the
// time left says.
#pragma once

#include "ui/timer_interval.h"

namespace r462xe {

// Timer1's ticks in `milliseconds`, a multiple of its interval.
constexpr int timer1_ticks(int milliseconds) {
    return milliseconds / kTimer1IntervalMilliseconds;
}

// --- Identifying the chosen port (send_idn): the update-mode probe, then "*IDN?" ---

// At the head of each attempt: the window's events run between attempts.
inline constexpr double kBeforeAttempt = 0.1;
// After the port is opened at a speed, before the input waiting there is dropped: bytes already
// on their way arrive, and are dropped with it.
inline constexpr double kAfterOpen = 1.0;
// After the waiting input is dropped, before the request goes out.
inline constexpr double kAfterFlush = 0.2;
// For the reply to the probe or the query: "*IDN?" and its reply of some forty bytes cross the
// line in under 50 ms at 9600 baud; the rest is room for a busy meter.
inline constexpr double kReplyTime = 1.0;
// Retries after the first attempt: at most four queries before "no meter". A busy meter may answer
// "*E" now and then; four in a row means no supported meter is listening.
inline constexpr int kIdnRetries = 3;

// One attempt at a meter that answers at once: its pause, then the update-mode probe and the
// "*IDN?" query, each opening the port, dropping the input and waiting for the reply.
inline constexpr double kAnsweredAttemptTime =
    kBeforeAttempt + 2 * (kAfterOpen + kAfterFlush + kReplyTime);

// --- Searching COM1 to COM16 (open_check, check_idn) ---

// Between the steps of the search on one port; each dispatches the window's events, and the
// search's pace per port is made of them.
inline constexpr double kSearchStepWait = 0.1;
// For a meter in its update mode to answer the probe's 1028 line feeds (0.54 s to cross at
// 19200 baud) with its verdict.
inline constexpr double kSearchProbeReplyTime = 4.0;
// After the input is dropped and before "*IDN?" goes out at 9600 baud.
inline constexpr double kSearchBeforeQuery = 0.4;
// For the reply to "*IDN?" during the search.
inline constexpr double kSearchQueryReplyTime = 2.0;
// Failed attempts on one port before the search moves on: the probe's and the queries' together.
inline constexpr int kSearchAttempts = 3;

// --- A communication error on the open port ---

// The port's event handler holds further events this long before it closes the port, so that a
// burst of line errors (a cable being pulled) ends in one close.
inline constexpr double kErrorSettleSeconds = 9;

// --- The update ---

// After the unmasked "UPGR 1": the meter restarts into its update mode (about 2 s, hearing
// nothing), with room for a slow restart.
inline constexpr double kMeterRestartWait = 9;
// After the masked "UPGR 1", before its "ACK" is read.
inline constexpr double kAcknowledgeWait = 3;
// After "UPGR 0": the meter writes what it received and restarts (about 2 s) into normal mode.
inline constexpr double kLeaveUpdateWait = 10;
// The identification after the update, when the meter answers at once.
inline constexpr double kCheckMeterTime = kAnsweredAttemptTime;
// Timer1 reads the meter's verdicts once a tick.
inline constexpr double kTimerTick = kTimer1IntervalSeconds;
// How long "ACK" is awaited, counted in Timer1's ticks, before the update gives up.
inline constexpr int kAcknowledgementTicks = timer1_ticks(10'000);
// How long a block's verdict is awaited: a block frame takes 0.534 s to cross at 19200 baud and
// its one-byte verdict under a millisecond; the rest is room for a busy line.
inline constexpr int kBlockReplyTicks = timer1_ticks(5'000);
// Rejected blocks allowed in one update (each one resent); one more ends it with a power cycle.
// A line that spoils more than ten blocks of sixty is not worth going on with: the next try after
// the power cycle starts the meter again at block 0.
inline constexpr int kRejectionLimit = 10;

}  // namespace r462xe
