/*
 * Turns the ids handed over by a form into recipients whose merge fields are filled from the
 * database. Empfaenger_bestimmen leads the way: unless the person selection has already written
 * the recipients file, handuebergabe_schreiben derives the ids from G.Vorlagenuebergabe and writes
 * it, and the ids are then read back, so both origins share one path. teilnehmer, dozent and kurs
 * each load one record, and general and course values are added to it. Seriendruckfelder_angeboten
 * names the fields without touching the database, so its tables must be kept in step with the
 * setzen calls. The globals in G have to be set beforehand.
 */
#include "templates/Seriendruckdaten.h"

#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Felder.h"
#include "core/Global.h"
#include "core/Stammdaten.h"
#include "core/Texte.h"
#include "templates/Empfaengerdatei.h"

#include <optional>

namespace velkaro {
namespace {

namespace tl = db::teilnehmer;
namespace dz = db::dozent;
namespace ku = db::kurse;

// stamm.dat lines and their merge names.
constexpr std::pair<int, const char*> Stammfelder[] = {
    {Stammzeile::Name1, "stm_name1"},
    {Stammzeile::Name2, "stm_name2"},
    {Stammzeile::Strasse, "stm_strasse"},
    {Stammzeile::PLZ, "stm_plz"},
    {Stammzeile::Ort, "stm_ort"},
    {Stammzeile::Telefon, "stm_telefon"},
    {Stammzeile::Telefax, "stm_telefax"},
    {Stammzeile::Ansprechpartner, "stm_name_person"},
    {Stammzeile::Bank, "stm_bank"},
    {Stammzeile::BLZ, "stm_bankleitzahl"},
    {Stammzeile::Kontonummer, "stm_kontonummer"},
    {Stammzeile::Kontoinhaber, "stm_kontoinhaber"},
    {Stammzeile::Email, "stm_email"},
    {Stammzeile::IBAN, "stm_IBAN"},
    {Stammzeile::BIC, "stm_BIC"},
    {Stammzeile::Glaeubiger_ID, "stm_Glaeubiger_ID"},
};
// Names without prefix: personenwerte sets the same eleven behind "tln_" or "doz_". A name added
// here needs a setzen there, or it is offered but stays unfilled.
constexpr const char* Personenfelder[] = {
    "anrede", "anrede_anschrift", "briefanrede", "name", "vorname", "strasse", "plz",
    "ort",    "telefon",          "mobil",       "email"};
constexpr const char* Teilnehmerfelder[] = {"tln_geburtsdatum", "tln_zahlungsart", "tln_saldo"};
// kur_gebuehr does not come from kurs() like the others: Empfaenger_bestimmen picks it for each
// participant from the internal and the external fee.
constexpr const char* Kursfelder[] = {"kur_nummer",           "kur_bezeichnung",    "kur_beginndatum",
                                      "kur_endedatum",        "kur_startuhrzeit",   "kur_endeuhrzeit",
                                      "kur_anzahl_sitzungen", "kur_ort1",           "kur_ort2",
                                      "kur_gebuehr",          "kur_gebuehr_intern", "kur_gebuehr_extern"};

QString n(const char* s) { return QString::fromUtf8(s); }

// Same values for everyone, yet set for each recipient, because each one carries a complete set of
// its own.
void allgemeine_werte(Feldwerte& w) {
  w.setzen(QStringLiteral("Datum"), G.Tagesdatum);
  for (const auto& [zeile, name] : Stammfelder) w.setzen(n(name), G.Stammdatenwerte[zeile]);
  w.setzen(QStringLiteral("stm_anrede_person"), Anrede_bilden(G.Stammdatenwerte[Stammzeile::Anrede_Ansprechpartner], 0));
  w.setzen(QStringLiteral("stm_personenanrede_person"),
           Briefanrede(G.Stammdatenwerte[Stammzeile::Anrede_Ansprechpartner]));
}

// The greeting line: the person's own with its <Vorname>/<Nachname> placeholders
// filled, else built from the salutation word and the name.
QString briefanrede(const QString& eigene, const QString& anrede, const QString& name, const QString& vorname) {
  // The placeholder brackets come from the globals; an empty entry falls back to < or >, each side
  // on its own.
  const QString& auf = G.Platzhalterklammern[1].isEmpty() ? QStringLiteral("<") : G.Platzhalterklammern[1];
  const QString& zu = G.Platzhalterklammern[2].isEmpty() ? QStringLiteral(">") : G.Platzhalterklammern[2];
  // A greeting made of blanks counts as none and falls through to the built one.
  if (!eigene.trimmed().isEmpty()) {
    QString t = eigene;
    // Case is ignored: "Liebe <vorname>" with the first name Anna becomes "Liebe Anna".
    t.replace(auf + QStringLiteral("Vorname") + zu, vorname, Qt::CaseInsensitive);
    t.replace(auf + QStringLiteral("Nachname") + zu, name, Qt::CaseInsensitive);
    // A second spelling of <Nachname>. The brackets belong to the searched text, so the two cannot
    // hit each other.
    t.replace(auf + QStringLiteral("Name") + zu, name, Qt::CaseInsensitive);
    return t;
  }
  const QString gruss = Briefanrede(anrede);
  // Without a salutation form there is nothing to put before a name, so the greeting stands alone,
  // or the general one when that is empty too.
  if (Anrede_bilden(anrede, 0).isEmpty())
    return gruss.isEmpty() ? QStringLiteral("Sehr geehrte Damen und Herren") : gruss;
  return gruss + u' ' + name;
}

// Reads the current row of q, so the caller must have called naechste() successfully. The ten
// column names share one type, so the compiler does not notice two of them swapped.
void personenwerte(Feldwerte& w, const QString& praefix, Abfrage& q, const char* anrede, const char* eigene,
                   const char* name, const char* vorname, const char* strasse, const char* plz, const char* ort,
                   const char* telefon, const char* mobil, const char* email) {
  const QString wort = q.text(anrede);
  w.setzen(praefix + QStringLiteral("anrede"), Anrede_bilden(wort, 0));
  w.setzen(praefix + QStringLiteral("anrede_anschrift"), Anrede_bilden(wort, 1));
  w.setzen(praefix + QStringLiteral("briefanrede"), briefanrede(q.text(eigene), wort, q.text(name), q.text(vorname)));
  w.setzen(praefix + QStringLiteral("name"), q.text(name));
  w.setzen(praefix + QStringLiteral("vorname"), q.text(vorname));
  w.setzen(praefix + QStringLiteral("strasse"), q.text(strasse));
  w.setzen(praefix + QStringLiteral("plz"), q.text(plz));
  w.setzen(praefix + QStringLiteral("ort"), q.text(ort));
  w.setzen(praefix + QStringLiteral("telefon"), q.text(telefon));
  w.setzen(praefix + QStringLiteral("mobil"), q.text(mobil));
  w.setzen(praefix + QStringLiteral("email"), q.text(email));
}

// intern is no merge field; it travels beside the recipient so that the course fee can be chosen
// later.
struct Teilnehmerdaten {
  Empfaenger e;
  bool intern = false;
};

// Yields nothing for an unknown id and also for a participant marked as deleted, which can happen
// after the recipients file was written.
std::optional<Teilnehmerdaten> teilnehmer(int64_t id) {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [teilnehmer] where [tln_id] = ? and [Tln_geloescht] = 0;"),
            {id});
  if (!q.naechste()) return std::nullopt;
  Teilnehmerdaten t;
  t.e.art = 10;
  t.e.id = id;
  t.e.name = q.text(tl::tln_name) + QStringLiteral(", ") + q.text(tl::tln_vorname);
  // Trimmed here for sending, so an address of blanks counts as empty; the merge field tln_email
  // keeps the text as stored.
  t.e.email = q.text(tl::tln_email).trimmed();
  t.intern = q.ja(tl::tln_intern_extern);
  personenwerte(t.e.werte, QStringLiteral("tln_"), q, tl::tln_anrede, tl::tln_briefanrede, tl::tln_name, tl::tln_vorname,
                tl::tln_strasse, tl::tln_plz, tl::tln_ort, tl::tln_telefon, tl::tln_mobil, tl::tln_email);
  t.e.werte.setzen(QStringLiteral("tln_geburtsdatum"), q.text(tl::tln_geburtsdatum));
  t.e.werte.setzen(QStringLiteral("tln_zahlungsart"), Zahlungsart_Text(static_cast<int>(q.zahl(tl::tln_zahlungsart))));
  t.e.werte.setzen(QStringLiteral("tln_saldo"), Betrag_aus_Cent(q.zahl(tl::tln_saldo)));
  return t;
}

// Serves lecturers as recipients and also the lecturer of a course, of whom only the merge values
// are used.
std::optional<Empfaenger> dozent(int64_t id) {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [dozent] where [doz_id] = ?;"), {id});
  if (!q.naechste()) return std::nullopt;
  Empfaenger e;
  e.art = 20;
  e.id = id;
  e.name = q.text(dz::doz_name) + QStringLiteral(", ") + q.text(dz::doz_vorname);
  e.email = q.text(dz::doz_email).trimmed();
  personenwerte(e.werte, QStringLiteral("doz_"), q, dz::doz_anrede, dz::doz_briefanrede, dz::doz_name, dz::doz_vorname,
                dz::doz_strasse, dz::doz_plz, dz::doz_ort, dz::doz_telefon, dz::doz_mobil, dz::doz_email);
  return e;
}

// The fees are kept as cents beside their text form, because the choice between them falls per
// participant. dozent is an id; 0 or less means the course has none.
struct Kursdaten {
  Feldwerte werte;
  int64_t gebuehr_intern = 0, gebuehr_extern = 0;
  int64_t dozent = 0;
};

std::optional<Kursdaten> kurs(int64_t id) {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [kurse] where [kur_id] = ?;"), {id});
  if (!q.naechste()) return std::nullopt;
  Kursdaten k;
  // The column name doubles as the merge name, so these constants must read exactly like the
  // entries in Kursfelder.
  for (const char* f : {ku::kur_nummer, ku::kur_bezeichnung, ku::kur_beginndatum, ku::kur_endedatum,
                        ku::kur_startuhrzeit, ku::kur_endeuhrzeit, ku::kur_ort1, ku::kur_ort2})
    k.werte.setzen(n(f), q.text(f));
  k.werte.setzen(QStringLiteral("kur_anzahl_sitzungen"), QString::number(q.zahl(ku::kur_anzahl_sitzungen)));
  k.gebuehr_intern = q.zahl(ku::kur_gebuehr_intern);
  k.gebuehr_extern = q.zahl(ku::kur_gebuehr_extern);
  k.werte.setzen(QStringLiteral("kur_gebuehr_intern"), Betrag_aus_Cent(k.gebuehr_intern));
  k.werte.setzen(QStringLiteral("kur_gebuehr_extern"), Betrag_aus_Cent(k.gebuehr_extern));
  k.dozent = q.zahl(ku::kur_dozent_id);
  return k;
}

void uebernehmen(Feldwerte& ziel, const Feldwerte& quelle) {
  // finden can be dereferenced unchecked because each name comes from the same quelle.
  for (const QString& name : quelle.namen()) ziel.setzen(name, *quelle.finden(name));
}

// The ids the opener handed over, written into the recipients file when they did not
// come in one: (person kind of the file, mode 2 id or the course's participants).
void handuebergabe_schreiben(int empfaengerart) {
  const auto& u = G.Vorlagenuebergabe;
  const int art = empfaengerart == Personenart::Dozenten ? Empfaengerart::Dozenten : Empfaengerart::Teilnehmer;
  std::vector<Empfaengereintrag> liste;
  int64_t einzel = 0;
  // Mode 2 writes the single id in einzel; only the whole-course branch switches to 1, which
  // writes every entry of liste.
  int modus = 2;
  if (empfaengerart == Personenart::Dozenten) {
    einzel = u[2];
    // A course opened without a chosen lecturer falls back to the one stored with it: {31, 0, 0,
    // 57} looks up course 57 and takes its lecturer's id.
    if (einzel <= 0 && G.Aufrufmodus_Vorlagen == Personenart::Kurse && u[3] > 0)
      if (auto k = kurs(u[3])) einzel = k->dozent;
  } else if (G.Aufrufmodus_Vorlagen == Personenart::Kurse && u[0] == Vorlagenherkunft::Kurs) {
    // Sorted by name, so the letters come out alphabetically. A course without participants is no
    // error here: the file then holds only its two head lines and the caller receives an empty
    // list.
    modus = 1;
    Abfrage q(Hauptdatenbank(),
              QStringLiteral("select [tna_teilnehmer_id] from [teilnahmen] inner join [teilnehmer] on [tln_id] = "
                             "[tna_teilnehmer_id] where [tna_kurs_id] = ? and [Tln_geloescht] = 0 order by [tln_name], "
                             "[tln_vorname], [tln_id];"),
              {u[3]});
    while (q.naechste()) liste.push_back({QString::number(q.zahl(0)), true});
  } else einzel = u[1];
  // With an id of 0 Empfaengerdatei_schreiben would fall back to the empty list and write a file
  // without recipients, so the run stops before that.
  if (modus == 2 && einzel <= 0)
    throw Fehler(QStringLiteral("Für diese Vorlage ist kein Empfänger übergeben worden. Aktion abgebrochen."));
  int fehler = 0;
  Empfaengerdatei_schreiben(art, liste, fehler, modus, einzel);
  if (fehler) throw Fehler(QStringLiteral("Die Empfänger konnten nicht bestimmt werden. Aktion abgebrochen."));
}

} // namespace

QStringList Seriendruckfelder_angeboten(int empfaengerart, bool mit_kurs) {
  QStringList r{QStringLiteral("Datum")};
  for (const auto& [_, name] : Stammfelder) r << n(name);
  r << QStringLiteral("stm_anrede_person") << QStringLiteral("stm_personenanrede_person");
  const QString praefix = empfaengerart == Personenart::Dozenten ? QStringLiteral("doz_") : QStringLiteral("tln_");
  for (const char* f : Personenfelder) r << praefix + n(f);
  if (empfaengerart != 20)
    for (const char* f : Teilnehmerfelder) r << n(f);
  if (mit_kurs) {
    for (const char* f : Kursfelder) r << n(f);
    // For lecturer templates the doz_ names are already in the list as the person's own; adding
    // them again would double them.
    if (empfaengerart != 20)
      for (const char* f : Personenfelder) r << QStringLiteral("doz_") + n(f);
  }
  return r;
}

std::vector<Empfaenger> Empfaenger_bestimmen(int kategorie, int empfaengerart, int& fehlend) {
  fehlend = 0;
  if (G.Empfaenger_vorgegeben != 1)
    throw Fehler(QStringLiteral("Es sind keine Empfänger übergeben worden. Bitte erstellen Sie Briefe aus den Formularen "
                                "der Teilnehmer, Dozenten und Kurse oder aus der Personenauswahl."));
  const int herkunft = static_cast<int>(G.Vorlagenuebergabe[0]);
  // The person selection wrote its file before the form opened; writing here would replace its
  // choice.
  if (herkunft != Vorlagenherkunft::Personenauswahl_Teilnehmer && herkunft != Vorlagenherkunft::Personenauswahl_Dozenten)
    handuebergabe_schreiben(empfaengerart);
  int art = 0;
  std::vector<int64_t> ids;
  if (!Empfaengerdatei_lesen(art, ids))
    throw Fehler(QStringLiteral("Die Datei der gewünschten Empfänger fehlt oder kann nicht gelesen werden. Aktion "
                                "abgebrochen."));
  // Course and lecturer are the same for the whole run, so they are loaded once before the loop.
  std::optional<Kursdaten> k;
  std::optional<Empfaenger> kursdozent;
  if (kategorie == Personenart::Kurse && G.Vorlagenuebergabe[3] > 0) {
    k = kurs(G.Vorlagenuebergabe[3]);
    // A lecturer chosen in the course form goes before the one stored with the course.
    const int64_t d = G.Vorlagenuebergabe[2] > 0 ? G.Vorlagenuebergabe[2] : (k ? k->dozent : 0);
    if (d > 0) kursdozent = dozent(d);
  }
  std::vector<Empfaenger> r;
  for (int64_t id : ids) {
    Empfaenger e;
    // The kind noted in the file decides which table the ids belong to, not the parameter
    // empfaengerart.
    if (art == Empfaengerart::Dozenten) {
      auto d = dozent(id);
      if (!d) {
        ++fehlend;
        continue;
      }
      e = std::move(*d);
    } else {
      auto t = teilnehmer(id);
      if (!t) {
        ++fehlend;
        continue;
      }
      e = std::move(t->e);
      // With fees of 4500 and 6000 cents an internal participant gets the text for 4500, an
      // external one that for 6000.
      if (k)
        e.werte.setzen(QStringLiteral("kur_gebuehr"),
                       Betrag_aus_Cent(t->intern ? k->gebuehr_intern : k->gebuehr_extern));
      if (kursdozent) uebernehmen(e.werte, kursdozent->werte);
    }
    allgemeine_werte(e.werte);
    // kurs() never sets kur_gebuehr, so the fee chosen above survives this copy.
    if (k) uebernehmen(e.werte, k->werte);
    r.push_back(std::move(e));
  }
  return r;
}

} // namespace velkaro
