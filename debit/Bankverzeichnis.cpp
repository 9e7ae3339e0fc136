/*
 * Reads a German bank-code file line by line into a hash with one entry for each bank code. The
 * first non-blank line settles which of two layouts the whole file has; the parser for that layout
 * turns each line into a record or rejects it, and accepted records are merged by code. Rejected
 * lines are skipped, so a file is unusable only when it cannot be read or no line yields a bank.
 */
#include "debit/Bankverzeichnis.h"

#include <QFile>

namespace velkaro {
namespace {

bool nurZiffern(QStringView t) {
  if (t.isEmpty()) return false;
  for (QChar c : t)
    if (c < u'0' || c > u'9') return false;
  return true;
}

QString feld(const QString& zeile, int von, int laenge) { return zeile.mid(von - 1, laenge).trimmed(); }

// Record layout of the Bundesbank file: positions are 1-based.
std::optional<Bankeintrag> bundesbankSatz(const QString& zeile, bool& hauptsatz) {
  // 168 is the end of the last field that is required, the successor code at 161 to 168; the IBAN
  // rule behind it is read only from lines of 174 characters or more.
  if (zeile.size() < 168) return std::nullopt;
  Bankeintrag e;
  e.blz = zeile.left(8);
  const QChar merkmal = zeile.at(8);
  if (!nurZiffern(e.blz) || (merkmal != u'1' && merkmal != u'2')) return std::nullopt;
  hauptsatz = merkmal == u'1';
  e.name = feld(zeile, 10, 58);
  e.plz = feld(zeile, 68, 5);
  e.ort = feld(zeile, 73, 35);
  e.kurzname = feld(zeile, 108, 27);
  e.bic = BIC_elfstellig(feld(zeile, 140, 11));
  e.methode = feld(zeile, 151, 2);
  e.geloescht = zeile.at(159) == u'1';
  e.nachfolge_blz = feld(zeile, 161, 8);
  if (e.nachfolge_blz == QStringLiteral("00000000")) e.nachfolge_blz.clear();
  if (zeile.size() >= 174) e.iban_regel = feld(zeile, 169, 6);
  return e;
}

std::optional<Bankeintrag> kurzlistenSatz(const QString& zeile) {
  const QStringList t = zeile.split(u'\t');
  if (t.size() < 4) return std::nullopt;
  Bankeintrag e;
  e.blz = t[0].trimmed();
  if (e.blz.size() != 8 || !nurZiffern(e.blz)) return std::nullopt;
  e.methode = t[1].trimmed();
  e.name = t[2].trimmed();
  e.ort = t[3].trimmed();
  return e;
}

} // namespace

QString BIC_elfstellig(const QString& bic) { return bic.size() == 8 ? bic + QStringLiteral("XXX") : bic; }

std::optional<Bankverzeichnis> Bankverzeichnis::lesen(const QString& pfad, QString& fehler) {
  QFile datei(pfad);
  if (!datei.open(QIODevice::ReadOnly)) {
    fehler = QStringLiteral("Die Datei kann nicht geöffnet werden.");
    return std::nullopt;
  }
  Bankverzeichnis v;
  QSet<QString> bekannt;
  bool formatFest = false;
  while (!datei.atEnd()) {
    // Only the line end is cut off: trimming would shift or shorten a fixed-width record that
    // starts or ends with blanks.
    QByteArray roh = datei.readLine();
    while (roh.endsWith('\n') || roh.endsWith('\r')) roh.chop(1);
    if (roh.trimmed().isEmpty()) continue;
    const QString zeile = QString::fromLatin1(roh);
    if (!formatFest) {
      v.format_ = zeile.contains(u'\t') ? Format::Kurzliste : Format::Bundesbank;
      formatFest = true;
    }
    // The short list has no record mark, so each of its lines counts as a main record and the
    // first one for a code wins.
    bool hauptsatz = true;
    const auto e = v.format_ == Format::Kurzliste ? kurzlistenSatz(zeile) : bundesbankSatz(zeile, hauptsatz);
    if (e) v.aufnehmen(*e, hauptsatz, bekannt);
  }
  if (datei.error() != QFileDevice::NoError) {
    fehler = QStringLiteral("Die Datei kann nicht gelesen werden.");
    return std::nullopt;
  }
  if (v.banken_.isEmpty()) {
    fehler = QStringLiteral("Die Datei enthält keine Bankleitzahlen im erwarteten Format.");
    return std::nullopt;
  }
  return v;
}

// The first record of a code is kept until one marked as main replaces it; the BICs gathered so
// far stay, in file order.
void Bankverzeichnis::aufnehmen(const Bankeintrag& e, bool hauptsatz, QSet<QString>& bekannt) {
  auto it = banken_.find(e.blz);
  if (it == banken_.end()) {
    it = banken_.insert(e.blz, Bank{e, hauptsatz, {}});
  } else if (hauptsatz && !it->hauptsatz) {
    it->haupt = e;
    it->hauptsatz = true;
  }
  // The code has eight digits, so code and BIC together name the pair.
  if (!e.bic.isEmpty() && !bekannt.contains(e.blz + e.bic)) {
    bekannt.insert(e.blz + e.bic);
    it->bics << e.bic;
  }
}

const Bankeintrag* Bankverzeichnis::bank(const QString& blz) const {
  const auto it = banken_.constFind(blz);
  return it == banken_.cend() ? nullptr : &it->haupt;
}

QStringList Bankverzeichnis::bics(const QString& blz) const {
  const auto it = banken_.constFind(blz);
  return it == banken_.cend() ? QStringList{} : it->bics;
}

} // namespace velkaro
