#pragma once
#include "persons/Dozentenfelder.h"

#include <QString>
#include <map>

namespace velkaro {

// What the lecturer validation reads of the form, as typed (nothing is trimmed: a
// text of blanks counts as filled).
struct Dozenteneingabe {
  bool anrede_gewaehlt = false;
  QString briefanrede;
  std::map<Dozentenfeld, QString> texte; // the boxes' texts by field; a missing one is empty
  int kursgruppenknoten = 1;             // nodes of the assignment tree, root included
  QString text(Dozentenfeld feld) const;
};

// The field that gets the focus after a refusal, and the tab page it stands on
// (0: outside the tab strip; 1 "Honorare" .. 5 "Sonstiges").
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
