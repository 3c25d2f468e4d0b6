#!/bin/sh
# Fails when a C++ file differs from .clang-format or a Qt Designer form is
# not in its indented one-element-per-line form. Fix with:
#   clang-format -i $(git ls-files '*.cpp' '*.h')
set -eu
cd "$(dirname "$0")/.."
status=0
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests bench fuzz -name '*.cpp' -o -name '*.h')
# shellcheck disable=SC2086
if ! clang-format --dry-run --Werror $files 2>/tmp/velmora-format.$$; then
    grep -E '^[^ ].*: (warning|error):' /tmp/velmora-format.$$ | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
    status=1
fi
rm -f /tmp/velmora-format.$$
for ui in $(git ls-files '*.ui' 2>/dev/null || find src -name '*.ui'); do
    if awk 'length($0) > 200 { found = 1 } END { exit !found }' "$ui"; then
        echo "not indented (save it in the form designer): $ui"
        status=1
    fi
done
exit $status
