#pragma once
// What the template tests share: .docx packages made by the test, Debian's
// python3-docx to read letters back; persons and courses come from the shared builders.
#include "core/tests/support/Testdaten.h"
#include "core/tests/support/Testinstallation.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace velkaro::test {

inline constexpr const char* Python = "/usr/bin/python3"; // Debian's own, with its packages

// A minimal Word package: content types, relationships and the document with the
// given paragraphs (each the inner XML of one w:p).
void Docx_anlegen(const QString& pfad, const QStringList& absaetze);

// The paragraphs of a .docx as python-docx reads them; a paragraph that holds a page
// break reads "<Seitenumbruch>". nullopt-like empty list plus fehler when it fails.
QStringList Docx_Absaetze(const QString& pfad, QString* fehler = nullptr);
// What xmllint finds wrong in the XML parts (*.xml, *.rels) of a .docx; empty when
// every part is well-formed.
QString Docx_xmllint(const QString& pfad);
// Runs a script with Debian's python3; its standard output, or empty with the error
// output in fehler when it fails.
QString Python_ausfuehren(const QString& skript, const QStringList& argumente, QString* fehler = nullptr);
// Whether Debian's python3 with python3-docx is there.
bool Python_docx_vorhanden();

// Text of a PDF file through pdftotext.
QString Pdf_Text(const QString& pfad);

} // namespace velkaro::test
