// A port that another program holds when the search probes it gets a second look once the other
// ports gave no meter: a hold that ends while the search goes on does not leave an unattended
// bench without its meter. A meter found elsewhere ends the search as before.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rig/window_rig.h"

namespace r462xe {
namespace {

using ::testing::StartsWith;

constexpr double kNever = -1;

struct HeldCase {
    const char* name;
    std::function<void(sim::World&)> setup;  // port 3 is held besides
    double released_after;                   // seconds after the search began; kNever
    std::string bar_when_released;           // what the search was doing then
    std::vector<std::string> items;
    int index;
    std::string serial_label;
    int port_no;
    bool upload_enabled;
};

const std::vector<HeldCase>& held_cases() {
    static const std::vector<HeldCase> cases = {
        {.name = "meter on 3, let go while the ports above are probed",
         .setup = [](sim::World& w) { w.add_meter(3); },
         .released_after = 1.0,
         .bar_when_released = "Opening COM5",
         .items = {"COM3  :SN55250001"},
         .index = 0,
         .serial_label = "SN55250001",
         .port_no = 3,
         .upload_enabled = true},
        {.name = "meter on 3, let go while port 1 is asked",
         .setup =
             [](sim::World& w) {
                 w.add_port(1);
                 w.add_meter(3);
             },
         .released_after = 6.0,
         .bar_when_released = "Searching COM1",
         .items = {"COM1", "COM3  :SN55250001"},
         .index = 1,
         .serial_label = "SN55250001",
         .port_no = 3,
         .upload_enabled = true},
        {.name = "meter on 3, held throughout",
         .setup = [](sim::World& w) { w.add_meter(3); },
         .released_after = kNever,
         .bar_when_released = "",
         .items = {},
         .index = -1,
         .serial_label = "",
         .port_no = 17,
         .upload_enabled = false},
        // The meter on 7 ends the search: port 3 is not looked at again.
        {.name = "meters on 3 and 7, 3 let go while the ports above are probed",
         .setup =
             [](sim::World& w) {
                 w.add_meter(3);
                 w.add_meter(7, {.serial = "SN55250007"});
             },
         .released_after = 1.0,
         .bar_when_released = "Opening COM5",
         .items = {"COM7  :SN55250007"},
         .index = 0,
         .serial_label = "SN55250007",
         .port_no = 7,
         .upload_enabled = true},
    };
    return cases;
}

// Holds port 3 and lets it go `c.released_after` seconds from now; `*bar` gets what the bar said
// at that moment, and `*held_then` whether the search had found the port held by then.
void hold_port_3(testing::WindowRig& rig, const HeldCase& c, std::string* bar, bool* held_then) {
    rig.world.port.hold_port(3);
    if (c.released_after == kNever) return;
    rig.world.scheduler.after(c.released_after, [&rig, bar, held_then] {
        *bar = rig.form.ProgressBar1.text();
        *held_then = rig.form.port_findings[3].kind == PortFindingKind::Held;
        rig.world.port.release_port(3);
    });
}

void expect_result(const testing::WindowRig& rig, const HeldCase& c, const std::string& bar,
                   bool held_then) {
    if (c.released_after != kNever) {
        EXPECT_THAT(bar, StartsWith(c.bar_when_released));
        EXPECT_TRUE(held_then) << "let go before the search found port 3 held";
    }
    EXPECT_EQ(rig.form.COM1.items(), c.items);
    EXPECT_EQ(rig.form.COM1.list_index(), c.index);
    EXPECT_EQ(rig.form.Label5.caption(), c.serial_label);
    EXPECT_EQ(rig.form.port_no, c.port_no);
    EXPECT_EQ(rig.form.Command2.enabled(), c.upload_enabled);
}

TEST(HeldPort, StartUpLooksAgainAtAHeldPortWhenNoOtherGaveAMeter) {
    for (const auto& c : held_cases()) {
        SCOPED_TRACE(c.name);
        testing::WindowRig rig;
        c.setup(rig.world);
        std::string bar;
        bool held_then = false;
        hold_port_3(rig, c, &bar, &held_then);
        rig.load();
        expect_result(rig, c, bar, held_then);
    }
}

TEST(HeldPort, AutoSearchLooksAgainAtAHeldPortWhenNoOtherGaveAMeter) {
    for (const auto& c : held_cases()) {
        SCOPED_TRACE(c.name);
        testing::WindowRig rig;
        c.setup(rig.world);
        rig.load();
        std::string bar;
        bool held_then = false;
        hold_port_3(rig, c, &bar, &held_then);
        rig.handle([&] { rig.form.Command1_Click(); });
        expect_result(rig, c, bar, held_then);
        EXPECT_EQ(rig.world.messages.shown.size(), c.upload_enabled ? 0u : 1u);
    }
}

// The second look says on the bar which port it opens and asks, among the ports held; the meter
// on 3 ends it before port 9, still held, is tried again.
TEST(HeldPort, TheBarTellsTheSecondLook) {
    testing::WindowRig rig;
    rig.world.add_meter(3);
    rig.world.add_held_port(9);
    rig.world.port.hold_port(3);
    rig.world.scheduler.after(1.0, [&] { rig.world.port.release_port(3); });
    rig.load();
    std::vector<std::string> expected;
    for (int port = 1; port <= 16; ++port) {
        expected.push_back("ProgressBar1.text \"Opening COM" + std::to_string(port) + " - " +
                           std::to_string(port) + " of 16 ports\"");
    }
    expected.push_back("ProgressBar1.text \"\"");
    expected.push_back("ProgressBar1.text \"Opening COM3 - 1 of 2 ports\"");
    expected.push_back("ProgressBar1.text \"Searching COM3 - 1 of 2 ports\"");
    expected.push_back("ProgressBar1.text \"\"");
    EXPECT_EQ(rig.changes_of("ProgressBar1.text"), expected);
    EXPECT_EQ(rig.form.Label5.caption(), "SN55250001");
}

}  // namespace
}  // namespace r462xe
