#pragma once
#include "templates/Seriendruckdaten.h"
#include "templates/Vorlagenregister.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace velkaro {

// LibreOffice's program for PDF files from letters; empty when it is not installed.
QString LibreOffice_Programm();
// Converts the documents into PDF files beside them (one LibreOffice run with a
// profile of its own, so that runs of several users never meet); returns the PDF
// files. Throws Fehler when LibreOffice is missing, fails or takes too long.
QStringList In_PDF_umwandeln(const QStringList& dokumente);

// The facility's folder of per-recipient documents and of serial e-mails.
QString Mailausgangsordner();

struct Briefergebnis {
  QStringList dateien;        // the documents (or PDF files) made
  int gesendet = 0;           // e-mails sent
  QStringList nicht_erreicht; // "Name, Vorname: Grund" per recipient not reached
};

// One document with one letter per recipient in the temp folder ("Serienbrief_", the
// template's name, the workstation and the user), as PDF when asked.
Briefergebnis Serienbrief_erstellen(const Vorlage& vorlage, const std::vector<Empfaenger>& empfaenger, bool pdf);
// One document per recipient in the Mailausgang folder (template name, recipient's
// name and id), as PDF when asked.
Briefergebnis Einzeldokumente_erstellen(const Vorlage& vorlage, const std::vector<Empfaenger>& empfaenger, bool pdf);
// One e-mail per recipient with an address through the installation's mail server,
// from the institution's name: the merged text of a .txt template, or the merged text
// of a .docx template. With anhaengen (a .docx template) the recipient's document goes
// along instead, made in the Mailausgang folder (as PDF when pdf), and the merged
// begleittext is the mail's text.
Briefergebnis Serienmail_senden(const Vorlage& vorlage, const std::vector<Empfaenger>& empfaenger,
                                const QString& betreff, const QString& begleittext = {}, bool anhaengen = false,
                                bool pdf = false);

// A name part of a file: letters, digits and "-" kept, everything else "_".
QString Dateinamenteil(const QString& text);

// The merge fields the template's own file holds, each once, in order (a Word
// document's fields, a text's «Feldname»). Throws Fehler when it cannot be read.
QStringList Vorlagenfelder(const Vorlage& vorlage);

} // namespace velkaro
