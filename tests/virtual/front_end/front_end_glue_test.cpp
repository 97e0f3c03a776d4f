// What every front end does alike: a handler's failure told on one line and the window left
// usable, the load's failure told to the caller, the sleep refusal said once, nesting counted
// back however a level is left, a label's caption on one line.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "front_end/handler_runner.h"
#include "front_end/label_line.h"
#include "front_end/nesting.h"
#include "front_end/sleep_refusal.h"

namespace r462xe {
namespace {

class KeptLines : public ErrorLog {
  public:
    void write_line(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

struct HandlerCase {
    const char* name;
    std::function<void()> body;
    std::vector<std::string> lines;
};

class HandlerRunner : public testing::TestWithParam<HandlerCase> {};

TEST_P(HandlerRunner, ToldOnOneLineAfterTheHandlersName) {
    KeptLines log;
    run_handler(log, "Command1_Click", GetParam().body);
    EXPECT_EQ(log.lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, HandlerRunner,
    testing::Values(HandlerCase{"Returns", [] {}, {}},
                    HandlerCase{"ThrowsAnError",
                                [] { throw std::runtime_error("COM3: the device has gone"); },
                                {"Command1_Click: COM3: the device has gone"}},
                    HandlerCase{
                        "ThrowsSomethingElse", [] { throw 7; }, {"Command1_Click: unknown error"}}),
    [](const testing::TestParamInfo<HandlerCase>& info) { return info.param.name; });

TEST(LoadRun, FalseOnlyWhenAnErrorCameThrough) {
    KeptLines log;
    EXPECT_TRUE(run_load(log, [] {}));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(run_load(log, [] { throw std::runtime_error("no image"); }));
    EXPECT_EQ(log.lines, std::vector<std::string>{"Form_Load: no image"});
}

TEST(SleepRefusal, SaidOncePerRunWithTheFirstReason) {
    KeptLines log;
    SleepRefusalReport report(log);
    report.say("no system bus");
    report.say("access denied");
    EXPECT_EQ(log.lines, std::vector<std::string>{
                             "the computer may go to sleep during an update: no system bus"});
}

TEST(NestingCount, BackDownWhenALevelEndsByAnException) {
    int level = 0;
    try {
        const Nesting outer(level);
        const Nesting inner(level);
        EXPECT_EQ(level, 2);
        throw std::runtime_error("the program ends");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(level, 0);
}

TEST(LabelLine, TheCaptionOnOneLine) {
    const struct {
        std::string caption;
        std::string shown;
    } cases[] = {
        {"COM Port :", "COM Port :"},
        {"Do not switch the meter off!\r\n", "Do not switch the meter off!"},
        {"first\r\nsecond\r\n\r\n", "first\nsecond"},
        {"\r\n", ""},
        {"", ""},
        {"a\rb", "a\rb"},
    };
    for (const auto& c : cases) EXPECT_EQ(label_line(c.caption), c.shown) << c.caption;
}

}  // namespace
}  // namespace r462xe
