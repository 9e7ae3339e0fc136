/*
 * Reads and edits key=value profile files as lists of lines, so that a change leaves the other
 * lines in place. Reading and writing turn the file name into a path through the same helper and
 * therefore meet the same file. A reader parses the file once into a hash and answers from that;
 * writing and removing reread the lines under the lock, change them and save only if something
 * differs. The lock has to come before the reread, or a change made in between would be
 * overwritten.
 */
#include "core/Ini.h"

#include "core/Global.h"
#include "core/Textdatei.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velkaro {
namespace {

// Longest value handed to a caller, in characters; writing stores longer values whole, and the cut
// happens on reading.
constexpr int MaxWert = 254;

// A name with a slash of either kind counts as a path and is not moved; a bare name goes into the
// profile folder, which is created if needed. The default folder is kept in G after its first use.
QString profilpfad(const QString& datei) {
  QString name = datei.isEmpty() ? QStringLiteral("Velkaro.ini") : datei;
  if (!name.contains(u'/') && !name.contains(u'\\')) {
    if (G.Profilordner.isEmpty())
      G.Profilordner = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/velkaro/";
    QDir().mkpath(G.Profilordner);
    name = QDir(G.Profilordner).filePath(name);
  }
  return Datei_ohne_Gross_Klein(name);
}

// An unclosed bracket gives an empty name, yet istAbschnitt still takes the line as the start of a
// section, so the keys below it do not fall to the section before.
QString abschnittName(const QString& zeile) {
  const QString t = zeile.trimmed();
  if (t.startsWith(u'[')) {
    const int ende = t.indexOf(u']');
    if (ende > 0) return t.mid(1, ende - 1).trimmed();
  }
  return {};
}

bool istAbschnitt(const QString& zeile) { return zeile.trimmed().startsWith(u'['); }

// Key of a key=value line, empty for any other line.
QString schluesselVon(const QString& zeile) {
  // The first equals sign splits the line: a=b=c has the key a and the value b=c. A line that
  // begins with the sign has no key.
  const int gleich = zeile.indexOf(u'=');
  return gleich > 0 ? zeile.left(gleich).trimmed() : QString();
}

bool gleicherName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString suchschluessel(const QString& abschnitt, const QString& schluessel) {
  return abschnitt.toCaseFolded() + u'\n' + schluessel.toCaseFolded();
}

// The minimum of two keeps a lone quote character from counting as both ends.
bool inAnfuehrung(const QString& t, QChar zeichen) {
  return t.size() >= 2 && t.front() == zeichen && t.back() == zeichen;
}

// The value as the file holds it: see the header for when it is quoted.
QString wertKodiert(const QString& wert) {
  // A backslash alone needs no quotes, as wertGelesen leaves unquoted text undecoded.
  const bool unveraendert = !wert.contains(u'\n') && !wert.contains(u'\r') && wert == wert.trimmed() &&
                            !inAnfuehrung(wert, u'"') && !inAnfuehrung(wert, u'\'');
  if (unveraendert) return wert;
  QString t;
  t.reserve(wert.size() + 8);
  t += u'"';
  for (QChar c : wert) {
    switch (c.unicode()) {
    case u'\\': t += QStringLiteral("\\\\"); break;
    case u'"': t += QStringLiteral("\\\""); break;
    case u'\r': t += QStringLiteral("\\r"); break;
    case u'\n': t += QStringLiteral("\\n"); break;
    default: t += c;
    }
  }
  return t + u'"';
}

// The value of a key=value line. Single quotes are only taken off; any other
// backslash in double quotes stays as it is.
QString wertGelesen(const QString& zeile) {
  const QString roh = zeile.mid(zeile.indexOf(u'=') + 1).trimmed();
  if (inAnfuehrung(roh, u'\'')) return roh.mid(1, roh.size() - 2);
  if (!inAnfuehrung(roh, u'"')) return roh;
  QString t;
  const qsizetype ende = roh.size() - 1;
  for (qsizetype i = 1; i < ende; ++i) {
    const QChar c = roh[i];
    // A backslash right before the closing quote has no partner inside the quotes and is taken
    // literally.
    if (c != u'\\' || i + 1 >= ende) {
      t += c;
      continue;
    }
    switch (roh[i + 1].unicode()) {
    case u'\\': t += u'\\'; break;
    case u'"': t += u'"'; break;
    case u'r': t += u'\r'; break;
    case u'n': t += u'\n'; break;
    // Skips the extra step below, so the next character is read in its own right: "C:\Temp" in
    // quotes gives C:\Temp.
    default: t += c; continue;
    }
    ++i;
  }
  return t;
}

} // namespace

Ini_Abbild::Ini_Abbild(const QString& datei) : datei_(profilpfad(datei)) {
  const auto zeilen = Ansi_Zeilen_lesen(datei_);
  if (!zeilen) return;
  QString abschnitt;
  bool inAbschnitt = false; // lines before the first section belong to none
  for (const QString& z : *zeilen) {
    if (istAbschnitt(z)) {
      abschnitt = abschnittName(z);
      inAbschnitt = true;
      continue;
    }
    const QString schluessel = schluesselVon(z);
    if (!inAbschnitt || schluessel.isEmpty()) continue;
    // The first line of a key counts, as a search from the top finds it.
    const QString k = suchschluessel(abschnitt, schluessel);
    // Cut after decoding, so an escape such as \n counts as one character.
    if (!werte_.contains(k)) werte_.insert(k, wertGelesen(z).left(MaxWert));
  }
}

std::optional<QString> Ini_Abbild::wert(const QString& abschnitt, const QString& schluessel) const {
  const auto it = werte_.constFind(suchschluessel(abschnitt, schluessel));
  if (it == werte_.cend()) return std::nullopt;
  return *it;
}

QString Ini_Abbild::lesen(const QString& abschnitt, const QString& schluessel, const QString& vorgabe) const {
  return wert(abschnitt, schluessel).value_or(vorgabe).left(MaxWert);
}

QString INI_lesen(const QString& abschnitt, const QString& schluessel, const QString& vorgabe, const QString& datei) {
  return Ini_Abbild(datei).lesen(abschnitt, schluessel, vorgabe);
}

void INI_schreiben(const QString& abschnitt, const QString& schluessel, const QString& wert, const QString& datei) {
  const QString pfad = profilpfad(datei);
  if (!QFileInfo(pfad).dir().exists())
    throw DateiFehler(QStringLiteral("Die Einstellungsdatei %1 konnte nicht geschrieben werden.").arg(pfad));
  Dateisperre sperre(pfad);
  QStringList zeilen = Ansi_Zeilen_lesen(pfad).value_or(QStringList{});
  const QString neu = schluessel + u'=' + wertKodiert(wert);
  int abschnittZeile = -1;
  int letzteInhaltszeile = -1; // last non-empty line of the section
  for (int i = 0; i < zeilen.size(); ++i) {
    const QString& z = zeilen[i];
    if (istAbschnitt(z)) {
      // Only the first block of a repeated section is edited; its lines also win on reading.
      if (abschnittZeile >= 0) break;
      if (gleicherName(abschnittName(z), abschnitt)) {
        abschnittZeile = i;
        letzteInhaltszeile = i;
      }
      continue;
    }
    if (abschnittZeile < 0) continue;
    if (!z.trimmed().isEmpty()) letzteInhaltszeile = i;
    const QString s = schluesselVon(z);
    if (!s.isEmpty() && gleicherName(s, schluessel)) {
      if (zeilen[i] == neu) return; // already there: no rewrite
      zeilen[i] = neu;
      Ansi_Zeilen_schreiben(pfad, zeilen);
      return;
    }
  }
  if (abschnittZeile >= 0) {
    // Inserting after the last non-empty line keeps the blank lines before the next section: with
    // [A], x=1, a blank and [B], the new line lands at index 2. In an empty section it follows the
    // heading.
    zeilen.insert(letzteInhaltszeile + 1, neu);
  } else {
    zeilen.append(u'[' + abschnitt + u']');
    zeilen.append(neu);
  }
  Ansi_Zeilen_schreiben(pfad, zeilen);
}

void INI_entfernen(const QString& abschnitt, const QString& schluessel, const QString& datei) {
  const QString pfad = profilpfad(datei);
  Dateisperre sperre(pfad);
  QStringList zeilen = Ansi_Zeilen_lesen(pfad).value_or(QStringList{});
  bool drin = false;
  bool entfernt = false;
  // No step forward after a removal, because the next line has moved to index i.
  for (int i = 0; i < zeilen.size();) {
    const QString& z = zeilen[i];
    // Goes through every block of that name, since a line left in a later one would become the
    // value read.
    if (istAbschnitt(z)) drin = gleicherName(abschnittName(z), abschnitt);
    const QString s = drin && !istAbschnitt(z) ? schluesselVon(z) : QString();
    if (!s.isEmpty() && gleicherName(s, schluessel)) {
      zeilen.removeAt(i);
      entfernt = true;
      continue;
    }
    ++i;
  }
  if (entfernt) Ansi_Zeilen_schreiben(pfad, zeilen);
}

} // namespace velkaro
