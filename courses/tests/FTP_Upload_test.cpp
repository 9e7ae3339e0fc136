// The upload against a real FTP server on the loopback address: Debian's pyftpdlib,
// plain and with explicit TLS under a certificate made for the test.
#include "courses/Webexport.h"

#include "core/Ini.h"
#include "courses/tests/Kurswahl_hilfe.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

constexpr const char* Python = "/usr/bin/python3"; // Debian's own, with its packages
constexpr const char* Benutzer = "velkaro";
constexpr const char* Kennwort = "Ftp-Geheim";

const char* const Serverskript = R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
wurzel, rechte, zertifikat, schluessel = sys.argv[1:5]
zugang = DummyAuthorizer()
zugang.add_user("velkaro", "Ftp-Geheim", wurzel, perm=rechte)
if zertifikat:
    from pyftpdlib.handlers import TLS_FTPHandler, TLS_DTPHandler
    class Datenkanal(TLS_DTPHandler):
        # Clients such as libcurl secure the data connection as soon as it stands,
        # before the transfer command; pyftpdlib would take the handshake for a
        # closed connection and drop it.
        def readable(self):
            if self._ssl_accepting or self._ssl_want_read:
                return True
            return self.receive
    handler = TLS_FTPHandler
    handler.dtp_handler = Datenkanal
    handler.certfile = zertifikat
    handler.keyfile = schluessel
    handler.tls_control_required = True
    handler.tls_data_required = True
else:
    handler = FTPHandler
handler.authorizer = zugang
server = FTPServer(("127.0.0.1", 0), handler)
print(server.address[1], flush=True)
server.serve_forever()
)";

// A loopback port that was free a moment ago and on which nobody listens.
int freier_anschluss() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t laenge = sizeof a;
  int anschluss = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &laenge) == 0)
    anschluss = ntohs(a.sin_port);
  ::close(s);
  return anschluss;
}

bool ausfuehrbar(const QString& programm, const QStringList& argumente) {
  QProcess p;
  p.start(programm, argumente);
  return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class FtpServer {
public:
  FtpServer(const QString& ordner, const QString& wurzel, const QString& rechte, const QString& zertifikat = {},
            const QString& schluessel = {}) {
    const QString skript = ordner + QStringLiteral("/ftpserver.py");
    QFile f(skript);
    if (f.open(QIODevice::WriteOnly)) f.write(Serverskript);
    f.close();
    prozess_.setProcessChannelMode(QProcess::SeparateChannels);
    prozess_.start(QString::fromLatin1(Python), {skript, wurzel, rechte, zertifikat, schluessel});
    if (!prozess_.waitForStarted(10000)) return;
    while (!prozess_.canReadLine() && prozess_.waitForReadyRead(10000)) {
    }
    anschluss_ = prozess_.readLine().trimmed().toInt();
  }
  ~FtpServer() {
    prozess_.kill();
    prozess_.waitForFinished(5000);
  }
  int anschluss() const { return anschluss_; }
  QString fehler() { return QString::fromUtf8(prozess_.readAllStandardError()); }

private:
  QProcess prozess_;
  int anschluss_ = 0;
};

class FtpUpload : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Testanwendung(); }
  void SetUp() override {
    if (!QFile::exists(QString::fromLatin1(Python)) ||
        !ausfuehrbar(QString::fromLatin1(Python), {QStringLiteral("-c"), QStringLiteral("import pyftpdlib, OpenSSL")}))
      GTEST_SKIP() << "Debian's python3-pyftpdlib and python3-openssl are not installed (scripts/pakete.sh)";
    wurzel = tmp.filePath(QStringLiteral("server"));
    QDir().mkpath(wurzel);
    QDir().mkpath(Exportordner());
    inhalt = QByteArray("Kursklasse;Kursgruppe\r\nSprachen;Englisch f\xfcr Anf\xe4nger\r\n");
    QFile f(Exportordner() + QString::fromLatin1(Exportdatei_Name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
    f.close();
    G.FTP_Server = QStringLiteral("127.0.0.1");
    G.FTP_Benutzer = QString::fromLatin1(Benutzer);
    // The tests' plain servers take the password only when the setting allows it in the clear.
    einstellen("FTP_TLS", QStringLiteral("0"));
  }
  void einstellen(const char* schluessel, const QString& wert) {
    INI_schreiben(QStringLiteral("FTP_Export"), QString::fromLatin1(schluessel), wert,
                  G.Einrichtungsordner + QStringLiteral("Velkaro.ini"));
  }
  // A netrc file for the server with the given password and rights.
  QString zugangsdatei(const char* kennwort, QFile::Permissions rechte) {
    const QString pfad = tmp.filePath(QStringLiteral("ftp.netrc"));
    QFile f(pfad);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray("machine 127.0.0.1 login ") + Benutzer + " password " + kennwort + "\n");
    f.close();
    f.setPermissions(rechte);
    return pfad;
  }
  bool hochladen() { return FTP_Upload(Exportordner(), QString::fromLatin1(Exportdatei_Name), 0); }
  QByteArray empfangen() {
    QFile f(wurzel + u'/' + QString::fromLatin1(Exportdatei_Name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<nicht angekommen>");
  }
  // Every message but the question before a password goes in the clear.
  std::vector<Meldungsrekorder::Eintrag> gezeigt() const {
    std::vector<Meldungsrekorder::Eintrag> g;
    for (const auto& m : rekorder.meldungen())
      if (!m.text.startsWith(Klartextfrage)) g.push_back(m);
    return g;
  }
  QString meldungen() const {
    QStringList t;
    for (const auto& m : gezeigt()) t << m.text;
    return t.join(u'#');
  }
  static constexpr const char16_t* Klartextfrage = u"Die Einstellungen der Einrichtung (Velkaro.ini, FTP_TLS=0)";

  Testinstallation inst;
  Meldungsrekorder rekorder;
  QTemporaryDir tmp;
  QString wurzel;
  QByteArray inhalt;
  static constexpr auto Nur_Besitzer = QFile::ReadOwner | QFile::WriteOwner;
};

TEST_F(FtpUpload, dieDateiKommtByteFuerByteAnMitDerZugangsdateiOderDemAbgefragtenKennwort) {
  FtpServer server(tmp.path(), wurzel, QStringLiteral("elradfmw"));
  ASSERT_GT(server.anschluss(), 0) << server.fehler().toStdString();
  G.FTP_Anschluss = QString::number(server.anschluss());
  einstellen("FTP_Zugangsdatei", zugangsdatei(Kennwort, Nur_Besitzer));
  EXPECT_TRUE(hochladen());
  EXPECT_EQ(empfangen(), inhalt);
  EXPECT_EQ(meldungen(), QStringLiteral("Der Versand wurde erfolgreich durchgeführt."));
  EXPECT_TRUE(rekorder.anfragen().empty());

  // Without a credentials file the password is asked for, hidden, each time.
  QFile::remove(wurzel + u'/' + QString::fromLatin1(Exportdatei_Name));
  einstellen("FTP_Zugangsdatei", {});
  rekorder.eingaben({QString::fromLatin1(Kennwort)});
  EXPECT_TRUE(FTP_Upload(Exportordner(), QString::fromLatin1(Exportdatei_Name), 1));
  EXPECT_EQ(empfangen(), inhalt);
  ASSERT_EQ(rekorder.anfragen().size(), 1u);
  EXPECT_EQ(rekorder.anfragen()[0].art, Eingabeart::Kennwort);
  EXPECT_EQ(gezeigt().size(), 1u); // quiet: no second success message

  // Cancelling the question uploads nothing and says nothing.
  QFile::remove(wurzel + u'/' + QString::fromLatin1(Exportdatei_Name));
  rekorder.eingaben({std::nullopt});
  EXPECT_FALSE(hochladen());
  EXPECT_EQ(empfangen(), QByteArray("<nicht angekommen>"));
  EXPECT_EQ(gezeigt().size(), 1u);
}

TEST_F(FtpUpload, abgewieseneAnmeldungUnerreichbarerServerUndVerweigerterUploadGebenIhreMeldung) {
  FtpServer server(tmp.path(), wurzel, QStringLiteral("elr")); // may read, not write
  ASSERT_GT(server.anschluss(), 0) << server.fehler().toStdString();
  G.FTP_Anschluss = QString::number(server.anschluss());

  einstellen("FTP_Zugangsdatei", zugangsdatei("falsch", Nur_Besitzer));
  EXPECT_FALSE(hochladen());
  ASSERT_EQ(gezeigt().size(), 1u);
  EXPECT_TRUE(gezeigt()[0].text.startsWith(
      QStringLiteral("Verbindung konnte nicht hergestellt werden.\r\nStatuscode: 530\r\n")))
      << meldungen().toStdString();
  EXPECT_EQ(gezeigt()[0].stil, Kritisch);
  EXPECT_FALSE(meldungen().contains(QStringLiteral("falsch")));

  einstellen("FTP_Zugangsdatei", zugangsdatei(Kennwort, Nur_Besitzer));
  EXPECT_FALSE(hochladen());
  ASSERT_EQ(gezeigt().size(), 2u);
  EXPECT_TRUE(gezeigt()[1].text.startsWith(QStringLiteral("Fehler beim Upload.\r\n550, ")))
      << meldungen().toStdString();
  EXPECT_EQ(empfangen(), QByteArray("<nicht angekommen>"));

  // A port on which nobody listens.
  const int frei = freier_anschluss();
  ASSERT_GT(frei, 0);
  G.FTP_Anschluss = QString::number(frei);
  EXPECT_FALSE(hochladen());
  ASSERT_EQ(gezeigt().size(), 3u);
  EXPECT_TRUE(gezeigt()[2].text.startsWith(
      QStringLiteral("Verbindung konnte nicht hergestellt werden.\r\nStatuscode: 7\r\n")))
      << meldungen().toStdString();
  // The library's failure in German words.
  EXPECT_TRUE(gezeigt()[2].text.contains(QStringLiteral("Der Server nimmt keine Verbindung an")))
      << meldungen().toStdString();
  EXPECT_FALSE(meldungen().contains(QString::fromLatin1(Kennwort)));
}

// Without FTP_Host nothing is tried: the message names the setting that is missing.
TEST_F(FtpUpload, ohneServerWirdNichtsVersuchtUndDieEinstellungGenannt) {
  einstellen("FTP_Zugangsdatei", zugangsdatei(Kennwort, Nur_Besitzer));
  G.FTP_Server = QStringLiteral("  ");
  EXPECT_FALSE(hochladen());
  ASSERT_EQ(gezeigt().size(), 1u) << meldungen().toStdString();
  EXPECT_TRUE(gezeigt()[0].text.contains(QStringLiteral("Abschnitt FTP_Export) ist unter FTP_Host kein FTP-Server")))
      << meldungen().toStdString();
  EXPECT_FALSE(meldungen().contains(QStringLiteral("Statuscode")));
}

TEST_F(FtpUpload, einGespeichertesAltesKennwortWirdEinmalErklaertUndNichtBenutzt) {
  const int frei = freier_anschluss();
  ASSERT_GT(frei, 0);
  G.FTP_Anschluss = QString::number(frei);
  einstellen("FTP_Password", QStringLiteral("alt"));
  einstellen("FTP_Zugangsdatei", zugangsdatei(Kennwort, Nur_Besitzer));
  for (int lauf = 0; lauf < 2; ++lauf) EXPECT_FALSE(hochladen());
  ASSERT_EQ(gezeigt().size(), 3u) << meldungen().toStdString();
  EXPECT_TRUE(gezeigt()[0].text.contains(u"FTP_Password")) << meldungen().toStdString();
  EXPECT_TRUE(gezeigt()[0].text.contains(u"FTP_Zugangsdatei"));
  EXPECT_EQ(gezeigt()[0].stil, Information);
  for (int i : {1, 2})
    EXPECT_TRUE(gezeigt()[i].text.startsWith(u"Verbindung konnte nicht hergestellt werden.")) << i;
  EXPECT_TRUE(rekorder.anfragen().empty());
}

TEST_F(FtpUpload, eineZugangsdateiDieAndereLesenKoennenWirdNichtBenutzt) {
  FtpServer server(tmp.path(), wurzel, QStringLiteral("elradfmw"));
  ASSERT_GT(server.anschluss(), 0) << server.fehler().toStdString();
  G.FTP_Anschluss = QString::number(server.anschluss());
  einstellen("FTP_Zugangsdatei", zugangsdatei(Kennwort, Nur_Besitzer | QFile::ReadGroup | QFile::ReadOther));
  EXPECT_FALSE(hochladen());
  EXPECT_TRUE(meldungen().contains(QStringLiteral("darf nur für ihren Besitzer lesbar sein")))
      << meldungen().toStdString();
  EXPECT_EQ(empfangen(), QByteArray("<nicht angekommen>"));
}

TEST_F(FtpUpload, ftpsMitExplizitemTlsUndEinTlsZwangGegenEinenServerOhneTls) {
  const QString zertifikat = tmp.filePath(QStringLiteral("server.pem"));
  const QString schluessel = tmp.filePath(QStringLiteral("server.key"));
  ASSERT_TRUE(ausfuehrbar(QStringLiteral("openssl"),
                          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                           QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                           QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                           QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                           QStringLiteral("-keyout"), schluessel, QStringLiteral("-out"), zertifikat}))
      << "openssl (scripts/pakete.sh)";
  einstellen("FTP_Zugangsdatei", zugangsdatei(Kennwort, Nur_Besitzer));
  einstellen("FTP_TLS", QStringLiteral("1"));
  einstellen("FTP_Zertifikat", zertifikat);
  {
    FtpServer server(tmp.path(), wurzel, QStringLiteral("elradfmw"), zertifikat, schluessel);
    ASSERT_GT(server.anschluss(), 0) << server.fehler().toStdString();
    G.FTP_Anschluss = QString::number(server.anschluss());
    EXPECT_TRUE(hochladen()) << meldungen().toStdString();
    EXPECT_EQ(empfangen(), inhalt);
  }
  // Encryption demanded, a server without it: the sign-on is never sent.
  QFile::remove(wurzel + u'/' + QString::fromLatin1(Exportdatei_Name));
  FtpServer ohne_tls(tmp.path(), wurzel, QStringLiteral("elradfmw"));
  ASSERT_GT(ohne_tls.anschluss(), 0);
  G.FTP_Anschluss = QString::number(ohne_tls.anschluss());
  EXPECT_FALSE(hochladen());
  EXPECT_TRUE(gezeigt().back().text.startsWith(QStringLiteral("Verbindung konnte nicht hergestellt werden.")))
      << meldungen().toStdString();
  EXPECT_EQ(empfangen(), QByteArray("<nicht angekommen>"));
}

TEST_F(FtpUpload, einKennwortGehtNurMitFtpTls0UndNachDerFrageImKlartext) {
  FtpServer server(tmp.path(), wurzel, QStringLiteral("elradfmw"));
  ASSERT_GT(server.anschluss(), 0) << server.fehler().toStdString();
  G.FTP_Anschluss = QString::number(server.anschluss());
  einstellen("FTP_Zugangsdatei", zugangsdatei(Kennwort, Nur_Besitzer));
  // The default: a server that refuses TLS never receives the login.
  for (const QString& wert : {QString(), QStringLiteral("2")}) {
    einstellen("FTP_TLS", wert);
    EXPECT_FALSE(hochladen());
    EXPECT_TRUE(rekorder.meldungen().back().text.startsWith(u"Verbindung konnte nicht hergestellt werden."))
        << meldungen().toStdString();
    EXPECT_EQ(empfangen(), QByteArray("<nicht angekommen>"));
  }
  const size_t vorher = rekorder.meldungen().size();
  // FTP_TLS=0: asked first, naming the server; No sends nothing.
  einstellen("FTP_TLS", QStringLiteral("0"));
  rekorder.antworten({AntwortNein});
  EXPECT_FALSE(hochladen());
  ASSERT_EQ(rekorder.meldungen().size(), vorher + 1);
  const auto& frage = rekorder.meldungen().back();
  EXPECT_EQ(frage.stil, JaNein + Frage);
  EXPECT_TRUE(frage.text.startsWith(Klartextfrage));
  EXPECT_TRUE(frage.text.contains(u"Server 127.0.0.1")) << frage.text.toStdString();
  EXPECT_EQ(empfangen(), QByteArray("<nicht angekommen>"));
  // Yes: it goes.
  rekorder.antworten({AntwortJa});
  EXPECT_TRUE(hochladen()) << meldungen().toStdString();
  EXPECT_EQ(empfangen(), inhalt);
}

// A login or password in FTP_Host would go to the server as the address says, past the
// TLS rule and the question: refused, whatever FTP_TLS says, before any connection.
TEST_F(FtpUpload, einFtpHostMitBenutzerOderKennwortWirdAbgelehnt) {
  FtpServer server(tmp.path(), wurzel, QStringLiteral("elradfmw"));
  ASSERT_GT(server.anschluss(), 0) << server.fehler().toStdString();
  G.FTP_Anschluss = QString::number(server.anschluss());
  G.FTP_Benutzer.clear();
  for (const char* host : {"velkaro:Ftp-Geheim@127.0.0.1", "ftp://velkaro:Ftp-Geheim@127.0.0.1/", "velkaro@127.0.0.1"}) {
    SCOPED_TRACE(host);
    G.FTP_Server = QString::fromLatin1(host);
    const size_t vorher = rekorder.meldungen().size();
    EXPECT_FALSE(hochladen());
    ASSERT_EQ(rekorder.meldungen().size(), vorher + 1);
    EXPECT_EQ(rekorder.meldungen().back().stil, Kritisch);
    EXPECT_TRUE(rekorder.meldungen().back().text.contains(u"unter FTP_Host eine Adresse mit Benutzername oder Kennwort"))
        << meldungen().toStdString();
    EXPECT_EQ(empfangen(), QByteArray("<nicht angekommen>"));
    const FTP_Ergebnis r = FTP_senden(FTP_Einstellungen_lesen(), {}, Exportordner() + QString::fromLatin1(Exportdatei_Name),
                                      QString::fromLatin1(Exportdatei_Name));
    EXPECT_FALSE(r.verbunden);
    EXPECT_EQ(empfangen(), QByteArray("<nicht angekommen>"));
  }
}

} // namespace
