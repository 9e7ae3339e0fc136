#pragma once
#include "core/Sperrensatz.h"
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace velkaro {

// One registered template (table vorlagen).
struct Vorlage {
  int64_t id = 0;
  QString bezeichnung;
  QString beschreibung;
  QString dateiname;  // bare file name in the facility's template folder
  int kategorie = 0;  // Personenart 10, 20, 30
  int empfaenger = 0; // 10 participants, 20 lecturers
  QString groesse;
  QString datum;
};

// The templates of a category (0: all), by name.
std::vector<Vorlage> Vorlagen_laden(int kategorie);
std::optional<Vorlage> Vorlage_laden(int64_t id);

// A template file name stays a bare name in the template folder: not empty, no
// path separators or drive colons, no control characters, not "." or "..".
bool Vorlagendateiname_pruefen(const QString& name);
// The full path of a template's file; throws Fehler for a name that would leave the
// template folder.
QString Vorlagendatei(const Vorlage& vorlage);
// Whether the file is a Word document (.docx) or a plain text (.txt, e-mail bodies).
bool Ist_Worddokument(const QString& dateiname);

// The lock of a template (area "Vorlagen", record vorl_id; 0 for a new one) for the
// time of one change. A refusal has been shown when erhalten() is false.
class Vorlagensperre {
public:
  explicit Vorlagensperre(int64_t vorlage);
  bool erhalten() const { return erhalten_; }

private:
  Sperrensatz sperren_;
  bool erhalten_ = false;
};

// The changes of the register; the caller holds the template's lock. Each asks what
// it must ask through the message seam and returns false (0) when it did not happen,
// having said why. Throws Fehler on file and database errors.
//
// Copies the file into the template folder and registers it.
int64_t Vorlage_hinzufuegen(const QString& quelle, const QString& bezeichnung, const QString& beschreibung,
                            int kategorie, int empfaenger);
bool Vorlage_aendern(int64_t id, const QString& bezeichnung, const QString& beschreibung);
// Gives a template a new file (when its own is gone), copied into the template folder.
bool Vorlage_Datei_zuordnen(int64_t id, const QString& quelle);
// Removes the registration, and the file when no other template uses it.
bool Vorlage_entfernen(int64_t id);

} // namespace velkaro
