/*
 * Drops small registration files into G.Anmeldungsordner, runs Anmeldungen_einlesen() over them
 * and checks four results: the returned count, the recorded messages, the stored rows and the
 * folder each file ends up in. The Meldung functions rebuild the expected texts, zeile() reads a
 * stored row back by its outside id, and im_Archiv() and wartet() tell archived files from those
 * left behind. Files must be in place before the run, and several tests depend on what an earlier
 * run in the same test has stored.
 */
#include "registrations/Anmeldeimport.h"

#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/tests/support/Testinstallation.h"
#include "registrations/Anmeldungen_importieren.h"
#include "registrations/tests/Anmeldetestdaten.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Compared as a whole string with the recorded message, so the wording must match the importer's
// character by character. The opening "Die DateiNr " is shared with Meldung_B, while Meldung_C
// opens with "Die Datei ".
QString Meldung_A(const QString& name) {
  return QStringLiteral("Die DateiNr ") + G.Anmeldungsordner + name +
         QStringLiteral(" besitzt keine ID, keinen Kurs, keinen Anmeldezeitpunkt, oder keinen "
                        "Teilnehmernamen ODER die Datei besitzt ungültige Trennzeichen im (;) in "
                        "einem Feld. Die Datei wird lediglich archiviert.");
}
QString Meldung_B(const QString& name) {
  return QStringLiteral("Die DateiNr ") + G.Anmeldungsordner + name +
         QStringLiteral(" besitzt eine ID, die bereits in der Anmeldungen-Datenbank existiert. "
                        "Die Datei wird lediglich archiviert.");
}
// Unlike the two messages above, this one goes with a file that stays in the folder, which is why
// it asks the user to remove it.
QString Meldung_C(const QString& name) {
  return QStringLiteral("Die Datei ") + G.Anmeldungsordner + name +
         QStringLiteral(" entspricht nicht dem erforderlichen Inhaltsschema. Bitte entfernen Sie "
                        "die Datei aus dem Anmeldungsordner.");
}
// n counts the rows taken over, not the files looked at. It is expected after the messages about
// single files, and not at all when n would be 0.
QString Meldung_D(int n) {
  return QStringLiteral("Es wurden %1 Anmeldungen in die Anmeldungsdatenbank übernommen. Die "
                        "Meldedateien wurden in den Archivordner veschoben.")
      .arg(n);
}

// Dates are kept as the stored text, so the tests compare them in ISO form. zeile() fills the
// members by position, so their order must stay in step with its return list.
struct Zeile {
  QString kursnummer, nachname, vorname, anmerkung, kursbeginn, geburtstag, zeitpunkt, telmobil, bank;
  int64_t status;
};
// An id without a row gives empty strings and status 0, the same status as an open registration,
// so a check of the status alone does not prove that the row exists.
Zeile zeile(int64_t extern_id) {
  Abfrage q(Anmeldedatenbank(), QStringLiteral("select * from [Anmeldungen] where [extern_id] = ?;"),
            {Wert(static_cast<long long>(extern_id))});
  if (!q.naechste()) return {};
  // A NULL birthday becomes the marker "<null>", so that a test can tell it from a stored text.
  return {q.text("Kursnummer"),
          q.text("Nachname"),
          q.text("Vorname"),
          q.text("Anmerkung"),
          q.text("Kursbeginn"),
          q.istNull("Geburtstag") ? QStringLiteral("<null>") : q.text("Geburtstag"),
          q.text("Anmeldezeitpunkt"),
          q.text("Telmobil"),
          q.text("Bank"),
          q.zahl("Status")};
}

// The name is appended without a separator, so both folder settings have to end in one.
bool im_Archiv(const QString& name) { return QFileInfo::exists(G.Archivordner + name); }
bool wartet(const QString& name) { return QFileInfo::exists(G.Anmeldungsordner + name); }

} // namespace

// googletest builds a new fixture for each test. The members are constructed in the order written,
// so the installation is there before the recorder and is destroyed after it.
class Anmeldeimport : public ::testing::Test {
protected:
  Testinstallation inst;
  Meldungsrekorder meldungen;
};

// The letters in front of the file names fix the order: the messages are expected for e, f and g
// in turn, and f_doppelt.csv is a duplicate only because a_utf8_marke.csv has already stored id
// 101 in the same run.
TEST_F(Anmeldeimport, FixtureOrdnerInVierKodierungenMitAllenFaellen) {
  Kurs_mit_Beginn(QStringLiteral("26/K 01"), QStringLiteral("15.01.2027"));
  Kurs_mit_Beginn(QStringLiteral("O'Neil 1"), QStringLiteral("03.02.2027"));

  auto f1 = Anmeldefelder(101);
  // Index 19 is the remark. Its quoted line breaks must not end the record; they come back as
  // single blanks, and the quotes stay in the stored text.
  f1[19] = QStringLiteral("\"erste Zeile\r\nzweite Zeile\r\ndritte\"");
  Anmeldedatei_ablegen(QStringLiteral("a_utf8_marke.csv"), Anmeldetext(f1), CEncodedFile::Utf8);

  auto f2 = Anmeldefelder(102, QStringLiteral("26/K 01  "));
  QByteArray ohne_marke = Anmeldetext(f2).toUtf8();
  // Written as raw bytes, so that no encoding mark stands in front of the text.
  Datei_schreiben(G.Anmeldungsordner + QStringLiteral("b_utf8_ohne.csv"), ohne_marke);

  // An apostrophe in both the course number and the surname shows that values reach the database
  // without breaking a statement. The extension in capitals must be picked up as well.
  auto f3 = Anmeldefelder(103, QStringLiteral("O'Neil 1"));
  f3[4] = QStringLiteral("O'Brien");
  Anmeldedatei_ablegen(QStringLiteral("c_utf16.CSV"), Anmeldetext(f3, Anmeldekopf_Dienst), CEncodedFile::Utf16LE);

  // Neither an unknown course nor an unreadable birthday rejects the file: the start falls back to
  // the current day and the birthday is stored as NULL.
  auto f4 = Anmeldefelder(104, QStringLiteral("99/UNBEKANNT"));
  f4[11] = QStringLiteral("kein Datum");
  // A header in capitals is accepted too.
  Anmeldedatei_ablegen(QStringLiteral("d_ansi.csv"), Anmeldetext(f4, Anmeldekopf_Mobil.toUpper()), CEncodedFile::Ansi);

  // The id is the last field, at index 20, so a record has 21 fields. The unquoted semicolon
  // splits the remark and makes 22, which gives Meldung_A.
  auto f5 = Anmeldefelder(105);
  f5[19] = QStringLiteral("mit ; im Text");
  Anmeldedatei_ablegen(QStringLiteral("e_semikolon.csv"), Anmeldetext(f5));

  Anmeldedatei_ablegen(QStringLiteral("f_doppelt.csv"), Anmeldetext(Anmeldefelder(101)));
  Anmeldedatei_ablegen(QStringLiteral("g_fremd.csv"), QStringLiteral("Name;Vorname\r\nA;B\r\n"));
  // The content is a valid registration with id 106. The file is passed over for its extension
  // alone, without a message and without being counted.
  Anmeldedatei_ablegen(QStringLiteral("notiz.txt"), Anmeldetext(Anmeldefelder(106)));

  EXPECT_EQ(Anmeldungen_einlesen(), 4);

  EXPECT_EQ(meldungen.texte(),
            (QStringList{Meldung_A(QStringLiteral("e_semikolon.csv")), Meldung_B(QStringLiteral("f_doppelt.csv")),
                         Meldung_C(QStringLiteral("g_fremd.csv")), Meldung_D(4)}));
  for (const auto& m : meldungen.meldungen()) EXPECT_EQ(m.stil, Information);
  EXPECT_EQ(Anmeldungen_zaehlen(), 4);

  const Zeile a = zeile(101);
  EXPECT_EQ(a.anmerkung, QStringLiteral("\"erste Zeile zweite Zeile dritte\""));
  EXPECT_EQ(a.nachname, QStringLiteral("Müller"));
  EXPECT_EQ(a.kursbeginn, QStringLiteral("2027-01-15"));
  EXPECT_EQ(a.geburtstag, QStringLiteral("1980-03-02"));
  EXPECT_EQ(a.zeitpunkt, QStringLiteral("2026-12-01 10:15:30"));
  EXPECT_EQ(a.bank, QStringLiteral("Sparkasse KölnBonn"));
  EXPECT_EQ(a.status, 0);
  // UTF-8 without a mark keeps its umlauts; the course is found through the trimmed
  // number, and the number keeps its blanks.
  const Zeile b = zeile(102);
  EXPECT_EQ(b.kursnummer, QStringLiteral("26/K 01  "));
  EXPECT_EQ(b.kursbeginn, QStringLiteral("2027-01-15"));
  EXPECT_EQ(b.vorname, QStringLiteral("Jürgen"));
  const Zeile c = zeile(103);
  EXPECT_EQ(c.nachname, QStringLiteral("O'Brien"));
  EXPECT_EQ(c.kursbeginn, QStringLiteral("2027-02-03"));
  EXPECT_EQ(c.telmobil, QStringLiteral("0170 456"));
  const Zeile d = zeile(104);
  EXPECT_EQ(d.nachname, QStringLiteral("Müller"));
  // The expected day is a literal, so this holds only while the test installation keeps the
  // current day at 2026-12-26.
  EXPECT_EQ(d.kursbeginn, QStringLiteral("2026-12-26")); // no such course: today
  EXPECT_EQ(d.geburtstag, QStringLiteral("<null>"));

  // Files refused with Meldung_A or Meldung_B are archived just like the imported ones. Only the
  // foreign layout and the text file remain.
  for (const char* n :
       {"a_utf8_marke.csv", "b_utf8_ohne.csv", "c_utf16.CSV", "d_ansi.csv", "e_semikolon.csv", "f_doppelt.csv"}) {
    EXPECT_TRUE(im_Archiv(QString::fromLatin1(n))) << n;
    EXPECT_FALSE(wartet(QString::fromLatin1(n))) << n;
  }
  EXPECT_TRUE(wartet(QStringLiteral("g_fremd.csv")));
  EXPECT_TRUE(wartet(QStringLiteral("notiz.txt")));
}

// Each file breaks one requirement: the course at index 0, the time at 2, the surname at 4, the id
// at 20, or the number of fields.
TEST_F(Anmeldeimport, PflichtfelderUndFeldzahlGebenMeldungA) {
  struct Fall {
    const char* name;
    int feld; // 0-based, -1: the count changes
    QString wert;
  };
  const std::vector<Fall> faelle = {
      {"ohne_kurs", 0, {}},
      {"ohne_namen", 4, {}},
      {"kein_datum", 2, QStringLiteral("31.02.2024")},
      {"id_null", 20, QStringLiteral("0")},
      {"id_leer", 20, {}},
      {"id_text", 20, QStringLiteral("abc")},
      {"zu_viele", -1, QStringLiteral("x")},
  };
  // Counted up before use, so the ids start at 501. Each file gets its own, which keeps the
  // duplicate check out of this test.
  int64_t nummer = 500;
  for (const Fall& f : faelle) {
    auto felder = Anmeldefelder(++nummer);
    if (f.feld >= 0) felder[f.feld] = f.wert;
    else felder << f.wert;
    Anmeldedatei_ablegen(QString::fromLatin1(f.name) + QStringLiteral(".csv"), Anmeldetext(felder));
  }
  auto zu_wenig = Anmeldefelder(++nummer);
  // Removing index 3 moves every later field one place forward, so the surname lands at 3 and the
  // id at 19.
  zu_wenig.removeAt(3);
  Anmeldedatei_ablegen(QStringLiteral("zu_wenig.csv"), Anmeldetext(zu_wenig));
  Anmeldedatei_ablegen(QStringLiteral("nur_kopf.csv"), Anmeldekopf_Mobil + QStringLiteral("\r\n"));

  EXPECT_EQ(Anmeldungen_einlesen(), 0);
  EXPECT_EQ(Anmeldungen_zaehlen(), 0);
  // Seven table cases and the two files after them give nine messages. A tenth would mean that a
  // summary was shown although nothing was imported.
  ASSERT_EQ(meldungen.meldungen().size(), faelle.size() + 2);
  for (const QString& t : meldungen.texte())
    EXPECT_TRUE(t.startsWith(QStringLiteral("Die DateiNr "))) << t.toStdString();
  EXPECT_TRUE(im_Archiv(QStringLiteral("nur_kopf.csv")));
  EXPECT_TRUE(im_Archiv(QStringLiteral("zu_viele.csv")));
}

TEST_F(Anmeldeimport, LeereFelderAmEndeUndJedesZeilenendeWerdenAngenommen) {
  Kurs_mit_Beginn(QStringLiteral("26/K 01"), QStringLiteral("15.01.2027"));
  struct Fall {
    const char* name;
    QString anhang; // behind the Id
    QString zeilenende;
  };
  // The Id may be followed by empty fields: "; ;" adds two, one blank and one empty, and is still
  // accepted, whereas the extra "x" in the test before is refused.
  const Fall faelle[] = {{"semikolon", QStringLiteral(";"), QStringLiteral("\r\n")},
                         {"zwei_leere", QStringLiteral("; ;"), QStringLiteral("\r\n")},
                         {"lf", {}, QStringLiteral("\n")},
                         {"cr", {}, QStringLiteral("\r")},
                         {"lf_semikolon", QStringLiteral(";"), QStringLiteral("\n")}};
  int64_t nummer = 700;
  for (const Fall& f : faelle) {
    // The same line end follows the header and the record, so a lone carriage return has to
    // separate the two as well.
    const QString text = Anmeldekopf_Mobil + f.zeilenende + Anmeldefelder(++nummer).join(u';') + f.anhang + f.zeilenende;
    Anmeldedatei_ablegen(QString::fromLatin1(f.name) + QStringLiteral(".csv"), text);
  }
  EXPECT_EQ(Anmeldungen_einlesen(), 5) << meldungen.texte().join(u'|').toStdString();
  // nummer stands at 705 after the loop, so the rows 701 to 705 are checked. The remark stands
  // directly before the Id and would show a shift of the fields.
  for (int64_t n = 701; n <= nummer; ++n) {
    const Zeile z = zeile(n);
    EXPECT_EQ(z.kursnummer, QStringLiteral("26/K 01")) << n;
    EXPECT_EQ(z.kursbeginn, QStringLiteral("2027-01-15")) << n;
    EXPECT_EQ(z.anmerkung, QStringLiteral("bitte Fensterplatz")) << n;
  }
}

// The first import finds no course and stores the current day as the start. Once the course
// exists, a second file with the same id corrects that start, yet it counts as a duplicate and
// adds no row.
TEST_F(Anmeldeimport, DoppelteNummerSetztNurDenKursbeginnNeu) {
  Anmeldedatei_ablegen(QStringLiteral("erst.csv"), Anmeldetext(Anmeldefelder(7)));
  ASSERT_EQ(Anmeldungen_einlesen(), 1);
  EXPECT_EQ(zeile(7).kursbeginn, QStringLiteral("2026-12-26"));
  Kurs_mit_Beginn(QStringLiteral("26/K 01"), QStringLiteral("11.01.2027"));
  auto zweit = Anmeldefelder(7);
  // A different surname shows that nothing else is taken from the second file: the row must still
  // say Müller.
  zweit[4] = QStringLiteral("Anders");
  Anmeldedatei_ablegen(QStringLiteral("zweit.csv"), Anmeldetext(zweit));
  EXPECT_EQ(Anmeldungen_einlesen(), 0);
  EXPECT_EQ(meldungen.texte().back(), Meldung_B(QStringLiteral("zweit.csv")));
  EXPECT_EQ(Anmeldungen_zaehlen(), 1);
  EXPECT_EQ(zeile(7).kursbeginn, QStringLiteral("2027-01-11"));
  EXPECT_EQ(zeile(7).nachname, QStringLiteral("Müller"));
}

// The new file takes the plain name and the older one moves aside. As anm_1.csv is occupied, the
// old anm.csv becomes anm_2.csv, recognised by its content "alt".
TEST_F(Anmeldeimport, ArchivierteDateiGleichenNamensBleibtErhalten) {
  Datei_schreiben(G.Archivordner + QStringLiteral("anm.csv"), "alt");
  Datei_schreiben(G.Archivordner + QStringLiteral("anm_1.csv"), "noch aelter");
  Anmeldedatei_ablegen(QStringLiteral("anm.csv"), Anmeldetext(Anmeldefelder(9)));
  EXPECT_EQ(Anmeldungen_einlesen(), 1);
  QFile neu(G.Archivordner + QStringLiteral("anm.csv"));
  ASSERT_TRUE(neu.open(QIODevice::ReadOnly));
  EXPECT_TRUE(neu.readAll().contains("KursNummer"));
  QFile alt(G.Archivordner + QStringLiteral("anm_2.csv"));
  ASSERT_TRUE(alt.open(QIODevice::ReadOnly));
  EXPECT_EQ(alt.readAll(), QByteArray("alt"));
  EXPECT_FALSE(wartet(QStringLiteral("anm.csv")));
}

TEST_F(Anmeldeimport, EinZuLangerWertLaesstKeineZeileUndDieDateiLiegenBleiben) {
  auto felder = Anmeldefelder(11);
  // Index 4 is the surname, and 101 characters are one more than fits. The failure is reported as
  // Kritisch and leaves the file waiting, while gut.csv in the same run is still stored and
  // archived.
  felder[2 + 2] = QString(101, u'x'); // Nachname holds at most 100 characters
  Anmeldedatei_ablegen(QStringLiteral("lang.csv"), Anmeldetext(felder));
  Anmeldedatei_ablegen(QStringLiteral("gut.csv"), Anmeldetext(Anmeldefelder(12)));
  EXPECT_EQ(Anmeldungen_einlesen(), 1);
  EXPECT_EQ(Anmeldungen_zaehlen(), 1);
  EXPECT_TRUE(wartet(QStringLiteral("lang.csv")));
  EXPECT_TRUE(im_Archiv(QStringLiteral("gut.csv")));
  ASSERT_EQ(meldungen.meldungen().size(), 2u);
  EXPECT_EQ(meldungen.meldungen()[0].stil, Kritisch);
  EXPECT_EQ(meldungen.texte()[1], Meldung_D(1));
}

TEST_F(Anmeldeimport, LeererOrdnerZeigtNichts) {
  EXPECT_EQ(Anmeldungen_einlesen(), 0);
  EXPECT_TRUE(meldungen.texte().isEmpty());
}

// Random bytes, huge lines, NUL bytes and 10,000 fields: the run ends, and every file
// gives either one whole row or none.
TEST_F(Anmeldeimport, ZufallsdateienStuerzenNichtUndSchreibenNieTeilzeilen) {
  // A fixed seed gives the same files on each run, so a failure can be repeated.
  QRandomGenerator zufall(20261226);
  std::vector<QByteArray> dateien;
  for (int i = 0; i < 40; ++i) {
    // The upper bound is exclusive, so the sizes run from 1 to 3999 and no file is empty. The
    // uninitialised bytes are all set in the next loop.
    QByteArray b(static_cast<qsizetype>(zufall.bounded(1, 4000)), Qt::Uninitialized);
    for (char& c : b) c = char(zufall.bounded(256));
    dateien.push_back(b);
  }
  QByteArray kopf = Anmeldekopf_Mobil.toLatin1() + "\r\n";
  QStringList zehntausend;
  for (int i = 0; i < 10000; ++i) zehntausend << QString::number(i);
  dateien.push_back(kopf + zehntausend.join(u';').toLatin1());
  dateien.push_back(kopf + QByteArray(2'000'000, 'x'));
  QByteArray mit_nul = Anmeldetext(Anmeldefelder(900)).toUtf8();
  mit_nul[mit_nul.size() / 2] = '\0';
  dateien.push_back(mit_nul);
  QByteArray nul_name = Anmeldetext(Anmeldefelder(901)).toUtf8();
  // The length 6 is given explicitly, because a plain C string would end at the NUL after the M.
  nul_name.replace("Müller", QByteArray("M\0ller", 6));
  dateien.push_back(nul_name);
  for (int i = 0; i < 20; ++i) {
    // A valid file with some bytes of it replaced at random.
    QByteArray b = CEncodedFile::kodieren(Anmeldetext(Anmeldefelder(1000 + i)), i % 6);
    // The three positions may coincide or receive the byte they already had, so some of these
    // files can stay valid. That is why no fixed import count is expected below.
    for (int k = 0; k < 3; ++k) b[zufall.bounded(static_cast<int>(b.size()))] = char(zufall.bounded(256));
    dateien.push_back(b);
  }
  // There are 40 random, 4 special and 20 damaged files, named z000.csv to z063.csv. The padding
  // keeps the name order equal to the order of creation.
  for (size_t i = 0; i < dateien.size(); ++i)
    Datei_schreiben(G.Anmeldungsordner + QStringLiteral("z%1.csv").arg(i, 3, 10, QLatin1Char('0')), dateien[i]);

  const int neu = Anmeldungen_einlesen();
  EXPECT_EQ(Anmeldungen_zaehlen(), neu);
  // Every stored row is a whole one: the required fields and the status are there.
  Abfrage q(Anmeldedatenbank(), QStringLiteral("select * from [Anmeldungen];"));
  while (q.naechste()) {
    EXPECT_FALSE(q.text("Kursnummer").isEmpty());
    EXPECT_FALSE(q.text("Nachname").isEmpty());
    EXPECT_FALSE(q.istNull("Anmeldezeitpunkt"));
    EXPECT_FALSE(q.istNull("Kursbeginn"));
    EXPECT_NE(q.zahl("extern_id"), 0);
    EXPECT_FALSE(q.istNull("Anmerkung"));
    EXPECT_EQ(q.zahl("Status"), 0);
  }
  // The file with a NUL inside the name loses the NUL and nothing behind it.
  EXPECT_EQ(zeile(901).nachname, QStringLiteral("Mller"));
}

TEST_F(Anmeldeimport, DialogZeigtDieDateienUndImportiert) {
  // Qt needs an application object before the first widget, so this has to come before the dialog
  // is built.
  Testanwendung();
  Anmeldedatei_ablegen(QStringLiteral("x.csv"), Anmeldetext(Anmeldefelder(31)));
  Anmeldedatei_ablegen(QStringLiteral("y.csv"), Anmeldetext(Anmeldefelder(32)));
  Anmeldungen_importieren dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Anmeldungen importieren"));
  EXPECT_EQ(dialog.File1->count(), 2);
  // The button is found by its object name. findChild returns null if that name changes, and the
  // click would then go through a null pointer.
  dialog.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
  EXPECT_EQ(dialog.File1->count(), 0);
  EXPECT_EQ(Anmeldungen_zaehlen(), 2);
  EXPECT_EQ(meldungen.texte(), QStringList{Meldung_D(2)});
}
