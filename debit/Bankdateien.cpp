/*
 * Forms and recognises the names of bank files, and replaces views and renames files on disk. A
 * state is a suffix after the complete name, so Bankdatei_Stamm can cut it off again and a name
 * that carries one no longer passes Bankdatei_anbietbar.
 */
#include "debit/Bankdateien.h"

#include "core/Textdatei.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>
#include <cstring>

namespace velkaro {

QString Bankdatei_Name(const QDate& tag, const QTime& zeit) {
  return QStringLiteral("SEPA_%1_%2.XML")
      .arg(tag.toString(QStringLiteral("yyyyMMdd")), zeit.toString(QStringLiteral("HHmmss")));
}

QString Bankdatei_Arbeitsname(const QString& name) { return name + QStringLiteral(".entsteht"); }
QString Bankdatei_fehlerhaft(const QString& name) { return name + QStringLiteral(".fehlerhaft"); }
QString Bankdatei_nicht_verbucht(const QString& name) { return name + QStringLiteral(".nicht_verbucht"); }
QString Bankdatei_teilweise_verbucht(const QString& name) { return name + QStringLiteral(".teilweise_verbucht"); }

QString Bankdatei_Nachdruck(const QString& name) { return name + QStringLiteral(".nachdruck"); }

QString Bankdatei_zur_Verbuchung(const QString& name) { return name + QStringLiteral(".zur_verbuchung"); }

// SEPA_20261226_101500.XML.nachdruck gives SEPA_20261226_101500.XML, in the letter case it came
// in. The html view has no .XML part and gives an empty string.
QString Bankdatei_Stamm(const QString& dateiname) {
  static const QRegularExpression muster(QStringLiteral("^(SEPA_\\d{8}_\\d{6}\\.XML)(\\..*)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
  const auto treffer = muster.match(dateiname);
  return treffer.hasMatch() ? treffer.captured(1) : QString();
}

QString Systemfehler(int fehlernummer) { return QString::fromLocal8Bit(std::strerror(fehlernummer)); }

// Swaps the last three characters, so it needs the plain name ending in XML, without a state
// suffix.
QString Bankdatei_Ansicht(const QString& name) { return name.left(name.size() - 3) + QStringLiteral("html"); }

// Looser than Bankdatei_Stamm: date and time are not checked, but .XML has to be the end.
bool Bankdatei_anbietbar(const QString& dateiname) {
  static const QRegularExpression muster(QStringLiteral("^SEPA.*\\.XML$"), QRegularExpression::CaseInsensitiveOption);
  return muster.match(dateiname).hasMatch();
}

bool Ansicht_ersetzen(const QString& pfad, const QByteArray& html) {
  try {
    Datei_atomar_schreiben(pfad, html);
    // Only a DateiFehler turns into false; other exceptions reach the caller.
    return true;
  } catch (const DateiFehler&) {
    return false;
  }
}

bool Bankdatei_umbenennen(const QString& ordner, const QString& name, const QString& neuer_name) {
  const QDir d(ordner);
  // rename replaces the name itself: a link standing there too, never what it points to.
  return ::rename(QFile::encodeName(d.filePath(name)).constData(), QFile::encodeName(d.filePath(neuer_name)).constData()) ==
         0;
}

} // namespace velkaro
