// Saves a picture of one window of the program on an installation, without a screen:
//   velkaro-fensterbild INSTALLATION FENSTER BILD.png
// FENSTER: kursbearbeitung, kurswahl, teilnehmer, dozenten, listenvorschau. The window
// shows the first record of facility 1 (the preview: the participant list of its first
// course), as its administrator sees it.
#include "core/Datenbank.h"
#include "core/Einrichtung.h"
#include "core/Wartung.h"
#include "core/Fehler.h"
#include "core/Fenster.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Meldungen.h"
#include "courses/Kursbearbeitung.h"
#include "courses/Kurswahl.h"
#include "lists/ListenDrucken.h"
#include "output/Anzeige.h"
#include "output/Ausgabe.h"
#include "persons/Dozenten.h"
#include "persons/Teilnehmer.h"
#include "shell/Fensteranmeldung.h"
#include "shell/Symbole.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QPixmap>
#include <QTextStream>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

using namespace velkaro;

namespace {

int64_t erster(const char* sql) {
  Abfrage q(Hauptdatenbank(), QString::fromLatin1(sql));
  return q.naechste() ? q.zahl(0) : 0;
}

const std::map<QString, std::function<std::unique_ptr<QWidget>()>>& Fenster() {
  static const std::map<QString, std::function<std::unique_ptr<QWidget>()>> fenster{
      {QStringLiteral("kursbearbeitung"),
       [] {
         G.Aufrufmodus_Kurs = 0;
         G.Kurs_ID = erster("select [kur_id] from [kurse] order by [kur_id] limit 1;");
         return std::make_unique<Kursbearbeitung>();
       }},
      {QStringLiteral("kurswahl"),
       [] {
         G.Aufrufmodus_Kurs = 0;
         G.Kurs_ID = 0;
         return std::make_unique<Kurswahl>();
       }},
      {QStringLiteral("teilnehmer"),
       [] {
         G.Aufrufmodus_Teilnehmer = 0;
         G.Datensatz_ID = 0;
         return std::make_unique<Teilnehmer>();
       }},
      {QStringLiteral("listenvorschau"),
       []() -> std::unique_ptr<QWidget> {
         G.Seitenzaehler = 0;
         G.Anzeige_Auswertung = 0;
         Teilnehmerliste_Beitrag(Ziel_Anzeige, erster("select [kur_id] from [kurse] order by [kur_id] limit 1;"),
                                 QString());
         return std::make_unique<Anzeige>();
       }},
      {QStringLiteral("dozenten"),
       [] {
         G.Aufrufmodus_Dozenten = 0;
         G.Datensatz_ID = 0;
         return std::make_unique<Dozenten>();
       }},
  };
  return fenster;
}

} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTextStream err(stderr);
  const QStringList args = app.arguments().mid(1);
  if (args.size() != 3 || !Fenster().count(args[1])) {
    err << "Aufruf: velkaro-fensterbild INSTALLATION FENSTER BILD.png\nFENSTER:";
    for (const auto& [name, _] : Fenster()) err << ' ' << name;
    err << '\n';
    return 2;
  }
  // A picture, not a session: every message is answered at once and told on the terminal.
  Meldungsantworter_setzen([&err](const QString& text, int, const QString&) {
    err << text << '\n';
    err.flush();
    return 1;
  });
  try {
    Fenster_anmelden();
    Logo_setzen(Programmlogo().toImage());
    G.Programmordner = QDir(args[0]).absolutePath() + u'/';
    G.Programmtitel = QStringLiteral("Velkaro");
    G.Datenbankpasswort = INI_lesen(QStringLiteral("Datenbank"), QStringLiteral("Passwort"), QString(),
                                    G.Programmordner + QStringLiteral("Installation.ini"));
    DB_Seitengroesse_einstellen(G.Programmordner + QStringLiteral("Installation.ini"));
    G.Tagesdatum = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    G.Benutzername = QStringLiteral("ADMINISTRATOR");
    G.Benutzernummer = 1;
    G.Arbeitsplatz = QStringLiteral("BILD");
    Meldungstexte_setzen();
    Installation_lesen();
    G.Einrichtung_Nr = 1;
    G.Berechtigungen[1] = 1;
    Einrichtung_einrichten(1);
    std::unique_ptr<QWidget> fenster = Fenster().at(args[1])();
    // The forms load their records on activation, as when an opener shows them.
    if (auto* a = dynamic_cast<Aktivierbar*>(fenster.get()); a && !a->aktivieren()) {
      err << "Das Fenster " << args[1] << " ließ sich nicht öffnen.\n";
      return 1;
    }
    fenster->show();
    // Let the window finish its layout and fill its lists before it is grabbed.
    for (int i = 0; i < 20; ++i) app.processEvents();
    if (!fenster->grab().save(args[2])) {
      err << "Das Bild " << args[2] << " konnte nicht gespeichert werden.\n";
      return 1;
    }
  } catch (const Fehler& f) {
    err << f.meldung() << '\n';
    return 1;
  }
  return 0;
}
