#!/usr/bin/env bash
# Builds handbuch.pdf: pictures of the windows named in the chapters, drawn by the
# program's picture tool on a fresh demo installation, then the chapters set around them.
#   bauen.sh EINRICHTEN FENSTERBILD HANDBUCHSATZ QUELLORDNER ZIELORDNER
set -euo pipefail
einrichten="$1" fensterbild="$2" satz="$3" quelle="$4" ziel="$5"
arbeit="$(mktemp -d)"
trap 'rm -rf "$arbeit"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME="$arbeit/profil"
# Qt's own folder for the run, so that the build does not warn of a missing one.
export XDG_RUNTIME_DIR="$arbeit/laufzeit"
mkdir -m 700 "$XDG_RUNTIME_DIR"
"$einrichten" "$arbeit/demo" --demo --ohne-handbuch >/dev/null
mkdir -p "$arbeit/bilder"
# In the order the chapters show them: the registrations workbench imports the demo's
# registration files, which the import window shows before.
for name in $(grep -ho '](bild/[a-z0-9_-]*\.png)' "$quelle"/*.md | sed 's/^](bild\///; s/\.png)$//' | awk '!schon[$0]++'); do
  # A window that waits for an answer would hold the build for ever.
  if ! timeout 120 "$fensterbild" "$arbeit/demo" "$name" "$arbeit/bilder/$name.png" >"$arbeit/bild.log" 2>&1; then
    cat "$arbeit/bild.log" >&2
    echo "Das Bild $name für das Handbuch ließ sich nicht zeichnen." >&2
    exit 1
  fi
done
mkdir -p "$ziel"
"$satz" "$quelle" "$arbeit/bilder" "$ziel/handbuch.pdf.neu"
mv -f "$ziel/handbuch.pdf.neu" "$ziel/handbuch.pdf"
