// Letters from a .docx template made by the test, merged for three participants of
// the person selection and read back by Debian's python3-docx and, as PDF made by
// LibreOffice, by pdftotext.
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "templates/Briefe.h"
#include "templates/Empfaengerdatei.h"
#include "templates/tests/Vorlagenhilfe.h"
#include "core/tests/support/Kindprozess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Word's forms of a field: a complex MERGEFIELD whose instruction is split over two
// runs, a «Feldname» text split over three runs, a simple field, an unknown field.
const QStringList Vorlagentext = {
    QStringLiteral(R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r>)"
                   R"(<w:r><w:instrText xml:space="preserve"> MERGE</w:instrText></w:r>)"
                   R"(<w:r><w:instrText xml:space="preserve">FIELD tln_briefanrede \* MERGEFORMAT </w:instrText></w:r>)"
                   R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)"
                   R"(<w:r><w:rPr><w:b/></w:rPr><w:t>«tln_briefanrede»</w:t></w:r>)"
                   R"(<w:r><w:fldChar w:fldCharType="end"/></w:r><w:r><w:t>,</w:t></w:r>)"),
    QStringLiteral(
        R"(<w:r><w:t xml:space="preserve">Name: «tln_</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>VOR</w:t></w:r>)"
        R"(<w:r><w:t xml:space="preserve">name» </w:t></w:r>)"
        R"(<w:fldSimple w:instr=" MERGEFIELD  tln_name "><w:r><w:t>«tln_name»</w:t></w:r></w:fldSimple>)"),
    QStringLiteral(R"(<w:r><w:t>Saldo: «tln_saldo» EUR, «Unbekannt» bleibt.</w:t></w:r>)"),
    QStringLiteral(R"(<w:r><w:t>«stm_name1», «Datum»</w:t></w:r>)"),
};

// The fixture gives each test a template on disk and three recipients resolved from fresh records.
// The tests then merge through the same two members, vorlage and empfaenger, and compare the
// outcome with the text built by alle_briefe().
class Serienbrief : public ::testing::Test {
protected:
  // The order matters: the recipient list is made of the ids of the new records, and it has to be
  // written, with the globals set, before Empfaenger_bestimmen() turns the handed-over selection
  // into recipients.
  void SetUp() override {
    Testanwendung();
    vorlage.id = 1;
    vorlage.bezeichnung = QStringLiteral("Einladung");
    vorlage.dateiname = QStringLiteral("Einladung.docx");
    // The same 10 for category and kind of recipient is passed to Empfaenger_bestimmen() below, so
    // template and selection agree.
    vorlage.kategorie = vorlage.empfaenger = 10;
    Docx_anlegen(QDir(G.Vorlagenordner).filePath(vorlage.dateiname), Vorlagentext);
    // Each record covers a case of its own. The names carry &, angle brackets and quotes, which
    // XML treats specially. The salutations "Frau", lower-case "herrn" and a null string lead to
    // three different openings. The balance counts hundredths: -12345 reads "-123,45" in the
    // letter, and a record without one reads "0,00".
    ids = {Teilnehmer_anlegen({{"tln_name", QStringLiteral("Müller & Söhne")},
                               {"tln_vorname", QStringLiteral("Anna")},
                               {"tln_anrede", QStringLiteral("Frau")}}),
           Teilnehmer_anlegen({{"tln_name", QStringLiteral("<Klein>")},
                               {"tln_vorname", QStringLiteral("Bernd")},
                               {"tln_anrede", QStringLiteral("herrn")},
                               {"tln_saldo", -12345}}),
           Teilnehmer_anlegen({{"tln_name", QStringLiteral("O'Neil \"Jr\"")},
                               {"tln_vorname", QStringLiteral("Carla")},
                               {"tln_anrede", QString()}})};
    // As the person selection hands them over.
    G.Empfaenger_vorgegeben = 1;
    G.Aufrufmodus_Vorlagen = Personenart::Teilnehmer;
    G.Vorlagenuebergabe.fill(0);
    G.Vorlagenuebergabe[0] = Vorlagenherkunft::Personenauswahl_Teilnehmer;
    std::vector<Empfaengereintrag> liste;
    for (int64_t id : ids) liste.push_back({QString::number(id), true});
    // Starting at -1 makes the check for 0 meaningful: it passes just when the call has really set
    // the variable. The same holds for fehlend below.
    int fehler = -1;
    Empfaengerdatei_schreiben(Empfaengerart::Teilnehmer, liste, fehler, 0, 0);
    ASSERT_EQ(fehler, 0);
    int fehlend = -1;
    empfaenger = Empfaenger_bestimmen(10, 10, fehlend);
    ASSERT_EQ(fehlend, 0);
    // The tests index empfaenger[0] to [2] without looking at the size, so a shorter list has to
    // stop them here.
    ASSERT_EQ(empfaenger.size(), 3u);
  }

  // The four paragraphs of each letter as they must read.
  static QStringList brief(const QString& gruss, const QString& name, const QString& saldo) {
    // The comma belongs to the template, in a run of its own behind the field, and therefore
    // follows whatever salutation was merged. A name that is no known field keeps its guillemets.
    // The last paragraph depends on no recipient and is equal in the three letters.
    return {gruss + u',', QStringLiteral("Name: ") + name,
            QStringLiteral("Saldo: ") + saldo + QStringLiteral(" EUR, «Unbekannt» bleibt."),
            QStringLiteral("Testschule, 26.12.2026")};
  }
  // The list has 4 + 1 + 4 + 1 + 4 = 14 entries, with a page break between letters but none after
  // the last. Letter i thus starts at entry i * 5, which the test of the single documents uses to
  // cut out its part.
  static QStringList alle_briefe() {
    return brief(QStringLiteral("Sehr geehrte Frau Müller & Söhne"), QStringLiteral("Anna Müller & Söhne"),
                 QStringLiteral("0,00")) +
           QStringList{QStringLiteral("<Seitenumbruch>")} +
           brief(QStringLiteral("Sehr geehrter Herr <Klein>"), QStringLiteral("Bernd <Klein>"),
                 QStringLiteral("-123,45")) +
           QStringList{QStringLiteral("<Seitenumbruch>")} +
           brief(QStringLiteral("Sehr geehrte Damen und Herren"), QStringLiteral("Carla O'Neil \"Jr\""),
                 QStringLiteral("0,00"));
  }

  // Being the first member, the installation is constructed before the others and before SetUp()
  // runs, and it is destroyed after them.
  Testinstallation inst;
  Meldungsrekorder meldungen;
  Vorlage vorlage;
  // ids and empfaenger run in parallel: index i means the same person in both. The tests build
  // expected file names from ids[i] and expected text from position i.
  std::vector<int64_t> ids;
  std::vector<Empfaenger> empfaenger;
};

TEST_F(Serienbrief, EinDokumentMitDreiBriefenLiestPythonDocx) {
  if (!Python_docx_vorhanden()) GTEST_SKIP() << "Debian's python3-docx is not installed (scripts/pakete.sh)";
  // The last argument chooses the format: false leaves the letter as .docx, true has it converted
  // to PDF.
  const Briefergebnis r = Serienbrief_erstellen(vorlage, empfaenger, false);
  ASSERT_EQ(r.dateien.size(), 1);
  // Named like print files: template, workstation, user, date and time.
  const QRegularExpression name(QStringLiteral("^Serienbrief_Einladung_PLATZ1_TESTER_20261226_\\d{6}(_\\d+)?\\.docx$"));
  // Comparing QDir objects instead of strings keeps a trailing slash or another spelling of the
  // same folder from failing the test.
  EXPECT_EQ(QDir(QFileInfo(r.dateien.first()).absolutePath()), QDir(G.Tempordner));
  EXPECT_TRUE(name.match(QFileInfo(r.dateien.first()).fileName()).hasMatch()) << r.dateien.first().toStdString();
  // The letter for another course made at once does not replace this one.
  const Briefergebnis zweiter = Serienbrief_erstellen(vorlage, {empfaenger[0]}, false);
  // Two calls in quick succession can fall into the same second and so share the six digits of the
  // time. The pattern above therefore allows a further number behind them.
  EXPECT_NE(zweiter.dateien.first(), r.dateien.first());
  QString fehler;
  // The first file is read after the second call on purpose: were it overwritten, one letter would
  // be found here instead of three.
  EXPECT_EQ(Docx_Absaetze(r.dateien.first(), &fehler), alle_briefe()) << fehler.toStdString();
  // The template itself is untouched.
  EXPECT_EQ(Docx_Absaetze(QDir(G.Vorlagenordner).filePath(vorlage.dateiname)).at(3), u"«stm_name1», «Datum»");
}

TEST_F(Serienbrief, EinDokumentJeEmpfaenger) {
  if (!Python_docx_vorhanden()) GTEST_SKIP() << "Debian's python3-docx is not installed (scripts/pakete.sh)";
  const Briefergebnis r = Einzeldokumente_erstellen(vorlage, empfaenger, false);
  // The loop below indexes three files, so another count must end the test at once.
  ASSERT_EQ(r.dateien.size(), 3);
  const QStringList erwartet = alle_briefe();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(r.dateien[i].startsWith(G.Einrichtungsordner + QStringLiteral("Mailausgang/Einladung_")));
    EXPECT_TRUE(r.dateien[i].endsWith(QStringLiteral("_%1.docx").arg(ids[i])));
    // Named by the record number alone: the folder's list tells nobody whom a letter concerns.
    EXPECT_EQ(QFileInfo(r.dateien[i]).fileName(), QStringLiteral("Einladung_%1.docx").arg(ids[i]));
    // For i = 2 this takes entries 10 to 13, the third letter without the page break at entry 9.
    EXPECT_EQ(Docx_Absaetze(r.dateien[i]), erwartet.mid(i * 5, 4)) << i;
    EXPECT_EQ(Rechte(r.dateien[i]), 0600) << i; // a letter holds the recipient's data: its writer's alone
  }
}

TEST_F(Serienbrief, FormatDesFeldesBleibtUndWerteSindEscaped) {
  // This merges a single recipient in memory and writes nothing, so the test sees the XML itself
  // and not what a reader makes of it. Recipient 1 is taken because the angle brackets of the name
  // would break the XML if they went in unescaped.
  Docx d = Dokument_mischen(Docx_lesen(QDir(G.Vorlagenordner).filePath(vorlage.dateiname)), empfaenger[1].werte);
  const QByteArray xml = *d.teil("word/document.xml");
  // The bold run of the field's shown result carries the value.
  EXPECT_TRUE(
      xml.contains(
          "<w:r><w:rPr><w:b /></w:rPr><w:t xml:space=\"preserve\">Sehr geehrter Herr &lt;Klein&gt;</w:t></w:r>") ||
      xml.contains("<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Sehr geehrter Herr &lt;Klein&gt;</w:t></w:r>"))
      << xml.toStdString();
  // Unescaped, the name would be read as an element that is never closed, and the document would
  // no longer be well-formed.
  EXPECT_FALSE(xml.contains("<Klein>"));
  // A field left in place could be evaluated again by the word processor and lose the merged
  // value. After merging, plain text must stand where the complex and the simple field were.
  EXPECT_FALSE(xml.contains("fldChar"));
  EXPECT_FALSE(xml.contains("fldSimple"));
  // The names come in the order of the document and each one once, although tln_briefanrede and
  // tln_name stand both in the field's instruction and in its shown result. A name split over runs
  // is joined with its spelling kept, as in tln_VORname, and unknown names are listed too.
  EXPECT_EQ(Seriendruckfelder(Docx_lesen(QDir(G.Vorlagenordner).filePath(vorlage.dateiname))),
            (QStringList{QStringLiteral("tln_briefanrede"), QStringLiteral("tln_VORname"), QStringLiteral("tln_name"),
                         QStringLiteral("tln_saldo"), QStringLiteral("Unbekannt"), QStringLiteral("stm_name1"),
                         QStringLiteral("Datum")}));
}

TEST_F(Serienbrief, AlsPdfDurchLibreOffice) {
  if (LibreOffice_Programm().isEmpty()) GTEST_SKIP() << "libreoffice-writer-nogui is not installed (scripts/pakete.sh)";
  const Briefergebnis r = Serienbrief_erstellen(vorlage, empfaenger, true);
  ASSERT_EQ(r.dateien.size(), 1);
  EXPECT_TRUE(QFileInfo(r.dateien.first()).fileName().startsWith(QStringLiteral("Serienbrief_Einladung_PLATZ1_TESTER_")));
  EXPECT_TRUE(r.dateien.first().endsWith(QStringLiteral(".pdf")));
  // pdftotext ends each page with a form feed. Three pages therefore give three of them, and the
  // split below yields four pieces, the last one empty.
  const QString text = Pdf_Text(r.dateien.first());
  // Three letters, one a page.
  EXPECT_EQ(text.count(u'\f'), 3) << text.toStdString();
  const QStringList seiten = text.split(u'\f');
  EXPECT_TRUE(seiten[0].contains(QStringLiteral("Sehr geehrte Frau Müller & Söhne,")));
  EXPECT_TRUE(seiten[1].contains(QStringLiteral("Sehr geehrter Herr <Klein>,")));
  EXPECT_TRUE(seiten[1].contains(QStringLiteral("Saldo: -123,45 EUR")));
  EXPECT_TRUE(seiten[2].contains(QStringLiteral("Name: Carla O'Neil \"Jr\"")));
}

// A colleague who plants links at a letter's names in the shared outbox has nothing of
// their targets changed: LibreOffice writes into a folder of the user's own, and each
// document takes its name by a rename, for its writer alone.
TEST_F(Serienbrief, GelegteLinksImMailausgangWerdenErsetztNichtBeschrieben) {
  if (LibreOffice_Programm().isEmpty()) GTEST_SKIP() << "libreoffice-writer-nogui is not installed (scripts/pakete.sh)";
  QTemporaryDir fremd;
  const QString opfer = fremd.filePath(QStringLiteral("eigenes.txt"));
  {
    // The inner block closes the file, so its content is on disk before links point to it.
    QFile f(opfer);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("meins");
  }
  ::umask(022);
  const QString ordner = Mailausgangsordner();
  Geteilter_Ordner(ordner);
  // The name is made of the template and the record number, so it can be known before the letter
  // exists. That is what makes it possible to lay a link there in advance.
  const QString stamm = ordner + QStringLiteral("Einladung_%1").arg(ids[0]);
  // Both endings get a link because both files are made: the .docx comes first and the PDF is
  // converted from it.
  for (const char* endung : {".docx", ".pdf"})
    ASSERT_EQ(::symlink(QFile::encodeName(opfer).constData(), QFile::encodeName(stamm + QString::fromLatin1(endung)).constData()),
              0);
  const Briefergebnis r = Einzeldokumente_erstellen(vorlage, {empfaenger[0]}, true);
  // With PDF asked for, the result names the PDF alone, although the .docx stays in the folder as
  // well and is checked below.
  ASSERT_EQ(r.dateien, QStringList{stamm + QStringLiteral(".pdf")});
  QFile f(opfer);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Opening a link for writing would have followed it and replaced this content.
  EXPECT_EQ(f.readAll(), QByteArray("meins"));
  for (const char* endung : {".docx", ".pdf"}) {
    SCOPED_TRACE(endung);
    const QString datei = stamm + QString::fromLatin1(endung);
    EXPECT_FALSE(QFileInfo(datei).isSymLink());
    // Under the umask 022 set above, a file created in the ordinary way would get 0666 less 022,
    // that is 0644. Reading 0600 shows that the rights were set deliberately.
    EXPECT_EQ(Rechte(datei), 0600);
  }
  EXPECT_TRUE(Pdf_Text(stamm + QStringLiteral(".pdf")).contains(QStringLiteral("Sehr geehrte Frau Müller & Söhne,")));
  // The files take their names by a rename, so no intermediate file may remain. QDir::System is
  // added because entryList() otherwise passes over links whose target is missing.
  EXPECT_EQ(QDir(ordner).entryList({QStringLiteral("*.new")}, QDir::Files | QDir::System), QStringList());
}

TEST_F(Serienbrief, KopfUndFusszeilenWerdenGemischtAndereTeileNicht) {
  Docx d = Docx_lesen(QDir(G.Vorlagenordner).filePath(vorlage.dateiname));
  const QByteArray teil =
      R"(<?xml version="1.0" encoding="UTF-8"?><w:hdr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:p><w:r><w:t>«stm_name1» «tln_name»</w:t></w:r></w:p></w:hdr>)";
  // The parts are added without a relationship or content type. That is enough here, because the
  // document is merged and inspected in memory and no word processor opens it.
  d.teile.emplace_back("word/header1.xml", teil);
  // The replacement hits the opening and the closing tag alike, which turns the header into a
  // well-formed footer.
  d.teile.emplace_back("word/footer2.xml", QByteArray(teil).replace("w:hdr", "w:ftr"));
  d.teile.emplace_back("word/glossary/document.xml", teil);
  // Two recipients go in while there is one header that no section refers to. It takes the values
  // of the first recipient, as the checks below expect.
  const Docx m = Serienbrief_mischen(d, {empfaenger[0].werte, empfaenger[1].werte});
  // The lambda returns a copy, or an empty array for a part that does not exist. A missing part
  // then fails the comparison instead of crashing the test.
  auto inhalt = [&](const char* name) {
    for (const auto& [n, i] : m.teile)
      if (n == name) return i;
    return QByteArray();
  };
  EXPECT_TRUE(inhalt("word/header1.xml").contains("Testschule M\xc3\xbcller &amp; S\xc3\xb6hne"));
  EXPECT_TRUE(inhalt("word/footer2.xml").contains("Testschule M\xc3\xbcller &amp; S\xc3\xb6hne"));
  // Byte for byte the same: a part outside the main text, headers and footers keeps even its field
  // names.
  EXPECT_EQ(inhalt("word/glossary/document.xml"), teil);
  // The line with the date occurs once in each letter, so two recipients give two.
  EXPECT_EQ(Docx_Text(m).count(QStringLiteral("Testschule, 26.12.2026")), 2);
}

TEST_F(Serienbrief, VorlageVonLibreOfficeGeschrieben) {
  if (LibreOffice_Programm().isEmpty() || !Python_docx_vorhanden())
    GTEST_SKIP() << "libreoffice-writer-nogui or python3-docx is not installed (scripts/pakete.sh)";
  // A template as a word processor writes it: styles, settings, its own run properties.
  QTemporaryDir profil;
  const QString text = QDir(G.Vorlagenordner).filePath(QStringLiteral("Gruss.txt"));
  QFile f(text);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The bytes are the UTF-8 form of the guillemets, and the lines end in LF. The import filter
  // below names exactly this encoding and line end. Each line becomes a paragraph.
  f.write("Guten Tag \xc2\xabtln_vorname\xc2\xbb \xc2\xabtln_name\xc2\xbb,\nIhr Saldo: \xc2\xabtln_saldo\xc2\xbb\n");
  // LibreOffice reads the file from another process, so the buffered text has to be written out
  // first.
  f.close();
  QProcess p;
  // The separate profile folder keeps this run apart from a LibreOffice the user may have open,
  // since two processes cannot share one profile.
  p.start(LibreOffice_Programm(),
          {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profil.path()).toString(),
           QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("docx:MS Word 2007 XML"),
           QStringLiteral("--infilter=Text (encoded):UTF8,LF,,,"), QStringLiteral("--outdir"), G.Vorlagenordner, text});
  ASSERT_TRUE(p.waitForFinished(120000));
  Vorlage v = vorlage;
  v.dateiname = QStringLiteral("Gruss.docx");
  // LibreOffice keeps the stem of the name and changes the ending, so Gruss.txt becomes Gruss.docx
  // in the output folder. The existence of that file is what proves the conversion.
  ASSERT_TRUE(QFile::exists(Vorlagendatei(v)));
  const Briefergebnis r = Serienbrief_erstellen(v, empfaenger, false);
  // Two paragraphs for each of three letters and two page breaks make eight entries. The line end
  // after the balance adds no empty paragraph.
  EXPECT_EQ(Docx_Absaetze(r.dateien.first()),
            (QStringList{QStringLiteral("Guten Tag Anna Müller & Söhne,"), QStringLiteral("Ihr Saldo: 0,00"),
                         QStringLiteral("<Seitenumbruch>"), QStringLiteral("Guten Tag Bernd <Klein>,"),
                         QStringLiteral("Ihr Saldo: -123,45"), QStringLiteral("<Seitenumbruch>"),
                         QStringLiteral("Guten Tag Carla O'Neil \"Jr\","), QStringLiteral("Ihr Saldo: 0,00")}));
}

namespace {
// The test's template with a header and a footer that name the recipient.
void Kopf_und_Fuss_anlegen(const QString& pfad, bool seitenzahl = false) {
  // The template is read, extended in memory and written back over itself, so this has to run
  // before the merge. A header needs three entries besides its own part: a relationship, a content
  // type and a reference in the section. They must agree in the ids rId7 and rId8 and in the part
  // names.
  Docx d = Docx_lesen(pfad);
  const char* w = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";
  d.teile.emplace_back("word/header1.xml",
                       QByteArray("<w:hdr ") + w +
                           "><w:p><w:r><w:t>Kopf f\xc3\xbcr \xc2\xabtln_vorname\xc2\xbb</w:t></w:r></w:p></w:hdr>");
  // With seitenzahl the footer carries Word's page field.
  const QByteArray seite =
      seitenzahl ? QByteArray(R"(<w:r><w:t xml:space="preserve"> Seite </w:t></w:r>)"
                              R"(<w:fldSimple w:instr=" PAGE "><w:r><w:t>1</w:t></w:r></w:fldSimple>)")
                 : QByteArray();
  // The page field is put in before the paragraph is closed, so text and number share a line, as
  // in "Fuss Anna Seite 1".
  d.teile.emplace_back("word/footer1.xml",
                       QByteArray("<w:ftr ") + w +
                           "><w:p><w:r><w:t>Fuss \xc2\xabtln_vorname\xc2\xbb</w:t></w:r>" + seite + "</w:p></w:ftr>");
  // The package format fixes this name: the relationships of word/document.xml are looked for in
  // word/_rels/document.xml.rels, and their targets are relative to word/.
  d.teile.emplace_back(
      "word/_rels/document.xml.rels",
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)"
      R"(<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer1.xml"/>)"
      R"(</Relationships>)");
  QByteArray* typen = d.teil("[Content_Types].xml");
  // The new entries are put in front of the closing tag by replacing it with themselves plus the
  // tag.
  typen->replace(
      "</Types>",
      R"(<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>)"
      R"(<Override PartName="/word/footer1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"/></Types>)");
  QByteArray* haupt = d.teil("word/document.xml");
  // The references below use the prefix r, which must be declared on an element around them.
  haupt->replace("<w:document ",
                 R"(<w:document xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )");
  // References stand at the start of the section's properties, as the format's order of elements
  // demands. Both replacements look for the exact text of the test's template and would leave a
  // differently written one unchanged.
  haupt->replace(
      "<w:sectPr>",
      R"(<w:sectPr><w:headerReference w:type="default" r:id="rId7"/><w:footerReference w:type="default" r:id="rId8"/>)");
  Docx_schreiben(pfad, d);
}
} // namespace

TEST_F(Serienbrief, JederBriefHatKopfUndFussMitSeinemEmpfaenger) {
  if (!Python_docx_vorhanden()) GTEST_SKIP() << "Debian's python3-docx is not installed (scripts/pakete.sh)";
  Kopf_und_Fuss_anlegen(Vorlagendatei(vorlage));
  const Briefergebnis r = Serienbrief_erstellen(vorlage, empfaenger, false);
  ASSERT_EQ(r.dateien.size(), 1);
  QProcess p;
  // The script prints one line per section, and each letter is expected to be a section of its
  // own. False in the last column means that the section defines its own header. A linked one
  // would repeat that of the letter before.
  p.start(QString::fromLatin1(Python),
          {QStringLiteral("-c"),
           QStringLiteral("import sys, docx\n"
                          "d = docx.Document(sys.argv[1])\n"
                          "for s in d.sections:\n"
                          "    print(s.header.paragraphs[0].text + '|' + s.footer.paragraphs[0].text + '|' +"
                          " str(s.header.is_linked_to_previous))\n"),
           r.dateien.first()});
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  // Without trimmed(), the line end after the third line would give a fourth, empty entry.
  EXPECT_EQ(
      QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n'),
      (QStringList{QStringLiteral("Kopf für Anna|Fuss Anna|False"), QStringLiteral("Kopf für Bernd|Fuss Bernd|False"),
                   QStringLiteral("Kopf für Carla|Fuss Carla|False")}));
  // The letters themselves are as without header.
  QStringList ohne_trenner;
  // With headers the letters are divided by sections, which may leave empty paragraphs. Those are
  // skipped here and the page breaks are taken out of the expected list, so 14 - 2 = 12 paragraphs
  // are compared.
  for (const QString& a : Docx_Absaetze(r.dateien.first()))
    if (!a.isEmpty()) ohne_trenner << a;
  QStringList erwartet = alle_briefe();
  erwartet.removeAll(QStringLiteral("<Seitenumbruch>"));
  EXPECT_EQ(ohne_trenner, erwartet);
  // The template keeps its one header.
  const Docx v = Docx_lesen(Vorlagendatei(vorlage));
  // teil() gives a null pointer for a part that is not there. A second header in the template
  // would mean that the merge had written its own parts back to it.
  EXPECT_FALSE(v.teil("word/header1_2.xml"));
}

TEST_F(Serienbrief, KopfzeilenJeBriefImPdf) {
  if (LibreOffice_Programm().isEmpty()) GTEST_SKIP() << "libreoffice-writer-nogui is not installed (scripts/pakete.sh)";
  Kopf_und_Fuss_anlegen(Vorlagendatei(vorlage));
  const Briefergebnis r = Serienbrief_erstellen(vorlage, empfaenger, true);
  ASSERT_EQ(r.dateien.size(), 1);
  const QStringList seiten = Pdf_Text(r.dateien.first()).split(u'\f');
  // The piece behind the last form feed counts too, so more than three are allowed. Fewer would
  // make the indexing below run past the end.
  ASSERT_GE(seiten.size(), 3);
  const char* namen[] = {"Anna", "Bernd", "Carla"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(seiten[i].contains(QStringLiteral("Kopf für ") + QLatin1String(namen[i]))) << seiten[i].toStdString();
    EXPECT_TRUE(seiten[i].contains(QStringLiteral("Fuss ") + QLatin1String(namen[i]))) << seiten[i].toStdString();
    // Each page is also searched for the two other names, since a page that showed several headers
    // would pass the first checks.
    for (int j = 0; j < 3; ++j)
      if (j != i) {
        EXPECT_FALSE(seiten[i].contains(QStringLiteral("Kopf für ") + QLatin1String(namen[j]))) << i;
      }
  }
}

// The page field of the footer counts each letter's own pages: recipient 3's one-page
// letter is "Seite 1", not "Seite 3".
TEST_F(Serienbrief, JederBriefZaehltSeineSeitenVonEins) {
  if (LibreOffice_Programm().isEmpty()) GTEST_SKIP() << "libreoffice-writer-nogui is not installed (scripts/pakete.sh)";
  Kopf_und_Fuss_anlegen(Vorlagendatei(vorlage), true);
  const Briefergebnis r = Serienbrief_erstellen(vorlage, empfaenger, true);
  ASSERT_EQ(r.dateien.size(), 1);
  const QStringList seiten = Pdf_Text(r.dateien.first()).split(u'\f');
  ASSERT_GE(seiten.size(), 3);
  const char* namen[] = {"Anna", "Bernd", "Carla"};
  for (int i = 0; i < 3; ++i) {
    // The template stores the result 1 in the field, but LibreOffice works out page fields anew
    // when it lays out the text. Numbering that ran on through the document would show "Seite 2"
    // on the second letter.
    EXPECT_TRUE(seiten[i].contains(QStringLiteral("Fuss %1 Seite 1").arg(QLatin1String(namen[i]))))
        << seiten[i].toStdString();
    EXPECT_FALSE(seiten[i].contains(QStringLiteral("Seite 2")) || seiten[i].contains(QStringLiteral("Seite 3"))) << i;
  }
}

TEST_F(Serienbrief, KeinDocxWirdGemeldet) {
  QFile f(QDir(G.Vorlagenordner).filePath(QStringLiteral("kaputt.docx")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The file exists and can be opened, so the error must come from its content and not from a
  // missing file.
  f.write("kein Zip");
  f.close();
  Vorlage v = vorlage;
  v.dateiname = QStringLiteral("kaputt.docx");
  try {
    Serienbrief_erstellen(v, empfaenger, false);
    FAIL() << "no error";
  } catch (const Fehler& e) {
    // The message names the file without its folder.
    EXPECT_EQ(
        e.meldung(),
        u"Die Datei kaputt.docx ist kein Word-Dokument (.docx) oder kann nicht gelesen werden. Aktion abgebrochen.");
  }
  // The template is refused before a result is begun, so not even an empty letter is left behind.
  EXPECT_TRUE(QDir(G.Tempordner).entryList({QStringLiteral("Serienbrief_*")}).isEmpty());
}

// A stored value with control characters (a row from before they were cleaned) still
// gives a letter that Word's readers open; NUL cuts nothing off.
TEST_F(Serienbrief, SteuerzeichenImWertErgebenLesbarenBrief) {
  if (!Python_docx_vorhanden()) GTEST_SKIP() << "Debian's python3-docx is not installed (scripts/pakete.sh)";
  // NUL and U+0001 are to vanish, while U+000B and U+000C become a space each. The stored value
  // therefore reads "Maier  !" with two spaces.
  const QString roh = QStringLiteral("Ma") + QChar(0) + QStringLiteral("ier\u0001\u000B\u000C!");
  Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnehmer] set [tln_name] = ? where [tln_id] = ?;"),
                              {roh, Wert(static_cast<long long>(ids[0]))});
  int fehlend = -1;
  // The recipients from SetUp() hold the values read before the update, so they have to be
  // determined again.
  const std::vector<Empfaenger> neu = Empfaenger_bestimmen(10, 10, fehlend);
  ASSERT_EQ(neu.size(), 3u);
  // Both ways of merging are tested with the same value. The two letters are made before the loop
  // body runs for the first time.
  for (const Briefergebnis& r :
       {Einzeldokumente_erstellen(vorlage, {neu[0]}, false), Serienbrief_erstellen(vorlage, neu, false)}) {
    ASSERT_FALSE(r.dateien.isEmpty());
    const QString datei = r.dateien.first();
    EXPECT_EQ(Docx_xmllint(datei), QString()) << datei.toStdString();
    QString fehler;
    // value(1) gives an empty string when there are too few paragraphs, so an unreadable document
    // ends in a failed comparison and not in a crash.
    EXPECT_EQ(Docx_Absaetze(datei, &fehler).value(1), u"Name: Anna Maier  !") << fehler.toStdString();
  }
}

// A part that is not well-formed XML is never written as a letter.
TEST_F(Serienbrief, TeilOhneGueltigesXmlWirdNichtGeschrieben) {
  const Docx gut = Docx_lesen(QDir(G.Vorlagenordner).filePath(vorlage.dateiname));
  // A case replaces alt by neu in the part named by teil and so spoils exactly one place of an
  // otherwise good document.
  struct Fall {
    std::string teil;
    QByteArray alt, neu;
  };
  // XML 1.0 forbids these control characters both as a reference and as a raw byte. The third case
  // has a closing tag that does not match, in a part other than the main text, so the check has to
  // cover more than word/document.xml.
  for (const Fall& fall :
       {Fall{"word/document.xml", "Saldo:", "Saldo:&#1;"}, Fall{"word/document.xml", "Saldo:", "Saldo:\x0B"},
        Fall{"_rels/.rels", "</Relationships>", "</Relationship>"}}) {
    SCOPED_TRACE(fall.neu.toStdString());
    Docx d = gut;
    // If the text to be replaced were missing, the document would stay valid and be written, and
    // the test would fail for a misleading reason.
    ASSERT_TRUE(d.teil(fall.teil)->contains(fall.alt));
    d.teil(fall.teil)->replace(fall.alt, fall.neu);
    const QString ziel = QDir(G.Tempordner).filePath(QStringLiteral("Brief.docx"));
    try {
      Docx_schreiben(ziel, d);
      // Unlike FAIL(), this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "written";
    } catch (const Fehler& e) {
      EXPECT_EQ(e.meldung(), QStringLiteral("Das Dokument Brief.docx konnte nicht erstellt werden: sein Teil %1 ist "
                                            "kein gültiges XML. Aktion abgebrochen.")
                                 .arg(QString::fromStdString(fall.teil)));
    }
    // The pattern ends in a star to catch an intermediate file beside the final name as well.
    EXPECT_TRUE(QDir(G.Tempordner).entryList({QStringLiteral("Brief.docx*")}).isEmpty());
  }
}

// Packages that unpack far beyond any letter: twenty parts of 200 MB zeros in 4 MB,
// more parts than a template has, and a part whose stream runs past its declared size.
// Each is refused with the usual message, in a process that may not take 2 GB.
TEST_F(Serienbrief, ZipBombeWirdAlsKeinDocxAbgelehnt) {
  // The script builds the archives by hand because a ZIP library would not write a false size.
  // packen() takes the size from the tuple, so a stream of 50 MB can claim 1000 bytes. The parts
  // in grund are what a minimal document needs, so a refusal is not due to their absence. Twenty
  // parts of 200 MB unpack to about 4 GB.
  const QString skript = QStringLiteral(R"(
import sys, zlib, struct
def packen(pfad, teile):
    aus = open(pfad, 'wb')
    zentral = b''
    for name, daten, crc, groesse, methode in teile:
        start = aus.tell()
        nb = name.encode()
        aus.write(struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, methode, 0, 0, crc, len(daten), groesse, len(nb), 0) + nb + daten)
        zentral += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 20, 0, methode, 0, 0, crc, len(daten), groesse,
                               len(nb), 0, 0, 0, 0, 0, start) + nb
    anfang = aus.tell()
    aus.write(zentral)
    aus.write(struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, len(teile), len(teile), len(zentral), anfang, 0))
def roh(name, text):
    b = text.encode()
    return (name, b, zlib.crc32(b), len(b), 0)
def nullen(megabyte):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    block = bytes(1 << 20)
    daten = b''.join(c.compress(block) for _ in range(megabyte)) + c.flush()
    crc = 0
    for _ in range(megabyte):
        crc = zlib.crc32(block, crc)
    return daten, crc, megabyte << 20
grund = [roh('[Content_Types].xml', '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>'),
         roh('word/document.xml', '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body/></w:document>')]
d, crc, n = nullen(200)
packen(sys.argv[1] + '/bombe.docx', grund + [('word/media/teil%d.bin' % i, d, crc, n, 8) for i in range(20)])
packen(sys.argv[1] + '/viele.docx', grund + [roh('word/teil%d.xml' % i, '<a/>') for i in range(1000)])
d, crc, n = nullen(50)
packen(sys.argv[1] + '/gelogen.docx', grund + [('word/media/bild.bin', d, crc, 1000, 8)])
)");
  QString fehler;
  Python_ausfuehren(skript, {G.Vorlagenordner}, &fehler);
  ASSERT_TRUE(fehler.isEmpty()) << fehler.toStdString();
  // 5 << 20 is 5,242,880 bytes. The archive itself is small, so its size on disk gives no hint of
  // what it unpacks to.
  ASSERT_LT(QFileInfo(QDir(G.Vorlagenordner).filePath(QStringLiteral("bombe.docx"))).size(), 5 << 20);
  for (const char* name : {"bombe.docx", "viele.docx", "gelogen.docx"}) {
    SCOPED_TRACE(name);
    Vorlage v = vorlage;
    v.dateiname = QString::fromLatin1(name);
    // A limit set with setrlimit() stays with the process, so each archive is tried in a child and
    // the test program keeps its memory. The child's result tells the cases apart: 0 for the
    // expected message, 1 for no error, 2 for another message, 3 if the limit could not be set.
    const int rc = Im_Kindprozess([&] {
#ifndef __SANITIZE_ADDRESS__
      // The address sanitizer maps its shadow memory far beyond any such limit.
      const rlimit grenze{2048ul << 20, 2048ul << 20};
      if (::setrlimit(RLIMIT_AS, &grenze) != 0) return 3;
#endif
      try {
        Serienbrief_erstellen(v, empfaenger, false);
        return 1;
      } catch (const Fehler& e) {
        return e.meldung() == QStringLiteral("Die Datei %1 ist kein Word-Dokument (.docx) oder kann nicht gelesen "
                                             "werden. Aktion abgebrochen.")
                                  .arg(v.dateiname)
                   ? 0
                   : 2;
      }
    });
    EXPECT_EQ(rc, 0);
  }
}

} // namespace
