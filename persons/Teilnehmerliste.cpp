#include "persons/Teilnehmerliste.h"

#include "persons/Mandat.h"

namespace velkaro {

std::vector<Teilnehmerzeile> Teilnehmerliste_laden(Datenbank& db, const Bedingung* bedingung) {
  QString sql = QStringLiteral("select [tln_id], [tln_name], [tln_vorname] from [teilnehmer] "
                               "where [Tln_geloescht] = 0");
  std::vector<Wert> werte;
  QString klausel = bedingung ? bedingung->klausel.trimmed() : QString();
  if (klausel.startsWith(QStringLiteral("where "), Qt::CaseInsensitive)) klausel = klausel.mid(6);
  if (!klausel.isEmpty()) {
    sql += QStringLiteral(" and ( %1 )").arg(klausel);
    werte = bedingung->werte;
  }
  sql += QStringLiteral(" order by [tln_name], [tln_vorname];");
  std::vector<Teilnehmerzeile> zeilen;
  Abfrage q(db, sql, werte);
  while (q.naechste()) zeilen.push_back({q.zahl(0), q.text(1), q.text(2)});
  return zeilen;
}

QString Teilnehmer_Nr(int64_t id) { return Mandatsnummer_Stamm(id); }

bool Volltext_trifft(const QString& name, const QString& vorname, const QString& suchtext) {
  return name.contains(suchtext, Qt::CaseInsensitive) || vorname.contains(suchtext, Qt::CaseInsensitive);
}

bool Name_beginnt_mit_Buchstabe(const QString& name, QChar buchstabe) {
  return !name.isEmpty() && name.at(0) == buchstabe;
}

bool Name_beginnt_mit(const QString& name, const QString& getippt) {
  return name.startsWith(getippt, Qt::CaseInsensitive);
}

} // namespace velkaro
