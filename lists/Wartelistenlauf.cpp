/*
 * Turns the choices of the waiting list into SQL and prints the resulting rows.
 * Warteliste_SQL_bilden decides between three cases: one group, all groups of a class, or
 * everybody waiting; Warteliste_ausgeben must get the same choices again, because it filters the
 * fetched rows by them. For a whole class the list statement is run once per group, with the
 * group's id bound in front of the stored values. The row counter runs on through all groups and
 * also tells at the end whether anything was listed.
 */
#include "lists/Wartelistenlauf.h"

#include "core/Datenbank.h"
#include "core/Felder.h"
#include "core/Global.h"
#include "core/Listenfueller.h"

#include <array>

namespace velkaro {
namespace tl = db::teilnehmer;
namespace ka = db::kursart;

namespace {
// The order here is the order in which a participant's rows appear when the statement is not
// joined.
const char* const Wartefelder[] = {tl::tln_warte1, tl::tln_warte2, tl::tln_warte3};
} // namespace

Wartelistenabfrage Warteliste_SQL_bilden(const Wartelistenwahl& w) {
  Wartelistenabfrage a;
  const bool verbunden = w.sortierung == 20;
  // Only the joined statement needs the table name before its columns; otherwise t stays empty.
  const QString t = verbunden ? QStringLiteral("[teilnehmer].") : QString();
  const QString d = w.absteigend ? QStringLiteral(" DESC") : QString();
  QString sql;
  if (verbunden) {
    // One row per participant and waiting group; the join keeps a participant whose
    // waiting mark names no group any more, so sorting never filters.
    a.verbunden = true;
    // A participant with the marks 5 and 9 comes back twice, once per group. With 5 and 5 the one
    // kursart row matches a single time, so there is one row.
    sql = QStringLiteral("select [teilnehmer].*, [kursart].[art_id], [kursart].[art_zuordnung], "
                         "[kursart].[art_bezeichnung] from [teilnehmer] left join [kursart] on ( "
                         "( [teilnehmer].[tln_warte1] = [kursart].[art_id] ) or ( [teilnehmer].[tln_warte2] = "
                         "[kursart].[art_id] ) or ( [teilnehmer].[tln_warte3] = [kursart].[art_id] ) ) ");
  } else {
    sql = QStringLiteral("select * from [teilnehmer] ");
  }
  QStringList bedingungen;
  std::vector<Wert>& werte = a.liste.werte;
  // The group condition goes in first in each case, because a class run later puts its three
  // values in front of all the others.
  if (w.gruppe > 0 && w.klasse > 0) {
    bedingungen << QStringLiteral("( %1[tln_warte1] = ? or %1[tln_warte2] = ? or %1[tln_warte3] = ? ) ").arg(t);
    werte.insert(werte.end(), {Wert(w.gruppe), Wert(w.gruppe), Wert(w.gruppe)});
  } else if (w.gruppe == 0 && w.klasse > 0) {
    bedingungen << QStringLiteral("( %1[tln_warte1] = ? or %1[tln_warte2] = ? or %1[tln_warte3] = ? ) ").arg(t);
    // No values are added to the list here: its three question marks stay open until a group is
    // known.
    a.gruppen.sql = QStringLiteral("select * from [kursart] where [art_zuordnung] = ?;");
    a.gruppen.werte = {Wert(w.klasse)};
    a.klassenlauf = true;
  } else {
    // A group without a class also lands here; Warteliste_ausgeben then keeps only the rows of
    // that group.
    bedingungen << QStringLiteral("( %1[tln_warte1] > 0 or %1[tln_warte2] > 0 or %1[tln_warte3] > 0 ) ").arg(t);
  }
  if (!w.name.isEmpty()) {
    bedingungen << t + QStringLiteral("[tln_name] like ? escape '\\' ");
    werte.emplace_back(Suchmuster(w.name, w.volltext));
  }
  // One of the branches above has added a condition in any case, so the WHERE is never left empty.
  sql += QStringLiteral("where ") + bedingungen.join(QStringLiteral("and "));
  // DESC has to follow each column by itself, as SQL applies it only to the column before it. The
  // codes 0 and -1 add no order.
  switch (w.sortierung) {
  case 1: sql += QStringLiteral("order by %1[tln_name]%2, %1[tln_vorname]%2 ").arg(t, d); break;
  case 3: sql += QStringLiteral("order by %1[tln_ort]%2 ").arg(t, d); break;
  case 4: sql += QStringLiteral("order by %1[tln_plz]%2 ").arg(t, d); break;
  case 20: sql += QStringLiteral("order by [kursart].[art_zuordnung]%1, [kursart].[art_bezeichnung]%1 ").arg(d); break;
  default: break;
  }
  a.liste.sql = sql + u';';
  return a;
}

QString Warteliste_Dateiname_bilden() {
  const QString& t = G.Tagesdatum;
  // "02.03.2026" gives "Warteliste_20260302.dat", so the files sort by day.
  return QStringLiteral("Warteliste_") + t.mid(6, 4) + t.mid(3, 2) + t.left(2) + QStringLiteral(".dat");
}

Listenergebnis Warteliste_ausgeben(int ziel, const Wartelistenabfrage& a, const Wartelistenwahl& wahl,
                                   const QString& pfad) {
  Listenrahmen r;
  r.ausrichtung = Hochformat;
  r.rand_drucker_links = 16;
  r.rand_drucker_oben = 2;
  r.kopfcode = 12;
  r.kopfabstand_folgeseite = 12;
  r.leertext = QStringLiteral("es konnten keine Kurse gefunden werden");
  r.tabelle = [](Listenlauf& l) {
    const int L = l.L();
    Kopffeld(l.kl, 1, L, L, Textausrichtung::Links);
    Kopffeld(l.kl, 2, L + 35, L + 30, Textausrichtung::Links);
    Tabelle(l, 3, 2);
    // The two captions of a column match the two lines of a row: w(2, 1) under "Teilnehmer", w(2,
    // 2) under "Plz / Ort".
    Spalte(l, 1, L + 1, L + 1, 0, 0, Textausrichtung::Links, {"lfd Nr", "ID"});
    Spalte(l, 2, L + 25, L + 20, 88, 78, Textausrichtung::Links, {"Teilnehmer", "Plz / Ort"});
    Spalte(l, 3, L + 115, L + 105, 70, 60, Textausrichtung::Links, {"Kursklasse", "Kursgruppe"});
  };
  Datenbank& db = Hauptdatenbank();
  // An id of 0 or one no longer in the table gives an empty text, so the head line stays blank.
  auto art_name = [&](int64_t id) {
    if (id <= 0) return QString();
    Abfrage q(db, QStringLiteral("select * from [kursart] where [art_id] = ?;"), {Wert(id)});
    return q.naechste() ? q.text(ka::art_bezeichnung) : QString();
  };
  return Liste_ausgeben(
      ziel, r, pfad,
      [&](Listenlauf& l) {
        l.kt[1] = art_name(wahl.klasse);
        l.kt[2] = art_name(wahl.gruppe);
        return true;
      },
      [&](Listenlauf& l) {
        const bool gewaehlt = wahl.klasse != 0 || wahl.gruppe != 0;
        // Runs the list statement once with complete values; with a class or group chosen, only
        // rows of the given group are printed.
        auto lauf = [&](const std::vector<Wert>& werte, int64_t gruppe) {
          Abfrage q(db, a.liste.sql, werte);
          // The rows are read before drawing starts, so that no statement is open while a page is
          // printed.
          q.alle_lesen();
          while (l.ok() && !l.voll() && q.naechste()) {
            Zeilendaten w;
            w(1, 2) = QString::number(q.zahl(tl::tln_id));
            w(2, 1) = Name_mit_Vorname(q, tl::tln_name, tl::tln_vorname);
            w(2, 2) = q.text(tl::tln_plz) + u' ' + q.text(tl::tln_ort);
            auto zeile = [&](const QString& klasse, const QString& gruppenname) {
              // The number rises only for rows really printed and is not reset between groups.
              w(1, 1) = QString::number(++l.nummer);
              w(3, 1) = klasse;
              w(3, 2) = gruppenname;
              return l.zeile(w);
            };
            if (a.verbunden) {
              const int64_t id = q.zahl(ka::art_id);
              // The join also returns the other groups of a participant. With group 5 chosen,
              // someone waiting for 5 and 9 has a row for 9, which is skipped here.
              if (gewaehlt && id != gruppe) continue;
              std::array<QString, 3> klasse;
              Kursart_Text(q.zahl(ka::art_zuordnung), klasse);
              if (!zeile(klasse[1], q.text(ka::art_bezeichnung))) return;
              continue;
            }
            int64_t zuletzt = 0;
            for (const char* feld : Wartefelder) {
              const int64_t id = q.zahl(feld);
              if (id <= 0) continue;
              // With a choice only the marks of that group count. Without one, a repeated mark is
              // dropped: 5, 5, 9 gives rows for 5 and 9, and 5, 0, 5 gives one row, since empty
              // marks leave zuletzt alone.
              if (gewaehlt ? id != gruppe : id == zuletzt) continue;
              std::array<QString, 3> art;
              Kursart_Text(id, art);
              zuletzt = id;
              if (!zeile(art[1], art[2])) return;
            }
          }
        };
        if (!a.klassenlauf) {
          // Outside a class run the statement runs once, whatever the structure holds.
          lauf(a.liste.werte, wahl.gruppe);
        } else {
          Abfrage gruppen(db, a.gruppen.sql, a.gruppen.werte);
          gruppen.alle_lesen();
          while (l.ok() && !l.voll() && gruppen.naechste()) {
            const int64_t g = gruppen.zahl(ka::art_id);
            // For group 7 with a surname the values are 7, 7, 7 and the pattern, in the order of
            // the question marks.
            std::vector<Wert> werte{Wert(g), Wert(g), Wert(g)};
            werte.insert(werte.end(), a.liste.werte.begin(), a.liste.werte.end());
            // The filter compares with g, because wahl.gruppe is 0 in a class run.
            lauf(werte, g);
          }
        }
        // False reports that no row was printed in the whole run.
        return l.nummer > 0;
      });
}

} // namespace velkaro
