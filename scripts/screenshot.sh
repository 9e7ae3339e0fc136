#!/usr/bin/env bash
# Saves a PNG of a window of Velkaro on a fresh demo installation:
#   scripts/screenshot.sh [--fenster NAME] [BILD.png]
# Without --fenster (or with "hauptfenster") the program runs under a virtual X display,
# signs on as the demo's administrator through the real sign-on dialog and the main
# window is saved (default velkaro-hauptfenster.png). Any other window of the program
# (build/app/velkaro-fensterbild without arguments lists them; listenvorschau is the
# preview of a course's participant list) is shown with the facility's first record,
# drawn without any display (default velkaro-NAME.png).
# VELKARO_BUILD names a build folder to use as it is (otherwise build/ is built).
set -euo pipefail
fenster="hauptfenster"
if [ "${1:-}" = "--fenster" ]; then
  fenster="${2:?Name des Fensters fehlt}"
  shift 2
fi
bild="$(realpath -m "${1:-velkaro-$fenster.png}")"
bau=""
if [ -n "${VELKARO_BUILD:-}" ]; then bau="$(realpath "$VELKARO_BUILD")"; fi
cd "$(dirname "$0")/.."
quelle="$PWD"
if [ -z "$bau" ]; then
  bash scripts/pakete.sh
  bash scripts/bauen.sh
  bau="$quelle/build"
fi

ziel="$(mktemp -d)"
trap 'rm -rf "$ziel"' EXIT
"$bau/install/velkaro-einrichten" "$ziel/demo" --demo >/dev/null
export XDG_CONFIG_HOME="$ziel/profil"   # the workstation's own settings stay out of $HOME

if [ "$fenster" != "hauptfenster" ]; then
  QT_QPA_PLATFORM=offscreen "$bau/app/velkaro-fensterbild" "$ziel/demo" "$fenster" "$bild"
  echo "Bild des Fensters $fenster: $bild"
  exit 0
fi

cat >"$ziel/aufnahme.sh" <<'EOF'
#!/usr/bin/env bash
# Runs inside the virtual display: program, sign-on, picture. The installation is
# thrown away afterwards, so the program is simply stopped.
set -euo pipefail
programm="$1" installation="$2" bild="$3"
cd "$installation"
"$programm" &
pid=$!
beenden() { kill "$pid" 2>/dev/null || true; }
trap beenden EXIT
anmelden=$(xdotool search --sync --onlyvisible --name '^Anmelden$' | head -n1)
xdotool windowfocus --sync "$anmelden"
xdotool type --delay 30 'Administrator'
xdotool key Return
xdotool type --delay 30 'demo'
xdotool key Return
# The demo has two facilities: the first one in the choice is taken.
wahl=$(xdotool search --sync --onlyvisible --name '^Einrichtungswahl$' | head -n1)
xdotool windowfocus --sync "$wahl"
xdotool key Return
haupt=$(xdotool search --sync --onlyvisible --name '^Velkaroplan' | head -n1)
sleep 1.5   # the window finishes its layout and icons
import -window "$haupt" "$bild"
EOF
chmod +x "$ziel/aufnahme.sh"
timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$ziel/aufnahme.sh" "$bau/app/velkaro" "$ziel/demo" "$bild"
echo "Bild des Hauptfensters: $bild"
