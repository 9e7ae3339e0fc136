#include "templates/tests/Vorlagenhilfe.h"

#include "core/Datenbank.h"
#include "templates/Wordanbindung.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace velkaro::test {

void Docx_anlegen(const QString& pfad, const QStringList& absaetze) {
  QByteArray koerper;
  for (const QString& a : absaetze) koerper += "<w:p>" + a.toUtf8() + "</w:p>";
  Docx d;
  d.teile.emplace_back("[Content_Types].xml",
                       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                       R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                       R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                       R"(<Default Extension="xml" ContentType="application/xml"/>)"
                       R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
                       R"(</Types>)");
  d.teile.emplace_back("_rels/.rels",
                       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
                       R"(</Relationships>)");
  d.teile.emplace_back("word/document.xml",
                       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                       R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
                           koerper +
                           R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>)");
  Docx_schreiben(pfad, d);
}

QString Python_ausfuehren(const QString& skript, const QStringList& argumente, QString* fehler) {
  QProcess p;
  p.start(QString::fromLatin1(Python), QStringList{QStringLiteral("-c"), skript} + argumente);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    if (fehler) *fehler = QString::fromUtf8(p.readAllStandardError());
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

bool Python_docx_vorhanden() {
  QString f;
  return QFile::exists(QString::fromLatin1(Python)) &&
         Python_ausfuehren(QStringLiteral("import docx; print('ja')"), {}, &f).trimmed() == u"ja";
}

QStringList Docx_Absaetze(const QString& pfad, QString* fehler) {
  const QString skript = QStringLiteral(
      "import sys, json, docx\n"
      "d = docx.Document(sys.argv[1])\n"
      "aus = []\n"
      "for p in d.paragraphs:\n"
      "    if 'w:br' in p._p.xml and 'type=\"page\"' in p._p.xml and not p.text.strip():\n"
      "        aus.append('<Seitenumbruch>')\n"
      "    else:\n"
      "        aus.append(p.text)\n"
      "sys.stdout.write(json.dumps(aus))\n");
  const QString aus = Python_ausfuehren(skript, {pfad}, fehler);
  QStringList r;
  if (aus.isEmpty()) return r;
  const auto doc = QJsonDocument::fromJson(aus.toUtf8());
  for (const auto& v : doc.array()) r << v.toString();
  return r;
}

QString Docx_xmllint(const QString& pfad) {
  const QString skript = QStringLiteral(
      "import sys, zipfile, subprocess\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "for n in z.namelist():\n"
      "    if n.endswith('.xml') or n.endswith('.rels'):\n"
      "        r = subprocess.run(['xmllint', '--noout', '-'], input=z.read(n), capture_output=True)\n"
      "        if r.returncode != 0:\n"
      "            sys.stdout.write(n + ': ' + r.stderr.decode('utf-8', 'replace'))\n");
  QString fehler;
  const QString aus = Python_ausfuehren(skript, {pfad}, &fehler);
  return aus + fehler;
}

QString Pdf_Text(const QString& pfad) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pfad, QStringLiteral("-")});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

int64_t Teilnehmer_anlegen(const QString& name, const QString& vorname, const QString& anrede, const QString& email,
                           bool intern, int64_t saldo) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_vorname], [tln_anrede], [tln_email], "
                     "[tln_intern_extern], [tln_saldo], [tln_strasse], [tln_plz], [tln_ort]) values (?, ?, ?, ?, ?, ?, ?, ?, ?);"),
      {name, vorname, anrede, email, intern, static_cast<long long>(saldo), QStringLiteral("Hauptstraße 1"),
       QStringLiteral("12345"), QStringLiteral("Musterstadt")});
}

int64_t Dozent_anlegen(const QString& name, const QString& vorname, const QString& anrede, const QString& email) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [dozent] ([doz_name], [doz_vorname], [doz_anrede], [doz_email]) values (?, ?, ?, ?);"),
      {name, vorname, anrede, email});
}

int64_t Kurs_anlegen(const QString& nummer, const QString& titel, int64_t dozent, int64_t gebuehr_intern,
                     int64_t gebuehr_extern) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [kurse] ([kur_nummer], [kur_bezeichnung], [kur_dozent_id], [kur_gebühr_intern], "
                     "[kur_gebühr_extern], [kur_beginndatum], [kur_beginndatum_def]) values (?, ?, ?, ?, ?, ?, ?);"),
      {nummer, titel, static_cast<long long>(dozent), static_cast<long long>(gebuehr_intern),
       static_cast<long long>(gebuehr_extern), QStringLiteral("11.01.2027"), 20270111});
}

void Teilnahme_anlegen(int64_t teilnehmer, int64_t kurs) {
  Hauptdatenbank().ausfuehren(QStringLiteral("insert into [teilnahmen] ([tna_teilnehmer_id], [tna_kurs_id]) values (?, ?);"),
                              {static_cast<long long>(teilnehmer), static_cast<long long>(kurs)});
}

} // namespace velkaro::test
