/*
 * Builds rows from default fields overlaid with the caller's and inserts them into the main
 * database. Each builder passes its defaults through mit and the result to einfuegen, which
 * returns the new key; nothing here checks field names.
 */
#include "core/tests/support/Testdaten.h"

#include "core/Datum.h"

#include <QByteArrayView>
#include <QStringList>

namespace velkaro::test {

// Names, question marks and values are gathered in one pass, so the nth value belongs to the nth
// column. Values are bound, never spliced into the text.
int64_t einfuegen(const char* tabelle, const Felder& felder) {
  QStringList namen, fragen;
  std::vector<Wert> werte;
  for (const auto& [name, wert] : felder) {
    namen << u'[' + QString::fromUtf8(name) + u']';
    fragen << QStringLiteral("?");
    werte.push_back(wert);
  }
  return Hauptdatenbank().einfuegen(QStringLiteral("insert into [%1] (%2) values (%3);")
                                        .arg(QString::fromUtf8(tabelle), namen.join(u", "), fragen.join(u", ")),
                                    werte);
}

// Names are compared by their characters, not by pointer. A field given twice ends with its last
// value.
Felder mit(Felder vorgaben, const Felder& felder) {
  for (const auto& f : felder) {
    bool ersetzt = false;
    for (auto& v : vorgaben)
      if (QByteArrayView(v.first) == QByteArrayView(f.first)) {
        v.second = f.second;
        ersetzt = true;
      }
    if (!ersetzt) vorgaben.push_back(f);
  }
  return vorgaben;
}

namespace {

const Wert* feld(const Felder& f, const char* name) {
  for (const auto& [n, w] : f)
    if (QByteArrayView(n) == QByteArrayView(name)) return &w;
  return nullptr;
}

} // namespace

int64_t Kurs_anlegen(const Felder& felder) {
  Felder f = mit({{"kur_nummer", "K-1"},
                  {"kur_bezeichnung", "Englisch für Anfänger"},
                  {"kur_beginndatum", "12.01.2026"},
                  {"kur_endedatum", "30.03.2026"}},
                 felder);
  for (const auto& [datum, def] :
       {std::pair{"kur_beginndatum", "kur_beginndatum_def"}, {"kur_endedatum", "kur_endedatum_def"}}) {
    // mit guarantees both date fields, so feld finds them here.
    const auto* text = std::get_if<QString>(&feld(f, datum)->wert());
    // A number the test gave itself wins. A date that is not text, such as Null, gets no number.
    // text points into f and is used up before push_back can move the elements.
    if (!feld(f, def) && text) f.push_back({def, Wert(Datum_in_Zahl(*text))});
  }
  return einfuegen("kurse", f);
}

int64_t Teilnehmer_anlegen(const Felder& felder) {
  return einfuegen("teilnehmer", mit({{"tln_name", "Meier"},
                                      {"tln_vorname", "Eva"},
                                      {"tln_intern_extern", 0},
                                      {"tln_saldo", 0},
                                      {"tln_plz", "50667"},
                                      {"tln_ort", "Köln"},
                                      {"tln_telefon", "0221 12345"}},
                                     felder));
}

int64_t Dozent_anlegen(const Felder& felder) {
  return einfuegen(
      "dozent",
      mit({{"doz_name", "Schmidt"}, {"doz_vorname", "Jan"}, {"doz_plz", "50667"}, {"doz_ort", "Köln"}}, felder));
}

// Only a tln above 0 is stored as a key; felder can still override either id.
int64_t Kursteilnahme_anlegen(int64_t kurs, int64_t tln, const Felder& felder) {
  return einfuegen(
      "teilnahmen",
      mit({{"tna_kurs_id", Wert(kurs)}, {"tna_teilnehmer_id", tln > 0 ? Wert(tln) : Wert()}, {"tna_korrekturbetrag", 0}},
          felder));
}

} // namespace velkaro::test
