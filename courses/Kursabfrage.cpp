/*
 * Builds and runs the query behind the course list. Kursbedingung turns the two filter arrays into
 * a condition with placeholders and the values bound to them, Kursliste_SQL sets that condition
 * into the joined query and adds the sort order, and Kursliste_lesen runs it and forms the shown
 * texts. The texts are formed twice, in SQL for sorting and in C++ for display, so both places
 * must change together.
 */
#include "courses/Kursabfrage.h"

#include "core/Datenbank.h"

#include <QStringList>

namespace velkaro {

Bedingung Kursbedingung(const Filter_Struktur& s, const Filter_Termin& t) {
  Bedingung b;
  // This part is present without any filter too, so the text after "where" is not empty.
  QStringList teile{QStringLiteral("k.[kur_kursart_id] is not null and k.[kur_kursart_id] <> -1")};
  // Adds a condition and its values in one step. The values are bound by position, so they must
  // stand in the order of the question marks.
  auto teil = [&](const QString& text, std::initializer_list<Wert> werte) {
    teile << text;
    b.werte.insert(b.werte.end(), werte);
  };
  // A chosen group replaces the class filter: with s[0] = 3 and s[1] = 17 just the group 17 is
  // tested.
  if (s[0] > 0 && s[1] > 0) teil(QStringLiteral("k.[kur_kursart_id] = ?"), {Wert(s[1])});
  else if (s[0] > 0) teil(QStringLiteral("(g.[art_id] is null or g.[art_zuordnung] = ?)"), {Wert(s[0])});

  if (t[1] > 0) {
    // The bounds are the year's digits followed by 0101 and 1231, as typed.
    const int64_t von = t[1] * 10000 + 101, bis = t[1] * 10000 + 1231;
    // For 2024 the bounds are 20240101 and 20241231. A course from November 2023 to February 2024
    // passes by its end; one from 2023 to 2025 does not pass. The single date bounds t[3] to t[6]
    // are ignored while a year is set.
    teil(QStringLiteral("((k.[kur_beginndatum_def] >= ? and k.[kur_beginndatum_def] <= ?) or "
                        "(k.[kur_endedatum_def] >= ? and k.[kur_endedatum_def] <= ?))"),
         {Wert(von), Wert(bis), Wert(von), Wert(bis)});
  } else {
    if (t[3] > 0) teil(QStringLiteral("k.[kur_beginndatum_def] >= ?"), {Wert(t[3])});
    if (t[4] > 0) teil(QStringLiteral("k.[kur_beginndatum_def] <= ?"), {Wert(t[4])});
    if (t[5] > 0) teil(QStringLiteral("k.[kur_endedatum_def] >= ?"), {Wert(t[5])});
    if (t[6] > 0) teil(QStringLiteral("k.[kur_endedatum_def] <= ?"), {Wert(t[6])});
  }
  if (t[2] == 1) teil(QStringLiteral("k.[kur_extern] <> 0"), {});
  else if (t[2] == 2) teil(QStringLiteral("k.[kur_extern] = 0"), {});
  if (s[4] > 0) teil(QStringLiteral("k.[kur_dozent_id] = ?"), {Wert(s[4])});
  b.klausel = teile.join(QStringLiteral(" and "));
  return b;
}

QString Kursliste_SQL(const Bedingung& b, int spalte) {
  // The shown texts, so that the rows arrive in the order the list shows them.
  static const char* const Ordnung[] = {
      "coalesce(k.[kur_nummer], case when g.[art_id] is null then 'unb.' else '' end) collate VELKARO, ", "", "",
      "(case when d.[doz_id] is null then '' else coalesce(d.[doz_name], '') || "
      "coalesce(', ' || d.[doz_vorname], '') end) collate VELKARO, "};
  // One query with the group and the lecturer joined: the class filter and the
  // lecturer's name need no query per course.
  return QStringLiteral("select k.[kur_id] as [kur_id], k.[kur_nummer] as [kur_nummer], "
                        "k.[kur_beginndatum] as [kur_beginndatum], k.[kur_bezeichnung] as [kur_bezeichnung], "
                        "g.[art_id] as [gruppe], d.[doz_id] as [dozent], d.[doz_name] as [doz_name], "
                        "d.[doz_vorname] as [doz_vorname] "
                        "from [kurse] k left join [kursart] g on g.[art_id] = k.[kur_kursart_id] "
                        "left join [dozent] d on d.[doz_id] = k.[kur_dozent_id] where %1 "
                        "order by %2coalesce(k.[kur_bezeichnung], '') collate VELKARO, k.[kur_id];")
      .arg(b.klausel, QString::fromLatin1(spalte >= 0 && spalte <= 3 ? Ordnung[spalte] : ""));
}

std::vector<Kurszeile> Kursliste_lesen(const Filter_Struktur& s, const Filter_Termin& t, int spalte) {
  const Bedingung b = Kursbedingung(s, t);
  Abfrage q(Hauptdatenbank(), Kursliste_SQL(b, spalte), b.werte);
  std::vector<Kurszeile> zeilen;
  while (q.naechste()) {
    Kurszeile z;
    z.kur_id = q.zahl("kur_id");
    // A Null number with an existing group stays empty; the sort text does the same.
    if (!q.istNull("kur_nummer")) z.nummer = q.text("kur_nummer");
    else if (q.istNull("gruppe")) z.nummer = QStringLiteral("unb.");
    z.beginn = q.istNull("kur_beginndatum") ? QStringLiteral("o.A.") : q.text("kur_beginndatum");
    z.bezeichnung = q.text("kur_bezeichnung");
    if (!q.istNull("dozent")) {
      z.dozent = q.text("doz_name");
      if (!q.istNull("doz_vorname")) z.dozent += QStringLiteral(", ") + q.text("doz_vorname");
    }
    zeilen.push_back(std::move(z));
  }
  return zeilen;
}

} // namespace velkaro
