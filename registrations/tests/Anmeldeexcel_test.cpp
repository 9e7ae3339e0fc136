/*
 * Checks the Excel workbooks made from registrations: the files for single courses and the export
 * of the list. The tests put registrations into the test database, write workbooks through the
 * window's buttons or by direct calls, and read them back with a Python script whose JSON answer
 * lesen returns and zeile cuts into rows. Other tests compare the workbook contents before they
 * are written, or look at file names, access rights and what happens when a file cannot be
 * written.
 */
#include "registrations/Anmeldeexcel.h"

#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "registrations/Anmeldungen.h"
#include "registrations/tests/Anmeldetestdaten.h"

#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Debian's own python3 with python3-openpyxl reads the workbook back.
const char* const Leser = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
zeilen = [[("" if c.value is None else str(c.value)) for c in r] for r in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=ws.max_column)]
def kopf(z):
    return [ws.cell(row=z, column=s).value for s in range(1, 25)]
aus = {
  "blatt": ws.title, "blaetter": len(wb.worksheets), "spalten": ws.max_column, "zeilen": zeilen,
  "titel_fett": bool(ws["A1"].font.b), "titel_groesse": float(ws["A1"].font.sz or 0),
  "breite_A": ws.column_dimensions["A"].width, "breite_V": ws.column_dimensions["V"].width,
  "quer": ws.page_setup.orientation, "zentriert": bool(ws.print_options.horizontalCentered),
  "rand_links": ws.page_margins.left,
}
for z in range(1, ws.max_row + 1):
    if ws.cell(row=z, column=1).value == "Anmeldung":
        c = ws.cell(row=z, column=24)
        aus["kopfzeile"] = z
        aus["kopf_fett"] = bool(c.font.b)
        aus["kopf_farbe"] = str(c.fill.fgColor.rgb)
    if ws.cell(row=z, column=1).border.top.style == "thin" and ws.cell(row=z, column=24).border.top.style == "thin":
        aus["schlusszeile"] = z
if "kopfzeile" in aus and ws.max_row > aus["kopfzeile"]:
    z = aus["kopfzeile"] + 1
    aus["format_B"] = ws.cell(row=z, column=2).number_format
    aus["format_J"] = ws.cell(row=z, column=10).number_format
    aus["format_M"] = ws.cell(row=z, column=13).number_format
print(json.dumps(aus))
)PY";

// A failed read is recorded as a test failure and gives an empty object, so the caller's
// comparisons go on against empty values instead of stopping.
QJsonObject lesen(const QString& pfad) {
  QProcess p;
  // The absolute path keeps another python3 in the search path from being used. After -c the
  // script text is not counted as an argument of its own, so the workbook's path arrives as
  // sys.argv[1].
  p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(Leser), pfad});
  // waitForFinished is also false when the program could not be started, not only after the sixty
  // seconds.
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << p.readAllStandardError().toStdString();
    return {};
  }
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Empty cells at the end are dropped, so a title row of 24 cells compares as a list of one text;
// empty cells before the last filled one stay and keep the column positions. A row beyond the end
// gives an empty list.
QStringList zeile(const QJsonObject& o, int z) { // 1-based
  QStringList t;
  for (const auto& v : o[QStringLiteral("zeilen")].toArray().at(z - 1).toArray()) t << v.toString();
  while (!t.isEmpty() && t.last().isEmpty()) t.removeLast();
  return t;
}

// Adds one registration and returns its id. Everything but the four arguments is fixed, and the
// expected cells below rely on these values. The arguments bind in column order, with the birth
// date before the status; nullptr stores no birth date.
int64_t anmeldung(const QString& kurs, const QString& name, int status, const Wert& geburtstag) {
  return Anmeldedatenbank().einfuegen(
      QStringLiteral("insert into [Anmeldungen] ([extern_id], [Anmeldezeitpunkt], [Kursnummer], [Kursbeginn], "
                     "[Nachname], [Vorname], [PLZ], [Ort], [Geburtstag], [Telpriv], [IBAN], [Status], "
                     "[Bearbeitungsbemerkung], [Uebernahme_in_Kurs]) values (1, '2026-11-02 08:30:00', ?, "
                     "'2027-01-15', ?, 'Jürgen', '01067', 'Düsseldorf', ?, '0221 5', 'DE89 3704', ?, 'intern', 1);"),
      {kurs, name, geburtstag, status});
}

} // namespace

// Googletest builds a new fixture for each test. The members are destroyed in reverse order, so
// the message recorder goes before the installation.
class Excel : public ::testing::Test {
protected:
  void SetUp() override { Testanwendung(); }
  Testinstallation inst;
  Meldungsrekorder meldungen;
};

TEST(Kursdatei, NamenAusErlaubtenZeichen) {
  // The cases show the replacements: a slash becomes "-", "<" becomes "k", ">" becomes "g", a
  // double quote becomes an apostrophe, and backslash, colon, star, question mark, bar and control
  // characters become "_". The title of a line feed and a tab thus gives two underscores between
  // the two separators.
  struct Fall {
    const char* id;
    const char* nummer;
    const char* titel;
    const char* name;
  };
  for (const Fall& f : {
           Fall{"7", "26/K 01", "Töpfern <Anfänger>", "Anmeldungen_26-K 01_Töpfern kAnfängerg_7.xlsx"},
           Fall{"8", "A\"B", "x\\..\\y:z*?|", "Anmeldungen_A'B_x_.._y_z____8.xlsx"},
           Fall{"9", "K1", "\n\t", "Anmeldungen_K1____9.xlsx"},
       })
    EXPECT_EQ(Kursdateiname(QLatin1String(f.id), QString::fromUtf8(f.nummer), QString::fromUtf8(f.titel)),
              QString::fromUtf8(f.name));
  // Only the title is shortened: "Anmeldungen_K_" takes 14 characters and "_12345.xlsx" 11, which
  // leaves 125 of the 400 for it. The id must survive, since it keeps the files of courses with
  // equal titles apart.
  const QString lang = Kursdateiname(QStringLiteral("12345"), QStringLiteral("K"), QString(400, u'x'));
  EXPECT_EQ(lang.size(), 150);
  EXPECT_TRUE(lang.endsWith(QStringLiteral("_12345.xlsx")));
  // A slash in the name would turn it into a path to another folder.
  for (QChar c : Kursdateiname(QStringLiteral("1"), QStringLiteral("../.."), QStringLiteral("/etc")))
    EXPECT_NE(c, u'/');
}

TEST_F(Excel, KursdateienJeKursMitEchtemLeser) {
  const int64_t k1 = Kurs_mit_Beginn(QStringLiteral("26/K 01"), QStringLiteral("15.01.2027"), 1,
                                     QStringLiteral("30.03.2027"));
  // The slash in the title must become "-" in the file name but stay in the cell of the workbook.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_bezeichnung] = 'Töpfern/Ton' where [kur_id] = ?;"),
                              {Wert(static_cast<long long>(k1))});
  // This course gets no registrations and still has to receive a file.
  const int64_t k2 = Kurs_mit_Beginn(QStringLiteral("26/K 02"), QStringLiteral("20.01.2027"));
  Kurs_mit_Beginn(QStringLiteral("26/K 03"), QStringLiteral("20.02.2028")); // outside the period
  // The first two belong to the course despite blanks and lower case; "26/K 011" merely begins
  // with its number and must stay out.
  anmeldung(QStringLiteral(" 26/k 01 "), QStringLiteral("Müller"), 0, QStringLiteral("1980-03-02"));
  anmeldung(QStringLiteral("26/K 01"), QStringLiteral("Weiß"), 3, nullptr);
  anmeldung(QStringLiteral("26/K 011"), QStringLiteral("Fremd"), 0, nullptr);

  Anmeldungen w;
  w.Command10->click();
  // isHidden asks for the widget's own state, so it answers correctly although the test does not
  // show the window.
  EXPECT_FALSE(w.Frame4->isHidden());
  EXPECT_FALSE(w.ListView1->isEnabled());
  // The period starts out as the whole year of the test date, 26.12.2026, which the "Stand" rows
  // show as well.
  EXPECT_EQ(w.Text10[0]->text(), QStringLiteral("01.01.2026"));
  EXPECT_EQ(w.Text10[1]->text(), QStringLiteral("31.12.2026"));
  // A start after the end must be refused with a message.
  w.Text10[0]->setText(QStringLiteral("01.01.2027"));
  w.Text10[1]->setText(QStringLiteral("31.12.2026"));
  w.Command11->click();
  EXPECT_EQ(meldungen.texte().back(), QStringLiteral("Der Zeitraum wurde nicht korrekt eingegeben."));
  // With the end corrected, the starts on 15.01.2027 and 20.01.2027 lie inside and the one on
  // 20.02.2028 outside, hence two files.
  w.Text10[1]->setText(QStringLiteral("31.12.2027"));
  w.Command11->click();
  const QString ordner = G.Einrichtungsordner + QStringLiteral("Anmeldedateien/");
  EXPECT_EQ(meldungen.texte().back(), QStringLiteral("Es wurden 2 Dateien im Verzeichnis %1 erstellt.").arg(ordner));
  EXPECT_TRUE(w.ProgressBar1->isHidden());
  // The bar is hidden after the run but keeps its last value, one step for each of the two
  // courses.
  EXPECT_EQ(w.ProgressBar1->value(), 2);
  const QString name1 = QStringLiteral("Anmeldungen_26-K 01_Töpfern-Ton_%1.xlsx").arg(k1);
  const QString name2 = QStringLiteral("Anmeldungen_26-K 02_Kurs 26-K 02_%1.xlsx").arg(k2);
  EXPECT_EQ(QDir(ordner).entryList(QDir::Files, QDir::Name), (QStringList{name1, name2}));
  // The workbooks hold personal data: nothing for others; the course office takes them over.
  for (const QString& n : {name1, name2}) EXPECT_EQ(Rechte(ordner + n) & 07, 0) << n.toStdString();

  const QJsonObject a = lesen(ordner + name1);
  EXPECT_EQ(a[QStringLiteral("blatt")].toString(), QStringLiteral("Anmeldungen"));
  EXPECT_EQ(a[QStringLiteral("spalten")].toInt(), 24);
  EXPECT_EQ(zeile(a, 1), QStringList{"Kurs-Anmeldungen"});
  EXPECT_TRUE(a[QStringLiteral("titel_fett")].toBool());
  EXPECT_EQ(a[QStringLiteral("titel_groesse")].toDouble(), 15.0);
  EXPECT_EQ(zeile(a, 2), (QStringList{"Kursnummer:", "26/K 01"}));
  EXPECT_EQ(zeile(a, 3), (QStringList{"Bezeichnung:", "Töpfern/Ton"}));
  EXPECT_EQ(zeile(a, 4), (QStringList{"Durchführungszeit:", "15.01.2027 bis 30.03.2027"}));
  EXPECT_EQ(zeile(a, 5), (QStringList{"Stand:", "26.12.2026"}));
  // The title takes row 1 and the four details rows 2 to 5; the column headings stand in row 7 and
  // the registrations start in row 8.
  EXPECT_EQ(a[QStringLiteral("kopfzeile")].toInt(), 7);
  QStringList kopf;
  for (const auto& s : Anmeldelistenspalten) kopf << QString::fromUtf8(s.titel);
  EXPECT_EQ(zeile(a, 7), kopf);
  EXPECT_TRUE(a[QStringLiteral("kopf_fett")].toBool());
  // openpyxl gives the colour as ARGB: FF for opaque, then 80E0FF.
  EXPECT_EQ(a[QStringLiteral("kopf_farbe")].toString(), QStringLiteral("FF80E0FF"));
  // The course number appears as typed, blanks included, while the date is rewritten and the IBAN
  // loses its blank. The row ends with the IBAN: a course file leaves the later columns empty,
  // although anmeldung stores a remark and a course mark.
  EXPECT_EQ(zeile(a, 8), (QStringList{"02.11.2026 08:30:00", "offen", " 26/k 01 ", "Müller", "Jürgen", "", "", "", "",
                                      "01067", "Düsseldorf", "02.03.1980", "0221 5", "", "", "", "DE893704"}));
  EXPECT_EQ(zeile(a, 9).mid(0, 4), (QStringList{"02.11.2026 08:30:00", "abgewiesen", "26/K 01", "Weiß"}));
  EXPECT_EQ(zeile(a, 9).value(11), QString()); // no birth date
  // Column J holds the postcode; the text format keeps the leading zero of 01067 when the cell is
  // edited.
  EXPECT_EQ(a[QStringLiteral("format_J")].toString(), QStringLiteral("@"));
  EXPECT_EQ(a[QStringLiteral("format_M")].toString(), QStringLiteral("General"));
  // Two registrations fill rows 8 and 9, so the line that closes the table is the top border of
  // row 10.
  EXPECT_EQ(a[QStringLiteral("schlusszeile")].toInt(), 10);
  EXPECT_EQ(a[QStringLiteral("breite_A")].toDouble(), 20.0 + 0.7109375); // libxlsxwriter's padding
  EXPECT_NE(a[QStringLiteral("quer")].toString(), QStringLiteral("landscape"));

  const QJsonObject b = lesen(ordner + name2);
  // Without registrations one row with this note takes their place, and the closing line moves up
  // to row 9.
  EXPECT_EQ(zeile(b, 8), QStringList{"keine Anmeldungen vorliegend."});
  EXPECT_EQ(b[QStringLiteral("schlusszeile")].toInt(), 9);

  // A second run replaces the files; no scratch file stays behind.
  w.Command11->click();
  // Hidden files are listed too, so a leftover whose name begins with a dot would be counted.
  EXPECT_EQ(QDir(ordner).entryList(QDir::Files | QDir::Hidden).size(), 2);
  w.Command12->click();
  EXPECT_TRUE(w.Frame4->isHidden());
  EXPECT_TRUE(w.ListView1->isEnabled());
}

// Line ends and tabs around a stored number must not hide a registration from its course, on
// either side of the number.
TEST_F(Excel, DieKursdateiFindetNummernMitZeilenendenUndTabulatoren) {
  for (const char* nummer : {"\n26/K 01", "26/K 01\r\n", "\t26/K 01 ", "26/K 01"})
    anmeldung(QString::fromLatin1(nummer), QStringLiteral("Müller"), 0, nullptr);
  anmeldung(QStringLiteral("26/K 011"), QStringLiteral("Fremd"), 0, nullptr);
  const Anmeldemappe m = Kursmappe(QStringLiteral("26/K 01"), QStringLiteral("Töpfern"), QStringLiteral("15.01.2027"),
                                   QStringLiteral("30.03.2027"));
  // The four spellings of the number are found, the longer number "26/K 011" is not.
  EXPECT_EQ(m.zeilen.size(), 4u);
}

TEST_F(Excel, UnschreibbarerOrdnerWirdGemeldetUndNichtGezaehlt) {
  Kurs_mit_Beginn(QStringLiteral("K1"), QStringLiteral("15.01.2027"));
  const QString ordner = G.Einrichtungsordner + QStringLiteral("Anmeldedateien");
  // A file where the folder belongs: nothing can be written there.
  Datei_schreiben(ordner, "kein Ordner");
  QStringList fehler;
  // The period is passed as numbers of the form year, month, day: 20270101 is 01.01.2027.
  const auto kurse = Kurse_bestimmen_im_Beginnjahr(20270101, 20271231);
  ASSERT_EQ(kurse.size(), 1u);
  // The returned list names only files that were written. A failed course goes into fehler
  // instead, its entry beginning with the file name so that the user can tell which one is absent.
  EXPECT_TRUE(Kursdateien_erstellen(kurse, fehler).isEmpty());
  ASSERT_EQ(fehler.size(), 1);
  EXPECT_TRUE(fehler[0].startsWith(QStringLiteral("Anmeldungen_K1_Kurs K1_"))) << fehler[0].toStdString();
}

TEST_F(Excel, ListenexportMitFilternUndEchtemLeser) {
  anmeldung(QStringLiteral("K1"), QStringLiteral("Müller"), 0, QStringLiteral("1980-03-02"));
  anmeldung(QStringLiteral("K2"), QStringLiteral("Özil"), 0, nullptr);
  Aussenrekorder aussen;
  Anmeldungen w;
  // Entry 2 is the filter for unprocessed registrations, as row 4 of the workbook confirms.
  w.Combo5->setCurrentIndex(2);
  w.Text3[1]->setText(QStringLiteral("01.01.2027"));
  w.Command3->click();
  ASSERT_EQ(aussen.auftraege().size(), 1u);
  // The path is taken from the recorded order, because the file name changes from one export to
  // the next.
  const QString pfad = aussen.auftraege()[0].ziel;
  EXPECT_TRUE(pfad.endsWith(QStringLiteral(".xlsx")));
  // The notice names the file and the folder of the user's profile it lies in.
  ASSERT_FALSE(meldungen.texte().isEmpty());
  EXPECT_EQ(meldungen.texte().back(),
            QStringLiteral("Die Anmeldungsliste wurde als Excel-Datei gespeichert.\n\nDatei:\t") +
                QFileInfo(pfad).fileName() + QStringLiteral("\nOrdner:\t") + G.Profilordner +
                QStringLiteral("Anmeldungslisten"));
  // The list carries six details in rows 2 to 7, two more than a course file, so its headings
  // stand in row 9, the two registrations in rows 10 and 11 and the closing line at row 12.
  const QJsonObject o = lesen(pfad);
  EXPECT_EQ(o[QStringLiteral("spalten")].toInt(), 24);
  EXPECT_EQ(zeile(o, 2), (QStringList{"Anmeldejahr:", "alle"}));
  EXPECT_EQ(zeile(o, 3), (QStringList{"Kursbeginnzeitraum:", "nicht ausgewählt"}));
  EXPECT_EQ(zeile(o, 4), (QStringList{"Verarbeitungsstatus:", "unverarbeitete Anmeldungen"}));
  EXPECT_EQ(zeile(o, 5), (QStringList{"Kursnummer:", "alle"}));
  EXPECT_EQ(zeile(o, 6), (QStringList{"Selektierung:", "Nachname = "}));
  EXPECT_EQ(zeile(o, 7), (QStringList{"Stand:", "26.12.2026"}));
  EXPECT_EQ(o[QStringLiteral("kopfzeile")].toInt(), 9);
  EXPECT_EQ(zeile(o, 10).value(3), QStringLiteral("Müller"));
  // Course mark, remark and course start are filled here, unlike in a course file. value gives an
  // empty text for a position past the end of a shortened row, so a missing cell fails the
  // comparison instead of reading out of range.
  EXPECT_EQ(zeile(o, 10).value(20), QStringLiteral("Ja"));
  EXPECT_EQ(zeile(o, 10).value(21), QStringLiteral("intern"));
  EXPECT_EQ(zeile(o, 10).value(23), QStringLiteral("15.01.2027"));
  EXPECT_EQ(zeile(o, 11).value(3), QStringLiteral("Özil"));
  EXPECT_EQ(o[QStringLiteral("format_B")].toString(), QStringLiteral("@"));
  EXPECT_EQ(o[QStringLiteral("schlusszeile")].toInt(), 12);
  EXPECT_EQ(o[QStringLiteral("quer")].toString(), QStringLiteral("landscape"));
  EXPECT_TRUE(o[QStringLiteral("zentriert")].toBool());
  // openpyxl reports margins in inches: 5 points at 72 to the inch are about 0.0694, compared with
  // a tolerance for rounding.
  EXPECT_NEAR(o[QStringLiteral("rand_links")].toDouble(), 5.0 / 72.0, 0.001);
  // V is the 22nd column, the remark at index 21, and is wider than the first column.
  EXPECT_EQ(o[QStringLiteral("breite_V")].toDouble(), 30.0 + 0.7109375);
}

// Exports twice in a row: the second file has a new name and the first one is gone afterwards.
TEST_F(Excel, DerListenexportLiegtNurFuerDenBenutzerLesbarUndErsetztDenVorigen) {
  anmeldung(QStringLiteral("K1"), QStringLiteral("Müller"), 0, QStringLiteral("1980-03-02"));
  Aussenrekorder aussen;
  Anmeldungen w;
  w.Command3->click();
  w.Command3->click();
  ASSERT_EQ(aussen.auftraege().size(), 2u) << meldungen.texte().join(u'|').toStdString();
  const QString erste = aussen.auftraege()[0].ziel, zweite = aussen.auftraege()[1].ziel;
  EXPECT_NE(erste, zweite);
  EXPECT_FALSE(QFileInfo::exists(erste));
  ASSERT_TRUE(QFileInfo::exists(zweite));
  const auto nur_besitzer = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
  // Qt reports the rights of the running user in the User flags beside those of the owner, so both
  // sets are masked out. What remains are the rights of group and others, which must be zero.
  EXPECT_EQ(QFile::permissions(zweite) & ~nur_besitzer &
                ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
            0);
  const QString ordner = QFileInfo(zweite).absolutePath();
  // The folder is held to the same rule; its owner needs the execute right to enter it, which is
  // why the mask allows that one.
  EXPECT_EQ(QFile::permissions(ordner) & ~nur_besitzer &
                ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
            0);
  // Nothing of it in the folders that every workstation shares.
  for (const QString& geteilt : {G.Tempordner, G.Einrichtungsordner, G.Programmordner})
    if (!geteilt.isEmpty()) {
      // Folders without a set path are skipped, because QDir takes an empty path as the current
      // directory.
      EXPECT_FALSE(zweite.startsWith(QDir(geteilt).absolutePath())) << geteilt.toStdString();
    }
  // The details take the same rows when no filter is chosen, so the headings are again in row 9.
  EXPECT_EQ(lesen(zweite)[QStringLiteral("kopfzeile")].toInt(), 9);
}

// The library writes through the scratch file's descriptor and the workbook takes its
// name by a rename: a link planted at the name is replaced, never written through; a
// course's file is the course office's (the folder's group), a list its maker's.
TEST_F(Excel, EinGelegterLinkWirdErsetztNichtBeschrieben) {
  QTemporaryDir fremd;
  const QString opfer = fremd.filePath(QStringLiteral("eigenes.txt"));
  Datei_schreiben(opfer, "meins");
  ::umask(022);
  // Under the umask 022 a file created with 0660 would end up as 0640, so the expected mode can
  // only come from rights set explicitly.
  const QString ordner = Anmeldedateiordner();
  Geteilter_Ordner(ordner);
  // A workbook with one detail and no registrations is enough; the detail lands in row 2 under the
  // title.
  Anmeldemappe m;
  m.kursdatei = true;
  m.info = {{QStringLiteral("Kurs:"), QStringLiteral("26/K 01")}};
  for (const auto& [rechte, modus] : {std::pair{Dateirechte::Gruppe, 0660}, std::pair{Dateirechte::Besitzer, 0600}}) {
    // The trace shows the mode in decimal: 432 is 0660 and 384 is 0600.
    SCOPED_TRACE(modus);
    const QString pfad = ordner + QStringLiteral("Anmeldungen_K1.xlsx");
    // The second round finds the workbook of the first at this name, and symlink fails when the
    // name is taken.
    QFile::remove(pfad);
    ASSERT_EQ(::symlink(QFile::encodeName(opfer).constData(), QFile::encodeName(pfad).constData()), 0);
    QString fehler;
    ASSERT_TRUE(Anmeldemappe_schreiben(pfad, m, fehler, rechte)) << fehler.toStdString();
    EXPECT_FALSE(QFileInfo(pfad).isSymLink());
    EXPECT_EQ(Rechte(pfad), modus);
    EXPECT_EQ(zeile(lesen(pfad), 2), (QStringList{"Kurs:", "26/K 01"}));
    // The link's target is read directly, since a workbook that reads back well does not show
    // whether the target was changed.
    QFile f(opfer);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("meins"));
  }
  // With the System filter broken links are listed too, which Files alone would leave out.
  EXPECT_EQ(QDir(ordner).entryList({QStringLiteral("*.new")}, QDir::Files | QDir::System), QStringList());
}

TEST_F(Excel, EinLesenFuerAlleKurseGibtJedemKursSeineAnmeldungen) {
  // Course numbers as they are typed: blanks at either end, other case, umlauts, a
  // tab, none; two courses of one number; one course without registrations.
  for (const char* nummer :
       {" 26/k 01 ", "26/K 01", "26/K 01\t", "26/Ä", "26/a", "26/ä", "", "  ", "Strasse", "Straße", "K9"})
    anmeldung(QString::fromUtf8(nummer), QStringLiteral("Name ") + QString::fromUtf8(nummer), 0, nullptr);
  // This registration has no course number at all, as distinct from the empty and blank ones
  // above.
  Anmeldedatenbank().ausfuehren(
      QStringLiteral("insert into [Anmeldungen] ([extern_id], [Nachname]) values (2, 'ohne');"));
  std::vector<Beginnkurs> kurse;
  int id = 0;
  for (const char* nummer : {"26/K 01", "26/k 01", " 26/K 01\t", "26/A", "26/ä", "", "strasse", "STRASSE", "leer"})
    kurse.push_back({QString::number(++id), QString::fromUtf8(nummer), QStringLiteral("1"), QStringLiteral("Kurs"),
                     QStringLiteral("15.01.2027"), QStringLiteral("30.03.2027")});
  // Kursmappen builds the workbooks of all courses in one call; Kursmappe, called for each course
  // below, serves as the measure. Both must agree in details, rows and row order.
  const std::vector<Anmeldemappe> alle = Kursmappen(kurse);
  ASSERT_EQ(alle.size(), kurse.size());
  size_t zeilen = 0;
  for (size_t i = 0; i < kurse.size(); ++i) {
    const Anmeldemappe einzeln = Kursmappe(kurse[i].nummer, kurse[i].bezeichnung, kurse[i].beginn, kurse[i].ende);
    EXPECT_EQ(alle[i].info, einzeln.info) << i;
    EXPECT_EQ(alle[i].zeilen, einzeln.zeilen) << kurse[i].nummer.toStdString();
    EXPECT_TRUE(alle[i].kursdatei);
    zeilen += einzeln.zeilen.size();
  }
  // The cases are not all empty: the first course has three registrations in ID order
  // (the one with a tab behind its number among them).
  ASSERT_EQ(alle[0].zeilen.size(), 3u);
  // Column 2 holds the course number as stored, which shows that matching ignores blanks, case and
  // tabs without changing the text.
  EXPECT_EQ(alle[0].zeilen[0][2], u" 26/k 01 ");
  EXPECT_EQ(alle[0].zeilen[2][2], u"26/K 01\t");
  // The first two courses differ only in case; with three registrations each they make six, so
  // more than six needs a match in a further course.
  EXPECT_GT(zeilen, 6u);
}
