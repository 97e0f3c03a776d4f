// The update history on Windows while a spreadsheet holds it open without sharing it (share mode
// 0, as spreadsheets open a CSV file): the record waits beside it, the reason is the system's own
// words in a sentence of the program's, and the record goes in once the spreadsheet lets go. And
// the history's lock against another program of ours (record_lock_child.exe beside this one).
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "rig/scratch_folder.h"
#include "system/record_file.h"
#include "upload/update_history.h"

namespace r462xe {
namespace {

using testing::read_all;

// A folder of its own for each test.
class Scratch : public testing::ScratchFolder {
  public:
    Scratch() : ScratchFolder("r462xe-shared-") {}
};

// The system's words for `error` as FormatMessage gives them: a sentence and its line end.
std::string system_words(DWORD error) {
    char buffer[512];
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, buffer, sizeof buffer, nullptr);
    return std::string(buffer, length);
}

constexpr const char* kHeader = "Time,Outcome\r\n";

// What the other program met, by its exit status.
enum class OtherProgram { HeldIt = 0, LockedOut = 3, Refused = 4, NotRun = -1 };

OtherProgram other_program_tries(const std::filesystem::path& file) {
    wchar_t own[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
    if (length == 0 || length == MAX_PATH) return OtherProgram::NotRun;
    const auto child = std::filesystem::path(own).parent_path() / L"record_lock_child.exe";
    std::wstring command = L"\"" + child.wstring() + L"\" \"" + file.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(child.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return OtherProgram::NotRun;
    DWORD status = 1;
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.hProcess, &status))
        status = static_cast<DWORD>(OtherProgram::NotRun);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<OtherProgram>(static_cast<int>(status));
}

TEST(RecordFile, RecordsWaitWhileASpreadsheetHoldsTheHistory) {
    Scratch scratch;
    const auto file = scratch.path() / "history.csv";
    const auto pending = scratch.path() / "history.csv.pending";
    ASSERT_EQ(append_record(file, kHeader, "t1,updated\r\n").why_unwritten, "");

    const HANDLE spreadsheet = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(spreadsheet, INVALID_HANDLE_VALUE);
    const RecordWrite second = append_record(file, kHeader, "t2,refused\r\n");
    const RecordWrite third = append_record(file, kHeader, "t3,updated\r\n");
    CloseHandle(spreadsheet);

    // The system's sentence without its full stop and line end: the details end it with their own.
    std::string words = system_words(ERROR_SHARING_VIOLATION);
    ASSERT_TRUE(words.ends_with(".\r\n")) << words;
    words.resize(words.size() - 3);
    EXPECT_EQ(second.why_unwritten, words);
    EXPECT_EQ(second.kept_aside_in, pending);
    EXPECT_EQ(third.kept_aside_in, pending);
    const std::string details = history_place_details(file, second);
    EXPECT_EQ(details.find(".."), std::string::npos) << details;
    EXPECT_EQ(read_all(pending), "t2,refused\r\nt3,updated\r\n");
    EXPECT_EQ(read_all(file), "Time,Outcome\r\nt1,updated\r\n");

    const RecordWrite fourth = append_record(file, kHeader, "t4,refused\r\n");
    EXPECT_EQ(fourth.why_unwritten, "");
    EXPECT_TRUE(fourth.kept_aside_in.empty());
    EXPECT_EQ(read_all(file),
              "Time,Outcome\r\nt1,updated\r\nt2,refused\r\nt3,updated\r\nt4,refused\r\n");
    EXPECT_EQ(read_all(pending), "");
}

// While this program holds the history, another program is kept out every time, whatever the
// timing: the lock is exclusive. Once it lets go, the other program holds it.
TEST(RecordFile, AHeldHistoryKeepsAnotherProgramOut) {
    Scratch scratch;
    const auto file = scratch.path() / "history.csv";
    ASSERT_EQ(append_record(file, kHeader, "t1,updated\r\n").why_unwritten, "");
    SystemRecordFiles files;
    std::string why_not;
    auto held = files.hold(file, false, why_not);
    ASSERT_TRUE(held) << why_not;
    EXPECT_EQ(other_program_tries(file), OtherProgram::LockedOut);
    held.reset();
    EXPECT_EQ(other_program_tries(file), OtherProgram::HeldIt);
}

}  // namespace
}  // namespace r462xe
