/*
 * Estimates how long an update still needs and writes the progress bar's text from it.
 * first_block_pace estimates a block's time from the line speed before any block has been timed,
 * and measured_block_pace averages the real blocks once they go out. seconds_left adds the
 * remaining blocks and the fixed waits after them for the current phase, and progress_text shows
 * the phase with that time rounded up.
 */
#include "upload/update_progress.h"

#include <cmath>

#include "image/image_layout.h"
#include "serial/line_settings.h"
#include "serial/meter_exchange.h"

namespace r462xe {

namespace {
// The meter's one-byte verdict is not part of the frame; first_block_pace adds it to each block's
// time.
constexpr int kFrameBytes = kBlockBytes + 2;  // number, data, check byte
constexpr int kVerdictBytes = 1;
constexpr double kAfterTheBlocks = kLeaveUpdateWait + kCheckMeterTime;
}  // namespace

// The time of one frame and its verdict on the line is rounded up to whole timer ticks: a line
// time of 1.3 ticks counts as 2.
double first_block_pace(int baud) {
    const double on_the_line =
        static_cast<double>((kFrameBytes + kVerdictBytes) * kLineBitsPerByte) / baud;
    return std::ceil(on_the_line / kTimerTick) * kTimerTick;
}

double measured_block_pace(double seconds_since_first_block, int blocks_sent) {
    // With no blocks sent yet the pace is 0 rather than a division by zero.
    return blocks_sent > 0 ? seconds_since_first_block / blocks_sent : 0;
}

double seconds_left(const UpdateMoment& moment) {
    switch (moment.phase) {
        case UpdatePhase::None:
            return 0;
        case UpdatePhase::EnteringUpdateMode:
            return moment.waits_ahead + kBlockCount * moment.seconds_per_block + kAfterTheBlocks;
        case UpdatePhase::SendingBlocks:
            // The block going out still counts as left to do: at block 1 all blocks remain, and at
            // the last block one does.
            return (kBlockCount - moment.block + 1) * moment.seconds_per_block + kAfterTheBlocks;
        case UpdatePhase::MeterRestarting:
            return kAfterTheBlocks;
        case UpdatePhase::CheckingMeter:
            return kCheckMeterTime;
    }
    return 0;
}

std::string progress_text(const UpdateMoment& moment) {
    std::string step;
    switch (moment.phase) {
        case UpdatePhase::None:
            return {};
        case UpdatePhase::EnteringUpdateMode:
            step = "Entering the update mode";
            break;
        case UpdatePhase::SendingBlocks:
            step = "Block " + std::to_string(moment.block) + " of " + std::to_string(kBlockCount);
            break;
        case UpdatePhase::MeterRestarting:
            step = "The meter is restarting";
            break;
        case UpdatePhase::CheckingMeter:
            step = "Checking the meter";
            break;
    }
    // Whole seconds, rounded up: "about 0 s" would read as done.
    const auto left = static_cast<long>(std::ceil(seconds_left(moment) - 1e-9));
    // The floor of 1 also covers a phase whose estimate has already run out.
    return step + " - about " + std::to_string(left < 1 ? 1 : left) + " s left";
}

}  // namespace r462xe
