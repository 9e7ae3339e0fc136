/*
 * Builds the course query from the checked choices and writes its rows as the course list or the
 * list of free places. Kurslisten_SQL_bilden returns the SQL with its bound values and, for a
 * class without a group, a second query for the groups. Both list functions set up their table and
 * a row callback and pass them to Kurslauf, which runs the course query once or once per group and
 * prints the chosen criteria after the head. Text and values are tied by position: a condition
 * with a ? has to be added in step with its value.
 */
#include "lists/Kurslistenlauf.h"

#include "core/Datenbank.h"
#include "core/Datum.h"
#include "core/Felder.h"
#include "core/Global.h"
#include "core/Listenfueller.h"
#include "core/Texte.h"

#include <array>

namespace velkaro {
namespace ku = db::kurse;
namespace dz = db::dozent;
namespace ka = db::kursart;

Kurslistenabfrage Kurslisten_SQL_bilden(const Kurslistenwahl& w) {
  Kurslistenabfrage a;
  // Stays empty while kurse is the sole table; with a join it keeps the field names unambiguous.
  QString q; // the qualifier of the fields of kurse
  QString sql;
  // The sort joins are left joins: a course without lecturer or group is still listed.
  if (w.sortierung1 == 30) {
    q = QStringLiteral("[kurse].");
    sql = QStringLiteral("select [kurse].*, [dozent].[doz_id] from [kurse] left join [dozent] on "
                         "( [kurse].[kur_dozent_id] = [dozent].[doz_id] ) ");
  } else if (w.sortierung1 == 20) {
    q = QStringLiteral("[kurse].");
    sql = QStringLiteral("select [kurse].*, [kursart].[art_id] from [kurse] left join [kursart] on "
                         "( [kurse].[kur_kursart_id] = [kursart].[art_id] ) ");
  } else {
    sql = QStringLiteral("select * from [kurse] ");
  }
  QStringList bedingungen;
  std::vector<Wert>& werte = a.kurse.werte;
  // A chosen group wins over the class. In class mode this first ? gets no value here: Kurslauf
  // puts the group's id in front of werte, so this condition has to stay the first one.
  if (w.gruppe > 0) {
    bedingungen << q + QStringLiteral("[kur_kursart_id] = ? ");
    werte.push_back(Wert(w.gruppe));
  } else if (w.klasse > 0) {
    // The group's id is bound by the list routine, group after group.
    bedingungen << q + QStringLiteral("[kur_kursart_id] = ? ");
    a.gruppen.sql = QStringLiteral("select * from [kursart] where [art_zuordnung] = ?;");
    a.gruppen.werte = {Wert(w.klasse)};
    a.klassenlauf = true;
  }
  // Finds courses that begin or end in the year. For 2024 the bounds are 20240000 + 101 = 20240101
  // and 20240000 + 1231 = 20241231, so a course from 20231115 to 20240131 is listed under 2023 and
  // under 2024. The pair is bound twice, once per date field.
  if (w.jahr != 0) {
    const long long von = w.jahr * 10000LL + 101, bis = w.jahr * 10000LL + 1231;
    bedingungen << QStringLiteral("( ( %1[kur_beginndatum_def] >= ? and %1[kur_beginndatum_def] <= ?) or "
                                  "( %1[kur_endedatum_def] >= ? and %1[kur_endedatum_def] <= ?) ) ")
                       .arg(q);
    werte.insert(werte.end(), {Wert(von), Wert(bis), Wert(von), Wert(bis)});
  } else {
    // Returns an empty text, one comparison or a bracketed pair, and appends the values on the
    // way. With von = 20240301 and bis = 0 it gives one ">= ? " comparison and one value.
    auto bereich = [&](const char* feld, int32_t von, int32_t bis) {
      QStringList teile;
      if (von > 0) {
        teile << q + QString::fromLatin1(feld) + QStringLiteral(" >= ? ");
        werte.emplace_back(von);
      }
      if (bis > 0) {
        teile << q + QString::fromLatin1(feld) + QStringLiteral(" <= ? ");
        werte.emplace_back(bis);
      }
      return teile.size() == 2 ? QStringLiteral("( ") + teile.join(QStringLiteral("and ")) + QStringLiteral(") ")
                               : teile.join(QString());
    };
    // The begin range has to be built before the end range, because its ? marks come first in the
    // text.
    const QString beginn = bereich("[kur_beginndatum_def]", w.beginn_von, w.beginn_bis);
    const QString ende = bereich("[kur_endedatum_def]", w.ende_von, w.ende_bis);
    if (!beginn.isEmpty() && !ende.isEmpty())
      bedingungen << QStringLiteral("( ") + beginn + QStringLiteral("and ") + ende + QStringLiteral(") ");
    else if (!beginn.isEmpty() || !ende.isEmpty()) bedingungen << beginn + ende;
  }
  if (w.dozent > 0) {
    bedingungen << q + QStringLiteral("[kur_dozent_id] = ? ");
    werte.push_back(Wert(w.dozent));
  }
  {
    QStringList teile;
    if (!w.nummer_von.trimmed().isEmpty()) {
      teile << q + QStringLiteral("[kur_nummer] >= ? ");
      werte.emplace_back(w.nummer_von.trimmed());
    }
    if (!w.nummer_bis.trimmed().isEmpty()) {
      teile << q + QStringLiteral("[kur_nummer] <= ? ");
      werte.emplace_back(w.nummer_bis.trimmed());
    }
    if (teile.size() == 2)
      bedingungen << QStringLiteral("( ") + teile.join(QStringLiteral("and ")) + QStringLiteral(") ");
    else if (!teile.isEmpty()) bedingungen << teile[0];
  }
  if (w.ort == 1) bedingungen << q + QStringLiteral("[kur_extern] <> 0 ");
  if (w.ort == 2) bedingungen << q + QStringLiteral("[kur_extern] = 0 ");
  // The conditions all end in a space, so "and " needs none in front.
  if (!bedingungen.isEmpty()) sql += QStringLiteral("where ") + bedingungen.join(QStringLiteral("and "));
  // Codes 20 and 30 name columns of a table that is joined for the main sort alone, so they belong
  // in sortierung1. A code not listed gives an empty text, which the secondary sort leaves out.
  auto sortierteil = [&](int code) -> QString {
    switch (code) {
    case 1: return q + QStringLiteral("[kur_bezeichnung] ");
    case 2: return q + QStringLiteral("[kur_nummer] ");
    case 10: return q + QStringLiteral("[kur_beginndatum_def] ");
    case 20: return QStringLiteral("[kursart].[art_zuordnung], [kursart].[art_bezeichnung] ");
    case 30: return QStringLiteral("[dozent].[doz_name], [dozent].[doz_vorname] ");
    }
    return {};
  };
  QStringList ordnung;
  if (w.sortierung1 > 0) ordnung << sortierteil(w.sortierung1);
  if (w.sortierung2 > 0 && !sortierteil(w.sortierung2).isEmpty()) ordnung << sortierteil(w.sortierung2);
  if (!ordnung.isEmpty()) sql += QStringLiteral("order by ") + ordnung.join(QStringLiteral(", "));
  a.kurse.sql = sql + u';';
  return a;
}

// Tagesdatum is cut up as dd.mm.yyyy and turned round: 05.03.2024 gives Kursliste_20240305.dat.
// Two exports of the same list on one day get the same name.
QString Kurslisten_Dateiname_bilden(int art) {
  const QString& t = G.Tagesdatum;
  return (art == Kurslistenart::Freie_Plaetze ? QStringLiteral("freiePlaetze_") : QStringLiteral("Kursliste_")) +
         t.mid(6, 4) + t.mid(3, 2) + t.left(2) + QStringLiteral(".dat");
}

// Turns the chosen ids into names for the criteria block. An id of 0 or one without a row leaves
// its name empty. Class and group share one lookup, since both are rows of [kursart].
Selektionsnamen Selektionsnamen_lesen(const Kurslistenwahl& w) {
  Selektionsnamen n;
  Datenbank& db = Hauptdatenbank();
  auto art_name = [&](int64_t id) {
    if (id <= 0) return QString();
    Abfrage q(db, QStringLiteral("select * from [kursart] where [art_id] = ?;"), {Wert(id)});
    return q.naechste() ? q.text(ka::art_bezeichnung) : QString();
  };
  n.klasse = art_name(w.klasse);
  n.gruppe = art_name(w.gruppe);
  if (w.dozent > 0) {
    Abfrage q(db, QStringLiteral("select * from [dozent] where [doz_id] = ?;"), {Wert(w.dozent)});
    if (q.naechste()) n.dozent = Name_mit_Vorname(q, dz::doz_name, dz::doz_vorname);
  }
  return n;
}

std::vector<std::pair<QString, QString>> Selektionskriterien(const Kurslistenwahl& w, const Selektionsnamen& n) {
  std::vector<std::pair<QString, QString>> k;
  auto datum = [](int32_t d) { return d > 0 ? Zahl_in_Datum(d) : QStringLiteral("o.A."); };
  auto oa = [](const QString& t) { return t.isEmpty() ? QStringLiteral("o.A.") : t; };
  // A class alone gives its name and "Alle", class and group give both names, and a group alone
  // gives just its own.
  if (w.klasse + w.gruppe > 0)
    k.emplace_back(QStringLiteral("Klasse / Art:"), (w.klasse > 0 ? n.klasse + QStringLiteral(" / ") : QString()) +
                                                        (w.gruppe > 0 ? n.gruppe : QStringLiteral("Alle")));
  if (w.jahr > 0) k.emplace_back(QStringLiteral("Jahr:"), QString::number(w.jahr));
  // A year hides the periods here, just as the year branch of the query ignores them.
  if (w.jahr <= 0 && w.beginn_von + w.beginn_bis > 0)
    k.emplace_back(QStringLiteral("Beginn:"), datum(w.beginn_von) + QStringLiteral(" - ") + datum(w.beginn_bis));
  if (w.jahr <= 0 && w.ende_von + w.ende_bis > 0)
    k.emplace_back(QStringLiteral("Ende:"), datum(w.ende_von) + QStringLiteral(" - ") + datum(w.ende_bis));
  if (w.ort > 0)
    k.emplace_back(QStringLiteral("Ort:"), w.ort == 1 ? QStringLiteral("extern") : QStringLiteral("intern"));
  if (!w.nummer_von.isEmpty() || !w.nummer_bis.isEmpty())
    k.emplace_back(QStringLiteral("Nummer:"), oa(w.nummer_von) + QStringLiteral(" - ") + oa(w.nummer_bis));
  // Selektionsblock_drucken compares this caption to choose its line step, so both texts have to
  // change together.
  if (w.dozent > 0) k.emplace_back(QStringLiteral("Dozent:"), n.dozent);
  return k;
}

namespace {

// The criteria in a two-column grid at the right of the head: right column first.
void Selektionsblock_drucken(Listenlauf& l, Exportdatei* datei,
                             const std::vector<std::pair<QString, QString>>& kriterien) {
  if (l.export_()) {
    if (datei)
      for (const auto& [titel, wert] : kriterien) datei->Felder_schreiben({titel, wert});
    return;
  }
  const bool druck = l.drucker();
  const int R = l.R();
  const int groesse = druck ? 8 : 7;
  const int breite = druck ? 35 : 30;
  // caption x by cell 1 (left) and 3 (right); the value 2 mm right of it
  const int x_links = druck ? R - 112 : R - 82, x_rechts = druck ? R - 47 : R - 32;
  Schriftgroesse(l.ziel, groesse);
  // Cell 3 is filled first, and y moves on after cell 1. With three criteria the first two share a
  // line, right then left, and the third stands at the right of the next; that half line leaves
  // zelle at 1, so y is moved on after the loop.
  int zelle = 3;
  for (size_t i = 0; i < kriterien.size(); ++i) {
    const int x = zelle == 1 ? x_links : x_rechts;
    Text_ausgeben(l.ziel, kriterien[i].first, x, l.y, groesse, Textstil::Normal, Textausrichtung::Rechts);
    Text_ausgeben(l.ziel, kriterien[i].second, x + 2, l.y, groesse, Textstil::Normal, Textausrichtung::Links, breite);
    const bool dozent = kriterien[i].first == u"Dozent:";
    const int schritt = druck ? (dozent ? 3 : 4) : 3;
    if (zelle == 1) {
      zelle = 3;
      l.y += schritt;
    } else {
      zelle = 1;
    }
  }
  if (zelle == 1) l.y += druck ? 4 : 3;
  l.y += kriterien.empty() ? (druck ? 8 : 10) : (druck ? 4 : 5);
}

void Kurszellen(const Abfrage& q, Zeilendaten& w, int nummer, bool mit_wochentag) {
  w(1, 1) = QString::number(nummer);
  w(1, 2) = QString::number(q.zahl(ku::kur_id));
  std::array<QString, 3> art;
  Kursart_Text(q.zahl(ku::kur_kursart_id), art);
  w(1, 3) = art[2];
  w(2, 1) = q.text(ku::kur_bezeichnung);
  w(2, 2) = q.text(ku::kur_nummer);
  w(2, 3) = art[1];
  // A missing start leaves just the end, a missing end leaves the start with " - ", and two nulls
  // give an empty text.
  auto spanne = [&](const char* von, const char* bis) {
    QString t = q.istNull(von) ? QString() : q.text(von) + QStringLiteral(" - ");
    if (!q.istNull(bis)) t += q.text(bis);
    return t;
  };
  w(3, 1) = spanne(ku::kur_beginndatum, ku::kur_endedatum);
  w(3, 2) = spanne(ku::kur_startuhrzeit, ku::kur_endeuhrzeit);
  // The sort join selects no more than [doz_id], so the name takes a query of its own per course.
  // A course without a lecturer gets an empty cell.
  QString dozent;
  if (q.zahl(ku::kur_dozent_id) > 0) {
    Abfrage d(Hauptdatenbank(), QStringLiteral("select * from [dozent] where [doz_id] = ?;"),
              {Wert(q.zahl(ku::kur_dozent_id))});
    if (d.naechste()) dozent = Name_mit_Vorname(d, dz::doz_name, dz::doz_vorname);
  }
  if (mit_wochentag) {
    w(3, 3) = q.istNull(ku::kur_wochentag) ? QString() : Wochentag_Text(int(q.zahl(ku::kur_wochentag)));
    w(3, 4) = dozent;
  } else {
    w(3, 3) = dozent;
  }
}

// The frame's columns 1 to 3 of both course lists.
void Kursspalten(Listenlauf& l, int zeilen) {
  // Column 4 hangs on the right edge and column 3 gets what is left: with L = 10 and R = 280 its
  // first width is 280 - 1 - 10 - 160 - 50 = 59, the 50 being kept free for column 4.
  const int L = l.L(), R = l.R();
  Tabelle(l, 4, zeilen);
  Spalte(l, 1, L + 1, L + 1, 68, 48, Textausrichtung::Links, {"lfd Nr", "ID", "Kursgruppe"});
  Spalte(l, 2, L + 75, L + 55, 80, 60, Textausrichtung::Links, {"Kursbezeichnung", "Kursnummer", "Kursklasse"});
  Spalte(l, 3, L + 160, L + 120, R - 1 - L - 160 - 50, R - 1 - L - 120 - 40, Textausrichtung::Links,
         {"Zeitraum", "Uhrzeit"});
  Spalte(l, 4, R - 1, R - 1, 0, 0, Textausrichtung::Rechts, {});
}

// Both lists: the course query once, or in class mode once per group of the class.
Listenergebnis Kurslauf(int ziel, Listenrahmen& r, const Kurslistenabfrage& a, const Kurslistenwahl& wahl,
                        const QString& pfad,
                        const std::function<bool(const Abfrage&, Zeilendaten&, Listenlauf&)>& zelle) {
  // Filled by the first callback passed to Liste_ausgeben and read by nach_kopf through a
  // reference. The names must therefore be read before the head is printed, and r must not be used
  // for output once this function has returned.
  std::vector<std::pair<QString, QString>> kriterien;
  r.leertext = QStringLiteral("es konnten keine Kurse gefunden werden");
  r.nach_kopf = [&kriterien](Listenlauf& l, Exportdatei* d) { Selektionsblock_drucken(l, d, kriterien); };
  return Liste_ausgeben(
      ziel, r, pfad,
      [&](Listenlauf&) {
        kriterien = Selektionskriterien(wahl, Selektionsnamen_lesen(wahl));
        return true;
      },
      [&](Listenlauf& l) {
        Datenbank& db = Hauptdatenbank();
        auto lauf = [&](const std::vector<Wert>& werte) {
          Abfrage q(db, a.kurse.sql, werte);
          l.zeilen(q, [&](const Abfrage& q, Zeilendaten& w) { return zelle(q, w, l); });
        };
        if (!a.klassenlauf) {
          // Outside class mode the course query runs once, whatever the structure holds.
          lauf(a.kurse.werte);
        } else {
          Abfrage gruppen(db, a.gruppen.sql, a.gruppen.werte);
          gruppen.alle_lesen();
          while (l.ok() && !l.voll() && gruppen.naechste()) {
            // The group's id goes in front, for the first ?. With groups 12 and 15 and the year
            // 2024 the first run binds 12, 20240101, 20241231, 20240101, 20241231, the second the
            // same after 15. The order by works within one run, so the courses stay together by
            // group.
            std::vector<Wert> werte{Wert(gruppen.zahl(ka::art_id))};
            werte.insert(werte.end(), a.kurse.werte.begin(), a.kurse.werte.end());
            lauf(werte);
          }
        }
        return l.nummer > 0;
      });
}

} // namespace

// The column 4 titles and the cells filled further down belong together by index. Four lines are
// requested because Kurszellen is called with the weekday.
Listenergebnis Kursliste_ausgeben(int ziel, const Kurslistenabfrage& a, const Kurslistenwahl& wahl, const QString& pfad) {
  Listenrahmen r;
  r.kopfcode = 31;
  r.tabelle = [](Listenlauf& l) {
    Kursspalten(l, 4);
    l.titel(3, 3) = QStringLiteral("Wochentag 1.Veran.");
    l.titel(3, 4) = QStringLiteral("Dozent");
    l.titel(4, 1) = QStringLiteral("Veranstaltungsort");
    l.titel(4, 3) = QStringLiteral("Veranstaltungen");
    l.titel(4, 4) = QString::fromUtf8("Gebühr intern / extern");
  };
  return Kurslauf(ziel, r, a, wahl, pfad, [](const Abfrage& q, Zeilendaten& w, Listenlauf& l) {
    Kurszellen(q, w, l.nummer, true);
    w(4, 1) = q.ja(ku::kur_extern) ? QStringLiteral("extern") : QStringLiteral("intern");
    w(4, 2) = q.text(ku::kur_ort1);
    w(4, 3) = q.text(ku::kur_anzahl_sitzungen);
    w(4, 4) = Betrag_formatieren(Dezimal(q.zahl(ku::kur_gebuehr_intern)), 2) + QStringLiteral(" / ") +
              Betrag_formatieren(Dezimal(q.zahl(ku::kur_gebuehr_extern)), 2);
    return true;
  });
}

// Runs the same course query as the course list and drops full courses row by row, by counting
// their rows in [teilnahmen]. 12 places and 9 registrations give 12, 9 and 3 in column 4; with 12
// of 12 the callback returns false before a cell is filled.
Listenergebnis Liste_freie_Plaetze(int ziel, const Kurslistenabfrage& a, const Kurslistenwahl& wahl,
                                   const QString& pfad) {
  Listenrahmen r;
  r.kopfcode = 33;
  r.tabelle = [](Listenlauf& l) {
    Kursspalten(l, 3);
    l.titel(3, 3) = QStringLiteral("Dozent");
    l.titel(4, 1) = QStringLiteral("max. Teilnehmer");
    l.titel(4, 2) = QStringLiteral("Anmeldungen");
    l.titel(4, 3) = QString::fromUtf8("freie Plätze");
  };
  return Kurslauf(ziel, r, a, wahl, pfad, [](const Abfrage& q, Zeilendaten& w, Listenlauf& l) {
    const int64_t maximal = q.zahl(ku::kur_max_teilnehmer);
    Abfrage n(Hauptdatenbank(), QStringLiteral("select count(*) from [teilnahmen] where [tna_kurs_id] = ?;"),
              {Wert(q.zahl(ku::kur_id))});
    const int64_t angemeldet = n.naechste() ? n.zahl(0) : 0;
    // A full course is left out.
    if (angemeldet >= maximal) return false;
    Kurszellen(q, w, l.nummer, false);
    w(4, 1) = QString::number(maximal);
    w(4, 2) = QString::number(angemeldet);
    w(4, 3) = QString::number(maximal - angemeldet);
    return true;
  });
}

} // namespace velkaro
