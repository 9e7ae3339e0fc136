#include "install/Anlage.h"

#include "core/Fehler.h"
#include "core/Ini.h"
#include "core/Textdatei.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>
#include <unistd.h>

// Resources of a static library must be registered by hand.
static void ressourcenRegistrieren() { Q_INIT_RESOURCE(installation); }

namespace velkaro {
namespace {
QString ressource(const QString& name) {
  static const bool registriert = (ressourcenRegistrieren(), true);
  (void)registriert;
  QFile f(QStringLiteral(":/installation/") + name);
  if (!f.open(QIODevice::ReadOnly)) throw Fehler(QStringLiteral("Installationsdatei %1 fehlt.").arg(name));
  return QString::fromUtf8(f.readAll());
}

void ordner(const QString& pfad) {
  if (!Ordnerpfad_anlegen(pfad))
    throw DateiFehler(QStringLiteral("Das Verzeichnis %1 konnte nicht angelegt werden.").arg(pfad));
}

} // namespace

QString Schema_Hauptdatenbank() { return ressource(QStringLiteral("velkaro.sql")); }
QString Demodaten() { return ressource(QStringLiteral("demo.sql")); }

void Datenbank_anlegen(const QString& pfad, const QString& passwort, const QString& skript) {
  QFile::remove(pfad);
  // Created here, so that the file is shared as its folder is.
  if (const int fd = Datei_neu_anlegen(pfad); fd >= 0) ::close(fd);
  sqlite3* db = nullptr;
  const QByteArray name = QFile::encodeName(pfad);
  int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK && !passwort.isEmpty()) {
    const QByteArray pw = passwort.toUtf8();
    rc = sqlite3_key(db, pw.constData(), static_cast<int>(pw.size()));
  }
  char* meldung = nullptr;
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, skript.toUtf8().constData(), nullptr, nullptr, &meldung);
  const QString text = meldung ? QString::fromUtf8(meldung) : QString::fromUtf8(sqlite3_errmsg(db));
  sqlite3_free(meldung);
  sqlite3_close(db);
  if (rc != SQLITE_OK) {
    QFile::remove(pfad);
    throw Fehler(QStringLiteral("Die Datenbank %1 konnte nicht angelegt werden: %2").arg(pfad, text));
  }
}

void Installation_anlegen(const Installationsvorgaben& v) {
  QString prog = v.programmordner;
  if (!prog.endsWith(u'/')) prog += u'/';
  ordner(prog);
  const QString ini = prog + QStringLiteral("Installation.ini");
  INI_schreiben(QStringLiteral("Datenbank"), QStringLiteral("Passwort"), v.passwort, ini);
  INI_schreiben(QStringLiteral("Einrichtungen"), QStringLiteral("Anzahl"),
                QString::number(v.einrichtungen), ini);

  const QString vorlage = prog + QStringLiteral("E000/");
  ordner(vorlage);
  Datenbank_anlegen(vorlage + QStringLiteral("velkaro.mdb"), v.passwort, Schema_Hauptdatenbank());
  Ansi_Zeilen_schreiben(vorlage + QStringLiteral("Stamm.dat"), QStringList(20, QString()));

  for (int e = 1; e <= v.einrichtungen; ++e) {
    const QString kennung = u'E' + QString::number(e).rightJustified(3, u'0');
    const QString name1 = v.namen.value(2 * (e - 1), QStringLiteral("Einrichtung %1").arg(e));
    const QString name2 = v.namen.value(2 * (e - 1) + 1);
    INI_schreiben(QStringLiteral("Einrichtungen"), kennung + QStringLiteral("_Zeile1"), name1, ini);
    INI_schreiben(QStringLiteral("Einrichtungen"), kennung + QStringLiteral("_Zeile2"), name2, ini);
    const QString dir = prog + kennung + u'/';
    ordner(dir);
    QString skript = Schema_Hauptdatenbank();
    if (v.demodaten && e == 1) skript += Demodaten();
    Datenbank_anlegen(dir + QStringLiteral("velkaro.mdb"), v.passwort, skript);
    QStringList stamm(20, QString());
    stamm[0] = name1;
    stamm[1] = name2;
    if (v.demodaten && e == 1) {
      stamm = {name1, name2, QStringLiteral("Schulstraße 5"), QStringLiteral("12345"),
               QStringLiteral("Musterstadt"), QStringLiteral("01234 5000"),
               QStringLiteral("01234 5001"), QStringLiteral("Petra Lehmann"),
               QStringLiteral("Sparkasse Musterstadt"), QStringLiteral("12030000"),
               QStringLiteral("202051"), QStringLiteral("Volkshochschule Musterstadt"),
               QStringLiteral("Frau"), QStringLiteral("Nein"), QString(),
               QStringLiteral("kurse@example.org"), QStringLiteral("DE02120300000000202051"),
               QStringLiteral("BYLADEM1001"), QStringLiteral("DE98ZZZ09999999999"), QString()};
    }
    Ansi_Zeilen_schreiben(dir + QStringLiteral("Stamm.dat"), stamm);
  }
}

} // namespace velkaro
