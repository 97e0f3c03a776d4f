#include "sim/sim_platform.h"

#include <cmath>
#include <stdexcept>

#include "front_end/nesting.h"

namespace r462xe::sim {

// Runs only what is due now and never moves time, unlike wait_for_events.
void SimEventLoop::do_events() {
    const Nesting nesting(dispatch_depth_);
    scheduler_.run_due();
}

void SimEventLoop::wait_for_events(double deadline) {
    const Nesting nesting(dispatch_depth_);
    dispatch(deadline);
}

void SimEventLoop::dispatch(double deadline) {
    // When anything due has run, it returns without moving time; time advances only when the loop
    // is idle.
    if (scheduler_.run_due()) return;
    // Nothing pending: time moves to the next event, or to the first microsecond whose reading
    // lies past the deadline.
    auto past_deadline = static_cast<Micros>(std::floor(deadline * 1e6));
    while (static_cast<double>(past_deadline) / 1e6 <= deadline) ++past_deadline;
    // For a deadline of 1.5, floor gives 1500000, which reads as 1.5 and so is not past it; the
    // loop stops at 1500001.
    scheduler_.advance_towards(past_deadline);
    scheduler_.run_due();
}

// Dispatches again and again until the clock reaches the target, so actions falling before it run
// as the clock passes them.
void SimEventLoop::run_until(double seconds) {
    while (now() < seconds) dispatch(seconds);
}

// Each change bumps generation_, so a tick scheduled before a disable and re-enable finds a stale
// generation and neither fires nor reschedules.
void SimTimer::set_enabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    ++generation_;
    if (enabled) schedule_tick();
}

void SimTimer::schedule_tick() {
    const unsigned generation = generation_;
    scheduler_.after(kTimer1IntervalSeconds, [this, generation] {
        if (!enabled_ || generation != generation_) return;
        ++ticks_;
        if (on_tick_) on_tick_();
        // The next tick is scheduled only if on_tick_ left the timer enabled and in the same
        // generation.
        if (enabled_ && generation == generation_) schedule_tick();
    });
}

void SimMessageBoxes::show(const std::string& text, const std::string& title, MsgIcon icon,
                           const std::string& details) {
    const Nesting on_screen(showing_);
    shown.push_back({events_.now(), text, title, icon, details});
    // A copy, so the callback's message stays valid even if shown grows during on_show.
    const ShownMessage message = shown.back();
    if (on_show) on_show(message);
    // The box's own loop, as a modal box runs one: not a dispatch of the window's procedures.
    events_.run_until(events_.now() + answer_after);
}

void SimWindowSystem::show_window() {
    if (refuse_show) throw std::runtime_error("the window cannot be shown");
    shown = true;
}

void SimWindowSystem::unload_window() {
    // A true answer from on_close_request counts as a refused close, and the window stays shown.
    if (on_close_request && on_close_request()) ++close_refusals;
}

void SimWindowSystem::end_program(int status) {
    ended = true;
    // When exit_status is set, it decides the status from 0 and the given status is ignored; the
    // throw unwinds the caller as the program's end.
    ended_with = exit_status ? exit_status(0) : status;
    throw ProgramEnded{};
}

void SimSleepInhibitor::hold(const std::string& why) {
    calls.push_back({events_.now(), true, why});
}

void SimSleepInhibitor::release() {
    calls.push_back({events_.now(), false, {}});
}

}  // namespace r462xe::sim
