/*
 * Carries the values of an online registration into a participant's record, either filling a new
 * one outright or asking the user about each difference. Both ways share the helpers for
 * salutation, remark and bank connection, so a registration yields the same values on either path.
 * Only the record passed in is changed; the comparison returns whether that happened, so the
 * caller can tell if there is something to save. A bank connection is taken as a whole and brings
 * a new mandate with it.
 */
#include "persons/Anmeldungsuebernahme.h"

#include "core/Codes.h"
#include "core/Meldungen.h"
#include "core/Texte.h"
#include "persons/Mandat.h"

#include <functional>

namespace velkaro {
namespace {

using namespace Uebergabeslot;

struct Anredeform {
  QString anrede, briefanrede;
};
// "Herr" and "Frau" by the first four letters of the registration's salutation.
std::optional<Anredeform> anredeform(const QString& anrede) {
  // Four letters also cover longer forms: "Herrn" and "herr Dr." both give "Herr". Anything else,
  // an empty text included, gives no result, and the callers then leave both salutation fields
  // alone.
  const QString kopf = anrede.left(4).toUpper();
  if (kopf == u"HERR") return Anredeform{QStringLiteral("Herr"), QStringLiteral("Sehr geehrter Herr")};
  if (kopf == u"FRAU") return Anredeform{QStringLiteral("Frau"), QStringLiteral("Sehr geehrte Frau")};
  return std::nullopt;
}

// Used for filling and for comparing alike, so an unchanged registration produces the same remark
// and raises no question.
QString bemerkung(const Anmeldungsdaten& a) {
  return QStringLiteral("Teilnehmer: ") + a[TlnVorname] + u' ' + a[TlnNachname];
}
bool mitTeilnehmername(const Anmeldungsdaten& a) { return !a[TlnVorname].isEmpty() || !a[TlnNachname].isEmpty(); }

bool fragen(const QString& text) { return Meldung(text, Frage | JaNein) == AntwortJa; }

// The bank connection of the registration with a new standing mandate.
void lastschrift(Teilnehmerwerte& w, const Anmeldungsdaten& a) {
  // The number part of the mandate is left to the callers, since a new participant starts at "1"
  // and an existing one continues from earlier mandates.
  w.bank = a[Bank];
  w.inhaber = a[Kontoinhaber];
  w.iban = a[IBAN];
  w.bic = a[BIC];
  w.mandat_datum = a[Anmeldedatum];
  w.zahlungsart = Zahlungsart::Lastschrift;
  // A new mandate starts with a first debit, whatever sequence the record held before.
  w.folge = Lastschriftfolge::Erstlastschrift;
  w.mandatsart = Mandatsart::Dauermandat;
}

// Tells whether two street names differ only in "str." against "strasse". The stored "Hauptstrasse
// 1" equals "Hauptstr. 1" from the registration, and the reverse holds too. Case matters and
// "straße" is not converted, so "Hauptstraße 1" against "Hauptstr. 1" counts as different.
bool strasseGleich(const QString& anmeldung, const QString& gespeichert) {
  if (anmeldung == gespeichert) return true;
  QString kurz = gespeichert, lang = gespeichert;
  kurz.replace(QStringLiteral("strasse"), QStringLiteral("str."));
  lang.replace(QStringLiteral("str."), QStringLiteral("strasse"));
  return anmeldung == kurz || anmeldung == lang;
}

} // namespace

// Copies without asking, so values already in these fields are overwritten, also by empty ones.
void Anmeldung_als_neuer_Teilnehmer(Teilnehmerwerte& w, const Anmeldungsdaten& a) {
  if (const auto form = anredeform(a[Anrede])) {
    w.anrede = form->anrede;
    w.briefanrede = form->briefanrede;
  }
  w.name = a[Nachname];
  w.vorname = a[Vorname];
  w.strasse = a[Strasse];
  w.plz = a[PLZ];
  w.ort = a[Ort];
  w.geburtsdatum = a[Geburtstag];
  if (mitTeilnehmername(a)) w.bemerkung1 = bemerkung(a);
  w.telefon = a[Telpriv];
  w.mobil = a[Telmobil];
  w.email = a[EMail];
  // The IBAN decides about the direct debit: without one, payment type, bank and mandate keep what
  // the record holds.
  if (!a[IBAN].isEmpty()) {
    lastschrift(w, a);
    w.mandat_rest = QStringLiteral("1");
  }
}

// Each Yes changes its field at once, and a No skips only that field, so the result can be a
// mixture of old and new values.
bool Anmeldung_abgleichen(Teilnehmerwerte& w, const Anmeldungsdaten& a) {
  bool geaendert = false;
  if (const auto form = anredeform(a[Anrede])) {
    if (w.anrede != form->anrede &&
        fragen(QStringLiteral("Soll die Anrede auf '%1' aktualisiert werden?").arg(form->anrede))) {
      w.anrede = form->anrede;
      geaendert = true;
    }
    // An empty letter salutation is not filled in or asked about. The question does not depend on
    // the answer given for the salutation above.
    if (!w.briefanrede.isEmpty() && w.briefanrede != form->briefanrede &&
        fragen(QStringLiteral("Soll die Briefanrede auf '%1' aktualisiert werden?").arg(form->briefanrede))) {
      w.briefanrede = form->briefanrede;
      geaendert = true;
    }
  }

  // Describes one comparison: the member to change, the slot to read, the start of the question
  // and the rule for equality. A further field needs only another row.
  struct Abgleich {
    QString Teilnehmerwerte::*feld;
    int element;
    const char* frage;
    std::function<bool(const QString& neu, const QString& alt)> gleich;
  };
  const auto genau = [](const QString& n, const QString& a) { return n == a; };
  // Numbers are compared in cleaned form, so a different way of writing one raises no question. On
  // Yes the number is stored as the registration has it.
  const auto telefon = [](const QString& n, const QString& a) { return Telefon_bereinigen(n) == Telefon_bereinigen(a); };
  const Abgleich felder[] = {
      {&Teilnehmerwerte::name, Nachname, "Soll der Nachname auf '", genau},
      {&Teilnehmerwerte::vorname, Vorname, "Soll der Vorname auf '", genau},
      {&Teilnehmerwerte::strasse, Strasse, "Soll die Straße auf '", strasseGleich},
      {&Teilnehmerwerte::plz, PLZ, "Soll die PLZ auf '", genau},
      {&Teilnehmerwerte::ort, Ort, "Soll die Ort auf '", genau},
      {&Teilnehmerwerte::geburtsdatum, Geburtstag, "Soll das Geburtsdatum auf '", genau},
  };
  const auto abgleichen = [&](const Abgleich& f, const QString& neu) {
    QString& alt = w.*f.feld;
    if (f.gleich(neu, alt)) return;
    if (fragen(QString::fromUtf8(f.frage) + neu + QStringLiteral("' aktualisiert werden?"))) {
      alt = neu;
      geaendert = true;
    }
  };
  for (const Abgleich& f : felder) abgleichen(f, a[f.element]);
  if (mitTeilnehmername(a))
    abgleichen({&Teilnehmerwerte::bemerkung1, 0, "Soll die Bemerkung auf '", genau}, bemerkung(a));
  const Abgleich kontakt[] = {
      {&Teilnehmerwerte::telefon, Telpriv, "Soll die Telefonnummer priv. auf '", telefon},
      {&Teilnehmerwerte::mobil, Telmobil, "Soll die Telefonnummer mobil auf '", telefon},
      {&Teilnehmerwerte::email, EMail, "Soll die EMailadresse auf '",
       [](const QString& n, const QString& a) { return n.toUpper() == a.toUpper(); }},
  };
  for (const Abgleich& f : kontakt) abgleichen(f, a[f.element]);

  if (!a[IBAN].isEmpty() && a[IBAN] != w.iban &&
      fragen(QStringLiteral("Soll die Bankverbindung auf IBAN '") + a[IBAN] +
             QStringLiteral("' aktualisiert werden? Hierdurch wird automatisch ein neues "
                            "SEPA-Mandat angelegt."))) {
    lastschrift(w, a);
    // Account number and bank code belong to the old connection and would contradict the new IBAN.
    w.konto.clear();
    w.blz.clear();
    // The new number part is formed from the current one and that of the last mandate, if there
    // was one, within the length the participant's ID leaves.
    const QString vorheriger = w.letzte_mandat_nr.isEmpty() ? QString() : Mandatsrest(w.letzte_mandat_nr);
    w.mandat_rest = Mandatsrest_neu(w.mandat_rest, vorheriger, Mandatsrest_Hoechstlaenge(w.id));
    geaendert = true;
  }
  return geaendert;
}

} // namespace velkaro
