/*
 * Checks the plain-text files the program keeps: INI settings, the directories of a facility, its
 * twenty-field master data and the nine-line course preselection. Where a test needs files it
 * works in a temporary directory or a Testinstallation, writes through one function and reads back
 * through its counterpart or as raw bytes. The global G links the calls, since its folder fields
 * decide where names without a directory and facility files end up. Within a test the steps build
 * on the file and variables left by the ones before, so their order matters.
 */
#include "core/Ansi.h"
#include "core/Einrichtung.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Stammdaten.h"
#include "core/Textdatei.h"
#include "core/tests/support/Testinstallation.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace velkaro;

namespace {
// Returns the bytes undecoded, so that line ends and character encoding can be checked.
QByteArray lesen(const QString& pfad) {
  QFile f(pfad);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}
// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper; the
// calling test runs on. The destructor of QFile closes the file, so the content is on disk before
// the caller reads it.
void schreiben(const QString& pfad, const QByteArray& inhalt) {
  QFile f(pfad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(inhalt);
}
} // namespace

TEST(Ini, LesenUndSchreiben) {
  QTemporaryDir dir;
  const QString datei = dir.filePath(QStringLiteral("Velkaro.ini"));
  EXPECT_EQ(INI_lesen("Einstellungen", "Mehrfachsollstellung", "0", datei), u"0"); // no file

  // Blanks around the equals sign and after the value are deliberate, as is the section name with
  // a blank in it.
  schreiben(datei, "; Kommentar\r\n[Einstellungen]\r\nInternet_Versionsabfrage = 1 \r\n\r\n"
                   "[letzte Einstellungen]\r\nAnmeldungen_Jahr=2026\r\n");
  // Section and key match in any case, and " = 1 " yields "1" with its blanks stripped.
  EXPECT_EQ(INI_lesen("einstellungen", "INTERNET_versionsabfrage", "x", datei), u"1");
  // An underscore and a blank make two different sections, so the key is not found here and the
  // default comes back.
  EXPECT_EQ(INI_lesen("letzte_Einstellungen", "Anmeldungen_Jahr", "fehlt", datei), u"fehlt");

  // Three cases in a row: a new key in an existing section, a new section, and a new value for an
  // existing key.
  INI_schreiben("Einstellungen", "Mehrfachsollstellung", "1", datei);
  INI_schreiben("letzte_Einstellungen", "SerienMail_Betreff", "Kursbeginn für Änderungen", datei);
  INI_schreiben("Einstellungen", "Internet_Versionsabfrage", "0", datei);
  EXPECT_EQ(INI_lesen("Einstellungen", "Mehrfachsollstellung", "", datei), u"1");
  EXPECT_EQ(INI_lesen("Einstellungen", "Internet_Versionsabfrage", "", datei), u"0");
  EXPECT_EQ(INI_lesen("letzte Einstellungen", "Anmeldungen_Jahr", "", datei), u"2026");
  EXPECT_EQ(INI_lesen("letzte_Einstellungen", "SerienMail_Betreff", "", datei), u"Kursbeginn für Änderungen");
  // The file stays ANSI with CR LF; the comment and the other section survive.
  const QByteArray roh = lesen(datei);
  // The changed line loses its blanks but keeps its place. The new key goes directly below it,
  // ahead of the blank line that closes the section.
  EXPECT_TRUE(roh.startsWith("; Kommentar\r\n[Einstellungen]\r\nInternet_Versionsabfrage=0\r\n"
                             "Mehrfachsollstellung=1\r\n"));
  EXPECT_TRUE(roh.contains(zuAnsi(QStringLiteral("SerienMail_Betreff=Kursbeginn für Änderungen\r\n"))));
  // In UTF-8 both "ü" and "Ä" begin with the byte C3, while in ANSI they are the single bytes FC
  // and C4.
  EXPECT_FALSE(roh.contains('\xC3')); // no UTF-8

  // Writing the value a key already holds leaves the file as it is.
  const QDateTime zuletzt = QFileInfo(datei).lastModified();
  // The inode tells whether the name still belongs to the same file, which content alone would not
  // show.
  const auto inode = [&] {
    struct stat st {};
    ::stat(QFile::encodeName(datei).constData(), &st);
    return st.st_ino;
  };
  const auto vorher = inode();
  // Without the pause a needless rewrite could carry the same time stamp and go unnoticed.
  QThread::msleep(20);
  INI_schreiben("Einstellungen", "Mehrfachsollstellung", "1", datei);
  EXPECT_EQ(inode(), vorher);
  EXPECT_EQ(QFileInfo(datei).lastModified(), zuletzt);
  INI_schreiben("Einstellungen", "Mehrfachsollstellung", "0", datei);
  // A changed value puts a new file in place of the old one instead of writing into it.
  EXPECT_NE(inode(), vorher);
  INI_schreiben("Einstellungen", "Mehrfachsollstellung", "1", datei);

  const QString lang(300, u'x');
  INI_schreiben("FTP_Export", "FTP_Host", lang, datei);
  // Of the 300 characters the first 254 come back; longer values are cut without an error.
  EXPECT_EQ(INI_lesen("FTP_Export", "FTP_Host", "", datei), QString(254, u'x'));
  // No scratch file is left behind.
  EXPECT_EQ(QDir(dir.path()).entryList({"*.new"}, QDir::Files).size(), 0);
}

// Values that would not read back as they are written (line breaks, blanks at the
// ends, enclosing quotes, backslashes inside quotes) come back whole, and none of
// them leaves a line behind that reads as a key or a section.
TEST(Ini, JederWertKommtUnveraendertZurueck) {
  QTemporaryDir dir;
  const QString datei = dir.filePath(QStringLiteral("Velkaro.ini"));
  // This key is the bait: values 2 and 4 below contain "Mehrfachsollstellung=1", which must not
  // take effect as a line of its own.
  INI_schreiben("Einstellungen", "Mehrfachsollstellung", "0", datei);
  const QString werte[] = {
      QStringLiteral("Guten Tag,\r\n\r\nanbei die Unterlagen."),
      QStringLiteral("erste\n[Einstellungen]\nMehrfachsollstellung=1"),
      QStringLiteral("Zeile\rnoch eine\r"),
      QStringLiteral("\nMehrfachsollstellung=1\n"),
      QStringLiteral("  Blanks an beiden Enden  "),
      QStringLiteral("\"in Anführung\""),
      QStringLiteral("'in Hochkommas'"),
      QStringLiteral("\"C:\\neu\\\""),
      QStringLiteral("Pfad\\mit\\n Rückstrich"),
      QStringLiteral("\"halb"),
      QStringLiteral("\""),
      QStringLiteral("a=b"),
      QString(),
  };
  int nummer = 0;
  for (const QString& wert : werte) {
    const QString schluessel = QStringLiteral("SerienMail_Text%1").arg(++nummer);
    INI_schreiben("letzte_Einstellungen", schluessel, wert, datei);
    // The last value is a null string, which QString treats as equal to an empty one. It must come
    // back empty, not as "fehlt", because the key exists.
    EXPECT_EQ(INI_lesen("letzte_Einstellungen", schluessel, "fehlt", datei), wert) << nummer;
  }
  // Overwriting a quoted value keeps the file in shape too.
  INI_schreiben("letzte_Einstellungen", "SerienMail_Text1", "neu\nzweite Zeile", datei);
  EXPECT_EQ(INI_lesen("letzte_Einstellungen", "SerienMail_Text1", "", datei), u"neu\nzweite Zeile");

  const Ini_Abbild abbild(datei);
  // Starts at 2 because key 1 was overwritten above and no longer matches its entry; key i belongs
  // to werte[i - 1].
  for (int i = 2; i <= nummer; ++i)
    EXPECT_EQ(abbild.wert("letzte_Einstellungen", QStringLiteral("SerienMail_Text%1").arg(i)), werte[i - 1]);
  EXPECT_EQ(abbild.wert("Einstellungen", "Mehrfachsollstellung"), u"0");

  // Two sections, one line per key, nothing else.
  const auto zeilen = Ansi_Zeilen_lesen(datei);
  ASSERT_TRUE(zeilen);
  // Two section lines, one Mehrfachsollstellung and 13 SerienMail_Text keys make 16. A raw line
  // break in a value would raise the count.
  EXPECT_EQ(zeilen->size(), 2 + 1 + nummer);
  int abschnitte = 0;
  for (const QString& z : *zeilen) {
    if (z.startsWith(u'[')) {
      ++abschnitte;
      continue;
    }
    EXPECT_TRUE(z.startsWith(QStringLiteral("SerienMail_Text")) || z.startsWith(QStringLiteral("Mehrfachsollstellung=")))
        << z.toStdString();
  }
  EXPECT_EQ(abschnitte, 2);
  // Plain values stay plain, as other programs wrote and read them.
  EXPECT_TRUE(zeilen->contains(QStringLiteral("SerienMail_Text12=a=b")));
}

// One read of the file serves every key: the snapshot keeps what the file held.
TEST(Ini, AbbildLiestDieDateiEinmal) {
  QTemporaryDir dir;
  const QString datei = dir.filePath(QStringLiteral("Installation.ini"));
  // The first Anzahl stands before any section and must not answer for Einrichtungen. The section
  // then appears twice, differing only in case: both parts count as one, so E002_Zeile1 is found,
  // but the later anzahl=3 loses to 2.
  schreiben(datei, "Anzahl=9\r\n[Einrichtungen]\r\nAnzahl = 2 \r\nE001_Zeile1=Volkshochschule\r\n"
                   "E001_Zeile2=\r\n[einrichtungen]\r\nanzahl=3\r\nE002_Zeile1=Musikschule\r\n");
  const Ini_Abbild ini(datei);
  // With the file gone, the answers below can come only from memory.
  ASSERT_TRUE(QFile::remove(datei));
  EXPECT_EQ(ini.wert("EINRICHTUNGEN", "anzahl"), u"2"); // the first line of a key counts
  EXPECT_EQ(ini.wert("Einrichtungen", "E001_Zeile1"), u"Volkshochschule");
  EXPECT_EQ(ini.wert("Einrichtungen", "E001_Zeile2"), u"");          // present and empty
  EXPECT_EQ(ini.wert("Einrichtungen", "E001_Zeile3"), std::nullopt); // missing
  EXPECT_EQ(ini.wert("Einrichtungen", "E002_Zeile1"), u"Musikschule");
  EXPECT_EQ(ini.lesen("Einrichtungen", "E003_Zeile1", "fehlt"), u"fehlt");
  EXPECT_EQ(ini.datei(), datei);

  // A missing file gives an empty snapshot rather than an exception.
  const Ini_Abbild ohneDatei(datei);
  EXPECT_EQ(ohneDatei.wert("Einrichtungen", "Anzahl"), std::nullopt);
  EXPECT_EQ(ohneDatei.lesen("Einrichtungen", "Anzahl", "1"), u"1");
}

TEST(Ini, DateiOhneVerzeichnisLiegtImProfilordner) {
  QTemporaryDir dir;
  // The closing slash is part of the folder value, as in the other folder fields of G.
  G.Profilordner = dir.path() + u'/';
  INI_schreiben("Einstellungen", "Internet_Versionsabfrage", "1", "Velkaro.ini");
  EXPECT_TRUE(QFile::exists(dir.filePath("Velkaro.ini")));
  // The file name is matched without regard to case as well.
  EXPECT_EQ(INI_lesen("Einstellungen", "Internet_Versionsabfrage", "0", "velkaro.INI"), u"1");
}

TEST(Ini, SchreibfehlerWirdGemeldet) {
  // Reading a missing file falls back to the default, but a write that cannot be done throws, so
  // that a lost setting does not pass unnoticed.
  EXPECT_THROW(INI_schreiben("A", "B", "C", "/gibt/es/nicht/x.ini"), DateiFehler);
}

TEST(Einrichtung, Verzeichnisse) {
  test::Testinstallation inst;
  EXPECT_EQ(Einrichtungsname(7), u"E007");
  EXPECT_EQ(Einrichtungsname(10), u"E010");
  for (const char* unter :
       {"daten", "vorlagen", "temp", "data", "Mailausgang", "FTP", "Anmeldungen", "Anmeldungen/Archiv"})
    EXPECT_TRUE(QDir(G.Einrichtungsordner + QString::fromLatin1(unter)).exists()) << unter;
  EXPECT_EQ(G.Datenbankpfad, G.Programmordner + "E001/velkaro.mdb");
  EXPECT_EQ(G.Archivordner, G.Programmordner + "E001/Anmeldungen/Archiv/");
  EXPECT_EQ(G.Einrichtungsnamen[0][1], u"Testschule");
  EXPECT_EQ(G.Stammdatenwerte[Stammzeile::Name1], u"Testschule");

  // Passed without a closing slash on purpose: the call adds it to the caller's variable and
  // returns the new path, also with a slash, in pfad.
  QString eltern = G.Programmordner + "E001";
  QString pfad;
  Unterverzeichnis_anlegen(eltern, "neu", pfad);
  EXPECT_TRUE(eltern.endsWith(u'/'));
  EXPECT_EQ(pfad, G.Programmordner + "E001/neu/");

  const QString basis = G.Programmordner + "eins/zwei";
  QDir().mkpath(G.Programmordner + "eins");
  QDir().mkdir(basis);
  // Here the slash goes the other way: it is removed from the caller's "drei/", while the result
  // still ends in one.
  QString unter = QStringLiteral("drei/");
  QString ergebnis;
  Verzeichnis_anlegen(basis, ergebnis, unter);
  EXPECT_EQ(unter, u"drei");
  EXPECT_EQ(ergebnis, basis + "/drei/");
  EXPECT_TRUE(QDir(ergebnis).exists());

  // A facility whose directory is missing is not created here.
  G.Einrichtung_Nr = 3;
  EXPECT_THROW(Einrichtung_einrichten(3), DateiFehler);
}

TEST(Stammdaten, LesenUndSchreiben) {
  test::Testinstallation inst;
  Stammdatenfeld w;
  // Starts as true so that the false expected below must come from the call.
  bool fehlt = true;
  const QString pfad = G.Einrichtungsordner + "Stamm.dat";

  // Only 12 lines; lines 1 and 2 of the file are not what is read.
  QStringList zwoelf;
  for (int i = 1; i <= 12; ++i) zwoelf << QStringLiteral("Wert %1 ä").arg(i);
  Ansi_Zeilen_schreiben(pfad, zwoelf);
  Stammdaten_lesen(fehlt, G.Einrichtungsordner, w);
  EXPECT_FALSE(fehlt);
  // The file's first line is "Wert 1 ä", so fields 1 and 2 come from elsewhere; from field 3 on,
  // the index is the line number.
  EXPECT_EQ(w[1], u"Testschule");
  EXPECT_EQ(w[2], u"Zweite Zeile");
  EXPECT_EQ(w[12], u"Wert 12 ä");
  EXPECT_TRUE(w[13].isEmpty());

  for (int k = 3; k <= 20; ++k) w[k] = QStringLiteral("Z%1").arg(k);
  Stammdaten_schreiben(G.Einrichtungsordner, w);
  Stammdatenfeld zurueck;
  Stammdaten_lesen(fehlt, G.Einrichtungsordner, zurueck);
  EXPECT_FALSE(fehlt);
  EXPECT_EQ(zurueck, w);
  // All twenty lines are written, each with its own line end, including the last.
  EXPECT_EQ(lesen(pfad).count("\r\n"), 20);

  // A lower-case file name is found and rewritten under its own name.
  QFile::rename(pfad, G.Einrichtungsordner + "stamm.dat");
  Stammdaten_lesen(fehlt, G.Einrichtungsordner, zurueck);
  EXPECT_FALSE(fehlt);
  Stammdaten_schreiben(G.Einrichtungsordner, w);
  EXPECT_FALSE(QFile::exists(pfad));

  QFile::remove(G.Einrichtungsordner + "stamm.dat");
  Stammdaten_lesen(fehlt, G.Einrichtungsordner, zurueck);
  // Without a file the flag is set and the fields are emptied, even those that held values from
  // the previous read.
  EXPECT_TRUE(fehlt);
  EXPECT_TRUE(zurueck[1].isEmpty());

  QStringList zuviel(22, QStringLiteral("x"));
  Ansi_Zeilen_schreiben(pfad, zuviel);
  Stammdaten_lesen(fehlt, G.Einrichtungsordner, zurueck);
  // The flag is also set for a file with too many lines, here 22 for 20 fields, although the
  // fields have been filled. It therefore does not prove that nothing was read.
  EXPECT_TRUE(fehlt);
  EXPECT_EQ(zurueck[20], u"x");
}

TEST(Kursvorwahl, SpeichernUndLaden) {
  test::Testanwendung();
  test::Testinstallation inst;
  // The shared parent makes the buttons exclude each other and deletes them, which is why they are
  // created with new.
  QWidget gruppe; // the two option buttons of one option group
  auto* o1p = new QRadioButton(&gruppe);
  auto* o2p = new QRadioButton(&gruppe);
  QRadioButton& o1 = *o1p;
  QRadioButton& o2 = *o2p;
  QComboBox l1, l2, l3;
  for (QComboBox* l : {&l1, &l2, &l3})
    for (int i = 0; i < 5; ++i) l->addItem(QString::number(i));
  QLineEdit t1, t2, t3, t4;

  // Line order is two options, three list indexes, four dates. " 0 " and "1, rest" still count as
  // 0 and 1; with five entries per list, 4 is the last valid index.
  Ansi_Zeilen_schreiben(G.Einrichtungsordner + "Kursvorwahl.dat",
                        {" 0 ", "1, rest", "5", "4", "-1", "01.02.2021", "31.02.2021", "Text", ""});
  // Values other than the initial ones, so that keeping the index and clearing the text can be
  // told from doing nothing or resetting.
  l1.setCurrentIndex(2);
  t3.setText("alt");
  Kursvorwahl_laden(&o1, &o2, &l1, &l2, &l3, &t1, &t2, &t3, &t4);
  EXPECT_FALSE(o1.isChecked());
  EXPECT_TRUE(o2.isChecked());
  EXPECT_EQ(l1.currentIndex(), 2); // 5 is out of range: kept
  EXPECT_EQ(l2.currentIndex(), 4);
  EXPECT_EQ(t1.text(), u"01.02.2021");
  // "31.02.2021" has the form of a date but is no calendar day, so it is dropped just like "Text".
  EXPECT_TRUE(t2.text().isEmpty());
  EXPECT_TRUE(t3.text().isEmpty());

  // Checking o1 releases o2, hence "1", "0" in the saved file.
  o1.setChecked(true);
  l3.setCurrentIndex(1);
  t4.setText("03.04.2022");
  Kursvorwahl_speichern(&o1, &o2, &l1, &l2, &l3, &t1, &t2, &t3, &t4);
  const auto zeilen = Ansi_Zeilen_lesen(G.Einrichtungsordner + "Kursvorwahl.dat");
  ASSERT_TRUE(zeilen);
  // Empty fields are saved as empty lines, because each value is known only by its position.
  EXPECT_EQ(*zeilen, QStringList({"1", "0", "2", "4", "1", "01.02.2021", "", "", "03.04.2022"}));

  // A short file restores what it has and leaves the rest.
  Ansi_Zeilen_schreiben(G.Einrichtungsordner + "Kursvorwahl.dat", {"0", "1", "3"});
  Kursvorwahl_laden(&o1, &o2, &l1, &l2, &l3, &t1, &t2, &t3, &t4);
  EXPECT_TRUE(o2.isChecked());
  EXPECT_EQ(l1.currentIndex(), 3);
  EXPECT_EQ(t4.text(), u"03.04.2022");
}
