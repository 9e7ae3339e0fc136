#!/usr/bin/env bash
# Sets up everything and starts Velkaro on a demo installation.
# The installation lies in $VELKARO_DEMO (default: ~/velkaro-demo) and is laid out
# once; delete the folder to start afresh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/pakete.sh
bash scripts/bauen.sh
ziel="${VELKARO_DEMO:-$HOME/velkaro-demo}"
if [ ! -f "$ziel/Installation.ini" ]; then
  # The demo keeps the database password of a standard installation.
  build/install/velkaro-einrichten "$ziel" Molte --demo
fi
cd "$ziel"
exec "$OLDPWD/build/app/velkaro" "$@"
