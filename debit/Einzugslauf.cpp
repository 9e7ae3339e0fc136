#include "debit/Einzugslauf.h"

#include "core/Datenbank.h"
#include "core/Felder.h"
#include "debit/Bankdateien.h"
#include "debit/Sepadatei.h"

#include <QDir>
#include <QFile>

namespace velkaro {

std::set<int64_t> Lauf_gebuchte_Teilnehmer(const QString& nachricht) {
  std::set<int64_t> ids;
  Abfrage q(Hauptdatenbank(), QStringLiteral("select [bch_teilnehmer_id] from [buchungen] where [bch_lastschriftlauf] = ?;"),
            {nachricht});
  while (q.naechste()) ids.insert(q.zahl(0));
  return ids;
}

bool Bankdatei_verbucht(const QString& pfad) {
  QString nachricht;
  int anzahl = 0;
  if (!Sepa_Kopf_lesen(pfad, nachricht, anzahl) || anzahl <= 0) return false;
  try {
    Abfrage q(Hauptdatenbank(), QStringLiteral("select count(*) from [buchungen] where [bch_lastschriftlauf] = ?;"),
              {nachricht});
    return q.naechste() && q.zahl(0) == anzahl;
  } catch (const std::exception&) {
    return false;  // what cannot be confirmed is not offered
  }
}

Bankdatei_Stand Bankdatei_abschliessen(const QString& ordner, const QString& name, QString& bankname, int& anzahl,
                                       int64_t& summe, QString& fehler) {
  const QDir d(ordner);
  bankname = name;
  const QString stamm = Bankdatei_Stamm(name);
  auto datei = Sepa_Lastschriftdatei::lesen(d.filePath(name), fehler);
  if (stamm.isEmpty() || !datei) return Bankdatei_Stand::Fehler;
  const std::set<int64_t> gebucht = Lauf_gebuchte_Teilnehmer(datei->nachricht());
  const auto ist_gebucht = [&](const Sepa_Lastschrift& l) { return gebucht.count(l.kennung.toLongLong()) > 0; };
  const Sepa_Lastschriftdatei bleibt = datei->auswahl(ist_gebucht);
  anzahl = bleibt.anzahl();
  summe = bleibt.summe();
  if (anzahl == 0) {
    const QString neu = Bankdatei_nicht_verbucht(stamm);
    if (!Bankdatei_umbenennen(ordner, name, neu)) {
      fehler = QStringLiteral("%1 konnte nicht umbenannt werden.").arg(name);
      return Bankdatei_Stand::Fehler;
    }
    bankname = neu;
    return Bankdatei_Stand::Verworfen;
  }
  if (anzahl == datei->anzahl()) {
    if (name != stamm && !Bankdatei_umbenennen(ordner, name, stamm)) {
      fehler = QStringLiteral("%1 konnte nicht umbenannt werden.").arg(name);
      return Bankdatei_Stand::Fehler;
    }
    bankname = stamm;
    return Bankdatei_Stand::Angeboten;
  }
  // The bank gets exactly what was booked; the debtors left out stay open for the next run.
  if (!bleibt.schreiben(d.filePath(stamm), fehler)) return Bankdatei_Stand::Fehler;
  if (name != stamm) QFile::remove(d.filePath(name));
  QFile ansicht(d.filePath(Bankdatei_Ansicht(stamm)));
  if (ansicht.open(QIODevice::WriteOnly | QIODevice::Truncate)) ansicht.write(bleibt.html());
  bankname = stamm;
  return Bankdatei_Stand::Gekuerzt;
}

} // namespace velkaro
