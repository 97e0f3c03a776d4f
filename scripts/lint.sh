#!/bin/bash
# The layout (clang-format), the layers (the includes that scripts/include-rules.txt allows),
# clang-tidy (the checks in .clang-tidy) and cppcheck over the project's own code. Prints what they
# report on the project's files and fails when any reports anything there. clang-tidy reads the
# compile commands of the build folder given (default build/).
#   scripts/lint.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
[ -f "$build/compile_commands.json" ] || "$root/scripts/build.sh" "$build"
cd "$root"
# clang-tidy reads how a file is compiled from the build folder: it looks at the files this build
# compiles, not at those of another system (system/windows/, tests/windows/), whose headers are
# not here.
compiled=$(grep -o '"file": *"[^"]*"' "$build/compile_commands.json" | sed 's/.*"\([^"]*\)"$/\1/')
mapfile -t sources < <(git ls-files '*.cpp' | grep -Ev '^(tests/fuzz|scripts|bench)/' |
    while read -r file; do grep -qFx "$root/$file" <<<"$compiled" && echo "$file"; done)
status=0

echo "clang-format" >&2
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror || status=1

# The layers point one way and Qt stays in the adapters that need it: scripts/include-rules.txt
# says, folder by folder, whether a file may include Qt's headers and which of the project's
# folders it may not include. Every include of the project's sources and templates is held against
# the row of the longest folder that holds its file.
rules=scripts/include-rules.txt
echo "the includes ($rules)" >&2
forbidden=$({ git ls-files -z '*.cpp' '*.h' '*.in' | xargs -0 grep -nE '^#include [<"]' /dev/null ||
    true; } | awk -v rules="$rules" '
    FNR == NR {
        sub(/#.*/, "")
        if (NF == 0) next
        if (NF < 3 || ($2 != "yes" && $2 != "no")) {
            printf "%s:%d: not a row: folder, yes or no for Qt, the folders it may not include or -\n",
                rules, FNR
            next
        }
        qt[$1] = $2
        row[$1] = FNR
        for (i = 3; i <= NF; i++) if ($i != "-") not_in[$1] = not_in[$1] " " $i
        next
    }
    {
        file = $0
        sub(/:.*/, "", file)
        rest = substr($0, length(file) + 2)
        line = rest
        sub(/:.*/, "", line)
        text = substr(rest, length(line) + 2)
        if (!(file in folder_of)) {
            best = "*"
            for (f in qt)
                if (f != "*" && index(file, f) == 1 && (best == "*" || length(f) > length(best)))
                    best = f
            folder_of[file] = best
        }
        f = folder_of[file]
        if (!(f in qt)) {
            printf "%s: no row holds this file, and no row *\n", file
            next
        }
        where = (f == "*" ? "a file outside the listed folders" : f)
        if (text ~ /^#include <Q/ && qt[f] == "no")
            printf "%s:%s: %s: no Qt in %s (%s:%d)\n", file, line, text, where, rules, row[f]
        if (text ~ /^#include "/) {
            target = substr(text, 11)
            n = split(not_in[f], folders, " ")
            for (i = 1; i <= n; i++)
                if (index(target, folders[i] "/") == 1)
                    printf "%s:%s: %s: %s may not include %s/ (%s:%d)\n", file, line, text, where,
                        folders[i], rules, row[f]
        }
    }' "$rules" -)
if [ -n "$forbidden" ]; then
    echo "Includes that $rules forbids:" >&2
    echo "$forbidden"
    status=1
fi

echo "clang-tidy on ${#sources[@]} files" >&2
report=$(printf '%s\n' "${sources[@]}" |
    xargs -P "$(nproc)" -n 8 clang-tidy -p "$build" --quiet 2>/dev/null |
    grep -E "^$root/.*(warning|error):" | sort -u || true)
if [ -n "$report" ]; then
    echo "$report"
    status=1
else
    echo "clang-tidy: nothing reported" >&2
fi

echo "cppcheck" >&2
cppcheck --quiet --std=c++20 --language=c++ --enable=warning,performance,portability \
    --inline-suppr --error-exitcode=1 -I "$root" --suppress=missingIncludeSystem \
    app ui serial identify ports image upload text system recording front_end qt sim runner || status=1
[ $status -eq 0 ] && echo "cppcheck: nothing reported" >&2
exit $status
