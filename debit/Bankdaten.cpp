#include "debit/Bankdaten.h"

#include "core/Einrichtung.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Meldungen.h"
#include "debit/Bankverzeichnis.h"

#include <QDir>
#include <QFileInfo>
#include <ktoblzcheck.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

namespace velkaro {
namespace {

struct Zustand {
  bool bereit = false;
  std::optional<Bankverzeichnis> verzeichnis;
  int stoerung = Bank_Verzeichnis_fehlt; // result of the checks that need the directory
  QString datei;
  std::unique_ptr<AccountNumberCheck> kontopruefung;
};

Zustand& zustand() {
  static Zustand z;
  return z;
}

// IBAN lengths of the countries that issue IBANs (SWIFT IBAN registry).
struct Land {
  char code[3];
  int laenge;
};
constexpr Land IBAN_Laender[] = {
    {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16}, {"BG", 22}, {"BH", 22},
    {"BI", 27}, {"BR", 29}, {"BY", 28}, {"CH", 21}, {"CR", 22}, {"CY", 28}, {"CZ", 24}, {"DE", 22}, {"DJ", 27},
    {"DK", 18}, {"DO", 28}, {"EE", 20}, {"EG", 29}, {"ES", 24}, {"FI", 18}, {"FK", 18}, {"FO", 18}, {"FR", 27},
    {"GB", 22}, {"GE", 22}, {"GI", 23}, {"GL", 18}, {"GR", 27}, {"GT", 28}, {"HR", 21}, {"HU", 28}, {"IE", 22},
    {"IL", 23}, {"IQ", 23}, {"IS", 26}, {"IT", 27}, {"JO", 30}, {"KW", 30}, {"KZ", 20}, {"LB", 28}, {"LC", 32},
    {"LI", 21}, {"LT", 20}, {"LU", 20}, {"LV", 21}, {"LY", 25}, {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19},
    {"MN", 20}, {"MR", 27}, {"MT", 31}, {"MU", 30}, {"NI", 28}, {"NL", 18}, {"NO", 15}, {"OM", 23}, {"PK", 24},
    {"PL", 28}, {"PS", 29}, {"PT", 25}, {"QA", 29}, {"RO", 24}, {"RS", 22}, {"RU", 33}, {"SA", 24}, {"SC", 31},
    {"SD", 18}, {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27}, {"SO", 23}, {"ST", 25}, {"SV", 28}, {"TL", 23},
    {"TN", 24}, {"TR", 26}, {"UA", 29}, {"VA", 22}, {"VG", 24}, {"XK", 20}, {"YE", 30},
};

bool istZiffer(QChar c) { return c >= u'0' && c <= u'9'; }
bool istGrossbuchstabe(QChar c) { return c >= u'A' && c <= u'Z'; }
bool istAlnum(QChar c) { return istZiffer(c) || istGrossbuchstabe(c); }

bool alle(QStringView t, bool (*art)(QChar)) { return std::all_of(t.begin(), t.end(), art); }

// ISO 7064 mod 97-10 remainder; letters count as 10 to 35.
int rest97(QStringView t) {
  int rest = 0;
  for (QChar c : t) {
    if (istZiffer(c)) rest = (rest * 10 + (c.unicode() - u'0')) % 97;
    else rest = (rest * 100 + (c.unicode() - u'A' + 10)) % 97;
  }
  return rest;
}

QString ohneLeerzeichen(const QString& t) {
  QString r;
  r.reserve(t.size());
  for (QChar c : t)
    if (!c.isSpace()) r += c;
  return r;
}

QString ohneFuehrendeNullen(QString t) {
  qsizetype i = 0;
  while (i < t.size() && t.at(i) == u'0') ++i;
  return t.mid(i);
}

QString vorgabeDatei() {
  const QDir ordner(QString::fromStdString(AccountNumberCheck::bankdata_dir()));
  for (const char* muster : {"blz_*.txt", "bankdata_*.txt"}) {
    // The files carry their first day of validity in the name, so the last is the newest.
    const QStringList namen = ordner.entryList({QString::fromLatin1(muster)}, QDir::Files | QDir::Readable, QDir::Name);
    if (!namen.isEmpty()) return ordner.filePath(namen.last());
  }
  return {};
}

QString eingestellteDatei() {
  if (G.Programmordner.isEmpty()) return {};
  QString pfad =
      INI_lesen(QStringLiteral("Bankdaten"), QStringLiteral("Bankleitzahlendatei"), {}, Installationsdatei()).trimmed();
  if (pfad.isEmpty()) return {};
  return QDir::isRelativePath(pfad) ? QDir(G.Programmordner).filePath(pfad) : pfad;
}

const Bankverzeichnis* verzeichnis() {
  Bankdaten_bereitstellen();
  const auto& v = zustand().verzeichnis;
  return v ? &*v : nullptr;
}

// False only when the check digit of the account number is known to be wrong;
// methods that libktoblzcheck does not know leave the account number unchecked.
AccountNumberCheck::Result kontoPruefen(const Bankeintrag& bank, const QString& konto10) {
  if (bank.methode.isEmpty()) return AccountNumberCheck::UNKNOWN;
  return zustand().kontopruefung->check(bank.blz.toStdString(), konto10.toStdString(), bank.methode.toStdString());
}

QString bankBIC(const Bankverzeichnis& v, const Bankeintrag& bank) {
  if (!bank.bic.isEmpty()) return bank.bic;
  const QStringList alle = v.bics(bank.blz);
  return alle.isEmpty() ? QString() : alle.first();
}

bool blzGueltig(const QString& blz) { return blz.size() == 8 && alle(blz, istZiffer) && blz.at(0) != u'0'; }

} // namespace

bool Bankdaten_bereitstellen() {
  Zustand& z = zustand();
  if (z.bereit) return z.verzeichnis.has_value();
  z.bereit = true;
  z.kontopruefung = std::make_unique<AccountNumberCheck>();

  const QString eingestellt = eingestellteDatei();
  const QString pfad = eingestellt.isEmpty() ? vorgabeDatei() : eingestellt;
  const QString folge = QStringLiteral(
      "Bankleitzahlen, Kontonummern und BIC deutscher Banken können nicht geprüft werden; "
      "die Prüfung von IBAN und Gläubiger-ID bleibt möglich.");
  if (pfad.isEmpty()) {
    z.stoerung = Bank_Verzeichnis_fehlt;
    Meldung(QStringLiteral("Es wurde keine Bankleitzahlendatei gefunden.\n") + folge, Ausrufezeichen);
    return false;
  }
  if (!QFileInfo::exists(pfad)) {
    z.stoerung = Bank_Verzeichnis_fehlt;
    Meldung(QStringLiteral("Die Bankleitzahlendatei \"%1\" wurde nicht gefunden.\n").arg(pfad) + folge, Ausrufezeichen);
    return false;
  }
  QString fehler;
  z.verzeichnis = Bankverzeichnis::lesen(pfad, fehler);
  if (!z.verzeichnis) {
    z.stoerung = Bank_Initialisierungsfehler;
    Meldung(QStringLiteral("Die Bankleitzahlendatei \"%1\" kann nicht verwendet werden. %2\n").arg(pfad, fehler) + folge,
            Ausrufezeichen);
    return false;
  }
  z.datei = pfad;
  z.stoerung = Bank_OK;
  return true;
}

void Bankdaten_freigeben() { zustand() = Zustand{}; }

QString Bankverzeichnis_Datei() { return zustand().datei; }

QString Bankangabe_kompakt(const QString& text) { return ohneLeerzeichen(text).toUpper(); }

int IBAN_Laenge(const QString& land) {
  const auto it = std::find_if(std::begin(IBAN_Laender), std::end(IBAN_Laender),
                               [&](const Land& l) { return land == QLatin1String(l.code, 2); });
  return it == std::end(IBAN_Laender) ? 0 : it->laenge;
}

bool IBAN_Form_gueltig(const QString& iban) {
  if (iban.size() < 5) return false;
  if (!istGrossbuchstabe(iban.at(0)) || !istGrossbuchstabe(iban.at(1))) return false;
  if (!istZiffer(iban.at(2)) || !istZiffer(iban.at(3))) return false;
  if (iban.size() != IBAN_Laenge(iban.left(2))) return false;
  if (!alle(iban, istAlnum)) return false;
  return rest97(QString(iban.mid(4) + iban.left(4))) == 1;
}

bool BIC_Form_gueltig(const QString& bic) {
  if (bic.size() != 8 && bic.size() != 11) return false;
  return alle(QStringView(bic).left(6), istGrossbuchstabe) && alle(bic, istAlnum);
}

int IBAN_BIC_pruefen(const QString& iban, const QString& bic) {
  const Bankverzeichnis* v = verzeichnis();
  const QString i = Bankangabe_kompakt(iban);
  const QString b = BIC_elfstellig(Bankangabe_kompakt(bic));
  if (!IBAN_Form_gueltig(i)) return Bank_IBAN_ungueltig;
  if (!b.isEmpty() && !BIC_Form_gueltig(b)) return Bank_BIC_unbekannt;
  if (!i.startsWith(QStringLiteral("DE"))) return b.isEmpty() ? Bank_BIC_unbekannt : Bank_OK;

  if (!v) return zustand().stoerung;
  const Bankeintrag* bank = v->bank(i.mid(4, 8));
  if (!bank) return Bank_unbekannt;
  if (kontoPruefen(*bank, i.mid(12, 10)) == AccountNumberCheck::ERROR) return Bank_Kontonummer_falsch;
  const QStringList bics = v->bics(bank->blz);
  if (bics.isEmpty()) // the directory names no BIC for this bank: only its form counts
    return b.isEmpty() || b.mid(4, 2) == QStringLiteral("DE") ? Bank_OK : Bank_BIC_unbekannt;
  return bics.contains(b) ? Bank_OK : Bank_BIC_unbekannt;
}

int IBAN_berechnen(const QString& blz, const QString& kontonummer, QString& bic, QString& iban) {
  bic.clear();
  iban.clear();
  const Bankverzeichnis* v = verzeichnis();
  const QString b = ohneLeerzeichen(blz);
  if (!blzGueltig(b)) return Bank_BLZ_Format;
  const QString k = ohneFuehrendeNullen(ohneLeerzeichen(kontonummer));
  if (k.isEmpty() || !alle(k, istZiffer)) return Bank_Kontonummer_fehlerhaft;
  if (k.size() > 10) return Bank_Kontonummer_zu_lang;

  const QString konto10 = k.rightJustified(10, u'0');
  const QString bban = b + konto10;
  const int pruefzahl = 98 - rest97(QString(bban + QStringLiteral("DE00")));
  const QString berechnet = QStringLiteral("DE") + QString::number(pruefzahl).rightJustified(2, u'0') + bban;
  iban = berechnet;
  if (!v) return zustand().stoerung;

  const Bankeintrag* bank = v->bank(b);
  if (!bank) {
    iban.clear();
    return Bank_unbekannt;
  }
  const auto konto = kontoPruefen(*bank, konto10);
  if (konto == AccountNumberCheck::ERROR) {
    iban.clear();
    return Bank_Kontonummer_falsch;
  }
  bic = bankBIC(*v, *bank);
  // Banks with an IBAN rule of their own, banks about to be deleted, methods that
  // cannot be checked and a missing BIC leave the result to be confirmed.
  const bool eigeneRegel = !bank->iban_regel.isEmpty() && !bank->iban_regel.startsWith(QStringLiteral("0000"));
  if (eigeneRegel || bank->geloescht || konto != AccountNumberCheck::OK || bic.isEmpty()) return Bank_IBAN_pruefen;
  return Bank_OK;
}

int Bank_nachschlagen(const QString& blz, Bankauskunft& bank) {
  bank = {};
  const Bankverzeichnis* v = verzeichnis();
  const QString b = ohneLeerzeichen(blz);
  if (!blzGueltig(b)) return Bank_BLZ_Format;
  if (!v) return zustand().stoerung;
  const Bankeintrag* e = v->bank(b);
  if (!e) return Bank_unbekannt;
  bank.name = e->name;
  bank.plz = e->plz;
  bank.ort = e->ort;
  bank.bic = bankBIC(*v, *e);
  return Bank_OK;
}

int Glaeubiger_ID_pruefen(const QString& kennung) {
  const QString k = kennung.toUpper();
  // Country, two check digits, three characters of the creditor's business code
  // (not part of the check), then the national identifier of up to 28 characters.
  if (k.size() < 8 || k.size() > 35 || !alle(k, istAlnum)) return 0;
  if (!istGrossbuchstabe(k.at(0)) || !istGrossbuchstabe(k.at(1))) return 0;
  if (!istZiffer(k.at(2)) || !istZiffer(k.at(3))) return 0;
  const QString national = k.mid(7);
  // The Bundesbank issues 11 digits after the business code.
  if (k.startsWith(QStringLiteral("DE")) && (k.size() != 18 || !alle(national, istZiffer))) return 0;
  return rest97(QString(national + k.left(4))) == 1 ? 1 : 0;
}

} // namespace velkaro
