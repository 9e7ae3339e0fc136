/*
 * Builds the SELECT statements that pick participants or lecturers, turns the rows they return
 * into list entries, and names the export files of account statements. The two statement builders
 * return SQL with question marks together with the values in the same order, and Personen_laden
 * binds that pair as it stands. The art given to Personen_laden must therefore fit the table its
 * statement reads. The naming of export files stands apart and keeps its state in a set the caller
 * owns.
 */
#include "lists/Personenlauf.h"

#include "core/Felder.h"
#include "core/Global.h"
#include "lists/Listenrahmen.h"

namespace velkaro {

namespace {

// The condition of one row over the participant joined with enrolments, courses and
// their groups.
void Kriterium_anhaengen(QStringList& teile, std::vector<Wert>& werte, const Personenkriterium& k) {
  // Each case adds one condition with a trailing space and as many values as it has question
  // marks, so text and values stay in step when two rows are joined.
  switch (k.code) {
  case 10:
    teile << QStringLiteral("[teilnehmer].[tln_name] like ? escape '\\' ");
    werte.emplace_back(Like_Muster(k.text));
    break;
  case 20:
    teile << QStringLiteral("[teilnehmer].[tln_id] = ? ");
    // Text that is no number converts to 0.
    werte.push_back(Wert(k.text.trimmed().toLongLong()));
    break;
  case 30:
    teile << QStringLiteral("( [kurse].[kur_beginndatum_def] >= ? and [kurse].[kur_beginndatum_def] <= ? ) ");
    werte.insert(werte.end(), {Wert(k.von), Wert(k.bis)});
    break;
  case 40:
    teile << QStringLiteral("[kursart].[art_id] = ? ");
    werte.push_back(Wert(k.gruppe));
    break;
  case 50:
    teile << QStringLiteral("[teilnehmer].[tln_ort] like ? escape '\\' ");
    werte.emplace_back(Like_Muster(k.text));
    break;
  case 60:
    teile << QStringLiteral("( ? <= [teilnehmer].[tln_geburtsdatum_def] and [teilnehmer].[tln_geburtsdatum_def] <= ? ) ");
    werte.insert(werte.end(), {Wert(k.von), Wert(k.bis)});
    break;
  // Code 0 or an unknown code adds neither text nor value, so that row restricts nothing.
  default: break;
  }
}

} // namespace

Listenabfrage Personen_SQL_bilden(const Personenkriterium& z1, const Personenkriterium& z2) {
  Listenabfrage a;
  QStringList teile;
  Kriterium_anhaengen(teile, a.werte, z1);
  Kriterium_anhaengen(teile, a.werte, z2);
  a.sql = QStringLiteral("select * from [teilnehmer] where [Tln_geloescht] = 0 ");
  // Both conditions hold for one and the same enrolment row; a participant is listed
  // once however many rows match.
  if (!teile.isEmpty())
    a.sql += QStringLiteral("and [tln_id] in (select [teilnehmer].[tln_id] from (([teilnehmer] left join [teilnahmen] "
                            "on [teilnehmer].[tln_id] = [teilnahmen].[tna_teilnehmer_id]) left join [kurse] on "
                            "[teilnahmen].[tna_kurs_id] = [kurse].[kur_id]) left join [kursart] on "
                            "[kurse].[kur_kursart_id] = [kursart].[art_id] where ") +
             teile.join(QStringLiteral("and ")) + QStringLiteral(") ");
  a.sql += QStringLiteral("order by [tln_name], [tln_vorname], [tln_id];");
  return a;
}

Listenabfrage Dozenten_SQL_bilden(QChar buchstabe) {
  if (buchstabe.isNull()) return {QStringLiteral("select * from [dozent] order by [doz_name], [doz_vorname];"), {}};
  // The percent sign is put on after Like_Muster has run, so it works as a wildcard behind the
  // letter.
  return {
      QStringLiteral("select * from [dozent] where [doz_name] like ? escape '\\' order by [doz_name], [doz_vorname];"),
      {Like_Muster(QString(buchstabe)) + u'%'}};
}

std::vector<Personeneintrag> Personen_laden(int art, const Listenabfrage& a) {
  std::vector<Personeneintrag> liste;
  // Each art other than 1 reads the lecturer columns.
  const bool tln = art == 1;
  const char* id = tln ? db::teilnehmer::tln_id : db::dozent::doz_id;
  const char* name = tln ? db::teilnehmer::tln_name : db::dozent::doz_name;
  const char* vorname = tln ? db::teilnehmer::tln_vorname : db::dozent::doz_vorname;
  const char* plz = tln ? db::teilnehmer::tln_plz : db::dozent::doz_plz;
  const char* ort = tln ? db::teilnehmer::tln_ort : db::dozent::doz_ort;
  Abfrage q(Hauptdatenbank(), a.sql, a.werte);
  QSet<int64_t> gesehen;
  while (q.naechste()) {
    Personeneintrag e;
    e.id = q.zahl(id);
    // The first row of an id wins, which keeps the order of the statement.
    if (gesehen.contains(e.id)) continue;
    gesehen.insert(e.id);
    e.name = Name_mit_Vorname(q, name, vorname);
    e.ort = q.text(plz);
    if (!q.istNull(ort)) e.ort += u' ' + q.text(ort);
    liste.push_back(e);
  }
  return liste;
}

QString Kontoauszug_Dateiname(const QString& listentext, int64_t id, QSet<QString>& vergeben) {
  static const QString weg = QStringLiteral("/\\.;:!\"");
  QString name;
  // "Müller, Eva" becomes "Mller_Eva": the umlaut and the space are dropped, the comma turns into
  // an underscore.
  for (QChar c : listentext) {
    if (c == u',') name += u'_';
    else if (c.unicode() >= 33 && c.unicode() <= 127 && !weg.contains(c)) name += c;
  }
  // A second "Mller_Eva" with id 17 becomes "Mller_Eva_17"; the set holds the names without prefix
  // and date.
  if (vergeben.contains(name)) name += u'_' + QString::number(id);
  vergeben.insert(name);
  const QString& t = G.Tagesdatum;
  // The date is cut by position from dd.mm.yyyy, so "02.03.2026" gives "20260302".
  return QStringLiteral("KtoAusz_") + name + u'_' + t.mid(6, 4) + t.mid(3, 2) + t.left(2) + QStringLiteral(".dat");
}

} // namespace velkaro
