#include "core/tests/support/Testinstallation.h"

#include "core/Buchung.h"
#include "core/Datenbank.h"
#include "core/Einrichtung.h"
#include "core/Fehlerfalle.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Wartung.h"
#include "core/Textdatei.h"
#include "install/Anlage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <csignal>
#include <sys/resource.h>
#include <algorithm>
#include <sys/stat.h>
#include <sqlite3.h>
#include <stdexcept>

namespace velkaro::test {

QApplication& Testanwendung() {
  // Static because QApplication keeps referring to argc and argv for as long as it lives.
  static int argc = 1;
  static char name[] = "velkaro-test";
  static char* argv[] = {name, nullptr};
  // The program's own application, with its last guard of every event.
  // Never destroyed: at exit, Qt's own statics (QTest's input devices) may already be gone.
  static QApplication* a = new Anwendung(argc, argv);
  return *a;
}

Testinstallation::Testinstallation(bool demodaten, int einrichtungen) {
  if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
  // Connections and shared state of an earlier test are dropped first, so that nothing still
  // refers to its folder. The installation must be on disk before Testzustand_setzen reads it, and
  // facility 1 is set up last, on that state.
  Datenbank::alle_schliessen();
  G = Global{};
  Installationsvorgaben v;
  v.programmordner = dir_.path() + QStringLiteral("/programm");
  v.passwort = QString::fromLatin1(Passwort);
  v.einrichtungen = einrichtungen;
  v.demodaten = demodaten;
  v.namen = {QStringLiteral("Testschule"), QStringLiteral("Zweite Zeile")};
  Installation_anlegen(v);
  Testzustand_setzen(v.programmordner, dir_.path() + QStringLiteral("/profil/"));
  Einrichtung_einrichten(1);
}

void Testzustand_setzen(const QString& programmordner, const QString& profilordner) {
  // The separator is added here, whereas profilordner is taken as it comes; the constructor
  // therefore passes it with a trailing slash.
  G.Programmordner = programmordner + u'/';
  G.Profilordner = profilordner;
  G.Datenbankpasswort = QString::fromLatin1(Testinstallation::Passwort);
  G.Tagesdatum = QStringLiteral("26.12.2026");
  // Bookings and debit runs take today's date afresh: the tests' day, whenever they run.
  Tagesquelle_setzen([] { return QStringLiteral("26.12.2026"); });
  G.Benutzername = QStringLiteral("TESTER");
  G.Benutzernummer = 1;
  G.Arbeitsplatz = QString::fromLatin1(Testinstallation::Arbeitsplatz);
  G.Programmtitel = QStringLiteral("Velkaro");
  Meldungstexte_setzen();
  Installation_lesen();
  G.Einrichtung_Nr = 1;
  G.Berechtigungen[1] = 1;
}

Testinstallation::~Testinstallation() {
  // A check still running in the background belongs to this installation.
  Datenbankpruefung_abbrechen();
  // Has to run while the folder still exists: dir_ deletes it only after this body. The date
  // source is reset at the end so that the fixed day does not outlive the installation.
  Uebrige_Sperren_pruefen();
  Datenbank::alle_schliessen();
  Tagesquelle_setzen({});
}

void Testinstallation::Sperre_erwarten(const QString& login, int bereich) {
  // Stored in capitals, because the check compares logins in capitals.
  erwartete_Sperren_.emplace_back(login.toUpper(), bereich);
}

void Testinstallation::Uebrige_Sperren_pruefen() const {
  // Only inside a test can a failure be told to it.
  if (sperren_frei_ || !::testing::UnitTest::GetInstance()->current_test_info()) return;
  QDirIterator it(dir_.path(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString pfad = it.next();
    if (it.fileName().toLower() != u"netz.dat") continue;
    const auto zeilen = Ansi_Zeilen_lesen(pfad);
    if (!zeilen) continue;
    // Starts at 1, so the first line is not taken for a lock. In the others the tab-separated
    // fields 0, 2 and 3 are login, workstation and area: "tester", anything, "PLATZ1", "5" becomes
    // the pair (TESTER, 5).
    for (qsizetype i = 1; i < zeilen->size(); ++i) {
      const QStringList f = zeilen->at(i).split(u'\t');
      // The test's own user at its workstation: what the program took for it. Locks a
      // test set up for others it tells apart itself.
      if (f.size() < 4 || f[2].toUpper() != QString::fromLatin1(Arbeitsplatz) ||
          (f[0].toUpper() != u"TESTER" && f[0].toUpper() != G.Benutzername.toUpper()))
        continue;
      const std::pair<QString, int> sperre{f[0].toUpper(), f[3].toInt()};
      // ADD_FAILURE does not stop the loop, so every forgotten lock is reported, not just the
      // first.
      if (std::find(erwartete_Sperren_.begin(), erwartete_Sperren_.end(), sperre) == erwartete_Sperren_.end())
        ADD_FAILURE() << "Sperre am Arbeitsplatz zurückgelassen: " << pfad.toStdString() << ": "
                      << zeilen->at(i).toStdString();
    }
  }
}

QString Testinstallation::programmordner() const { return G.Programmordner; }
QString Testinstallation::einrichtungsordner() const { return G.Einrichtungsordner; }

Meldungsrekorder::Meldungsrekorder() {
  // The handler captures this, so the recorder must not be moved and has to withdraw the handler
  // in its destructor.
  Meldungsantworter_setzen([this](const QString& text, int stil, const QString&) {
    // The number of running statements is taken at the moment of the message; later it could no
    // longer be told.
    meldungen_.push_back({text, stil, Datenbank::alle_laufendenAnweisungen()});
    if (!antworten_.empty()) {
      const int a = antworten_.front();
      antworten_.pop_front();
      return a;
    }
    // The lowest three bits of the style select the buttons; other bits do not affect the default
    // answer.
    return (stil & 0x7) == JaNein ? static_cast<int>(AntwortJa) : static_cast<int>(AntwortOK);
  });
  Eingabeantworter_setzen([this](const Eingabeanfrage& a) -> std::optional<QString> {
    anfragen_.push_back(a);
    std::optional<QString> e;
    // An empty optional means cancelled, so a used-up script cancels instead of waiting.
    if (eingaben_.empty()) return e;
    e.swap(eingaben_.front());
    eingaben_.pop_front();
    return e;
  });
}

Meldungsrekorder::~Meldungsrekorder() {
  Meldungsantworter_setzen({});
  Eingabeantworter_setzen({});
}

void Meldungsrekorder::eingaben(std::initializer_list<std::optional<QString>> e) {
  // Appends, so repeated calls extend the script and do not replace answers still waiting.
  eingaben_.insert(eingaben_.end(), e);
}

Aussenrekorder::Aussenrekorder() {
  // The call is recorded before its result is chosen, so failing calls appear in auftraege() as
  // well.
  Aussenantworter_setzen([this](const Aussenauftrag& a) {
    auftraege_.push_back(a);
    if (ergebnisse_.empty()) return static_cast<int>(AussenOK);
    const int r = ergebnisse_.front();
    ergebnisse_.pop_front();
    return r;
  });
}

Aussenrekorder::~Aussenrekorder() { Aussenantworter_setzen({}); }

void Aussenrekorder::antworten(std::initializer_list<int> e) { ergebnisse_.insert(ergebnisse_.end(), e); }

void Meldungsrekorder::antworten(std::initializer_list<int> a) { antworten_.insert(antworten_.end(), a); }

QStringList Meldungsrekorder::texte() const {
  QStringList t;
  for (const auto& m : meldungen_) t << m.text;
  return t;
}

QStringList Meldungsrekorder::bei_laufender_Anweisung() const {
  QStringList t;
  for (const auto& m : meldungen_)
    if (m.laufende_Anweisungen > 0) t << m.text;
  return t;
}

int Rechte(const QString& pfad) {
  struct stat st {};
  if (::stat(QFile::encodeName(pfad).constData(), &st) != 0) return -1;
  // The mask drops the file type and the set-id and sticky bits, so the result compares directly
  // with a number such as 0775.
  return static_cast<int>(st.st_mode & 0777);
}

void Mit_Dateigrenze(long long bytes, const std::function<void()>& tun) {
  // By default this signal would end the process at the first write beyond the limit. Ignored, it
  // lets the write return an error. It stays ignored after the call.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit vorher {};
  if (::getrlimit(RLIMIT_FSIZE, &vorher) != 0) throw std::runtime_error("Dateigrenze nicht lesbar");
  rlimit klein = vorher;
  // Only the soft limit is lowered. The hard one stays, so the old value can be restored without
  // root, and that happens when tun throws too. The limit covers every file this process writes
  // meanwhile.
  klein.rlim_cur = static_cast<rlim_t>(bytes);
  if (::setrlimit(RLIMIT_FSIZE, &klein) != 0) throw std::runtime_error("Dateigrenze nicht setzbar");
  try {
    tun();
  } catch (...) {
    ::setrlimit(RLIMIT_FSIZE, &vorher);
    throw;
  }
  ::setrlimit(RLIMIT_FSIZE, &vorher);
}

void Geteilter_Ordner(const QString& pfad) {
  if (::chmod(QFile::encodeName(pfad).constData(), 0775) != 0)
    throw std::runtime_error("Ordnerrechte nicht setzbar: " + pfad.toStdString());
}

namespace {
// Opens the file with the bare engine at that page size; nullptr when it will not read.
sqlite3* roh_oeffnen(const QString& pfad, const QString& passwort, int seiten, bool anlegen) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(pfad).constData(), &db,
                      SQLITE_OPEN_READWRITE | (anlegen ? SQLITE_OPEN_CREATE : 0), nullptr) != SQLITE_OK) {
    // SQLite may hand out a handle even when opening fails, and it must be closed as well; closing
    // nullptr does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  const QByteArray pw = passwort.toUtf8();
  QByteArray pragma = "PRAGMA page_size = " + QByteArray::number(seiten) + ';';
  if (!passwort.isEmpty()) {
    // The key has to be set before the first access, and the page size of an encrypted file after
    // the key but before any read.
    sqlite3_key(db, pw.constData(), static_cast<int>(pw.size()));
    pragma = "PRAGMA cipher_page_size = " + QByteArray::number(seiten) + ';';
  }
  // Opening and setting the key read nothing yet. Only this query touches the file and shows
  // whether key and page size fit.
  if (sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}
} // namespace

// Creating and dropping a table forces a write, so the file ends up without tables but with its
// 1024-byte pages fixed.
void Datei_mit_alten_Seiten(const QString& pfad, const QString& passwort) {
  sqlite3* db = roh_oeffnen(pfad, passwort, 1024, true);
  // The first write fixes the page size.
  if (!db || sqlite3_exec(db, "CREATE TABLE [anlage] (x); DROP TABLE [anlage];", nullptr, nullptr, nullptr) != SQLITE_OK)
    throw std::runtime_error("Datei mit 1-KB-Seiten nicht angelegt");
  sqlite3_close(db);
}

int Seitengroesse_roh(const QString& pfad, const QString& passwort) {
  for (int seiten : {1024, 4096}) {
    sqlite3* db = roh_oeffnen(pfad, passwort, seiten, false);
    if (!db) continue;
    int gelesen = 0;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA page_size;", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      gelesen = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    // A file without key reads at any size given; its own header decides.
    if (gelesen == seiten || passwort.isEmpty()) return gelesen;
  }
  return 0;
}

} // namespace velkaro::test
