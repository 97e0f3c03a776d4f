// The system's file of records, on real files: the header once, whole records from writers that
// append at once, and the system's reason when the file cannot be written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "rig/scratch_folder.h"
#include "system/record_file.h"

namespace r462xe {
namespace {

using testing::read_all;

// A folder of its own for each test.
class Scratch : public testing::ScratchFolder {
  public:
    Scratch() : ScratchFolder("r462xe-records-") {}
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream input(text);
    for (std::string line; std::getline(input, line);) lines.push_back(line);
    return lines;
}

constexpr const char* kHeader = "Time,Outcome\r\n";

TEST(RecordFile, MakesItsFoldersAndWritesTheHeaderOnce) {
    Scratch scratch;
    const auto file = scratch.path() / "state" / "r462xe-fwupdate" / "history.csv";
    EXPECT_EQ(append_record(file, kHeader, "t1,updated\r\n").why_unwritten, "");
    EXPECT_EQ(append_record(file, kHeader, "t2,refused\r\n").why_unwritten, "");
    EXPECT_EQ(read_all(file), "Time,Outcome\r\nt1,updated\r\nt2,refused\r\n");
}

// A history edited by hand may end without its last line end, or with half of it: the next record
// starts on a line of its own all the same.
TEST(RecordFile, ARecordStartsOnALineOfItsOwn) {
    struct Case {
        const char* before;
        const char* after;
    };
    const std::vector<Case> cases = {
        {"Time,Outcome\r\nt1,updated", "Time,Outcome\r\nt1,updated\r\nt2,refused\r\n"},
        {"Time,Outcome\r\nt1,updated\r", "Time,Outcome\r\nt1,updated\r\nt2,refused\r\n"},
        {"Time,Outcome\r\nt1,updated\n", "Time,Outcome\r\nt1,updated\nt2,refused\r\n"},
        {"Time,Outcome\r\nt1,updated\r\n", "Time,Outcome\r\nt1,updated\r\nt2,refused\r\n"},
        {"x", "x\r\nt2,refused\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        Scratch scratch;
        const auto file = scratch.path() / "history.csv";
        std::ofstream(file, std::ios::binary) << c.before;
        EXPECT_EQ(append_record(file, kHeader, "t2,refused\r\n").why_unwritten, "");
        EXPECT_EQ(read_all(file), c.after);
    }
}

TEST(RecordFile, AnEmptyFileGetsTheHeader) {
    Scratch scratch;
    const auto file = scratch.path() / "history.csv";
    std::ofstream(file, std::ios::binary).close();
    EXPECT_EQ(append_record(file, kHeader, "t1,updated\r\n").why_unwritten, "");
    EXPECT_EQ(read_all(file), "Time,Outcome\r\nt1,updated\r\n");
}

// Writers that append at once, as a bench's runners do: one header, and every record whole on a
// line of its own. The records are long, so that a write in pieces would show.
TEST(RecordFile, WritersAtOnceLeaveWholeRecords) {
    Scratch scratch;
    const auto file = scratch.path() / "history.csv";
    constexpr int kWriters = 3;
    constexpr int kRecordsEach = 100;
    std::vector<std::string> refusals(kWriters);
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        writers.emplace_back([&, writer] {
            const std::string body(5000, static_cast<char>('a' + writer));
            for (int n = 0; n < kRecordsEach; ++n) {
                const std::string why =
                    append_record(file, kHeader, std::to_string(writer) + "," + body + "\r\n")
                        .why_unwritten;
                if (!why.empty()) refusals[static_cast<std::size_t>(writer)] = why;
            }
        });
    }
    for (auto& writer : writers) writer.join();
    EXPECT_THAT(refusals, ::testing::Each(""));

    const auto lines = lines_of(read_all(file));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(1 + kWriters * kRecordsEach));
    EXPECT_EQ(lines[0], "Time,Outcome\r");
    std::map<char, int> records_by_writer;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        const std::string& line = lines[i];
        ASSERT_EQ(line.size(), 2u + 5000u + 1u);
        const char writer = line[0];
        EXPECT_EQ(line, std::string(1, writer) + "," +
                            std::string(5000, static_cast<char>('a' + (writer - '0'))) + "\r");
        ++records_by_writer[writer];
    }
    EXPECT_EQ(records_by_writer, (std::map<char, int>{{'0', 100}, {'1', 100}, {'2', 100}}));
}

// A history that another program keeps locked: the record waits in a file beside it, and goes in
// before the next record, oldest first; the file where it waited is left empty.
TEST(RecordFile, ARecordTheFileCannotTakeWaitsBesideIt) {
    Scratch scratch;
    const auto file = scratch.path() / "history.csv";
    const auto pending = scratch.path() / "history.csv.pending";
    ASSERT_EQ(append_record(file, kHeader, "t1,updated\r\n").why_unwritten, "");
    {
        SystemRecordFiles files;
        std::string why_not;
        const auto other_program = files.hold(file, false, why_not);
        ASSERT_TRUE(other_program) << why_not;
        const RecordWrite second = append_record(file, kHeader, "t2,refused\r\n");
        EXPECT_EQ(second.why_unwritten, kRecordFileLocked);
        EXPECT_EQ(second.kept_aside_in, pending);
        EXPECT_EQ(append_record(file, kHeader, "t3,updated\r\n").kept_aside_in, pending);
        EXPECT_EQ(read_all(pending), "t2,refused\r\nt3,updated\r\n");
    }
    const RecordWrite fourth = append_record(file, kHeader, "t4,updated\r\n");
    EXPECT_EQ(fourth.why_unwritten, "");
    EXPECT_TRUE(fourth.kept_aside_in.empty());
    EXPECT_EQ(read_all(file),
              "Time,Outcome\r\nt1,updated\r\nt2,refused\r\nt3,updated\r\nt4,updated\r\n");
    EXPECT_EQ(read_all(pending), "");
    ASSERT_EQ(append_record(file, kHeader, "t5,refused\r\n").why_unwritten, "");
    EXPECT_EQ(lines_of(read_all(file)).size(), 6u);
}

TEST(RecordFile, SaysWhyWhenItCannotWrite) {
    Scratch scratch;
    // A file where the folder should be.
    const auto blocker = scratch.path() / "state";
    std::ofstream(blocker, std::ios::binary) << "not a folder";
    const auto under_a_file = blocker / "r462xe-fwupdate" / "history.csv";
    const RecordWrite write = append_record(under_a_file, kHeader, "t1,updated\r\n");
    EXPECT_FALSE(write.why_unwritten.empty());
    EXPECT_TRUE(write.kept_aside_in.empty());
    EXPECT_EQ(read_all(blocker), "not a folder");

    // A folder where the file should be.
    const auto folder_in_the_way = scratch.path() / "history.csv";
    std::filesystem::create_directory(folder_in_the_way);
    EXPECT_EQ(append_record(folder_in_the_way, kHeader, "t1,updated\r\n").why_unwritten,
              kNotARegularFile);

    // No folder named at all.
    EXPECT_EQ(append_record({}, kHeader, "t1,updated\r\n").why_unwritten, kNoRecordFolder);
}

}  // namespace
}  // namespace r462xe
