/*
 * Exercises a binder that couples form widgets to one table row, against a real row in the test
 * database. SetUp ties nine widgets to their columns and inserts one row. Each test then drives
 * the binder through its states: load to show, start an edit or a new row, then save or discard.
 * Results are checked on both sides, in the widgets and by a separate query on the stored row.
 * Saving needs a prior edit start or new row and throws otherwise.
 */
#include "core/Datensatzbinder.h"
#include "core/Felder.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace velkaro;
namespace k = velkaro::db::kurse;

namespace {
// A small form over table kurse: one widget of every bound kind.
class BinderTest : public ::testing::Test {
protected:
  // Runs before the first fixture object is built. The widgets are members, and Qt needs an
  // application object before a widget is constructed.
  static void SetUpTestSuite() { test::Testanwendung(); }
  void SetUp() override {
    // The second argument is the item data. A stored 5 therefore selects Yoga at index 1, not the
    // item at position 5.
    gruppe.addItem(QStringLiteral("Englisch"), 3);
    gruppe.addItem(QStringLiteral("Yoga"), 5);
    // These items carry no data because this box is bound by position: a stored 2 shows Mittwoch.
    tag.addItems({QStringLiteral("Montag"), QStringLiteral("Dienstag"), QStringLiteral("Mittwoch")});
    dozent.addItem(QStringLiteral("Brandt"), 1);
    b.text(&nummer, k::kur_nummer);
    b.text(&bemerkung, k::kur_bemerkung);
    b.betrag(&gebuehr, k::kur_gebuehr_intern);
    // One widget feeds two columns: the date as text and the same date as a number, year first, so
    // 11.01.2027 goes with 20270111.
    b.datum(&beginn, k::kur_beginndatum, k::kur_beginndatum_def);
    b.ganzzahl(&sitzungen, k::kur_anzahl_sitzungen);
    b.janein(&extern_, k::kur_extern);
    // The last argument is the value to write when no entry is selected. With nullopt an edit
    // keeps the stored id and a new row gets 0.
    b.auswahl(&gruppe, k::kur_kursart_id, Datensatzbinder::Kombiart::Daten, std::nullopt);
    b.auswahl(&tag, k::kur_wochentag, Datensatzbinder::Kombiart::Index, 0);
    b.auswahl(&dozent, k::kur_dozent_id, Datensatzbinder::Kombiart::Daten, std::nullopt);
    // The fee is stored in hundredths, so 8550 appears as 85,50. kur_ort1 is filled but bound to
    // no widget, which lets the tests see what happens to columns outside the form.
    id = Hauptdatenbank().einfuegen(
        QStringLiteral("insert into [kurse] ([kur_nummer],[kur_bemerkung],[kur_gebühr_intern],"
                       "[kur_beginndatum],[kur_beginndatum_def],[kur_anzahl_sitzungen],[kur_extern],"
                       "[kur_kursart_id],[kur_wochentag],[kur_dozent_id],[kur_ort1]) "
                       "values ('A-1','zwei\nZeilen',8550,'11.01.2027',20270111,12,1,5,2,1,'Halle');"));
  }
  // One field of the stored row as text.
  QString gespeichert(const char* feld, int64_t kur_id) {
    // A column name cannot be passed as a query parameter, so it is put into the text; the id is
    // passed as one. Feld must be one of the column constants.
    Abfrage q(Hauptdatenbank(),
              QStringLiteral("select [%1] from [kurse] where [kur_id] = ?;").arg(QString::fromUtf8(feld)),
              {Wert(static_cast<long long>(kur_id))});
    // The marker keeps a missing row apart from a row whose field is empty.
    return q.naechste() ? q.text(0) : QStringLiteral("<keine Zeile>");
  }

  // Members are built in this order and destroyed in reverse, so the installation exists before
  // the widgets and outlasts them.
  test::Testinstallation inst;
  QLineEdit nummer, gebuehr, beginn, sitzungen;
  QTextEdit bemerkung;
  QCheckBox extern_;
  QComboBox gruppe, tag, dozent;
  // Declared after the widgets, so it is destroyed before the widgets whose addresses it was
  // given.
  Datensatzbinder b{QString::fromUtf8(k::tabelle), QString::fromUtf8(k::kur_id)};
  int64_t id = 0;
};
} // namespace

TEST_F(BinderTest, LaedtDieZeileUndMeldetEineFehlende) {
  ASSERT_TRUE(b.laden(id));
  EXPECT_EQ(b.zustand(), Datensatzbinder::Zustand::Anzeige);
  EXPECT_EQ(nummer.text(), u"A-1");
  EXPECT_EQ(bemerkung.toPlainText(), u"zwei\nZeilen");
  EXPECT_EQ(gebuehr.text(), u"85,50");
  EXPECT_EQ(beginn.text(), u"11.01.2027");
  EXPECT_EQ(sitzungen.text(), u"12");
  EXPECT_TRUE(extern_.isChecked());
  EXPECT_EQ(gruppe.currentText(), u"Yoga");
  EXPECT_EQ(tag.currentIndex(), 2);
  // An unbound column of the loaded row can be read too.
  EXPECT_EQ(b.gelesen_text(k::kur_ort1), u"Halle");

  // The fixture holds one row, so this id does not exist. A failed load must also clear what the
  // previous load showed, or the form would display a record that the binder no longer holds.
  EXPECT_FALSE(b.laden(id + 100));
  EXPECT_EQ(b.zustand(), Datensatzbinder::Zustand::Leer);
  EXPECT_EQ(b.id(), 0);
  EXPECT_TRUE(nummer.text().isEmpty());
  EXPECT_EQ(gruppe.currentIndex(), -1);
  EXPECT_FALSE(extern_.isChecked());
  EXPECT_FALSE(b.bearbeiten()); // nothing to edit
}

TEST_F(BinderTest, NeueZeileGehtUnformatiertUndUnverfaelschtInDieDatenbank) {
  b.neu();
  EXPECT_EQ(b.zustand(), Datensatzbinder::Zustand::Neu);
  // A quote, a tab and umlauts would show any damage from quoting, trimming or encoding on the way
  // to the database and back.
  const QString nr = QStringLiteral("O'Brien\tÄÖü");
  nummer.setText(nr);
  bemerkung.setPlainText(QStringLiteral("Zeile 1\nZeile 2 mit 'Hochkomma'"));
  gebuehr.setText(QStringLiteral("12,5")); // as typed: no focus-out has formatted it
  // Commas and a two-digit year are accepted: this becomes 01.02.2027 as text and 20270201 as
  // number.
  beginn.setText(QStringLiteral("1,2,27"));
  sitzungen.setText(QStringLiteral("7"));
  extern_.setChecked(false);
  gruppe.setCurrentIndex(0);
  tag.setCurrentIndex(-1);
  dozent.setCurrentIndex(-1);
  // The list adds columns that have no widget to the same save. The return value is the id of the
  // new row.
  const int64_t neu = b.speichern({{QString::fromUtf8(k::kur_ort1), Wert(QStringLiteral("im Code"))}});
  ASSERT_GT(neu, id);
  EXPECT_EQ(b.zustand(), Datensatzbinder::Zustand::Anzeige);
  EXPECT_EQ(b.id(), neu);
  EXPECT_EQ(gespeichert(k::kur_nummer, neu), nr);
  EXPECT_EQ(gespeichert(k::kur_bemerkung, neu), u"Zeile 1\nZeile 2 mit 'Hochkomma'");
  EXPECT_EQ(gespeichert(k::kur_gebuehr_intern, neu), u"1250");
  EXPECT_EQ(gespeichert(k::kur_beginndatum, neu), u"01.02.2027");
  EXPECT_EQ(gespeichert(k::kur_beginndatum_def, neu), u"20270201");
  EXPECT_EQ(gespeichert(k::kur_anzahl_sitzungen, neu), u"7");
  EXPECT_EQ(gespeichert(k::kur_extern, neu), u"0");
  EXPECT_EQ(gespeichert(k::kur_kursart_id, neu), u"3");
  EXPECT_EQ(gespeichert(k::kur_wochentag, neu), u"0"); // no entry: the given value
  EXPECT_EQ(gespeichert(k::kur_dozent_id, neu), u"0"); // no entry, none given: the default
  EXPECT_EQ(gespeichert(k::kur_ort1, neu), u"im Code");
  // Shown as stored.
  EXPECT_EQ(gebuehr.text(), u"12,50");
  EXPECT_EQ(beginn.text(), u"01.02.2027");
  EXPECT_EQ(nummer.text(), nr);
}

TEST_F(BinderTest, BearbeitenSchreibtAlleFelderInEinemSatz) {
  ASSERT_TRUE(b.laden(id));
  ASSERT_TRUE(b.bearbeiten());
  // The sign survives the conversion to hundredths: -5 is stored as -500.
  gebuehr.setText(QStringLiteral("-5"));
  // An emptied date must clear both columns, giving an empty text and the number 0; otherwise they
  // would contradict each other.
  beginn.setText(QString());
  gruppe.setCurrentIndex(-1); // kept: the stored group stays
  tag.setCurrentIndex(0);
  b.speichern({{QString::fromUtf8(k::kur_veroeffentlichung_ab), Wert(nullptr)}});
  EXPECT_EQ(gespeichert(k::kur_gebuehr_intern, id), u"-500");
  EXPECT_EQ(gespeichert(k::kur_beginndatum, id), u"");
  EXPECT_EQ(gespeichert(k::kur_beginndatum_def, id), u"0");
  EXPECT_EQ(gespeichert(k::kur_kursart_id, id), u"5");
  EXPECT_EQ(gespeichert(k::kur_wochentag, id), u"0");
  EXPECT_EQ(gespeichert(k::kur_ort1, id), u"Halle"); // not bound, not touched
  EXPECT_EQ(gruppe.currentText(), u"Yoga");          // shown again as stored
}

TEST_F(BinderTest, VerwerfenUndSchliessenSchreibenNichts) {
  ASSERT_TRUE(b.laden(id));
  ASSERT_TRUE(b.bearbeiten());
  nummer.setText(QStringLiteral("geändert"));
  gebuehr.setText(QStringLiteral("1"));
  // Discarding an edit puts the stored values back into the widgets and returns to the display
  // state.
  b.verwerfen();
  EXPECT_EQ(b.zustand(), Datensatzbinder::Zustand::Anzeige);
  EXPECT_EQ(nummer.text(), u"A-1");
  EXPECT_EQ(gebuehr.text(), u"85,50");
  {
    Datensatzbinder zweiter(QString::fromUtf8(k::tabelle), QString::fromUtf8(k::kur_id));
    // Declared after the binder, so at the closing brace this widget is destroyed first and the
    // binder briefly outlives it.
    QLineEdit feld;
    zweiter.text(&feld, k::kur_nummer);
    ASSERT_TRUE(zweiter.laden(id));
    ASSERT_TRUE(zweiter.bearbeiten());
    feld.setText(QStringLiteral("nie gespeichert"));
  } // the form goes away with pending input
  EXPECT_EQ(gespeichert(k::kur_nummer, id), u"A-1");

  // The binder was showing a row before this. Discarding a new row still ends in the empty state,
  // not back at that row.
  b.neu();
  nummer.setText(QStringLiteral("neu"));
  b.verwerfen();
  EXPECT_EQ(b.zustand(), Datensatzbinder::Zustand::Leer);
  Abfrage q(Hauptdatenbank(), QStringLiteral("select count(*) from [kurse];"));
  ASSERT_TRUE(q.naechste());
  EXPECT_EQ(q.zahl(0), 1);
  EXPECT_THROW(b.speichern(), Fehler); // neither editing nor new
}

TEST_F(BinderTest, AenderungAnEinemAnderenArbeitsplatzWirdNichtUeberschrieben) {
  ASSERT_TRUE(b.laden(id));
  ASSERT_TRUE(b.bearbeiten());
  nummer.setText(QStringLiteral("meine Eingabe"));
  // Changes the row behind the binder's back, in a column that the form does not bind. The
  // conflict must be noticed for the row as a whole, not just for bound fields.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_ort1] = 'anderswo' where [kur_id] = ?;"),
                              {Wert(static_cast<long long>(id))});
  try {
    b.speichern();
    // FAIL leaves the test at once, so the checks below run only after a conflict was reported.
    FAIL() << "kein Konflikt";
  } catch (const Aenderungskonflikt& f) {
    EXPECT_TRUE(f.meldung().contains(u"an einem anderen Arbeitsplatz geändert")) << f.meldung().toStdString();
  }
  // After the refusal the user is still editing with the typed text intact, and the database keeps
  // the old number.
  EXPECT_EQ(b.zustand(), Datensatzbinder::Zustand::Bearbeiten);
  EXPECT_EQ(nummer.text(), u"meine Eingabe");
  EXPECT_EQ(gespeichert(k::kur_nummer, id), u"A-1");

  // A fresh start of the edit sees the other change and may save.
  ASSERT_TRUE(b.bearbeiten());
  nummer.setText(QStringLiteral("zweiter Versuch"));
  b.speichern();
  EXPECT_EQ(gespeichert(k::kur_nummer, id), u"zweiter Versuch");
  EXPECT_EQ(gespeichert(k::kur_ort1, id), u"anderswo");

  ASSERT_TRUE(b.bearbeiten());
  // A deleted row raises the same exception type as a changed one; the message text tells them
  // apart.
  Hauptdatenbank().ausfuehren(QStringLiteral("delete from [kurse] where [kur_id] = ?;"),
                              {Wert(static_cast<long long>(id))});
  try {
    b.speichern();
    FAIL() << "kein Konflikt";
  } catch (const Aenderungskonflikt& f) {
    EXPECT_TRUE(f.meldung().contains(u"gelöscht"));
  }
  EXPECT_EQ(gespeichert(k::kur_nummer, id), u"<keine Zeile>"); // not brought back
}

TEST_F(BinderTest, UnlesbareEingabenUndFehlerLassenZeileUndZustandStehen) {
  ASSERT_TRUE(b.laden(id));
  ASSERT_TRUE(b.bearbeiten());
  struct Fall {
    QLineEdit* feld;
    const char* text;
  };
  // A day that does not exist, a slash in a whole number, and a number with a trailing letter,
  // which must not be read as 12.
  const Fall faelle[] = {{&beginn, "31.02.2027"}, {&sitzungen, "1/2"}, {&sitzungen, "12a"}};
  for (const Fall& f : faelle) {
    // Restored at the end of the pass, so that the next case fails because of its own field alone.
    const QString vorher = f.feld->text();
    f.feld->setText(QString::fromUtf8(f.text));
    try {
      b.speichern();
      ADD_FAILURE() << f.text;
    } catch (const Eingabefehler& e) {
      // The exception names the widget that holds the unreadable text, and the text stays there
      // for correction.
      EXPECT_EQ(e.feld(), f.feld) << f.text;
    }
    EXPECT_EQ(f.feld->text(), QString::fromUtf8(f.text));
    f.feld->setText(vorher);
  }
  EXPECT_EQ(b.zustand(), Datensatzbinder::Zustand::Bearbeiten);

  // A text longer than its field: the database's German message, nothing written.
  nummer.setText(QString(16, u'x'));
  try {
    b.speichern();
    ADD_FAILURE() << "zu lang";
  } catch (const DatenbankFehler& f) {
    EXPECT_EQ(f.art(), DatenbankFehler::Art::TextZuLang);
  }
  // A check inside the transaction refuses: nothing of the statement stays.
  nummer.setText(QStringLiteral("B-2"));
  // The check looks for A-1, which is the number still stored in this row. It can refuse only if
  // it runs before the row's own update to B-2; afterwards the count would be 0.
  EXPECT_THROW(b.speichern({},
                           [](Datenbank& db) {
                             Abfrage q(db, QStringLiteral("select count(*) from [kurse] where [kur_nummer] = 'A-1';"));
                             if (q.naechste() && q.zahl(0) > 0) throw Fehler(QStringLiteral("schon vergeben"));
                           }),
               Fehler);
  EXPECT_EQ(gespeichert(k::kur_nummer, id), u"A-1");
  EXPECT_EQ(b.zustand(), Datensatzbinder::Zustand::Bearbeiten);
  EXPECT_EQ(nummer.text(), u"B-2");
}
