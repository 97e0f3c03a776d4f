/*
 * Builds the details of the power-cycle message from UpdateFailureFacts, one text for each
 * UpdateFailure. The port failures place themselves in the update through when(), which turns the
 * phase and block into a phrase, and name the port through port_named. The texts for a failed port
 * or a lost device, a silent meter, rejections, timeouts, and a meter that did not come back all
 * end in the same advice and a line end, so they can be followed by further lines of details.
 */
#include "upload/update_failure.h"

#include "image/image_layout.h"
#include "serial/meter_exchange.h"
#include "serial/port_name.h"
#include "text/system_words.h"

namespace r462xe {

namespace {

// Closes every failure's text, so each one asks the user for the same recovery step.
constexpr const char* kTryAgain = "Power cycle the meter, then press \"Upload Firmware\" again.";

// For block 7 this gives "block 7 of " followed by kBlockCount.
std::string of_60(int block) {
    return "block " + std::to_string(block) + " of " + std::to_string(kBlockCount);
}

// Where in the update a failure of the port met it.
std::string when(const UpdateFailureFacts& facts) {
    // Only DeviceGone and PortFailed use this phrase; phase None, or a value outside the enum,
    // falls through to the plain "during the update".
    switch (facts.phase) {
        case UpdatePhase::EnteringUpdateMode:
            return "while the meter entered its update mode";
        case UpdatePhase::SendingBlocks:
            return "during " + of_60(facts.block);
        case UpdatePhase::MeterRestarting:
            return "after the last block, while the meter restarted";
        case UpdatePhase::CheckingMeter:
            return "after the last block, while the meter was checked";
        case UpdatePhase::None:
            break;
    }
    return "during the update";
}

// The device is added after the COM name only when device_is_port_name says it differs from that
// name, so the text never names the port twice.
std::string port_named(const UpdateFailureFacts& facts) {
    const std::string name = com_name(facts.port);
    return device_is_port_name(facts.port, facts.device) ? name : name + ", " + facts.device;
}

}  // namespace

std::string power_cycle_details(const UpdateFailureFacts& facts) {
    switch (facts.failure) {
        case UpdateFailure::DeviceGone:
            return "The cable or its device (" + port_named(facts) + ") went away " + when(facts) +
                   ". Plug the cable in again. " + kTryAgain + "\n";
        case UpdateFailure::PortFailed:
            // With no system words, no parentheses are added and the sentence goes straight on to
            // the advice.
            return "The port (" + port_named(facts) + ") failed " + when(facts) +
                   (facts.system_text.empty() ? "" : " (" + system_words(facts.system_text) + ")") +
                   ". " + kTryAgain + "\n";
        case UpdateFailure::NoAcknowledgement:
            return "The meter did not acknowledge the update command. Check that it is switched "
                   "on and faces the cable. " +
                   std::string(kTryAgain) + "\n";
        case UpdateFailure::TooManyRejections:
            return "The meter rejected blocks more than " + std::to_string(kRejectionLimit) +
                   " times in this update, the last time " + of_60(facts.block) +
                   ": the infrared link is disturbed. Keep the meter still in front of the "
                   "cable. " +
                   kTryAgain + "\n";
        case UpdateFailure::ReplyTimeOut:
            // Block 1 or below has no answered block before it, so "after block 0" can never
            // appear; at block 5 the text says it stopped answering after block 4 and that block 5
            // got no answer.
            if (facts.block <= 1) {
                return "The meter did not answer " + of_60(facts.block) + ". " + kTryAgain + "\n";
            }
            return "The meter stopped answering after " + of_60(facts.block - 1) + ": " +
                   of_60(facts.block) + " got no answer. " + kTryAgain + "\n";
        case UpdateFailure::NoAnswerAfter:
            return "All " + std::to_string(kBlockCount) +
                   " blocks were sent, but the meter did not answer after the update. " +
                   kTryAgain + "\n";
        case UpdateFailure::StillInUpdateMode:
            return "All " + std::to_string(kBlockCount) +
                   " blocks were sent, but the meter still answers from its update mode: it did "
                   "not take the new firmware. " +
                   kTryAgain + "\n";
    }
    // Reached only for a value outside the enum, and then the details are empty.
    return {};
}

}  // namespace r462xe
