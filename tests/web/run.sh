#!/usr/bin/env bash
# Runs the browser build's end-to-end test (e2e.mjs, or the script named) on the page that
# `make web` built, or reports it skipped when the page, Node.js, the npm packages or Chromium
# are not there. What follows the script's name goes to it.
#
#   bash tests/web/run.sh PATH-TO-index.html [SCRIPT.mjs [ARGUMENTS...]]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../skip.sh
source "$here/../skip.sh"

page=${1:?usage: run.sh PATH-TO-index.html}
skip_unless_tools node
[ -f "$page" ] || skip_test "the page $page is not built (make web builds it)"
[ -d "$here/node_modules/puppeteer-core" ] ||
  skip_test "the npm packages of tests/web are not installed (scripts/deps installs them)"
browser=${QV_CHROMIUM:-$(command -v chromium || echo /usr/bin/chromium)}
[ -x "$browser" ] || skip_test "needs Chromium, not installed here (scripts/deps installs it)"
exec node "$here/${2:-e2e.mjs}" "$page" "${@:3}"
