/*
 * Checks the course export down to its bytes: header, field formats, line order, the returned
 * number of course lines and what a failed write leaves behind. The fixture creates a class with a
 * group below it and the target path; most tests then add courses, pass their ids to the export
 * and compare the file. The cut-off date is checked on its own, without writing a file.
 */
#include "courses/Webexport.h"

#include "core/Ansi.h"
#include "core/Fehler.h"
#include "courses/tests/Kurswahl_hilfe.h"

#include <QDir>
#include <QFile>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// A file that cannot be opened gives a marker instead of an empty array, so a missing file is not
// mistaken for an empty one.
QByteArray lesen(const QString& pfad) {
  QFile f(pfad);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

class Webexport : public ::testing::Test {
protected:
  void SetUp() override {
    sprachen = kursart(QStringLiteral("Sprachen"), 1, 0);
    englisch = kursart(QStringLiteral("Englisch"), 0, sprachen);
    // Folder and file name are joined without a separator, so Exportordner() has to end in one;
    // the last test relies on this too when it cuts off one character.
    pfad = Exportordner() + QString::fromLatin1(Exportdatei_Name);
  }
  // The course of the example line.
  int64_t beispiel() {
    // Stored and exported forms differ: the fee 9000 becomes 90,00, weekday 2 becomes Dienstag and
    // 2024-01-01 becomes 01.01.2024. kur_ort2 is not set and gives an empty field.
    const int64_t id = kurs({{"kur_kursart_id", Wert(englisch)},
                             {"kur_nummer", "E-101"},
                             {"kur_bezeichnung", "Englisch für Anfänger"},
                             {"kur_dozent_id", 12},
                             {"kur_beginndatum", "01.02.2024"},
                             {"kur_beginndatum_def", 20240201},
                             {"kur_endedatum", "30.06.2024"},
                             {"kur_endedatum_def", 20240630},
                             {"kur_wochentag", 2},
                             {"kur_ort1", "Raum 3"},
                             {"kur_startuhrzeit", "18:00"},
                             {"kur_endeuhrzeit", "19:30"},
                             {"kur_max_teilnehmer", 12},
                             {"kur_gebühr_intern", 9000},
                             {"kur_gebühr_extern", 12000},
                             {"kur_veroeffentlichung_ab", "2024-01-01"},
                             {"kur_veroeffentlichung_bis", "2024-06-30"},
                             {"kur_anzahl_sitzungen", 20}});
    // Eight enrolments against a maximum of 12, so the two neighbouring number fields cannot be
    // swapped unnoticed.
    for (int i = 0; i < 8; ++i) teilnahme(teilnehmer(QStringLiteral("T%1").arg(i)), id);
    return id;
  }

  // Constructed with the fixture and thus before SetUp, which already inserts rows.
  Testinstallation inst;
  int64_t sprachen = 0, englisch = 0;
  QString pfad;
};

TEST_F(Webexport, dieBeispielzeileStehtByteFuerByteInWindows1252MitCrLf) {
  EXPECT_EQ(Webexport_schreiben(pfad, {beispiel()}), 1);
  // The literal is split after \xf6 because a hex escape takes in every hex digit that follows:
  // the "ffe" of the next letters would become part of it.
  const QByteArray kopf =
      "Kursklasse;Kursgruppe;KursNummer;KursBezeichnung;DozentNummer;Beginndatum;Endedatum;RegelWochentag;Ort1;Ort2;"
      "BeginnUhrzeit;EndeUhrzeit;MaxTeilnehmer;AktTeilnehmer;Geb\xfchrIntern;Geb\xfchrExtern;Ver\xf6"
      "ffentlichung_ab;Ver\xf6"
      "ffentlichung_bis;AnzahlSitzungen\r\n";
  const QByteArray zeile = "Sprachen;Englisch;E-101;Englisch f\xfcr Anf\xe4nger;12;01.02.2024;30.06.2024;Dienstag;"
                           "Raum 3;;18:00;19:30;12;8;90,00;120,00;01.01.2024;30.06.2024;20\r\n";
  EXPECT_EQ(lesen(pfad), kopf + zeile);
}

TEST_F(Webexport, zeichenAusserhalbDerCodeseiteWerdenWieInDerBankdateiUmschrieben) {
  const int64_t cz = kurs({{"kur_kursart_id", Wert(englisch)},
                           {"kur_nummer", "CZ-1"},
                           {"kur_bezeichnung", "Čeština mit Dvořák"},
                           {"kur_endedatum", "31.07.2026"},
                           {"kur_endedatum_def", 20260731},
                           {"kur_ort1", "Raum ß"}});
  EXPECT_EQ(Webexport_schreiben(pfad, {cz}), 1);
  const QByteArray inhalt = lesen(pfad).mid(Exportkopf().size());
  // Č and ř are not in Windows-1252 and lose their accent, while š (9a) and á (e1) are and keep
  // theirs.
  EXPECT_TRUE(inhalt.startsWith("Sprachen;Englisch;CZ-1;Ce\x9atina mit Dvor\xe1k;")) << inhalt.toStdString();
  EXPECT_TRUE(inhalt.contains(";Raum \xdf;"));
  EXPECT_FALSE(inhalt.contains('?'));
}

// An unreplaced semicolon would shift all later fields of the line, so the first course has one in
// each of its names, its number and both places.
TEST_F(Webexport, semikolonsWerdenKommasUndFehlendeWerteLeereFelder) {
  const int64_t klasse = kursart(QStringLiteral("Kunst;Kultur"), 1, 0);
  const int64_t gruppe = kursart(QStringLiteral("Malen;Zeichnen"), 0, klasse);
  const int64_t k1 = kurs({{"kur_kursart_id", Wert(gruppe)},
                           {"kur_nummer", "K;1"},
                           {"kur_bezeichnung", "Aquarell; Öl"},
                           {"kur_beginndatum", "01.07.2026"},
                           {"kur_endedatum", "31.07.2026"},
                           {"kur_endedatum_def", 20260731},
                           {"kur_ort1", "Atelier;1"},
                           {"kur_ort2", "Hof;2"},
                           {"kur_startuhrzeit", "9:00"},
                           {"kur_gebühr_intern", 4550},
                           {"kur_gebühr_extern", 5000},
                           {"kur_wochentag", 0},
                           {"kur_dozent_id", Wert()}});
  // Group row missing: no class or group name; weekday 8 is no day; no fees stored.
  const int64_t k2 = kurs({{"kur_kursart_id", 999},
                           {"kur_nummer", "Z-1"},
                           {"kur_endedatum_def", 20270101},
                           {"kur_wochentag", 8},
                           {"kur_gebühr_intern", Wert()},
                           {"kur_gebühr_extern", Wert()},
                           {"kur_max_teilnehmer", Wert()},
                           {"kur_anzahl_sitzungen", Wert()}});
  EXPECT_EQ(Webexport_schreiben(pfad, {k1, k2}), 2);
  const QByteArray inhalt = lesen(pfad);
  // A stored null gives an empty field, as with the first course's lecturer and the second's
  // maximum, but a column left unset here gives 0, as with the second's lecturer. The second
  // course has only the numeric end date, and its Endedatum stays empty: the field is filled from
  // the text column. The number of participants is counted and therefore 0 even there.
  EXPECT_EQ(inhalt.mid(Exportkopf().size()),
            QByteArray("Kunst,Kultur;Malen,Zeichnen;K,1;Aquarell, \xd6l;;01.07.2026;31.07.2026;;Atelier,1;Hof,2;9:00;;"
                       "0;0;45,50;50,00;;;0\r\n"
                       ";;Z-1;;0;;;;;;;;;0;;;;;\r\n"));
}

TEST_F(Webexport, dieZeilenFolgenDerListeUndEinGeloeschterKursFehlt) {
  const int64_t doz = dozent(QStringLiteral("Brandt"), QStringLiteral("Helga"));
  const int64_t a = kurs("A-7", "zuerst angelegt", Wert(englisch), Wert(doz), 20260101, 20260526);
  const int64_t b = kurs("B-5", "danach", Wert(englisch), Wert(doz), 20260101, 20260726, 1);
  const int64_t c = kurs("C-0", "ohne Gruppe", -1, Wert(), 20270201, 20270301);
  const int64_t weg = kurs("D-0", "inzwischen gelöscht", Wert(englisch), Wert(), 20270201, 20270301);
  Hauptdatenbank().ausfuehren(QStringLiteral("delete from [kurse] where [kur_id] = ?;"), {Wert(weg)});
  // The ids are passed in neither creation nor number order, so sorting by either would show. The
  // deleted course is skipped without an error and not counted: four ids, three lines.
  EXPECT_EQ(Webexport_schreiben(pfad, {c, weg, b, a}), 3);
  const QList<QByteArray> zeilen = lesen(pfad).split('\n');
  ASSERT_EQ(zeilen.size(), 5); // header, three courses, the empty rest after the last line end
  EXPECT_TRUE(zeilen[1].startsWith(";;C-0;"));
  EXPECT_TRUE(zeilen[2].startsWith("Sprachen;Englisch;B-5;"));
  EXPECT_TRUE(zeilen[3].startsWith("Sprachen;Englisch;A-7;"));
}

TEST_F(Webexport, derStichtagLiegtSechsKalendermonateZurueckAmMonatsendeDerLetzteTag) {
  // The day is kept where the target month has it and otherwise cut to that month's last day:
  // 31.08.2026 would lead to 31.02. and gives 28.02., in the leap year 2028 29.02. A month's end
  // does not stay one: 29.02.2028 gives 29.08.2027, not 31.08.
  const std::pair<const char*, const char*> faelle[] = {{"26.12.2026", "26.06.2026"}, {"31.08.2026", "28.02.2026"},
                                                        {"31.08.2028", "29.02.2028"}, {"31.12.2026", "30.06.2026"},
                                                        {"31.03.2026", "30.09.2025"}, {"15.01.2027", "15.07.2026"},
                                                        {"29.02.2028", "29.08.2027"}};
  for (const auto& [heute, stichtag] : faelle)
    EXPECT_EQ(Exportstichtag(QString::fromLatin1(heute)), QString::fromLatin1(stichtag)) << heute;
}

TEST_F(Webexport, eineLeereListeGibtNurDenKopfUndEinFehlschlagLaesstDieAlteDateiStehen) {
  EXPECT_EQ(Webexport_schreiben(pfad, {}), 0);
  EXPECT_EQ(lesen(pfad), Exportkopf());

  // The finished file only takes the name: a target that cannot be replaced keeps
  // what was there, and no half-written scratch file stays behind.
  const int64_t kurs = beispiel();
  // The header-only file has to go first, or no folder could take its name. The folder made next
  // is not empty, so a rename cannot replace it.
  QDir().remove(pfad);
  ASSERT_TRUE(QDir().mkpath(pfad + QStringLiteral("/belegt")));
  EXPECT_THROW(Webexport_schreiben(pfad, {kurs}), DateiFehler);
  EXPECT_TRUE(QFileInfo(pfad + QStringLiteral("/belegt")).isDir());
  // Hidden files are listed as well, so a scratch file with a leading dot would be found; the
  // folder at pfad is not a file and does not count.
  EXPECT_EQ(QDir(Exportordner()).entryList(QDir::Files | QDir::Hidden), QStringList());

  // A folder "FTP" that is a file: nothing can be written.
  QDir(Exportordner()).removeRecursively();
  // Without its trailing separator the path names the folder itself, and a plain file can be
  // created in its place.
  QFile datei(Exportordner().chopped(1));
  ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
  datei.close();
  EXPECT_THROW(Webexport_schreiben(pfad, {kurs}), DateiFehler);
}

} // namespace
