#!/usr/bin/env bash
# A manual page renders with man and groff without a single warning (a
# misspelt macro or escape is silently dropped from the page otherwise), and
# documents the exit status.
#   check-man-page.sh PAGE.1
set -euo pipefail
page=$1

warnings=$(MANWIDTH=80 man -l --warnings=w -P cat "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
    echo "$page: $warnings"
    exit 1
fi
if ! MANWIDTH=80 man -l -P cat "$page" | grep -qx "EXIT STATUS"; then
    echo "$page: no EXIT STATUS section"
    exit 1
fi
