// What a serial lock file's content says of its holder, the lock file's name for a device, and
// what a lock in the way tells the user. Plain rules, no files needed.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "serial/serial_lock_rule.h"

namespace r462xe {
namespace {

// One row of the lock_file_pid table: the name becomes the test's name, content is the lock file's
// bytes as read, and pid is the expected answer, with std::nullopt where the content names no
// process.
struct PidCase {
    const char* name;
    std::string content;
    std::optional<int> pid;
};

// gtest finds this through argument-dependent lookup, so a failing row is shown by its name rather
// than by its bytes, several of which are not printable.
void PrintTo(const PidCase& c, std::ostream* out) {
    *out << c.name;
}

class LockFilePid : public ::testing::TestWithParam<PidCase> {};

TEST_P(LockFilePid, IsReadAsExpected) {
    // The whole content goes in as a std::string, so the rows whose bytes include NUL reach
    // lock_file_pid at their full length.
    EXPECT_EQ(lock_file_pid(GetParam().content), GetParam().pid);
}

using namespace std::string_literals;

// Read together, the rows set the rules. A decimal number leads the first line after blanks or
// tabs and ends at a line end, a blank, a tab or the content's end. A 0, a sign, glued letters or
// anything above 2147483647 gives nothing. Four bytes are a binary number unless all four are
// ASCII digits, so "1234" is 1234. The s suffix keeps the NUL bytes; without it "\x67\x12\x00\x00"
// would stop after two bytes. Little end first, 0x67 + 0x12*256 = 0x1267 = 4711, while four 0xff
// bytes are -1, so nothing.
INSTANTIATE_TEST_SUITE_P(
    Formats, LockFilePid,
    ::testing::Values(
        // The ASCII format of printf("%10d\n"), as UUCP tools write it.
        PidCase{"ten_wide_with_line_end", "      4711\n", 4711},
        PidCase{"minicom_with_program_and_user", "      4711 minicom root\n", 4711},
        PidCase{"words_after_a_tab", "4711\tcu\n", 4711},
        PidCase{"no_padding_no_line_end", "4711", 4711},
        PidCase{"carriage_return_line_end", "4711\r\n", 4711},
        PidCase{"led_by_a_tab", "\t4711\n", 4711},
        // The serial library's own: process id, program, host, machine and boot ids.
        PidCase{"library_lines", "10177\nr462xe-fwupdate\nbench-pc\n3d12\ncd3a\n", 10177},
        PidCase{"largest_process_id", "2147483647\n", 2147483647},
        // The binary format: four bytes, the number in the machine's own order (here little end
        // first).
        PidCase{"binary_four_bytes", "\x67\x12\x00\x00"s, 0x1267},
        PidCase{"binary_high_byte_set", "\x01\x00\x00\x01"s, 0x01000001},
        PidCase{"four_ascii_digits_are_ascii", "1234"s, 1234},
        PidCase{"binary_zero", "\x00\x00\x00\x00"s, std::nullopt},
        PidCase{"binary_negative", "\xff\xff\xff\xff"s, std::nullopt},
        // Nothing, or nothing that names a process.
        PidCase{"empty", "", std::nullopt}, PidCase{"blanks_only", "          \n", std::nullopt},
        PidCase{"blank_line_first", "\n4711\n", std::nullopt},
        PidCase{"zero", "         0\n", std::nullopt},
        PidCase{"negative", "     -4711\n", std::nullopt},
        PidCase{"plus_sign", "+4711\n", std::nullopt},
        PidCase{"letters_glued_to_the_number", "4711abc\n", std::nullopt},
        PidCase{"words_only", "minicom root\n", std::nullopt},
        PidCase{"too_large_for_a_process", "2147483648\n", std::nullopt},
        PidCase{"far_too_large", "99999999999999999999999\n", std::nullopt},
        PidCase{"three_bytes", "\x67\x12\x00"s, std::nullopt},
        PidCase{"five_bytes", "\x67\x12\x00\x00\x00"s, std::nullopt},
        PidCase{"nul_after_digits_of_more_than_four_bytes", "4711\0\0\0"s, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// serial_lock_name drops a leading /dev/, turns each remaining slash into an underscore and puts
// LCK.. in front. A path outside /dev keeps its first slash as an underscore, so /tmp/ttyV0 gives
// LCK.._tmp_ttyV0, and a bare name is used as it is.
TEST(SerialLockName, IsThePathBelowDevWithSlashesAsUnderscores) {
    EXPECT_EQ(serial_lock_name("/dev/ttyUSB0"), "LCK..ttyUSB0");
    EXPECT_EQ(serial_lock_name("/dev/pts/5"), "LCK..pts_5");
    EXPECT_EQ(serial_lock_name("/dev/serial/by-id/usb-cable"), "LCK..serial_by-id_usb-cable");
    EXPECT_EQ(serial_lock_name("/tmp/ttyV0"), "LCK.._tmp_ttyV0");
    EXPECT_EQ(serial_lock_name("ttyS0"), "LCK..ttyS0");
}

// One row for serial_lock_refusal: the lock as found and the sentence the user is shown, empty
// where nothing is in the way.
struct RefusalCase {
    const char* name;
    SerialLock lock;
    const char* text;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class SerialLockRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SerialLockRefusal, NamesTheHolderOrTheFileToRemove) {
    EXPECT_EQ(serial_lock_refusal(GetParam().lock), GetParam().text);
}

// One lock path for every row, so the texts differ only by what each state adds.
constexpr const char* kLock = "/var/lock/LCK..ttyUSB0";

// A Free lock gives an empty text, and a Live one names its process, adding the command only when
// there is one. The other states end in advice to remove the file, and NamesNoProcess and
// Unreadable add "if no program uses the port". Any system_text follows a colon. Designated
// initializers must keep the order in which SerialLock declares its members, or the row does not
// compile.
INSTANTIATE_TEST_SUITE_P(
    States, SerialLockRefusal,
    ::testing::Values(
        RefusalCase{"free", {.state = SerialLockState::Free, .path = kLock}, ""},
        RefusalCase{
            "live_with_command",
            {.state = SerialLockState::Live, .path = kLock, .pid = 4711, .command = "minicom"},
            "its lock file /var/lock/LCK..ttyUSB0 names process 4711, minicom"},
        RefusalCase{"live_without_command",
                    {.state = SerialLockState::Live, .path = kLock, .pid = 4711},
                    "its lock file /var/lock/LCK..ttyUSB0 names process 4711"},
        RefusalCase{"names_no_process",
                    {.state = SerialLockState::NamesNoProcess, .path = kLock},
                    "its lock file /var/lock/LCK..ttyUSB0 names no process: remove it if no "
                    "program uses the port"},
        RefusalCase{"unreadable",
                    {.state = SerialLockState::Unreadable,
                     .path = kLock,
                     .system_text = "Permission denied"},
                    "its lock file /var/lock/LCK..ttyUSB0 cannot be read: Permission denied; "
                    "remove it if no program uses the port"},
        RefusalCase{"dangling_link",
                    {.state = SerialLockState::DanglingLink, .path = kLock},
                    "its lock file /var/lock/LCK..ttyUSB0 is a link to nothing: remove it"},
        RefusalCase{"folder",
                    {.state = SerialLockState::Folder, .path = kLock},
                    "its lock file /var/lock/LCK..ttyUSB0 is a folder: remove it"},
        RefusalCase{"not_a_file",
                    {.state = SerialLockState::NotAFile, .path = kLock},
                    "its lock file /var/lock/LCK..ttyUSB0 is not a file: remove it"},
        RefusalCase{"dead_not_removable",
                    {.state = SerialLockState::DeadNotRemovable,
                     .path = kLock,
                     .pid = 4711,
                     .system_text = "Operation not permitted"},
                    "its lock file /var/lock/LCK..ttyUSB0 names process 4711, which has ended, "
                    "and cannot be removed: Operation not permitted; remove it"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace r462xe
