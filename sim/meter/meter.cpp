/*
 * Plays the meter's firmware on bytes that have crossed the line. In normal mode, bytes gather
 * into text lines that are answered as *IDN? or UPGR 1. In update mode, each byte is unmasked with
 * kMask and gathered into command frames or fixed-size block frames. Replies, and the end of a
 * restart, go through schedule, which runs them later on the link's clock, and only if the meter
 * still exists and no restart or power cycle has bumped generation_ in the meantime. faults_ is
 * read as each decision is made, so a test may change a setting between bytes through faults();
 * start_in_update_mode is read only by the constructor.
 */
#include "sim/meter/meter.h"

#include <utility>

namespace r462xe::sim {

namespace {

// The firmware's line buffer; a longer line is answered *E.
constexpr std::size_t kMaxLineBytes = 256;
// The boot loader's command buffer; a longer command frame is dropped unanswered.
constexpr std::size_t kMaxCommandBytes = 64;

// Removes one trailing kLineEnd and then one kCarriageReturn before it, so a line ended either
// way, or with a lone kCarriageReturn, matches the bare command.
std::string without_line_end(std::string text) {
    if (!text.empty() && text.back() == kLineEnd) text.pop_back();
    if (!text.empty() && text.back() == kCarriageReturn) text.pop_back();
    return text;
}

}  // namespace

Meter::Meter(MeterLink& link, MeterIdentity identity, MeterFaults faults)
    : link_(link),
      identity_(std::move(identity)),
      faults_(std::move(faults)),
      mode_(faults_.start_in_update_mode ? Mode::update : Mode::normal),
      version_(identity_.version) {}

Reception Meter::receive(std::uint8_t byte, int baud) {
    return receive(byte, baud, link_.now());
}

// A restarting meter hears nothing at any speed. A byte at the wrong speed is reported garbled and
// leaves the line and frame buffers untouched.
Reception Meter::receive(std::uint8_t byte, int baud, double crossed_at) {
    if (restarting_) return Reception::deaf;
    if (baud != this->baud()) return Reception::garbled;
    if (mode_ == Mode::normal) {
        receive_text(static_cast<char>(byte), baud);
    } else {
        receive_frame_byte(static_cast<char>(byte ^ kMask), crossed_at);
    }
    return Reception::heard;
}

// Bumping generation_ cancels every pending reply and restart completion, and so also ends a
// hanging restart. mode_, version_ and flash_ stay, so a meter cut off mid-update comes back in
// update mode expecting block 0.
void Meter::power_cycle() {
    ++generation_;
    restarting_ = false;
    reset_session();
    notify({.kind = MeterEvent::Kind::power_cycled,
            .summary = mode_ == Mode::update ? "update mode, expecting block 0" : "normal mode"});
}

int Meter::baud() const {
    return mode_ == Mode::update ? kUpdateBaud : kNormalBaud;
}
bool Meter::in_update_mode() const {
    return mode_ == Mode::update;
}
bool Meter::restarting() const {
    return restarting_;
}
const std::string& Meter::version() const {
    return version_;
}
int Meter::expected_block() const {
    return expected_;
}
std::string Meter::assembled_file() const {
    return file_from_transfer(flash_);
}

bool Meter::flash_equals(const std::string& image_file) const {
    return !flash_.empty() && assembled_file() == image_file;
}

MeterFaults& Meter::faults() {
    return faults_;
}
const MeterIdentity& Meter::identity() const {
    return identity_;
}
void Meter::set_observer(Observer observer) {
    observer_ = std::move(observer);
}

// Bytes past kMaxLineBytes are dropped, but the line is marked overlong, so a 300-byte *IDN? line
// is answered *E rather than taken as its first 256 bytes.
void Meter::receive_text(char byte, int baud) {
    if (byte != kLineEnd) {
        if (line_.size() < kMaxLineBytes) {
            line_.push_back(byte);
        } else {
            line_overlong_ = true;
        }
        return;
    }
    // The event keeps the line as it came, line end included, while the command is matched without
    // it; an empty line gets no event and no reply.
    std::string text = std::exchange(line_, {}) + kLineEnd;
    const bool overlong = std::exchange(line_overlong_, false);
    const std::string line = without_line_end(text);
    if (line.empty() && !overlong) return;
    notify({.kind = MeterEvent::Kind::line, .text = std::move(text), .baud = baud});
    answer_line(line, overlong);
}

void Meter::answer_line(const std::string& line, bool overlong) {
    // An overlong line is no command, whatever its start.
    if (!overlong && line == kIdnQuery) {
        answer_idn();
    } else if (!overlong && line == kEnterUpdate) {
        if (++enter_commands_ <= faults_.miss_enter_first) return;  // lost on the way (fault)
        begin_restart(Mode::update, RestartReason::enter_update);
    } else {
        reply(std::string(kErrorReply));
    }
}

// idn_queries_ is never reset, so with star_e_first at 2 the first two queries of the meter's life
// are answered *E and the third gets the identity, even across power cycles.
void Meter::answer_idn() {
    ++idn_queries_;
    if (idn_queries_ <= faults_.star_e_first) {
        reply(std::string(kErrorReply));
        return;
    }
    // A verbatim reply replaces the whole answer, line end included; the XON fault still appends
    // its byte after it.
    std::string answer = faults_.idn_reply_verbatim.value_or(
        identity_.maker + ',' + identity_.model + ',' + identity_.serial + ',' + version_ +
        std::string(kReplyEnd));
    if (faults_.xon_after_reply) answer.push_back(kXon);
    reply(std::move(answer));
}

void Meter::receive_frame_byte(char byte, double crossed_at) {
    // The gap is timed between the bytes' crossing times. When the next byte comes
    // kFrameGapSeconds or more after the last one, the unfinished frame is dropped and the new
    // byte starts a fresh frame.
    if (!frame_.empty() && crossed_at - last_frame_byte_at_ >= kFrameGapSeconds) {
        drop_partial_frame("gap");
    }
    last_frame_byte_at_ = crossed_at;
    frame_.push_back(byte);
    // The first byte decides the frame's kind. kCommandStart begins a command, which ends at a
    // line end or is dropped at kMaxCommandBytes. Any other first byte begins a block, taken whole
    // once kBlockFrameSize bytes have come, whatever they hold.
    if (frame_.front() == kCommandStart) {
        if (byte == kLineEnd) {
            handle_command(std::exchange(frame_, {}));
        } else if (frame_.size() >= kMaxCommandBytes) {
            drop_partial_frame("command too long");
        }
    } else if (frame_.size() == kBlockFrameSize) {
        handle_block(std::exchange(frame_, {}));
    }
}

void Meter::drop_partial_frame(const char* why) {
    notify({.kind = MeterEvent::Kind::partial_dropped,
            .text = std::exchange(frame_, {}),
            .baud = kUpdateBaud,
            .summary = why});
}

// In update mode, UPGR 1 only acknowledges and restarts nothing, while UPGR 0 always restarts; the
// update counts as complete only when every block has come.
void Meter::handle_command(const std::string& frame) {
    const std::string command = without_line_end(frame);
    MeterEvent event{.kind = MeterEvent::Kind::command, .text = frame, .baud = kUpdateBaud};
    if (command == kEnterUpdate) {
        event.summary = faults_.never_acknowledge ? "not acknowledged" : "acknowledged";
        notify(event);
        if (!faults_.never_acknowledge) reply(masked(kAckReply));
    } else if (command == kLeaveUpdate) {
        event.summary = expected_ == kBlockCount ? "all blocks in, writing" : "update incomplete";
        notify(event);
        finish_update();
    } else {
        event.summary = "unknown command, no reply";
        notify(event);
    }
}

// The frame is the block number, kBlockSize data bytes and a check byte last. Cable pull and
// silence come before any verdict, and neither sends a reply.
void Meter::handle_block(const std::string& frame) {
    const int number = static_cast<std::uint8_t>(frame.front());
    const std::string_view data = std::string_view(frame).substr(1, kBlockSize);
    const auto check = static_cast<std::uint8_t>(frame.back());
    MeterEvent event{.kind = MeterEvent::Kind::block, .text = frame, .baud = kUpdateBaud};
    const std::string name = "block " + std::to_string(number);

    // unplugged_ is never cleared, so the cable is pulled once in the meter's life, and the same
    // block sent again later is handled as usual.
    if (number == faults_.unplug_at_block && !unplugged_) {
        unplugged_ = true;
        event.summary = name + ", cable pulled";
        notify(event);
        notify({.kind = MeterEvent::Kind::unplugged});
        link_.unplug();
        return;
    }
    if (number == faults_.silent_from_block) silent_ = true;
    if (silent_) {
        event.summary = name + ", no reply";
        notify(event);
        return;
    }

    bool accepted = false;
    // A repeat or a skip is refused: with expected_ at 5, both block 4 and block 6 are rejected,
    // and expected_ stays 5.
    if (number != expected_ || expected_ >= kBlockCount) {
        event.summary = name + " rejected: expecting block " + std::to_string(expected_);
    } else if (check != block_check_byte(static_cast<std::uint8_t>(number), data)) {
        event.summary = name + " rejected: check byte";
    } else if (number == faults_.reject_block && (faults_.reject_always || !reject_spent_)) {
        reject_spent_ = true;
        event.summary = name + " rejected (fault)";
    } else {
        accepted = true;
        accepted_.append(data);
        ++expected_;
        event.summary = name + " ok";
    }

    std::string verdict(accepted ? kBlockAccepted : kBlockRejected);
    // Only the bytes sent change; accepted_ and expected_ already hold the real verdict.
    if (number == faults_.reply_verbatim_block && faults_.block_reply_verbatim) {
        verdict = *faults_.block_reply_verbatim;
        event.summary += ", garbage reply";
    }
    notify(event);
    reply(masked(verdict));
}

// An incomplete update leaves flash_ and version_ as they were and restarts into update mode,
// where reset_session discards the partial blocks.
void Meter::finish_update() {
    const bool complete = expected_ == kBlockCount;
    if (complete) {
        flash_ = accepted_;
        version_ = identity_.new_version;
    }
    begin_restart(complete ? Mode::normal : Mode::update, RestartReason::leave_update,
                  faults_.hang_after_leave);
}

// generation_ is bumped before the completion is scheduled, so replies pending from the old
// session do nothing while the completion runs under the new generation. A hanging restart
// schedules nothing and leaves restarting_ true until power_cycle.
void Meter::begin_restart(Mode target, RestartReason reason, bool hangs) {
    ++generation_;
    restarting_ = true;
    mode_ = target;
    reset_session();
    notify({.kind = MeterEvent::Kind::restart_begun,
            .summary = std::string("restarting into ") +
                       (target == Mode::update ? "update mode" : "normal mode") +
                       (hangs ? ", hangs until a power cycle (fault)" : ""),
            .reason = reason});
    if (hangs) return;
    schedule(faults_.restart_seconds, [this, reason] {
        restarting_ = false;
        notify({.kind = MeterEvent::Kind::restart_done,
                .summary = mode_ == Mode::update ? "update mode at 19200 baud, expecting block 0"
                                                 : "normal mode at 9600 baud, version " + version_,
                .reason = reason});
    });
}

void Meter::reset_session() {
    line_.clear();
    line_overlong_ = false;
    frame_.clear();
    expected_ = 0;
    accepted_.clear();
    silent_ = false;
}

void Meter::reply(std::string wire_bytes) {
    // Each reply waits reply_delay and is lost if a restart or power cycle comes first.
    schedule(faults_.reply_delay,
             [this, wire_bytes = std::move(wire_bytes)] { link_.send(wire_bytes, baud()); });
}

void Meter::schedule(double seconds, std::function<void()> action) {
    // The weak_ptr to alive_ expires once the meter is destroyed, so a late action leaves the
    // meter untouched. The generation captured now must still match when the action runs.
    link_.after(seconds, [this, alive = std::weak_ptr<int>(alive_), generation = generation_,
                          action = std::move(action)] {
        if (alive.expired() || generation != generation_) return;
        action();
    });
}

void Meter::notify(const MeterEvent& event) const {
    if (observer_) observer_(event);
}

}  // namespace r462xe::sim
