// What every front end does alike: a handler's failure told on one line and the window left
// usable, the load's failure told to the caller, the sleep refusal said once, nesting counted
// back however a level is left, a label's caption on one line, each event wired to its procedure.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "front_end/form_events.h"
#include "front_end/handler_runner.h"
#include "front_end/label_line.h"
#include "front_end/nesting.h"
#include "front_end/sleep_refusal.h"
#include "rig/window_rig.h"
#include "serial/meter_exchange.h"

namespace r462xe {
namespace {

class KeptLines : public ErrorLog {
  public:
    void write_line(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

struct HandlerCase {
    const char* name;
    std::function<void()> body;
    std::vector<std::string> lines;
};

void PrintTo(const HandlerCase& c, std::ostream* out) {
    *out << c.name;
}

class HandlerRunner : public ::testing::TestWithParam<HandlerCase> {};

TEST_P(HandlerRunner, ToldOnOneLineAfterTheHandlersName) {
    KeptLines log;
    run_handler(log, "Command1_Click", GetParam().body);
    EXPECT_EQ(log.lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, HandlerRunner,
    ::testing::Values(
        HandlerCase{"Returns", [] {}, {}},
        HandlerCase{"ThrowsAnError",
                    [] { throw std::runtime_error("COM3: the device has gone"); },
                    {"Command1_Click: COM3: the device has gone"}},
        HandlerCase{"ThrowsSomethingElse", [] { throw 7; }, {"Command1_Click: unknown error"}}),
    [](const ::testing::TestParamInfo<HandlerCase>& info) { return info.param.name; });

TEST(LoadRun, FalseOnlyWhenAnErrorCameThrough) {
    KeptLines log;
    EXPECT_TRUE(run_load(log, [] {}));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(run_load(log, [] { throw std::runtime_error("no image"); }));
    EXPECT_EQ(log.lines, std::vector<std::string>{"Form_Load: no image"});
}

TEST(SleepRefusal, SaidOncePerRunWithTheFirstReason) {
    KeptLines log;
    SleepRefusalReport report(log);
    report.say("no system bus");
    report.say("access denied");
    EXPECT_EQ(log.lines, std::vector<std::string>{
                             "the computer may go to sleep during an update: no system bus"});
}

TEST(NestingCount, BackDownWhenALevelEndsByAnException) {
    int level = 0;
    try {
        const Nesting outer(level);
        const Nesting inner(level);
        EXPECT_EQ(level, 2);
        throw std::runtime_error("the program ends");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(level, 0);
}

TEST(LabelLine, TheCaptionOnOneLine) {
    const struct {
        std::string caption;
        std::string shown;
    } cases[] = {
        {"COM Port :", "COM Port :"},
        {"Do not switch the meter off!\r\n", "Do not switch the meter off!"},
        {"first\r\nsecond\r\n\r\n", "first\nsecond"},
        {"\r\n", ""},
        {"", ""},
        {"a\rb", "a\rb"},
    };
    for (const auto& c : cases) EXPECT_EQ(label_line(c.caption), c.shown) << c.caption;
}

// Each event that a front end wires reaches its own procedure of Form1, told apart by what only
// that procedure does here (no meter anywhere, no update running).
struct EventCase {
    const char* name;
    std::function<void(testing::WindowRig&, ErrorLog&)> raise;
    std::function<bool(const testing::WindowRig&)> reached;
};

void PrintTo(const EventCase& c, std::ostream* out) {
    *out << c.name;
}

class FormEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(FormEvents, ReachTheirProcedures) {
    testing::WindowRig rig;
    KeptLines log;
    rig.world.add_port(1);
    rig.form.COM1.add_item("COM1");
    // The rig's own wiring out of the way: only the front ends' is left.
    rig.form.COM1.set_on_click(nullptr);
    rig.form.MSComm1.set_OnComm(nullptr);
    rig.form.Timer1.set_enabled(true);
    wire_port_and_list(rig.form, log);
    rig.changes.clear();
    rig.handle([&] { GetParam().raise(rig, log); });
    EXPECT_TRUE(GetParam().reached(rig)) << ::testing::PrintToString(rig.message_titles());
    EXPECT_TRUE(log.lines.empty());
}

using Titles = std::vector<std::string>;

INSTANTIATE_TEST_SUITE_P(
    Wired, FormEvents,
    ::testing::Values(
        // The search: no meter on any port.
        EventCase{
            "Command1",
            [](testing::WindowRig& rig, ErrorLog&) { form_handlers(rig.form).command1_click(); },
            [](const testing::WindowRig& rig) {
                return rig.message_titles() == Titles{"Can't find the meter"};
            }},
        // The upload: the meter on the chosen port does not answer.
        EventCase{
            "Command2",
            [](testing::WindowRig& rig, ErrorLog&) { form_handlers(rig.form).command2_click(); },
            [](const testing::WindowRig& rig) {
                return rig.message_titles() == Titles{"NO Link"};
            }},
        // The close, with no update running: the program ends.
        EventCase{
            "CloseRequest",
            [](testing::WindowRig& rig, ErrorLog&) { form_handlers(rig.form).close_request(); },
            [](const testing::WindowRig& rig) { return rig.ended(); }},
        // The tick with no update running: Timer1 stops, nothing else changes.
        EventCase{"Timer1Tick",
                  [](testing::WindowRig& rig, ErrorLog& log) { timer1_tick(rig.form, log)(); },
                  [](const testing::WindowRig& rig) {
                      return !rig.form.Timer1.enabled() && rig.changes.empty() &&
                             rig.message_titles().empty();
                  }},
        // A pick in the list: the port is tried, the list held while it is.
        EventCase{"ListPick",
                  [](testing::WindowRig& rig, ErrorLog&) { rig.form.COM1.user_pick(0); },
                  [](const testing::WindowRig& rig) {
                      return rig.changes_of("COM1.enabled") ==
                             Titles{"COM1.enabled false", "COM1.enabled true"};
                  }},
        // A line error on the open port: the port is closed after the settling wait.
        EventCase{"OnComm",
                  [](testing::WindowRig& rig, ErrorLog&) {
                      rig.form.MSComm1.set_CommPort(1);
                      rig.form.MSComm1.set_PortOpen(true);
                      rig.world.port.post_event(kCommEventFrame);
                      rig.run_for(kErrorSettleSeconds + 0.1);
                  },
                  [](const testing::WindowRig& rig) { return !rig.form.MSComm1.PortOpen(); }}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return info.param.name; });

}  // namespace
}  // namespace r462xe
