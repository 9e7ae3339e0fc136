#!/usr/bin/env bash
# Starts Velkaro under a virtual X display on a fresh demo installation, signs on as
# the demo's administrator through the real sign-on dialog and saves a PNG of the
# main window: scripts/screenshot.sh [BILD.png]  (default: velkaro-hauptfenster.png)
# VELKARO_BUILD names a build folder to use as it is (otherwise build/ is built).
set -euo pipefail
bild="$(realpath -m "${1:-velkaro-hauptfenster.png}")"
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
"$bau/install/velkaro-einrichten" "$ziel/demo" Molte --demo >/dev/null
export XDG_CONFIG_HOME="$ziel/profil"   # the workstation's own settings stay out of $HOME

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
