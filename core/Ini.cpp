#include "core/Ini.h"

#include "core/Global.h"
#include "core/Textdatei.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velkaro {
namespace {

constexpr int MaxWert = 254;

QString profilpfad(const QString& datei) {
  QString name = datei.isEmpty() ? QStringLiteral("Velkaro.ini") : datei;
  if (!name.contains(u'/') && !name.contains(u'\\')) {
    if (G.Profilordner.isEmpty())
      G.Profilordner =
          QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/velkaro/";
    QDir().mkpath(G.Profilordner);
    name = QDir(G.Profilordner).filePath(name);
  }
  return Datei_ohne_Gross_Klein(name);
}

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
  const int gleich = zeile.indexOf(u'=');
  return gleich > 0 ? zeile.left(gleich).trimmed() : QString();
}

} // namespace

QString INI_lesen(const QString& abschnitt, const QString& schluessel, const QString& vorgabe,
                  const QString& datei) {
  const auto zeilen = Ansi_Zeilen_lesen(profilpfad(datei));
  QString wert = vorgabe;
  if (zeilen) {
    bool imAbschnitt = false;
    for (const QString& z : *zeilen) {
      if (istAbschnitt(z)) {
        imAbschnitt = abschnittName(z).compare(abschnitt, Qt::CaseInsensitive) == 0;
        continue;
      }
      if (imAbschnitt && schluesselVon(z).compare(schluessel, Qt::CaseInsensitive) == 0 &&
          !schluesselVon(z).isEmpty()) {
        wert = z.mid(z.indexOf(u'=') + 1).trimmed();
        if (wert.size() >= 2 && (wert.front() == u'"' || wert.front() == u'\'') &&
            wert.back() == wert.front())
          wert = wert.mid(1, wert.size() - 2);
        break;
      }
    }
  }
  return wert.left(MaxWert);
}

void INI_schreiben(const QString& abschnitt, const QString& schluessel, const QString& wert,
                   const QString& datei) {
  const QString pfad = profilpfad(datei);
  if (!QFileInfo(pfad).dir().exists())
    throw DateiFehler(QStringLiteral("Die Einstellungsdatei %1 konnte nicht geschrieben werden.")
                          .arg(pfad));
  Dateisperre sperre(pfad);
  QStringList zeilen = Ansi_Zeilen_lesen(pfad).value_or(QStringList{});
  const QString neu = schluessel + u'=' + wert;
  int abschnittZeile = -1;
  int letzteInhaltszeile = -1;  // last non-empty line of the section
  for (int i = 0; i < zeilen.size(); ++i) {
    const QString& z = zeilen[i];
    if (istAbschnitt(z)) {
      if (abschnittZeile >= 0) break;
      if (abschnittName(z).compare(abschnitt, Qt::CaseInsensitive) == 0) {
        abschnittZeile = i;
        letzteInhaltszeile = i;
      }
      continue;
    }
    if (abschnittZeile < 0) continue;
    if (!z.trimmed().isEmpty()) letzteInhaltszeile = i;
    if (schluesselVon(z).compare(schluessel, Qt::CaseInsensitive) == 0 &&
        !schluesselVon(z).isEmpty()) {
      zeilen[i] = neu;
      Ansi_Zeilen_schreiben(pfad, zeilen);
      return;
    }
  }
  if (abschnittZeile >= 0) {
    zeilen.insert(letzteInhaltszeile + 1, neu);
  } else {
    zeilen.append(u'[' + abschnitt + u']');
    zeilen.append(neu);
  }
  Ansi_Zeilen_schreiben(pfad, zeilen);
}

} // namespace velkaro
