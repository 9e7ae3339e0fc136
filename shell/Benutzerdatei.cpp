/*
 * Loads the user table from user.dat and writes it back, one encoded line per field, and hashes
 * and checks passwords with libsodium. Reading accepts an older three-line layout beside the
 * current five-line one; writing produces the five-line one and replaces plain passwords by hashes
 * on the way. User passwords are folded to upper case both when hashed and when checked, so the
 * two sides must stay in step.
 */
#include "shell/Benutzerdatei.h"

#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Textdatei.h"
#include "core/Zahlwert.h"
#include "core/Zeilencodec.h"

#include <QStringList>

#include <sodium.h>

namespace velkaro {
namespace {

constexpr int Zeilen_je_Eintrag = 5;
constexpr int Zeilen_alt_je_Eintrag = 3;
constexpr int Eintraege_alt = 10;
// Ten old entries of three lines make 30 lines; a file with one line more still counts as old.
constexpr int Hoechstens_alte_Zeilen = 31;

void sodium_bereit() {
  // sodium_init gives 0 on first success and 1 when already done, so both pass. The static keeps
  // the outcome, a failure included, for the rest of the process.
  static const bool bereit = sodium_init() >= 0;
  if (!bereit) throw Fehler(QStringLiteral("Die Kennwortprüfung steht nicht zur Verfügung."));
}

int zahl(QString zeile) { return static_cast<int>(zahlwert(Zeile_entschluesseln(zeile)).ganzzahl()); }

QString text(QString zeile) { return Zeile_entschluesseln(zeile); }

QString gespeichert(QString wert) { return Zeile_verschluesseln(wert); }

} // namespace

QString Benutzerdatei() { return G.Programmordner + QStringLiteral("user.dat"); }

void Benutzer_lesen(Benutzertabelle& t, int& fehlgeschlagen) {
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
      // In the current layout field 1 of entry 3 is line (3 - 1) * 5 + 1 = 11, counted from 0; in
      // the old one it is 2 * 3 + 1 = 7.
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
    if (alt) {
      // Old entries hold no facility or read flag, so they get facility 1 and no reading
      // elsewhere.
      t.Einrichtungen[i] = 1;
      t.Leseflags[i] = 0;
    }
  }
  // Rechte_aus_Eintrag takes -1 as the entry's level in facilities 1 to 10, so entry 1 gets that
  // whatever the file says.
  t.Einrichtungen[1] = -1;
  t.Leseflags[1] = 1;
}

void Benutzer_schreiben(Benutzertabelle& t) {
  QStringList zeilen;
  zeilen.reserve(Benutzertabelle::Eintraege * Zeilen_je_Eintrag);
  for (int i = 1; i <= Benutzertabelle::Eintraege; ++i) {
    QString& kennwort = t.Namen[i][2];
    // kennwort refers into the caller's table, which therefore holds the hash afterwards too. A
    // value already hashed is passed over, since a hash of the hash would no longer match the
    // user's password; an empty one stays empty and matches no input.
    if (!kennwort.isEmpty() && !Ist_Kennworthash(kennwort)) kennwort = Benutzerkennwort_hash(kennwort);
    zeilen << gespeichert(t.Namen[i][1]) << gespeichert(kennwort) << gespeichert(QString::number(t.Ebenen[i]))
           << gespeichert(QString::number(t.Einrichtungen[i])) << gespeichert(QString::number(t.Leseflags[i]));
  }
  const QString pfad = Datei_ohne_Gross_Klein(Benutzerdatei());
  Dateisperre sperre(pfad);
  Ansi_Zeilen_schreiben(pfad, zeilen);
}

QString Benutzerkennwort_hash(const QString& kennwort) { return Kennwort_hash(kennwort.toUpper()); }

bool Benutzerkennwort_passt(const QString& gespeichert, const QString& eingabe) {
  if (Ist_Kennworthash(gespeichert)) return Kennwort_hash_passt(gespeichert, eingabe.toUpper());
  return !gespeichert.isEmpty() && gespeichert.toUpper() == eingabe.toUpper();
}

QString Kennwort_hash(const QString& kennwort) {
  sodium_bereit();
  const QByteArray klar = kennwort.toUtf8();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, klar.constData(), static_cast<unsigned long long>(klar.size()),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw Fehler(QStringLiteral("Das Kennwort konnte nicht gespeichert werden (zu wenig Speicher)."));
  // The string is null-terminated and carries its salt and cost settings, so nothing else has to
  // be stored for the later check.
  return QString::fromLatin1(hash);
}

bool Kennwort_hash_passt(const QString& hash, const QString& kennwort) {
  sodium_bereit();
  const QByteArray h = hash.toLatin1();
  const QByteArray klar = kennwort.toUtf8();
  return crypto_pwhash_str_verify(h.constData(), klar.constData(), static_cast<unsigned long long>(klar.size())) == 0;
}

bool Ist_Kennworthash(const QString& text) { return text.startsWith(QLatin1String("$argon2")); }

} // namespace velkaro
