// A meter identified earlier and gone since: the window must not offer "Upload Firmware" for it,
// and the update history must not name it for a press on another port.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rig/csv_fields.h"
#include "rig/messages.h"
#include "rig/upload_rig.h"

namespace r462xe {
namespace {

using testing::kMeterPort;
using testing::UploadRig;

constexpr int kSilentPort = 1;  // another device that answers nothing

// The technician's day: the meter on COM3 is updated, switched off, and a search follows.
struct GoneCase {
    const char* name;
    std::function<void(UploadRig&)> before_search;
};

class MeterGone : public ::testing::TestWithParam<GoneCase> {};

TEST_P(MeterGone, TheSearchOffersNoUploadAndSaysNoMeterWasFound) {
    UploadRig rig;
    rig.world.add_port(kSilentPort);
    rig.world.add_meter(kMeterPort);
    rig.load();
    GetParam().before_search(rig);
    rig.world.switch_off_meter(kMeterPort);
    rig.world.messages.shown.clear();
    rig.handle([&] { rig.form.Command1_Click(); });

    EXPECT_EQ(testing::titles_line(rig.world.messages.shown), "Can't find the meter");
    EXPECT_EQ(rig.form.COM1.text(), "COM1");
    EXPECT_EQ(rig.form.Label4.caption(), "");
    EXPECT_EQ(rig.form.Label5.caption(), "");
    EXPECT_EQ(rig.form.Label7.caption(), "");
    EXPECT_FALSE(rig.form.Command2.enabled());
    EXPECT_TRUE(rig.form.Command1.enabled());
    EXPECT_TRUE(rig.form.COM1.enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Days, MeterGone,
    ::testing::Values(GoneCase{.name = "SwitchedOffAfterItsStartUpIdentification",
                               .before_search = [](UploadRig&) {}},
                      GoneCase{.name = "SwitchedOffAfterItsUpdate",
                               .before_search =
                                   [](UploadRig& rig) {
                                       rig.press_upload();
                                       rig.run_for(200);
                                       ASSERT_EQ(testing::titles_line(rig.messages_since_press()),
                                                 testing::kSuccessTitle);
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// An identity left in the shared state from the meter on COM3, while the press goes to COM1
// where nothing answers: the record names the port and no meter.
TEST(MeterGoneRecord, APressOnAPortWithoutAMeterNamesNoMeter) {
    UploadRig rig;
    rig.world.add_port(kSilentPort);
    rig.world.add_meter(kMeterPort);
    rig.load();
    const std::string model = rig.form.idn_model;
    const std::string serial = rig.form.idn_serial;
    const std::string version = rig.form.idn_version;
    ASSERT_EQ(serial, "SN55250001");
    rig.handle([&] { rig.form.COM1.user_pick(0); });  // COM1, where nothing answers
    ASSERT_EQ(rig.form.MSComm1.CommPort(), kSilentPort);
    ASSERT_TRUE(rig.form.port_ok);
    rig.form.idn_model = model;
    rig.form.idn_serial = serial;
    rig.form.idn_version = version;

    rig.handle([&] { rig.form.Command2_Click(); });
    rig.run_for(200);

    ASSERT_EQ(rig.world.history.records().size(), 1u);
    const auto fields = testing::csv_fields(rig.world.history.records()[0]);
    ASSERT_EQ(fields.size(), static_cast<std::size_t>(testing::kHistoryColumns));
    EXPECT_EQ(fields[testing::kPort], "COM1");
    EXPECT_EQ(fields[testing::kModel], "");
    EXPECT_EQ(fields[testing::kSerial], "");
    EXPECT_EQ(fields[testing::kVersionBefore], "");
    EXPECT_EQ(fields[testing::kOutcome], "power cycle asked");
}

}  // namespace
}  // namespace r462xe
