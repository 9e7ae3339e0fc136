/*
 * Carries out one output command from the checks to the closing message. The order is check,
 * question, export file, run, then message or preview, and each step can end the command before
 * the next begins. The preview runs the list as a print job while its pages are recorded, and
 * shows them afterwards.
 */
#include "lists/Listenausgabe.h"

#include "core/Fehler.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "output/Anzeige.h"

namespace velkaro {

namespace {

// A question function that returns an empty text counts as consent, so a caller can decide at run
// time whether to ask.
bool gefragt(const std::function<QString()>& frage) {
  if (!frage) return true;
  const QString text = frage();
  return text.isEmpty() || Meldung(text, Frage + JaNein) == AntwortJa;
}

Listenergebnis befehlen(int ziel, const Listenauftrag& a) {
  G.Seitenzaehler = 0;
  if (a.pruefen && !a.pruefen()) return Listenergebnis::Abgebrochen;
  if (!a.lauf) return Listenergebnis::Abgebrochen;
  QString pfad;
  if (ziel == Ziel_Drucker && !gefragt(a.druckfrage)) return Listenergebnis::Abgebrochen;
  if (ziel == Ziel_Export) {
    if (!gefragt(a.exportfrage)) return Listenergebnis::Abgebrochen;
    pfad = a.exportname ? a.exportname() : QString();
    int status = 0;
    {
      Sanduhr sanduhr;
      Exportdatei_vorbereiten(pfad, status);
    }
    // Declined, or not possible (told then): no list and no further word.
    if (status != 0) return Listenergebnis::Abgebrochen;
  }
  // Reset again so that the run starts from zero whatever the callbacks above did to the counter.
  G.Seitenzaehler = 0;
  Listenergebnis ergebnis;
  {
    // The block ends both the Sanduhr and the Vorschauaufnahme before a message or the preview
    // window opens.
    Sanduhr sanduhr;
    if (ziel == Ziel_Anzeige) {
      // The preview shows the pages as the printer would print them.
      Vorschauaufnahme aufnahme;
      ergebnis = a.lauf(Ziel_Drucker, pfad);
    } else {
      ergebnis = a.lauf(ziel, pfad);
    }
  }
  if (ergebnis != Listenergebnis::Ausgegeben) return ergebnis;
  if (ziel == Ziel_Drucker) {
    Meldung(a.druckmeldung, Information);
  } else if (ziel == Ziel_Anzeige) {
    G.Anzeige_Auswertung = 0;
    if (a.vor_anzeige) a.vor_anzeige();
    Anzeige_zeigen(a.eltern);
    if (a.nach_anzeige) a.nach_anzeige();
  } else {
    Meldung(a.exportmeldung ? a.exportmeldung(pfad) : a.exportvorsatz + Exportmeldung(pfad, 0), Information);
  }
  return ergebnis;
}

} // namespace

// Catches Fehler alone; other exceptions pass on to the caller.
Listenergebnis Liste_befehlen(int ziel, const Listenauftrag& auftrag) {
  try {
    return befehlen(ziel, auftrag);
  } catch (const Fehler& f) {
    Meldung(f.meldung(), Kritisch);
    return Listenergebnis::Abgebrochen;
  }
}

} // namespace velkaro
