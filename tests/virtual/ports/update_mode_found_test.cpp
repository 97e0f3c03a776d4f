// A meter found in its update mode: "Upload Firmware" stays grey until the user picks its entry,
// so the bar says what to do, from the start-up and from "Auto Search COM Port"; the pick clears
// it.
#include <gtest/gtest.h>

#include "rig/meter_faults.h"
#include "rig/window_rig.h"

namespace r462xe {
namespace {

constexpr const char* kOnCom3 =
    "The meter on COM3 is in its update mode: choose its entry and press \"Upload Firmware\"";

struct FoundCase {
    const char* name;
    bool update_mode;
    const char* after_search;
};

TEST(UpdateModeFound, TheBarSaysWhatToDoUntilTheEntryIsPicked) {
    const FoundCase cases[] = {
        {"meter in its update mode", true, kOnCom3},
        {"meter that answers", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::WindowRig rig;
        rig.world.add_port(1);
        rig.world.add_meter(3, {}, c.update_mode ? testing::in_update_mode() : sim::MeterFaults{});
        rig.load();
        EXPECT_EQ(rig.form.ProgressBar1.text(), c.after_search);

        rig.handle([&] { rig.form.Command1_Click(); });
        EXPECT_EQ(rig.form.ProgressBar1.text(), c.after_search);
        EXPECT_TRUE(rig.world.messages.shown.empty());

        ASSERT_EQ(rig.form.COM1.items().at(1),
                  c.update_mode ? "COM3  :Updating" : "COM3  :SN55250001");
        rig.handle([&] { rig.form.COM1.user_pick(1); });
        EXPECT_EQ(rig.form.ProgressBar1.text(), "");
        EXPECT_TRUE(rig.form.Command2.enabled());
    }
}

}  // namespace
}  // namespace r462xe
