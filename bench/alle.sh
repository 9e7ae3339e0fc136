#!/usr/bin/env bash
# Runs every benchmark program of the build once and prints, for each measured side and
# its bare-engine baseline, both times and their ratio (wall clock and CPU), with the
# machine's load average before and after. Ratios only mean something on a quiet
# machine: other builds running beside the benchmarks move them by tens of per cent.
#
#   bash bench/alle.sh [build folder] [minimum time per benchmark in seconds]
#
# The defaults are build/ beside this folder and 0.5 s. Benchmarks with a fixed number
# of iterations or a fixed minimum time keep theirs. The programs' JSON output is kept
# in <build folder>/bench/ergebnisse/.
set -euo pipefail

hier="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$hier/../build}"
mindest="${2:-0.5}"
programme="$build/bench"
ergebnisse="$programme/ergebnisse"
if ! compgen -G "$programme/bench_*" >/dev/null; then
  echo "Keine Benchmarks in $programme gefunden (erst bauen: cmake --build $build)." >&2
  exit 1
fi
mkdir -p "$ergebnisse"

last_vorher="$(uptime)"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
for p in "$programme"/bench_*; do
  [ -f "$p" ] && [ -x "$p" ] || continue
  name="$(basename "$p")"
  echo "== $name" >&2
  start=$(date +%s)
  if ! "$p" --benchmark_min_time="$mindest" --benchmark_format=console \
      --benchmark_out="$ergebnisse/$name.json" --benchmark_out_format=json >"$ergebnisse/$name.txt" 2>&1; then
    echo "   $name ist gescheitert, siehe $ergebnisse/$name.txt" >&2
  fi
  echo "   $(( $(date +%s) - start )) s" >&2
done
last_nachher="$(uptime)"

/usr/bin/python3 - "$ergebnisse" "$last_vorher" "$last_nachher" <<'PY'
import json, os, re, sys

ordner, vorher, nachher = sys.argv[1:4]

# program, measured side, its baseline (names without /iterations:, /min_time:, /real_time)
PAARE = """
Teilnehmerliste Oeffnen/12800 Oeffnen_roh/12800
Teilnehmerliste Oeffnen_Formular/12800 Oeffnen_Formular_roh/12800
Teilnehmerliste Speichern/12800 Speichern_roh/12800
Teilnehmerliste Nachschlagen/12800 Nachschlagen_roh/12800
Teilnehmerliste Volltextsuche/12800 Suche_roh/12800
Teilnehmerliste Oeffnen/50000 Oeffnen_roh/50000
Teilnehmerliste Oeffnen_Formular/50000 Oeffnen_Formular_roh/50000
Teilnehmerliste Speichern/50000 Speichern_roh/50000
Teilnehmerliste Nachschlagen/50000 Nachschlagen_roh/50000
Teilnehmerliste Volltextsuche/50000 Suche_roh/50000
Teilnehmerliste Oeffnen/200000 Oeffnen_roh/200000
Teilnehmerliste Oeffnen_Formular/200000 Oeffnen_Formular_roh/200000
Teilnehmerliste Speichern/200000 Speichern_roh/200000
Teilnehmerliste Nachschlagen/200000 Nachschlagen_roh/200000
Teilnehmerliste Volltextsuche/200000 Suche_roh/200000
Listen Rahmen_PDF Roh_PDF
Listen Rahmen_Vorschau Roh_Vorschau
Listen Rahmen_Export Roh_Export
Ausgabe Liste_PDF/1000 Liste_PDF_direkt/1000
Ausgabe Liste_PDF/5000 Liste_PDF_direkt/5000
Ausgabe Liste_Vorschau/500/0 Liste_Vorschau_direkt/500
Ausgabe Liste_Vorschau/2000/0 Liste_Vorschau_direkt/2000
Ausgabe Liste_Export/1000 Liste_Export_direkt/1000
Ausgabe Liste_Export/5000 Liste_Export_direkt/5000
Sollstellung Kurs_sollstellen_500 Sollstellung_500_roh
Schreibreihe Buchung_hinter_Sollstellung_20000 Buchung_allein
Anmeldeimport Import Import_roh
Sepadatei Writer Stringbuilder
Umsatznachweis Umsatznachweis_Export Umsatznachweis_Export_roh
Kurswahl Liste_fuellen Liste_fuellen_roh
Kurswahl Uebersicht_oeffnen Liste_fuellen_roh
Datenintegritaet Alle_sieben_Tests Roh_sieben_Tests
Anmeldungen Werkbank_oeffnen/12800 Roh_ein_Bildschirm/12800
Anmeldungen Werkbank_oeffnen/12800 Roh_Oeffnungslesen/12800
Anmeldungen Werkbank_Statuswechsel/12800 Roh_Statuswechsel/12800
Anmeldungen Werkbank_Taste/12800 Roh_Taste/12800
Anmeldungen Werkbank_oeffnen/50000 Roh_ein_Bildschirm/50000
Anmeldungen Werkbank_oeffnen/50000 Roh_Oeffnungslesen/50000
Anmeldungen Werkbank_Statuswechsel/50000 Roh_Statuswechsel/50000
Anmeldungen Werkbank_Taste/50000 Roh_Taste/50000
Anmeldungen Werkbank_oeffnen/200000 Roh_ein_Bildschirm/200000
Anmeldungen Werkbank_oeffnen/200000 Roh_Oeffnungslesen/200000
Anmeldungen Werkbank_Statuswechsel/200000 Roh_Statuswechsel/200000
Anmeldungen Werkbank_Taste/200000 Roh_Taste/200000
Anmeldungen Manuell_oeffnen/12800 Roh_manuell_oeffnen/12800
Anmeldungen Manuell_oeffnen/200000 Roh_manuell_oeffnen/200000
Dozentenliste Oeffnen/1000 Oeffnen_roh/1000
Dozentenliste Oeffnen/100000 Oeffnen_roh/100000
Dozentenliste Speichern/1000 Speichern_roh/1000
Dozentenliste Speichern/100000 Speichern_roh/100000
Dozentenliste Nachschlagen/1000 Nachschlagen_roh/1000
Dozentenliste Nachschlagen/100000 Nachschlagen_roh/100000
Dozentenliste Formular_speichern/1000 Formular_speichern_roh/1000
Dozentenliste Formular_speichern/100000 Formular_speichern_roh/100000
Anmeldedateien Ein_Lesen Roh
Anmeldedateien Dateien_erstellen Dateien_roh
Datenbank Schicht Roh
Datenbank Schicht_Praefixsuche/Mue Roh_Praefixsuche/Mue
Datenbank Schicht_Praefixsuche/Sch Roh_Praefixsuche/Sch
Datenbank Schicht_Praefixzaehlung/Sch Roh_Praefixzaehlung/Sch
Datenbank Schicht_Liste/nach_Ort Roh_Liste/nach_Ort
Datenbank Schicht_Liste/nach_Name Roh_Liste/nach_Name
Datenbank Schicht_Liste/Namen_mit_er Roh_Liste/Namen_mit_er
Datenbank Kollation_Ortssortierung Roh_Ortssortierung
Datenbank Schicht_Buchungssummen Roh_Buchungssummen
Sperrarten Buchung_im_Programm Buchung_OFD
Sperren Setzen_und_Aufheben Lesen_und_Schreiben
Sperren Pruefen Lesen
Einstellungen Startlesung Dateien_einmal_lesen
Einstellungen Aktivierung Dateien_einmal_lesen
"""

EINHEIT = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

def kurz(name):
    return re.sub(r"/(iterations|min_time|repeats|real_time|manual_time|process_time)(:[^/]*)?", "", name)

def laden(programm):
    pfad = os.path.join(ordner, "bench_%s.json" % programm)
    try:
        with open(pfad) as f:
            daten = json.load(f)
    except (OSError, ValueError):
        return None
    zeiten = {}
    for b in daten.get("benchmarks", []):
        if b.get("run_type") == "aggregate" or b.get("error_occurred"):
            continue
        e = EINHEIT.get(b.get("time_unit", "ns"), 1e-6)
        zeiten[kurz(b["name"])] = (b["real_time"] * e, b["cpu_time"] * e)
    return zeiten

def ms(t):
    return "%.3f" % t if t < 10 else "%.1f" % t

print("Last vorher: " + vorher.strip())
print("Last nachher: " + nachher.strip())
print()
# Every step at most twice its bare twin; a step whose benchmark is run at several
# table sizes is interactive and is to cost the same at each.
GROESSEN = (12800, 50000, 200000)

def groesse(name):
    m = re.search(r"/(\d+)$", name)
    return int(m.group(1)) if m and int(m.group(1)) in GROESSEN else None

def ziel(name):
    return "<= 2x, flach" if groesse(name) else "<= 2x"

kopf = ("Programm", "gemessen", "Grundlinie", "gemessen ms", "roh ms", "Faktor", "Faktor CPU", "Ziel")
zeilen = []
cache = {}
for zeile in PAARE.split("\n"):
    if not zeile.strip():
        continue
    programm, gemessen, roh = zeile.split()
    if programm not in cache:
        cache[programm] = laden(programm)
    z = cache[programm]
    if z is None or gemessen not in z or roh not in z:
        continue
    (gw, gc), (rw, rc) = z[gemessen], z[roh]
    zeilen.append((programm, gemessen, roh, ms(gw), ms(rw), "%.2f" % (gw / rw if rw else 0),
                   "%.2f" % (gc / rc if rc else 0), ziel(gemessen)))
breiten = [max(len(str(r[i])) for r in zeilen + [kopf]) for i in range(len(kopf))]
for r in [kopf] + zeilen:
    print("  ".join(str(r[i]).ljust(breiten[i]) if i < 3 or i == 7 else str(r[i]).rjust(breiten[i])
                    for i in range(len(kopf))))

# Growth with the table: CPU time at the largest size over the smallest, against the
# sizes' own ratio (15.6): flat under 2, linear about the sizes' ratio.
print()
print("Wachstum (CPU-Zeit bei %d gegen %d):" % (GROESSEN[-1], GROESSEN[0]))
for programm in sorted(cache):
    z = cache[programm] or {}
    stufen = {}
    for name, (w, c) in z.items():
        g = groesse(name)
        if g:
            stufen.setdefault(name[: name.rindex("/")], {})[g] = c
    for name in sorted(stufen):
        s = stufen[name]
        if GROESSEN[0] not in s or GROESSEN[-1] not in s or not s[GROESSEN[0]]:
            continue
        f = s[GROESSEN[-1]] / s[GROESSEN[0]]
        art = "flach" if f < 2 else "sublinear" if f < 7.8 else "linear" if f < 31 else "schlechter als linear"
        print("  %-16s %-26s %s  %6.2fx  %s" % (programm, name,
              "  ".join("%9s" % ms(s[g]) for g in GROESSEN if g in s), f, art))
gescheitert = [d for d in sorted(os.listdir(ordner)) if d.endswith(".txt")
               and "ERROR OCCURRED" in open(os.path.join(ordner, d), errors="replace").read()]
if gescheitert:
    print()
    print("Mit Fehlern (siehe die .txt-Dateien): " + ", ".join(g[:-4] for g in gescheitert))
PY
