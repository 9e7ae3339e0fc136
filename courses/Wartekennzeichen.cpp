#include "courses/Wartekennzeichen.h"

#include "core/Datenbank.h"
#include "core/Felder.h"
#include "courses/Teilnahmen.h"

#include <array>

namespace velkaro {
namespace tn = db::teilnehmer;

namespace {
struct Slot {
  const char* feld;
  const char* text;
};
constexpr std::array<Slot, 3> Slots{{{tn::tln_warte1, tn::tln_warte1_text},
                                     {tn::tln_warte2, tn::tln_warte2_text},
                                     {tn::tln_warte3, tn::tln_warte3_text}}};

// The first slot of the row that holds the group, or nullptr.
const Slot* slot_der_gruppe(const Abfrage& zeile, int64_t art_id) {
  for (const Slot& s : Slots)
    if (zeile.zahl(s.feld) == art_id) return &s;
  return nullptr;
}
} // namespace

Wartebegruendung Wartebegruendung_lesen(int64_t art_id, int64_t tln_id) {
  Wartebegruendung w;
  Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [teilnehmer] where [tln_id] = ?;"), {tln_id});
  if (!q.naechste()) return w;
  w.teilnehmer = Teilnehmername(q);
  if (!q.istNull(tn::tln_plz)) w.plz_ort = q.text(tn::tln_plz) + u' ';
  w.plz_ort += q.text(tn::tln_ort);
  if (const Slot* s = slot_der_gruppe(q, art_id)) w.erlaeuterung = q.text(s->text);
  return w;
}

bool Wartekennzeichen_loeschen(int64_t tln_id, int64_t art_id) {
  Datenbank& db = Hauptdatenbank();
  Transaktion t(db);
  const Slot* s = nullptr;
  {
    Abfrage q(db, QStringLiteral("select * from [teilnehmer] where [tln_id] = ?;"), {tln_id});
    if (!q.naechste()) return false;
    s = slot_der_gruppe(q, art_id);
  }
  if (!s) return false;
  // Field names come from the schema's list above, never from input.
  db.ausfuehren(QStringLiteral("update [teilnehmer] set [%1] = 0, [%2] = '' where [tln_id] = ?;")
                    .arg(QString::fromUtf8(s->feld), QString::fromUtf8(s->text)),
                {tln_id});
  t.bestaetigen();
  return true;
}

} // namespace velkaro
