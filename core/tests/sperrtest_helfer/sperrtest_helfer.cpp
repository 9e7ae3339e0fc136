// A workstation that contends for course locks and comes and goes with a guest
// sign-on, while it keeps one lock and one sign-on of its own the whole time.
// Arguments: facility dir, program dir, mark log, start file, rounds, number.
// The workstation name comes from VELKARO_ARBEITSPLATZ.
#include "core/Anmeldung.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Sperren.h"
#include "core/Textdatei.h"
#include "core/Texte.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <exception>

using namespace velkaro;

namespace {

// Set by melden and not cleared again: it stops the rounds before the next one begins and turns
// the exit code into 1.
bool fehler = false;

// Goes to standard error because standard output carries the line with the two counts.
void melden(const QString& text) {
  std::fprintf(stderr, "%s: %s\n", qPrintable(Rechnername()), qPrintable(text));
  fehler = true;
}

// Enter and leave marks of a held lock, in one order seen by every workstation.
void markieren(const QString& protokoll, char art, int64_t satz) {
  // Declared before the file and so destroyed after it: the line is written out and the file
  // closed before the next workstation gets the lock.
  Dateisperre sperre(protokoll);
  QFile f(protokoll);
  if (!f.open(QIODevice::Append)) return melden(QStringLiteral("Protokoll nicht beschreibbar"));
  f.write(QStringLiteral("%1 %2 %3\n").arg(QChar::fromLatin1(art)).arg(Rechnername()).arg(satz).toUtf8());
}

// Compares the workstation as well as the user, since every process of this helper signs on as
// NUTZER. Area 10 is the one main takes its lasting lock in.
bool eigene_Sperre_da(int64_t satz) {
  const auto s = Sperren_lesen();
  return std::any_of(s.begin(), s.end(), [&](const Sperreintrag& e) {
    return e.benutzer == G.Benutzername && e.arbeitsplatz == Rechnername() && e.bereich == 10 && e.datensatz == satz;
  });
}

bool angemeldet(const QString& login) {
  const auto a = Anmeldungen_lesen();
  return std::any_of(a.begin(), a.end(), [&](const Anmeldeeintrag& e) {
    // The sign-on list is searched for the workstation name in upper case, the lock list above for
    // the name as it is.
    return e.benutzer == login && e.arbeitsplatz == Rechnername().toUpper();
  });
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 7) return 2;
  G.Einrichtungsordner = QString::fromLocal8Bit(argv[1]);
  G.Programmordner = QString::fromLocal8Bit(argv[2]);
  const QString protokoll = QString::fromLocal8Bit(argv[3]);
  const QString startdatei = QString::fromLocal8Bit(argv[4]);
  const int runden = std::atoi(argv[5]);
  const int nummer = std::atoi(argv[6]);
  G.Tagesdatum = QStringLiteral("26.12.2026");
  const QString login = QStringLiteral("NUTZER");
  const QString gast = QStringLiteral("GAST");
  G.Benutzername = login;
  G.Benutzernummer = nummer;
  // A message box counts as a failure here; it is answered with No so that the run does not wait
  // for anybody.
  Meldungsantworter_setzen([](const QString& text, int, const QString&) {
    melden(QStringLiteral("Meldung: ") + text);
    return static_cast<int>(AntwortNein);
  });

  int vergeben = 0, abgelehnt = 0;
  try {
    bool anmelden = true, ok = false;
    QString meldung;
    Anmeldung_verwalten(anmelden, login, nummer, ok, {});
    if (!ok) melden(QStringLiteral("Anmeldung abgelehnt"));
    // Helpers with different numbers lock different records, number 3 for example record 103, so
    // these lasting locks do not get in each other's way.
    const int64_t eigener_satz = 100 + nummer;
    Sperre_setzen(login, nummer, eigener_satz, 10, ok, meldung);
    if (!ok) melden(QStringLiteral("eigene Sperre abgelehnt"));

    while (!QFileInfo::exists(startdatei)) QThread::msleep(2);

    // With number 0 the first five rounds ask for the records 1, 2, 1, 2 and -1. With number 1
    // they begin with 2, so neighbours keep changing places.
    for (int i = 0; i < runden && !fehler; ++i) {
      // Two courses and, now and then, the whole area.
      const int64_t satz = i % 5 == 4 ? -1 : (i + nummer) % 2 + 1;
      Sperre_setzen(login, nummer, satz, 3, ok, meldung);
      if (ok) {
        ++vergeben;
        // Both marks are written while the lock is held. If L came after Sperre_aufheben, another
        // workstation's E could precede it and look like a double grant.
        markieren(protokoll, 'E', satz);
        QThread::msleep(1);
        markieren(protokoll, 'L', satz);
        Sperre_aufheben(login, nummer, 3, {});
      } else {
        // A refusal is an expected outcome under contention and is only counted.
        ++abgelehnt;
      }

      // The guest uses the global user name for a while. It must be set back before
      // eigene_Sperre_da, which looks for the lock under G.Benutzername.
      G.Benutzername = gast;
      anmelden = true;
      Anmeldung_verwalten(anmelden, gast, 0, ok, {});
      if (!ok || !angemeldet(gast)) melden(QStringLiteral("Gastanmeldung fehlt"));
      anmelden = false;
      Anmeldung_verwalten(anmelden, gast, 0, ok, {});
      if (!ok || angemeldet(gast)) melden(QStringLiteral("Gastanmeldung nicht entfernt"));
      G.Benutzername = login;

      if (!eigene_Sperre_da(eigener_satz)) melden(QStringLiteral("eigene Sperre verloren"));
      if (!angemeldet(login)) melden(QStringLiteral("eigene Anmeldung verloren"));
    }
  } catch (const std::exception& e) {
    melden(QString::fromUtf8(e.what()));
  }
  std::printf("%d %d\n", vergeben, abgelehnt);
  return fehler ? 1 : 0;
}
