#!/usr/bin/env bash
# Refreshes both .ts files from the sources and forms; translate the new English entries afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=$(command -v lupdate || echo /usr/lib/qt5/bin/lupdate)
"$lupdate" -locations none -no-obsolete src -source-language ru_RU -target-language ru_RU -ts translations/zm_config_tool_qt_ru.ts
"$lupdate" -locations none -no-obsolete src -source-language ru_RU -target-language en_US -ts translations/zm_config_tool_qt_en.ts
