/*
 * Keeps the rows of table vorlagen and the files in G.Vorlagenordner in step. Adding a template
 * and assigning a new file both go through einkopieren, which checks the name, settles conflicts
 * and copies the file before a row is written; removal goes the other way, row first, then file.
 * Rows reach callers as Vorlage values built by lesen. The table holds only the bare file name, so
 * the folder is joined on at each use and the name is checked again before a path from the table
 * is used.
 */
#include "templates/Vorlagenregister.h"

#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Felder.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Sperren.h"
#include "core/Textdatei.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace velkaro {
namespace {

namespace vo = db::vorlagen;

// Reads columns by name, so the query behind q must deliver every one of them; both loaders use
// "select *" for that reason.
Vorlage lesen(const Abfrage& q) {
  Vorlage v;
  v.id = q.zahl(vo::vorl_id);
  v.bezeichnung = q.text(vo::vorl_bezeichnung);
  v.beschreibung = q.text(vo::vorl_beschreibung);
  v.dateiname = q.text(vo::vorl_dateiname);
  v.kategorie = static_cast<int>(q.zahl(vo::vorl_kategorie));
  v.empfaenger = static_cast<int>(q.zahl(vo::vorl_empfaenger));
  v.groesse = q.text(vo::vorl_dateigroesse);
  v.datum = q.text(vo::vorl_dateidatum);
  return v;
}

// Cuts a text to the width the database reports for the column, so a long entry is shortened
// rather than handed over too long. A width of 0 or less counts as no limit and leaves the text
// whole.
QString feld(const QString& text, const char* name) {
  const int breite = Hauptdatenbank().feldgroesse(QString::fromUtf8(vo::tabelle), QString::fromUtf8(name));
  return breite > 0 ? text.left(breite) : text;
}

// Size and date as the file list shows them.
QString groesse_text(qint64 bytes) { return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024); }
QString datum_text(const QFileInfo& f) { return f.lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm")); }

// Two templates may not share a file, since replacing or removing it for one would hit the other.
// The comparison ignores case, so "Brief.docx" and "BRIEF.DOCX" count as the same file; ausser is
// the template that may keep its own name, 0 for a new one.
bool von_anderer_benutzt(const QString& dateiname, int64_t ausser) {
  Abfrage q(Hauptdatenbank(),
            QStringLiteral("select [vorl_id], [vorl_dateiname] from [vorlagen] where [vorl_id] <> ?;"), {ausser});
  while (q.naechste())
    if (q.text(vo::vorl_dateiname).compare(dateiname, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Copies the chosen file into the template folder; false when the user declined or
// the name cannot be used (told). ziel gets the bare file name, info the copy.
bool einkopieren(const QString& quelle, int64_t fuer, QString& ziel, QFileInfo& info) {
  const QFileInfo q(quelle);
  ziel = q.fileName();
  if (!q.isFile()) {
    Meldung(QStringLiteral("Die gewählte Datei wurde nicht gefunden. Aktion abgebrochen."), Kritisch);
    return false;
  }
  // The ending decides the kind of template, the content is not looked at here. "Brief.docx" and
  // "Mail.TXT" pass, "Brief.doc" does not.
  const bool art_gut = Ist_Worddokument(ziel) || ziel.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
  if (!Vorlagendateiname_pruefen(ziel) || !art_gut) {
    Meldung(QStringLiteral("Als Vorlage kann nur ein Word-Dokument (.docx) oder eine Textdatei (.txt) mit einem "
                           "gültigen Dateinamen eingetragen werden. Aktion abgebrochen."),
            Kritisch);
    return false;
  }
  if (von_anderer_benutzt(ziel, fuer)) {
    Meldung(QStringLiteral("Eine Vorlage mit dem Dateinamen %1 ist bereits eingetragen. Bitte benennen Sie die Datei "
                           "um. Aktion abgebrochen.")
                .arg(ziel),
            Kritisch);
    return false;
  }
  Ordnerpfad_anlegen(G.Vorlagenordner);
  const QString pfad = QDir(G.Vorlagenordner).filePath(ziel);
  // Canonical paths resolve links and relative parts, so a file picked straight out of the
  // template folder is recognised as the target itself. It is then neither asked about nor copied
  // onto itself.
  const bool selbe = QFileInfo(pfad).exists() && QFileInfo(pfad).canonicalFilePath() == q.canonicalFilePath();
  if (!selbe) {
    if (QFileInfo::exists(pfad) &&
        Meldung(QStringLiteral("Die Datei %1 liegt bereits im Vorlagenordner. Möchten Sie sie durch die gewählte Datei "
                               "ersetzen?")
                    .arg(ziel),
                Frage | JaNein) != AntwortJa)
      return false;
    Datei_atomar_kopieren(quelle, pfad);
  }
  // Taken from the copy in the folder, not from the source, so the size and date stored later
  // describe the file the register really uses.
  info = QFileInfo(pfad);
  return true;
}

} // namespace

std::vector<Vorlage> Vorlagen_laden(int kategorie) {
  std::vector<Vorlage> r;
  // The category is bound twice: with 0 the first condition holds for every row, with 20 only rows
  // of category 20 remain. The id as second sort key keeps templates of equal name in a fixed
  // order.
  Abfrage q(Hauptdatenbank(),
            QStringLiteral("select * from [vorlagen] where ? = 0 or [vorl_kategorie] = ? order by [vorl_bezeichnung], "
                           "[vorl_id];"),
            {kategorie, kategorie});
  while (q.naechste()) r.push_back(lesen(q));
  return r;
}

std::optional<Vorlage> Vorlage_laden(int64_t id) {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [vorlagen] where [vorl_id] = ?;"), {id});
  if (!q.naechste()) return std::nullopt;
  return lesen(q);
}

bool Vorlagendateiname_pruefen(const QString& name) {
  if (name.trimmed().isEmpty() || name == u"." || name == u"..") return false;
  // A separator or colon could point outside the folder once the name is joined to it. "Brief
  // 1.docx" passes, "..\Brief.docx" and "C:Brief.docx" do not.
  for (QChar c : name)
    if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 32) return false;
  return true;
}

// The name is checked again here because it comes from the table, not from einkopieren. The error
// names the template by its title, as the file name itself is unusable.
QString Vorlagendatei(const Vorlage& vorlage) {
  if (!Vorlagendateiname_pruefen(vorlage.dateiname))
    throw Fehler(QStringLiteral("Der Dateiname der Vorlage \"%1\" ist ungültig. Bitte ordnen Sie der Vorlage ihre Datei "
                                "neu zu. Aktion abgebrochen.")
                     .arg(vorlage.bezeichnung));
  return Datei_ohne_Gross_Klein(QDir(G.Vorlagenordner).filePath(vorlage.dateiname));
}

bool Ist_Worddokument(const QString& dateiname) {
  return dateiname.endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive);
}

// erhalten_ is initialised from sperren_, which works because sperren_ is declared first in the
// class and so is constructed first. Swapping the two members would call nehmen on an object that
// does not exist yet.
Vorlagensperre::Vorlagensperre(int64_t vorlage) : erhalten_(sperren_.nehmen(vorlage, Bereich::Vorlagen)) {}

int64_t Vorlage_hinzufuegen(const QString& quelle, const QString& bezeichnung, const QString& beschreibung,
                            int kategorie, int empfaenger) {
  if (kategorie != 10 && kategorie != 20 && kategorie != 30) {
    Meldung(QStringLiteral("Bitte wählen Sie zunächst die Kategorie der Vorlage."), Information);
    return 0;
  }
  // Only category 30 leaves the recipient kind open. Category 20 with recipient 10 becomes 20;
  // category 30 with recipient 0 falls back to 10.
  if (kategorie != 30) empfaenger = kategorie;
  if (empfaenger != 10 && empfaenger != 20) empfaenger = 10;
  QString name;
  QFileInfo info;
  if (!einkopieren(quelle, 0, name, info)) return 0;
  // Without a title the file name minus its last ending is used: "Brief.neu.docx" gives
  // "Brief.neu".
  const QString titel = bezeichnung.trimmed().isEmpty() ? info.completeBaseName() : bezeichnung.trimmed();
  return Hauptdatenbank().einfuegen(
      QStringLiteral(
          "insert into [vorlagen] ([vorl_bezeichnung], [vorl_beschreibung], [vorl_dateiname], "
          "[vorl_kategorie], [vorl_empfänger], [vorl_dateigröße], [vorl_dateidatum]) values (?, ?, ?, ?, ?, ?, ?);"),
      {feld(titel, vo::vorl_bezeichnung), feld(beschreibung, vo::vorl_beschreibung), name, kategorie, empfaenger,
       groesse_text(info.size()), datum_text(info)});
}

bool Vorlage_aendern(int64_t id, const QString& bezeichnung, const QString& beschreibung) {
  if (bezeichnung.trimmed().isEmpty()) {
    Meldung(QStringLiteral("Bitte geben Sie eine Bezeichnung der Vorlage ein."), Information);
    return false;
  }
  // The number of rows changed shows whether the template still existed, so no separate lookup is
  // needed beforehand.
  const int64_t n = Hauptdatenbank().ausfuehren(
      QStringLiteral("update [vorlagen] set [vorl_bezeichnung] = ?, [vorl_beschreibung] = ? where [vorl_id] = ?;"),
      {feld(bezeichnung.trimmed(), vo::vorl_bezeichnung), feld(beschreibung, vo::vorl_beschreibung), id});
  if (n == 0) Meldung(QStringLiteral("Die Vorlage wurde inzwischen entfernt. Aktion abgebrochen."), Kritisch);
  return n > 0;
}

bool Vorlage_Datei_zuordnen(int64_t id, const QString& quelle) {
  // Loaded only to see that the row still exists; otherwise a file would be copied in for a
  // template that is gone.
  const auto alt = Vorlage_laden(id);
  if (!alt) {
    Meldung(QStringLiteral("Die Vorlage wurde inzwischen entfernt. Aktion abgebrochen."), Kritisch);
    return false;
  }
  QString name;
  QFileInfo info;
  // Passing id lets the template keep its present file name, so an edited version of the same file
  // can be assigned again.
  if (!einkopieren(quelle, id, name, info)) return false;
  Hauptdatenbank().ausfuehren(
      QStringLiteral("update [vorlagen] set [vorl_dateiname] = ?, [vorl_dateigröße] = ?, [vorl_dateidatum] = ? where "
                     "[vorl_id] = ?;"),
      {name, groesse_text(info.size()), datum_text(info), id});
  return true;
}

bool Vorlage_entfernen(int64_t id) {
  const auto v = Vorlage_laden(id);
  if (!v) return false;
  if (Meldung(QStringLiteral("Möchten Sie die Vorlage \"%1\" wirklich entfernen?").arg(v->bezeichnung),
              Frage | JaNein) != AntwortJa)
    return false;
  Hauptdatenbank().ausfuehren(QStringLiteral("delete from [vorlagen] where [vorl_id] = ?;"), {id});
  // The register copied the file in; it goes with its last registration. A name that
  // would leave the folder is never used for a delete.
  if (Vorlagendateiname_pruefen(v->dateiname) && !von_anderer_benutzt(v->dateiname, id))
    QFile::remove(Datei_ohne_Gross_Klein(QDir(G.Vorlagenordner).filePath(v->dateiname)));
  return true;
}

} // namespace velkaro
