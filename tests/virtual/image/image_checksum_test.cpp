// The digest a SHA256SUMS file lists for the image, read as `sha256sum` writes it; and a SHA-256
// as a user writes it out.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "image/image_checksum.h"

namespace r462xe {
namespace {

// The name a line must carry exactly, with no folder, no trailing blank and no change of case.
const std::string kName = "R462XE_V307_20200521.QF";
const std::string kA = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string kAUpper = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
const std::string kB = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// listed_sha256 takes the first line made of 64 hexadecimal digits, then two blanks or a blank and
// "*", then exactly kName up to the line end. A CR before the LF is dropped, lines of any other
// shape are passed over, and the digest comes back in lower case. When no line matches, including
// the BSD form, it gives nullopt.
TEST(ChecksumFile, TheFirstLineForTheImagesNameGivesItsDigest) {
    struct Case {
        const char* name;
        std::string sums;
        std::optional<std::string> digest;
    };
    const std::vector<Case> cases = {
        {"text mode", kA + "  " + kName + "\n", kA},
        {"binary mode", kA + " *" + kName + "\n", kA},
        {"no line end at the end", kA + "  " + kName, kA},
        {"CR LF line ends", kB + "  other.bin\r\n" + kA + "  " + kName + "\r\n", kA},
        {"among other files", kB + "  a.bin\n" + kA + "  " + kName + "\n" + kB + "  z.bin\n", kA},
        {"upper-case digits", kAUpper + "  " + kName + "\n", kA},
        {"the first of two lines for it", kA + "  " + kName + "\n" + kB + "  " + kName + "\n", kA},
        {"a broken line before the right one", "junk  " + kName + "\n" + kA + "  " + kName, kA},
        {"empty", "", std::nullopt},
        {"other files only", kB + "  other.bin\n", std::nullopt},
        {"the name in other case", kA + "  r462xe_v307_20200521.qf\n", std::nullopt},
        {"the name with a folder", kA + "  images/" + kName + "\n", std::nullopt},
        {"the name with a blank after it", kA + "  " + kName + " \n", std::nullopt},
        {"one blank only", kA + " " + kName + "\n", std::nullopt},
        {"a tab for the blanks", kA + "\t" + kName + "\n", std::nullopt},
        {"63 digits", kA.substr(1) + "  " + kName + "\n", std::nullopt},
        {"a digit that is not hexadecimal", "g" + kA.substr(1) + "  " + kName + "\n", std::nullopt},
        {"the BSD form", "SHA256 (" + kName + ") = " + kA + "\n", std::nullopt},
        {"a line of a digest alone", kA + "\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listed_sha256(c.sums, kName), c.digest);
    }
}

// sha256_text accepts exactly 64 hexadecimal digits in either case and returns them in lower case.
// A blank, a missing or extra digit, or a letter beyond f gives nullopt.
TEST(ChecksumText, SixtyFourHexadecimalDigitsInLowerCase) {
    EXPECT_EQ(sha256_text(kA), kA);
    EXPECT_EQ(sha256_text(kAUpper), kA);
    EXPECT_EQ(sha256_text(kA.substr(1)), std::nullopt);
    EXPECT_EQ(sha256_text(kA + "0"), std::nullopt);
    EXPECT_EQ(sha256_text(kA.substr(1) + "g"), std::nullopt);
    EXPECT_EQ(sha256_text(" " + kA.substr(1)), std::nullopt);
    EXPECT_EQ(sha256_text(""), std::nullopt);
}

}  // namespace
}  // namespace r462xe
