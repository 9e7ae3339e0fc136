/*
 * Runs a list from the record check to the finished print job or export file. Liste_ausgeben
 * prepares the target, draws the heads and calls the list's own callbacks, which output through
 * Listenlauf. The Listenlauf object holds the state of the run: position y, row shading, row
 * number and export file. Rows pass from zeilen to zeile, which breaks the page first where
 * needed. A run that fails is discarded, so Ausgegeben stands for a complete output.
 */
#include "lists/Listenrahmen.h"

#include "core/Datenbank.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Meldungen.h"

#include <QFile>
#include <algorithm>

namespace velkaro {

// The sign is written separately because the integer division would lose it for small amounts: -5
// gives "-0.05" and -1234 gives "-12.34". The cents are padded to two digits.
QString Dezimal(int64_t cent) {
  const int64_t betrag = cent < 0 ? -cent : cent;
  return QStringLiteral("%1%2.%3")
      .arg(cent < 0 ? QStringLiteral("-") : QString())
      .arg(betrag / 100)
      .arg(betrag % 100, 2, 10, QChar(u'0'));
}

// A null first name adds no comma.
QString Name_mit_Vorname(const Abfrage& q, const char* name, const char* vorname) {
  QString text = q.text(name);
  if (!q.istNull(vorname)) text += QStringLiteral(", ") + q.text(vorname);
  return text;
}

QString Herkunft_Text(bool intern) {
  return intern ? QStringLiteral("interner Teilnehmer") : QStringLiteral("externer Teilnehmer");
}

// Clears the column data and titles, so it must come before the Spalte calls of a table. Index 0
// holds the values of the whole table. The width comes from L() and R(), so the layout must be set
// by then.
void Tabelle(Listenlauf& l, int spalten, int zeilen, int groesse_drucker, int groesse_anzeige) {
  l.sd.leeren();
  l.titel.leeren();
  l.sd(0, Tabellenslot::Spaltenzahl) = spalten;
  l.sd(0, Tabellenslot::Druckzeilen) = zeilen;
  l.sd(0, Tabellenslot::Links) = l.L();
  l.sd(0, Tabellenslot::Breite) = l.R() - l.L();
  l.sd(0, Tabellenslot::Groesse_Drucker) = groesse_drucker;
  l.sd(0, Tabellenslot::Groesse_Anzeige) = groesse_anzeige;
}

// Title lines count from 1 in the order given; lines without a title stay as Tabelle left them,
// empty.
void Spalte(Listenlauf& l, int c, int x_drucker, int x_anzeige, int breite_drucker, int breite_anzeige, int ausrichtung,
            std::initializer_list<const char*> titel) {
  l.sd(c, Spaltenslot::X_Drucker) = x_drucker;
  l.sd(c, Spaltenslot::X_Anzeige) = x_anzeige;
  l.sd(c, Spaltenslot::Ausrichtung) = ausrichtung;
  l.sd(c, Spaltenslot::Breite_Drucker) = breite_drucker;
  l.sd(c, Spaltenslot::Breite_Anzeige) = breite_anzeige;
  int zeile = 1;
  for (const char* t : titel) l.titel(c, zeile++) = QString::fromUtf8(t);
}

void Kopffeld(Kopflayout& kl, int feld, int x_drucker, int x_anzeige, int ausrichtung) {
  kl(feld, Kopfslot::X_Drucker) = x_drucker;
  kl(feld, Kopfslot::X_Anzeige) = x_anzeige;
  kl(feld, Kopfslot::Ausrichtung) = ausrichtung;
}

// Draws page head and column heads from the current y. Follow-on pages pass no export file, so
// heads are written to a file once at most. A negative distance in the frame means that the one in
// kl(0, Kopfabstand) applies.
void Listenlauf::koepfe(bool folgeseite) {
  Exportdatei* d = folgeseite ? nullptr : datei;
  Listenkopf(ziel, rahmen.kopfcode, rahmen.ausrichtung, layout, y, kl, kt, d);
  if (rahmen.nach_kopf) rahmen.nach_kopf(*this, d);
  const int abstand = folgeseite ? rahmen.kopfabstand_folgeseite : rahmen.kopfabstand;
  y += abstand >= 0 ? abstand : kl(0, Kopfabstand);
  int bandhoehe = 0;
  Spaltenkoepfe(ziel, sd, titel, y, bandhoehe, d, 0);
}

// A row that ends exactly on the foot limit still fits: with a limit of 2750 and a need of 60, y =
// 2690 stays on the page and 2691 starts a new one. Exports have no pages. False means the page
// could not be finished and the caller must stop drawing.
bool Listenlauf::umbruch_falls(int bedarf) {
  if (export_()) return true;
  if (y + bedarf <= Fussgrenze(layout)) return true;
  if (!Seite_beenden(ziel)) return false;
  y = 0;
  koepfe(true);
  return true;
}

bool Listenlauf::zeile(const Zeilendaten& werte) {
  if (!umbruch_falls(zeilenbedarf())) return false;
  Zeile_ausgeben(ziel, sd, werte, y, band, strich, 0, datei);
  // The sign flips after each row to alternate the shading; a band of 0, as set for the printer,
  // stays 0.
  band = -band;
  return ok();
}

// Applies to a recording preview alone; a real print job is never full.
bool Listenlauf::voll() const { return Vorschau_nimmt_auf() && !Vorschau_nimmt_Seiten(); }

bool Listenlauf::zeilen(Abfrage& q, const std::function<bool(const Abfrage&, Zeilendaten&)>& fuellen) {
  // The rows are read first and the statement finished, so no read lock is held while
  // the pages are drawn. The preview stores a bounded number of pages, so it reads no
  // more rows than those could hold, and further ones only when rows were passed over.
  const int64_t schub = Vorschau_nimmt_auf() ? int64_t(Anzeige_Seitenplaetze + 1) * std::max(1, H()) / 2 : 0;
  // schub grows with page count and height: 9 page places and a height of 2800 would give 10 *
  // 2800 / 2 = 14000 rows. It is 0 when no preview is recording.
  q.alle_lesen(schub);
  bool gefunden = false;
  Zeilendaten w;
  for (;;) {
    // ok() and voll() are tested before naechste(), so no further row is fetched once the output
    // has failed or the preview is full.
    while (ok() && !voll() && q.naechste()) {
      // Set before fuellen decides, so a list whose rows were all passed over counts as found and
      // does not get the empty-list text.
      gefunden = true;
      w.leeren();
      // Raised before fuellen so that it can print the number, and taken back for a row passed
      // over, which keeps the printed numbers without gaps.
      ++nummer;
      if (!fuellen(q, w)) {
        --nummer;
        continue;
      }
      if (!zeile(w)) return gefunden;
    }
    if (!ok() || voll() || !q.weiter_lesen(schub)) break;
  }
  return gefunden;
}

// In an export the text becomes a line of its own; position, size and style do not apply.
void Listenlauf::text(const QString& t, int x, int groesse_drucker, int groesse_anzeige, int stil, int ausrichtung) {
  if (export_()) {
    if (datei) datei->Zeile_schreiben(t);
    return;
  }
  Text_ausgeben(ziel, t, x, y, drucker() ? groesse_drucker : groesse_anzeige, stil, ausrichtung);
}

namespace {

// Whatever a failed run has drawn or written goes: no half list is left behind.
void verwerfen(int ziel, Exportdatei& datei, const QString& pfad) {
  if (ziel == Ziel_Drucker) {
    Druck_beenden();
    if (Vorschau_nimmt_auf()) Vorschauseiten_freigeben();
  } else if (datei.offen() || QFile::exists(pfad)) {
    // Closed before removal, because Windows does not delete a file that is still open.
    datei.schliessen();
    QFile::remove(pfad);
  }
}

} // namespace

Listenergebnis Liste_ausgeben(int ziel, const Listenrahmen& rahmen, const QString& exportpfad,
                              const std::function<bool(Listenlauf&)>& satzpruefung,
                              const std::function<bool(Listenlauf&)>& inhalt,
                              const std::function<void(Listenlauf&)>& abschluss) {
  // ziele holds one bit per target, so target 1 needs the value 2 and target 3 the value 8. The
  // range is tested first to keep the shift valid.
  if (ziel < Ziel_Drucker || ziel > Ziel_Export || !(rahmen.ziele & (1u << ziel))) return Listenergebnis::Abgebrochen;
  Listenlauf lauf(ziel, rahmen);
  Exportdatei datei;
  bool datei_angelegt = false;
  try {
    // The record first: a list of nothing starts no job and creates no file.
    if (satzpruefung && !satzpruefung(lauf)) return Listenergebnis::Nicht_gefunden;
    if (ziel == Ziel_Drucker) {
      // Every print job numbers its own pages.
      G.Seitenzaehler = 0;
      Drucker_einrichten(rahmen.ausrichtung);
      lauf.layout = {G.Drucker_Breite, G.Drucker_Hoehe, rahmen.rand_drucker_links, rahmen.rand_drucker_oben};
      lauf.strich = rahmen.striche ? 1 : 0;
      lauf.band = 0;
    } else {
      // Set before opening, so that an error thrown while opening also removes the file. An error
      // in the record check comes earlier and leaves an existing file at that path untouched.
      datei_angelegt = true;
      if (!datei.oeffnen(exportpfad)) {
        QFile::remove(exportpfad);
        return Listenergebnis::Abgebrochen;
      }
      lauf.datei = &datei;
    }
    // Runs after the target is prepared, since the table takes its width from the layout, and
    // before the heads, which draw the titles set here.
    if (rahmen.tabelle) rahmen.tabelle(lauf);
    lauf.y = 0;
    lauf.koepfe(false);
    const bool gefunden = inhalt ? inhalt(lauf) : false;
    if (!gefunden && !rahmen.leertext.isEmpty() && lauf.ok()) {
      const QString& t = lauf.export_() && !rahmen.leertext_export.isEmpty() ? rahmen.leertext_export : rahmen.leertext;
      lauf.text(t, lauf.L() + rahmen.leertext_einzug, rahmen.leertext_groesse_drucker, rahmen.leertext_groesse_anzeige);
    }
    if (abschluss && lauf.ok()) abschluss(lauf);
    // Tested once more because the closing part can fail too.
    if (!lauf.ok()) {
      verwerfen(ziel, datei, exportpfad);
      return Listenergebnis::Abgebrochen;
    }
    if (!Ausgabe_beenden(ziel, lauf.datei)) {
      verwerfen(ziel, datei, exportpfad);
      return Listenergebnis::Abgebrochen;
    }
    return Listenergebnis::Ausgegeben;
  } catch (const Fehler& f) {
    if (datei_angelegt || ziel != Ziel_Export) verwerfen(ziel, datei, exportpfad);
    Meldung(f.meldung() + QStringLiteral("\n\nDie Liste konnte nicht erstellt werden. Aktion abgebrochen."), Kritisch);
    return Listenergebnis::Abgebrochen;
  }
}

} // namespace velkaro
