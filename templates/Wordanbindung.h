#pragma once
#include "core/Textdatei.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <string>
#include <vector>

namespace velkaro {

// The values of one recipient's merge fields: field name -> text. Names are found
// without regard to case, as Word finds them.
class Feldwerte {
public:
  void setzen(const QString& name, const QString& wert);
  // nullptr when the field is not known.
  const QString* finden(const QString& name) const;
  QStringList namen() const; // as they were set, in name order

private:
  std::map<QString, std::pair<QString, QString>> werte_; // folded name -> (name, value)
};

// A Word document in the open format (.docx): the parts of its package in their order.
struct Docx {
  std::vector<std::pair<std::string, QByteArray>> teile;
  QByteArray* teil(const std::string& name);
  const QByteArray* teil(const std::string& name) const;
};

// Reads a package; throws Fehler with a German message when it is no .docx.
Docx Docx_lesen(const QString& pfad);
// Writes the package, replacing an existing file only when all went well, with the
// rights given (a letter is its writer's alone). Throws Fehler.
void Docx_schreiben(const QString& pfad, const Docx& docx, Dateirechte rechte = Dateirechte::Gruppe);

// The merge fields the document uses: Word's MERGEFIELD fields and «Feldname» texts,
// each name once, in the order they first appear.
QStringList Seriendruckfelder(const Docx& vorlage);

// One letter: the template's fields replaced by the values, in the body and in headers
// and footers. Fields without a value are left as they stand.
Docx Dokument_mischen(const Docx& vorlage, const Feldwerte& werte);

// A serial letter: one document, one letter per recipient in their order, each
// starting on a new page. Headers and footers take the first recipient's values.
// Throws Fehler when there is no recipient.
Docx Serienbrief_mischen(const Docx& vorlage, const std::vector<Feldwerte>& empfaenger);

// A plain text with its «Feldname» texts replaced (serial e-mails with a text body).
QString Text_mischen(const QString& text, const Feldwerte& werte);
// The «Feldname» fields of a text, each once, in order.
QStringList Textfelder(const QString& text);
// The text of a document, one line per paragraph (the body of a serial e-mail).
QString Docx_Text(const Docx& docx);

} // namespace velkaro
