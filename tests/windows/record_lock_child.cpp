// Another program that wants the file of records named on its command line: its exit status says
// what it met. 0: it held the file; 3: refused, another program keeps it locked; 4: refused for
// another reason (printed); 5: no file named.
#include <cstdio>

#include "system/record_file.h"

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 2) return 5;
    std::string why_not;
    const auto held = r462xe::SystemRecordFiles().hold(argv[1], false, why_not);
    if (held) return 0;
    if (why_not == r462xe::kRecordFileLocked) return 3;
    std::printf("%s\n", why_not.c_str());
    return 4;
}
