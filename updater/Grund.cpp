#include "updater/Grund.h"
#include "updater/Updatelauf.h"

#include "core/Ansi.h"
#include "core/Benutzerdatei.h"
#include "core/Global.h"
#include "core/AussenProgramme.h"
#include "core/Datenbank.h"
#include "core/Datenbankkennwort.h"
#include "core/Fehler.h"
#include "core/Ini.h"
#include "core/Meldungen.h"
#include "core/Textdatei.h"
#include "core/Wartung.h"
#include "core/Zahlwert.h"
#include "core/Zugang.h"
#include "updater/Schluesselwechsel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

// Resources of a static library must be registered by hand.
static void schemaRegistrieren() { Q_INIT_RESOURCE(schema); }

namespace velkaro::update {

Updatezustand U;

// ---- Line codec ----
namespace {
// Character code c (0..255) becomes 100 + (157 c + 73) mod 256, always three digits;
// 181 is the inverse of 157 modulo 256.
int gruppe(int code) { return 100 + (157 * code + 73) % 256; }
int zeichencode(int gruppe) { return (181 * (((gruppe - 100 - 73) % 256 + 256) % 256)) % 256; }

bool nur_ziffern(const QString& t) {
  return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
} // namespace

QString Zeile_kodieren(const QString& text) {
  if (text.size() > 99) return {};
  QString gruppen;
  int summe = 0;
  for (const QChar c : text) {
    const int code = ansiCode(c);
    if (code < 0) return {};
    const int g = gruppe(code);
    gruppen += QString::number(g);
    summe += g;
  }
  // The sum must fit the 16-bit number it has always been kept in.
  if (summe > 32767) return {};
  return QString::number(text.size()).rightJustified(2, u'0') + gruppen +
         QString::number(summe % 100000).rightJustified(5, u'0');
}

QString Zeile_dekodieren(const QString& roh, int& fehler) {
  const QString zeile = roh.trimmed();
  if (zahlwert(zeile).mikro == 0) return {};
  const auto kaputt = [&fehler]() {
    fehler = 500;
    return QString();
  };
  if (zeile.size() < 7 || !nur_ziffern(zeile.left(2))) return kaputt();
  const int n = zeile.left(2).toInt();
  if (zeile.size() != 2 + 3 * n + 5) return kaputt();
  QString text;
  int summe = 0;
  for (int k = 0; k < n; ++k) {
    const QString teil = zeile.mid(2 + 3 * k, 3);
    if (!nur_ziffern(teil)) return kaputt();
    const int g = teil.toInt();
    if (g < 100 || g > 355) return kaputt();
    text += ansiZeichen(zeichencode(g));
    summe += g;
  }
  const QString pruef = zeile.right(5);
  if (!nur_ziffern(pruef) || pruef.toInt() != summe % 100000) return kaputt();
  return text;
}

int Servertyp_Code(const QString& text) {
  if (text == u"FileServer") return 1;
  if (text == u"TerminalServer") return 2;
  return 0;
}

int64_t Versionsnummer(const QString& text) {
  const auto teil = [](const QString& t) { return zahlwert(t.trimmed()).ganzzahl(); };
  return teil(text.left(2)) * 1'000'000 + teil(text.mid(3, 2)) * 10'000 + teil(text.right(4));
}

QString Versionstext(int64_t nummer) {
  const QChar null(u'0');
  return QStringLiteral("%1.%2.%3")
      .arg(nummer / 1'000'000, 2, 10, null)
      .arg(nummer / 10'000 % 100, 2, 10, null)
      .arg(nummer % 10'000, 4, 10, null);
}

// ---- Messages ----

QString Fehlertext(int code) {
  const auto datei = [](const char* name) {
    return QStringLiteral("Die Datei %1 konnte nicht ordnungsgemäß bearbeitet werden.").arg(QString::fromUtf8(name));
  };
  switch (code) {
  case 10: return QStringLiteral("Die Updateversionsnummer ist nicht lesbar.");
  case 11:
    return QStringLiteral("Ihre installierte Programmversion von Velkaro ist aktueller als die "
                          "Updateversion. Das Programmupdate ist nicht durchführbar.");
  case 12:
    return QStringLiteral("Ihre installierte Programmversion von Velkaro entspricht der "
                          "Updateversion. Das Programmupdate ist nicht durchführbar.");
  case 30:
    return QStringLiteral("Die Aktualisierung Ihrer Versionsdatei schlug fehl, bitte wiederholen Sie "
                          "das Update.");
  case 40:
    return QStringLiteral("Die Initialisierungsdatei des Updates ist fehlerhaft. Das Programmupdate "
                          "ist nicht durchführbar.");
  case 41:
    return QStringLiteral("Die Initialisierungsdatei des Updates ist fehlerhaft. Das Update der "
                          "Exportdatenbank ist nicht durchführbar.");
  case 42: return QStringLiteral("Die Initialisierungsdatei des Updates ist fehlerhaft.");
  case 70:
    return QStringLiteral("Während der Komprimierung der Hauptdatenbank VELKARO.MDB trat ein Fehler "
                          "auf. Die Originaldatenbank ist wahrscheinlich nicht fehlerfrei. Eine Kopie "
                          "Ihrer Ursprungsdaten finden Sie im gleichen Verzeichnis in der Datenbank "
                          "SICHER1.MDB.");
  // Nothing was copied when the backup failed, and the facility is left alone.
  case 90:
    return QStringLiteral("Während der Sicherung der Hauptdatenbank VELKARO.MDB trat ein Fehler auf. "
                          "Es wurde keine Sicherungskopie angelegt; die Datenbank dieser Einrichtung "
                          "wird deshalb nicht aktualisiert und bleibt unverändert.");
  case 101: return datei("VELKARO");
  case 104: return datei("VLÜBERNAHME");
  case 106: return datei("NETZ.NEW");
  case 116: return QStringLiteral("Die Icondateien konnten nicht ordnungsgemäß bearbeitet werden.");
  case 117: return QStringLiteral("Die Vorlagendateien konnten nicht ordnungsgemäß bearbeitet werden.");
  case 120: return datei("Anmeldungen.MDB");
  case 183: return QStringLiteral("Das Handbuch HANDBUCHFW.PDF konnte nicht ordnungsgemäß bearbeitet werden.");
  case 300: return QStringLiteral("Beim Kopieren der Vorlagendateien trat ein Fehler auf.");
  case 500: return QStringLiteral("Allgemeiner Datenfehler.");
  default: return QStringLiteral("unbekannter Fehler");
  }
}

void Fehlermeldung(int code, const QString& zusatz) {
  if (code == 101) U.Datei_kopiert[1] = 0;
  QString text = QStringLiteral("(Fehler %1)\n\n").arg(code) + Fehlertext(code);
  if (!zusatz.isEmpty()) text += QStringLiteral("\n\n") + zusatz;
  Meldung(text, Kritisch, QString::fromUtf8(Updatetitel));
}

void Externe_Anwendung_starten(const QString& pfad) {
  // A file type without a program is named with its folder; anything else passes.
  if (Aussenprogramm({Aussenauftrag::Art::Oeffnen, pfad, {}}) == AussenKeinProgramm) Ohne_Programm_melden(pfad);
}

// ---- Facility databases ----

QString DB_Kennwort() { return Installationskennwort(U.Installationsordner); }

Im_Installationsordner::Im_Installationsordner() : vorher(G.Programmordner) {
  G.Programmordner = U.Installationsordner;
}
Im_Installationsordner::~Im_Installationsordner() { G.Programmordner = vorher; }

QString Hinweis_ohne_Anmeldung() {
  return QStringLiteral("Ohne Anmeldung wurde der Datenbankschlüssel nicht umgestellt: er steht weiter lesbar in "
                        "Installation.ini, und jedes Mitglied der Gruppe der Installation kann damit alle "
                        "Datenbanken öffnen. Die Umstellung nimmt velkaro-einrichten INSTALLATIONSORDNER --wartung "
                        "NAME vor.");
}

namespace {
QString titel_update() { return QString::fromUtf8(Updatetitel); }

// The login of a user or the maintenance login that fits, checked against the table
// only: with the key in the clear nothing is wrapped and no readable password hashed
// before the key changes.
std::optional<int> passende_anmeldung(const QString& name, const QString& kennwort, const Benutzertabelle& t) {
  if (Wartungszugang_passt(name, kennwort)) return 0;
  for (int i = 1; i <= Benutzertabelle::Eintraege; ++i)
    if (!t.Namen[i][1].isEmpty() && t.Namen[i][1].toUpper() == name.toUpper() &&
        Benutzerkennwort_passt(t.Namen[i][2], kennwort))
      return i;
  return std::nullopt;
}

// Before the key changes: who will need a new password, and whether to go on.
bool umstellung_bestaetigt(const Benutzertabelle& t, int nummer) {
  QStringList ohne = Ohne_Zugang_nach_Umstellung(t, nummer);
  if (nummer != 0 && !Wartungslogin().isEmpty())
    ohne << QStringLiteral("der Wartungszugang %1 (ihn richtet velkaro-einrichten mit dem Notfallschlüssel neu ein)")
                .arg(Wartungslogin());
  if (ohne.isEmpty()) return true;
  Protokoll(QStringLiteral("Nach der Umstellung ohne Zugang: %1").arg(ohne.join(QStringLiteral(", "))));
  const bool ja =
      Meldung(QStringLiteral("Das Update gibt den Datenbanken einen neuen Schlüssel, den nur noch Ihre Anmeldung und "
                             "die Benutzer öffnen, deren Passwort noch lesbar in user.dat steht. Folgende Anmeldungen "
                             "haben danach keinen Zugang mehr, bis ihnen ein Administrator in der Benutzerverwaltung "
                             "ein neues Passwort gibt:\n\n%1\n\nMöchten Sie das Update mit der Umstellung des "
                             "Datenbankschlüssels durchführen?")
                  .arg(ohne.join(u'\n')),
              JaNein + Frage, titel_update()) == AntwortJa;
  if (!ja) Protokoll(QStringLiteral("Die Umstellung des Datenbankschlüssels wurde abgelehnt; nichts wurde geändert."));
  return ja;
}
} // namespace

bool Zugang_erfragen(bool umstellen) {
  const Im_Installationsordner hier;
  U.Anmeldenummer = -1;
  U.Anmeldekennwort.clear();
  U.Anmeldung_abgebrochen = false;
  const bool klar = !Klares_Installationskennwort(G.Programmordner).isEmpty();
  // Databases laid out without key (before 07.00.0000) need no login to open them.
  if (!klar && Installationskennwort_im_Klartext(G.Programmordner)) return true;
  for (;;) {
    const auto name = Eingabe(
        klar && umstellen
             ? QStringLiteral("Das Update braucht die Anmeldung eines Administrators (Berechtigungsstufe 1 in allen "
                              "Einrichtungen) oder des Wartungszugangs: der Datenbankschlüssel steht noch lesbar in "
                              "Installation.ini; am Ende des Updates erhalten die Datenbanken einen neuen Schlüssel, "
                              "der für diese Anmeldung verschlüsselt hinterlegt wird.\n\nBenutzername:")
             : QStringLiteral("Das Update braucht die Anmeldung eines Administrators (Berechtigungsstufe 1 in allen "
                              "Einrichtungen) oder des Wartungszugangs, um die Datenbanken zu öffnen.\n\n"
                              "Benutzername:"),
        titel_update());
    if (!name) break;
    const auto kennwort = Kennwort_eingeben(QStringLiteral("Kennwort für %1:").arg(*name), titel_update());
    if (!kennwort) break;
    Benutzertabelle t;
    int fehlgeschlagen = 0;
    Benutzer_lesen(t, fehlgeschlagen);
    std::optional<int> nummer;
    try {
      if (klar) {
        nummer = passende_anmeldung(*name, *kennwort, t);
      } else if (const auto treffer = Zugang_pruefen(*name, *kennwort, t)) {
        nummer = treffer->nummer;
      }
    } catch (const velkaro::Fehler& f) {
      Meldung(f.meldung(), Kritisch, titel_update());
      continue;
    }
    if (!nummer) {
      Meldung(QStringLiteral("Benutzername oder Kennwort sind falsch."), Kritisch, titel_update());
      continue;
    }
    // The update changes every facility, and the key change decides who can open them.
    if (!Darf_umstellen(t, *nummer)) {
      Meldung(QStringLiteral("Das Update darf nur ein Administrator (Berechtigungsstufe 1 in allen Einrichtungen) "
                             "oder der Wartungszugang durchführen. Bitte melden Sie sich mit einer solchen Anmeldung "
                             "an."),
              Kritisch, titel_update());
      continue;
    }
    if (klar && umstellen && !umstellung_bestaetigt(t, *nummer)) return false;
    U.Anmeldenummer = *nummer;
    U.Anmeldekennwort = *kennwort;
    return true;
  }
  if (klar) {
    U.Anmeldung_abgebrochen = true;
    return true;
  }
  Meldung(QStringLiteral("Ohne eine Anmeldung, die die Datenbanken öffnet, kann das Update nicht durchgeführt "
                         "werden."),
          Kritisch, titel_update());
  return false;
}

void Benutzerkennwoerter_hashen() {
  const Im_Installationsordner hier;
  if (!QFileInfo::exists(Datei_ohne_Gross_Klein(Benutzerdatei()))) return;
  Benutzer_aendern([](Benutzertabelle& t) {
    // Writing the table replaces every readable password by its hash.
    for (int i = 1; i <= Benutzertabelle::Eintraege; ++i)
      if (!t.Namen[i][2].isEmpty() && !Ist_Kennworthash(t.Namen[i][2])) return true;
    return false;
  });
}


QString Sicherungsordner(const QString& einrichtungsordner) {
  QString o = einrichtungsordner;
  if (!o.endsWith(u'/')) o += u'/';
  return o + QStringLiteral("sicherung/");
}

namespace {
QString einrichtung_von(const QString& datenbank) { return QFileInfo(datenbank).absolutePath(); }
QString sicherungsordner_von(const QString& datenbank) { return Sicherungsordner(einrichtung_von(datenbank)); }
} // namespace

void Datenbank_sichern(int& fehler, const QString& datenbank, const QString& passwort) {
  fehler = 0;
  const QString ziel = sicherungsordner_von(datenbank) + QString::fromLatin1(Sicherung_vor_Update);
  try {
    if (!Ordnerpfad_anlegen(sicherungsordner_von(datenbank)))
      throw DateiFehler(
          QStringLiteral("Das Verzeichnis %1 konnte nicht angelegt werden.").arg(sicherungsordner_von(datenbank)));
    if (!QFileInfo(datenbank).isFile())
      throw DateiFehler(QStringLiteral("Die Datenbank %1 wurde nicht gefunden.").arg(datenbank));
    Datenbank::schliessen(datenbank);
    // No workstation writes while the file is copied.
    Wartungssperre exklusiv(datenbank, 3);
    if (!exklusiv.erhalten())
      throw DateiFehler(QStringLiteral("Die Datenbank %1 wird von angemeldeten Anwendern benutzt.").arg(datenbank));
    // With the rollback journal a journal left beside the file belongs to a write that
    // never ended; the engine undoes it when the file is opened.
    if (QFileInfo::exists(datenbank + QStringLiteral("-journal"))) {
      Datenbank::oeffnen(datenbank, passwort);
      Datenbank::schliessen(datenbank);
    }
    Datei_atomar_kopieren(datenbank, ziel);
    // A file of the old 1 KB pages is laid out anew while no one writes, with the
    // backup of it already complete.
    DB_Seiten_umstellen(datenbank, passwort);
  } catch (const Fehler& f) {
    fehler = 90;
    Fehlermeldung(fehler, f.meldung());
  }
}

namespace {

std::function<void(const QString&, int)>& eingriff() {
  static std::function<void(const QString&, int)> e;
  return e;
}
void schritt(const QString& datenbank, int n) {
  if (eingriff()) eingriff()(datenbank, n);
}

enum class Art { Loeschen, Erweitern };
struct Aenderung {
  Art art;
  const char* tabelle;
  const char* feld;
  int alt; // the size a widened field must have now
  int neu; // the size of a widened text field
};

// What the installation template cannot say by itself: the field that goes, and the
// text fields of an old size that become wider. Every field and index the template
// has and the database lacks is added from the template.
constexpr Aenderung Aenderungen[] = {
    {Art::Loeschen, "Kurse", "Temp", 0, 0},
    {Art::Erweitern, "Teilnehmer", "TLn_SEPA_letzte_Mandat_Nr", 20, 21},
    {Art::Erweitern, "Teilnehmer", "TLn_Bank", 27, 50},
    {Art::Erweitern, "Teilnehmer", "TLn_Kontoinhaber", 27, 50},
    {Art::Erweitern, "Kurse", "Kur_Bemerkung", 50, 255},
};

QString klammern(const QString& name) { return u'[' + name + u']'; }

// A text field as the installation template declares text fields.
QString definition(const QString& feld, int groesse) {
  const QString f = klammern(feld);
  return QStringLiteral("%1 TEXT(%2) COLLATE %3 CONSTRAINT %1 CHECK (length(%1) <= %2)")
      .arg(f)
      .arg(groesse)
      .arg(QLatin1String(Kollation));
}

struct Feld {
  QString name;
  QString typ;
};

// The table's name as the database spells it; nullopt when it has no such table.
std::optional<QString> tabellenname(Datenbank& db, const QString& tabelle) {
  Abfrage q(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE;"),
            {tabelle});
  if (!q.naechste()) return std::nullopt;
  return q.text(0);
}

std::vector<Feld> felder(Datenbank& db, const QString& tabelle) {
  std::vector<Feld> f;
  Abfrage q(db, QStringLiteral("PRAGMA table_info(%1);").arg(klammern(tabelle)));
  while (q.naechste()) f.push_back({q.text(1), q.text(2)});
  return f;
}

const Feld* finden(const std::vector<Feld>& f, const QString& name) {
  for (const Feld& x : f)
    if (x.name.compare(name, Qt::CaseInsensitive) == 0) return &x;
  return nullptr;
}

int textgroesse(const QString& typ) {
  static const QRegularExpression breite(QStringLiteral("^\\s*(?:TEXT|VARCHAR)\\s*\\((\\d+)\\)"),
                                         QRegularExpression::CaseInsensitiveOption);
  const auto m = breite.match(typ);
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// ---- Table rebuild (the engine cannot drop or change a field in place) ----

// One entry of a CREATE TABLE's list: a field with its name, or a table constraint.
struct Eintrag {
  QString text;
  QString feld; // empty for a table constraint
};

QString erster_name(const QString& t) {
  if (t.isEmpty()) return {};
  const QChar a = t.front();
  const QChar z = a == u'[' ? u']' : a;
  if (a == u'[' || a == u'"' || a == u'`' || a == u'\'') {
    const qsizetype e = t.indexOf(z, 1);
    return e < 0 ? t.mid(1) : t.mid(1, e - 1);
  }
  qsizetype e = 0;
  while (e < t.size() && !t[e].isSpace() && t[e] != u'(') ++e;
  return t.left(e);
}

// Follows quoted names and texts through a scan of SQL: true while c belongs to one
// (its quotes included), so that the scan looks only at the characters outside.
bool zitiert(QChar c, QChar& zitat) {
  if (!zitat.isNull()) {
    if (c == zitat) zitat = QChar();
    return true;
  }
  if (c == u'[') {
    zitat = u']';
    return true;
  }
  if (c == u'"' || c == u'\'' || c == u'`') {
    zitat = c;
    return true;
  }
  return false;
}

// The SQL text without its "--" remarks (a remark may hold a quote or a comma).
QString ohne_bemerkungen(const QString& sql) {
  QString t;
  t.reserve(sql.size());
  QChar zitat;
  for (qsizetype i = 0; i < sql.size(); ++i) {
    const QChar c = sql[i];
    if (zitiert(c, zitat)) {
    } else if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
      while (i < sql.size() && sql[i] != u'\n') ++i;
      if (i < sql.size()) t += u'\n';
      continue;
    }
    t += c;
  }
  return t;
}

// The list between the outer parentheses, cut at the commas of its top level.
std::vector<Eintrag> eintraege(const QString& roh) {
  const QString sql = ohne_bemerkungen(roh);
  const qsizetype anfang = sql.indexOf(u'(');
  const qsizetype ende = sql.lastIndexOf(u')');
  if (anfang < 0 || ende <= anfang) throw Fehler(QStringLiteral("Unbekannter Tabellenaufbau."));
  std::vector<Eintrag> liste;
  QString stueck;
  int tiefe = 0;
  QChar zitat;
  const auto abschliessen = [&] {
    const QString t = stueck.trimmed();
    stueck.clear();
    if (t.isEmpty()) return;
    const QString erstes = t.section(QRegularExpression(QStringLiteral("[\\s(]")), 0, 0).toUpper();
    static const QStringList Einschraenkungen = {QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"),
                                                 QStringLiteral("UNIQUE"), QStringLiteral("CHECK"),
                                                 QStringLiteral("FOREIGN")};
    liste.push_back({t, Einschraenkungen.contains(erstes) ? QString() : erster_name(t)});
  };
  for (qsizetype i = anfang + 1; i < ende; ++i) {
    const QChar c = sql[i];
    if (zitiert(c, zitat)) {
    } else if (c == u'(') {
      ++tiefe;
    } else if (c == u')') {
      --tiefe;
    } else if (c == u',' && tiefe == 0) {
      abschliessen();
      continue;
    }
    stueck += c;
  }
  abschliessen();
  return liste;
}

// Builds the table anew from the changed list inside the running transaction: rows,
// indexes, triggers and the key counter (keys are never reused) come along.
void umbauen(Datenbank& db, const QString& tabelle, const std::function<void(std::vector<Eintrag>&)>& aendern) {
  QString sql;
  {
    Abfrage q(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?;"), {tabelle});
    if (!q.naechste()) throw Fehler(QStringLiteral("Die Tabelle %1 fehlt.").arg(tabelle));
    sql = q.text(0);
  }
  std::vector<Eintrag> alt = eintraege(sql);
  std::vector<Eintrag> neu = alt;
  aendern(neu);
  QStringList spalten;
  for (const Eintrag& n : neu) {
    if (n.feld.isEmpty()) continue;
    const bool gab_es = std::any_of(alt.begin(), alt.end(), [&](const Eintrag& a) {
      return !a.feld.isEmpty() && a.feld.compare(n.feld, Qt::CaseInsensitive) == 0;
    });
    if (gab_es) spalten << klammern(n.feld);
  }
  QStringList neben;
  {
    Abfrage q(db,
              QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type IN ('index', 'trigger') "
                             "AND sql IS NOT NULL;"),
              {tabelle});
    while (q.naechste()) neben << q.text(0);
  }
  std::optional<int64_t> zaehler;
  if (tabellenname(db, QStringLiteral("sqlite_sequence"))) {
    Abfrage q(db, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?;"), {tabelle});
    if (q.naechste()) zaehler = q.zahl(0);
  }
  QStringList texte;
  for (const Eintrag& e : neu) texte << e.text;
  const QString umbau = QStringLiteral("velkaro_umbau");
  db.skript(QStringLiteral("CREATE TABLE %1 (\n  %2\n);").arg(klammern(umbau), texte.join(QStringLiteral(",\n  "))));
  db.skript(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3;")
                .arg(klammern(umbau), spalten.join(QStringLiteral(", ")), klammern(tabelle)));
  db.skript(QStringLiteral("DROP TABLE %1;").arg(klammern(tabelle)));
  db.skript(QStringLiteral("ALTER TABLE %1 RENAME TO %2;").arg(klammern(umbau), klammern(tabelle)));
  for (const QString& s : neben) db.skript(s + u';');
  if (zaehler) {
    if (db.ausfuehren(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?;"),
                      {static_cast<long long>(*zaehler), tabelle}) == 0)
      db.ausfuehren(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?);"),
                    {tabelle, static_cast<long long>(*zaehler)});
  }
}

void anwenden(Datenbank& db, const Aenderung& a) {
  const auto tabelle = tabellenname(db, QString::fromUtf8(a.tabelle));
  if (!tabelle) throw Fehler(QStringLiteral("Die Tabelle %1 fehlt.").arg(QString::fromUtf8(a.tabelle)));
  const QString feld = QString::fromUtf8(a.feld);
  const std::vector<Feld> vorhanden = felder(db, *tabelle);
  const Feld* f = finden(vorhanden, feld);
  const auto ohne_feld = [&](std::vector<Eintrag>& liste) {
    liste.erase(std::remove_if(liste.begin(), liste.end(),
                               [&](const Eintrag& e) { return e.feld.compare(feld, Qt::CaseInsensitive) == 0; }),
                liste.end());
  };
  switch (a.art) {
  case Art::Loeschen:
    if (f) umbauen(db, *tabelle, ohne_feld);
    break;
  case Art::Erweitern:
    // Only a field of exactly the old size: one widened already, or of another size, stays.
    if (f && textgroesse(f->typ) == a.alt) {
      const QString name = f->name;
      umbauen(db, *tabelle, [&](std::vector<Eintrag>& liste) {
        ohne_feld(liste);
        // The widened field comes last among the fields, before the table constraints.
        const auto erste_einschraenkung = std::find_if(liste.begin(), liste.end(),
                                                       [](const Eintrag& e) { return e.feld.isEmpty(); });
        liste.insert(erste_einschraenkung, {definition(name, a.neu), name});
      });
    }
    break;
  }
}

// ---- The installation template ----

struct Vorlagentabelle {
  QString name;
  std::vector<Eintrag> eintraege;
  QString sql;
};
struct Vorlagenindex {
  QString name;
  QString tabelle;
  bool eindeutig;
  QString sql;
};
struct Vorlage {
  std::vector<Vorlagentabelle> tabellen;
  std::vector<Vorlagenindex> indizes;
};

// The statements of a script, cut at the semicolons outside quotes, remarks dropped.
QStringList anweisungen(const QString& skript) {
  QStringList liste;
  QString stueck;
  QChar zitat;
  const auto abschliessen = [&] {
    if (!stueck.trimmed().isEmpty()) liste << stueck.trimmed();
    stueck.clear();
  };
  for (const QChar c : ohne_bemerkungen(skript)) {
    if (!zitiert(c, zitat) && c == u';') {
      abschliessen();
      continue;
    }
    stueck += c;
  }
  abschliessen();
  return liste;
}

Vorlage vorlage_lesen(const QString& skript) {
  constexpr auto Optionen = QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;
  static const QString Name = QStringLiteral("(\\[[^\\]]+\\]|\"[^\"]+\"|[^\\s(]+)");
  static const QRegularExpression Tabelle(QStringLiteral("^CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?") + Name,
                                          Optionen);
  static const QRegularExpression Index(
      QStringLiteral("^CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?") + Name +
          QStringLiteral("\\s+ON\\s+") + Name,
      Optionen);
  Vorlage v;
  for (const QString& a : anweisungen(skript)) {
    if (const auto t = Tabelle.match(a); t.hasMatch())
      v.tabellen.push_back({erster_name(t.captured(1)), eintraege(a), a});
    else if (const auto i = Index.match(a); i.hasMatch())
      v.indizes.push_back({erster_name(i.captured(2)), erster_name(i.captured(3)), !i.captured(1).isEmpty(), a});
  }
  return v;
}

// The template the installation of this program version lays out, as the program carries it.
Vorlage vorlage(const char* datei) {
  static const bool registriert = (schemaRegistrieren(), true);
  (void)registriert;
  QFile f(QStringLiteral(":/schema/") + QLatin1String(datei));
  if (!f.open(QIODevice::ReadOnly))
    throw Fehler(QStringLiteral("Die Datenbankvorlage %1 fehlt im Programm.").arg(QLatin1String(datei)));
  return vorlage_lesen(QString::fromUtf8(f.readAll()));
}

bool hat_index(Datenbank& db, const QString& name) {
  Abfrage q(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE;"), {name});
  return q.naechste();
}

// The fields of a template table that the database's table lacks, added as the template
// declares them: type, width with its check, default and collation. A table the
// database lacks is created as the template lays it out; true then.
bool felder_ergaenzen(Datenbank& db, const Vorlagentabelle& t) {
  const auto tabelle = tabellenname(db, t.name);
  if (!tabelle) {
    db.skript(t.sql + u';');
    return true;
  }
  const std::vector<Feld> vorhanden = felder(db, *tabelle);
  for (const Eintrag& e : t.eintraege)
    if (!e.feld.isEmpty() && !finden(vorhanden, e.feld))
      db.skript(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2;").arg(klammern(*tabelle), e.text));
  return false;
}

// The template's plain indexes that the database lacks. A unique index may meet rows
// that break it; it comes by its own conversion, but on a table created just now.
void indizes_ergaenzen(Datenbank& db, const Vorlage& v, const QStringList& neue_tabellen) {
  for (const Vorlagenindex& i : v.indizes) {
    const bool neu = neue_tabellen.contains(i.tabelle, Qt::CaseInsensitive);
    if ((!i.eindeutig || neu) && tabellenname(db, i.tabelle) && !hat_index(db, i.name)) db.skript(i.sql + u';');
  }
}

// Brings the database's tables up to the template, a step per table and one for the indexes.
void vorlage_einpflegen(Datenbank& db, const Vorlage& v, const std::function<void()>& nach_schritt) {
  QStringList neue_tabellen;
  for (const Vorlagentabelle& t : v.tabellen) {
    if (felder_ergaenzen(db, t)) neue_tabellen << t.name;
    nach_schritt();
  }
  indizes_ergaenzen(db, v, neue_tabellen);
  nach_schritt();
}

// Databases laid out before the program had its own collation compare their texts
// without it; their tables are rebuilt with it, and their indexes then follow it.
void kollation_angleichen(Datenbank& db) {
  static const QRegularExpression nocase(QStringLiteral("COLLATE\\s+NOCASE\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
  std::vector<QString> tabellen;
  {
    Abfrage q(db,
              QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%';"));
    while (q.naechste())
      if (nocase.match(q.text(1)).hasMatch()) tabellen.push_back(q.text(0));
  }
  const QString ersatz = QStringLiteral("COLLATE ") + QLatin1String(Kollation);
  for (const QString& t : tabellen)
    umbauen(db, t, [&](std::vector<Eintrag>& liste) {
      for (Eintrag& e : liste) e.text.replace(nocase, ersatz);
    });
}

// A person is enrolled in a course once: the unique index of the template replaces the
// plain participant index, unless doubled enrolments are there, which stay untouched.
// Tried at every upgrade, not once as a data step, so that the index comes with the first
// upgrade after the doubles were cleared.
void teilnahmen_eindeutig(Datenbank& db) {
  const auto tabelle = tabellenname(db, QStringLiteral("teilnahmen"));
  if (!tabelle) return;
  const auto f = felder(db, *tabelle);
  if (!finden(f, QStringLiteral("tna_teilnehmer_id")) || !finden(f, QStringLiteral("tna_kurs_id"))) return;
  {
    Abfrage da(
        db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'teilnahmen_teilnehmer_kurs';"));
    if (da.naechste()) return;
  }
  {
    Abfrage doppelt(db, QStringLiteral("SELECT 1 FROM %1 GROUP BY tna_teilnehmer_id, tna_kurs_id "
                                       "HAVING count(*) > 1 LIMIT 1;")
                            .arg(klammern(*tabelle)));
    if (doppelt.naechste()) return;
  }
  db.skript(QStringLiteral("CREATE UNIQUE INDEX [teilnahmen_teilnehmer_kurs] ON %1 ([tna_teilnehmer_id], [tna_kurs_id]);")
                .arg(klammern(*tabelle)));
  db.skript(QStringLiteral("DROP INDEX IF EXISTS [teilnahmen_teilnehmer];"));
}

// Closes the database and shows what went wrong; false.
bool aktualisierung_gescheitert(const QString& datenbank, const std::exception& e) {
  Datenbank::schliessen(datenbank);
  const auto* f = dynamic_cast<const Fehler*>(&e);
  QString text = QStringLiteral("Beim Datenbankupdate trat ein Fehler auf.");
  text += QStringLiteral("\n\n%1\n%2").arg(datenbank, f ? f->meldung() : QString::fromLocal8Bit(e.what()));
  Meldung(text, Kritisch, QString::fromUtf8(Updatetitel));
  return false;
}

} // namespace

void Aktualisierung_Eingriff_setzen(std::function<void(const QString&, int)> e) { eingriff() = std::move(e); }

const std::vector<Datenschritt>& Datenschritte() {
  // A new step goes at the end, with the version that brings it.
  static const std::vector<Datenschritt> liste = {
      {7'080'000, "kollation_angleichen", kollation_angleichen},
  };
  return liste;
}

bool Datenbank_aktualisieren(const QString& datenbank, const QString& passwort, int64_t version) {
  return Datenbank_aktualisieren(datenbank, passwort, version, Datenschritte());
}

bool Datenbank_aktualisieren(const QString& datenbank, const QString& passwort, int64_t version,
                             const std::vector<Datenschritt>& schritte) {
  try {
    auto db = Datenbank::oeffnen(datenbank, passwort);
    {
      // All rows or none: the engine's schema changes are part of the transaction.
      Transaktion t(*db);
      int64_t bisher = 0;
      {
        Abfrage v(*db, QStringLiteral("PRAGMA user_version;"));
        if (v.naechste()) bisher = v.zahl(0);
      }
      int n = 0;
      vorlage_einpflegen(*db, vorlage("velkaro.sql"), [&] { schritt(datenbank, ++n); });
      teilnahmen_eindeutig(*db);
      for (const Aenderung& a : Aenderungen) {
        anwenden(*db, a);
        schritt(datenbank, ++n);
      }
      for (const Datenschritt& d : schritte) {
        // One the database has had waits, and so does one that a later version brings.
        if (d.version <= bisher || d.version > version) continue;
        d.ausfuehren(*db);
        schritt(datenbank, ++n);
      }
      db->skript(QStringLiteral("PRAGMA user_version = %1;").arg(version));
      t.bestaetigen();
    }
    Datenbank::schliessen(datenbank);
    return true;
  } catch (const std::exception& e) {
    return aktualisierung_gescheitert(datenbank, e);
  }
}

bool Anmeldedatenbank_aktualisieren(const QString& datenbank) {
  try {
    auto db = Datenbank::oeffnen(datenbank, QString());
    {
      Transaktion t(*db);
      vorlage_einpflegen(*db, vorlage("anmeldungen.sql"), [] {});
      t.bestaetigen();
    }
    Datenbank::schliessen(datenbank);
    return true;
  } catch (const std::exception& e) {
    return aktualisierung_gescheitert(datenbank, e);
  }
}

void Datenbank_komprimieren(int& fehler, const QString& datenbank, const QString& passwort) {
  fehler = 0;
  QString ordner = sicherungsordner_von(datenbank);
  Datenbank::schliessen(datenbank);
  if (!Ordnerpfad_anlegen(ordner)) {
    fehler = 70;
    Fehlermeldung(fehler, ordner);
    return;
  }
  int f = 0;
  DB_komprimieren_als(f, datenbank, passwort, ordner, Sicherung_vor_Komprimierung,
                      QStringLiteral("(Fehler 70)\n\n") + Fehlertext(70));
  if (f != 0) fehler = 70;
}

} // namespace velkaro::update
