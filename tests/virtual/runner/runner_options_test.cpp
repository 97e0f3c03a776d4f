// The runner's command line: what a good one asks for, what --help and --version print, and the
// exact line a bad one is refused with, byte for byte as the users of the runner know them.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runner/runner.h"

namespace r462xe {
namespace {

// The name passed to read_command_line; the usage's first line, the version line and the start of
// each refusal are expected to carry it, and the runner.exe test shows that the given name
// appears, not a fixed one.
const std::string kProgram = "r462xe-fwupdate-runner";

// Compared byte for byte with what --help prints and with what follows each refusal on standard
// error, so any change to the runner's help text, down to its spaces and line breaks, must be made
// here too.
const std::string kUsage =
    "Usage: r462xe-fwupdate-runner [options]\n"
    "The firmware updater's window, run unattended: every change of the window is\n"
    "printed as one line on standard output. The exit status says how the run\n"
    "ended, as listed below.\n"
    "\n"
    "Options:\n"
    "  -h, --help             Displays help on commandline options.\n"
    "  -v, --version          Displays version information.\n"
    "  --port <N=DEVICE>      COMN is DEVICE; when any is given, only the given COM\n"
    "                         numbers exist (N from 1 to 16; repeat for more ports).\n"
    "  --folder <DIR>         The program's folder, where the firmware image lies\n"
    "                         (default: the runner's own folder).\n"
    "  --upload               After start-up press \"Upload Firmware\" until an update\n"
    "                         succeeds.\n"
    "  --presses <K>          With --upload: at most K presses (default 3).\n"
    "  --answer-after <S>     Message boxes answer themselves after S seconds (0 to\n"
    "                         3600; default 0.5).\n"
    "  --stay                 Keep the window open after start-up and after the\n"
    "                         presses, until it is closed.\n"
    "  --record <FILE>        Write every byte that crosses the port, both ways,\n"
    "                         with its time and line speed, to FILE (it holds the\n"
    "                         meter's serial number).\n"
    "  --expect-sha256 <HEX>  The firmware image must have this SHA-256 (64\n"
    "                         hexadecimal digits); another is refused before any\n"
    "                         port is opened.\n"
    "  --json                 Standard output in JSON, one object a line: each\n"
    "                         change as it happens, then a summary of the run;\n"
    "                         errors of the command line too.\n"
    "\n"
    "Exit status:\n"
    "  0       an update succeeded\n"
    "  1       not updated, and nothing below fits (no update asked for, ...)\n"
    "  2       bad arguments, or a --record file that cannot be written\n"
    "  3       no meter answered on the ports looked at\n"
    "  4       the meter may not be updated with this firmware\n"
    "  5       the firmware image is missing, not an image, or not the one expected\n"
    "  6       the meter waits for a power cycle: power-cycle it, then run again\n"
    "  128+N   ended by signal N (Ctrl+C: 130)\n";

// A SHA-256 as a user may copy it: upper-case digits, and the same in lower case.
const std::string kDigestUpper = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
// The same digest in lower case: an upper-case digest given with --expect-sha256 is expected back
// in this form, so the options keep its digits in lower case.
const std::string kDigestLower = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// What --version and -v print: the program's name, a space, the version and a newline.
const std::string kVersion = "r462xe-fwupdate-runner 3.07\n";

// Builds the label that SCOPED_TRACE shows, each argument in brackets so that empty ones, spaces
// and '=' stay visible; {"", "-"} gives "r462xe-fwupdate-runner [] [-]".
std::string command_of(const std::vector<std::string>& arguments) {
    std::string line = kProgram;
    for (const std::string& argument : arguments) line += " [" + argument + "]";
    return line;
}

// What a good command line asks for, each field as the options hold it.
struct GoodCase {
    // The arguments after the program's name, as read_command_line takes them.
    std::vector<std::string> arguments;
    // The defaults of these fields are what the empty command line, the first case, must give, so
    // each case names only the fields its arguments change.
    std::map<int, std::string> ports = {};
    std::optional<std::string> folder = std::nullopt;
    bool upload = false;
    // Three presses unless --presses says otherwise, as the usage states.
    int presses = 3;
    // Seconds; EXPECT_EQ on doubles holds here because every value the cases use (0.5, 1.25, 2, 5,
    // 20, 3600) is exact in binary.
    double answer_after = 0.5;
    bool stay = false;
    std::optional<std::string> record = std::nullopt;
    // Held in lower case whichever case the digits were typed in.
    std::optional<std::string> expect_sha256 = std::nullopt;
    bool json = false;
};

// Both "--opt value" and "--opt=value" are read; a repeated option keeps its last value, except
// --port, whose values gather in a map keyed by number, where "01" is COM1 and the device is
// everything after the first '=' ("/dev/a=b"). --record takes the next argument even when it looks
// like an option, --answer-after accepts decimal forms such as "-0", ".5e1", "+1.25" and "2.", and
// a folder's bytes are kept as given, bytes above 0x7f included.
TEST(RunnerCommandLine, AGoodOneRunsWithTheOptionsItGives) {
    const std::vector<GoodCase> cases = {
        {.arguments = {}},
        {.arguments = {"--port", "3=/dev/ttyUSB0", "--port=1=/dev/ttyS0", "--port", "16=COM16"},
         .ports = {{1, "/dev/ttyS0"}, {3, "/dev/ttyUSB0"}, {16, "COM16"}}},
        {.arguments = {"--port", "01=/dev/a=b"}, .ports = {{1, "/dev/a=b"}}},
        {.arguments = {"--upload", "--presses", "5", "--answer-after", "20"},
         .upload = true,
         .presses = 5,
         .answer_after = 20},
        {.arguments = {"--presses=1000"}, .presses = 1000},
        {.arguments = {"--presses", "1", "--presses", "7"}, .presses = 7},
        {.arguments = {"--answer-after", "0"}, .answer_after = 0},
        {.arguments = {"--answer-after", "3600"}, .answer_after = 3600},
        {.arguments = {"--answer-after", "-0"}, .answer_after = 0},
        {.arguments = {"--answer-after", ".5e1"}, .answer_after = 5},
        {.arguments = {"--answer-after=+1.25"}, .answer_after = 1.25},
        {.arguments = {"--answer-after", "2."}, .answer_after = 2},
        {.arguments = {"--folder", "/tmp/a b", "--folder", "/srv/images"}, .folder = "/srv/images"},
        {.arguments = {"--folder", "/tmp/\xe9t\xe9"}, .folder = "/tmp/\xe9t\xe9"},
        {.arguments = {"--folder=-"}, .folder = "-"},
        {.arguments = {"--stay", "--record", "session.rec"}, .stay = true, .record = "session.rec"},
        {.arguments = {"--record", "--upload"}, .record = "--upload"},
        {.arguments = {"--expect-sha256", kDigestLower}, .expect_sha256 = kDigestLower},
        {.arguments = {"--expect-sha256=" + kDigestUpper}, .expect_sha256 = kDigestLower},
        {.arguments = {"--upload", "--json"}, .upload = true, .json = true},
    };
    for (const GoodCase& c : cases) {
        // A failing expectation then names the command line it came from.
        SCOPED_TRACE(command_of(c.arguments));
        const runner::CommandLine command_line = runner::read_command_line(kProgram, c.arguments);
        // Stops this case before options is dereferenced; a refused line shows its reason from
        // err.
        ASSERT_TRUE(command_line.options) << command_line.err;
        const runner::Options& options = *command_line.options;
        // A std::map compares by key, so the order in which the --port options came does not
        // matter.
        EXPECT_EQ(options.ports, c.ports);
        EXPECT_EQ(options.folder, c.folder);
        EXPECT_EQ(options.upload, c.upload);
        EXPECT_EQ(options.presses, c.presses);
        EXPECT_EQ(options.answer_after, c.answer_after);
        EXPECT_EQ(options.stay, c.stay);
        EXPECT_EQ(options.record, c.record);
        EXPECT_EQ(options.expect_sha256, c.expect_sha256);
        EXPECT_EQ(options.json, c.json);
        // A good command line prints nothing on either stream.
        EXPECT_EQ(command_line.out, "");
        EXPECT_EQ(command_line.err, "");
    }
}

struct InfoCase {
    std::vector<std::string> arguments;
    // A reference bound to kUsage or kVersion, which live for the whole program, so no case holds
    // a dangling one.
    const std::string& printed;
};

// --help and --version print on standard output and end the program with status 0; help wins over
// the version and over anything else the line holds, as long as every option in it is known.
TEST(RunnerCommandLine, HelpAndVersionArePrintedAndEndTheProgram) {
    // Help wins in any order over the version, stray arguments and bad values ("--port 99=x",
    // "--presses 0"), so values are not checked once help or version is asked for; "--h" is taken
    // as help and "-vh" as -v plus -h. An unknown option still wins over help, as "--help --bogus"
    // among the refusals shows.
    const std::vector<InfoCase> cases = {
        {{"--help"}, kUsage},
        {{"-h"}, kUsage},
        {{"--h"}, kUsage},
        {{"--upload", "--help"}, kUsage},
        {{"-vh"}, kUsage},
        {{"--version", "--help"}, kUsage},
        {{"stray", "--help"}, kUsage},
        {{"--port", "99=x", "-h"}, kUsage},
        {{"--version"}, kVersion},
        {{"-v"}, kVersion},
        {{"--presses", "0", "--version"}, kVersion},
    };
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(command_of(c.arguments));
        const runner::CommandLine command_line = runner::read_command_line(kProgram, c.arguments);
        // No options come back, only the status and the text to print.
        EXPECT_FALSE(command_line.options);
        EXPECT_EQ(command_line.status, 0);
        EXPECT_EQ(command_line.out, c.printed);
        EXPECT_EQ(command_line.err, "");
    }
}

TEST(RunnerCommandLine, TheProgramsOwnNameStandsInTheTexts) {
    const runner::CommandLine help = runner::read_command_line("runner.exe", {"--help"});
    // Only the first line is compared; the rest is the usage, checked by the other tests.
    EXPECT_EQ(help.out.substr(0, help.out.find('\n') + 1), "Usage: runner.exe [options]\n");
    EXPECT_EQ(runner::read_command_line("runner.exe", {"-v"}).out, "runner.exe 3.07\n");
    const runner::CommandLine bad = runner::read_command_line("runner.exe", {"-x"});
    // The first line of standard error: the name, a colon, then the reason.
    EXPECT_EQ(bad.err.substr(0, bad.err.find('\n') + 1), "runner.exe: Unknown option 'x'.\n");
}

struct BadCase {
    std::vector<std::string> arguments;
    // The text expected between the program's name with its colon and the newline that precedes
    // the usage.
    std::string reason;
};

// A command line that cannot run: the reason after the program's name, then the usage, on
// standard error, and status 2.
TEST(RunnerCommandLine, ABadOneIsRefusedWithItsReasonAndTheUsage) {
    // Which reason wins when a line has several: a missing value comes first ("--bogus
    // --presses"), then an unexpected value, even on an unknown short option ("-x=h") or on help
    // ("-h=1"), then unknown options, named together in one plural line when there are more than
    // one, then a stray argument ("--presses 0 stray"), and last the checks of the values. A
    // single dash bundles letters, so "-help" is h, e, l and p; after "--" every argument counts
    // as a stray one.
    const std::vector<BadCase> cases = {
        {{"--bogus"}, "Unknown option 'bogus'."},
        {{"--bogus", "--other"}, "Unknown options: bogus, other."},
        {{"-x"}, "Unknown option 'x'."},
        {{"-hx"}, "Unknown option 'x'."},
        {{"-help"}, "Unknown options: e, l, p."},
        {{"---help"}, "Unknown option '-help'."},
        {{"--Help"}, "Unknown option 'Help'."},
        {{"--b\xe9gus"}, "Unknown option 'b\xe9gus'."},
        {{"--=x"}, "Unknown option ''."},
        {{"--help", "--bogus"}, "Unknown option 'bogus'."},
        {{"stray", "--bogus"}, "Unknown option 'bogus'."},
        {{"--port"}, "Missing value after '--port'."},
        {{"--folder"}, "Missing value after '--folder'."},
        {{"--presses", "2", "--record"}, "Missing value after '--record'."},
        {{"--bogus", "--presses"}, "Missing value after '--presses'."},
        {{"--upload=1", "--port"}, "Missing value after '--port'."},
        {{"--upload=yes"}, "Unexpected value after '--upload'."},
        {{"--upload=1", "--stay=2"}, "Unexpected value after '--stay'."},
        {{"-h=1"}, "Unexpected value after '-h'."},
        {{"-x=h"}, "Unexpected value after '-x'."},
        {{"--version="}, "Unexpected value after '--version'."},
        {{"stray"}, "Unexpected argument 'stray'."},
        {{"-"}, "Unexpected argument '-'."},
        {{""}, "Unexpected argument ''."},
        {{"--", "--upload"}, "Unexpected argument '--upload'."},
        {{"--upload", "one", "two"}, "Unexpected argument 'one'."},
        {{"st\xe9ray"}, "Unexpected argument 'st\xe9ray'."},
        {{"--presses", "0", "stray"}, "Unexpected argument 'stray'."},
        {{"--port", "1"}, "--port wants N=DEVICE, got 1"},
        {{"--port", "17=x"}, "--port: the port number must be 1 to 16, got 17=x"},
        {{"--port", "0=/dev/null"}, "--port: the port number must be 1 to 16, got 0=/dev/null"},
        {{"--port", "x=/dev/null"}, "--port: the port number must be 1 to 16, got x=/dev/null"},
        {{"--port", "+1=x"}, "--port: the port number must be 1 to 16, got +1=x"},
        {{"--port", " 1=x"}, "--port: the port number must be 1 to 16, got  1=x"},
        {{"--port", "=x"}, "--port: the port number must be 1 to 16, got =x"},
        {{"--port", "\xe9=x"}, "--port: the port number must be 1 to 16, got \xe9=x"},
        {{"--port", "1="}, "--port: no device in 1="},
        {{"--port", "3= "}, "--port: no device in 3= "},
        {{"--port", "3=\t"}, "--port: no device in 3=\t"},
        {{"--answer-after", "3000000"}, "--answer-after wants seconds from 0 to 3600, got 3000000"},
        {{"--answer-after", "1e308"}, "--answer-after wants seconds from 0 to 3600, got 1e308"},
        {{"--answer-after", "3600.5"}, "--answer-after wants seconds from 0 to 3600, got 3600.5"},
        {{"--port", "1=/dev/a", "--port", "1=/dev/b"}, "--port: COM1 given twice"},
        {{"--port", "1=a", "--port", "2=b", "--port", "02=c"}, "--port: COM2 given twice"},
        {{"--port", "99=x", "--presses", "0"}, "--port: the port number must be 1 to 16, got 99=x"},
        {{"--folder", ""}, "--folder: empty folder"},
        {{"--folder=/srv", "--folder="}, "--folder: empty folder"},
        {{"--presses", "x"}, "--presses wants a count of 1 or more, got x"},
        {{"--presses", "0"}, "--presses wants a count of 1 or more, got 0"},
        {{"--presses", "-1"}, "--presses wants a count of 1 or more, got -1"},
        {{"--presses", "1001"}, "--presses wants a count of 1 or more, got 1001"},
        {{"--presses", "+3"}, "--presses wants a count of 1 or more, got +3"},
        {{"--presses", "3 "}, "--presses wants a count of 1 or more, got 3 "},
        {{"--presses", "2x"}, "--presses wants a count of 1 or more, got 2x"},
        {{"--presses", "0x10"}, "--presses wants a count of 1 or more, got 0x10"},
        {{"--presses", "2147483648"}, "--presses wants a count of 1 or more, got 2147483648"},
        {{"--presses="}, "--presses wants a count of 1 or more, got "},
        {{"--presses", "1000", "--answer-after", "-1"},
         "--answer-after wants seconds from 0 to 3600, got -1"},
        {{"--answer-after", "soon"}, "--answer-after wants seconds from 0 to 3600, got soon"},
        {{"--answer-after", "inf"}, "--answer-after wants seconds from 0 to 3600, got inf"},
        {{"--answer-after", "nan"}, "--answer-after wants seconds from 0 to 3600, got nan"},
        {{"--answer-after", "1e400"}, "--answer-after wants seconds from 0 to 3600, got 1e400"},
        {{"--answer-after", "1e-400"}, "--answer-after wants seconds from 0 to 3600, got 1e-400"},
        {{"--answer-after", " 1"}, "--answer-after wants seconds from 0 to 3600, got  1"},
        {{"--answer-after", "1,5"}, "--answer-after wants seconds from 0 to 3600, got 1,5"},
        {{"--answer-after", "0x10"}, "--answer-after wants seconds from 0 to 3600, got 0x10"},
        {{"--answer-after", "+-0"}, "--answer-after wants seconds from 0 to 3600, got +-0"},
        {{"--answer-after", "1e"}, "--answer-after wants seconds from 0 to 3600, got 1e"},
        {{"--answer-after", "."}, "--answer-after wants seconds from 0 to 3600, got ."},
        {{"--answer-after="}, "--answer-after wants seconds from 0 to 3600, got "},
        {{"--record", ""}, "--record: empty file name"},
        {{"--expect-sha256"}, "Missing value after '--expect-sha256'."},
        {{"--expect-sha256", ""}, "--expect-sha256 wants 64 hexadecimal digits, got "},
        {{"--expect-sha256", kDigestLower.substr(1)},
         "--expect-sha256 wants 64 hexadecimal digits, got " + kDigestLower.substr(1)},
        {{"--expect-sha256", kDigestLower + "0"},
         "--expect-sha256 wants 64 hexadecimal digits, got " + kDigestLower + "0"},
        {{"--expect-sha256", "g" + kDigestLower.substr(1)},
         "--expect-sha256 wants 64 hexadecimal digits, got g" + kDigestLower.substr(1)},
        {{"--expect-sha256", " " + kDigestLower},
         "--expect-sha256 wants 64 hexadecimal digits, got  " + kDigestLower},
        {{"--expect-sha256", "0x" + kDigestLower.substr(2)},
         "--expect-sha256 wants 64 hexadecimal digits, got 0x" + kDigestLower.substr(2)},
    };
    // The value rules the rows show: a port number is digits only, leading zeros allowed, from 1
    // to 16, and a number given twice is refused even as "02"; a device must hold more than
    // blanks; --presses is digits only, from 1 to 1000; --answer-after is a decimal from 0 to
    // 3600, refusing hex, inf, nan, a comma, a leading space and any exponent that overflows or
    // underflows; a SHA-256 is exactly 64 hexadecimal digits, with no prefix or space.
    for (const BadCase& c : cases) {
        SCOPED_TRACE(command_of(c.arguments));
        const runner::CommandLine command_line = runner::read_command_line(kProgram, c.arguments);
        EXPECT_FALSE(command_line.options);
        // Every refusal ends with status 2, the one the usage lists for bad arguments.
        EXPECT_EQ(command_line.status, 2);
        EXPECT_EQ(command_line.out, "");
        // The reason's line and then the whole usage, with nothing else on standard error.
        EXPECT_EQ(command_line.err, kProgram + ": " + c.reason + "\n" + kUsage);
    }
}

}  // namespace
}  // namespace r462xe
