// The runner's exit status says how the run ended, so that a script on a bench knows what to do
// next: each way of ending in virtual time against the virtual meter, with the status written
// out as the runner's users read it in its --help.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "runner/run_end.h"
#include "runner/runner_rig.h"

namespace r462xe {
namespace {

using testing::RunnerRig;

// The COM number that every meter in these cases is put on.
constexpr int kMeterPort = 3;
// The image's file name as a SHA256SUMS line lists it; a line pairing it with another digest makes
// the runner refuse the image.
const std::string kName = "R462XE_V307_20200521.QF";
// The simulated system hashes every image to this.
const std::string kDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
// A digest that differs from kDigest, given or listed wherever a mismatch is wanted.
const std::string kOther = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// Default identity and faults give a meter that the default image updates, as the "updated" case
// shows.
void meter(RunnerRig& rig, sim::MeterIdentity identity = {}, sim::MeterFaults faults = {}) {
    rig.world.add_meter(kMeterPort, std::move(identity), std::move(faults));
}

// A meter of the default identity with the faults `set` gives it.
void faulty_meter(RunnerRig& rig, const std::function<void(sim::MeterFaults&)>& set) {
    // Starts from the default faults, so a case sets only the fields it tests.
    sim::MeterFaults faults;
    set(faults);
    meter(rig, {}, faults);
}

struct StatusCase {
    const char* name;
    std::vector<std::string> arguments;
    std::function<void(RunnerRig&)> world;
    int status;
    // The image the rig is given; nullptr means no image at all (status 5), and a case that names
    // none gets the rig's default one.
    const std::string* image = &RunnerRig::default_image();
};

TEST(RunnerStatus, SaysHowTheRunEnded) {
    // One byte less than 61440, which the runner does not take as an image: status 5.
    const std::string short_image(61439, 'x');
    const std::vector<StatusCase> cases = {
        {"updated", {"--upload"}, [](RunnerRig& rig) { meter(rig); }, 0},
        {"updated at the second press",
         {"--upload"},
         [](RunnerRig& rig) { faulty_meter(rig, [](auto& f) { f.miss_enter_first = 1; }); },
         0},
        {"no update asked for", {}, [](RunnerRig& rig) { meter(rig); }, 1},
        {"a meter in its update mode, not offered for an update",
         {"--upload"},
         [](RunnerRig& rig) { faulty_meter(rig, [](auto& f) { f.start_in_update_mode = true; }); },
         1},
        {"bad arguments", {"--presses", "0"}, [](RunnerRig& rig) { meter(rig); }, 2},
        {"no port at all", {"--upload"}, [](RunnerRig&) {}, 3},
        {"ports without a meter",
         {"--upload"},
         [](RunnerRig& rig) {
             // Ports that exist but on which nothing answers end as no port at all does: status 3.
             rig.world.add_port(1);
             rig.world.add_port(kMeterPort);
         },
         3},
        {"no meter, no update asked for", {}, [](RunnerRig& rig) { rig.world.add_port(1); }, 3},
        {"a meter of another maker",
         {"--upload"},
         [](RunnerRig& rig) { meter(rig, {.maker = "Othermaker"}); },
         3},
        {"a serial number below the model's threshold",
         {"--upload"},
         [](RunnerRig& rig) { meter(rig, {.model = "R4622E", .serial = "SN55240000"}); },
         4},
        {"another model", {"--upload"}, [](RunnerRig& rig) { meter(rig, {.model = "R4624E"}); }, 4},
        {"no image", {"--upload"}, [](RunnerRig& rig) { meter(rig); }, 5, nullptr},
        {"an image one byte short",
         {"--upload"},
         [](RunnerRig& rig) { meter(rig); },
         5,
         &short_image},
        {"another digest given",
         {"--upload", "--expect-sha256", kOther},
         [](RunnerRig& rig) { meter(rig); },
         5},
        {"the digest given",
         {"--upload", "--expect-sha256", kDigest},
         [](RunnerRig& rig) { meter(rig); },
         0},
        {"another digest listed beside the image",
         {"--upload"},
         [](RunnerRig& rig) {
             meter(rig);
             // A SHA256SUMS beside the image that lists another digest for it refuses the image
             // even without --expect-sha256.
             std::ofstream(std::filesystem::path(rig.folder) / "SHA256SUMS")
                 << kOther << "  " << kName << "\n";
         },
         5},
        {"every press fails",
         {"--upload"},
         [](RunnerRig& rig) { faulty_meter(rig, [](auto& f) { f.miss_enter_first = 3; }); },
         6},
        {"every block rejected",
         {"--upload", "--presses", "1"},
         [](RunnerRig& rig) {
             // Block 5 is rejected on every try, so the one press allowed cannot finish the
             // update: status 6.
             faulty_meter(rig, [](auto& f) {
                 f.reject_block = 5;
                 f.reject_always = true;
             });
         },
         6},
        {"a meter that goes silent",
         {"--upload", "--presses", "1"},
         [](RunnerRig& rig) { faulty_meter(rig, [](auto& f) { f.silent_from_block = 20; }); },
         6},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each case, with the image the case names, so no state carries over
        // between cases.
        RunnerRig rig(c.image);
        // Set before the case builds its world, so every image, the short one included, hashes to
        // kDigest.
        rig.world.history.digest = kDigest;
        c.world(rig);
        // On failure the transcript and standard error show how the run went.
        EXPECT_EQ(rig.run(c.arguments), c.status) << rig.transcript.str() << rig.err;
    }
}

// Refused before any port is opened, with both digests on standard error; no press, so the
// history holds nothing.
TEST(RunnerStatus, AnImageOfAnotherDigestIsRefusedBeforeAnyPort) {
    RunnerRig rig;
    rig.world.history.digest = kDigest;
    meter(rig);
    EXPECT_EQ(rig.run({"--upload", "--expect-sha256", kOther}), 5);
    // No port was ever opened: the digest was checked before the search for a meter.
    EXPECT_EQ(rig.world.port.opens(), 0);
    // No press was made, so the history has no record of an update.
    EXPECT_TRUE(rig.world.history.records().empty());
    ASSERT_FALSE(rig.world.error_log.lines.empty());
    // The first error line holds both digests, aligned as the runner writes them.
    const std::string& said = rig.world.error_log.lines.front().line;
    EXPECT_NE(said.find("Its SHA-256:   " + kDigest), std::string::npos) << said;
    EXPECT_NE(said.find("Expected:      " + kOther + " (--expect-sha256)"), std::string::npos)
        << said;
    const auto lines = rig.transcript_lines();
    EXPECT_TRUE(std::ranges::any_of(lines, [](const std::string& line) {
        return line.ends_with(" msgbox \"file error\" \" Firmware image file loading error!\"");
    })) << rig.transcript.str();
}

// Each way of ending has a status and a reason word of its own, for a script and a summary.
TEST(RunnerStatus, EachEndHasItsOwnStatusAndWord) {
    using runner::RunEnd;
    const std::vector<std::pair<RunEnd, std::string>> ends = {
        {RunEnd::Updated, "updated"},
        {RunEnd::NotUpdated, "not-updated"},
        {RunEnd::BadArguments, "bad-arguments"},
        {RunEnd::NoMeter, "no-meter"},
        {RunEnd::Ineligible, "ineligible"},
        {RunEnd::ImageProblem, "image"},
        {RunEnd::PowerCycle, "power-cycle"},
        {RunEnd::Signal, "signal"},
    };
    std::set<int> statuses;
    for (const auto& [end, word] : ends) {
        EXPECT_EQ(runner::reason_word(end), word);
        // Each end's status with signal number 2; a set drops repeats, so the size check below
        // fails if two ends share a status.
        statuses.insert(runner::exit_status(end, 2));
    }
    EXPECT_EQ(statuses.size(), ends.size());
    // 128 + 2, the status for Ctrl+C that the usage names.
    EXPECT_EQ(runner::exit_status(RunEnd::Signal, 2), 130);
    // 128 + 15.
    EXPECT_EQ(runner::exit_status(RunEnd::Signal, 15), 143);
}

}  // namespace
}  // namespace r462xe
