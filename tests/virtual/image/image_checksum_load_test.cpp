// Start-up refuses an image whose SHA-256 is not the one expected, given or listed beside it, with
// the file error and both digests in its details, before any port is looked at; without an
// expectation nothing changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "rig/window_rig.h"

namespace r462xe {
namespace {

// The simulated system hashes every image to kImageDigest.
const std::string kImageDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string kOther = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const std::string kName = "R462XE_V307_20200521.QF";

struct Case {
    const char* name;
    std::optional<std::string> given;   // as --expect-sha256 gives it
    std::optional<std::string> sums;    // SHA256SUMS beside the image; none: no such file
    std::string digest = kImageDigest;  // what the system hashes the image to
    // The two lines of the details with the digests; empty: the image is taken.
    std::string digests = {};
    bool sums_is_folder = false;
};

TEST(ImageChecksum, AnotherDigestRefusesTheImageBeforeAnyPort) {
    const std::string sums_line = "(SHA256SUMS)";  // stands for the list's path, filled in below
    const std::vector<Case> cases = {
        {"nothing expected", std::nullopt, std::nullopt},
        {"the given digest", kImageDigest, std::nullopt},
        {"the listed digest", std::nullopt, kImageDigest + "  " + kName + "\n"},
        {"both, each the image's", kImageDigest, kImageDigest + " *" + kName + "\n"},
        {"a list without the image", std::nullopt, kOther + "  other.bin\n"},
        {"an empty list", std::nullopt, ""},
        {"a folder for a list", std::nullopt, std::nullopt, kImageDigest, "", true},
        {"another given digest", kOther, std::nullopt, kImageDigest,
         "Its SHA-256:   " + kImageDigest + "\nExpected:      " + kOther + " (--expect-sha256)\n"},
        {"another listed digest", std::nullopt, kOther + "  " + kName + "\r\n", kImageDigest,
         "Its SHA-256:   " + kImageDigest + "\nExpected:      " + kOther + " " + sums_line + "\n"},
        {"the given one right, the listed one not", kImageDigest, kOther + "  " + kName + "\n",
         kImageDigest,
         "Its SHA-256:   " + kImageDigest + "\nExpected:      " + kOther + " " + sums_line + "\n"},
        {"an image the system cannot hash", kImageDigest, std::nullopt, "",
         "Its SHA-256:   cannot be computed\nExpected:      " + kImageDigest +
             " (--expect-sha256)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::WindowRig rig;
        rig.world.history.digest = c.digest;
        rig.form.expected_image_sha256 = c.given;
        const auto sums_path = std::filesystem::path(rig.folder) / "SHA256SUMS";
        if (c.sums) std::ofstream(sums_path, std::ios::binary) << *c.sums;
        if (c.sums_is_folder) std::filesystem::create_directory(sums_path);
        rig.world.add_port(1);
        rig.load();
        if (c.digests.empty()) {
            EXPECT_TRUE(rig.world.messages.shown.empty());
            EXPECT_FALSE(rig.ended());
            EXPECT_FALSE(rig.form.image_refused);
            EXPECT_GT(rig.world.port.opens(), 0);
            continue;
        }
        ASSERT_EQ(rig.world.messages.shown.size(), 1u);
        const auto& box = rig.world.messages.shown[0];
        EXPECT_EQ(box.text, " Firmware image file loading error!");
        EXPECT_EQ(box.title, "file error");
        EXPECT_EQ(box.icon, MsgIcon::Critical);
        std::string digests = c.digests;
        if (const auto at = digests.find(sums_line); at != std::string::npos)
            digests.replace(at, sums_line.size(), "(" + sums_path.string() + ")");
        EXPECT_EQ(box.details, "The firmware image " + rig.image_path() +
                                   " is not the one expected; the copy may be damaged.\n" +
                                   digests + "Copy " + kName +
                                   " again from where it came, then start the program again.\n");
        EXPECT_TRUE(rig.form.image_refused);
        EXPECT_TRUE(rig.ended());
        EXPECT_EQ(rig.world.port.opens(), 0);
        EXPECT_TRUE(rig.world.history.records().empty());
    }
}

}  // namespace
}  // namespace r462xe
