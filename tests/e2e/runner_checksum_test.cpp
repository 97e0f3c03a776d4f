// The image checked against its SHA-256 by the real runner, hashed by the system: an image of
// another digest, given or listed beside it, is refused before any port is written, with both
// digests on standard error and the image's exit status; the image's own digest lets the run
// go on to the search, which finds no meter here.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/image_fixture.h"
#include "e2e/process.h"
#include "e2e/transcript.h"
#include "e2e/transcript_checks.h"

namespace r462xe::e2e {
namespace {

using namespace std::chrono_literals;

// test_image()'s SHA-256, as Python's hashlib gives it.
const std::string kImageDigest = "adbd41eae12bc316d7a160832cb0ebdb0c8a3ea7feda54a00c5b296d8106811e";
const std::string kImageDigestUpper =
    "ADBD41EAE12BC316D7A160832CB0EBDB0C8A3EA7FEDA54A00C5B296D8106811E";
// SHA-256 of "abc" (FIPS 180-2): a digest of something else.
const std::string kOther = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

struct ChecksumCase {
    const char* name;
    std::vector<std::string> options;
    std::optional<std::string> sums;  // SHA256SUMS beside the image
    int status;
    std::string expected = {};  // for a refusal: the expected digest's part of the details
};

TEST(RunnerChecksum, AnotherDigestIsRefusedBeforeAnyPortWithTheImagesStatus) {
    const std::vector<ChecksumCase> cases = {
        {"another digest given",
         {"--expect-sha256", kOther},
         std::nullopt,
         5,
         "Expected:      " + kOther + " (--expect-sha256)"},
        {"another digest listed",
         {},
         kOther + "  " + kImageName + "\n",
         5,
         "Expected:      " + kOther + " (SHA256SUMS)"},
        {"the image's digest, given and listed",
         {"--expect-sha256", kImageDigestUpper},
         kImageDigest + " *" + kImageName + "\n",
         3},
    };
    for (const ChecksumCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        TempDir runtime;
        folder.write(kImageName, test_image());
        if (c.sums) folder.write("SHA256SUMS", *c.sums);
        std::string expected = c.expected;
        if (const auto at = expected.find("(SHA256SUMS)"); at != std::string::npos)
            expected.replace(at + 1, 10, folder.file("SHA256SUMS"));
        Pty port;
        std::vector<std::string> argv = {bin("r462xe-fwupdate-runner"),
                                         "--port",
                                         "1=" + port.path(),
                                         "--folder",
                                         folder.path(),
                                         "--upload"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        Child runner(argv, offscreen_env(runtime));
        ASSERT_TRUE(runner.wait_for_exit(120s)) << runner.out() << runner.err();
        EXPECT_EQ(runner.exit_status(), c.status) << runner.err();
        const auto lines = parse_transcript(runner.out());
        if (c.status != 5) {
            EXPECT_FALSE(find_line(lines, "msgbox")) << runner.out();
            EXPECT_NE(port.received(), "");
            continue;
        }
        EXPECT_EQ(
            values_of(lines, "msgbox"),
            std::vector<std::string>{"\"file error\" \" Firmware image file loading error!\""});
        const std::string said = runner.err();
        EXPECT_NE(said.find("Its SHA-256:   " + kImageDigest + " | " + expected), std::string::npos)
            << said;
        EXPECT_EQ(port.received(), "");
        // No press was made: the history holds nothing.
        EXPECT_FALSE(std::filesystem::exists(runtime.file("state/r462xe-fwupdate/history.csv")));
    }
}

}  // namespace
}  // namespace r462xe::e2e
