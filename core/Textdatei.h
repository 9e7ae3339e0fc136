#pragma once
#include "core/Fehler.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace velkaro {

// Lines of an ANSI text file, line ends CR LF or LF; nullopt when it cannot be read.
std::optional<QStringList> Ansi_Zeilen_lesen(const QString& pfad);
// Writes the lines in ANSI with CR LF after each, through a scratch file of this
// process in the same folder and a rename, so readers see the old or the new file.
void Ansi_Zeilen_schreiben(const QString& pfad, const QStringList& zeilen);
void Datei_atomar_schreiben(const QString& pfad, const QByteArray& inhalt);

// Finds a file in its folder without regard to case; returns the path as it exists,
// or the given path when there is none.
QString Datei_ohne_Gross_Klein(const QString& pfad);

// Exclusive OS lock that serialises read-change-write of one shared file between
// processes and workstations. Held on a companion file "<name>.lck", because the
// file itself is replaced by rename.
class Dateisperre {
public:
  explicit Dateisperre(const QString& pfad);
  ~Dateisperre();
  Dateisperre(const Dateisperre&) = delete;
  Dateisperre& operator=(const Dateisperre&) = delete;

private:
  int fd_ = -1;
};

} // namespace velkaro
