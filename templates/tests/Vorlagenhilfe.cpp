/*
 * Builds Word packages with the program's own writer, but reads results back with outside
 * programs, so that a letter is not judged by the code that produced it. The Word checks are short
 * Python scripts that share one runner; it returns their standard output and hands a failure back
 * as empty text plus the error output. PDF text comes straight from pdftotext.
 */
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
  // The paragraphs are inserted as they are, without escaping, so callers must pass well-formed
  // XML and write & or < as entities.
  for (const QString& a : absaetze) koerper += "<w:p>" + a.toUtf8() + "</w:p>";
  Docx d;
  d.teile.emplace_back(
      "[Content_Types].xml",
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
      R"(</Types>)");
  d.teile.emplace_back(
      "_rels/.rels",
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
      R"(</Relationships>)");
  // The part name must agree with the override in the content types and the target in the
  // relationships, or readers will not find the document.
  d.teile.emplace_back("word/document.xml",
                       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                       R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
                           koerper + R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>)");
  Docx_schreiben(pfad, d);
}

QString Python_ausfuehren(const QString& skript, const QStringList& argumente, QString* fehler) {
  QProcess p;
  // With -c, sys.argv[0] is "-c" itself, so the first entry of argumente arrives as sys.argv[1].
  p.start(QString::fromLatin1(Python), QStringList{QStringLiteral("-c"), skript} + argumente);
  // A script may succeed without printing anything, so empty output alone does not prove a
  // failure. On success fehler is left untouched.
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
  // JSON keeps paragraphs apart even when their text contains line breaks, and its ASCII escapes
  // make umlauts independent of the output encoding. A page break is reported only for a paragraph
  // without text; otherwise its text is returned.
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
  // At most one of the two is filled: a script that breaks off, for example on an unreadable
  // package, returns no output but leaves its error text.
  return aus + fehler;
}

QString Pdf_Text(const QString& pfad) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pfad, QStringLiteral("-")});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace velkaro::test
