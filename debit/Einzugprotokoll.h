#pragma once
#include "output/Ausgabe.h"

#include <QString>
#include <cstdint>

namespace velkaro {

// One debtor's row of the collection protocol, as the run hands it over.
struct Protokollzeile {
  int64_t tln_id = 0;
  QString vorname, name; // empty (not null) prints without " - " only when vorname_da is false
  bool vorname_da = true;
  bool name_da = true;
  QString kontoinhaber, iban, bic;
  int64_t cent = 0;
  bool abgelehnt = false; // the file refused the debit: "#" in front
};

// The printed collection protocol "DATA-Einzugprotokoll" of one direct-debit run:
// landscape, on the printer, one row per debtor in the order of the file.
class Einzugprotokoll {
public:
  // Sets the printer up; nothing is printed before the first row.
  Einzugprotokoll();
  void Zeile(const Protokollzeile& zeile);
  // The total block, with its own page test, and the end of the document.
  // False when the printer reported a failure (already shown).
  bool abschliessen(int64_t summe_cent, const QString& dateiname, bool fehlerhaft);
  // The participant column: the number padded to five digits (never cut), the names.
  static QString Teilnehmertext(const Protokollzeile& zeile);
  bool begonnen() const { return y_ != 0; }

private:
  void Seitenkopf();
  Seitenlayout layout_{};
  Spaltendefinition sd_;
  Spaltenueberschriften titel_;
  int y_ = 0;
};

// The transmittal note of a run's bank file: two copies ("Orginal", "Kopie") on one
// portrait print document. False when the printer reported a failure.
bool Begleitzettel_drucken(int anzahl, int64_t summe_cent, const QString& dateiname);

// "1.234,56": the note's sum with thousands grouping.
QString Betrag_mit_Gruppen(int64_t cent);

} // namespace velkaro
