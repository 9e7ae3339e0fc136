/*
 * Turns numeric codes into German display texts, fills combo boxes with them and decides whether a
 * rights level permits an action. Booking types are addressed by list position or by stored code,
 * and the table Buchungstypen links the two. Combo entries carry the code as item data, so a
 * selection is read from the data and not from the index. The rights checks all end in
 * Ebene_erlaubt; Recht_pruefen adds the message on refusal.
 */
#include "core/Codes.h"

#include "core/Global.h"
#include "core/Meldungen.h"

#include <QComboBox>

namespace velkaro {

QString Bereichscode_Text(int bereich) {
  switch (bereich) {
  case 1: return QStringLiteral("Teilnehmer");
  case 2: return QStringLiteral("Dozenten");
  case 3: return QStringLiteral("Kurse");
  case 4: return QStringLiteral("Gebühreneinzug");
  case 5: return QStringLiteral("Stammdaten");
  case 6: return QStringLiteral("Kursstruktur");
  case 7: return QStringLiteral("Sollstellung");
  case 8: return QStringLiteral("Buchungen");
  case 9: return QStringLiteral("DozentenAbr.");
  case 10: return QStringLiteral("Vorlagen");
  default: return {};
  }
}

namespace {
// Position and code are equal up to 7 and then part: position 8 has code 10 and position 9 has
// code 11. hinweis shows the sign of the amount and is appended to the text on request.
struct Buchungstyp {
  int code;
  const char* text;
  const char* hinweis;
};
// Indexed by list position; 0 unused.
constexpr Buchungstyp Buchungstypen[] = {
    {0, "", ""},
    {1, "Zahlungseingang Lastschrift", ""},
    {2, "Zahlungseingang", " (+)"},
    {3, "Rücklastschrift", " (-)"},
    {4, "Gebührenkorrektur", " (+/-)"},
    {5, "Saldokorrektur", " (+/-)"},
    {6, "Rücküberweisung", " (-)"},
    {7, "Rücklastschriftgebühr", " (-)"},
    {10, "Sollstellung Teilnahmegebühr", ""},
    {11, "Sollstellung Korrekturen", ""},
};
// Has to be the last index of Buchungstypen; a row added to the table is not found until this is
// raised too.
constexpr int Letzte_Buchungsposition = 9;
} // namespace

// Returns 0 for a position outside the list.
int Buchungsart_Code(int position) {
  if (position < 1 || position > Letzte_Buchungsposition) return 0;
  return Buchungstypen[position].code;
}

QString Buchungsart_Text(int position, int mit_vorzeichen) {
  if (position < 1 || position > Letzte_Buchungsposition) return {};
  const Buchungstyp& t = Buchungstypen[position];
  QString text = QString::fromUtf8(t.text);
  if (mit_vorzeichen == 1) text += QString::fromUtf8(t.hinweis);
  return text;
}

// Searches by code because the codes have a gap: 10 is found at position 8, while 8 and 9 give an
// empty text.
QString Buchungsart_Name(int code) {
  for (int position = 1; position <= Letzte_Buchungsposition; ++position)
    if (Buchungstypen[position].code == code) return QString::fromUtf8(Buchungstypen[position].text);
  return {};
}

void Buchungsarten_in_Combo(QComboBox* box) {
  box->clear();
  // Leaves out the direct-debit payment and the two debit codes, so these cannot be picked in the
  // box.
  for (int position = 2; position <= 7; ++position)
    box->addItem(Buchungsart_Text(position, 1), Buchungsart_Code(position));
  // Qt selects the first item added to an empty box; without this line "Zahlungseingang (+)" would
  // be preselected.
  box->setCurrentIndex(-1);
}

QString Zahlungsart_Text(int art) {
  switch (art) {
  case 1: return G.SEPA_aktiv ? QStringLiteral("aktives SEPA-Mandat") : QStringLiteral("Lastschrift");
  case 2: return QStringLiteral("Überweisung");
  case 3: return QStringLiteral("Barzahlung");
  case 4: return QStringLiteral("Scheck");
  default: return QStringLiteral("keine Angabe");
  }
}

void Zahlungsart_in_Combo(QComboBox* box, int auswahl) {
  box->clear();
  // Code 4 has a text but is not offered, so a record that holds it leaves the box without a
  // selection.
  for (int art = 1; art <= 3; ++art) box->addItem(Zahlungsart_Text(art), art);
  box->setCurrentIndex(auswahl >= 1 && auswahl <= 3 ? auswahl - 1 : -1);
}

QString Personenart_Text(int art) {
  switch (art) {
  case Personenart::Teilnehmer: return QStringLiteral("Teilnehmer");
  case Personenart::Dozenten: return QStringLiteral("Dozenten");
  case Personenart::Kurse: return QStringLiteral("Kurse");
  default: return {};
  }
}

// Gives the singular, unlike Personenart_Text, and an empty text for Kurse.
QString Personenart_Text2(int art) {
  switch (art) {
  case Personenart::Teilnehmer: return QStringLiteral("Teilnehmer");
  case Personenart::Dozenten: return QStringLiteral("Dozent");
  default: return {};
  }
}

void Personenart_in_Combo(QComboBox* box, int mitAlle, int auswahl) {
  box->clear();
  if (mitAlle == 1) box->addItem(QStringLiteral("Alle"), Personenart::Alle);
  for (int art : {Personenart::Teilnehmer, Personenart::Dozenten, Personenart::Kurse})
    box->addItem(Personenart_Text(art), art);
  // Looked up by code because the "Alle" entry shifts the indexes. A code that is not in the box
  // gives -1, which means no selection.
  box->setCurrentIndex(box->findData(auswahl));
}

QString Briefanrede(const QString& anrede) {
  const QString a = anrede.toLower();
  if (a.isEmpty()) return {};
  if (a == u"herr" || a == u"herrn") return QStringLiteral("Sehr geehrter Herr");
  if (a == u"frau") return QStringLiteral("Sehr geehrte Frau");
  // Reached by any other non-empty form of address, such as "Firma"; an empty one gives no
  // salutation at all.
  return QStringLiteral("Sehr geehrte Damen und Herren");
}

// fall matters only for men: 0 gives "Herr", 1 gives "Herrn" and other values an empty text.
// "Frau" is the same in each case, and unknown forms of address give an empty text.
QString Anrede_bilden(const QString& anrede, int fall) {
  const QString a = anrede.toLower();
  if (a == u"herr" || a == u"herrn") {
    if (fall == 0) return QStringLiteral("Herr");
    if (fall == 1) return QStringLiteral("Herrn");
    return {};
  }
  if (a == u"frau") return QStringLiteral("Frau");
  return {};
}

bool Geld_bewegen_erlaubt(int ebene) { return Ebene_erlaubt(ebene, Geldbewegung_Ebene); }

QString Geldbewegung_verweigert() {
  return QStringLiteral("Sie haben keine Berechtigung für Buchungen, Sollstellungen und den Gebühreneinzug. "
                        "Aktion abgebrochen.");
}

// A lower level carries more rights, and schwelle itself is excluded: with 3, levels 1 and 2 pass
// and 3 does not. Level 0, no rights, is refused for every threshold.
bool Ebene_erlaubt(int ebene, int schwelle) { return ebene >= 1 && ebene < schwelle; }

bool Recht_pruefen(int schwelle) { return Recht_pruefen(schwelle, Berechtigung_verweigert()); }

// Reports the refusal itself, so a caller only has to stop on false.
bool Recht_pruefen(int schwelle, const QString& verweigerung) {
  if (Ebene_erlaubt(G.Berechtigungen[0], schwelle)) return true;
  Meldung(verweigerung, Kritisch);
  return false;
}

QString Berechtigung_verweigert() {
  return QStringLiteral("Sie haben keine Berechtigung für diese Aktion. Aktion abgebrochen.");
}

} // namespace velkaro
