/*
 * Joins its arguments into one Latin-1 line of fixed columns ended by CR LF; the name fills two
 * columns, cut to 58 and 27 characters.
 */
#pragma once
#include <QByteArray>
#include <QString>

namespace velkaro::test {

// One record of the Bundesbank's fixed-width bank-code file.
inline QByteArray bundesbankSatz(const char* blz, char merkmal, const QString& name, const char* plz,
                                 const QString& ort, const char* bic, const char* methode, char loeschung,
                                 const char* nachfolge, const char* ibanregel = "") {
  auto feld = [](const QString& t, int breite) { return t.leftJustified(breite, u' ', true); };
  // blz, methode, nachfolge and ibanregel go in unpadded: a shorter value would shift every column
  // after it.
  const QString satz = QString::fromLatin1(blz) + QChar::fromLatin1(merkmal) + feld(name, 58) +
                       feld(QString::fromLatin1(plz), 5) + feld(ort, 35) + feld(name, 27) + feld({}, 5) +
                       feld(QString::fromLatin1(bic), 11) + QString::fromLatin1(methode) + QStringLiteral("000001") +
                       u'U' + QChar::fromLatin1(loeschung) + QString::fromLatin1(nachfolge) +
                       QString::fromLatin1(ibanregel);
  // Latin-1 keeps "ü" at one byte, so widths counted in characters also hold in bytes.
  return satz.toLatin1() + "\r\n";
}

} // namespace velkaro::test
