/*
 * Draws one replayable test plan per seed: the meter's port, an optional bare port and an optional
 * held port, whether the meter starts in update mode, the answer and think delays, and zero to
 * three faults whose parameters depend on their kind. Every value comes from one Dice seeded with
 * the plan's seed, taken in a fixed order, so adding, removing or reordering a draw changes every
 * later value for all seeds. The describe functions turn plans and faults into lines for reports,
 * and update_bears_every_fault tells whether all of a plan's faults are mild enough for an update
 * to bear.
 */
#include "fault_plan.h"

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <sstream>

#include "dice.h"
#include "serial/mask.h"
#include "text/c_quote.h"

namespace r462xe::campaign {

namespace {

// The first update, from the press to the success message, takes about 66 s of virtual time:
// 12 s to enter the update mode, about 40 s of blocks, 10 s for the meter's restart and the
// identification. Timed faults fall anywhere in it.
constexpr double kUpdateSeconds = 68;
// Bytes the host sends in one whole update: two commands, 60 frames, the closing command.
constexpr int kCommandBytes = 8;
constexpr int kFrameBytes = 1026;
// 2 * 8 + 60 * 1026 + 8 = 61584 bytes, the range in which lost_bytes_offset places a loss.
constexpr int kUpdateBytes = 2 * kCommandBytes + 60 * kFrameBytes + kCommandBytes;

// Returns the bytes a garbage fault injects: either one of six fixed sequences, or a random run
// whose length is 1 to 8 and whose bytes are each drawn from 0 to 255.
std::string garbage_bytes(Dice& dice) {
    // Half the time the meter's own words where they do not belong, half the time line noise.
    if (dice.chance(0.5)) {
        return dice.pick(std::vector<std::string>{masked("0"), masked("1"), masked("5"),
                                                  masked("ACK\r\n"), masked("\r\n"), "0"});
    }
    std::string bytes(static_cast<std::size_t>(dice.between(1, 8)), '\0');
    for (char& c : bytes) c = static_cast<char>(dice.between(0, 255));
    return bytes;
}

// Places the start of a loss in the host's byte stream: 20% within the first command's bytes 0 to
// 7, 10% within the second's 8 to 15, 10% within the closing command's 61576 to 61583, and the
// other 60% anywhere from 0 to 61583, which may land in those ranges again.
int lost_bytes_offset(Dice& dice) {
    const double where = dice.real(0, 1);
    if (where < 0.2) return dice.between(0, kCommandBytes - 1);  // the plain "UPGR 1"
    if (where < 0.3) return dice.between(kCommandBytes, 2 * kCommandBytes - 1);  // masked
    if (where < 0.4) return dice.between(kUpdateBytes - kCommandBytes, kUpdateBytes - 1);
    return dice.between(0, kUpdateBytes - 1);
}

// Fills only the fields its kind uses and leaves the rest at their defaults; timed kinds fall
// between 0 and 68 s, and block numbers run 0 to 59, one per frame of the update.
Fault draw_fault(Dice& dice, FaultKind kind) {
    Fault fault;
    fault.kind = kind;
    switch (kind) {
        case FaultKind::garbage:
            fault.at = dice.real(0, kUpdateSeconds);
            fault.bytes = garbage_bytes(dice);
            break;
        case FaultKind::slow_replies:
            fault.at = dice.real(0, kUpdateSeconds);
            fault.seconds = dice.real(0.3, 8);
            fault.lasts = dice.real(0.5, 15);
            break;
        case FaultKind::late_verdict:
            fault.block = dice.between(0, 59);
            fault.seconds = dice.real(0.2, 8);
            break;
        case FaultKind::split_verdict:
            fault.block = dice.between(0, 59);
            fault.bytes = dice.pick(std::vector<std::string>{"\r\n", "\r", "0", "1"});
            fault.gap = dice.real(0, 0.6);
            break;
        case FaultKind::lost_host_bytes:
            fault.skip = lost_bytes_offset(dice);
            fault.count = dice.between(1, 4);
            break;
        case FaultKind::lost_meter_bytes:
            fault.at = dice.real(0, kUpdateSeconds);
            fault.count = dice.between(1, 3);
            break;
        case FaultKind::rejections: {
            // Two to fourteen distinct blocks; a repeated draw is thrown away and drawn again, so
            // the number of dice values used varies, and the loop ends because at most 14 of the
            // 60 blocks are wanted.
            const int how_many = dice.between(2, 14);
            while (static_cast<int>(fault.blocks.size()) < how_many) {
                const int block = dice.between(0, 59);
                if (std::find(fault.blocks.begin(), fault.blocks.end(), block) ==
                    fault.blocks.end()) {
                    fault.blocks.push_back(block);
                }
            }
            // Kept ascending, so draws of 41, 3 and 17 are told as "blocks 3 17 41".
            std::sort(fault.blocks.begin(), fault.blocks.end());
            break;
        }
        case FaultKind::reject_always:
            fault.block = dice.between(0, 59);
            break;
        case FaultKind::cable_pull:
            fault.at = dice.real(0, kUpdateSeconds);
            fault.seconds = dice.real(0.05, 30);
            break;
        case FaultKind::cable_pull_at_block:
            fault.block = dice.between(0, 59);
            fault.seconds = dice.real(0.05, 30);
            break;
        case FaultKind::power_cycle:
            fault.at = dice.real(0, kUpdateSeconds);
            break;
        case FaultKind::slow_restart:
            fault.seconds = dice.real(2.5, 8);
            break;
        // These two kinds carry no parameters and use no dice values.
        case FaultKind::lost_plain_enter:
        case FaultKind::hang_after_leave:
            break;
    }
    return fault;
}

// Both rejection kinds count as one family, so draw_plan never puts both in one plan.
bool is_rejection(FaultKind kind) {
    return kind == FaultKind::rejections || kind == FaultKind::reject_always;
}

// Lowercase two-digit hex separated by single spaces, empty for no bytes; the mask with 0xFF keeps
// a negative char from widening, so char -1 prints as ff rather than ffffffff.
std::string hex(const std::string& bytes) {
    std::ostringstream out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out << (i ? " " : "") << std::hex << std::setw(2) << std::setfill('0')
            << (static_cast<unsigned>(bytes[i]) & 0xFF);
    }
    return out.str();
}

}  // namespace

// The names used in reports; "?" is reached only for a value outside the listed kinds.
const char* kind_name(FaultKind kind) {
    switch (kind) {
        case FaultKind::garbage:
            return "garbage";
        case FaultKind::slow_replies:
            return "slow-replies";
        case FaultKind::late_verdict:
            return "late-verdict";
        case FaultKind::split_verdict:
            return "split-verdict";
        case FaultKind::lost_host_bytes:
            return "lost-host-bytes";
        case FaultKind::lost_meter_bytes:
            return "lost-meter-bytes";
        case FaultKind::rejections:
            return "rejections";
        case FaultKind::reject_always:
            return "reject-always";
        case FaultKind::cable_pull:
            return "cable-pull";
        case FaultKind::cable_pull_at_block:
            return "cable-pull-at-block";
        case FaultKind::power_cycle:
            return "power-cycle";
        case FaultKind::slow_restart:
            return "slow-restart";
        case FaultKind::lost_plain_enter:
            return "lost-plain-enter";
        case FaultKind::hang_after_leave:
            return "hang-after-leave";
    }
    return "?";
}

std::string Fault::describe() const {
    std::ostringstream out;
    // Three fixed decimals for the kind's doubles, so a late verdict at block 7 of 1.25 s prints
    // "late-verdict block 7: 1.250 s late"; ints print unchanged.
    out << std::fixed << std::setprecision(3) << kind_name(kind);
    switch (kind) {
        case FaultKind::garbage:
            out << " at +" << at << " s: [" << hex(bytes) << "]";
            break;
        case FaultKind::slow_replies:
            out << " at +" << at << " s: replies " << seconds << " s late for " << lasts << " s";
            break;
        case FaultKind::late_verdict:
            out << " block " << block << ": " << seconds << " s late";
            break;
        case FaultKind::split_verdict:
            out << " block " << block << ": verdict, then " << c_quote(bytes) << " " << gap
                << " s later";
            break;
        case FaultKind::lost_host_bytes:
            out << ": " << count << " byte(s) after the first " << skip << " of the press";
            break;
        case FaultKind::lost_meter_bytes:
            out << " at +" << at << " s: the next " << count << " byte(s)";
            break;
        case FaultKind::rejections:
            out << ": blocks";
            for (int block : blocks) out << ' ' << block;
            out << " once each";
            break;
        case FaultKind::reject_always:
            out << ": block " << block;
            break;
        case FaultKind::cable_pull:
            out << " at +" << at << " s, back " << seconds << " s later";
            break;
        case FaultKind::cable_pull_at_block:
            out << ": block " << block << ", back " << seconds << " s later";
            break;
        case FaultKind::power_cycle:
            out << " at +" << at << " s";
            break;
        case FaultKind::slow_restart:
            out << ": " << seconds << " s";
            break;
        case FaultKind::lost_plain_enter:
        case FaultKind::hang_after_leave:
            break;
    }
    return out.str();
}

std::string RunPlan::describe() const {
    std::ostringstream out;
    out << "seed " << seed << ": meter on COM" << meter_port;
    // Port 0 means none was drawn, so the bare and held parts are left out when they are 0.
    if (bare_port != 0) out << ", bare COM" << bare_port;
    if (held_port != 0) out << ", held COM" << held_port;
    if (starts_in_update_mode) out << ", meter starts in update mode";
    // Two decimals for the delays; the fault count is an integer and prints as one, followed by
    // each fault's description on its own indented line.
    out << std::fixed << std::setprecision(2) << ", answers after " << answer_after << " s, thinks "
        << think_time << " s; " << faults.size() << " fault(s)";
    for (const auto& fault : faults) out << "\n    " << fault.describe();
    return out.str();
}

// True for an empty fault list, since all_of holds on no elements; any kind not named in the
// switch makes the whole plan false.
bool update_bears_every_fault(const RunPlan& plan) {
    // A verdict must be read within 50 ticks (5 s) of its block leaving, and the frame takes
    // 0.534 s to cross: two delays of 2 s each still leave room.
    constexpr double kBorneDelay = 2.0;
    // At most 10 one-off rejected blocks; reject_always falls to the default case and is never
    // borne.
    constexpr int kBorneRejections = 10;
    return std::all_of(plan.faults.begin(), plan.faults.end(), [](const Fault& fault) {
        switch (fault.kind) {
            case FaultKind::slow_restart:  // under the 9 s and 10 s waits
                return true;
            case FaultKind::late_verdict:
            case FaultKind::slow_replies:
                return fault.seconds <= kBorneDelay;
            case FaultKind::rejections:
                return static_cast<int>(fault.blocks.size()) <= kBorneRejections;
            default:
                return false;
        }
    });
}

RunPlan draw_plan(unsigned seed) {
    Dice dice(seed);
    RunPlan plan;
    plan.seed = seed;
    // Draw order: meter port, bare port, held port, update mode, answer time, think time, fault
    // count, then the faults; the meter is on COM1 to COM6, the other ports on COM1 to COM8.
    plan.meter_port = dice.between(1, 6);
    if (dice.chance(0.5)) {
        // The bare port, drawn half the time, is redrawn until it differs from the meter's.
        do plan.bare_port = dice.between(1, 8);
        while (plan.bare_port == plan.meter_port);
    }
    if (dice.chance(0.2)) {
        // The held port avoids both the meter's port and the bare port's value; since draws are 1
        // to 8, a bare port of 0 rules nothing out.
        do plan.held_port = dice.between(1, 8);
        while (plan.held_port == plan.meter_port || plan.held_port == plan.bare_port);
    }
    plan.starts_in_update_mode = dice.chance(0.15);
    plan.answer_after = dice.real(0.3, 4);
    plan.think_time = dice.real(0.5, 6);

    const double how_many = dice.real(0, 1);
    // Splits one uniform draw into 4% no fault, 46% one, 35% two and 15% three.
    const int faults = how_many < 0.04 ? 0 : how_many < 0.5 ? 1 : how_many < 0.85 ? 2 : 3;
    while (static_cast<int>(plan.faults.size()) < faults) {
        // The draw is cast straight to FaultKind, so every value from 0 to kFaultKinds - 1 must be
        // one of its kinds.
        const auto kind = static_cast<FaultKind>(dice.between(0, kFaultKinds - 1));
        // One rejection pattern and one restart time per meter.
        const bool clash = std::any_of(plan.faults.begin(), plan.faults.end(), [&](const Fault& f) {
            return (is_rejection(kind) && is_rejection(f.kind)) ||
                   (kind == FaultKind::slow_restart && f.kind == kind);
        });
        // A clashing kind is dropped and another drawn, having still spent its dice value; other
        // kinds may repeat, such as two garbage faults.
        if (!clash) plan.faults.push_back(draw_fault(dice, kind));
    }
    return plan;
}

}  // namespace r462xe::campaign
