/*
 * Runs repair or compaction of the database from the menu: rights check, whole-database lock, the
 * caller's menu step, a yes/no question, the work itself and a report. The order matters, because
 * a refusal at either of the first two steps ends the run before the caller's menus are touched.
 * The work routines report through an error number, and a Fehler thrown while locking or working
 * ends up as a message box.
 */
#include "shell/Datenbankwerkzeuge.h"

#include "core/Formhilfen.h"
#include "core/Codes.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Sperrensatz.h"
#include "core/Wartung.h"

#include <QCursor>
#include <QGuiApplication>

namespace velkaro {
namespace {
// The backups are named as the work routines write them.
const QString Frage_Reparatur =
    QStringLiteral("Falls während des Programmlaufs unvorhersehbare Datenprobleme (z.B. Programmabstürze infolge "
                   "fehlgeschlagener Speicherversuche) auftreten, welche nicht durch einen Integritätstest behoben "
                   "werden können, kann dieser Programmteil durchgeführt werden.\n"
                   "Zur Sicherheit wird eine Kopie der Ursprungsdatei mit dem Name %1 im "
                   "Arbeitsverzeichnis erzeugt.\n\n"
                   "Vor Durchführung dieses Programmteils sollten Sie sicherstellen, daß keine anderen Benutzer die "
                   "Datenbank geöffnet haben.\n\n"
                   "Reperatur der Datenbank jetzt durchführen?")
        .arg(QString::fromLatin1(Sicherung_Reparatur));
// The backup's name comes from the same constant as in the question, so both texts point to the
// same file.
const QString Erfolg_Reparatur =
    QStringLiteral("Die Datenbank wurde erfolgreich repariert. Die unreparierte Datenbank finden Sie unter dem Namen "
                   "%1.")
        .arg(QString::fromLatin1(Sicherung_Reparatur));
const QString Frage_Komprimierung =
    QStringLiteral("Der Umfang und der notwendige Speicherplatz der Datenbank kann mit diesem Programmteil optimiert "
                   "werden.\n"
                   "Zur Sicherheit wird eine Kopie der Ursprungsdatei mit dem Name %1 im "
                   "Arbeitsverzeichnis erzeugt.\n\n"
                   "Vor Durchführung dieses Programmteils sollten Sie sicherstellen, daß keine anderen Benutzer die "
                   "Datenbank geöffnet haben.\n\n"
                   "Komprimierung der Datenbank jetzt durchführen?")
        .arg(QString::fromLatin1(Sicherung_Komprimierung));
const QString Erfolg_Komprimierung =
    QStringLiteral("Die Datenbank wurde erfolgreich komprimiert. Die unkomprimierte Datenbank finden Sie unter dem "
                   "Namen %1.")
        .arg(QString::fromLatin1(Sicherung_Komprimierung));
} // namespace

void MDBTools_ausfuehren(int index, const std::function<void()>& menue_inaktiv,
                         const std::function<void()>& form_aktivieren) {
  // The database menu's levels only, however the command was reached; no lock is taken.
  if (!Recht_pruefen(Datenbank_Ebene)) return;
  // Given back when this ends, however it ends; a failure to give it back is shown.
  Sperrensatz sperre;
  // Taking the lock has its own try, so a failure here returns before menue_inaktiv has run.
  try {
    if (!sperre.nehmen(0, Bereich::Datenbank)) return;
  } catch (const Fehler& f) {
    Meldung(f.meldung(), Kritisch);
    return;
  }
  try {
    // Both steps may be empty; calling an empty std::function would throw std::bad_function_call,
    // which the handler below does not take.
    if (menue_inaktiv) menue_inaktiv();
    if (index == 1 || index == 2) {
      const bool reparieren = index == 1;
      if (Meldung(reparieren ? Frage_Reparatur : Frage_Komprimierung, Frage + JaNein) == AntwortJa) {
        int fehler = 0;
        {
          // The inner block ends the life of warten before a result message opens.
          Sanduhr warten;
          // The routines get a local copy, so nothing they do to this argument reaches
          // G.Einrichtungsordner.
          QString ordner = G.Einrichtungsordner;
          if (reparieren) DB_reparieren(fehler, G.Datenbankpfad, G.Datenbankpasswort, ordner);
          else DB_komprimieren(fehler, G.Datenbankpfad, G.Datenbankpasswort, ordner);
        }
        // The success texts depend on fehler still being 0 after the call.
        if (fehler == 0 && !reparieren) Meldung(Erfolg_Komprimierung, Information);
        if (fehler == 0 && reparieren) {
          // What was rebuilt, and what could not be read: then a backup is still needed.
          const Wartungsbericht& bericht = Letzter_Wartungsbericht();
          // Anything listed as unreadable turns the box into a warning, even though the repair
          // itself returned 0.
          Meldung(Erfolg_Reparatur + QStringLiteral("\n\n") + Wartungsbericht_Text(bericht),
                  bericht.unlesbar.isEmpty() ? Information : Ausrufezeichen);
        }
      }
      // Activation follows a declined question and a nonzero fehler as well as a success.
      if (form_aktivieren) form_aktivieren();
    }
  } catch (const Fehler& f) {
    Meldung(f.meldung(), Kritisch);
  }
}

} // namespace velkaro
