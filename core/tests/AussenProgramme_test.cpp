/*
 * Checks what the program hands to the outside: files to open or print, links for the mail
 * program, mails sent to a server, and the name of the recipients file. Where a
 * test::Aussenrekorder exists, orders are recorded and answered from a prepared queue; without one
 * they reach the real desktop, which the last tests replace with folders of their own. Sent mails
 * go to a small server thread on the loopback, whose port is written to the installation's
 * settings before Mail_senden is called. Prepared answers have to be queued before the call that
 * uses them.
 */
#include "core/AussenProgramme.h"
#include "core/Einrichtung.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Mail.h"
#include "core/tests/support/Testinstallation.h"

#include <QApplication>
#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <tuple>
#include <unistd.h>

using namespace velkaro;
using Art = Aussenauftrag::Art;

// The overload must stand in the namespace of QString for googletest to find it, and Qt may be
// built inside a namespace of its own.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* o) { *o << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

class Aussen : public ::testing::Test {
protected:
  // Members are built in this order and destroyed in reverse, so the application is there before
  // the installation and the message recorder.
  QApplication& anwendung = test::Testanwendung();
  test::Testinstallation installation;
  test::Meldungsrekorder meldungen;
};

TEST_F(Aussen, DateiOeffnenMeldetFehlendeDateiUndNenntDateiOhneProgramm) {
  {
    // The real desktop is asked: a missing file never starts anything.
    Datei_oeffnen(installation.einrichtungsordner() + QStringLiteral("fehlt.pdf"));
    EXPECT_EQ(meldungen.texte(), QStringList({QStringLiteral("Die gewünschte Zieldatei konnte nicht gefunden werden. "
                                                             "Aktion abgebrochen.")}));
    EXPECT_EQ(meldungen.meldungen()[0].stil, Kritisch);
  }
  // Without a program: no chooser, the file and its folder named; the button opens the folder.
  test::Aussenrekorder aussen;
  // Only the first order, for the file, gets this result. The second one, for the folder, follows
  // from the queued yes, which stands for a press of the button.
  aussen.antworten({AussenKeinProgramm});
  meldungen.antworten({AntwortJa});
  Datei_oeffnen(QStringLiteral("/tmp/bank/a.xyz"));
  ASSERT_EQ(aussen.auftraege().size(), 2u);
  EXPECT_EQ(aussen.auftraege()[0].art, Art::Oeffnen);
  EXPECT_EQ(aussen.auftraege()[1].art, Art::Oeffnen);
  EXPECT_EQ(aussen.auftraege()[1].ziel, QStringLiteral("/tmp/bank"));
  EXPECT_TRUE(meldungen.anfragen().empty());
  ASSERT_EQ(meldungen.meldungen().size(), 2u);
  EXPECT_EQ(meldungen.meldungen()[1].text,
            QStringLiteral("Die Datei wurde erstellt, kann auf diesem Arbeitsplatz aber nicht geöffnet werden: für "
                           "Dateien dieser Art ist kein Programm eingerichtet.\n\nDatei:\ta.xyz\nOrdner:\t/tmp/bank"));
  EXPECT_EQ(meldungen.meldungen()[1].stil, Information);
}

// Deliberately without the fixture: its message recorder would take the message, and no window
// would appear.
TEST(AussenFenster, HinweisOhneProgrammWartetNicht) {
  // The real window: shown beside the work, Datei_oeffnen has returned while it is open.
  test::Testanwendung();
  test::Aussenrekorder aussen;
  aussen.antworten({AussenKeinProgramm});
  Datei_oeffnen(QStringLiteral("/tmp/bank/Liste.xlsx"));
  // Datei_oeffnen hands back no window, so the visible message box is looked up among the
  // application's top-level widgets.
  QMessageBox* box = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->text().contains(QStringLiteral("Datei:\tListe.xlsx\nOrdner:\t/tmp/bank")));
  QAbstractButton* ordner = nullptr;
  for (QAbstractButton* b : box->buttons())
    if (b->text() == QStringLiteral("&Ordner öffnen")) ordner = b;
  ASSERT_NE(ordner, nullptr);
  // The click must place the second order, for the folder, although the call that showed the box
  // has long returned.
  ordner->click();
  ASSERT_EQ(aussen.auftraege().size(), 2u);
  EXPECT_EQ(aussen.auftraege()[1].ziel, QStringLiteral("/tmp/bank"));
  box->close();
}

TEST_F(Aussen, OeffnenOderDrucken) {
  test::Aussenrekorder aussen;
  const QString ordner = QStringLiteral("/tmp/bank/");
  // One row per path: the flags passed in, the results queued for the orders, the kinds of order
  // expected, how often a program is asked for, and the message, if one is due.
  struct {
    bool drucken, mit;
    std::initializer_list<int> antworten;
    std::vector<Art> erwartet;
    int programmwahl;
    const char* meldung;
  } faelle[] = {
      {true, true, {}, {Art::Drucken}, 0, nullptr},
      {false, true, {}, {Art::Starten}, 1, nullptr},
      {false, false, {}, {Art::Oeffnen}, 0, nullptr},
      {false,
       false,
       {AussenKeinProgramm},
       {Art::Oeffnen},
       0,
       "Die Datei wurde erstellt, kann auf diesem Arbeitsplatz aber nicht geöffnet werden: für Dateien dieser Art "
       "ist kein Programm eingerichtet.\n\nDatei:\tprotokoll.txt\nOrdner:\t/tmp/bank"},
      {true,
       false,
       {AussenKeinProgramm},
       {Art::Drucken},
       0,
       "Die Datei wurde erstellt, kann auf diesem Arbeitsplatz aber nicht gedruckt werden: es ist kein "
       "Drucksystem eingerichtet.\n\nDatei:\tprotokoll.txt\nOrdner:\t/tmp/bank"},
      {true, false, {AussenDateiFehlt}, {Art::Drucken}, 0, "Die gesuchte Datei konnte nicht gefunden werden."},
  };
  // The recorders keep what earlier rows produced. These counts mark where a row begins, so that
  // only its own orders, requests and messages are compared.
  size_t auftraege = 0, anfragen = 0, texte = 0;
  for (const auto& f : faelle) {
    aussen.antworten(f.antworten);
    // The answer to the request for a program is queued only for the row that asks; left over, it
    // could be taken by a later one.
    if (f.programmwahl) meldungen.eingaben({QStringLiteral("/usr/bin/prog")});
    bool mit = f.mit;
    Datei_oeffnen_oder_drucken(QStringLiteral("protokoll.txt"), ordner, f.drucken, mit);
    // Printing wins over choosing a program: the first row passes both flags, gets a single print
    // order without any request, and the flag comes back false.
    if (f.drucken) {
      EXPECT_FALSE(mit);
    }
    std::vector<Art> arten;
    for (size_t i = auftraege; i < aussen.auftraege().size(); ++i) {
      arten.push_back(aussen.auftraege()[i].art);
      const auto& a = aussen.auftraege()[i];
      // When a chosen program is started, the file is its first argument; with the other kinds of
      // order the file itself is the target.
      EXPECT_EQ(a.art == Art::Starten ? a.argumente.value(0) : a.ziel, ordner + "protokoll.txt");
    }
    auftraege = aussen.auftraege().size();
    EXPECT_EQ(arten, f.erwartet);
    EXPECT_EQ(meldungen.anfragen().size() - anfragen, static_cast<size_t>(f.programmwahl));
    anfragen = meldungen.anfragen().size();
    if (f.meldung) {
      ASSERT_EQ(meldungen.texte().size(), texte + 1);
      EXPECT_EQ(meldungen.texte().back(), QString::fromUtf8(f.meldung));
    }
    texte = meldungen.texte().size();
  }
}

TEST_F(Aussen, MailLinkIstKodiert) {
  test::Aussenrekorder aussen;
  // The subject and the text hold characters that mean something in a link: a bare "&" would end
  // the subject, and a "#" would cut off the rest as a fragment.
  Mail_oeffnen(QStringLiteral("kurs@schule.de"), QStringLiteral("Kurs & Co?"), QStringLiteral("Zeile 1\nZeile #2 ü"));
  ASSERT_EQ(aussen.auftraege().size(), 1u);
  const QString link = aussen.auftraege()[0].ziel;
  EXPECT_EQ(aussen.auftraege()[0].art, Art::Mailprogramm);
  // Spaces must become %20, because "+" is no space in a mailto link. The line break becomes %0A,
  // and ü its two UTF-8 bytes, %C3%BC.
  EXPECT_EQ(link,
            QStringLiteral("mailto:kurs@schule.de?Subject=Kurs%20%26%20Co%3F&Body=Zeile%201%0AZeile%20%232%20%C3%BC"));
  // Reading the link back with a strict parser shows that the encoding loses nothing.
  const QUrl url(link, QUrl::StrictMode);
  ASSERT_TRUE(url.isValid());
  EXPECT_EQ(url.path(), QStringLiteral("kurs@schule.de"));
  const QUrlQuery q(url);
  EXPECT_EQ(q.queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded), QStringLiteral("Kurs & Co?"));
  EXPECT_EQ(q.queryItemValue(QStringLiteral("Body"), QUrl::FullyDecoded), QStringLiteral("Zeile 1\nZeile #2 ü"));

  EXPECT_TRUE(Systeminformation_starten());
  // The first call had no prepared result and succeeded; this one shows that a missing program is
  // reported as false.
  aussen.antworten({AussenKeinProgramm});
  EXPECT_FALSE(Systeminformation_starten());
  EXPECT_EQ(aussen.auftraege().back().art, Art::Systeminformation);
}

TEST_F(Aussen, EmpfaengerdateiJePlatzUndBenutzer) {
  const QString ordner = G.Tempordner;
  QString name;
  // PLATZ1 and TESTER add up to 444 + 471.
  Empfaengerdatei_Name(1, name, ordner);
  // 444 + 471 = 915, filled up with zeros to five digits. Computer and user follow in the clear,
  // which is what keeps the name distinct.
  EXPECT_EQ(name, ordner + QStringLiteral("emp00915_PLATZ1_TESTER.dat"));
  QString nochmal;
  Empfaengerdatei_Name(1, nochmal, ordner);
  EXPECT_EQ(nochmal, name);
  // With kind 2 the name is input as well as output: the given file name stays and only the folder
  // is put in front.
  QString eigen = QStringLiteral("liste.dat");
  Empfaengerdatei_Name(2, eigen, ordner);
  EXPECT_EQ(eigen, ordner + QStringLiteral("liste.dat"));

  // Pairs whose character sums match still get files of their own.
  const std::pair<const char*, const char*> paare[] = {
      {"AB", "CD"}, {"BA", "DC"}, {"AD", "BC"}, {"A_B", "C"}, {"A", "B_C"}};
  QStringList namen;
  for (const auto& [platz, benutzer] : paare) {
    G.Arbeitsplatz = QString::fromLatin1(platz);
    G.Benutzername = QString::fromLatin1(benutzer);
    QString n;
    Empfaengerdatei_Name(1, n, ordner);
    EXPECT_FALSE(namen.contains(n)) << n.toStdString();
    namen << n;
  }
  EXPECT_TRUE(namen[0].startsWith(ordner + QStringLiteral("emp00266_")));
  // Only the last five digits of the sum: 1000 x "{" and TESTER give 123471.
  G.Arbeitsplatz = QString(1000, u'{');
  G.Benutzername = QStringLiteral("TESTER");
  Empfaengerdatei_Name(1, name, ordner);
  // "%7B" is the percent-encoded "{". Only the beginning is compared, as the computer's name is a
  // thousand characters long.
  EXPECT_TRUE(name.startsWith(ordner + QStringLiteral("emp23471_%7B"))) << name.left(80).toStdString();
}

namespace {
// A mail server on the loopback that takes one mail and records the dialogue.
class Mailattrappe {
public:
  // Binds to port 0, so the system picks a free port, and reads the number back for the tests. The
  // thread starts last, when the socket is already listening and the members it uses are set; a
  // client may connect as soon as the constructor returns.
  explicit Mailattrappe(bool empfaenger_ablehnen = false) : ablehnen_(empfaenger_ablehnen) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t l = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &l);
    anschluss = ntohs(a.sin_port);
    listen(fd_, 1);
    faden_ = std::thread([this] { bedienen(); });
  }
  ~Mailattrappe() {
    // If no client ever came, the thread still waits in accept. Shutting the socket down wakes it;
    // closing alone need not, and join would then wait for good.
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    faden_.join();
  }
  // The port in host byte order, ready to be put into an address.
  int anschluss = 0;
  std::string protokoll; // commands
  std::string daten;     // the message as sent

private:
  // Serves a single connection and then ends, so a test can have one mail dialogue per server.
  // Lines are commands until DATA, then message text until a line with a lone dot, then commands
  // again until QUIT or the end of the connection.
  void bedienen() {
    const int c = accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    // The result of write is dropped on purpose; the odd form keeps the compiler from warning
    // about it.
    const auto senden = [c](const char* s) { (void)!write(c, s, strlen(s)); };
    senden("220 attrappe\r\n");
    std::string puffer;
    bool imText = false;
    char b[4096];
    for (;;) {
      const auto n = read(c, b, sizeof b);
      if (n <= 0) break;
      puffer.append(b, static_cast<size_t>(n));
      // TCP may deliver a command in pieces or several at once. Only text up to a CRLF is taken
      // out; a piece such as "MAIL FR" stays in the buffer until its rest arrives.
      for (size_t p; (p = puffer.find("\r\n")) != std::string::npos;) {
        const std::string zeile = puffer.substr(0, p);
        puffer.erase(0, p + 2);
        if (imText) {
          if (zeile == ".") {
            imText = false;
            senden("250 angenommen\r\n");
          } else {
            // Line ends are stored as a plain "\n", which is why the tests search for "\n" and not
            // for CRLF.
            daten += zeile + "\n";
          }
          continue;
        }
        protokoll += zeile + "\n";
        // rfind from position 0 only matches at the start of the line, so this asks whether the
        // line begins with RCPT.
        if (zeile.rfind("RCPT", 0) == 0 && ablehnen_) senden("550 unbekannt\r\n");
        else if (zeile == "DATA") {
          imText = true;
          senden("354 weiter\r\n");
        } else if (zeile == "QUIT") {
          senden("221 tschuess\r\n");
          close(c);
          return;
        } else {
          // The greeting EHLO gets this answer too. It names no extensions, so the client is
          // offered neither encryption nor a login.
          senden("250 ok\r\n");
        }
      }
    }
    close(c);
  }
  bool ablehnen_;
  int fd_;
  std::thread faden_;
};
} // namespace

TEST_F(Aussen, MailTextNenntVorhandeneAnlagen) {
  EXPECT_EQ(Mail_Text(QStringLiteral("Hallo"), {}), QStringLiteral("Hallo\n "));
  const QString da = installation.einrichtungsordner() + QStringLiteral("a.txt");
  // The temporary file object creates an empty file and closes it at the end of the statement; the
  // file only has to exist.
  QFile(da).open(QIODevice::WriteOnly);
  // A missing file is left out of the list without an error. The blanks at the end belong to the
  // exact text, as does the one after "Anlagen:".
  EXPECT_EQ(Mail_Text(QStringLiteral("Hallo"), {{QStringLiteral("Eins"), da},
                                                {QStringLiteral("Fehlt"), da + QStringLiteral("x")},
                                                {QStringLiteral("Zwei"), da}}),
            QStringLiteral("Hallo\n\n\nAnlagen: \nEins, Zwei    "));
}

TEST_F(Aussen, MailSendenUeberDenEingestelltenServer) {
  // By position: address, name, subject and text follow the first element, which stays empty here.
  const std::array<QString, 5> mail = {QString(), QStringLiteral("tln@example.org"), QStringLiteral("Eva Müller"),
                                       QStringLiteral("Ihr Kurs"), QStringLiteral("Guten Tag,\nbis bald.")};
  // The server is not set yet, so this must fail with the message about the missing setting before
  // the rest of the test provides one.
  try {
    Mail_senden(mail, {});
    ADD_FAILURE() << "sent without a server";
  } catch (const Fehler& f) {
    EXPECT_TRUE(f.meldung().startsWith(QStringLiteral("Es ist kein Mailserver eingerichtet.")));
  }

  const QString datei = installation.einrichtungsordner() + QStringLiteral("protokoll.txt");
  {
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Lastschrift 17,50\n");
  }
  Mailattrappe server;
  INI_schreiben(QStringLiteral("Mail"), QStringLiteral("SMTP_Server"),
                QStringLiteral("127.0.0.1:%1").arg(server.anschluss), Installationsdatei());
  INI_schreiben(QStringLiteral("Mail"), QStringLiteral("SMTP_Absender"), QStringLiteral("kurse@schule.de"),
                Installationsdatei());
  // The second attachment does not exist: the mail must go out all the same, without it.
  Mail_senden(mail, {{QStringLiteral("Protokoll"), datei}, {QStringLiteral("Fehlt"), datei + QStringLiteral(".alt")}});
  EXPECT_NE(server.protokoll.find("MAIL FROM:<kurse@schule.de>"), std::string::npos) << server.protokoll;
  EXPECT_NE(server.protokoll.find("RCPT TO:<tln@example.org>"), std::string::npos);
  const std::string& d = server.daten;
  // Headers carry ASCII only, so a name with ü is sent as a Base64 encoded word; the plain subject
  // below stays as it is.
  const std::string name = QByteArray("Eva Müller").toBase64().toStdString();
  EXPECT_NE(d.find("To: =?UTF-8?B?" + name + "?= <tln@example.org>"), std::string::npos) << d;
  EXPECT_NE(d.find("Subject: Ihr Kurs"), std::string::npos);
  // A blank at the end of a line must be written as =20 in quoted-printable, which is why the
  // text's "Anlagen: " looks like this.
  EXPECT_NE(d.find("Anlagen:=20\nProtokoll"), std::string::npos); // quoted-printable
  EXPECT_NE(d.find("filename=\"protokoll.txt\""), std::string::npos);
  // The 18 bytes of the file give 24 Base64 characters, short enough to stand on one line and be
  // found in one piece.
  EXPECT_NE(d.find(QByteArray("Lastschrift 17,50\n").toBase64().toStdString()), std::string::npos);
  // Neither the label nor the file name of the missing attachment may show up anywhere in the
  // message.
  EXPECT_EQ(d.find("Fehlt"), std::string::npos);
  EXPECT_EQ(d.find("protokoll.txt.alt"), std::string::npos);
}

// An address with control characters or outside the address form never reaches the
// server; the message names the recipient.
TEST_F(Aussen, UngueltigeAdresseWirdVorDemServerAbgelehnt) {
  Mailattrappe server;
  INI_schreiben(QStringLiteral("Mail"), QStringLiteral("SMTP_Server"),
                QStringLiteral("127.0.0.1:%1").arg(server.anschluss), Installationsdatei());
  INI_schreiben(QStringLiteral("Mail"), QStringLiteral("SMTP_Absender"), QStringLiteral("kurse@schule.de"),
                Installationsdatei());
  struct Fall {
    QString adresse, name, meldung;
  };
  // The first place takes the recipient's name, or the address where there is no name; the second
  // takes the address.
  const QString text = QStringLiteral("Die E-Mail an %1 wurde nicht gesendet: die Adresse \u201E%2\u201C ist keine "
                                      "gültige E-Mail-Adresse.");
  // Line breaks are shown as blanks, so "\r\n" leaves two, and the text cannot break up the
  // message. The last two rows have no control characters: one lacks the "@", the other a dot in
  // the domain.
  for (const Fall& f : {Fall{"tln@example.org\r\nRCPT TO:<fremd@example.org>", "Eva Müller",
                             text.arg("Eva Müller", "tln@example.org  RCPT TO:<fremd@example.org>")},
                        Fall{"tln@exam\nple.org", "", text.arg("tln@exam ple.org", "tln@exam ple.org")},
                        Fall{"tln\u0001@example.org", "Bernd\r\nKlein", text.arg("Bernd  Klein", "tln@example.org")},
                        Fall{"tln.example.org", "Carla", text.arg("Carla", "tln.example.org")},
                        Fall{"tln@example", "Carla", text.arg("Carla", "tln@example")}}) {
    SCOPED_TRACE(f.adresse.toStdString());
    try {
      Mail_senden({QString(), f.adresse, f.name, QStringLiteral("Betreff"), QStringLiteral("Text")}, {});
      ADD_FAILURE() << "sent";
    } catch (const Fehler& e) {
      EXPECT_EQ(e.meldung(), f.meldung);
    }
  }
  // The server saw none of them: the one dialogue it has is the valid mail's.
  Mail_senden({QString(), QStringLiteral("tln@example.org"), {}, QStringLiteral("x"), QStringLiteral("y")}, {});
  // The first line for the valid recipient is also the last RCPT. As the server takes only one
  // connection, an earlier attempt would have used it up and the valid mail could not have been
  // sent.
  EXPECT_EQ(server.protokoll.find("RCPT TO:<tln@example.org>\n"), server.protokoll.rfind("RCPT"));
  EXPECT_EQ(server.protokoll.find("fremd"), std::string::npos) << server.protokoll;
}

TEST_F(Aussen, AbgelehnterEmpfaengerIstEinFehler) {
  // This server answers RCPT with 550. The refusal comes in the middle of the dialogue and must
  // reach the caller as a Fehler. The address is also given with its scheme here, unlike in the
  // tests above.
  Mailattrappe server(true);
  INI_schreiben(QStringLiteral("Mail"), QStringLiteral("SMTP_Server"),
                QStringLiteral("smtp://127.0.0.1:%1").arg(server.anschluss), Installationsdatei());
  INI_schreiben(QStringLiteral("Mail"), QStringLiteral("SMTP_Absender"), QStringLiteral("kurse@schule.de"),
                Installationsdatei());
  EXPECT_THROW(
      Mail_senden({QString(), QStringLiteral("wer@example.org"), {}, QStringLiteral("x"), QStringLiteral("y")}, {}),
      Fehler);
}

// A credentials file of the mail server that others may read is not used, as the FTP
// upload's; "~/" names one in each user's home folder.
TEST_F(Aussen, SmtpZugangsdateiNurFuerIhrenBesitzer) {
  Mailattrappe server;
  INI_schreiben(QStringLiteral("Mail"), QStringLiteral("SMTP_Server"),
                QStringLiteral("127.0.0.1:%1").arg(server.anschluss), Installationsdatei());
  INI_schreiben(QStringLiteral("Mail"), QStringLiteral("SMTP_Absender"), QStringLiteral("kurse@schule.de"),
                Installationsdatei());
  QTemporaryDir heim;
  // The setting below starts with "~/", so HOME points to a temporary folder for this test and is
  // put back at the end, as the variable holds for the whole process.
  const QByteArray altesHeim = qgetenv("HOME");
  qputenv("HOME", QFile::encodeName(heim.path()));
  const QString datei = heim.filePath(QStringLiteral("smtp.netrc"));
  INI_schreiben(QStringLiteral("Mail"), QStringLiteral("SMTP_Zugangsdatei"), QStringLiteral("~/smtp.netrc"),
                Installationsdatei());
  const std::array<QString, 5> mail = {QString(), QStringLiteral("tln@example.org"), QString(),
                                       QStringLiteral("Betreff"), QStringLiteral("Text")};
  // The permissions differ from the accepted state by a single read bit, for the group or for
  // others; the first case has no file at all.
  const struct {
    const char* name;
    bool anlegen;
    QFile::Permissions rechte;
    const char* meldung;
  } faelle[] = {
      {"fehlt", false, {}, "wurde nicht gefunden"},
      {"gruppe", true, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup, "nur für ihren Besitzer lesbar"},
      {"alle", true, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther, "nur für ihren Besitzer lesbar"},
  };
  for (const auto& f : faelle) {
    // Removed each time, so that no case inherits the file or the permissions of the one before.
    QFile::remove(datei);
    if (f.anlegen) {
      QFile d(datei);
      ASSERT_TRUE(d.open(QIODevice::WriteOnly));
      d.write("machine 127.0.0.1 login kurse password geheim\n");
      d.close();
      d.setPermissions(f.rechte);
    }
    try {
      Mail_senden(mail, {});
      ADD_FAILURE() << f.name;
    } catch (const Fehler& e) {
      EXPECT_TRUE(e.meldung().contains(QString::fromUtf8(f.meldung))) << f.name << e.meldung().toStdString();
      // The message must name the resolved path in the home folder, not the "~/" form from the
      // settings, so the user can find the file.
      EXPECT_TRUE(e.meldung().contains(datei)) << f.name;
    }
    // The refusal has to come before the mail itself is begun.
    EXPECT_EQ(server.protokoll.find("MAIL FROM"), std::string::npos) << f.name;
  }
  qputenv("HOME", altesHeim);
}

// A login or password in the server's address would go out as the address asks (AUTH
// PLAIN over a plain line): refused before the server hears anything.
TEST_F(Aussen, SmtpAdresseMitZugangsdatenWirdAbgelehnt) {
  Mailattrappe server;
  INI_schreiben(QStringLiteral("Mail"), QStringLiteral("SMTP_Absender"), QStringLiteral("kurse@schule.de"),
                Installationsdatei());
  const QString hp = QStringLiteral("127.0.0.1:%1").arg(server.anschluss);
  // Four spellings: with a scheme, without one, with a name but no password, and with an encoded
  // "@" in the name and a slash at the end.
  for (const QString& adresse :
       QStringList{QStringLiteral("smtp://kurse:geheim@") + hp, QStringLiteral("kurse:geheim@") + hp,
                   QStringLiteral("smtps://kurse@") + hp, QStringLiteral("smtp://kurse%40schule.de:x@") + hp + u'/'}) {
    SCOPED_TRACE(adresse.toStdString());
    // The check is tested on its own first and then through Mail_senden, which must refuse the
    // same address.
    EXPECT_TRUE(Adresse_mit_Zugangsdaten(adresse));
    INI_schreiben(QStringLiteral("Mail"), QStringLiteral("SMTP_Server"), adresse, Installationsdatei());
    try {
      Mail_senden({QString(), QStringLiteral("tln@example.org"), {}, QStringLiteral("x"), QStringLiteral("y")}, {});
      ADD_FAILURE() << "sent";
    } catch (const Fehler& e) {
      EXPECT_TRUE(e.meldung().contains(QStringLiteral("[Mail] unter SMTP_Server eine Adresse mit Benutzername oder "
                                                       "Kennwort")))
          << e.meldung().toStdString();
    }
    EXPECT_TRUE(server.protokoll.empty()) << server.protokoll;
  }
  // An '@' behind the host is no user data.
  for (const char* ohne : {"smtp.schule.de", "smtp://smtp.schule.de:587", "smtps://smtp.schule.de/kurse@schule.de"})
    EXPECT_FALSE(Adresse_mit_Zugangsdaten(QString::fromLatin1(ohne))) << ohne;
  // The same server with a plain address still takes a mail. Its one connection is unused, so the
  // refusals above came from the addresses and not from a server out of reach.
  INI_schreiben(QStringLiteral("Mail"), QStringLiteral("SMTP_Server"), hp, Installationsdatei());
  Mail_senden({QString(), QStringLiteral("tln@example.org"), {}, QStringLiteral("x"), QStringLiteral("y")}, {});
  EXPECT_NE(server.protokoll.find("RCPT TO:<tln@example.org>"), std::string::npos);
}

namespace {
// A desktop of the test's own: the folders xdg-mime and xdg-open search, empty until
// a program is set up for a type.
class Eigener_Desktop {
public:
  // Must be built before an order goes to the real tools, as these read the environment they
  // inherit. With the variables of a known desktop unset, xdg-open falls back on its general way
  // of finding a program, which goes by the folders set here.
  Eigener_Desktop() {
    for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS",
                          "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                          "DISPLAY", "WAYLAND_DISPLAY"}) {
      // Whether the variable was set is kept beside its value, because an empty variable and a
      // missing one both read as an empty array.
      alt_.emplace_back(v, qgetenv(v), qEnvironmentVariableIsSet(v));
      qunsetenv(v);
    }
    qputenv("XDG_DATA_HOME", (ordner_.path() + QStringLiteral("/daten")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (ordner_.path() + QStringLiteral("/konfig")).toLocal8Bit());
    qputenv("XDG_DATA_DIRS", (ordner_.path() + QStringLiteral("/system")).toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", (ordner_.path() + QStringLiteral("/systemkonfig")).toLocal8Bit());
    // The desktop's programs run on a display; this one is never drawn on.
    qputenv("DISPLAY", ":97");
    QDir().mkpath(ordner_.path() + QStringLiteral("/daten/applications"));
    QDir().mkpath(ordner_.path() + QStringLiteral("/konfig"));
    // The types of files as the system knows them, without its programs.
    QDir().mkpath(ordner_.path() + QStringLiteral("/system"));
    // Without these definitions a file's type could not be told, and a program set up for
    // application/pdf would never match.
    QFile::link(QStringLiteral("/usr/share/mime"), ordner_.path() + QStringLiteral("/system/mime"));
  }
  // Restores the environment for the tests that follow; the temporary folder is removed
  // afterwards, when the members are destroyed.
  ~Eigener_Desktop() {
    for (const auto& [name, wert, gesetzt] : alt_)
      if (gesetzt) qputenv(name, wert);
      else qunsetenv(name);
  }
  // A program for the type that writes the path it got into merker.
  void programm_fuer(const QString& typ, const QString& merker) {
    // Three files work together: the script that does the work, the desktop entry that names it
    // and its type, and the list that makes the entry the default for that type.
    const QString skript = ordner_.path() + QStringLiteral("/zeigen.sh");
    QFile s(skript);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    // arg replaces only the numbered place; the %s stays for the shell's printf, which writes the
    // path without a line break, so the tests can compare the content exactly.
    s.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(merker).toUtf8());
    s.close();
    s.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile d(ordner_.path() + QStringLiteral("/daten/applications/zeigen.desktop"));
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    // %f stays in the entry: the launcher puts the file's path there. Both numbered places are
    // filled in one call, so a "%" within the script's path is not taken for a place.
    d.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Zeigen\nExec=%1 %f\nMimeType=%2;\n")
                .arg(skript, typ)
                .toUtf8());
    d.close();
    QFile m(ordner_.path() + QStringLiteral("/konfig/mimeapps.list"));
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write(QStringLiteral("[Default Applications]\n%1=zeigen.desktop\n").arg(typ).toUtf8());
  }

private:
  QTemporaryDir ordner_;
  std::vector<std::tuple<const char*, QByteArray, bool>> alt_;
};

bool xdg_utils() {
  return !QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty() &&
         !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
}

// A small PDF file in the facility's folder.
QString pdf_anlegen(const test::Testinstallation& installation) {
  // Gives back the full path. A failed open is only noted with EXPECT, since ASSERT cannot be used
  // in a function that returns a value.
  const QString pdf = installation.einrichtungsordner() + QStringLiteral("Handbuch.pdf");
  QFile f(pdf);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  // The first bytes mark the file as PDF by its content, in agreement with its ending.
  f.write("%PDF-1.4\n%%EOF\n");
  return pdf;
}
} // namespace

// "Opened" only when the desktop has a program for the file's type: a launcher that
// starts and shows nothing is no success, and the user is told where the file lies.
TEST_F(Aussen, OhneProgrammFuerDenTypIstNichtsGeoeffnet) {
  // Without the tools there is nothing to test against, so the test is skipped rather than failed.
  if (!xdg_utils()) GTEST_SKIP() << "xdg-utils is not installed (scripts/pakete.sh)";
  Eigener_Desktop desktop;
  const QString pdf = pdf_anlegen(installation);
  // No Aussenrekorder exists here, so the order goes to the real launcher, and the desktop's
  // folders hold no program yet.
  EXPECT_EQ(Aussenprogramm({Art::Oeffnen, pdf, {}}), AussenKeinProgramm);
  Datei_oeffnen(pdf);
  ASSERT_EQ(meldungen.texte().size(), 1u);
  EXPECT_TRUE(meldungen.texte()[0].endsWith(
      QStringLiteral("\n\nDatei:\tHandbuch.pdf\nOrdner:\t") +
      QDir::toNativeSeparators(QFileInfo(pdf).absolutePath())))
      << meldungen.texte()[0].toStdString();

  // Once a program is set up for PDF files, it gets the file.
  const QString merker = installation.einrichtungsordner() + QStringLiteral("geoeffnet.txt");
  desktop.programm_fuer(QStringLiteral("application/pdf"), merker);
  EXPECT_EQ(Aussenprogramm({Art::Oeffnen, pdf, {}}), AussenOK);
  // The program runs as a process of its own and may write its mark after the call has returned.
  // The test looks every 50 ms for it, for 20 seconds at most.
  const QDeadlineTimer frist(20000);
  while (!QFile::exists(merker) && !frist.hasExpired()) QThread::msleep(50);
  QFile m(merker);
  ASSERT_TRUE(m.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(m.readAll()), pdf);
  // Still the one message from before: a successful opening says nothing.
  EXPECT_EQ(meldungen.texte().size(), 1u);
}

// The notice offers to open the folder only where the desktop has a program for
// folders; a button that could only fail is not shown.
TEST_F(Aussen, OrdnerOeffnenNurMitProgrammFuerOrdner) {
  if (!xdg_utils()) GTEST_SKIP() << "xdg-utils is not installed (scripts/pakete.sh)";
  Eigener_Desktop desktop;
  const QString pdf = pdf_anlegen(installation);
  // "Ja" would press the button, were there one.
  meldungen.antworten({AntwortJa});
  Datei_oeffnen(pdf);
  // Had a folder button been there, the queued yes would have pressed it, and the failed attempt
  // would have brought a second message.
  ASSERT_EQ(meldungen.texte().size(), 1u) << meldungen.texte().join(u'|').toStdString();

  const QString merker = installation.einrichtungsordner() + QStringLiteral("ordner.txt");
  // Only folders get a program now, PDF files still have none. So the notice comes again, this
  // time with the button, and the yes opens the folder.
  desktop.programm_fuer(QStringLiteral("inode/directory"), merker);
  meldungen.antworten({AntwortJa});
  Datei_oeffnen(pdf);
  const QDeadlineTimer frist(20000);
  while (!QFile::exists(merker) && !frist.hasExpired()) QThread::msleep(50);
  QFile m(merker);
  ASSERT_TRUE(m.open(QIODevice::ReadOnly));
  // The script must have received the folder, not the PDF file in it.
  EXPECT_EQ(QString::fromUtf8(m.readAll()), QFileInfo(pdf).absolutePath());
  // One notice for each of the two calls; opening the folder adds none.
  EXPECT_EQ(meldungen.texte().size(), 2u) << meldungen.texte().join(u'|').toStdString();
}
