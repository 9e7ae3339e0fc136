// The course form's field table against the form it builds and the template schema,
// and the key rules of its field kinds.
#include "courses/Kursfelder.h"
#include "courses/tests/Kursbearbeitung_hilfe.h"

#include <QLabel>
#include <QSet>

using namespace velkaro;

namespace {
class Feldtabelle : public test::Kursformulartest {};

QSet<QString> spalten_der_vorlage() {
  QSet<QString> s;
  Abfrage q(Hauptdatenbank(), QStringLiteral("PRAGMA table_info([kurse]);"));
  while (q.naechste()) s.insert(q.text(1));
  return s;
}
} // namespace

TEST_F(Feldtabelle, JedeZeileHatIhrSteuerelementIhreBeschriftungUndDieBreiteDesSchemas) {
  auto f = oeffnen(1);
  const QSet<QString> spalten = spalten_der_vorlage();
  ASSERT_FALSE(spalten.isEmpty());
  const QList<QLabel*> labels = f->findChildren<QLabel*>();
  for (const Kursfeldzeile& z : Kursfelder) {
    SCOPED_TRACE(z.steuerelement);
    QWidget* w = f->findChild<QWidget*>(QString::fromUtf8(z.steuerelement));
    ASSERT_TRUE(w);
    EXPECT_EQ(w, f->feld(z.feld));
    if (z.datenbankfeld) {
      EXPECT_TRUE(spalten.contains(QString::fromUtf8(z.datenbankfeld))) << z.datenbankfeld;
      // A date keeps beside it the column that says whether it is set.
      if (z.taste == Kurstaste::Datum) {
        EXPECT_TRUE(spalten.contains(QString::fromUtf8(z.datenbankfeld) + QStringLiteral("_def"))) << z.datenbankfeld;
      }
    }
    if (z.beschriftung) {
      const QString text = QString::fromUtf8(z.beschriftung);
      if (auto* c = qobject_cast<QCheckBox*>(w)) {
        EXPECT_EQ(c->text(), text);
      } else {
        // The caption sits on the same page as its box.
        const bool da = std::any_of(labels.begin(), labels.end(), [&](QLabel* l) {
          return l->text() == text && l->parentWidget() == w->parentWidget();
        });
        EXPECT_TRUE(da) << qPrintable(text);
      }
    }
    if (QLineEdit* t = f->textfeld(z.feld)) {
      const int schema = z.datenbankfeld
                             ? Hauptdatenbank().feldgroesse(QStringLiteral("kurse"), QString::fromUtf8(z.datenbankfeld))
                             : 0;
      const int unbegrenzt = QLineEdit().maxLength();
      EXPECT_EQ(t->maxLength(), schema > 0 ? schema : z.laenge > 0 ? z.laenge : unbegrenzt);
      // Where the schema gives a width, the table's fallback agrees with it.
      if (schema > 0) {
        EXPECT_EQ(z.laenge, schema);
      }
    }
  }
}

TEST(Kurstasten, JedeArtNachIhrerRegel) {
  using T = Kurstaste;
  using W = Tastenwirkung;
  struct Fall {
    Kurstaste art;
    const char* text;
    int start, auswahl;
    int taste;
    W::Art art_erwartet;
    int taste_erwartet; // the character put in; 0: the typed one
  };
  const Fall faelle[] = {
      {T::Betrag, "12", 2, 0, '.', W::Durchlassen, ','},
      {T::Betrag, "1,5", 3, 0, ',', W::Schlucken, 0},
      {T::Betrag, "15", 0, 0, '-', W::Durchlassen, 0},
      {T::Betrag, "15", 1, 0, '-', W::Schlucken, 0},
      {T::Betrag, "-15", 0, 0, '-', W::Schlucken, 0},
      {T::Betrag, "15", 2, 0, 'x', W::Schlucken, 0},
      {T::Betrag, "1234", 4, 0, '5', W::Schlucken, 0},   // four places before the comma at most
      {T::Betrag, "1234", 0, 4, '5', W::Durchlassen, 0}, // over a selection
      {T::Betrag, "1234,5", 6, 0, '6', W::Durchlassen, 0},
      {T::Zeit, "8", 1, 0, ',', W::Durchlassen, '.'},
      {T::Zeit, "8", 1, 0, ':', W::Durchlassen, 0},
      {T::Zeit, "8", 1, 0, 'a', W::Schlucken, 0},
      {T::Datum, "1", 1, 0, ',', W::Durchlassen, '.'},
      {T::Datum, "1", 1, 0, '-', W::Schlucken, 0},
      {T::Ziffern, "1", 1, 0, '5', W::Durchlassen, 0},
      {T::Ziffern, "1", 1, 0, '.', W::Schlucken, 0},
      {T::Text, "", 0, 0, '"', W::Schlucken, 0},
      {T::Text, "", 0, 0, '\'', W::Durchlassen, 0},
      {T::Frei, "", 0, 0, '"', W::Durchlassen, 0},
      {T::Text, "a", 1, 0, TasteEnter, W::Weiter, 0},
      {T::Betrag, "a", 1, 0, TasteEscape, W::Zurueck, 0},
      {T::Haken, "", 0, 0, TasteEscape, W::Durchlassen, 0}, // Escape means nothing at the check box
      {T::Bemerkung, "", 0, 0, TasteEnter, W::Weiter, 0},
  };
  for (const Fall& f : faelle) {
    Feldzustand z;
    z.text = QString::fromUtf8(f.text);
    z.start = f.start;
    z.auswahl = f.auswahl;
    z.maximal = 7;
    const Tastenwirkung w = Kurs_Taste(f.art, z, f.taste);
    EXPECT_EQ(w.art, f.art_erwartet) << static_cast<int>(f.art) << " '" << f.text << "' " << f.taste;
    if (w.art == W::Durchlassen && f.taste_erwartet) {
      EXPECT_EQ(w.taste, f.taste_erwartet) << f.taste;
    }
    // Typed characters that go in mark the course changed.
    if (w.art == W::Durchlassen && f.taste > TasteEscape) {
      EXPECT_TRUE(w.markiert) << f.taste;
    }
  }
  // Shown boxes take nothing and change nothing.
  Feldzustand nur_lesen;
  nur_lesen.schreibgeschuetzt = true;
  EXPECT_FALSE(Kurs_Taste(T::Ziffern, nur_lesen, '5').markiert);
  EXPECT_FALSE(Kurs_Taste(T::Anzeige, {}, '5').markiert);
  EXPECT_EQ(Betrag_einfuegetext(QStringLiteral("1.234,50")), u"1234,50");
  EXPECT_EQ(Betrag_einfuegetext(QStringLiteral("12.5")), u"12.5"); // no comma: the dot is the decimal point
}
