/*
 * Prints or exports lists of participants, balances, open debits, lecturers, course groups, and
 * the records of one course or one person. A function fills a Listenrahmen with head code, margins
 * and a table callback, then hands it to Liste_ausgeben with callbacks that check the record, fill
 * the rows and, in two lists, add a closing part. Row callbacks write cells as w(column, line),
 * and these indices must fit the columns and captions set by the same list's table callback.
 * Running sums, course fees and origin flags are locals captured by reference: an earlier callback
 * fills them, a later one reads them.
 */
#include "lists/ListenDrucken.h"

#include "core/Datenbank.h"
#include "core/Felder.h"
#include "core/Global.h"
#include "core/Listenfueller.h"
#include "core/Meldungen.h"
#include "core/Texte.h"

#include <array>
#include <cmath>

namespace velkaro {
namespace tl = db::teilnehmer;
namespace tn = db::teilnahmen;
namespace ku = db::kurse;
namespace dz = db::dozent;
namespace ka = db::kursart;
namespace bu = db::buchungen;

namespace {

QString Text(const Abfrage& q, const char* feld) { return q.text(feld); }

// ---- The participant list ----

Listenrahmen Rahmen_Teilnehmer() {
  Listenrahmen r;
  r.kopfcode = 11;
  r.leertext = QStringLiteral("es konnten keine Teilnehmer gefunden werden");
  r.tabelle = [](Listenlauf& l) {
    const int L = l.L(), R = l.R();
    Tabelle(l, 4, l.export_() ? 4 : 3);
    Spalte(l, 1, L + 1, L + 1, 78, 58, Textausrichtung::Links, {"lfd Nr", "ID", "Name", "Vorname"});
    Spalte(l, 2, L + 80, L + 60, 78, 58, Textausrichtung::Links, {"Strasse", "Postleitzahl", "Ort", "Anrede"});
    // The width is what remains between the column's start and the right edge of column 4, less a
    // reserve for the telephone and mail texts. With L = 0 and R = 280 the first variant gives 280
    // - 1 - 160 - 50 = 69, so the text ends at 229, 50 short of 279.
    Spalte(l, 3, L + 160, L + 120, R - 1 - L - 160 - 50, R - 1 - L - 120 - 40, Textausrichtung::Links,
           {"Geburtsdatum", "extern / intern"});
    Spalte(l, 4, R - 1, R - 1, 0, 0, Textausrichtung::Rechts, {"Telefon (priv.)", "Telefon (gesch.)", "Email"});
  };
  return r;
}

// The balance and participant lists spell the origin of an internal participant so.
QString Herkunft_Liste(bool intern) {
  return intern ? QStringLiteral("interner Teilnehmner") : QStringLiteral("externer Teilnehmer");
}

} // namespace

Listenergebnis Liste_Teilnehmer(int ziel, const Listenabfrage& a, const QString& pfad) {
  // The frame is a local captured by reference, which holds because the list is complete when
  // Liste_ausgeben returns. The empty braces in the call stand for the record check: this list
  // depends on a free query, not on one record that must exist.
  const Listenrahmen r = Rahmen_Teilnehmer();
  return Liste_ausgeben(ziel, r, pfad, {}, [&](Listenlauf& l) {
    Abfrage q(Hauptdatenbank(), a.sql, a.werte);
    return l.zeilen(q, [&](const Abfrage& q, Zeilendaten& w) {
      w(1, 1) = QString::number(l.nummer);
      w(1, 2) = QString::number(q.zahl(tl::tln_id));
      if (l.export_()) {
        w(1, 3) = Text(q, tl::tln_name);
        w(1, 4) = Text(q, tl::tln_vorname);
        w(2, 4) = Text(q, tl::tln_anrede);
      } else {
        w(1, 3) = Name_mit_Vorname(q, tl::tln_name, tl::tln_vorname);
      }
      w(2, 1) = Text(q, tl::tln_strasse);
      w(2, 2) = Text(q, tl::tln_plz);
      w(2, 3) = Text(q, tl::tln_ort);
      w(3, 1) = Text(q, tl::tln_geburtsdatum);
      w(3, 2) = Herkunft_Liste(q.ja(tl::tln_intern_extern));
      w(4, 1) = Text(q, tl::tln_telefon);
      w(4, 2) = Text(q, tl::tln_telefon_gesch);
      w(4, 3) = Text(q, tl::tln_email);
      return true;
    });
  });
}

// ---- Balance lists ----

Listenergebnis Liste_Salden(int ziel, int art, const Listenabfrage& a, const QString& pfad) {
  // The row callback adds up the balances and the closing callback prints the total under the
  // table or appends it to the export file. The query in a decides which participants appear; art
  // only selects the head and the caption of the total and must match that query.
  Listenrahmen r;
  r.ausrichtung = Hochformat;
  r.rand_drucker_links = 16;
  r.rand_drucker_oben = 2;
  // Kind 1 gives head code 14 and kind 2 gives 15. Other kinds would run into codes used elsewhere
  // here: 0 gives 13, the account statement, and 3 gives 16, the open debits.
  r.kopfcode = 13 + art;
  r.leertext = QStringLiteral("es konnten keine Teilnehmer gefunden werden");
  r.tabelle = [](Listenlauf& l) {
    const int L = l.L(), R = l.R();
    Kopffeld(l.kl, 1, L, L, Textausrichtung::Links);
    Kopffeld(l.kl, 2, L + 35, L + 30, Textausrichtung::Links);
    Tabelle(l, 4, 3);
    Spalte(l, 1, L + 1, L + 1, 78, 58, Textausrichtung::Links, {"lfd Nr", "ID", "Name"});
    Spalte(l, 2, L + 60, L + 60, R - 1 - L - 61, R - 1 - L - 56, Textausrichtung::Links,
           {"Strasse", "Postleitzahl", "Ort"});
    Spalte(l, 3, R - 60, R - 55, 33, 33, Textausrichtung::Links, {"intern/extern", "Telefon", "Mobilfunk"});
    Spalte(l, 4, R - 1, R - 1, 0, 0, Textausrichtung::Rechts, {"", "", "Saldo"});
    l.sd(4, Spaltenslot::Stellen_Zeile3) = 2;
    l.sd(4, Spaltenslot::Fettzeile) = 3;
    l.sd.leerer_Betrag_als_Null_drucken = true;
  };
  // Both are shared by the two callbacks below. They live outside them because the total is needed
  // after the rows are done, and a list without rows must not get a total line.
  int64_t summe = 0;
  bool gefunden = false;
  return Liste_ausgeben(
      ziel, r, pfad, {},
      [&](Listenlauf& l) {
        Abfrage q(Hauptdatenbank(), a.sql, a.werte);
        gefunden = l.zeilen(q, [&](const Abfrage& q, Zeilendaten& w) {
          w(1, 1) = QString::number(l.nummer);
          w(1, 2) = QString::number(q.zahl(tl::tln_id));
          w(1, 3) = Name_mit_Vorname(q, tl::tln_name, tl::tln_vorname);
          w(2, 1) = Text(q, tl::tln_strasse);
          w(2, 2) = Text(q, tl::tln_plz);
          w(2, 3) = Text(q, tl::tln_ort);
          w(3, 1) = Herkunft_Liste(q.ja(tl::tln_intern_extern));
          w(3, 2) = Text(q, tl::tln_telefon);
          w(3, 3) = Text(q, tl::tln_mobil);
          // A Null balance leaves the cell unset and the total unchanged. The sum is kept in the
          // integer form of the field and turned into a Dezimal only for output, so adding up
          // brings in no rounding.
          if (!q.istNull(tl::tln_saldo)) {
            summe += q.zahl(tl::tln_saldo);
            w(4, 3) = Dezimal(q.zahl(tl::tln_saldo));
          }
          return true;
        });
        return gefunden;
      },
      [&](Listenlauf& l) {
        if (!gefunden) return;
        // Only kind 1 is captioned as arrears; any other value takes the caption for overpayments.
        const QString bezeichnung = art == 1 ? QStringLiteral("Saldo aller Rückstände")
                                             : QStringLiteral("Saldo aller Überzahlungen");
        const QString betrag = Betrag_formatieren(Dezimal(summe), 2);
        if (l.export_()) {
          QStringList felder{bezeichnung};
          for (int i = 0; i < 10; ++i) felder << QString();
          felder << betrag;
          l.datei->Felder_schreiben(felder);
          return;
        }
        // Its gap and one line of text.
        const int zeile = int(std::lround(Texthoehe(l.ziel, 9)));
        // Room is requested for the gap of 2 and the text line together before anything is drawn,
        // so caption and amount cannot be separated from their gap by a page change. If the call
        // returns false, the total is left out.
        if (!l.umbruch_falls(2 + zeile)) return;
        l.y += 2;
        // Caption and amount take their positions from columns 1 and 4 of the table, so the total
        // stays aligned with the balances above it when the columns are moved.
        l.text(bezeichnung, l.sd(1, Spaltenslot::X_Drucker), 9, 7, 1);
        l.text(betrag, l.sd(4, Spaltenslot::X_Drucker), 9, 7, 1, 1);
      });
}

// ---- Open debits ----

Listenergebnis Liste_offene_Sollstellungen(int ziel, const Listenabfrage& a, const QString& pfad) {
  // The query in a supplies enrolments; the participant and the course of each row are then read
  // by their ids with two further queries. A missing participant or course therefore does not drop
  // the row, it only leaves part of its cells unfilled.
  Listenrahmen r;
  r.rand_drucker_links = 10;
  r.rand_drucker_oben = 0;
  r.kopfcode = 16;
  r.leertext = QStringLiteral("es konnten keine Teilnehmer gefunden werden");
  r.tabelle = [](Listenlauf& l) {
    const int L = l.L(), R = l.R();
    Kopffeld(l.kl, 1, L, L, Textausrichtung::Links);
    Kopffeld(l.kl, 2, L + 35, L + 30, Textausrichtung::Links);
    Tabelle(l, 5, 3);
    Spalte(l, 1, L + 1, L + 1, 58, 48, Textausrichtung::Links, {"lfd Nr", "", "Name"});
    Spalte(l, 2, L + 63, L + 50, 62, 48, Textausrichtung::Links, {"Strasse", "Postleitzahl", "Ort"});
    Spalte(l, 3, L + 126, L + 100, R - L - 188, R - L - 152, Textausrichtung::Links,
           {"Kursnummer", "Bezeichnung", "Kursgruppe"});
    Spalte(l, 4, R - 60, R - 50, 0, 0, Textausrichtung::Links, {"Zeitraum", "Uhrzeit", "intern/extern"});
    Spalte(l, 5, R - 1, R - 1, 0, 0, Textausrichtung::Rechts, {"Gebühr", "Korrektur", "Beitrag"});
    l.sd(5, Spaltenslot::Stellen_Zeile1) = l.sd(5, Spaltenslot::Stellen_Zeile2) = l.sd(5,
                                                                                       Spaltenslot::Stellen_Zeile3) = 2;
    l.sd(5, Spaltenslot::Fettzeile) = 3;
    l.sd.leerer_Betrag_als_Null_drucken = true;
  };
  return Liste_ausgeben(ziel, r, pfad, {}, [&](Listenlauf& l) {
    Datenbank& db = Hauptdatenbank();
    Abfrage q(db, a.sql, a.werte);
    return l.zeilen(q, [&](const Abfrage& q, Zeilendaten& w) {
      w(1, 1) = QString::number(l.nummer);
      const int64_t kurs = q.zahl(tn::tna_kurs_id), tln = q.zahl(tn::tna_teilnehmer_id);
      const int64_t korrektur = q.zahl(tn::tna_korrekturbetrag);
      if (!q.istNull(tn::tna_korrekturbetrag)) w(5, 2) = Betrag_formatieren(Dezimal(korrektur), 2);
      // Stays false when the participant is not found. Such a row is named "unbekannt", counts as
      // external and is charged the external fee. The participant has to be read before the course
      // because this flag selects the fee field further down.
      bool intern = false;
      {
        Abfrage p(db, QStringLiteral("select * from [teilnehmer] where [tln_id] = ?;"), {Wert(tln)});
        if (p.naechste()) {
          w(1, 3) = Name_mit_Vorname(p, tl::tln_name, tl::tln_vorname);
          w(2, 1) = Text(p, tl::tln_strasse);
          w(2, 2) = Text(p, tl::tln_plz);
          w(2, 3) = Text(p, tl::tln_ort);
          intern = p.ja(tl::tln_intern_extern);
        } else {
          w(1, 3) = QStringLiteral("unbekannt");
        }
      }
      w(4, 3) = Herkunft_Text(intern);
      int64_t gebuehr = 0;
      {
        Abfrage k(db, QStringLiteral("select * from [kurse] where [kur_id] = ?;"), {Wert(kurs)});
        if (k.naechste()) {
          w(3, 1) = Text(k, ku::kur_nummer);
          w(3, 2) = Text(k, ku::kur_bezeichnung);
          std::array<QString, 3> art;
          Kursart_Text(k.zahl(ku::kur_kursart_id), art);
          w(3, 3) = art[2];
          // The origin of the participant decides between the two fees of the course. The same
          // field name is used for the Null check and for reading, so the two cannot drift apart.
          const char* feld = intern ? ku::kur_gebuehr_intern : ku::kur_gebuehr_extern;
          if (!k.istNull(feld)) {
            gebuehr = k.zahl(feld);
            w(5, 1) = Betrag_formatieren(Dezimal(gebuehr), 2);
          }
          w(4, 1) = Text(k, ku::kur_beginndatum);
          // The separator is added only together with an end date, so a course without one shows
          // its begin alone and no trailing dash. The times below follow the same rule.
          if (!k.istNull(ku::kur_endedatum)) w(4, 1) += QStringLiteral(" - ") + Text(k, ku::kur_endedatum);
          w(4, 2) = Text(k, ku::kur_startuhrzeit);
          if (!k.istNull(ku::kur_endeuhrzeit)) w(4, 2) += QStringLiteral(" - ") + Text(k, ku::kur_endeuhrzeit);
        }
      }
      // Written even when fee or correction has no cell of its own. A fee of 100 with a correction
      // of -20 gives 80.
      w(5, 3) = Betrag_formatieren(Dezimal(gebuehr + korrektur), 2);
      return true;
    });
  });
}

// ---- Lecturers ----

Listenergebnis Liste_Dozenten(int ziel, const Listenabfrage& a, const QString& pfad) {
  // One query gives complete rows here, with no lookups and no sum. Names are joined for the
  // export too, so unlike the participant list the table keeps three lines on every target.
  Listenrahmen r;
  r.rand_drucker_links = 16;
  r.rand_drucker_oben = 2;
  r.kopfcode = 21;
  r.leertext = QStringLiteral("es konnten keine Dozenten gefunden werden");
  r.tabelle = [](Listenlauf& l) {
    const int L = l.L(), R = l.R();
    Tabelle(l, 4, 3);
    Spalte(l, 1, L + 1, L + 1, 78, 58, Textausrichtung::Links, {"lfd Nr", "ID", "Name"});
    Spalte(l, 2, L + 80, L + 60, 78, 58, Textausrichtung::Links, {"Strasse", "Postleitzahl", "Ort"});
    Spalte(l, 3, L + 160, L + 120, R - 1 - L - 160 - 50, R - 1 - L - 120 - 40, Textausrichtung::Links,
           {"Einstellungsdatum", "Beruf/Ausbildung"});
    Spalte(l, 4, R - 1, R - 1, 0, 0, Textausrichtung::Rechts, {"Telefon", "Telefax", "Email"});
  };
  return Liste_ausgeben(ziel, r, pfad, {}, [&](Listenlauf& l) {
    Abfrage q(Hauptdatenbank(), a.sql, a.werte);
    return l.zeilen(q, [&](const Abfrage& q, Zeilendaten& w) {
      w(1, 1) = QString::number(l.nummer);
      w(1, 2) = QString::number(q.zahl(dz::doz_id));
      w(1, 3) = Name_mit_Vorname(q, dz::doz_name, dz::doz_vorname);
      w(2, 1) = Text(q, dz::doz_strasse);
      w(2, 2) = Text(q, dz::doz_plz);
      w(2, 3) = Text(q, dz::doz_ort);
      w(3, 1) = Text(q, dz::doz_beginndatum);
      w(3, 2) = Text(q, dz::doz_ausbildung);
      w(4, 1) = Text(q, dz::doz_telefon);
      w(4, 2) = Text(q, dz::doz_telefax);
      w(4, 3) = Text(q, dz::doz_email);
      return true;
    });
  });
}

namespace {

// The printer-only tables of courses (held by a lecturer, enrolments of a participant):
// group, number, begin, title, sessions and three amounts, one line per course.
Listenrahmen Rahmen_Kurstabelle(int kopfcode, const char* betrag1, const char* betrag2) {
  Listenrahmen r;
  // A bit mask with one bit per target number, and only the printer's bit is set. Both callers fit
  // this: they pass Ziel_Drucker and an empty path.
  r.ziele = 1u << Ziel_Drucker;
  r.rand_drucker_links = 12;
  r.rand_drucker_oben = 5;
  r.kopfcode = kopfcode;
  r.kopfabstand = 7;
  r.kopfabstand_folgeseite = 12;
  r.striche = false;
  // The two captions are captured as bare pointers and read only when the table is set up, after
  // this function has returned. They must outlive the frame; the callers pass string literals,
  // which do.
  r.tabelle = [betrag1, betrag2](Listenlauf& l) {
    const int L = l.L(), R = l.R();
    Kopffeld(l.kl, 1, L + 30, L + 30, Textausrichtung::Rechts);
    Kopffeld(l.kl, 2, L + 35, L + 35, Textausrichtung::Links);
    Tabelle(l, 8, 1);
    Spalte(l, 1, L + 1, L + 1, 38, 38, Textausrichtung::Links, {"Kursgruppe"});
    Spalte(l, 2, L + 40, L + 40, 0, 0, Textausrichtung::Links, {"KursNr"});
    Spalte(l, 3, L + 70, L + 70, 0, 0, Textausrichtung::Links, {"Kursbeginn"});
    Spalte(l, 4, L + 100, L + 100, R - L - 175, 0, Textausrichtung::Links, {"Bezeichnung"});
    Spalte(l, 5, R - 76, R - 76, 0, 0, Textausrichtung::Rechts, {"Sitzungen"});
    Spalte(l, 6, R - 51, R - 51, 0, 0, Textausrichtung::Rechts, {betrag1});
    Spalte(l, 7, R - 26, R - 26, 0, 0, Textausrichtung::Rechts, {betrag2});
    Spalte(l, 8, R - 1, R - 1, 0, 0, Textausrichtung::Rechts, {"Gesamt"});
    // Only the three amount columns get decimal places. Column 5 holds the number of sessions, a
    // plain count, and must stay out of this loop.
    for (int c = 6; c <= 8; ++c) l.sd(c, Spaltenslot::Stellen_Zeile1) = 2;
    l.sd.leerer_Betrag_als_Null_drucken = true;
  };
  return r;
}

// Columns 1 to 5 of a course row; the group's name is looked up per course.
void Kurszellen(Datenbank& db, const Abfrage& q, Zeilendaten& w) {
  // A course without a group, or with an id that finds no record in kursart, leaves column 1 empty
  // and the rest of the row is still filled. The row may come from kurse alone or from its join
  // with teilnahmen, as long as the kur_ fields are in it.
  if (!q.istNull(ku::kur_kursart_id)) {
    Abfrage g(db, QStringLiteral("select * from [kursart] where [art_id] = ?;"), {Wert(q.zahl(ku::kur_kursart_id))});
    if (g.naechste()) w(1, 1) = Text(g, ka::art_bezeichnung);
  }
  w(2, 1) = Text(q, ku::kur_nummer);
  w(3, 1) = Text(q, ku::kur_beginndatum);
  w(4, 1) = Text(q, ku::kur_bezeichnung);
  w(5, 1) = Text(q, ku::kur_anzahl_sitzungen);
}

// Columns 6 to 8: two amounts, each only when its field is not Null, and their sum.
void Betragszellen(const Abfrage& q, Zeilendaten& w, const char* feld1, const char* feld2) {
  // With the first field Null and the second 500, column 6 stays unset, column 7 gets 500 and
  // column 8 gets 500. With both Null the sum is still written, as 0. The order matters: the first
  // amount is assigned to the sum, the second is added to it.
  int64_t summe = 0;
  if (!q.istNull(feld1)) {
    summe = q.zahl(feld1);
    w(6, 1) = Dezimal(summe);
  }
  if (!q.istNull(feld2)) {
    summe += q.zahl(feld2);
    w(7, 1) = Dezimal(q.zahl(feld2));
  }
  w(8, 1) = Dezimal(summe);
}

// The record check of these lists: the head values id and name, or the message.
bool Person_pruefen(Listenlauf& l, const QString& sql, int64_t id, const char* name, const char* vorname,
                    const QString& fehlermeldung, bool* intern = nullptr) {
  // The statement must have exactly one placeholder, for the id. When no record is found, the
  // message appears and neither the head values nor *intern are touched.
  Abfrage q(Hauptdatenbank(), sql, {Wert(id)});
  if (!q.naechste()) {
    Meldung(fehlermeldung, Kritisch);
    return false;
  }
  l.kt[0] = QString::number(id);
  l.kt[1] = Name_mit_Vorname(q, name, vorname);
  // The flag is a field of teilnehmer, so intern may be passed only with a query on that table.
  // The lecturer list leaves it at nullptr, and the field is then not read.
  if (intern) *intern = q.ja(tl::tln_intern_extern);
  return true;
}

} // namespace

Listenergebnis Liste_gehaltene_Kurse(int64_t doz_id) {
  // The captions name the amounts that Betragszellen puts into columns 6 and 7, so their order
  // here must match the order of the two fee fields passed in the row callback.
  const Listenrahmen r = Rahmen_Kurstabelle(20, "Honorar", "Fahrtkosten");
  Datenbank& db = Hauptdatenbank();
  return Liste_ausgeben(
      Ziel_Drucker, r, {},
      [&](Listenlauf& l) {
        return Person_pruefen(l, QStringLiteral("select * from [dozent] where [doz_id] = ?;"), doz_id, dz::doz_name,
                              dz::doz_vorname,
                              QStringLiteral("Beim Ausgeben der Kursliste trat ein Fehler auf. Aktion abgebrochen."));
      },
      [&](Listenlauf& l) {
        // The rows are sorted by kur_beginndatum_def, while the printed begin comes from
        // kur_beginndatum. Courses that share a begin follow by title.
        Abfrage q(db,
                  QStringLiteral("select * from [kurse] where [kur_dozent_id] = ? "
                                 "order by [kur_beginndatum_def], [kur_bezeichnung];"),
                  {Wert(doz_id)});
        l.zeilen(q, [&](const Abfrage& q, Zeilendaten& w) {
          Kurszellen(db, q, w);
          Betragszellen(q, w, ku::kur_gebuehr_dozent, ku::kur_gebuehr_fahrt);
          return true;
        });
        // The result of the row loop is dropped on purpose of the return value: a lecturer without
        // courses still gets the list with its head, and this frame accordingly sets no text for
        // an empty list.
        return true;
      });
}

// ---- Course structure ----

Listenergebnis Liste_Kursarten(int ziel, const Listenabfrage& gruppen, const QString& pfad) {
  // Classes and groups are both records of kursart; a class is one whose art_zuordnung is 0. The
  // outer query walks the classes by title, and the query passed in fetches the groups of one
  // class at a time, so the output is grouped by class.
  Listenrahmen r;
  r.ausrichtung = Hochformat;
  r.rand_drucker_links = 16;
  r.rand_drucker_oben = 2;
  r.kopfcode = 32;
  r.leertext = QStringLiteral("es konnten keine Kursarten gefunden werden");
  r.tabelle = [](Listenlauf& l) {
    const int L = l.L(), R = l.R();
    Tabelle(l, 5, 1);
    Spalte(l, 1, L + 1, L + 1, 0, 0, Textausrichtung::Links, {"lfd Nr"});
    Spalte(l, 2, L + 25, L + 20, 0, 0, Textausrichtung::Rechts, {"ID"});
    Spalte(l, 3, L + 40, L + 35, 50, 40, Textausrichtung::Links, {"Klasse"});
    Spalte(l, 4, L + 110, L + 100, 50, 40, Textausrichtung::Links, {"Bezeichnung"});
    Spalte(l, 5, R - 1, R - 1, 0, 0, Textausrichtung::Rechts, {"Kürzel"});
  };
  return Liste_ausgeben(ziel, r, pfad, {}, [&](Listenlauf& l) {
    Datenbank& db = Hauptdatenbank();
    Abfrage klassen(db, QStringLiteral("select * from [kursart] where [art_zuordnung] = 0 order by [art_bezeichnung];"));
    klassen.alle_lesen();
    bool gefunden = false;
    // The outer loop over the classes; each class's groups with its id bound.
    while (l.ok() && !l.voll() && klassen.naechste()) {
      // Set by the class, not by its groups. A class without groups prints no row but still counts
      // as found, so the empty text is meant for a kursart table without classes.
      gefunden = true;
      // A fresh copy per class, since the class id is appended as the last bound value. The last
      // placeholder in gruppen.sql must therefore be the one for the class; appending to one
      // shared vector would leave the ids of earlier classes in it.
      std::vector<Wert> werte = gruppen.werte;
      werte.push_back(Wert(klassen.zahl(ka::art_id)));
      const QString klasse = Text(klassen, ka::art_bezeichnung);
      Abfrage q(db, gruppen.sql, werte);
      l.zeilen(q, [&](const Abfrage& q, Zeilendaten& w) {
        w(1, 1) = QString::number(l.nummer);
        w(2, 1) = QString::number(q.zahl(ka::art_id));
        w(3, 1) = klasse;
        w(4, 1) = Text(q, ka::art_bezeichnung);
        w(5, 1) = Text(q, ka::art_kuerzel);
        return true;
      });
    }
    return gefunden;
  });
}

Listenergebnis Listenart_waehlen(int ziel, const Listenwahl& wahl, const Listenabfrage& a, const QString& pfad) {
  // Looks up the table entry for the chosen kind and calls its print function. An unknown kind, or
  // an entry without such a function, ends as Abgebrochen before any query runs.
  const Listenartzeile* z = Listenart_zeile(wahl.art);
  return z && z->drucken ? z->drucken(ziel, a, pfad) : Listenergebnis::Abgebrochen;
}

// ---- The participants of one course ----

namespace {

// The two fees of one course, read once by the check callback and used for each participant row.
// The object belongs to the function that calls Liste_ausgeben, so both callbacks see the same
// values.
struct Kursdaten {
  int64_t intern = 0, extern_ = 0;
};

// Reads the course into the head values (0 to 6) and its fees; false after the message.
bool Kurs_pruefen(Listenlauf& l, int64_t kur_id, Kursdaten& k) {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [kurse] where [kur_id] = ?;"), {Wert(kur_id)});
  if (!q.naechste()) {
    Meldung(QStringLiteral("Beim Ausgeben der Teilnehmerliste trat ein Fehler auf. Aktion abgebrochen."), Kritisch);
    return false;
  }
  // Replaces an empty date so that the range keeps both its ends: a course with only a begin is
  // shown as the begin, a dash and "o.A.". The time variant below adds " Uhr" only to a value that
  // is present, so a missing start and an end of 18:00 become "o.A. - 18:00 Uhr".
  auto oa = [&](const char* feld) {
    const QString t = q.text(feld);
    return t.isEmpty() ? QStringLiteral("o.A.") : t;
  };
  auto uhr = [&](const char* feld) {
    const QString t = q.text(feld);
    return t.isEmpty() ? QStringLiteral("o.A.") : t + QStringLiteral(" Uhr");
  };
  l.kt[0] = QString::number(kur_id);
  std::array<QString, 3> art;
  Kursart_Text(q.zahl(ku::kur_kursart_id), art);
  l.kt[1] = art[1];
  l.kt[2] = art[2];
  l.kt[3] = q.text(ku::kur_bezeichnung);
  l.kt[4] = q.text(ku::kur_nummer);
  l.kt[5] = oa(ku::kur_beginndatum) + QStringLiteral(" - ") + oa(ku::kur_endedatum);
  l.kt[6] = uhr(ku::kur_startuhrzeit) + QStringLiteral(" - ") + uhr(ku::kur_endeuhrzeit);
  // The fees are taken over only after the course was found. On failure k keeps its zeros, and the
  // false result is what tells the caller to stop.
  k.intern = q.zahl(ku::kur_gebuehr_intern);
  k.extern_ = q.zahl(ku::kur_gebuehr_extern);
  return true;
}

// Builds one of two layouts under the same head: the short form has 4 columns of 2 lines with
// contact data, the long form 4 columns of 3 lines with address and amounts. Kursteilnehmerliste
// must be given the same kurzform, because its row callback writes to the cells of that layout.
Listenrahmen Rahmen_Kursteilnehmer(bool kurzform) {
  Listenrahmen r;
  r.kopfcode = 30;
  r.leertext = QStringLiteral("es konnten keine Teilnehmer gefunden werden");
  r.leertext_einzug = 2;
  r.tabelle = [kurzform](Listenlauf& l) {
    const int L = l.L(), R = l.R();
    Kopffeld(l.kl, 1, L + 2, L + 2, Textausrichtung::Links);
    Kopffeld(l.kl, 2, L + 40, L + 40, Textausrichtung::Links);
    Kopffeld(l.kl, 3, L + 200, L + 150, Textausrichtung::Links);
    Kopffeld(l.kl, 4, R, R, Textausrichtung::Rechts);
    l.kl(0, Kopfabstand) = l.drucker() ? 7 : 0;
    if (kurzform) {
      Tabelle(l, 4, 2);
      Spalte(l, 1, L + 1, L + 1, 0, 0, Textausrichtung::Links, {"lfd Nr", "ID"});
      Spalte(l, 2, L + 30, L + 15, 108, 82, Textausrichtung::Links, {"Name", "Geburtsdatum"});
      Spalte(l, 3, L + 140, L + 100, R - 1 - L - 140 - 50, R - 1 - L - 100 - 40, Textausrichtung::Links,
             {"Telefon (privat)", "Telefon (geschäftlich)"});
      Spalte(l, 4, R - 1, R - 1, 0, 0, Textausrichtung::Rechts, {"Mobiltelefon", "EMail-Adresse"});
    } else {
      Tabelle(l, 4, 3);
      Spalte(l, 1, L + 1, L + 1, 78, 58, Textausrichtung::Links, {"lfd Nr", "ID", "Name"});
      Spalte(l, 2, L + 80, L + 60, 78, 58, Textausrichtung::Links, {"Strasse", "Postleitzahl", "Ort"});
      Spalte(l, 3, L + 160, L + 120, R - 1 - L - 160 - 50, R - 1 - L - 120 - 40, Textausrichtung::Links,
             {"Geburtsdatum", "Telefon (priv.)", "Telefon (gesch.)"});
      Spalte(l, 4, R - 1, R - 1, 0, 0, Textausrichtung::Rechts, {"extern / intern", "Korrekturbetrag", "Beitrag"});
    }
  };
  return r;
}

// Serves both participant lists of a course. The check loads head and fees through Kurs_pruefen,
// and the rows come from an inner join, so an enrolment whose participant record is missing does
// not appear.
Listenergebnis Kursteilnehmerliste(int ziel, int64_t kur_id, const QString& pfad, bool kurzform) {
  const Listenrahmen r = Rahmen_Kursteilnehmer(kurzform);
  Kursdaten kurs;
  return Liste_ausgeben(
      ziel, r, pfad, [&](Listenlauf& l) { return Kurs_pruefen(l, kur_id, kurs); },
      [&](Listenlauf& l) {
        Abfrage q(Hauptdatenbank(),
                  QStringLiteral("select [teilnahmen].*, [teilnehmer].* from [teilnahmen] inner join [teilnehmer] on "
                                 "[teilnahmen].[tna_teilnehmer_id] = [teilnehmer].[tln_id] where "
                                 "[teilnahmen].[tna_kurs_id] = ? order by [teilnehmer].[tln_name], "
                                 "[teilnehmer].[tln_vorname];"),
                  {Wert(kur_id)});
        return l.zeilen(q, [&](const Abfrage& q, Zeilendaten& w) {
          auto t = [&](const char* feld) { return q.text(feld).trimmed(); };
          // The surname is trimmed before the first name is appended, so padding in the field
          // cannot end up in front of the comma. With a Null first name the comma is left out as
          // well.
          QString name = t(tl::tln_name);
          if (!q.istNull(tl::tln_vorname)) name += QStringLiteral(", ") + q.text(tl::tln_vorname);
          w(1, 1) = QString::number(l.nummer);
          w(1, 2) = QString::number(q.zahl(tl::tln_id));
          if (kurzform) {
            w(2, 1) = name;
            w(2, 2) = t(tl::tln_geburtsdatum);
            w(3, 1) = t(tl::tln_telefon);
            w(3, 2) = t(tl::tln_telefon_gesch);
            w(4, 1) = t(tl::tln_mobil);
            w(4, 2) = t(tl::tln_email);
            return true;
          }
          w(1, 3) = name;
          w(2, 1) = t(tl::tln_strasse);
          w(2, 2) = t(tl::tln_plz);
          w(2, 3) = t(tl::tln_ort);
          w(3, 1) = t(tl::tln_geburtsdatum);
          w(3, 2) = t(tl::tln_telefon);
          w(3, 3) = t(tl::tln_telefon_gesch);
          const bool intern = q.ja(tl::tln_intern_extern);
          const int64_t korrektur = q.zahl(tn::tna_korrekturbetrag);
          w(4, 1) = Herkunft_Text(intern);
          // The amounts are formatted to two places here because this table sets no decimal places
          // for its columns, unlike the lists that hand over a plain Dezimal.
          w(4, 2) = Betrag_formatieren(Dezimal(korrektur), 2);
          // The contribution is the fee for the participant's origin plus the correction: an
          // internal fee of 80 with a correction of -15 gives 65.
          w(4, 3) = Betrag_formatieren(Dezimal(korrektur + (intern ? kurs.intern : kurs.extern_)), 2);
          return true;
        });
      });
}

} // namespace

Listenergebnis Teilnehmerliste_Beitrag(int ziel, int64_t kur_id, const QString& pfad) {
  return Kursteilnehmerliste(ziel, kur_id, pfad, false);
}

Listenergebnis Teilnehmerliste_Kontakt(int ziel, int64_t kur_id, const QString& pfad) {
  return Kursteilnehmerliste(ziel, kur_id, pfad, true);
}

// ---- Account statement ----

Listenergebnis Kontoauszug_ausgeben(int ziel, int64_t tln_id, const QString& pfad) {
  // The statement runs from an opening balance through the bookings to the current balance. All
  // three callbacks work on the one variable saldo and depend on their order: the check loads the
  // stored balance, the body turns it into the opening balance and adds the bookings, the closing
  // part prints the result.
  Listenrahmen r;
  r.ausrichtung = Hochformat;
  r.rand_drucker_links = 12;
  r.rand_drucker_oben = 5;
  r.kopfcode = 13;
  r.kopfabstand = 7;
  r.kopfabstand_folgeseite = 12;
  r.striche = false;
  r.tabelle = [](Listenlauf& l) {
    const int L = l.L(), R = l.R();
    Kopffeld(l.kl, 1, L + 30, L + 30, Textausrichtung::Rechts);
    Kopffeld(l.kl, 2, L + 35, L + 35, Textausrichtung::Links);
    Tabelle(l, 5, 1);
    Spalte(l, 1, L + 1, L + 1, 0, 0, Textausrichtung::Links, {"lfd Nr"});
    Spalte(l, 2, L + 18, L + 18, 0, 0, Textausrichtung::Links, {"Datum"});
    Spalte(l, 3, L + 42, L + 42, R - L - 92, R - L - 92, Textausrichtung::Links, {"Buchungstext"});
    Spalte(l, 4, R - 26, R - 26, 0, 0, Textausrichtung::Rechts, {"Betrag"});
    Spalte(l, 5, R - 1, R - 1, 0, 0, Textausrichtung::Rechts, {"Saldo"});
    l.sd(4, Spaltenslot::Stellen_Zeile1) = 2;
    l.sd(5, Spaltenslot::Stellen_Zeile1) = 2;
    l.sd.leerer_Betrag_als_Null_drucken = true;
  };
  Datenbank& db = Hauptdatenbank();
  int64_t saldo = 0;
  // The opening and closing rows leave "Betrag" blank on every target.
  auto ohne_Betrag = [](Listenlauf& l, Zeilendaten& w) {
    // The frame prints an empty amount as zero, so leaving the cell unset is not enough to keep it
    // blank. The decimal places of column 4 are switched off for this one row and must be set back
    // to 2, or the bookings that follow would lose their amount format.
    l.sd(4, Spaltenslot::Stellen_Zeile1) = 0;
    Zeile_ausgeben(l.ziel, l.sd, w, l.y, 0, 0, 0, l.datei);
    l.sd(4, Spaltenslot::Stellen_Zeile1) = 2;
  };
  return Liste_ausgeben(
      ziel, r, pfad,
      [&](Listenlauf& l) {
        Abfrage q(db, QStringLiteral("select * from [teilnehmer] where [tln_id] = ?;"), {Wert(tln_id)});
        if (!q.naechste()) {
          Meldung(QStringLiteral("Beim Ausgeben des Kontoauszuges trat ein Fehler auf. Teilnehmer nicht vorhanden."),
                  Kritisch);
          return false;
        }
        // The head values sit at 1 and 2 here, while Person_pruefen fills 0 and 1, so that
        // function is no drop-in replacement for this check.
        l.kt[1] = QString::number(tln_id);
        l.kt[2] = Name_mit_Vorname(q, tl::tln_name, tl::tln_vorname);
        saldo = q.zahl(tl::tln_saldo);
        return true;
      },
      [&](Listenlauf& l) {
        // The bookings in the order they were entered.
        const QString sql = QStringLiteral("select * from [buchungen] where [bch_teilnehmer_id] = ? order by [bch_id];");
        {
          Abfrage summe(db,
                        QStringLiteral("select coalesce(sum([bch_betrag]), 0) from [buchungen] "
                                       "where [bch_teilnehmer_id] = ?;"),
                        {Wert(tln_id)});
          // Works back from the stored balance to the one before the first booking. With a stored
          // balance of 50 and bookings adding up to 30, the statement opens at 20 and the rows
          // lead back to 50. Without bookings, coalesce makes the sum 0 and the opening balance
          // equals the stored one.
          if (summe.naechste()) saldo -= summe.zahl(0);
        }
        Zeilendaten w;
        w(1, 1) = QStringLiteral("0");
        w(3, 1) = QStringLiteral("Saldovortrag");
        w(5, 1) = Dezimal(saldo);
        ohne_Betrag(l, w);
        Abfrage q(db, sql, {Wert(tln_id)});
        // The parameter w is a new set of cells that hides the one used for the opening row, so
        // nothing from that row carries over into the bookings.
        l.zeilen(q, [&](const Abfrage& q, Zeilendaten& w) {
          w(1, 1) = QString::number(l.nummer);
          w(2, 1) = q.text(bu::bch_datum);
          w(3, 1) = q.text(bu::bch_text);
          // A booking with a Null amount still gets its row and repeats the balance reached so
          // far. This agrees with the SQL sum above, which skips Null values as well.
          if (!q.istNull(bu::bch_betrag)) {
            w(4, 1) = Dezimal(q.zahl(bu::bch_betrag));
            saldo += q.zahl(bu::bch_betrag);
          }
          w(5, 1) = Dezimal(saldo);
          return true;
        });
        return true;
      },
      [&](Listenlauf& l) {
        const int breite = l.drucker() ? 2 : 1;
        // The closing part stays together: its rule, the balance row and the double rule.
        if (!l.umbruch_falls(1 + l.zeilenbedarf() + 2)) return;
        // Rules are drawn only where there is a page; the export gets just the balance row.
        if (!l.export_()) {
          Linienbreite(l.ziel, breite);
          Linie(l.ziel, l.L(), l.y, l.R(), l.y);
        }
        l.y += 1;
        Zeilendaten w;
        w(2, 1) = G.Tagesdatum;
        w(3, 1) = QStringLiteral("aktueller Kontosaldo");
        w(5, 1) = Dezimal(saldo);
        ohne_Betrag(l, w);
        if (!l.export_()) {
          Linienbreite(l.ziel, breite);
          Linie(l.ziel, l.L(), l.y, l.R(), l.y);
          Linie(l.ziel, l.L(), l.y + 1, l.R(), l.y + 1);
        }
      });
}

// ---- Enrolments of one participant ----

Listenergebnis Liste_Kursteilnahmen(int64_t tln_id) {
  const Listenrahmen r = Rahmen_Kurstabelle(10, "Gebühr", "Korrektur");
  Datenbank& db = Hauptdatenbank();
  // Set by Person_pruefen in the check and read in the row callback, where it selects the fee
  // field. It is one value for the whole list, since all rows belong to the same participant.
  bool intern = false;
  return Liste_ausgeben(
      Ziel_Drucker, r, {},
      [&](Listenlauf& l) {
        return Person_pruefen(
            l, QStringLiteral("select * from [teilnehmer] where [tln_id] = ?;"), tln_id, tl::tln_name, tl::tln_vorname,
            QStringLiteral("Beim Ausgeben der Teilnahmenliste trat ein Fehler auf. Aktion abgebrochen."), &intern);
      },
      [&](Listenlauf& l) {
        Abfrage q(db,
                  QStringLiteral("select [teilnahmen].*, [kurse].* from [teilnahmen] inner join [kurse] on "
                                 "( [teilnahmen].[tna_kurs_id] = [kurse].[kur_id] ) where "
                                 "[teilnahmen].[tna_teilnehmer_id] = ? order by [kurse].[kur_beginndatum_def] desc, "
                                 "[kurse].[kur_bezeichnung];"),
                  {Wert(tln_id)});
        l.zeilen(q, [&](const Abfrage& q, Zeilendaten& w) {
          Kurszellen(db, q, w);
          // Column 6 takes the fee for the participant's origin and column 7 the correction of
          // this enrolment, matching the captions given to the frame. The join supplies both, the
          // fee from kurse and the correction from teilnahmen.
          Betragszellen(q, w, intern ? ku::kur_gebuehr_intern : ku::kur_gebuehr_extern, tn::tna_korrekturbetrag);
          return true;
        });
        return true;
      });
}

// ---- Debit list of one course ----

QString Sollstellungsliste_Dateiname(const QString& kursnummer) {
  QString name = QStringLiteral("Sollstellung_");
  static const QString weg = QStringLiteral("/\\.,;:!\"");
  // Keeps only characters with codes 33 to 127 that are not in the list above, so spaces, control
  // characters and umlauts drop out: "12/3 A" becomes "123A". An empty course number still yields
  // a name, with two underscores in a row.
  for (QChar c : kursnummer)
    if (!weg.contains(c) && c.unicode() > 32 && c.unicode() <= 127) name += c;
  const QString& t = G.Tagesdatum;
  // Relies on the day's date being in the form dd.mm.yyyy: the last four characters are the year,
  // the two from index 3 the month and the first two the day, which gives yyyymmdd.
  return name + u'_' + t.right(4) + t.mid(3, 2) + t.left(2) + QStringLiteral(".dat");
}

Listenergebnis Sollstellungsliste_Kurs(int ziel, int64_t kur_id, const QString& pfad) {
  Listenrahmen r;
  r.kopfcode = 34;
  r.leertext = QStringLiteral("Es existieren noch keine Sollstellungen zu diesem Kurs.");
  r.leertext_export = QStringLiteral("Es existieren keine Sollstellungen zu diesem Kurs.");
  r.leertext_groesse_drucker = 9;
  r.tabelle = [](Listenlauf& l) {
    const int L = l.L(), R = l.R();
    Kopffeld(l.kl, 1, L + 2, L + 2, Textausrichtung::Links);
    Kopffeld(l.kl, 2, L + 40, L + 35, Textausrichtung::Links);
    Kopffeld(l.kl, 3, L + 200, L + 150, Textausrichtung::Links);
    Kopffeld(l.kl, 4, R - 1, R - 1, Textausrichtung::Rechts);
    l.kl(0, Kopfabstand) = l.drucker() ? 7 : 2;
    Tabelle(l, 5, 2);
    Spalte(l, 1, L + 1, L + 1, 0, 0, Textausrichtung::Links, {"lfd Nr", "ID"});
    Spalte(l, 2, L + 25, L + 20, 90, 0, Textausrichtung::Links, {"Name", "Plz Ort"});
    Spalte(l, 3, L + 120, L + 100, 30, 0, Textausrichtung::Links, {"intern/extern", "Telefon"});
    Spalte(l, 4, R - 40, R - 30, 0, 0, Textausrichtung::Rechts, {"Kursgebühr", "Korrektur"});
    Spalte(l, 5, R - 1, R - 1, 0, 0, Textausrichtung::Rechts, {"Sollstellung am", "Betrag"});
    l.sd(4, Spaltenslot::Stellen_Zeile1) = l.sd(4, Spaltenslot::Stellen_Zeile2) = 2;
    l.sd(5, Spaltenslot::Stellen_Zeile2) = 2;
  };
  Datenbank& db = Hauptdatenbank();
  // Filled by the check callback and read per row, as in the participant list of a course. The
  // check is written out here because Kurs_pruefen would show a message when the course is
  // missing.
  Kursdaten kurs;
  return Liste_ausgeben(
      ziel, r, pfad,
      [&](Listenlauf& l) {
        // A course that does not exist gives nothing, without a word.
        Abfrage q(db, QStringLiteral("select * from [kurse] where [kur_id] = ?;"), {Wert(kur_id)});
        if (!q.naechste()) return false;
        l.kt[0] = QString::number(kur_id);
        std::array<QString, 3> art;
        Kursart_Text(q.zahl(ku::kur_kursart_id), art);
        l.kt[1] = art[1];
        l.kt[2] = art[2];
        l.kt[3] = q.text(ku::kur_bezeichnung);
        l.kt[4] = q.text(ku::kur_nummer);
        kurs.intern = q.zahl(ku::kur_gebuehr_intern);
        kurs.extern_ = q.zahl(ku::kur_gebuehr_extern);
        return true;
      },
      [&](Listenlauf& l) {
        Abfrage q(db,
                  QStringLiteral("select [teilnehmer].[tln_name], [teilnehmer].[tln_vorname], [teilnehmer].[tln_plz], "
                                 "[teilnehmer].[tln_ort], [teilnehmer].[tln_intern_extern], [teilnehmer].[tln_telefon], "
                                 "[teilnahmen].* from [teilnahmen] inner join [teilnehmer] on "
                                 "[teilnahmen].[tna_teilnehmer_id] = [teilnehmer].[tln_id] where [tna_kurs_id] = ? "
                                 "order by [tln_name], [tln_vorname];"),
                  {Wert(kur_id)});
        return l.zeilen(q, [&](const Abfrage& q, Zeilendaten& w) {
          w(1, 1) = QString::number(l.nummer);
          // The id comes from the enrolment because the query selects single columns of teilnehmer
          // and tln_id is not among them. A further participant field has to be added to the
          // select list before it can be read here.
          w(1, 2) = QString::number(q.zahl(tn::tna_teilnehmer_id));
          const int64_t korrektur = q.zahl(tn::tna_korrekturbetrag);
          w(4, 2) = Dezimal(korrektur);
          w(5, 1) = q.text(tn::tna_sollstellung_am);
          w(2, 1) = Name_mit_Vorname(q, tl::tln_name, tl::tln_vorname);
          w(2, 2) = q.text(tl::tln_plz);
          // The space is added only together with a town, so a postcode without a town has no
          // trailing blank.
          if (!q.istNull(tl::tln_ort)) w(2, 2) += u' ' + q.text(tl::tln_ort);
          const bool intern = q.ja(tl::tln_intern_extern);
          w(3, 1) = Herkunft_Text(intern);
          w(3, 2) = q.text(tl::tln_telefon);
          const int64_t gebuehr = intern ? kurs.intern : kurs.extern_;
          w(4, 1) = Dezimal(gebuehr);
          // The debit is the fee for the participant's origin plus the correction: 120 with a
          // correction of -20 gives 100. It is passed as a plain Dezimal, since the table callback
          // sets two decimal places for this cell.
          w(5, 2) = Dezimal(gebuehr + korrektur);
          return true;
        });
      });
}

} // namespace velkaro
