// What the tables hold against what the forms know: every column is some form's field
// or named here as one no form shows; every whole-number column of the template has a
// default; and each form's kinds of keys take the characters that tell them apart.
#include "core/Datenbank.h"
#include "core/Eingabesteuerung.h"
#include "core/Felder.h"
#include "core/Zeichenfilter.h"
#include "core/tests/support/Testinstallation.h"
#include "courses/Kursart.h"
#include "courses/Kursfelder.h"
#include "persons/Dozentenfelder.h"
#include "persons/Teilnehmerfelder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace velkaro;
using namespace velkaro::test;

namespace {

struct Spalte {
  std::string name;
  std::string typ;
  bool schluessel;
  bool vorgabe;
};

std::vector<Spalte> Spalten(const char* tabelle) {
  std::vector<Spalte> s;
  // The names come from the program's own tables, never from outside.
  Abfrage q(Hauptdatenbank(), QStringLiteral("pragma table_info([%1]);").arg(QString::fromUtf8(tabelle)));
  while (q.naechste())
    s.push_back({q.text("name").toStdString(), q.text("type").toUpper().toStdString(), q.zahl("pk") != 0,
                 !q.istNull("dflt_value")});
  return s;
}

template <class Tabelle> std::set<std::string> Formularspalten(const Tabelle& felder) {
  std::set<std::string> s;
  for (const auto& z : felder)
    if (z.datenbankfeld) s.insert(z.datenbankfeld);
  return s;
}

// The columns no form shows: written by runs (debits, settlements, the mandate), kept
// for later, or edited elsewhere (a lecturer's course groups in their tree).
struct Ohne_Formular {
  const char* tabelle;
  std::set<std::string> spalten;
};

} // namespace

TEST(Tabellenabdeckung, JedeSpalteStehtInEinemFormularOderIstBenannt) {
  Testinstallation inst;
  struct Tabelle {
    const char* name;
    std::set<std::string> formular;
    std::set<std::string> ohne;
  };
  const Tabelle tabellen[] = {
      {db::teilnehmer::tabelle,
       Formularspalten(Teilnehmerfelder),
       {"Tln_Zusatz1", "Tln_Zusatz2", "Tln_Zusatz3", "TLn_SEPA_Mandat_Nr", "TLn_SEPA_letzte_Mandat_Nr",
        "TLn_SEPA_letzte_Mandat_Datum", "tln_saldo", "Tln_geloescht"}},
      {db::dozent::tabelle, Formularspalten(Dozentenfelder), {"doz_kursarten"}},
      {db::kurse::tabelle,
       Formularspalten(Kursfelder),
       {"kur_veroeffentlichung_ab", "kur_veroeffentlichung_bis", "kur_sollstellung", "kur_sollstellung_am",
        "kur_sollstellung_durch", "kur_dozent_abgerechnet", "kur_dozent_abgerechnet_am",
        "kur_dozent_abgerechnet_durch"}},
      {db::kursart::tabelle, Formularspalten(Kursart_Felder()), {"art_geaendert_durch", "art_geaendert_am"}},
  };
  for (const Tabelle& t : tabellen) {
    SCOPED_TRACE(t.name);
    std::set<std::string> gesehen;
    for (const Spalte& s : Spalten(t.name)) {
      gesehen.insert(s.name);
      if (s.schluessel || t.formular.count(s.name) || t.ohne.count(s.name)) continue;
      // A date's number goes with its date.
      const std::string ohne_def = s.name.size() > 4 && s.name.ends_with("_def") ? s.name.substr(0, s.name.size() - 4) : "";
      if (!ohne_def.empty() && t.formular.count(ohne_def)) continue;
      ADD_FAILURE() << t.name << "." << s.name << " steht in keinem Formular und in keiner Liste";
    }
    // The list names only what the table has and no form shows.
    for (const std::string& s : t.ohne) {
      EXPECT_TRUE(gesehen.count(s)) << s << " fehlt in der Tabelle";
      EXPECT_FALSE(t.formular.count(s)) << s << " steht doch in einem Formular";
    }
    for (const std::string& s : t.formular) EXPECT_TRUE(gesehen.count(s)) << s << " fehlt in der Tabelle";
  }
}

// Old rows and inserts that do not name a column get its default: yes/no fields 0/1,
// counts and amounts 0. Only the keys and the columns named here may stay NULL.
TEST(Tabellenabdeckung, JedeGanzzahlspalteDerVorlageHatEineVorgabe) {
  Testinstallation inst;
  // The course of a booking is written for the debit bookings only.
  const std::set<std::string> ohne_vorgabe = {"buchungen.bch_kurs_id"};
  std::set<std::string> gesehen;
  int spalten = 0;
  Abfrage q(Hauptdatenbank(),
            QStringLiteral("select [name] from [sqlite_master] where [type] = 'table' and [name] not like 'sqlite%';"));
  q.alle_lesen();
  while (q.naechste()) {
    const std::string tabelle = q.text("name").toStdString();
    for (const Spalte& s : Spalten(tabelle.c_str())) {
      if (s.typ != "INTEGER" || s.schluessel) continue;
      ++spalten;
      const std::string name = tabelle + "." + s.name;
      if (ohne_vorgabe.count(name)) {
        gesehen.insert(name);
        EXPECT_FALSE(s.vorgabe) << name << " hat doch eine Vorgabe";
        continue;
      }
      EXPECT_TRUE(s.vorgabe) << name << " hat kein DEFAULT";
    }
  }
  EXPECT_EQ(gesehen, ohne_vorgabe);
  EXPECT_GT(spalten, 50);
}

namespace {

// Whether an empty field of that rule takes the character.
bool nimmt(Zeichenart art, char zeichen) {
  Feldzustand leer;
  leer.maximal = 10;
  return Zeichen_pruefen(art, leer, zeichen) != 0;
}

template <class Art> struct Probe {
  Art art;
  char zeichen;
  bool genommen;
};

template <class Art, class Abbildung, std::size_t N>
void Proben_pruefen(const char* formular, Abbildung abbildung, const Probe<Art> (&proben)[N]) {
  for (const Probe<Art>& p : proben)
    EXPECT_EQ(nimmt(abbildung(p.art), p.zeichen), p.genommen)
        << formular << ": Art " << static_cast<int>(p.art) << ", Zeichen '" << p.zeichen << "'";
}

} // namespace

// Each kind with the characters that set it apart from its neighbours: a rate takes no
// minus where a course fee does, a postcode no letter, a date its comma or its point.
TEST(Tabellenabdeckung, TastenartenJeFormularMitIhremUnterscheidendenZeichen) {
  using D = Dozentenfeldart;
  const Probe<D> dozent[] = {
      {D::Betrag, '-', false},       {D::Betrag, ',', true},       {D::Betrag, 'a', false},
      {D::Postleitzahl, 'a', false}, {D::Postleitzahl, '5', true}, {D::Telefon, '/', true},
      {D::Telefon, 'a', false},      {D::Bankziffern, '-', false}, {D::Bankziffern, '7', true},
      {D::Datum, ',', true},         {D::Datum, '/', false},       {D::Kennung, 'a', false},
      {D::Anrede, 'a', false},       {D::Text, '"', true},         {D::Bankcode, 'D', true},
      {D::Briefanrede, '"', true},
  };
  Proben_pruefen("Dozenten", Dozentenzeichen, dozent);

  using T = Teilnehmertaste;
  const Probe<T> teilnehmer[] = {
      {T::Ziffern, 'a', false}, {T::Ziffern, '5', true}, {T::Telefon, '-', true}, {T::Telefon, 'a', false},
      {T::Datum, ',', true},    {T::Datum, '-', false},  {T::Anrede, 'a', false}, {T::Text, '"', true},
      {T::Auswahl, '"', true},  {T::Eingabeauswahl, '"', true},
  };
  Proben_pruefen("Teilnehmer", Teilnehmerzeichen, teilnehmer);

  using K = Kurstaste;
  const Probe<K> kurs[] = {
      {K::Betrag, '-', true}, {K::Betrag, 'a', false}, {K::Text, '"', false}, {K::Text, 'a', true},
      {K::Frei, '"', true},   {K::Datum, '.', true},   {K::Datum, 'a', false}, {K::Zeit, ':', true},
      {K::Zeit, 'a', false},  {K::Ziffern, '.', false}, {K::Ziffern, '3', true},
  };
  Proben_pruefen("Kurse", Kurszeichen, kurs);
}
