/*
 * Tests copying a course row with its enrolments and later discarding or keeping that copy. The
 * fixture builds a source course whose listed columns differ from the table's defaults, plus a row
 * holding nothing but defaults, so each column of a copy can be traced to one or the other. The
 * column lists say which kind of copy takes which columns, and the helpers read rows back as text
 * for comparison. The tests cover the three kinds, failing copies, the outcomes of discarding, and
 * participants marked as deleted.
 */
#include "courses/Kursduplikat.h"

#include "courses/tests/Kurswahl_hilfe.h"

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Columns that each of the three kinds of copy takes over.
const QStringList Rumpf = {
    "kur_kursart_id",  "kur_nummer",        "kur_bezeichnung", "kur_dozent_id",        "kur_beginndatum_def",
    "kur_beginndatum", "kur_endedatum_def", "kur_endedatum",   "kur_wochentag",        "kur_ort1",
    "kur_ort2",        "kur_startuhrzeit",  "kur_endeuhrzeit", "kur_anzahl_sitzungen", "kur_extern",
    "kur_träger"};
// Columns added from Kursinformationen on, so Rumpfdaten must leave them at their defaults.
const QStringList Informationen = {
    "kur_max_teilnehmer", "kur_gebühr_intern",      "kur_gebühr_extern",     "kur_gebühr_dozent", "kur_gebühr_fahrt",
    "kur_gebühr_raum",    "kur_gebühr_verpflegung", "kur_gebühr_sachmittel", "kur_gebühr_sonst",  "kur_bemerkung"};
// Head counts that only Komplett takes over.
const QStringList Kopfzahlen = {"kur_teilnehmer_beginn_intern", "kur_teilnehmer_beginn_extern",
                                "kur_teilnehmer_mitte_intern",  "kur_teilnehmer_mitte_extern",
                                "kur_teilnehmer_ende_intern",   "kur_teilnehmer_ende_extern"};
// Columns no kind copies: publication dates, debiting and the lecturer's settlement start from the
// defaults in every copy.
const QStringList Nie = {"kur_veroeffentlichung_ab", "kur_veroeffentlichung_bis", "Mehrfachsollstellung",
                         "kur_sollstellung",         "kur_sollstellung_am",       "kur_sollstellung_durch",
                         "kur_dozent_abgerechnet",   "kur_dozent_abgerechnet_am", "kur_dozent_abgerechnet_durch"};

// Reads one column as text. The column name goes into the SQL text because an identifier cannot be
// bound, while the id is bound. A missing row and a Null give their own markers, so neither can
// pass for an empty text.
QString feld(int64_t kur_id, const QString& name) {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select [%1] from [kurse] where [kur_id] = ?;").arg(name), {Wert(kur_id)});
  if (!q.naechste()) return QStringLiteral("<keine Zeile>");
  return q.istNull(0) ? QStringLiteral("<Null>") : q.text(0);
}

// Enrolments of a course as "participant|date|date number|by|correction|debited", in id order.
QStringList teilnahmen(int64_t kur_id) {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [teilnahmen] where [tna_kurs_id] = ? order by [tna_id];"),
            {Wert(kur_id)});
  QStringList z;
  while (q.naechste())
    z << QStringList{QString::number(q.zahl("tna_teilnehmer_id")),
                     q.text("tna_eingabedatum"),
                     QString::number(q.zahl("tna_eingabedatum_def")),
                     q.istNull("tna_eingabe_durch") ? QStringLiteral("<Null>") : q.text("tna_eingabe_durch"),
                     QString::number(q.zahl("tna_korrekturbetrag")),
                     QString::number(q.zahl("tna_sollstellung"))}
             .join(u'|');
  return z;
}

// Fixture with the source course, its three enrolments and a row of pure defaults for comparison.
class Kursduplikat : public ::testing::Test {
protected:
  void SetUp() override {
    // The inner call runs first, and the id it returns becomes the last argument of the outer one.
    gruppe = kursart(QStringLiteral("Englisch"), 0, kursart(QStringLiteral("Sprachen"), 1, 0));
    const int64_t doz = dozent(QStringLiteral("Brandt"), QStringLiteral("Helga"));
    // Every field differs from the table's default, so a copied field shows.
    quelle = kurs({{"kur_kursart_id", Wert(gruppe)},
                   {"kur_nummer", "27-ENG-01"},
                   {"kur_bezeichnung", "Englisch"},
                   {"kur_dozent_id", Wert(doz)},
                   {"kur_beginndatum_def", 20270111},
                   {"kur_beginndatum", "11.01.2027"},
                   {"kur_endedatum_def", 20270329},
                   {"kur_endedatum", "29.03.2027"},
                   {"kur_wochentag", 1},
                   {"kur_ort1", "VHS"},
                   {"kur_ort2", "Raum 1"},
                   {"kur_startuhrzeit", "18:00"},
                   {"kur_endeuhrzeit", "19:30"},
                   {"kur_anzahl_sitzungen", 12},
                   {"kur_extern", 1},
                   {"kur_träger", "Stadt"},
                   {"kur_max_teilnehmer", 15},
                   {"kur_gebühr_intern", 8500},
                   {"kur_gebühr_extern", 9500},
                   {"kur_gebühr_dozent", 38400},
                   {"kur_gebühr_fahrt", 100},
                   {"kur_gebühr_raum", 200},
                   {"kur_gebühr_verpflegung", 300},
                   {"kur_gebühr_sachmittel", 400},
                   {"kur_gebühr_sonst", 500},
                   {"kur_bemerkung", "Bitte Buch mitbringen"},
                   {"kur_teilnehmer_beginn_intern", 3},
                   {"kur_teilnehmer_beginn_extern", 4},
                   {"kur_teilnehmer_mitte_intern", 5},
                   {"kur_teilnehmer_mitte_extern", 6},
                   {"kur_teilnehmer_ende_intern", 7},
                   {"kur_teilnehmer_ende_extern", 8},
                   {"kur_veroeffentlichung_ab", "2026-12-01"},
                   {"kur_veroeffentlichung_bis", "2027-03-01"},
                   {"Mehrfachsollstellung", 1},
                   {"kur_sollstellung", 1},
                   {"kur_sollstellung_am", "20.12.2026"},
                   {"kur_sollstellung_durch", "ADMIN"},
                   {"kur_dozent_abgerechnet", 1},
                   {"kur_dozent_abgerechnet_am", "30.03.2027"},
                   {"kur_dozent_abgerechnet_durch", "ADMIN"}});
    for (const char* name : {"Müller", "Schäfer", "Weiß"}) teilnahme(teilnehmer(QString::fromUtf8(name)), quelle);
    // One enrolment debited and corrected: the copy starts afresh all the same.
    Hauptdatenbank().ausfuehren(
        QStringLiteral("update [teilnahmen] set [tna_sollstellung] = 1, [tna_korrekturbetrag] = -1000, "
                       "[tna_eingabe_durch] = 'ADMIN' where [tna_kurs_id] = ?;"),
        {Wert(quelle)});
    // The database fills this row itself, so the tests need not repeat the defaults and follow the
    // schema if those change.
    leer = Hauptdatenbank().einfuegen(QStringLiteral("insert into [kurse] default values;"));
  }
  // Counts all courses, including the default row, so the fixture starts with two.
  int64_t kurse() { return anzahl(QStringLiteral("select count(*) from [kurse];")); }

  Testinstallation inst;
  int64_t gruppe = 0, quelle = 0, leer = 0;
};

TEST_F(Kursduplikat, jedeArtUebernimmtIhreFelderUndLaesstDieUebrigenAufDenVorgaben) {
  struct Fall {
    int art;
    QStringList kopiert;
    int teilnahmen;
  };
  // The lists build on each other: each kind takes what the one before it takes and adds to it.
  // Only Komplett brings the three enrolments along.
  const Fall faelle[] = {{Rumpfdaten, Rumpf, 0},
                         {Kursinformationen, Rumpf + Informationen, 0},
                         {Komplett, Rumpf + Informationen + Kopfzahlen, 3}};
  for (const Fall& f : faelle) {
    const int64_t neu = Kurs_duplizieren(quelle, f.art, QStringLiteral("26.12.2026"));
    // Stops here if no copy was made, since comparing the columns of a missing row would only add
    // misleading failures.
    ASSERT_GT(neu, quelle) << f.art;
    for (const QString& n : Rumpf + Informationen + Kopfzahlen + Nie) {
      // A copied column must equal the source, any other the default row. For kur_max_teilnehmer
      // that means the default under Rumpfdaten, but 15 under the other two kinds.
      const QString erwartet = f.kopiert.contains(n) ? feld(quelle, n) : feld(leer, n);
      EXPECT_EQ(feld(neu, n), erwartet) << "Art " << f.art << ": " << n.toStdString();
      if (!f.kopiert.contains(n)) {
        // Guards the test data: if the source held the default too, a column copied by mistake
        // would go unnoticed.
        EXPECT_NE(feld(quelle, n), erwartet) << n.toStdString();
      }
    }
    const QStringList kopien = teilnahmen(neu);
    ASSERT_EQ(kopien.size(), f.teilnahmen) << f.art;
    const QStringList original = teilnahmen(quelle);
    for (int i = 0; i < kopien.size(); ++i) {
      // Both lists are in id order, so index i pairs a copy with its original. Only the
      // participant in section 0 carries over. The date passed in appears as text and as the
      // number 20261226, while the ADMIN entry, the correction of -1000 and the debit mark are
      // gone.
      EXPECT_EQ(kopien[i], original[i].section(u'|', 0, 0) + QStringLiteral("|26.12.2026|20261226|<Null>|0|0"));
    }
  }
  EXPECT_EQ(teilnahmen(quelle).size(), 3);
}

TEST_F(Kursduplikat, einFehlenderKursGibtKeineKopieUndEinAbbruchHinterlaesstNichts) {
  const int64_t vorher = kurse();
  // An unknown course and an unknown kind, here 4, both return 0 and add no row.
  EXPECT_EQ(Kurs_duplizieren(9999, Komplett, QStringLiteral("26.12.2026")), 0);
  EXPECT_EQ(Kurs_duplizieren(quelle, 4, QStringLiteral("26.12.2026")), 0);
  EXPECT_EQ(kurse(), vorher);
  // A date the enrolments cannot take fails after the course row: nothing stays.
  EXPECT_THROW(Kurs_duplizieren(quelle, Komplett, QStringLiteral("26.12.2026 zu lang")), DatenbankFehler);
  // The failure must also take back the course row already inserted, and the three enrolments
  // counted next are those of the source alone.
  EXPECT_EQ(kurse(), vorher);
  EXPECT_EQ(anzahl(QStringLiteral("select count(*) from [teilnahmen];")), 3);
}

TEST_F(Kursduplikat, eineKopieMitDerNummerDerQuelleWirdVerworfenEineUmbenannteBleibt) {
  const int64_t verworfen = Kurs_duplizieren(quelle, Komplett, QStringLiteral("26.12.2026"));
  // The second argument is the source's number. The untouched copy still carries it, so its row
  // and its enrolments are deleted while those of the source stay.
  EXPECT_EQ(Duplikat_verwerfen(verworfen, QStringLiteral("27-ENG-01")), Duplikatverbleib::Verworfen);
  EXPECT_EQ(feld(verworfen, "kur_id"), QStringLiteral("<keine Zeile>"));
  EXPECT_TRUE(teilnahmen(verworfen).isEmpty());
  EXPECT_EQ(teilnahmen(quelle).size(), 3);

  const int64_t umbenannt = Kurs_duplizieren(quelle, Komplett, QStringLiteral("26.12.2026"));
  Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_nummer] = '27-ENG-02' where [kur_id] = ?;"),
                              {Wert(umbenannt)});
  // With 27-ENG-02 the copy no longer matches the number passed in, so it counts as a course of
  // its own and keeps its enrolments.
  EXPECT_EQ(Duplikat_verwerfen(umbenannt, QStringLiteral("27-ENG-01")), Duplikatverbleib::Eigenstaendig);
  EXPECT_EQ(teilnahmen(umbenannt).size(), 3);

  // A copy that money was reckoned on meanwhile is kept, whatever its number.
  const char* const belege[] = {"update [kurse] set [kur_dozent_abgerechnet] = 1 where [kur_id] = ?1;",
                                "update [kurse] set [kur_sollstellung] = 1 where [kur_id] = ?1;",
                                "update [kurse] set [Mehrfachsollstellung] = 1 where [kur_id] = ?1;",
                                "update [teilnahmen] set [tna_sollstellung] = 1 where [tna_kurs_id] = ?1;",
                                "insert into [buchungen] ([bch_kurs_id], [bch_betrag]) values (?1, -100);"};
  // Each statement gets a fresh copy, so every mark has to be enough on its own to keep it.
  for (const char* beleg : belege) {
    const int64_t kopie = Kurs_duplizieren(quelle, Komplett, QStringLiteral("26.12.2026"));
    Hauptdatenbank().ausfuehren(QString::fromUtf8(beleg), {Wert(kopie)});
    // The copy still has the source's number and would otherwise be discarded, so the result
    // Behalten comes from the mark alone.
    EXPECT_EQ(Duplikat_verwerfen(kopie, QStringLiteral("27-ENG-01")), Duplikatverbleib::Behalten) << beleg;
    EXPECT_EQ(feld(kopie, "kur_nummer"), QStringLiteral("27-ENG-01")) << beleg;
    EXPECT_EQ(teilnahmen(kopie).size(), 3) << beleg;
  }
}

TEST_F(Kursduplikat, teilnehmerMitLoeschkennzeichenWerdenNichtMitkopiert) {
  Hauptdatenbank().ausfuehren(
      QStringLiteral("update [teilnehmer] set [Tln_geloescht] = 1 where [tln_name] = 'Schäfer';"));
  const int64_t neu = Kurs_duplizieren(quelle, Komplett, QStringLiteral("26.12.2026"));
  QStringList erwartet;
  // The expected ids are picked by name and not by the deletion mark, so the check does not depend
  // on the condition it tests.
  Abfrage q(Hauptdatenbank(),
            QStringLiteral("select [tna_teilnehmer_id] from [teilnahmen] join [teilnehmer] on "
                           "[tln_id] = [tna_teilnehmer_id] where [tna_kurs_id] = ? and "
                           "[tln_name] <> 'Schäfer' order by [tna_id];"),
            {Wert(quelle)});
  while (q.naechste()) erwartet << QString::number(q.zahl(0));
  QStringList kopiert;
  for (const QString& z : teilnahmen(neu)) kopiert << z.section(u'|', 0, 0);
  // Two of three must remain; this shows that the name filter really excluded someone before the
  // lists are compared.
  EXPECT_EQ(erwartet.size(), 2);
  EXPECT_EQ(kopiert, erwartet);
}

} // namespace
