// A history whose name leads to something other than a regular file: a device, a pipe. Nothing is
// opened that could block or act, the reason says what the name leads to and nothing else, and
// the record waits in the file beside it.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>

#include "e2e/process.h"
#include "system/record_file.h"
#include "upload/update_history.h"
#include "virtual/rig/scratch_folder.h"

namespace r462xe::e2e {
namespace {

using testing::read_all;

// Long enough for any machine to open a file; only a blocked open goes beyond it.
constexpr auto kHangWait = std::chrono::seconds(20);

TEST(RecordFile, AHistoryThatIsNoRegularFileIsNotWritten) {
    struct Case {
        const char* name;
        void (*make)(const std::string& file);
    };
    const Case cases[] = {
        {"a link to /dev/full",
         [](const std::string& file) { ASSERT_EQ(::symlink("/dev/full", file.c_str()), 0); }},
        {"a link to /dev/null",
         [](const std::string& file) { ASSERT_EQ(::symlink("/dev/null", file.c_str()), 0); }},
        // Its open would wait for a reader, beyond the reach of SIGTERM.
        {"a FIFO without a reader",
         [](const std::string& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const std::string file = folder.file("history.csv");
        c.make(file);
        auto appending = std::async(std::launch::async, [&] {
            return append_record(file, "Time,Outcome\r\n", "t1,updated\r\n");
        });
        if (appending.wait_for(kHangWait) != std::future_status::ready) {
            // A reader lets the blocked open go on, so that the test ends.
            const int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
            appending.wait();
            ::close(reader);
            ADD_FAILURE() << "the write waited on the file";
            continue;
        }
        const RecordWrite write = appending.get();
        EXPECT_EQ(write.why_unwritten, kNotARegularFile);
        EXPECT_EQ(std::filesystem::path(write.kept_aside_in), folder.file("history.csv.pending"));
        EXPECT_EQ(read_all(folder.file("history.csv.pending")), "t1,updated\r\n");
        // The details say what is true: nothing of the record went into the file.
        EXPECT_EQ(history_place_details(file, write),
                  "This update is not in the update history " + file +
                      " yet: it is not a regular file. It waits in " + file +
                      ".pending and goes into the history with the next record that the history "
                      "takes.\n");
    }
}

}  // namespace
}  // namespace r462xe::e2e
