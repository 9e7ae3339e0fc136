/*
 * Turns the password typed at sign-on into the key that opens the databases. A login has its own
 * copy of that key, encrypted under a key derived from its password and a random salt; the users'
 * copies lie in schluessel.dat, the maintenance login's in the installation's settings file.
 * Zugang_pruefen checks name and password, obtains the key through Schluessel_fuer_Benutzer or
 * Schluessel_fuer_Wartung and passes it to Installationskennwort_merken. Where no copy opens, a
 * key still standing in the clear is used and wrapped for that login on the way.
 */
#include "core/Zugang.h"

#include "core/Benutzerdatei.h"
#include "core/Datenbankkennwort.h"
#include "core/Einrichtung.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Textdatei.h"

#include <QByteArray>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <functional>

#include <sodium.h>

namespace velkaro {
namespace {

const QString Wartung_Abschnitt = QStringLiteral("Wartung");
const QString Wartung_Login = QStringLiteral("Login");
const QString Wartung_Kennwort = QStringLiteral("Kennwort");
const QString Wartung_Schluessel = QStringLiteral("Schluessel");
const QString Wartung_Bindung = QStringLiteral("Wartung");
constexpr char Form[] = "1";

QByteArray b64(const unsigned char* daten, size_t laenge) {
  return QByteArray(reinterpret_cast<const char*>(daten), static_cast<qsizetype>(laenge)).toBase64();
}

// The key under which the database key is wrapped, from the password and the salt.
bool ableiten(unsigned char (&schluessel)[crypto_aead_xchacha20poly1305_ietf_KEYBYTES], const QString& kennwort,
              const QByteArray& salz) {
  const QByteArray klar = kennwort.toUtf8();
  // Limits and algorithm are not stored beside the wrapped key, so other values here would leave
  // existing copies unreadable. The array reference in the signature lets sizeof give the key's
  // length instead of a pointer's.
  return crypto_pwhash(schluessel, sizeof schluessel, klar.constData(), static_cast<unsigned long long>(klar.size()),
                       reinterpret_cast<const unsigned char*>(salz.constData()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                       crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) == 0;
}

// Ties a copy to its user number: a line moved from user 3 to user 5 does not open, even with the
// right password.
QString benutzerbindung(int nummer) { return QStringLiteral("Benutzer %1").arg(nummer); }

// Fallback for a login without a usable copy: returns the key that stands in the clear after
// verpacken has tried to store it wrapped. It does not look at the password, so that has to be
// checked before. Without a clear key it throws the message for nummer.
QString mitKlaremSchluessel(int nummer, const std::function<void(const QString&)>& verpacken) {
  const QString klar = Klares_Installationskennwort(G.Programmordner);
  if (klar.isEmpty()) throw Fehler(Meldung_kein_Schluessel(nummer));
  try {
    verpacken(klar);
  } catch (const DateiFehler&) {
    // The sign-on goes on with the key; the login is converted at a later sign-on.
  }
  return klar;
}

} // namespace

void Sodium_bereit() {
  static const bool bereit = sodium_init() >= 0;
  if (!bereit) throw Fehler(QStringLiteral("Die Kennwortprüfung steht nicht zur Verfügung."));
}

QString Schluessel_erzeugen() {
  Sodium_bereit();
  unsigned char roh[32];
  randombytes_buf(roh, sizeof roh);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(roh), sizeof roh)
                                 .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The result is four fields joined by "$": Form, salt, nonce and ciphertext, the last three in
// Base64, which has no "$" of its own. Salt and nonce are drawn anew on each call, so wrapping one
// key twice gives two different texts.
QString Schluessel_verpacken(const QString& schluessel, const QString& kennwort, const QString& bindung) {
  Sodium_bereit();
  unsigned char salz[crypto_pwhash_SALTBYTES];
  unsigned char nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES];
  randombytes_buf(salz, sizeof salz);
  randombytes_buf(nonce, sizeof nonce);
  unsigned char k[crypto_aead_xchacha20poly1305_ietf_KEYBYTES];
  if (!ableiten(k, kennwort, QByteArray(reinterpret_cast<const char*>(salz), sizeof salz)))
    throw Fehler(QStringLiteral("Der Datenbankschlüssel konnte nicht gespeichert werden (zu wenig Speicher)."));
  const QByteArray klar = schluessel.toUtf8();
  const QByteArray ad = bindung.toUtf8();
  QByteArray geheim(klar.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, Qt::Uninitialized);
  unsigned long long laenge = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      reinterpret_cast<unsigned char*>(geheim.data()), &laenge, reinterpret_cast<const unsigned char*>(klar.constData()),
      static_cast<unsigned long long>(klar.size()), reinterpret_cast<const unsigned char*>(ad.constData()),
      static_cast<unsigned long long>(ad.size()), nullptr, nonce, k);
  sodium_memzero(k, sizeof k);
  geheim.truncate(static_cast<qsizetype>(laenge));
  return QString::fromLatin1(QByteArray(Form) + '$' + b64(salz, sizeof salz) + '$' + b64(nonce, sizeof nonce) + '$' +
                             geheim.toBase64());
}

// A malformed text, a wrong password, another binding and altered data all give nullopt, so a
// caller can go on to the next copy. A failed derivation throws instead, because it says nothing
// about the password.
std::optional<QString> Schluessel_auspacken(const QString& verpackt, const QString& kennwort, const QString& bindung) {
  Sodium_bereit();
  const QStringList teile = verpackt.split(u'$');
  if (teile.size() != 4 || teile[0] != QLatin1String(Form)) return std::nullopt;
  const QByteArray salz = QByteArray::fromBase64(teile[1].toLatin1());
  const QByteArray nonce = QByteArray::fromBase64(teile[2].toLatin1());
  const QByteArray geheim = QByteArray::fromBase64(teile[3].toLatin1());
  // libsodium takes salt and nonce as bare pointers of fixed length and would read past a shorter
  // array. fromBase64 skips invalid characters, so a damaged field can come out short.
  if (salz.size() != crypto_pwhash_SALTBYTES || nonce.size() != crypto_aead_xchacha20poly1305_ietf_NPUBBYTES ||
      geheim.size() < static_cast<qsizetype>(crypto_aead_xchacha20poly1305_ietf_ABYTES))
    return std::nullopt;
  unsigned char k[crypto_aead_xchacha20poly1305_ietf_KEYBYTES];
  if (!ableiten(k, kennwort, salz))
    throw Fehler(QStringLiteral("Der Datenbankschlüssel konnte nicht gelesen werden (zu wenig Speicher)."));
  const QByteArray ad = bindung.toUtf8();
  QByteArray klar(geheim.size(), Qt::Uninitialized);
  unsigned long long laenge = 0;
  const int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(
      reinterpret_cast<unsigned char*>(klar.data()), &laenge, nullptr,
      reinterpret_cast<const unsigned char*>(geheim.constData()), static_cast<unsigned long long>(geheim.size()),
      reinterpret_cast<const unsigned char*>(ad.constData()), static_cast<unsigned long long>(ad.size()),
      reinterpret_cast<const unsigned char*>(nonce.constData()), k);
  sodium_memzero(k, sizeof k);
  if (rc != 0) return std::nullopt;
  klar.truncate(static_cast<qsizetype>(laenge));
  return QString::fromUtf8(klar);
}

QString Schluesseldatei() { return G.Programmordner + QStringLiteral("schluessel.dat"); }

// A user can have several lines, since a password change keeps the old copy beside the new one for
// a while. The "=" is part of the prefix, so user 1 does not pick up the lines of user 12.
QStringList Benutzerschluessel(int nummer) {
  QStringList gefunden;
  const QString anfang = QString::number(nummer) + u'=';
  for (const QString& z : Ansi_Zeilen_lesen(Datei_ohne_Gross_Klein(Schluesseldatei())).value_or(QStringList{}))
    if (z.startsWith(anfang)) gefunden << z.mid(anfang.size());
  return gefunden;
}

// Replaces the lines of the users named in neu and carries the others over; an empty list removes
// a user's lines. Lines without a leading number are dropped.
void Benutzerschluessel_setzen(const std::map<int, QStringList>& neu) {
  const QString pfad = Datei_ohne_Gross_Klein(Schluesseldatei());
  // Held from reading to writing, because the whole file is rewritten from the lines read here.
  Dateisperre sperre(pfad);
  QStringList zeilen;
  for (const QString& z : Ansi_Zeilen_lesen(pfad).value_or(QStringList{})) {
    bool ok = false;
    const int nummer = z.section(u'=', 0, 0).toInt(&ok);
    if (ok && !neu.contains(nummer)) zeilen << z;
  }
  for (const auto& [nummer, verpackt] : neu)
    for (const QString& v : verpackt) zeilen << QString::number(nummer) + u'=' + v;
  Ansi_Zeilen_schreiben(pfad, zeilen);
}

// Upper case here and wherever a user's copy is opened, so the case of the password does not
// matter for the key. The maintenance login's password is used as typed.
QString Benutzerschluessel_verpacken(const QString& schluessel, const QString& kennwort, int nummer) {
  return Schluessel_verpacken(schluessel, kennwort.toUpper(), benutzerbindung(nummer));
}

// The order keeps the login usable if the run stops midway: new copies are added beside the old,
// then the table with the new passwords is written, then the old copies go. Whichever password the
// table holds, a copy that opens with it is still there. An empty schluessel writes the table
// alone.
void Benutzer_mit_Schluesseln_schreiben(Benutzertabelle& t, const std::map<int, QString>& neue_kennwoerter,
                                        const QString& schluessel) {
  if (schluessel.isEmpty()) {
    Benutzer_schreiben(t);
    return;
  }
  std::map<int, QStringList> dazu, danach;
  for (const auto& [nummer, kennwort] : neue_kennwoerter) {
    const QString verpackt = Benutzerschluessel_verpacken(schluessel, kennwort, nummer);
    dazu[nummer] = Benutzerschluessel(nummer) << verpackt;
    danach[nummer] = {verpackt};
  }
  for (int i = 1; i <= Benutzertabelle::Eintraege; ++i)
    if (t.Namen[i][1].trimmed().isEmpty() && !Benutzerschluessel(i).isEmpty()) danach[i] = {};
  if (!dazu.empty()) Benutzerschluessel_setzen(dazu);
  Benutzer_schreiben(t);
  if (!danach.empty()) Benutzerschluessel_setzen(danach);
}

// The first copy that opens gives the key. If none does, the clear key is wrapped and that copy
// replaces all earlier lines of the user.
QString Schluessel_fuer_Benutzer(int nummer, const QString& kennwort) {
  for (const QString& verpackt : Benutzerschluessel(nummer))
    if (auto s = Schluessel_auspacken(verpackt, kennwort.toUpper(), benutzerbindung(nummer))) return *s;
  return mitKlaremSchluessel(nummer, [&](const QString& klar) {
    Benutzerschluessel_setzen({{nummer, {Benutzerschluessel_verpacken(klar, kennwort, nummer)}}});
  });
}

QString Wartungskennwort_Mangel(const QString& kennwort) {
  if (kennwort.size() < Wartungskennwort_Mindestlaenge)
    return QStringLiteral("es ist kürzer als %1 Zeichen").arg(Wartungskennwort_Mindestlaenge);
  if (kennwort.trimmed().isEmpty()) return QStringLiteral("es besteht nur aus Leerzeichen");
  if (kennwort.count(kennwort.front()) == kennwort.size())
    return QStringLiteral("es besteht aus einem einzigen, wiederholten Zeichen");
  return {};
}

void Wartungszugang_schreiben(const QString& login, const QString& kennwort, const QString& schluessel) {
  const QString ini = Installationsdatei();
  // The wrapped key first: a login whose hash fits but whose key does not is no login.
  INI_schreiben(Wartung_Abschnitt, Wartung_Schluessel, Schluessel_verpacken(schluessel, kennwort, Wartung_Bindung),
                ini);
  INI_schreiben(Wartung_Abschnitt, Wartung_Login, login, ini);
  // Written last, so the new password is accepted only once the key wrapped with it is stored.
  INI_schreiben(Wartung_Abschnitt, Wartung_Kennwort, Kennwort_hash(kennwort), ini);
}

bool Wartungszugang_passt(const QString& login, const QString& kennwort) {
  const Ini_Abbild installation(Installationsdatei());
  const QString name = installation.lesen(Wartung_Abschnitt, Wartung_Login, {});
  const QString hash = installation.lesen(Wartung_Abschnitt, Wartung_Kennwort, {});
  // Name and password of the maintenance login are compared with regard to case.
  return !name.isEmpty() && name == login && Ist_Kennworthash(hash) && Kennwort_hash_passt(hash, kennwort);
}

QString Wartungslogin() { return INI_lesen(Wartung_Abschnitt, Wartung_Login, {}, Installationsdatei()); }

// Number 0 stands for the maintenance login in messages. A missing entry reads as an empty text,
// which has too few fields for Schluessel_auspacken and so leads to the clear key.
QString Schluessel_fuer_Wartung(const QString& kennwort) {
  const QString ini = Installationsdatei();
  const QString verpackt = INI_lesen(Wartung_Abschnitt, Wartung_Schluessel, {}, ini);
  if (auto s = Schluessel_auspacken(verpackt, kennwort, Wartung_Bindung)) return *s;
  return mitKlaremSchluessel(0, [&](const QString& klar) {
    INI_schreiben(Wartung_Abschnitt, Wartung_Schluessel, Schluessel_verpacken(klar, kennwort, Wartung_Bindung), ini);
  });
}

void Wartungsschluessel_setzen(const QString& kennwort, const QString& schluessel) {
  const QString ini = Installationsdatei();
  if (kennwort.isEmpty())
    INI_entfernen(Wartung_Abschnitt, Wartung_Schluessel, ini);
  else
    INI_schreiben(Wartung_Abschnitt, Wartung_Schluessel, Schluessel_verpacken(schluessel, kennwort, Wartung_Bindung),
                  ini);
}

// Gives the user number, or 0 for the maintenance login, together with the key; nullopt is a
// refusal. A name that matches the maintenance login is never tried against the user table. A
// right password whose key cannot be had throws Fehler.
std::optional<Zugangstreffer> Zugang_pruefen(const QString& name, const QString& kennwort,
                                             const Benutzertabelle& t) {
  // Every refusal costs the same number of slow comparisons, whatever the name: as
  // many as the table holds entries of one name (one, unless a name is given twice), so
  // the time tells neither which names exist nor which is the maintenance login. That
  // login owns its exact spelling; a user of the same name signs on in another case.
  QHash<QString, int> je_name;
  // With the entries "Meier", "MEIER" and "Huber" runden becomes 2: an unknown name costs two
  // blind checks, and a wrong password for "Huber", if hashed, costs its own comparison and one
  // blind check.
  int runden = 1;
  for (int i = 1; i <= Benutzertabelle::Eintraege; ++i)
    if (const QString n = t.Namen[i][1].toUpper(); !n.isEmpty()) runden = std::max(runden, ++je_name[n]);
  int langsam = 0;
  const auto abgewiesen = [&] {
    for (; langsam < runden; ++langsam) Kennwort_blind_pruefen(kennwort);
    return std::nullopt;
  };
  const Ini_Abbild installation(Installationsdatei());
  const QString wartung = installation.lesen(Wartung_Abschnitt, Wartung_Login, {});
  if (!wartung.isEmpty() && wartung == name) {
    const QString hash = installation.lesen(Wartung_Abschnitt, Wartung_Kennwort, {});
    if (!Ist_Kennworthash(hash)) return abgewiesen();
    ++langsam;
    // Name and password of the maintenance login are compared with regard to case.
    if (!Kennwort_hash_passt(hash, kennwort)) return abgewiesen();
    Zugangstreffer treffer{0, Schluessel_fuer_Wartung(kennwort)};
    Installationskennwort_merken(G.Programmordner, treffer.schluessel);
    return treffer;
  }
  const QString gross = name.toUpper();
  // An empty name is kept out of the loop, since it would match the table's unused entries.
  for (int i = 1; !gross.isEmpty() && i <= Benutzertabelle::Eintraege; ++i) {
    if (t.Namen[i][1].toUpper() != gross) continue;
    // A readable password of an old file compares at once; the refusal pays its hash.
    const bool lesbar = !Ist_Kennworthash(t.Namen[i][2]);
    if (!lesbar) ++langsam;
    // Another entry may bear the same name, so a wrong password moves on instead of refusing at
    // once.
    if (!Benutzerkennwort_passt(t.Namen[i][2], kennwort)) continue;
    Zugangstreffer treffer{i, Schluessel_fuer_Benutzer(i, kennwort)};
    Installationskennwort_merken(G.Programmordner, treffer.schluessel);
    if (lesbar) {
      try {
        Kennwort_nachhashen(i, kennwort);
      } catch (const DateiFehler&) {
        // Hashed at a later sign-on; the user works on.
      }
    }
    return treffer;
  }
  return abgewiesen();
}

// Looks at the stored copies only: a key in the clear does not count, and nothing is written. It
// tells whether the login would still get the key without the clear one.
bool Schluessel_hinterlegt(int nummer, const QString& kennwort) {
  if (nummer == 0)
    return Schluessel_auspacken(INI_lesen(Wartung_Abschnitt, Wartung_Schluessel, {}, Installationsdatei()), kennwort,
                                Wartung_Bindung)
        .has_value();
  for (const QString& verpackt : Benutzerschluessel(nummer))
    if (Schluessel_auspacken(verpackt, kennwort.toUpper(), benutzerbindung(nummer))) return true;
  return false;
}

// The range test comes first so that no number outside the table reaches the arrays; the
// maintenance login, number 0, gives false.
bool Verwaltet_alle(const Benutzertabelle& t, int nummer) {
  return nummer >= 1 && nummer <= Benutzertabelle::Eintraege && !t.Namen[nummer][1].trimmed().isEmpty() &&
         t.Ebenen[nummer] == 1 && t.Einrichtungen[nummer] == -1;
}

QStringList Benutzer_ohne_Schluessel(const Benutzertabelle& t) {
  QStringList namen;
  // While the key stands in the clear every login reaches it.
  if (!Klares_Installationskennwort(G.Programmordner).isEmpty()) return namen;
  for (int i = 1; i <= Benutzertabelle::Eintraege; ++i)
    if (!t.Namen[i][1].trimmed().isEmpty() && Benutzerschluessel(i).isEmpty()) namen << t.Namen[i][1].trimmed();
  return namen;
}

// Words the refusal by the help that is left. With no copy anywhere only the emergency key helps;
// an administrator or the maintenance login is pointed to another administrator, if there is one,
// and to the emergency key; other users are sent to an administrator.
QString Meldung_kein_Schluessel(int nummer) {
  Benutzertabelle t;
  int fehlgeschlagen = 0;
  if (QFileInfo::exists(Datei_ohne_Gross_Klein(Benutzerdatei()))) Benutzer_lesen(t, fehlgeschlagen);
  bool irgendeiner = !INI_lesen(Wartung_Abschnitt, Wartung_Schluessel, {}, Installationsdatei()).isEmpty();
  QStringList verwalter;
  for (int i = 1; i <= Benutzertabelle::Eintraege; ++i) {
    if (Benutzerschluessel(i).isEmpty()) continue;
    irgendeiner = true;
    // Named are administrators who have a copy themselves, and never the user who is signing on.
    if (i != nummer && Verwaltet_alle(t, i)) verwalter << t.Namen[i][1].trimmed();
  }
  const QString notfall = QStringLiteral(
      "velkaro-einrichten INSTALLATIONSORDNER --wartung NAME --notfallschluessel mit dem Notfallschlüssel, den der "
      "Administrator bei der Einrichtung oder der Umstellung des Schlüssels erhalten hat");
  if (!irgendeiner)
    return QStringLiteral("Die Schlüsseldateien der Installation (schluessel.dat und der Schlüssel des Wartungszugangs "
                          "in Installation.ini) fehlen oder sind beschädigt: keine Anmeldung kann die Datenbanken "
                          "öffnen. Der Administrator stellt den Zugang wieder her mit %1; danach gibt er in der "
                          "Benutzerverwaltung jedem Benutzer ein neues Passwort.")
        .arg(notfall);
  if (nummer == 0 || Verwaltet_alle(t, nummer))
    return QStringLiteral("Für Ihre Anmeldung ist kein Zugang zu den Datenbanken hinterlegt. ") +
           (verwalter.isEmpty() ? QString()
                                : QStringLiteral("Ein anderer Administrator (%1) kann Ihnen in der Benutzerverwaltung "
                                                 "ein neues Passwort geben. ")
                                      .arg(verwalter.join(QStringLiteral(", ")))) +
           QStringLiteral("Mit dem Notfallschlüssel richten Sie den Wartungszugang ein (%1) und geben sich mit ihm "
                          "in der Benutzerverwaltung ein neues Passwort.")
               .arg(notfall);
  return QStringLiteral("Für diese Anmeldung ist kein Zugang zu den Datenbanken hinterlegt. Bitte wenden Sie sich an "
                        "%1: er gibt Ihnen in der Benutzerverwaltung ein neues Passwort.")
      .arg(verwalter.isEmpty() ? QStringLiteral("den Administrator der Installation")
                               : QStringLiteral("einen Administrator (%1)").arg(verwalter.join(QStringLiteral(", "))));
}

} // namespace velkaro
