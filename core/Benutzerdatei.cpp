/*
 * Loads and rewrites the user table as fixed groups of encoded lines, one group per entry, and
 * hashes and checks the passwords in it. Benutzer_aendern is the path for changes: it locks the
 * file, reads it, lets the callback decide and writes through schreiben_gesperrt.
 * Benutzerkennwort_hash and Benutzerkennwort_passt bring the password to upper case first, while
 * Kennwort_hash and Kennwort_hash_passt take it as given.
 */
#include "core/Benutzerdatei.h"

#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Textdatei.h"
#include "core/Zahlwert.h"
#include "core/Zeilencodec.h"
#include "core/Zugang.h"

#include <QStringList>

#include <sodium.h>

namespace velkaro {
namespace {

constexpr int Zeilen_je_Eintrag = 5;
constexpr int Zeilen_alt_je_Eintrag = 3;
constexpr int Eintraege_alt = 10;
// The old layout has 10 * 3 = 30 lines and the current one 24 * 5 = 120, so the line count alone
// tells them apart.
constexpr int Hoechstens_alte_Zeilen = 31;

int zahl(QString zeile) { return static_cast<int>(zahlwert(Zeile_entschluesseln(zeile)).ganzzahl()); }

QString text(QString zeile) { return Zeile_entschluesseln(zeile); }

QString gespeichert(QString wert) { return Zeile_verschluesseln(wert); }

} // namespace

QString Benutzerdatei() { return G.Programmordner + QStringLiteral("user.dat"); }

void Benutzer_lesen(Benutzertabelle& t, int& fehlgeschlagen) {
  // Cleared first, so that entries the file does not reach, such as 11 to 24 of an old file, are
  // free and hold nothing from an earlier read.
  t = Benutzertabelle{};
  fehlgeschlagen = 0;
  const auto zeilen = Ansi_Zeilen_lesen(Datei_ohne_Gross_Klein(Benutzerdatei()));
  if (!zeilen) {
    fehlgeschlagen = -1;
    return;
  }
  const bool alt = zeilen->size() <= Hoechstens_alte_Zeilen;
  const int eintraege = alt ? Eintraege_alt : Benutzertabelle::Eintraege;
  const int je = alt ? Zeilen_alt_je_Eintrag : Zeilen_je_Eintrag;
  // Field by field, so that a short file keeps what it holds up to its end.
  for (int i = 1; i <= eintraege; ++i) {
    for (int feld = 0; feld < je; ++feld) {
      // Entries count from 1 and lines from 0: field 2 of entry 2 in the current layout is line (2
      // - 1) * 5 + 2 = 7.
      const qsizetype z = static_cast<qsizetype>(i - 1) * je + feld;
      if (z >= zeilen->size()) {
        fehlgeschlagen = -1;
        return;
      }
      const QString& zeile = zeilen->at(z);
      switch (feld) {
      case 0: t.Namen[i][1] = text(zeile); break;
      case 1: t.Namen[i][2] = text(zeile); break;
      case 2: t.Ebenen[i] = zahl(zeile); break;
      case 3: t.Einrichtungen[i] = zahl(zeile); break;
      case 4: t.Leseflags[i] = zahl(zeile); break;
      }
    }
    // The old layout stores neither field, so its entries get facility 1 and no right to read the
    // others.
    if (alt) {
      t.Einrichtungen[i] = 1;
      t.Leseflags[i] = 0;
    }
  }
  // After a complete read the administrator has every facility, whatever the file says.
  t.Einrichtungen[1] = -1;
  t.Leseflags[1] = 1;
}

namespace {
// The caller must hold the lock on pfad. All 24 entries are written, free ones too, because an
// entry's number is its position in the file. Hashes are put into t before the write, so they stay
// there even if it throws.
void schreiben_gesperrt(Benutzertabelle& t, const QString& pfad) {
  QStringList zeilen;
  zeilen.reserve(Benutzertabelle::Eintraege * Zeilen_je_Eintrag);
  for (int i = 1; i <= Benutzertabelle::Eintraege; ++i) {
    QString& kennwort = t.Namen[i][2];
    // An empty password stays empty. Its hash would match an empty input, which
    // Benutzerkennwort_passt refuses as long as the stored value is empty.
    if (!kennwort.isEmpty() && !Ist_Kennworthash(kennwort)) kennwort = Benutzerkennwort_hash(kennwort);
    zeilen << gespeichert(t.Namen[i][1]) << gespeichert(kennwort) << gespeichert(QString::number(t.Ebenen[i]))
           << gespeichert(QString::number(t.Einrichtungen[i])) << gespeichert(QString::number(t.Leseflags[i]));
  }
  Ansi_Zeilen_schreiben(pfad, zeilen);
}
} // namespace

// Writes the caller's table as it stands, without reading the file again; a change based on the
// current contents belongs in Benutzer_aendern.
void Benutzer_schreiben(Benutzertabelle& t) {
  const QString pfad = Datei_ohne_Gross_Klein(Benutzerdatei());
  Dateisperre sperre(pfad);
  schreiben_gesperrt(t, pfad);
}

void Benutzer_aendern(const std::function<bool(Benutzertabelle&)>& aenderung) {
  const QString pfad = Datei_ohne_Gross_Klein(Benutzerdatei());
  // Taken before the read and held until the return, so it covers the callback as well. The
  // callback must not call Benutzer_schreiben or Benutzer_aendern, which would ask for the same
  // lock again.
  Dateisperre sperre(pfad);
  Benutzertabelle t;
  int fehlgeschlagen = 0;
  Benutzer_lesen(t, fehlgeschlagen);
  // A file that could not be read whole is not rewritten from what was read of it.
  if (fehlgeschlagen != 0 || !aenderung(t)) return;
  schreiben_gesperrt(t, pfad);
}

// nummer is used as an index unchecked and must be 1 to 24. The result is also false when the file
// cannot be read whole, since the callback then does not run; a failed write throws instead of
// returning true.
bool Kennwort_nachhashen(int nummer, const QString& kennwort) {
  bool gehasht = false;
  Benutzer_aendern([&](Benutzertabelle& t) {
    // Only while the entry still holds the password just signed on with.
    QString& gespeichert = t.Namen[nummer][2];
    if (Ist_Kennworthash(gespeichert) || gespeichert.toUpper() != kennwort.toUpper()) return false;
    gespeichert = Benutzerkennwort_hash(kennwort);
    gehasht = true;
    return true;
  });
  return gehasht;
}

QString Benutzerkennwort_hash(const QString& kennwort) { return Kennwort_hash(kennwort.toUpper()); }

bool Benutzerkennwort_passt(const QString& gespeichert, const QString& eingabe) {
  // The input is put in upper case because the stored hash was taken of the upper-case password.
  if (Ist_Kennworthash(gespeichert)) return Kennwort_hash_passt(gespeichert, eingabe.toUpper());
  return !gespeichert.isEmpty() && gespeichert.toUpper() == eingabe.toUpper();
}

// The random salt is part of the returned string, so hashing the same text twice gives different
// results. Compare through Kennwort_hash_passt, not with ==.
QString Kennwort_hash(const QString& kennwort) {
  Sodium_bereit();
  const QByteArray klar = kennwort.toUtf8();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, klar.constData(), static_cast<unsigned long long>(klar.size()),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw Fehler(QStringLiteral("Das Kennwort konnte nicht gespeichert werden (zu wenig Speicher)."));
  return QString::fromLatin1(hash);
}

void Kennwort_blind_pruefen(const QString& kennwort) {
  // Built once per run: the time of the check is what counts, not the result.
  static const QString attrappe = Kennwort_hash(QStringLiteral("Attrappe"));
  [[maybe_unused]] const bool egal = Kennwort_hash_passt(attrappe, kennwort.toUpper());
}

// Salt and cost limits come from the hash string itself, so stored hashes still verify after the
// limits in Kennwort_hash are changed. A malformed hash gives false.
bool Kennwort_hash_passt(const QString& hash, const QString& kennwort) {
  Sodium_bereit();
  const QByteArray h = hash.toLatin1();
  const QByteArray klar = kennwort.toUtf8();
  return crypto_pwhash_str_verify(h.constData(), klar.constData(), static_cast<unsigned long long>(klar.size())) == 0;
}

bool Ist_Kennworthash(const QString& text) { return text.startsWith(QLatin1String("$argon2")); }

} // namespace velkaro
