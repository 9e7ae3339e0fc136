#include "persons/Dozentenmodus.h"
#include "persons/Dozententasten.h"

#include <gtest/gtest.h>

using namespace velkaro;

namespace {

// Every group in the order of Dozentengruppe: "1" on, "0" off, "-" left as it is.
std::string schaltung(const Dozentenlage& lage) {
  std::string s;
  for (int g = 0; g <= static_cast<int>(Dozentengruppe::AnredeLoeschen); ++g) {
    const auto ein = Dozenten_Schaltung(static_cast<Dozentengruppe>(g), lage);
    s += !ein ? '-' : (*ein ? '1' : '0');
  }
  return s;
}

struct Fall {
  int modus, ebene, anzahl;
  bool kurse;
  const char* erwartet;
};

//                                  Id Su Ei Zu Ab Ae Sp Ne Lo St Kl Vo Ax
const Fall Faelle[] = {
    {0, 1, 3, true, "1100110101110"},  // maintain, highest level, lecturers with courses
    {0, 4, 3, false, "1100110101010"}, // level 4 still edits
    {0, 5, 3, false, "1100100001010"}, // level 5: choose and search only
    {0, 0, 3, false, "1100100001010"}, // levels outside 1..5 edit nothing
    {0, 6, 3, false, "1100100001010"}, {0, 1, 0, false, "1000100101010"}, // no lecturer: no list, no Ändern, but Neu
    {1, 1, 3, false, "0011101010001"},                                    // editing the shown lecturer: Löschen too
    {2, 1, 3, false, "0011101000001"},                                    // a new lecturer cannot be deleted
    {5, 4, 3, true, "0000110001110"},                                     // the course form's lecturer: Ändern only
    {5, 5, 3, true, "0000100001110"},  {10, 1, 3, true, "0000100001110"}, // the person selection's lecturer: view
    {11, 1, 3, true, "-000000000000"}, // course-group dialog open: all off, the id box kept
    {-1, 1, 3, true, "-------------"}, // unknown modes change nothing
    {3, 1, 3, true, "-------------"},
};

TEST(Dozentenmodus, ModiMalRechte) {
  for (const Fall& f : Faelle)
    EXPECT_EQ(schaltung({f.modus, f.ebene, f.anzahl, f.kurse}), f.erwartet)
        << "Modus " << f.modus << ", Ebene " << f.ebene << ", Anzahl " << f.anzahl;
}

TEST(Dozentenmodus, NurEbenenEinsBisVierBearbeiten) {
  for (int ebene = -1; ebene <= 6; ++ebene) EXPECT_EQ(Dozenten_bearbeitbar(ebene), ebene >= 1 && ebene <= 4) << ebene;
}

// A key typed into a field holding text with the caret at start.
std::string taste(Dozentenfeldart art, const char* text, int start, int code, int maximal = 6) {
  Feldzustand f;
  f.text = QString::fromUtf8(text);
  f.start = start;
  f.maximal = maximal;
  const Tastenwirkung w = Dozent_Taste(art, f, code);
  const char* arten[] = {"durch", "schlucken", "weiter", "zurueck", "springen"};
  std::string s = arten[w.art];
  if (w.taste) s += std::string(" '") + static_cast<char>(w.taste) + "'";
  if (w.markiert) s += " markiert";
  return s;
}

TEST(Dozententasten, Betragsregel) {
  using A = Dozentenfeldart;
  EXPECT_EQ(taste(A::Betrag, "12", 2, '.'), "durch ',' markiert"); // "." becomes ","
  EXPECT_EQ(taste(A::Betrag, "12,", 3, ','), "schlucken");         // a second "," is refused
  EXPECT_EQ(taste(A::Betrag, "123", 3, '4'), "schlucken");         // a fourth digit before the comma
  EXPECT_EQ(taste(A::Betrag, "123,4", 1, '9'), "schlucken");       // also when typed in front
  EXPECT_EQ(taste(A::Betrag, "12,34", 5, '5'), "durch markiert");  // 12,345 while typing
  EXPECT_EQ(taste(A::Betrag, "12", 2, '3'), "durch markiert");
  EXPECT_EQ(taste(A::Betrag, "12", 2, 'a'), "schlucken"); // a letter changes nothing
  EXPECT_EQ(taste(A::Betrag, "12", 2, TasteEnter), "weiter");
  EXPECT_EQ(taste(A::Betrag, "12", 2, TasteEscape), "zurueck");
}

TEST(Dozententasten, FeldartenTabelle) {
  using A = Dozentenfeldart;
  struct F {
    A art;
    int code;
    const char* erwartet;
  };
  const F faelle[] = {
      {A::Bankname, TasteRueck, "durch"}, // Backspace in a bank field marks nothing
      {A::Bankziffern, TasteRueck, "durch"},
      {A::Bankcode, TasteRueck, "durch"},
      {A::Text, TasteRueck, "durch markiert"}, // in every other entry field it does
      {A::Datum, TasteRueck, "durch markiert"},
      {A::Betrag, TasteRueck, "durch markiert"},
      {A::Bankname, TasteEscape, "schlucken"},
      {A::Bankcode, TasteEscape, "durch markiert"},
      {A::Bankname, '#', "schlucken"},
      {A::Bankname, 0xC4, "durch markiert"},      // Ä
      {A::Bankname, 0xDF, "schlucken"},           // ß: not in a bank's name
      {A::Kontoinhaber, 0xDF, "durch markiert"},  // but in its holder's
      {A::Kontoinhaber, 0x159, "durch markiert"}, // ř
      {A::Kontoinhaber, '#', "schlucken"},
      {A::Kontoinhaber, TasteEscape, "schlucken"},
      {A::Kontoinhaber, TasteRueck, "durch"},
      {A::Bankziffern, 'x', "schlucken"},
      {A::Postleitzahl, '7', "durch markiert"},
      {A::Postleitzahl, 'a', "schlucken"},
      {A::Telefon, '/', "durch markiert"},
      {A::Telefon, '+', "schlucken"},
      {A::Datum, '.', "durch ',' markiert"},
      {A::Datum, '-', "schlucken"},
      {A::Kennung, 'a', "schlucken"},
      {A::Kennung, '4', "durch"},
      {A::Kennung, TasteEnter, "springen"},
      {A::Summe, '5', "durch"},
      {A::Haken, TasteLeer, "durch markiert"},
      {A::Anrede, 'F', "schlucken"},
      {A::Briefanrede, 'L', "durch markiert"},
  };
  for (const F& f : faelle)
    EXPECT_EQ(taste(f.art, "", 0, f.code, 30), f.erwartet) << static_cast<int>(f.art) << " " << f.code;
}

} // namespace
