// Which identified meters may be updated, and what the user is told about the others.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "identify/eligibility_rule.h"
#include "identify/serial_value.h"
#include "rig/messages.h"
#include "rig/window_rig.h"
#include "text/c_quote.h"

namespace r462xe {
namespace {

using testing::kIncompatibleText;
using testing::kIncompatibleTitle;

// serial_value skips the first two characters, whatever they are. It drops blanks, tabs and line
// ends, and reads the number that follows up to the first character that cannot continue it. With
// no number there, or fewer than three characters, it gives 0. So "5555200001" loses its leading
// "55" and reads as 55200001, while "SNA55200001" gives 0 because "A" starts the rest.
TEST(Eligibility, SerialValueSkipsTwoCharactersAndBlanks) {
    const std::vector<std::pair<std::string, double>> cases = {
        {"SN55200001", 55200001},
        {"AB55200001", 55200001},
        {"SN55 200 001", 55200001},
        {"SN 55200001", 55200001},
        {"SN55\t200\n001", 55200001},
        {"SN55200001X9", 55200001},
        {"SN552.5", 552.5},
        {"SN-7", -7},
        {"5555200001", 55200001},
        {"SNA55200001", 0},
        {"SN", 0},
        {"S", 0},
        {"", 0},
    };
    for (const auto& [sn, value] : cases) {
        SCOPED_TRACE(c_quote(sn));
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so fractional values such as
        // 552.5 compare as parsed.
        EXPECT_DOUBLE_EQ(serial_value(sn), value);
    }
}

// One model and serial with the verdict expected; the same table serves both the pure rule and the
// window's check below.
struct EligibleCase {
    std::string model;
    std::string sn;
    bool eligible;
};

// Thresholds, strictly greater: R4621E 55,200,000; R4622E 55,240,000; R4623E 55,220,000.
const std::vector<EligibleCase>& eligibility_cases() {
    // Built once and returned by reference; the message test copies it before adding cases. A
    // model must match one of the three names exactly, in case and with no blanks. A serial
    // without its two leading letters loses two digits: "99999999" reads as 999999, below every
    // threshold. "SN55230000" passes for R4623E (above 55,220,000) yet fails for R4622E (not above
    // 55,240,000).
    static const std::vector<EligibleCase> cases = {
        {"R4621E", "SN55200001", true},   {"R4621E", "SN55200000", false},
        {"R4621E", "SN55200000.5", true}, {"R4622E", "SN55240001", true},
        {"R4622E", "SN55240000", false},  {"R4622E", "SN55230000", false},
        {"R4623E", "SN55230000", true},   {"R4623E", "SN55220001", true},
        {"R4623E", "SN55220000", false},  {"R4621E", "SN55 200 001", true},
        {"R4621E", "SN99999999", true},   {"R4624E", "SN99999999", false},
        {"R462E", "SN99999999", false},   {"r4621E", "SN99999999", false},
        {"R4621e", "SN99999999", false},  {" R4621E", "SN99999999", false},
        {"R4621E ", "SN99999999", false}, {"R4621E", "SNA99999999", false},
        {"R4621E", "S", false},           {"R4621E", "SN", false},
        {"R4621E", "99999999", false},
    };
    return cases;
}

TEST(Eligibility, ModelAndSerialAgainstThresholds) {
    for (const auto& c : eligibility_cases()) {
        SCOPED_TRACE(c_quote(c.model) + " " + c_quote(c.sn));
        EXPECT_EQ(model_and_serial_eligible(c.model, c.sn), c.eligible);
    }
}

// The window's isFWUpdateSupported gives the same verdict. On refusal it shows one exclamation
// message, except when the model or the serial is empty. In no case does it change a control.
TEST(Eligibility, RefusalIsToldInAMessageAndEmptyArgumentsAreNot) {
    auto cases = eligibility_cases();
    cases.push_back({"", "SN99999999", false});
    cases.push_back({"R4621E", "", false});
    cases.push_back({"", "", false});
    for (const auto& c : cases) {
        SCOPED_TRACE(c_quote(c.model) + " " + c_quote(c.sn));
        testing::WindowRig rig;
        // Seeded with the opposite of the expected verdict, so a call that never assigns it fails
        // the check.
        bool result = !c.eligible;
        rig.handle([&] { result = rig.form.isFWUpdateSupported(c.model, c.sn); });
        EXPECT_EQ(result, c.eligible);
        const bool told = !c.eligible && !c.model.empty() && !c.sn.empty();
        if (told) {
            ASSERT_EQ(rig.world.messages.shown.size(), 1u);
            const auto& message = rig.world.messages.shown[0];
            EXPECT_EQ(message.text, kIncompatibleText);
            EXPECT_EQ(message.title, kIncompatibleTitle);
            EXPECT_EQ(message.icon, MsgIcon::Exclamation);
        } else {
            EXPECT_TRUE(rig.world.messages.shown.empty());
        }
        EXPECT_TRUE(rig.changes.empty());
    }
}

struct StartUpEligibilityCase {
    std::string model;
    std::string serial;
    bool upload_enabled;
};

TEST(Eligibility, StartUpEnablesUploadOnlyForAnEligibleMeter) {
    // "SNX5520000" reads as 0 after its first two characters and so is refused like an unknown
    // model.
    const std::vector<StartUpEligibilityCase> cases = {
        {"R4621E", "SN55200001", true},  {"R4621E", "SN55200000", false},
        {"R4622E", "SN55240001", true},  {"R4622E", "SN55230000", false},
        {"R4623E", "SN55230000", true},  {"R4623E", "SN55220000", false},
        {"R4625E", "SN99999999", false}, {"R4621E", "SNX5520000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model + " " + c.serial);
        testing::WindowRig rig;
        // With the meter on port 2, load finds it during start-up and puts its model and serial in
        // Label7 and Label5.
        rig.world.add_meter(2, {.model = c.model, .serial = c.serial});
        // The message comes after the list and the search button are handed back.
        std::vector<bool> enabled_when_told;
        // Records whether COM1, Command1 and Command2 are enabled at the moment the refusal is
        // shown. The expected {true, true, false} means the list and the search button are enabled
        // again while upload stays off.
        rig.world.messages.on_show = [&](const sim::ShownMessage&) {
            enabled_when_told = {rig.form.COM1.enabled(), rig.form.Command1.enabled(),
                                 rig.form.Command2.enabled()};
        };
        rig.load();
        EXPECT_EQ(rig.form.Label7.caption(), c.model);
        EXPECT_EQ(rig.form.Label5.caption(), c.serial);
        EXPECT_EQ(rig.form.Command2.enabled(), c.upload_enabled);
        if (c.upload_enabled) {
            EXPECT_TRUE(rig.world.messages.shown.empty());
            // Start-up disables Command2 first and enables it only after the meter passes; a
            // refused meter gets the disabling alone.
            EXPECT_THAT(rig.changes_of("Command2.enabled"),
                        ::testing::ElementsAre("Command2.enabled false", "Command2.enabled true"));
        } else {
            ASSERT_EQ(rig.world.messages.shown.size(), 1u);
            EXPECT_EQ(rig.world.messages.shown[0].text, kIncompatibleText);
            EXPECT_EQ(rig.world.messages.shown[0].title, kIncompatibleTitle);
            EXPECT_EQ(rig.world.messages.shown[0].icon, MsgIcon::Exclamation);
            EXPECT_EQ(enabled_when_told, (std::vector<bool>{true, true, false}));
            EXPECT_THAT(rig.changes_of("Command2.enabled"),
                        ::testing::ElementsAre("Command2.enabled false"));
        }
    }
}

// The meter's reply is bytes, one character each; the window's texts are UTF-8: a byte beyond
// ASCII shows as its character.
TEST(Eligibility, TheMetersBytesBeyondAsciiShowAsTheirCharacters) {
    testing::WindowRig rig;
    // No serial is given, so the simulated meter's own serial is the one checked in Label5.
    rig.world.add_meter(2, {.model = "R4622E", .version = "V3.05\xB5\xE9"});  // micro, e acute
    rig.load();
    // Each byte above 0x7F becomes its two-byte UTF-8 sequence, while the ASCII part is kept as it
    // is.
    EXPECT_EQ(rig.form.Label4.caption(), "V3.05\xC2\xB5\xC3\xA9");
    EXPECT_EQ(rig.form.Label5.caption(), "SN55250001");
}

}  // namespace
}  // namespace r462xe
