/*
 * Runs a meter model in real time against a host's serial line. Bytes read from the host, bytes
 * the meter sends, and timed actions wait in three queues. run polls the line and a signal
 * descriptor until the earliest of them is due, and run_due handles them in time order. With
 * pacing, each byte is spaced by byte_seconds of its baud after the previous one. When the line
 * does not pace itself, the host's speed is sampled every kWatchSeconds to notice opens, closes
 * and speed changes. Runs of lost or unheard bytes are counted and logged as one line each, to
 * standard error with seconds since the start.
 */
#include "sim/tool/realtime_meter.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "text/c_quote.h"

namespace r462xe::sim {

namespace {

// How often the tool looks whether the host has closed its port, when nothing else happens.
constexpr double kWatchSeconds = 0.1;
// Texts longer than this are logged by their size alone.
constexpr std::size_t kMaxLoggedText = 80;

// For example, a 100-byte text logs as "100 bytes of text".
std::string quoted(const std::string& bytes) {
    if (bytes.size() > kMaxLoggedText) return std::to_string(bytes.size()) + " bytes of text";
    return c_quote(bytes);
}

// Gives "1 byte @9600" or "3 bytes @9600".
std::string bytes_at(std::size_t count, int baud) {
    return std::to_string(count) + (count == 1 ? " byte @" : " bytes @") + std::to_string(baud);
}

}  // namespace

RealtimeMeter::RealtimeMeter(HostLine& line, const ToolOptions& options,
                             std::optional<std::string> image, std::optional<Recording> replay)
    : line_(line),
      image_(std::move(image)),
      pacing_(options.pacing && !line.paces_itself()),
      meter_(*this, options.identity, options.faults) {
    meter_.set_observer([this](const MeterEvent& event) { on_event(event); });
    if (replay) {
        replay_ = std::make_unique<ReplayMeter>(*this, std::move(*replay));
        // Said on standard output too, where a test or the user reads the tool's results.
        replay_->on_divergence([this](const Divergence& divergence) {
            log("replay diverged: " + divergence.describe());
            std::printf("replay diverged: %s\n", divergence.describe().c_str());
            std::fflush(stdout);
        });
        log("playing a recording");
    }
    // The line learns the meter's starting speed before any byte flows.
    line_.meter_baud_changed(meter_.baud());
    log(std::string("meter ") + (meter_.in_update_mode() ? "in update mode" : "in normal mode") +
        " at " + std::to_string(meter_.baud()) + " baud on " + line_.path() +
        (pacing_ ? "" : ", no pacing"));
}

double RealtimeMeter::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void RealtimeMeter::after(double seconds, std::function<void()> action) {
    // Actions are kept by absolute time since start_, and run_due runs them once due.
    actions_.add(now() + seconds, std::move(action));
}

void RealtimeMeter::send(const std::string& bytes, int baud) {
    log("meter->host " + bytes_at(bytes.size(), baud) + ": " +
        (meter_.in_update_mode() ? quoted(masked(bytes)) + " (masked)" : quoted(bytes)));
    const double sent_at = now();
    for (char c : bytes) {
        LineByte out{sent_at, static_cast<std::uint8_t>(c), baud};
        if (!pacing_) {
            transmit(out);
            continue;
        }
        // Each byte leaves one byte time after the later of the line's last byte and the send
        // time. Sent at 1.5 with the line busy until 2.0, three bytes of time d leave at 2.0+d,
        // 2.0+2d and 2.0+3d.
        out.at = std::max(outgoing_free_at_, sent_at) + byte_seconds(baud);
        outgoing_free_at_ = out.at;
        outgoing_.push_back(out);
    }
    // Unpaced bytes go out at once, so their losses are logged once per send.
    if (!pacing_) log_lost();
}

void RealtimeMeter::unplug() {
    unplugged_ = true;
    line_.close();
    log("cable pulled: " + line_.path() + " closed");
}

int RealtimeMeter::run(int signal_fd, int power_cycle_signal) {
    for (;;) {
        run_due();
        // An action that unplugs the cable ends the run with status 0.
        if (unplugged_) return 0;

        const double wait = next_due() - now();
        const int timeout_ms =
            wait <= 0 ? 0 : static_cast<int>(std::min(std::ceil(wait * 1000), 60'000.0));
        pollfd fds[] = {{line_.fd(), POLLIN, 0}, {signal_fd, POLLIN, 0}};
        if (poll(fds, 2, timeout_ms) < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "poll");
        }
        if (fds[1].revents & POLLIN) {
            signalfd_siginfo info{};
            // A short or failed read of the signal is ignored.
            if (read(signal_fd, &info, sizeof info) == sizeof info) {
                const int signal = static_cast<int>(info.ssi_signo);
                // The power-cycle signal restarts the meter and keeps running; any other signal
                // ends the run with 0.
                if (signal == power_cycle_signal) {
                    meter_.power_cycle();
                } else {
                    log(std::string("ending on SIG") + sigabbrev_np(signal));
                    return 0;
                }
            }
        }
        // Data is read before a hangup is looked at, so bytes still readable are taken first. A
        // line that is gone ends with 1.
        if (fds[0].revents & POLLIN) {
            read_host();
        } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            log("line " + line_.path() + " gone");
            return 1;
        }
    }
}

void RealtimeMeter::read_host() {
    char buffer[4096];
    const ssize_t count = read(line_.fd(), buffer, sizeof buffer);
    if (count < 0) {
        // Nothing was read; the next poll tries again.
        if (errno == EAGAIN || errno == EINTR) return;
        throw std::system_error(errno, std::generic_category(), "read " + line_.path());
    }
    // The host set its speed before writing these; read it now, while they are fresh.
    const int host_baud = line_.host_baud();
    // A speed change is noticed at once instead of at the next watch.
    if (!line_.paces_itself() && host_baud != last_host_baud_) watch_host();
    const double arrived = now();
    for (ssize_t i = 0; i < count; ++i) {
        LineByte in{arrived, static_cast<std::uint8_t>(buffer[i]), host_baud};
        // Without a known host speed the bytes keep their arrival time.
        if (pacing_ && host_baud > 0) {
            in.at = std::max(incoming_free_at_, arrived) + byte_seconds(host_baud);
            incoming_free_at_ = in.at;
        }
        incoming_.push_back(in);
    }
}

double RealtimeMeter::next_due() const {
    // A self-pacing line is never watched, so only the queues bound the wait.
    double due = line_.paces_itself() ? std::numeric_limits<double>::infinity() : next_watch_at_;
    if (const auto action_at = actions_.next_time()) due = std::min(due, *action_at);
    if (!incoming_.empty()) due = std::min(due, incoming_.front().at);
    if (!outgoing_.empty()) due = std::min(due, outgoing_.front().at);
    return due;
}

// Whatever is due, in time order across the three queues.
void RealtimeMeter::run_due() {
    for (;;) {
        if (unplugged_) return;
        const double time = now();
        const double action_at =
            actions_.next_time().value_or(std::numeric_limits<double>::infinity());
        const double in_at =
            incoming_.empty() ? std::numeric_limits<double>::infinity() : incoming_.front().at;
        const double out_at =
            outgoing_.empty() ? std::numeric_limits<double>::infinity() : outgoing_.front().at;
        // On equal times input goes first, then output, then the action, as tested below.
        const double first = std::min({action_at, in_at, out_at});
        if (first > time) break;
        if (first == in_at) {
            const LineByte in = incoming_.front();
            incoming_.pop_front();
            deliver(in);
            // A drained queue ends the current run of unheard bytes, giving one log line for each
            // burst.
            if (incoming_.empty()) log_unheard();
        } else if (first == out_at) {
            const LineByte out = outgoing_.front();
            outgoing_.pop_front();
            transmit(out);
            if (outgoing_.empty()) log_lost();
        } else {
            // Reached only when the action is the earliest item and due.
            actions_.take_due(time)->action();
        }
    }
    // The host is watched at most every kWatchSeconds.
    if (!line_.paces_itself() && now() >= next_watch_at_) watch_host();
}

void RealtimeMeter::deliver(const LineByte& in) {
    // In replay the bytes go to the recording player, not to the meter model, and its end is
    // announced once.
    if (replay_) {
        replay_->receive(in.byte, in.baud);
        if (replay_->finished() && !replay_said_finished_) {
            replay_said_finished_ = true;
            log("replay: the host sent all the recording holds");
        }
        return;
    }
    // The byte's own time on the line: a meter process held up by a busy machine must not hear a
    // gap in a frame that crossed whole.
    const Reception reception = meter_.receive(in.byte, in.baud, in.at);
    if (reception == Reception::heard) {
        log_unheard();
        return;
    }
    // A run of unheard bytes shares one reason and one baud; when either changes, the run so far
    // is logged.
    if (unheard_ > 0 && (reception != unheard_why_ || in.baud != unheard_baud_)) log_unheard();
    ++unheard_;
    unheard_why_ = reception;
    unheard_baud_ = in.baud;
}

void RealtimeMeter::transmit(const LineByte& out) {
    if (unplugged_) return;
    const int host_baud = line_.host_baud();
    // A byte sent at a speed the host is not at is counted lost.
    if (host_baud != out.baud) {
        // Nobody listens at this speed: the byte is lost, and must not wait for the next opener.
        if (host_baud == kNoHostBaud) line_.drop_unread();
        ++lost_;
        lost_host_baud_ = host_baud;
        return;
    }
    // A failed write counts as lost too.
    if (write(line_.fd(), &out.byte, 1) != 1) {
        ++lost_;
        lost_host_baud_ = host_baud;
    }
}

void RealtimeMeter::watch_host() {
    // The next watch is set whatever this one finds.
    next_watch_at_ = now() + kWatchSeconds;
    const int host_baud = line_.host_baud();
    if (host_baud == last_host_baud_) return;
    if (host_baud == kNoHostBaud) {
        line_.drop_unread();
        log("host closed " + line_.path());
    } else if (last_host_baud_ == kNoHostBaud) {
        log("host opened " + line_.path() + " at " + std::to_string(host_baud) + " baud");
    } else {
        log("host changed speed to " + std::to_string(host_baud) + " baud");
    }
    last_host_baud_ = host_baud;
}

void RealtimeMeter::log_unheard() {
    if (unheard_ == 0) return;
    log("host->meter " + bytes_at(unheard_, unheard_baud_) +
        (unheard_why_ == Reception::deaf
             ? " unheard: meter restarting"
             : " garbled: meter at " + std::to_string(meter_.baud()) + " baud"));
    unheard_ = 0;
}

void RealtimeMeter::log_lost() {
    if (lost_ == 0) return;
    log("meter->host " + std::to_string(lost_) + " bytes lost: " +
        (lost_host_baud_ == kNoHostBaud ? std::string("host port closed")
                                        : "host at " + std::to_string(lost_host_baud_) + " baud"));
    lost_ = 0;
}

void RealtimeMeter::on_event(const MeterEvent& event) {
    using Kind = MeterEvent::Kind;
    const std::string request = "host->meter " + bytes_at(event.text.size(), event.baud) + ": ";
    switch (event.kind) {
        case Kind::line:
            log(request + quoted(event.text));
            break;
        case Kind::command:
            log(request + quoted(event.text) + " (masked): " + event.summary);
            break;
        case Kind::block:
            log(request + event.summary);
            break;
        case Kind::partial_dropped:
            log("meter dropped a partial frame of " + bytes_at(event.text.size(), event.baud) +
                " (" + event.summary + ")");
            break;
        case Kind::restart_begun:
            log("meter " + event.summary);
            // A restart or power cycle can change the meter's speed, and the line is told the new
            // one.
            line_.meter_baud_changed(meter_.baud());
            break;
        case Kind::power_cycled:
            log("power cycled: " + event.summary);
            line_.meter_baud_changed(meter_.baud());
            break;
        case Kind::unplugged:
            break;
        case Kind::restart_done:
            log("meter restarted: " + event.summary);
            // The flash is checked against the image only when an update mode is left, and the
            // result goes to standard output for the caller.
            if (image_ && event.reason == RestartReason::leave_update) {
                std::printf("%s\n", meter_.flash_equals(*image_) ? "flash matches image"
                                                                 : "flash differs from image");
                std::fflush(stdout);
            }
            break;
    }
}

void RealtimeMeter::log(const std::string& text) const {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::fprintf(stderr, "%.3f %s\n", seconds, text.c_str());
}

}  // namespace r462xe::sim
