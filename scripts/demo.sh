#!/usr/bin/env bash
# Sets up everything and starts Velkaro on a demo installation.
# The installation lies in $VELKARO_DEMO (default: ~/velkaro-demo) and is laid out
# once (two facilities, the administrator "Administrator" with the password "demo");
# delete the folder to start afresh. It needs a graphical session (README).
set -euo pipefail
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Velkaro braucht eine grafische Sitzung (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt)." >&2
  echo "Ohne Bildschirm: xvfb-run -a bash scripts/demo.sh" >&2
  exit 1
fi
cd "$(dirname "$0")/.."
bash scripts/pakete.sh
# Only what it starts: the program, the installation tool and the updater.
bash scripts/bauen.sh velkaro velkaro-einrichten VLUpdate handbuch
ziel="${VELKARO_DEMO:-$HOME/velkaro-demo}"
if [ ! -f "$ziel/Installation.ini" ]; then
  # The tool makes a random database key and wraps it for the administrator.
  build/install/velkaro-einrichten "$ziel" --demo
fi
cd "$ziel"
exec "$OLDPWD/build/app/velkaro" "$@"
