/*
 * Checks the database and the template folder for references that lead nowhere and writes each
 * finding into a shared report. The test procedures have one shape: a Testabschnitt is opened, the
 * reading and reporting run in a lambda handed to its pruefen, and abschliessen closes the section
 * after that. Tests_ausfuehren takes the procedures in row order from Testprozedur_fuer, lets them
 * add to one Fehlerzaehler and writes the overall result last. The enrolment test alone changes
 * data, after a permission check, a question and a lock. Datenbankpruefung stands apart from this
 * run and reports damage to the database itself.
 */
#include "integrity/Integritaetstests.h"

#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Sperrensatz.h"
#include "core/Wartung.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <optional>
#include <vector>

namespace velkaro {
namespace {

const QString Manuell = QStringLiteral(" - Fehler kann nur manuell behoben werden");
const QString Unkritisch = QStringLiteral("davon unkritisch");
// The result blocks of tests III and IV have always spelt it so.
const QString Unkritisch_III_IV = QStringLiteral("davon unkritsich");

// Reads the first column of the first row; a query without rows gives 0.
int64_t Anzahl(Datenbank& db, const QString& sql) {
  Abfrage q(db, sql);
  return q.naechste() ? q.zahl(0) : 0;
}

// Name, then ", " and the first name when that is not Null.
QString Personentext(const Abfrage& q, int name, int vorname) {
  QString t = q.text(name);
  if (!q.istNull(vorname)) t += QStringLiteral(", ") + q.text(vorname);
  return t;
}

// Course number, then " - " and the title when that is not Null.
QString Kurstext(const Abfrage& q, int nummer, int bezeichnung) {
  QString t = q.text(nummer);
  if (!q.istNull(bezeichnung)) t += QStringLiteral(" - ") + q.text(bezeichnung);
  return t;
}

// A stored group reference as a whole number; nullopt for anything else (an empty
// piece, letters, a fraction), which no group can answer to.
std::optional<int64_t> Ganzzahl(const QString& text) {
  // Blanks around the number are accepted and the base is fixed at 10, so " 012 " gives 12, not an
  // octal value. A number too large for 64 bits fails like letters do.
  bool ok = false;
  const int64_t wert = text.trimmed().toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return wert;
}

// Loaded once per test, so that checking a reference is a lookup in memory instead of a query for
// each one. The query has no filter, so the set holds classes as well as groups.
QSet<int64_t> Kursart_Kennungen(Datenbank& db) {
  QSet<int64_t> ids;
  Abfrage q(db, QStringLiteral("select [art_id] from [kursart];"));
  while (q.naechste()) ids.insert(q.zahl(0));
  return ids;
}

} // namespace

bool Datenintegritaet_erlaubt(int ebene) { return Ebene_erlaubt(ebene, Datenbank_Ebene); }

// A separate question from the right to run the tests: Teilnahmentest asks it before it offers to
// delete anything.
bool Teilnahmen_loeschen_erlaubt(int ebene) { return Ebene_erlaubt(ebene, Verwaltung_Ebene); }

// Reads all lecturers and takes the "/"-separated list in doz_kursarten apart. Each piece without
// a matching kursart row becomes its own entry, so one lecturer can cause several.
void Dozententest(Testbericht& b, int& status, int& position, Fehlerzaehler& z) {
  Testabschnitt a(b, status, position, z, QStringLiteral("Test I"), QStringLiteral("D O Z E N T E N T E S T"));
  a.pruefen([&] {
    Datenbank& db = Hauptdatenbank();
    const QSet<int64_t> gruppen = Kursart_Kennungen(db);
    Abfrage q(db, QStringLiteral("select [doz_id], [doz_name], [doz_vorname], [doz_kursarten] from [dozent] "
                                 "order by [doz_id];"));
    while (q.naechste()) {
      // Counted before the Null check, so a lecturer without a list still counts as examined.
      ++a.durchsucht;
      if (q.istNull(3)) continue;
      QString liste = q.text(3);
      // Column 0 is the id, 1 and 2 the names; built once because each bad piece of the list
      // repeats it.
      const QString kopf = q.text(0) + QStringLiteral(" / ") + Personentext(q, 1, 2) +
                           QStringLiteral(" / Kursgruppenzuordnung");
      // Pieces up to each "/"; a closing "/" leaves no empty piece behind it.
      while (!liste.isEmpty()) {
        // "3/7/" gives "3" and "7": after the second cut the rest is empty and the loop ends.
        // "3//7" gives "3", "" and "7", and the empty piece in the middle is reported. The rest
        // must be shortened before the check below, as its continue would otherwise repeat the
        // same piece for ever.
        const qsizetype schnitt = liste.indexOf(u'/');
        const QString stueck = schnitt >= 0 ? liste.left(schnitt) : liste;
        liste = schnitt >= 0 ? liste.mid(schnitt + 1) : QString();
        const auto id = Ganzzahl(stueck);
        if (id && gruppen.contains(*id)) continue;
        b.Zeile({QStringLiteral("DsID:"), kopf});
        b.Zeile({QStringLiteral("Kursgruppe ") + stueck + QStringLiteral(" existiert nicht") + Manuell});
        b.Leerzeile();
        a.Fehler(true);
      }
    }
  });
  a.abschliessen(QStringLiteral("Test I"), Unkritisch);
}

// Looks at the three waiting slots of a participant one by one; each slot with an unknown group
// makes its own entry.
void Teilnehmertest(Testbericht& b, int& status, int& position, Fehlerzaehler& z) {
  Testabschnitt a(b, status, position, z, QStringLiteral("Test II "), QStringLiteral("T E I L N E H M E R T E S T"));
  a.pruefen([&] {
    Datenbank& db = Hauptdatenbank();
    // Counted by a query of its own, since the walk below sees only participants with an occupied
    // slot and would give too small a number.
    a.durchsucht = int(Anzahl(db, QStringLiteral("select count(*) from [teilnehmer];")));
    const QSet<int64_t> gruppen = Kursart_Kennungen(db);
    // Only participants with a slot that holds anything but 0 need a look.
    Abfrage q(db, QStringLiteral("select [tln_id], [tln_name], [tln_vorname], [tln_warte1], [tln_warte2], "
                                 "[tln_warte3] from [teilnehmer] where ifnull([tln_warte1], 0) <> 0 or "
                                 "ifnull([tln_warte2], 0) <> 0 or ifnull([tln_warte3], 0) <> 0 order by [tln_id];"));
    while (q.naechste()) {
      // Columns 3 to 5 are tln_warte1 to tln_warte3. One occupied slot is enough to fetch the row,
      // so the other two may still be Null or 0 and have to be skipped here.
      for (int slot = 3; slot <= 5; ++slot) {
        if (q.istNull(slot)) continue;
        const QString wert = q.text(slot);
        const auto id = Ganzzahl(wert);
        // Zero and negative numbers name no group and pass. With the values 0, 4 and "x" and no
        // group 4, the first is skipped and the other two are reported; "x" has no number and so
        // fails the whole condition.
        if (id && (*id <= 0 || gruppen.contains(*id))) continue;
        b.Zeile({QStringLiteral("DsID:"),
                 q.text(0) + QStringLiteral(" / ") + Personentext(q, 1, 2) + QStringLiteral(" / Wartekennzeichen")});
        b.Zeile({QStringLiteral("Kursgruppe ") + wert + QStringLiteral(" existiert nicht") + Manuell});
        b.Leerzeile();
        a.Fehler(true);
      }
    }
  });
  a.abschliessen(QStringLiteral("Test II"), Unkritisch);
}

// Lets the database pick out the faulty courses, then works out from the extra columns what is
// wrong with each. The lecturer and the group are judged independently, so a course can yield two
// entries.
void Kurstest(Testbericht& b, int& status, int& position, Fehlerzaehler& z) {
  Testabschnitt a(b, status, position, z, QStringLiteral("Test III "), QStringLiteral("K U R S T E S T"));
  a.pruefen([&] {
    Datenbank& db = Hauptdatenbank();
    a.durchsucht = int(Anzahl(db, QStringLiteral("select count(*) from [kurse];")));
    // Columns 5 and 6 tell whether the lecturer and the kursart row were found; column 7 is 1 when
    // the row found has art_zuordnung 0, which marks a class. The ifnull turns a missing row or a
    // Null assignment into 0. A new condition in the where clause also needs a column and a branch
    // below, or its rows are fetched without being reported.
    Abfrage q(db, QStringLiteral(
                      "select k.[kur_id], k.[kur_nummer], k.[kur_bezeichnung], k.[kur_dozent_id], k.[kur_kursart_id], "
                      "d.[doz_id] is not null, a.[art_id] is not null, ifnull(a.[art_zuordnung] = 0, 0) "
                      "from [kurse] k left join [dozent] d on d.[doz_id] = k.[kur_dozent_id] "
                      "left join [kursart] a on a.[art_id] = k.[kur_kursart_id] "
                      "where d.[doz_id] is null or a.[art_id] is null or a.[art_zuordnung] = 0 "
                      "order by k.[kur_id];"));
    while (q.naechste()) {
      const QString kopf = q.text(0) + QStringLiteral(" / ") + Kurstext(q, 1, 2);
      auto eintrag = [&](const QString& art, const QString& meldung) {
        b.Zeile({QStringLiteral("DsID:"), kopf + QStringLiteral(" / ") + art});
        b.Zeile({meldung + Manuell});
        b.Leerzeile();
        a.Fehler(false);
      };
      const QString dozent = QStringLiteral("Dozent");
      // Null has to be asked first: a Null reference joins no lecturer either, so column 5 is 0 in
      // both cases. A Null is reported as missing; a stored 12 without a lecturer 12 gives "Dozent
      // 12 existiert nicht".
      if (q.istNull(3)) eintrag(dozent, QStringLiteral("Dozentzuordnung fehlt"));
      else if (!q.zahl(5)) eintrag(dozent, QStringLiteral("Dozent ") + q.text(3) + QStringLiteral(" existiert nicht"));
      const QString gruppe = QStringLiteral("Kursgruppe");
      // The same order as for the lecturer, with a third case: the row exists but is a class,
      // while a course has to belong to a group.
      if (q.istNull(4)) eintrag(gruppe, QStringLiteral("Kursgruppenzuordnung fehlt"));
      else if (!q.zahl(6))
        eintrag(gruppe, QStringLiteral("Kursgruppe ") + q.text(4) + QStringLiteral(" existiert nicht"));
      else if (q.zahl(7))
        eintrag(gruppe, QStringLiteral("Kursgruppe ") + q.text(4) + QStringLiteral(" ist eine Kursklasse"));
    }
  });
  a.abschliessen(QStringLiteral("Test III"), Unkritisch_III_IV);
}

// Checks the two-level structure in both directions: first groups (art_klasse 0) whose class is
// missing, then classes (art_klasse 1) to which no group belongs.
void Gruppenstrukturtest(Testbericht& b, int& status, int& position, Fehlerzaehler& z) {
  Testabschnitt a(b, status, position, z, QStringLiteral("Test IV "),
                  QStringLiteral("G R U P P E N S T R U K T U R T E S T"));
  a.pruefen([&] {
    Datenbank& db = Hauptdatenbank();
    // Covers both kinds, because the two walks below share this one section and its count.
    a.durchsucht = int(Anzahl(db, QStringLiteral("select count(*) from [kursart] where [art_klasse] in (0, 1);")));
    Abfrage gruppen(db, QStringLiteral("select g.[art_kürzel], g.[art_bezeichnung], g.[art_zuordnung] from [kursart] g "
                                       "left join [kursart] k on k.[art_id] = g.[art_zuordnung] "
                                       "where g.[art_klasse] = 0 and k.[art_id] is null order by g.[art_id];"));
    while (gruppen.naechste()) {
      b.Zeile({QStringLiteral("DsID:"),
               gruppen.text(0) + QStringLiteral(" / ") + gruppen.text(1) + QStringLiteral(" / Klassenzuordnung")});
      // Only Null counts as a missing assignment. A stored 0 without a row of that id is reported
      // as "Kursklasse 0 existiert nicht".
      if (gruppen.istNull(2)) b.Zeile({QStringLiteral("Klassenzuordnung fehlt") + Manuell});
      else b.Zeile({QStringLiteral("Kursklasse ") + gruppen.text(2) + QStringLiteral(" existiert nicht") + Manuell});
      b.Leerzeile();
      a.Fehler(false);
    }
    // The subquery asks merely whether a group exists, so a class comes up at most once, and a
    // class referred to only by rows that are not groups is still listed.
    Abfrage klassen(
        db, QStringLiteral("select k.[art_id], k.[art_bezeichnung] from [kursart] k where k.[art_klasse] = 1 and "
                           "not exists (select 1 from [kursart] g where g.[art_zuordnung] = k.[art_id] and "
                           "g.[art_klasse] = 0) order by k.[art_id];"));
    while (klassen.naechste()) {
      b.Zeile({QStringLiteral("DsID:"),
               klassen.text(0) + QStringLiteral(" / ") + klassen.text(1) + QStringLiteral(" / Kursgruppenzuordnung")});
      b.Zeile({QStringLiteral("Kursklasse ohne Kursgruppen") + Manuell});
      b.Leerzeile();
      a.Fehler(true);
    }
  });
  a.abschliessen(QStringLiteral("Test IV"), Unkritisch_III_IV);
}

// The count is that of enrolments lacking both course and participant. Those lacking just one are
// never deleted and must not be included in the number.
QString Loeschfrage(int anzahl) {
  const QString gefunden =
      anzahl == 1
          ? QStringLiteral("Es wurde 1 Teilnahmedatensatz gefunden, dessen Kurs und Teilnehmer fehlen.")
          : QStringLiteral("Es wurden %1 Teilnahmedatensätze gefunden, deren Kurs und Teilnehmer fehlen.").arg(anzahl);
  return gefunden + QStringLiteral("\n\nSollen diese Teilnahmedatensätze jetzt gelöscht werden?");
}

namespace {

// A broken enrolment as the walk found it.
struct Teilnahmefehler {
  // Kept as text for the report; Teilnahmen_loeschen turns it back into a number for the delete.
  QString tna_id;
  int art = 0; // 1 course missing, 2 participant missing, 3 both
  // The ids hold the stored reference when the other side is missing and the key of the row found
  // otherwise; a Null reference appears as 0.
  QString kurs_id, kurs_text, tln_id, tln_text;
  // Set only after the transaction has been confirmed, so the report can rely on it.
  bool geloescht = false;
};

// Deletes the enrolments, each only while its course and its participant are still
// missing (another workstation may have mended one meanwhile); all in one transaction.
int Teilnahmen_loeschen(Datenbank& db, std::vector<Teilnahmefehler>& fehler) {
  Transaktion t(db);
  // Pointers into fehler, valid because the vector is neither enlarged nor reordered here.
  std::vector<Teilnahmefehler*> geloescht;
  for (Teilnahmefehler& f : fehler) {
    if (f.art != 3) continue;
    // The conditions repeat those of the search, including Null taken as 0. If either side exists
    // again, or the enrolment is already gone, no row is deleted and the entry stays unmarked.
    const int64_t n = db.ausfuehren(
        QStringLiteral("delete from [teilnahmen] where [tna_id] = ? and not exists (select 1 from [kurse] "
                       "where [kur_id] = ifnull([teilnahmen].[tna_kurs_id], 0)) and not exists (select 1 from "
                       "[teilnehmer] where [tln_id] = ifnull([teilnahmen].[tna_teilnehmer_id], 0));"),
        {Wert(f.tna_id.toLongLong())});
    if (n > 0) geloescht.push_back(&f);
  }
  // Marking comes after the confirmation: an exception in the loop or here leaves all entries
  // unmarked, and no entry claims a deletion that was not confirmed.
  t.bestaetigen();
  for (Teilnahmefehler* f : geloescht) f->geloescht = true;
  return int(geloescht.size());
}

} // namespace

// Works in three stages: collect the broken enrolments, delete those lacking both sides if
// permitted and confirmed, then write the report. The report comes last because each entry states
// what became of its row.
void Teilnahmentest(Testbericht& b, int& status, int& position, Fehlerzaehler& z) {
  Testabschnitt a(b, status, position, z, QStringLiteral("Test V "), QStringLiteral("T E I L N A H M E N T E S T"));
  a.pruefen([&] {
    const bool darf_loeschen = Teilnahmen_loeschen_erlaubt(G.Berechtigungen[0]);
    Datenbank& db = Hauptdatenbank();
    a.durchsucht = int(Anzahl(db, QStringLiteral("select count(*) from [teilnahmen];")));
    std::vector<Teilnahmefehler> fehler;
    int beide = 0;
    {
      // The inner block ends the query's life before the question is shown and before anything is
      // deleted.
      Abfrage q(db, QStringLiteral(
                        "select t.[tna_id], ifnull(t.[tna_kurs_id], 0), ifnull(t.[tna_teilnehmer_id], 0), "
                        "k.[kur_id], k.[kur_nummer], k.[kur_bezeichnung], p.[tln_id], p.[tln_name], p.[tln_vorname] "
                        "from [teilnahmen] t left join [kurse] k on k.[kur_id] = ifnull(t.[tna_kurs_id], 0) "
                        "left join [teilnehmer] p on p.[tln_id] = ifnull(t.[tna_teilnehmer_id], 0) "
                        "where k.[kur_id] is null or p.[tln_id] is null order by t.[tna_id];"));
      while (q.naechste()) {
        Teilnahmefehler f;
        f.tna_id = q.text(0);
        const QString unbekannt = QStringLiteral("unbekannt");
        if (q.istNull(3)) {
          f.art = 1;
          f.kurs_id = q.text(1);
          f.kurs_text = unbekannt;
        } else {
          f.kurs_id = q.text(3);
          f.kurs_text = Kurstext(q, 4, 5);
        }
        if (q.istNull(6)) {
          // Follows the course check, whose result it combines: 1 becomes 3 when the participant
          // is missing too, and an art still 0 becomes 2. The where clause ensures that at least
          // one side is missing, so no entry keeps 0.
          f.art = f.art == 1 ? 3 : 2;
          f.tln_id = q.text(2);
          f.tln_text = unbekannt;
        } else {
          f.tln_id = q.text(6);
          f.tln_text = Personentext(q, 7, 8);
        }
        if (f.art == 3) ++beide;
        fehler.push_back(std::move(f));
      }
    }

    // Stays empty unless the deletion was not attempted; the entries below use that to choose
    // their wording.
    QString hinweis;
    // Holds an error from the deletion back until the report is written.
    std::optional<Fehler> loeschfehler;
    int geloescht = 0;
    if (beide > 0) {
      // Permission is checked before the question, so a user without it is never asked.
      if (!darf_loeschen) {
        hinweis = QStringLiteral("Keine Berechtigung zum Löschen - die Teilnahmedatensätze ohne Kurs und "
                                 "Teilnehmer bleiben erhalten.");
      } else if (Meldung(Loeschfrage(beide), Frage + JaNein) != AntwortJa) {
        hinweis = QStringLiteral("Löschen nicht bestätigt - die Teilnahmedatensätze ohne Kurs und Teilnehmer "
                                 "bleiben erhalten.");
      } else {
        // Enrolments are written under the whole-area lock of participants.
        Sperrensatz sperre;
        QString meldung;
        // The lock object lives to the end of this branch and thus spans the deletion. When the
        // lock cannot be had, the reason given goes into the report and nothing is deleted.
        if (!sperre.nehmen(-1, Bereich::Teilnehmer, meldung)) {
          hinweis = QStringLiteral("Löschen nicht möglich: ") + meldung;
        } else {
          try {
            // Borrowed afresh: the connection is not held across the question.
            geloescht = Teilnahmen_loeschen(Hauptdatenbank(), fehler);
          } catch (const Fehler& f) {
            loeschfehler = f;
          }
        }
      }
    }

    for (const Teilnahmefehler& f : fehler) {
      b.Zeile({QStringLiteral("DsID:"), f.tna_id});
      const QString kurs = f.kurs_id + QStringLiteral(" / ") + f.kurs_text;
      const QString tln = f.tln_id + QStringLiteral(" / ") + f.tln_text;
      switch (f.art) {
      case 1:
        b.Zeile({QStringLiteral("Kurs:"), kurs + QStringLiteral(" / Kurszuordnung")});
        b.Zeile(
            {QStringLiteral("Teil.:"), tln, QStringLiteral("Kurs fehlt - Teilnahmedatensatz muss korrigiert werden")});
        break;
      case 2:
        b.Zeile({QStringLiteral("Kurs:"), kurs});
        b.Zeile({QStringLiteral("Teiln.:"), tln + QStringLiteral(" / Teilnehmerzuordnung"),
                 QStringLiteral("Teilnehmer fehlt - Teilnahmedatensatz muss korrigiert werden")});
        break;
      default: {
        b.Zeile({QStringLiteral("Kurs:"), kurs + QStringLiteral(" / Kurszuordnung")});
        b.Zeile({QStringLiteral("Teiln.:"), tln + QStringLiteral(" / Teilnehmerzuordnung")});
        QString folge = QStringLiteral(" - Teilnahmedatensatz wird gelöscht");
        // An unmarked entry has two explanations. With no hinweis and no error the deletion ran,
        // so the row must have changed since the search; otherwise it was not permitted, not
        // confirmed, not possible for lack of the lock, or it failed.
        if (!f.geloescht)
          folge = hinweis.isEmpty() && !loeschfehler
                      ? QStringLiteral(" - Teilnahmedatensatz wurde inzwischen geändert und nicht gelöscht")
                      : QStringLiteral(" - Teilnahmedatensatz wurde nicht gelöscht");
        b.Zeile({QStringLiteral("Kurs und Teilnehmer fehlen") + folge});
        break;
      }
      }
      b.Leerzeile();
      // A deleted enrolment is counted as a fault first and then also as remedied.
      a.Fehler(false);
      if (f.geloescht) a.Behoben();
    }
    if (beide > 0) {
      if (!hinweis.isEmpty()) a.Hinweis(hinweis);
      // With five such enrolments of which two were changed meanwhile, this reads "3 von 5".
      a.Hinweis(
          QStringLiteral("%1 von %2 Teilnahmedatensätzen ohne Kurs und Teilnehmer gelöscht").arg(geloescht).arg(beide));
    }
    // Thrown on only now, so that the entries and hints above are in the report even when the
    // deletion failed.
    if (loeschfehler) throw *loeschfehler;
  });
  a.abschliessen(QStringLiteral("Test V"), Unkritisch);
}

// Each booking needs a participant; a course is demanded only for two kinds of booking.
void Buchungentest(Testbericht& b, int& status, int& position, Fehlerzaehler& z) {
  Testabschnitt a(b, status, position, z, QStringLiteral("Test VI "), QStringLiteral("B U C H U N G E N T E S T"));
  a.pruefen([&] {
    Datenbank& db = Hauptdatenbank();
    a.durchsucht = int(Anzahl(db, QStringLiteral("select count(*) from [buchungen];")));
    // Only the two kinds written by the fee debit must point to a course.
    const int soll1 = Buchungsart_Code(8), soll2 = Buchungsart_Code(9);
    // The pair of kinds is bound three times, for the column, the join and the filter, so the six
    // values must keep this order. Bookings of other kinds join no course, which is why the kind
    // is tested again wherever a missing course counts as a fault.
    Abfrage q(db,
              QStringLiteral("select b.[bch_id], b.[bch_datum], b.[bch_text], p.[tln_id] is null, "
                             "(b.[bch_bu_art] in (?, ?) and k.[kur_id] is null) from [buchungen] b "
                             "left join [teilnehmer] p on p.[tln_id] = ifnull(b.[bch_teilnehmer_id], 0) "
                             "left join [kurse] k on b.[bch_bu_art] in (?, ?) and k.[kur_id] = ifnull(b.[bch_kurs_id], 0) "
                             "where p.[tln_id] is null or (b.[bch_bu_art] in (?, ?) and k.[kur_id] is null) "
                             "order by b.[bch_id];"),
              {soll1, soll2, soll1, soll2, soll1, soll2});
    while (q.naechste()) {
      const QString datum = q.istNull(1) ? QStringLiteral("o.A.") : q.text(1);
      const QString text = q.istNull(2) ? QStringLiteral("kein Buchungstext") : q.text(2);
      const QString buchung = datum + QStringLiteral(" / ") + text;
      if (q.zahl(3)) {
        b.Zeile({QStringLiteral("DsID:"), q.text(0)});
        b.Zeile({QStringLiteral("Teiln.:"), buchung + QStringLiteral(" / Teilnehmerzuordnung")});
        b.Zeile({QStringLiteral("Teilnehmer fehlt - Buchungsdatensatz muss korrigiert werden")});
        b.Leerzeile();
        a.Fehler(false);
      }
      // Not an else: a booking lacking both participant and course gets two entries and counts as
      // two faults.
      if (q.zahl(4)) {
        b.Zeile({QStringLiteral("DsID:"), q.text(0)});
        b.Zeile({QStringLiteral("Buchung:"), buchung + QStringLiteral(" / Kurszuordnung")});
        b.Zeile({QStringLiteral("Kurs fehlt - Buchungsdatensatz muss korrigiert werden")});
        b.Leerzeile();
        a.Fehler(false);
      }
    }
  });
  a.abschliessen(QStringLiteral("Test VI"), Unkritisch);
}

namespace {

// Makes names comparable whatever their case and however their umlauts are stored: "GEBÜHR.DOT"
// and "gebühr.dot" with u and a separate diaeresis give the same key. Both the folder's names and
// the stored ones must pass through here.
QString Dateischluessel(const QString& name) { return name.normalized(QString::NormalizationForm_C).toCaseFolded(); }

// The normal files of the template folder (no folders, no hidden files), by key.
QSet<QString> Vorlagendateien() {
  const QFileInfo ordner(G.Vorlagenordner);
  QSet<QString> namen;
  // A folder that does not exist counts as empty, so each template is then reported as missing.
  // One that exists but cannot be read throws instead, since its files may well be there.
  if (!ordner.exists()) return namen;
  if (!ordner.isDir() || !ordner.isReadable())
    throw DateiFehler(QStringLiteral("Der Vorlagenordner %1 kann nicht gelesen werden.").arg(G.Vorlagenordner));
  for (const QString& name : QDir(G.Vorlagenordner).entryList(QDir::Files | QDir::NoDotAndDotDot))
    namen.insert(Dateischluessel(name));
  return namen;
}

} // namespace

// Compares the stored file names with one listing of the template folder, taken before the walk,
// so a folder that cannot be read ends the test before any entry is written.
void Vorlagentest(Testbericht& b, int& status, int& position, Fehlerzaehler& z) {
  Testabschnitt a(b, status, position, z, QStringLiteral("Test VII "), QStringLiteral("V O R L A G E N T E S T"));
  a.pruefen([&] {
    Datenbank& db = Hauptdatenbank();
    const QSet<QString> dateien = Vorlagendateien();
    Abfrage q(db, QStringLiteral("select [vorl_id], [vorl_dateiname], [vorl_bezeichnung], [vorl_kategorie] "
                                 "from [vorlagen] order by [vorl_id];"));
    while (q.naechste()) {
      ++a.durchsucht;
      // A name with a folder in it cannot be a file of the template folder itself.
      const QString name = q.text(1);
      // An empty name is a fault as well: no file is assigned.
      if (!name.isEmpty() && dateien.contains(Dateischluessel(name))) continue;
      const QString kategorie = q.istNull(3) ? QString() : Personenart_Text(int(q.zahl(3)));
      b.Zeile({QStringLiteral("DsID:"), q.text(0)});
      b.Zeile({QStringLiteral("Vorlage:"),
               q.text(2) + QStringLiteral(" / ") + kategorie + QStringLiteral(" / Vorlagendatei")});
      b.Zeile({QStringLiteral("Vorlage fehlt - Datei muss neu zugeordnet werden")});
      b.Leerzeile();
      a.Fehler(false);
    }
  });
  a.abschliessen(QStringLiteral("Test VII"), Unkritisch);
}

// Positions count from 1, so 5 gives Tests[4], the enrolment test; outside 1 to Testanzahl the
// result is null. The order of the table must match the rows of the list and the test numbers in
// the titles.
Testprozedur Testprozedur_fuer(int position) {
  static constexpr Testprozedur Tests[Testanzahl] = {Dozententest,   Teilnehmertest, Kurstest,    Gruppenstrukturtest,
                                                     Teilnahmentest, Buchungentest,  Vorlagentest};
  return position >= 1 && position <= Testanzahl ? Tests[position - 1] : nullptr;
}

namespace {
// A text in lines of at most breite characters, broken between words; a word longer
// than a line is cut.
QStringList umbrochen(const QString& text, int breite) {
  // breite must be at least 1, or the cutting of long words would never end.
  QStringList zeilen;
  QString zeile;
  for (QString wort : text.split(u' ', Qt::SkipEmptyParts)) {
    // The 1 is the space between the words. At a width of 10, "alpha beta gamma" gives "alpha
    // beta" (5 + 1 + 4 = 10, which still fits) and "gamma".
    if (!zeile.isEmpty() && zeile.size() + 1 + wort.size() > breite) {
      zeilen << zeile;
      zeile.clear();
    }
    // zeile is empty whenever this loop runs, because a word longer than breite has just forced
    // the line out above. The remainder of the word starts the next line and may be followed by
    // further words.
    while (wort.size() > breite) {
      zeilen << wort.left(breite);
      wort = wort.mid(breite);
    }
    zeile += (zeile.isEmpty() ? QString() : QStringLiteral(" ")) + wort;
  }
  if (!zeile.isEmpty()) zeilen << zeile;
  return zeilen;
}
} // namespace

// True means no findings, and the report is left untouched. Otherwise a section with the damage is
// written and the result is false.
bool Datenbankpruefung(Testbericht& b) {
  const QStringList befund = Datenbank_Befund(G.Datenbankpfad, G.Datenbankpasswort);
  if (befund.isEmpty()) return true;
  b.Zeile({QStringLiteral("Datenbank"), QStringLiteral("D A T E N B A N K D A T E I")});
  b.Leerzeile();
  // First what it means and what to do, in German, then the engine's own findings,
  // each in lines that fit the printed page.
  const QString meldung = Datenbank_Schadensmeldung(G.Datenbankpfad, befund);
  b.Zeile({QStringLiteral("Die Datenbank ist beschädigt (%1 Befunde).").arg(befund.size())});
  // Takes only the last line of the message; without a line break lastIndexOf gives -1, and mid(0)
  // takes the whole text.
  for (const QString& zeile : umbrochen(meldung.mid(meldung.lastIndexOf(u'\n') + 1), 95)) b.Zeile({zeile});
  b.Leerzeile();
  for (const QString& schaden : befund) {
    // simplified turns line breaks inside a finding into spaces, so that it wraps as one
    // paragraph. The label stands on its first line only, which shows where the next finding
    // begins.
    const QStringList zeilen = umbrochen(schaden.simplified(), 80);
    for (qsizetype i = 0; i < zeilen.size(); ++i)
      b.Zeile({i == 0 ? QStringLiteral("Schaden:") : QString(), zeilen[i]});
  }
  b.Leerzeile();
  b.Trennlinie();
  return false;
}

// Runs the tests one after another on the calling thread. All of them add to the same counter,
// while status and position are kept per row.
Testlauf Tests_ausfuehren(Testbericht& bericht, const std::function<void(int, int, int)>& nach_test) {
  Testlauf lauf;
  int gescheitert = 0;
  for (int zeile = 0; zeile < Testanzahl; ++zeile) {
    Testprozedur_fuer(zeile + 1)(bericht, lauf.status[zeile], lauf.position[zeile], lauf.zaehler);
    // A test that could not finish does not stop the run; it is counted here and also among those
    // carried out.
    if (lauf.status[zeile] == Teststatus::Gescheitert) ++gescheitert;
    ++lauf.durchgefuehrt;
    // The callback is optional and gets the row counted from 0, unlike the position given to
    // Testprozedur_fuer. It runs after each test, so a caller can show progress before the next
    // one starts.
    if (nach_test) nach_test(zeile, lauf.status[zeile], lauf.position[zeile]);
  }
  Gesamtergebnis(bericht, lauf.durchgefuehrt, lauf.zaehler, gescheitert);
  return lauf;
}

} // namespace velkaro
