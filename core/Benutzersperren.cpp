/*
 * Lists the sign-ons of the installation and removes one or all of them after a confirmation. The
 * overrides fill the inherited list and delete from it, and each deletion ends with liste_laden,
 * so the rows again show what is stored. Login and workstation are read back from the first two
 * columns of a row, so the column order in the constructor, zeilen_laden and eintrag_loeschen has
 * to agree.
 */
#include "core/Benutzersperren.h"

#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Texte.h"

#include <QTreeWidget>

namespace velkaro {
namespace {
constexpr int Breite = 9620, Hoehe = 5400;
} // namespace

Benutzersperren::Benutzersperren(QWidget* eltern)
    : Eintragsliste(eltern, "Benutzersperren", QStringLiteral("angemeldete Benutzer"), QStringLiteral("Login löschen")) {
  Form_initialisieren(this, Breite, Hoehe);
  Berichtsliste_einrichten(
      ListView1, {{"Benutzer", 230}, {"Arbeitsplatz", 230}, {"Berechtigung", 100}, {"Datum", 120}, {"Uhrzeit", 150}},
      Breite);
}

int Benutzersperren::zeilen_laden() {
  const auto eintraege = Anmeldungen_lesen();
  for (const auto& a : eintraege) {
    // Passing ListView1 as parent appends the row and gives the tree its ownership.
    auto* e = new QTreeWidgetItem(ListView1, {a.benutzer, a.arbeitsplatz, a.berechtigung, a.datum, a.uhrzeit});
    e->setData(0, BildRolle, 1);
    e->setIcon(0, ImageList1);
  }
  return static_cast<int>(eintraege.size());
}

void Benutzersperren::eintrag_loeschen(QTreeWidgetItem* zeile) {
  if (Meldung(QStringLiteral("Vor dem Löschen der Benutzersperre muss Velkaro an dem betreffenden "
                             "Arbeitsplatz beendet werden. Bei Löschung einer aktuellen Anmeldung "
                             "kann es zu Datenkonflikten oder auch zu Datenverlusten kommen.\n\n"
                             "Möchten Sie trotzdem die markiert Anmeldung löschen?"),
              Frage + JaNein) != AntwortJa)
    return;
  const QString login = zeile->text(0), platz = zeile->text(1);
  // Both parts must match, without regard to case: the same login at another workstation may be
  // deleted.
  if (login.toUpper() == G.Benutzername.toUpper() && platz.toUpper() == Rechnername().toUpper()) {
    Meldung(QStringLiteral("Die eigene Anmeldung kann nicht gelöscht werden. Aktion abgebrochen."), Kritisch);
    return;
  }
  // With anmelden false the call signs the given login off at the given workstation.
  bool anmelden = false, ok = false;
  Anmeldung_verwalten(anmelden, login, 0, ok, platz);
  liste_laden();
}

void Benutzersperren::alle_loeschen() {
  if (Meldung(QStringLiteral("Vor dem Löschen aller Benutzeranmeldungen muss Velkaro an allen "
                             "Arbeitsplätzen beendet werden. Bei Löschung von bestehenden "
                             "Anmeldungen kann es zu Datenkonflikten oder auch zu Datenverlust "
                             "kommen.\n\nMöchten Sie trotzdem alle bestehende Anmeldungen löschen?"),
              Frage + JaNein) != AntwortJa)
    return;
  Anmeldungen_alle_loeschen();
  bool anmelden = true, ok = false;
  // The running session's own entry went with the others. It is registered before liste_laden, so
  // that the reloaded list already contains it.
  Anmeldung_verwalten(anmelden, G.Benutzername, G.Benutzernummer, ok, {});
  liste_laden();
}

} // namespace velkaro
