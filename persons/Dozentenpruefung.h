#pragma once
#include <QString>
#include <array>

namespace velkaro {

// What the lecturer validation reads of the form, as typed (nothing is trimmed: a
// text of blanks counts as filled).
struct Dozenteneingabe {
  bool anrede_gewaehlt = false;
  QString briefanrede;
  std::array<QString, 5> adresse;  // last name, first name, street, postcode, town
  std::array<QString, 6> bank;     // bank, bank code, account, holder, BIC, IBAN
  QString beginndatum;
  std::array<QString, 3> honorare;  // per 45, 60, 90 minutes
  int kursgruppenknoten = 1;        // nodes of the assignment tree, root included
};

// The field that gets the focus after a refusal, and the tab page it stands on
// (0: outside the tab strip; 1 "Honorare" .. 5 "Sonstiges").
enum class Dozentenfeld {
  Keins, Anrede, Name, Vorname, Strasse, PLZ, Ort,
  Bank, BLZ, Konto, Inhaber, BIC, IBAN, Beginndatum, Honorar45, Honorar60, Honorar90, Kursgruppen,
};
struct Dozentenfehler {
  Dozentenfeld feld = Dozentenfeld::Keins;
  int seite = 0;
  bool abgelehnt() const { return feld != Dozentenfeld::Keins; }
};

// The checks before a save, in their order; stops at the first fault after its one
// message (the bank-data check shows its own), and asks about no rates and no course
// groups, where No refuses. The bank data is checked only when a bank field is filled.
Dozentenfehler Dozent_pruefen(const Dozenteneingabe& e);

} // namespace velkaro
