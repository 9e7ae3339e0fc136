/*
 * Provides inline helpers that build registration data, place it where the import looks for it and
 * read list contents back as plain text. A typical path starts with the field list of
 * Anmeldefelder, which Anmeldetext turns into file text and Anmeldedatei_ablegen encodes and
 * writes. Kurs_mit_Beginn skips files and inserts a course straight into the main database. The
 * helpers reach folders and databases through global state, so a test has to set up its
 * installation before calling them.
 */
#pragma once
// Registration files and rows for the tests, written straight into a test
// installation's folders and databases.
#include "core/Ansi.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "registrations/Anmeldeimport.h"
#include "registrations/CEncodedFile.h"

#include <QAbstractItemView>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <ostream>

// PrintTo must be in QString's own namespace, because GoogleTest finds it by argument-dependent
// lookup. Without it a failed comparison would not print as readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* o) { *o << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace velkaro::test {

// The 21 fields of a plausible registration; tests change what they look at.
inline QStringList Anmeldefelder(int64_t extern_id, const QString& kurs = QStringLiteral("26/K 01")) {
  // The order is that of the file's columns, and tests overwrite entries by position, for example
  // f[5] for the first name "Jürgen". The external number comes last.
  return {kurs,
          QStringLiteral("Töpfern für Anfänger"),
          QStringLiteral("01.12.2026 10:15:30"),
          QStringLiteral("Frau"),
          QStringLiteral("Müller"),
          QStringLiteral("Jürgen"),
          QStringLiteral("Müller"),
          QStringLiteral("Lena"),
          QStringLiteral("Hauptstraße 5"),
          QStringLiteral("53111"),
          QStringLiteral("Bonn"),
          QStringLiteral("02.03.1980"),
          QStringLiteral("0228 123"),
          QStringLiteral("0170 456"),
          QStringLiteral("j@example.org"),
          QStringLiteral("COLSDE33XXX"),
          QStringLiteral("DE89 3704 0044 0532 0130 00"),
          QStringLiteral("Sparkasse KölnBonn"),
          QStringLiteral("Jürgen Müller"),
          QStringLiteral("bitte Fensterplatz"),
          QString::number(extern_id)};
}

// Fields are joined without quoting or escaping, so a semicolon inside a field would shift the
// columns after it.
inline QString Anmeldetext(const QStringList& felder, const QString& kopf = Anmeldekopf_Mobil) {
  return kopf + QStringLiteral("\r\n") + felder.join(u';') + QStringLiteral("\r\n");
}

inline void Datei_schreiben(const QString& pfad, const QByteArray& bytes) {
  QFile f(pfad);
  // A short write counts as a failure too. The file is closed when f goes out of scope, so its
  // bytes are written out before the caller starts an import.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
    throw std::runtime_error("Testdatei nicht schreibbar");
}

// A registration file in the registrations folder in the given encoding.
inline QString Anmeldedatei_ablegen(const QString& name, const QString& text, long encoding = CEncodedFile::Utf8) {
  // Folder and name are simply concatenated, so the folder setting has to end with a separator.
  const QString pfad = G.Anmeldungsordner + name;
  Datei_schreiben(pfad, CEncodedFile::kodieren(text, encoding));
  return pfad;
}

inline int64_t Anmeldungen_zaehlen() {
  Abfrage q(Anmeldedatenbank(), QStringLiteral("select count(*) as n from [Anmeldungen];"));
  q.naechste();
  return q.zahl("n");
}

// Returns the result of the insert, which callers use as kur_id. Start and end may be null; they
// are then stored as given, with 0 in the matching _def column.
inline int64_t Kurs_mit_Beginn(const QString& nummer, const Wert& beginn, int64_t gruppe = 1,
                               const Wert& ende = nullptr) {
  QString b = std::holds_alternative<QString>(beginn.wert()) ? std::get<QString>(beginn.wert()) : QString();
  QString e = std::holds_alternative<QString>(ende.wert()) ? std::get<QString>(ende.wert()) : QString();
  auto def = [](const QString& d) {
    // Turns dd.mm.yyyy into a sortable number: "15.02.2027" becomes "2027" + "02" + "15", so
    // 20270215. Text that is not ten characters long gives 0.
    return d.size() == 10 ? (d.mid(6, 4) + d.mid(3, 2) + d.left(2)).toLongLong() : 0LL;
  };
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [kurse] ([kur_nummer], [kur_bezeichnung], [kur_kursart_id], "
                     "[kur_beginndatum], [kur_beginndatum_def], [kur_endedatum], "
                     "[kur_endedatum_def]) values (?, ?, ?, ?, ?, ?, ?);"),
      {nummer, QStringLiteral("Kurs ") + nummer, Wert(static_cast<long long>(gruppe)), beginn, Wert(def(b)), ende,
       Wert(def(e))});
}

// The texts of one column of a list, top to bottom.
inline QStringList Spaltentexte(const QAbstractItemView* liste, int s) {
  QStringList t;
  const QAbstractItemModel* m = liste->model();
  for (int i = 0; i < m->rowCount(); ++i) t << m->index(i, s).data().toString();
  return t;
}

inline QString Listentext(const QAbstractItemView* liste, int zeile, int s) {
  return liste->model()->index(zeile, s).data().toString();
}

// The first row whose column s holds the text, -1 none.
inline int Listenzeile(const QAbstractItemView* liste, const QString& text, int s = 3) {
  // Compares the whole cell text, case included. Column 3 is the default because the registration
  // list shows the surname there.
  return static_cast<int>(Spaltentexte(liste, s).indexOf(text));
}

inline void Zeile_waehlen(QAbstractItemView* liste, int zeile) {
  liste->setCurrentIndex(liste->model()->index(zeile, 0));
}

} // namespace velkaro::test
