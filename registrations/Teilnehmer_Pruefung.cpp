/*
 * Looks for the participant a registration belongs to and tells whether the data of both agree.
 * The registration is read first, its name and birth date then select the participant, and the
 * helpers compare the two records field by field. They work on optional values because an empty
 * database field and an empty text are treated differently in several comparisons.
 */
#include "registrations/Teilnehmer_Pruefung.h"

#include "core/Datenbank.h"
#include "core/Datum.h"
#include "core/Texte.h"
#include "registrations/Anmeldedaten.h"

#include <optional>

namespace velkaro {
namespace {

// A field's value; nullopt when it holds nothing at all (an empty text is a value).
std::optional<QString> wert(const Abfrage& q, const char* feld) {
  if (q.istNull(feld)) return std::nullopt;
  return q.text(feld);
}

// A field that is null on either side counts as no difference; an empty text against a filled one
// does count.
bool verschieden(const std::optional<QString>& a, const std::optional<QString>& b) { return a && b && *a != *b; }
bool verschieden_gross(const std::optional<QString>& a, const std::optional<QString>& b) {
  return a && b && a->toUpper() != b->toUpper();
}

// A phone number: cleaned numbers differ; a number on one side only counts unless it
// is empty (for the mobile number: unless it is only blanks).
bool Telefon_verschieden(const std::optional<QString>& a, const std::optional<QString>& b, bool trimmen) {
  if (a && b) return Telefon_bereinigen(*a) != Telefon_bereinigen(*b);
  const std::optional<QString>& einer = a ? a : b;
  if (!einer) return false;
  return !(trimmen ? einer->trimmed() : *einer).isEmpty();
}

// Blanks and case are ignored when both sides have a value. With only one side present, any text
// that is not empty is a difference.
bool IBAN_verschieden(const std::optional<QString>& a, const std::optional<QString>& b) {
  auto kompakt = [](QString t) { return t.remove(u' ').toUpper(); };
  if (a && b) return kompakt(*a) != kompakt(*b);
  const std::optional<QString>& einer = a ? a : b;
  return einer && !einer->isEmpty();
}

// Accepts the participant's street as stored and with its ending shortened or written out: for
// "Hauptstr. 5" the registration may also say "Hauptstrasse 5", and the reverse. A registration
// without a street is no difference, while a participant without one is compared as empty text.
bool Strasse_verschieden(const std::optional<QString>& teilnehmer, const std::optional<QString>& anmeldung) {
  if (!anmeldung) return false;
  const QString t = teilnehmer.value_or(QString());
  QString kurz = t, lang = t;
  kurz.replace(QStringLiteral("strasse"), QStringLiteral("str."));
  lang.replace(QStringLiteral("str."), QStringLiteral("strasse"));
  return *anmeldung != t && *anmeldung != kurz && *anmeldung != lang;
}

} // namespace

// Returns true when a participant was found, even if the data differ; the differences are told by
// Daten_identisch alone. On false the result lines are empty, but Pruef_Teilnehmer_ID and
// Daten_identisch keep the caller's values.
bool Teilnehmer_Pruefung(int64_t Anmeldung_ID, Pruefergebnis_Zeilen& Pruefergebnis, int64_t& Pruef_Teilnehmer_ID,
                         bool& Daten_identisch) {
  Pruefergebnis.fill(QString());
  Abfrage a(Anmeldedatenbank(), QStringLiteral("select * from [Anmeldungen] where [ID] = ?;"),
            {Wert(static_cast<long long>(Anmeldung_ID))});
  if (!a.naechste()) return false;
  if (a.istNull("Geburtstag") || a.istNull("Vorname") || a.istNull("Nachname")) return false;
  // Serves twice: turned into a number for the search, and as text for the comparison with the
  // participant's birth date.
  const QString geburtstag = Datum_zeigen(a.text("Geburtstag"));
  // The names are bound values; the collation ignores their case.
  Abfrage t(Hauptdatenbank(),
            QStringLiteral("select * from [teilnehmer] where [tln_name] = ? and [tln_vorname] = ? "
                           "and [tln_geburtsdatum_def] = ? and coalesce([Tln_geloescht], 0) = 0 "
                           "order by [tln_id];"),
            {a.text("Nachname"), a.text("Vorname"), Wert(static_cast<long long>(Datum_in_Zahl(geburtstag)))});
  // With several matches the one with the lowest tln_id is taken, and only this one is compared.
  if (!t.naechste()) return false;

  Pruef_Teilnehmer_ID = t.zahl("tln_id");
  Pruefergebnis[1] = QString::number(Pruef_Teilnehmer_ID);
  const char* zeilen[] = {"tln_vorname", "tln_name", "tln_strasse", "tln_ort", "tln_geburtsdatum"};
  for (int i = 0; i < 5; ++i) Pruefergebnis[2 + i] = t.text(zeilen[i]);
  Pruefergebnis[7] = t.text("TLn_IBAN").remove(u' ');

  const auto name = [&](const char* f) { return wert(t, f); };
  const auto anm = [&](const char* f) { return wert(a, f); };
  const std::optional<QString> tn_name = anm("TeilnehmerNachname"), tn_vorname = anm("TeilnehmerVorname"),
                               bem2 = name("tln_bemerkung2");
  const std::optional<QString> geb = name("tln_geburtsdatum");
  // The names are compared again although the search matched them: the search ignores case, this
  // comparison does not, so "MEIER" finds "Meier" but counts as a difference.
  const bool unterschiede[] = {
      verschieden(name("tln_name"), anm("Nachname")),
      verschieden(name("tln_vorname"), anm("Vorname")),
      verschieden(name("tln_anrede"), anm("Anrede")),
      Strasse_verschieden(name("tln_strasse"), anm("Strasse")),
      verschieden(name("tln_plz"), anm("PLZ")),
      verschieden(name("tln_ort"), anm("Ort")),
      geb.has_value() && *geb != geburtstag,
      Telefon_verschieden(name("tln_telefon"), anm("Telpriv"), false),
      Telefon_verschieden(name("tln_mobil"), anm("Telmobil"), true),
      verschieden_gross(name("tln_email"), anm("eMail")),
      verschieden(name("Tln_BIC"), anm("BIC")),
      IBAN_verschieden(name("TLn_IBAN"), anm("IBAN")),
      verschieden_gross(name("tln_kontoinhaber"), anm("Kontoinhaber")),
      tn_name && tn_vorname && bem2 && *bem2 != *tn_name + u' ' + *tn_vorname,
  };
  Daten_identisch = true;
  for (bool u : unterschiede)
    if (u) Daten_identisch = false;
  if (t.naechste()) Pruefergebnis[7] = Weitere_Personen;
  return true;
}

} // namespace velkaro
