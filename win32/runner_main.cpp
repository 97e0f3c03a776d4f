// r462xe-fwupdate-runner: the same window and logic, run unattended for service benches, demos and
// real-time tests. The runner's logic (runner/) reads the command line and runs the window; this
// main puts the Win32 program together for it. A console program: the transcript goes to standard
// output.
#include <windows.h>

#include <commctrl.h>
#include <fcntl.h>
#include <io.h>

#include <iostream>
#include <string>
#include <vector>

#include "runner/runner.h"
#include "system/windows/wide_text.h"
#include "win32/program.h"
#include "win32/program_path.h"
#include "win32/runner_front_end.h"

int wmain(int argc, wchar_t* argv[]) {
    using namespace r462xe;
    // Lines end as on every other system, with a line feed alone, so that one transcript reads
    // like another.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The program's own file name, as the usage and the error lines show it.
    const std::string name = utf8(program_path().stem().wstring());
    // Each argument in UTF-8, as the logic holds its texts: any folder or file the system can
    // name comes through, whatever the code page.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(utf8(argv[i]));
    const runner::CommandLine command_line = runner::read_command_line(name, arguments);
    if (!command_line.options) return runner::end_without_window(command_line);
    const runner::Options& options = *command_line.options;

    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&classes);
    // No instance lock: unattended runs may go side by side, each on its own ports. Without
    // --port, COMn is the system's COMn.
    Win32Program program(
        options.ports.empty() ? PortMap(PortNumbering::system_com) : PortMap(options.ports),
        std::nullopt);
    Win32RunnerFrontEnd front_end(program);
    runner::Runner runner(options, name, program.form(), front_end, std::cout);
    return runner.run();
}
