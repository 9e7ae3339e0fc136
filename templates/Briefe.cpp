/*
 * Merges templates with the field values of recipients and delivers the result as one serial
 * letter, as one document per recipient or as mails. Word templates serve all three ways, text
 * templates only the mails. Where PDF is wanted, the finished documents go through a single
 * LibreOffice run. Problems that concern the whole job are thrown as Fehler with a text for the
 * user, while a mail that fails for one recipient is noted in the result and the rest go on.
 */
#include "templates/Briefe.h"

#include "core/Ansi.h"
#include "core/Global.h"
#include "core/Mail.h"
#include "core/Texte.h"
#include "core/Textdatei.h"
#include "output/Ausgabe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>

namespace velkaro {
namespace {

// A first start of LibreOffice builds its profile; large serial letters take a while.
constexpr int PDF_Wartezeit_ms = 300000;

// Both checks come before the reading, so the user learns the actual reason. The kind is judged by
// the file name alone.
Docx vorlage_lesen(const Vorlage& v) {
  const QString pfad = Vorlagendatei(v);
  if (!QFileInfo::exists(pfad))
    throw Fehler(QStringLiteral("Die Vorlagendatei %1 wurde im Vorlagenordner nicht gefunden. Bitte ordnen Sie der "
                                "Vorlage ihre Datei neu zu. Aktion abgebrochen.")
                     .arg(v.dateiname));
  if (!Ist_Worddokument(v.dateiname))
    throw Fehler(QStringLiteral("Briefe werden aus Word-Dokumenten (.docx) erstellt; die Vorlage \"%1\" ist eine "
                                "Textdatei für E-Mails. Aktion abgebrochen.")
                     .arg(v.bezeichnung));
  return Docx_lesen(pfad);
}

// The template's file name without its last extension, made fit to be part of another file name.
QString stamm(const Vorlage& v) { return Dateinamenteil(QFileInfo(v.dateiname).completeBaseName()); }

QString text_lesen(const QString& pfad) {
  QFile f(pfad);
  if (!f.open(QIODevice::ReadOnly))
    throw Fehler(QStringLiteral("Die Vorlagendatei %1 kann nicht gelesen werden. Aktion abgebrochen.")
                     .arg(QFileInfo(pfad).fileName()));
  const QByteArray roh = f.readAll();
  // Texts written on Windows come in its code page, newer ones in UTF-8.
  QStringDecoder utf8(QStringDecoder::Utf8);
  // The decoding runs when its result is assigned to the string, so hasError says something only
  // after this line. A lone byte E4, the "ä" of the Windows code page, is invalid UTF-8 and leads
  // to the second reading; plain ASCII comes out the same either way.
  QString t = utf8(roh);
  if (utf8.hasError()) t = ausAnsi(roh);
  return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

QStringList Vorlagenfelder(const Vorlage& v) {
  const QString pfad = Vorlagendatei(v);
  if (Ist_Worddokument(v.dateiname)) return Seriendruckfelder(Docx_lesen(pfad));
  return Textfelder(text_lesen(pfad));
}

// Letters, umlauts included, digits and hyphens stay, everything else becomes an underscore:
// "Müller & Co." gives "Müller___Co_". Dots and slashes go too, so the part cannot lead into
// another folder. Different texts may give the same part, so it does not make a name unique.
QString Dateinamenteil(const QString& text) {
  QString r;
  for (QChar c : text) r += c.isLetterOrNumber() || c == u'-' ? c : u'_';
  return r.left(60);
}

// Searches the PATH and returns an empty string when neither name is found; the caller has to
// check for that.
QString LibreOffice_Programm() {
  for (const char* name : {"soffice", "libreoffice"}) {
    const QString p = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!p.isEmpty()) return p;
  }
  return {};
}

// Places each PDF beside its document and returns the paths in the order given. The documents of
// one call need different base names, because the results first meet in one output folder.
QStringList In_PDF_umwandeln(const QStringList& dokumente) {
  const QString programm = LibreOffice_Programm();
  if (programm.isEmpty())
    throw Fehler(QStringLiteral("LibreOffice ist nicht installiert; PDF-Dateien können nicht erstellt werden."));
  QStringList pdf;
  if (dokumente.isEmpty()) return pdf;
  // A profile of its own keeps this run apart from a LibreOffice the user has open, which would
  // otherwise take over the call. Both temporary folders vanish when the function ends, so the
  // files have to be copied out before that.
  QTemporaryDir profil;
  if (!profil.isValid()) throw Fehler(QStringLiteral("Für die PDF-Erstellung fehlt ein temporärer Ordner."));
  // LibreOffice writes into a folder of this user's own; each PDF file then takes its
  // place as every file in a shared folder does: a link planted at its name is replaced,
  // never written through.
  QTemporaryDir ausgabe;
  if (!ausgabe.isValid()) throw Fehler(QStringLiteral("Für die PDF-Erstellung fehlt ein temporärer Ordner."));
  QStringList argumente{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profil.path()).toString(),
                        QStringLiteral("--headless"),
                        QStringLiteral("--norestore"),
                        QStringLiteral("--convert-to"),
                        QStringLiteral("pdf"),
                        QStringLiteral("--outdir"),
                        ausgabe.path()};
  QStringList erzeugt;
  for (const QString& d : dokumente) {
    const QString name = QFileInfo(d).completeBaseName() + QStringLiteral(".pdf");
    argumente << d;
    pdf << QFileInfo(d).absolutePath() + u'/' + name;
    erzeugt << ausgabe.filePath(name);
  }
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(programm, argumente);
  // The limit covers the whole batch, not a single document.
  const bool fertig = p.waitForStarted(30000) && p.waitForFinished(PDF_Wartezeit_ms);
  if (!fertig) {
    // After the kill the process is waited for, so that it no longer uses the temporary folders
    // when they are removed.
    p.kill();
    p.waitForFinished(5000);
  }
  // The exit code alone is not enough, since LibreOffice can report success without having written
  // a file. All results are checked before the first is copied, so a failed conversion puts no PDF
  // in place.
  for (const QString& z : erzeugt)
    if (!fertig || p.exitCode() != 0 || !QFileInfo(z).isFile())
      throw Fehler(QStringLiteral("LibreOffice konnte die PDF-Datei %1 nicht erstellen. Aktion abgebrochen.")
                       .arg(QFileInfo(z).fileName()));
  // The letters are their writer's alone, as the documents they come from.
  for (qsizetype i = 0; i < pdf.size(); ++i) Datei_atomar_kopieren(erzeugt[i], pdf[i], Dateirechte::Besitzer);
  return pdf;
}

// Creates the folder if needed and returns it with a closing slash, so callers append the file
// name directly.
QString Mailausgangsordner() {
  const QString ordner = Datei_ohne_Gross_Klein(G.Einrichtungsordner + QStringLiteral("Mailausgang"));
  Ordnerpfad_anlegen(ordner);
  return ordner + u'/';
}

// Merges everybody into one document, in the order of the recipients, and returns its single path.
// The template is read first, so a bad one stops the job before a file name is claimed.
Briefergebnis Serienbrief_erstellen(const Vorlage& vorlage, const std::vector<Empfaenger>& empfaenger, bool pdf) {
  const Docx d = vorlage_lesen(vorlage);
  std::vector<Feldwerte> werte;
  for (const auto& e : empfaenger) werte.push_back(e.werte);
  const Docx brief = Serienbrief_mischen(d, werte);
  Ordnerpfad_anlegen(G.Tempordner);
  // The temp folder is the facility's: the workstation and user in the name keep the
  // serial letters of two workstations apart, the time the letter for one course from
  // replacing another's.
  const QString datei = Neue_Datei(QDir(G.Tempordner)
                                       .filePath(QStringLiteral("Serienbrief_") + stamm(vorlage) + u'_' +
                                                 Dateinamenteil(Rechnername()) + u'_' + Dateinamenteil(G.Benutzername)),
                                   QStringLiteral(".docx"));
  if (datei.isEmpty())
    throw Fehler(QStringLiteral("Im Ordner %1 kann kein Serienbrief angelegt werden. Aktion abgebrochen.")
                     .arg(QDir::toNativeSeparators(G.Tempordner)));
  try {
    Docx_schreiben(datei, brief, Dateirechte::Besitzer);
  } catch (const Fehler&) {
    // Without this a failed write would leave the empty file behind; the error itself goes on to
    // the caller.
    QFile::remove(datei); // the name was claimed empty
    throw;
  }
  Briefergebnis r;
  // With `pdf` the result names the PDF alone; the .docx stays beside it.
  r.dateien = pdf ? In_PDF_umwandeln({datei}) : QStringList{datei};
  return r;
}

// Writes one file per recipient and returns the paths in the order of the recipients;
// Serienmail_senden relies on that to match documents and addresses. The name is built from
// template and record number, for example Einladung_17.docx, so the ids within one call have to
// differ.
Briefergebnis Einzeldokumente_erstellen(const Vorlage& vorlage, const std::vector<Empfaenger>& empfaenger, bool pdf) {
  const Docx d = vorlage_lesen(vorlage);
  const QString ordner = Mailausgangsordner();
  QStringList dateien;
  for (const auto& e : empfaenger) {
    // The record number, never the name: the file names show whom a letter concerns.
    const QString datei = ordner + stamm(vorlage) + u'_' + QString::number(e.id) + QStringLiteral(".docx");
    Docx_schreiben(datei, Dokument_mischen(d, e.werte), Dateirechte::Besitzer);
    dateien << datei;
  }
  Briefergebnis r;
  r.dateien = pdf ? In_PDF_umwandeln(dateien) : dateien;
  return r;
}

// A missing template or mail server throws before any document is written or mail sent. From then
// on a recipient without an address, or whose mail fails, becomes a line in nicht_erreicht.
Briefergebnis Serienmail_senden(const Vorlage& vorlage, const std::vector<Empfaenger>& empfaenger,
                                const QString& betreff, const QString& begleittext, bool anhaengen, bool pdf) {
  const QString pfad = Vorlagendatei(vorlage);
  if (!QFileInfo::exists(pfad))
    throw Fehler(QStringLiteral("Die Vorlagendatei %1 wurde im Vorlagenordner nicht gefunden. Bitte ordnen Sie der "
                                "Vorlage ihre Datei neu zu. Aktion abgebrochen.")
                     .arg(vorlage.dateiname));
  const bool word = Ist_Worddokument(vorlage.dateiname);
  // Filled for Word templates alone; the one place that dereferences it checks `word` first.
  std::optional<Docx> d;
  QString text;
  if (word) d = Docx_lesen(pfad);
  else text = text_lesen(pfad);
  if (!Mailserver_lesen())
    throw Fehler(QStringLiteral("Es ist kein Mailserver eingerichtet. Bitte tragen Sie in der Installationsdatei im "
                                "Abschnitt [Mail] die Einträge SMTP_Server und SMTP_Absender ein."));
  Briefergebnis r;
  // The documents first (the PDF conversion runs once for all), then the mails.
  std::vector<const Empfaenger*> erreichbar;
  for (const auto& e : empfaenger) {
    if (e.email.isEmpty()) r.nicht_erreicht << e.name + QStringLiteral(": keine E-Mail-Adresse");
    else erreichbar.push_back(&e);
  }
  QStringList dokumente;
  // A text template has no document to attach, so `anhaengen` has no effect there and the text
  // becomes the mail body.
  if (anhaengen && word && !erreichbar.empty()) {
    std::vector<Empfaenger> mit_adresse;
    // Just the reachable ones, in the same order, so that dokumente[i] belongs to erreichbar[i].
    for (const Empfaenger* e : erreichbar) mit_adresse.push_back(*e);
    dokumente = Einzeldokumente_erstellen(vorlage, mit_adresse, pdf).dateien;
  }
  for (size_t i = 0; i < erreichbar.size(); ++i) {
    const Empfaenger& e = *erreichbar[i];
    std::array<QString, 5> mail;
    mail[0] = G.Einrichtungsnamen[0][1];
    mail[1] = e.email;
    // Art 20 takes the name from the lecturer fields, any other from the participant fields. A
    // field that is missing counts as empty, and trimming removes the blank it leaves.
    const QString* vorname = e.werte.finden(e.art == 20 ? QStringLiteral("doz_vorname") : QStringLiteral("tln_vorname"));
    const QString* name = e.werte.finden(e.art == 20 ? QStringLiteral("doz_name") : QStringLiteral("tln_name"));
    mail[2] = ((vorname ? *vorname : QString()) + u' ' + (name ? *name : QString())).trimmed();
    mail[3] = Text_mischen(betreff, e.werte);
    std::vector<Mailanlage> anlagen;
    // With a document the body is the covering text; without one the list is empty and the merged
    // template itself becomes the body, a Word template as plain text.
    if (i < static_cast<size_t>(dokumente.size())) {
      anlagen.push_back({QFileInfo(dokumente[static_cast<qsizetype>(i)]).fileName(), dokumente[static_cast<qsizetype>(i)]});
      mail[4] = Text_mischen(begleittext, e.werte);
    } else {
      mail[4] = word ? Docx_Text(Dokument_mischen(*d, e.werte)) : Text_mischen(text, e.werte);
    }
    try {
      Mail_senden(mail, anlagen);
      // Reached only when Mail_senden has not thrown, so a failed mail is not counted.
      ++r.gesendet;
    } catch (const Fehler& f) {
      r.nicht_erreicht << e.name + QStringLiteral(": ") + f.meldung();
    }
  }
  return r;
}

} // namespace velkaro
