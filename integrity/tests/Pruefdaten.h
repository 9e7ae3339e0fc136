#pragma once
// The fixture databases of the integrity tests: a clean one, and one that holds one
// fault of each kind the seven tests look for (and records beside them that are in
// order), in a real test installation.
#include "core/Datenbank.h"
#include "core/Global.h"
#include "integrity/Integritaetstests.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <ostream>

// Readable failures: texts print as themselves.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace velkaro::test {

inline int64_t Kursart(const QString& name, const QString& kuerzel, const Wert& klasse, const Wert& zuordnung) {
  return Hauptdatenbank().einfuegen(QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_kürzel], "
                                                   "[art_klasse], [art_zuordnung]) values (?, ?, ?, ?);"),
                                    {name, kuerzel, klasse, zuordnung});
}

inline int64_t Dozent(const Wert& name, const Wert& vorname, const Wert& kursarten) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [dozent] ([doz_name], [doz_vorname], [doz_kursarten]) values (?, ?, ?);"),
      {name, vorname, kursarten});
}

inline int64_t Teilnehmer(const Wert& name, const Wert& vorname, const Wert& w1 = 0, const Wert& w2 = 0,
                          const Wert& w3 = 0, int geloescht = 0) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_vorname], [tln_warte1], [tln_warte2], [tln_warte3], "
                     "[Tln_geloescht]) values (?, ?, ?, ?, ?, ?);"),
      {name, vorname, w1, w2, w3, geloescht});
}

inline int64_t Kurs(const Wert& nummer, const Wert& bezeichnung, const Wert& dozent, const Wert& gruppe) {
  return Hauptdatenbank().einfuegen(QStringLiteral("insert into [kurse] ([kur_nummer], [kur_bezeichnung], "
                                                   "[kur_dozent_id], [kur_kursart_id]) values (?, ?, ?, ?);"),
                                    {nummer, bezeichnung, dozent, gruppe});
}

inline int64_t Teilnahme(const Wert& kurs, const Wert& teilnehmer) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [teilnahmen] ([tna_kurs_id], [tna_teilnehmer_id]) values (?, ?);"),
      {kurs, teilnehmer});
}

inline int64_t Buchung(const Wert& teilnehmer, const Wert& kurs, const Wert& art, const Wert& datum = "01.02.2026",
                       const Wert& text = "Buchung") {
  return Hauptdatenbank().einfuegen(QStringLiteral("insert into [buchungen] ([bch_teilnehmer_id], [bch_kurs_id], "
                                                   "[bch_bu_art], [bch_datum], [bch_text], [bch_betrag]) "
                                                   "values (?, ?, ?, ?, ?, -1000);"),
                                    {teilnehmer, kurs, art, datum, text});
}

inline int64_t Vorlage(const Wert& bezeichnung, const Wert& datei, const Wert& kategorie) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [vorlagen] ([vorl_bezeichnung], [vorl_dateiname], [vorl_kategorie]) "
                     "values (?, ?, ?);"),
      {bezeichnung, datei, kategorie});
}

inline void Datei_anlegen(const QString& pfad) {
  QDir().mkpath(QFileInfo(pfad).path());
  QFile f(pfad);
  f.open(QIODevice::WriteOnly);
  f.write("x");
}

// One record in order of every kind.
struct Saubere_Daten {
  int64_t klasse, gruppe, dozent, teilnehmer, kurs;
  Saubere_Daten() {
    klasse = Kursart(QStringLiteral("Sprachen"), QString(), 1, 0);
    gruppe = Kursart(QStringLiteral("Englisch"), QStringLiteral("ENG"), 0, Wert(klasse));
    dozent = Dozent(QStringLiteral("Lehrer"), QStringLiteral("Lars"), QString::number(gruppe) + u'/');
    teilnehmer = Teilnehmer(QStringLiteral("Muster"), QStringLiteral("Max"), Wert(gruppe));
    kurs = Kurs(QStringLiteral("K-1"), QStringLiteral("Englisch A1"), Wert(dozent), Wert(gruppe));
    Teilnahme(Wert(kurs), Wert(teilnehmer));
    Buchung(Wert(teilnehmer), Wert(kurs), 10);
    Buchung(Wert(teilnehmer), nullptr, 2);
    Vorlage(QStringLiteral("Brief"), QStringLiteral("Brief.docx"), 10);
    Datei_anlegen(G.Vorlagenordner + QStringLiteral("Brief.docx"));
  }
};

// The clean records, and beside them one fault of every kind.
struct Fehlerdaten : Saubere_Daten {
  int64_t leere_klasse, gruppe_ohne_klasse, gruppe_verwaist, geloeschter;
  int64_t dozent_fehlgruppe, dozent_schlecht, tln_zwei, kurs_ohne_dozent, kurs_dozent0, kurs_klasse, kurs_beides,
      kurs_ohne_gruppe;
  int64_t tna_ohne_kurs, tna_ohne_tln, tna_ohne_beide, tna_kurs_null;
  int64_t bch_ohne_tln, bch_soll_ohne_kurs, bch_beides, bch_leer;
  Fehlerdaten() {
    // Test IV: a group without class reference, one whose class is gone, a class
    // without groups (uncritical); a group under a group and an odd kind are no faults.
    gruppe_ohne_klasse = Kursart(QStringLiteral("Ohne Klasse"), QStringLiteral("OK1"), 0, nullptr);
    gruppe_verwaist = Kursart(QStringLiteral("Verwaist"), QStringLiteral("VW1"), 0, 9999);
    leere_klasse = Kursart(QStringLiteral("Leer"), QString(), 1, 0);
    Kursart(QStringLiteral("Untergruppe"), QStringLiteral("UG1"), 0, Wert(gruppe));
    Kursart(QStringLiteral("Sonderart"), QStringLiteral("SA1"), 5, 0);
    // Test I: a missing group and a piece that is no number (both uncritical); a Null
    // and an empty list give nothing.
    dozent_fehlgruppe = Dozent(QStringLiteral("Alt"), nullptr, QString::number(gruppe) + QStringLiteral("/777/"));
    dozent_schlecht = Dozent(nullptr, QStringLiteral("Erna"), QStringLiteral("x/"));
    Dozent(QStringLiteral("Ohne"), QStringLiteral("Liste"), nullptr);
    Dozent(QStringLiteral("Leer"), QStringLiteral("Liste"), QString());
    // Test II: slots 1 and 3 point to missing groups; a negative slot is not set.
    tln_zwei = Teilnehmer(QStringLiteral("Warte"), QStringLiteral("Wilma"), 888, 0, 889);
    Teilnehmer(QStringLiteral("Negativ"), nullptr, -5);
    geloeschter = Teilnehmer(QStringLiteral("Weg"), QStringLiteral("Willi"), 0, 0, 0, 1);
    // Test III: lecturer missing, lecturer 0, group is a class, both references
    // broken, group missing.
    kurs_ohne_dozent = Kurs(QStringLiteral("K-2"), QStringLiteral("Ohne Dozent"), nullptr, Wert(gruppe));
    kurs_dozent0 = Kurs(QStringLiteral("K-3"), nullptr, 0, Wert(gruppe));
    kurs_klasse = Kurs(nullptr, QStringLiteral("Nur Titel"), Wert(dozent), Wert(klasse));
    kurs_beides = Kurs(QStringLiteral("K-5"), QStringLiteral("Beides"), 5555, 6666);
    kurs_ohne_gruppe = Kurs(QStringLiteral("K-6"), QStringLiteral("Ohne Gruppe"), Wert(dozent), nullptr);
    // Test V: course missing, participant missing, both missing (deleted), course
    // Null; a softly deleted participant still counts.
    tna_ohne_kurs = Teilnahme(7777, Wert(teilnehmer));
    tna_ohne_tln = Teilnahme(Wert(kurs), 8888);
    tna_ohne_beide = Teilnahme(7778, 8889);
    tna_kurs_null = Teilnahme(nullptr, Wert(tln_zwei));
    Teilnahme(Wert(kurs), Wert(geloeschter));
    // Test VI: participant missing, debit without course, debit missing both, a
    // booking without date and text; no faults: type Null, a deleted participant.
    bch_ohne_tln = Buchung(9999, nullptr, 2);
    bch_soll_ohne_kurs = Buchung(Wert(teilnehmer), nullptr, 10);
    bch_beides = Buchung(9998, 9997, 11, QStringLiteral("03.04.2026"), QStringLiteral("Gebühr"));
    bch_leer = Buchung(9996, nullptr, 2, nullptr, nullptr);
    Buchung(Wert(teilnehmer), nullptr, nullptr);
    Buchung(Wert(geloeschter), Wert(kurs), 10);
    // Test VII: missing file, empty name, a hidden file, a wildcard, a file in a
    // sub-folder, an unknown category; a name in other letter case is found.
    Vorlage(QStringLiteral("Fehlt"), QStringLiteral("fehlt.docx"), 10);
    Vorlage(QStringLiteral("Ohne Datei"), QString(), 20);
    Vorlage(QStringLiteral("Versteckt"), QStringLiteral(".versteckt.docx"), 30);
    Vorlage(QStringLiteral("Muster"), QStringLiteral("*.docx"), 10);
    Vorlage(QStringLiteral("Unterordner"), QStringLiteral("Kurse/kurs.docx"), 30);
    Vorlage(QStringLiteral("Sonstige"), QStringLiteral("sonst.docx"), 99);
    Vorlage(QStringLiteral("Gross"), QStringLiteral("GROSS.DOCX"), 10);
    Datei_anlegen(G.Vorlagenordner + QStringLiteral(".versteckt.docx"));
    Datei_anlegen(G.Vorlagenordner + QStringLiteral("Kurse/kurs.docx"));
    Datei_anlegen(G.Vorlagenordner + QStringLiteral("gross.docx"));
  }
};

// The lines of a report section, each as its cells after the leading empty cell
// (blank lines as one empty cell list).
inline std::vector<QStringList> Zeilen(const QString& text) {
  std::vector<QStringList> z;
  const QStringList zeilen = text.split(u'\n');
  for (int i = 0; i + 1 < zeilen.size(); ++i) {
    const QString& zeile = zeilen[i];
    // A report line as its cells; the rule as itself; a blank line as no cells.
    if (zeile.startsWith(u'\t')) z.push_back(zeile.mid(1).split(u'\t'));
    else if (zeile.isEmpty()) z.push_back({});
    else z.push_back({zeile});
  }
  return z;
}

} // namespace velkaro::test
