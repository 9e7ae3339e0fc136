// Serial e-mails through core's SMTP mail against a real SMTP server on the loopback
// address: a small sink run by Debian's python3 that keeps every message it receives.
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Einrichtung.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "templates/Briefe.h"
#include "templates/Empfaengerdatei.h"
#include "templates/Vorlagen.h"
#include "templates/tests/Vorlagenhilfe.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRadioButton>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Port 0 lets the system choose a free port, which is printed and flushed at once because SetUp()
// waits for that line. A message is stored before "250 angenommen" is sent, so what the sender
// counts as sent is already on disk. The file names are random and say nothing about the order of
// arrival. A recipient beginning with niemand@ is refused with 550, which gives the tests an
// address that fails.
const char* const Smtpsenke = R"(
import os, socketserver, sys, uuid
ordner = sys.argv[1]
class Sitzung(socketserver.StreamRequestHandler):
    def antwort(self, text):
        self.wfile.write((text + "\r\n").encode())
    def handle(self):
        self.antwort("220 senke")
        while True:
            zeile = self.rfile.readline()
            if not zeile:
                return
            befehl = zeile.decode("utf-8", "replace").strip().upper()
            if befehl.startswith("EHLO"):
                self.wfile.write(b"250-senke\r\n250 8BITMIME\r\n")
            elif befehl.startswith("RCPT") and "NIEMAND@" in befehl:
                self.antwort("550 unbekannter Empfaenger")
            elif befehl == "DATA":
                self.antwort("354 weiter")
                daten = b""
                while True:
                    z = self.rfile.readline()
                    if not z or z in (b".\r\n", b".\n"):
                        break
                    daten += z
                with open(os.path.join(ordner, uuid.uuid4().hex + ".eml"), "wb") as f:
                    f.write(daten)
                self.antwort("250 angenommen")
            elif befehl == "QUIT":
                self.antwort("221 tschuess")
                return
            else:
                self.antwort("250 ok")
class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True
server = Server(("127.0.0.1", 0), Sitzung)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

// Sender, the names of the attachments and the text of their first one, per message.
const char* const Anlagenleser = R"(
import email, glob, json, os, sys
from email import policy
aus = []
for pfad in sorted(glob.glob(os.path.join(sys.argv[1], "*.eml"))):
    with open(pfad, "rb") as f:
        m = email.message_from_binary_file(f, policy=policy.default)
    namen = [a.get_filename() for a in m.iter_attachments()]
    aus.append([str(m["From"]), str(m["To"]), m.get_body(preferencelist=("plain",)).get_content()] + namen)
print(json.dumps(aus))
)";

// Recipient and plain text of every message received, read by Python's email module.
const char* const Leser = R"(
import email, glob, json, os, sys
from email import policy
aus = []
for pfad in sorted(glob.glob(os.path.join(sys.argv[1], "*.eml"))):
    with open(pfad, "rb") as f:
        m = email.message_from_binary_file(f, policy=policy.default)
    aus.append([str(m["To"]), str(m["Subject"]), m.get_body(preferencelist=("plain",)).get_content()])
print(json.dumps(aus))
)";

// The fixture runs one mail server per test and points the installation's mail settings at it.
// Tests send through the program's own functions and then look into the folder where the server
// stores the messages.
class Serienmail : public ::testing::Test {
protected:
  void SetUp() override {
    Testanwendung();
    if (!QFile::exists(QString::fromLatin1(Python))) GTEST_SKIP() << "Debian's python3 is not installed";
    postfach = ordner.filePath(QStringLiteral("post"));
    // The server opens files in this folder without creating it, so it must exist before the first
    // message.
    QDir().mkpath(postfach);
    server.start(QString::fromLatin1(Python), {QStringLiteral("-c"), QString::fromUtf8(Smtpsenke), postfach});
    ASSERT_TRUE(server.waitForStarted(10000));
    // The loop waits for a complete line, as the output may arrive in pieces. It also ends when
    // nothing comes for ten seconds or the process has gone.
    while (!server.canReadLine() && server.waitForReadyRead(10000)) {
    }
    // toInt() gives 0 for empty or unreadable text, so the check below also catches a server that
    // did not start and shows what Python complained of.
    const int anschluss = server.readLine().trimmed().toInt();
    ASSERT_GT(anschluss, 0) << server.readAllStandardError().toStdString();
    // The port differs from run to run, so the setting can be written only after the server has
    // reported it.
    INI_schreiben(QStringLiteral("Mail"), QStringLiteral("SMTP_Server"), QStringLiteral("127.0.0.1:%1").arg(anschluss),
                  Installationsdatei());
    INI_schreiben(QStringLiteral("Mail"), QStringLiteral("SMTP_Absender"), QStringLiteral("kurse@testschule.example"),
                  Installationsdatei());
  }
  void TearDown() override {
    // The server loops forever and has to be killed. Waiting for its end makes sure it no longer
    // uses the mailbox when the temporary folder is removed.
    server.kill();
    server.waitForFinished(5000);
  }
  // [recipient, subject, text] of every message in the mailbox.
  std::vector<QStringList> post() {
    QProcess p;
    p.start(QString::fromLatin1(Python), {QStringLiteral("-c"), QString::fromUtf8(Leser), postfach});
    p.waitForFinished(30000);
    std::vector<QStringList> r;
    // Output that is no JSON gives an empty array. A failed reader thus looks like an empty
    // mailbox, which the tests notice by their count of messages.
    for (const auto& m : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
      QStringList teile;
      for (const auto& t : m.toArray()) teile << t.toString();
      r.push_back(teile);
    }
    // The files have random names, so the order is made here, by the text. "Sehr geehrte Frau"
    // comes before "Sehr geehrter Herr", because a space sorts before the r. That is why a test
    // can expect Anna at index 0 and Bernd at 1.
    std::sort(r.begin(), r.end(), [](const QStringList& a, const QStringList& b) { return a[2] < b[2]; });
    return r;
  }
  // This stands in for the person selection: it sets the globals and writes the recipient file. It
  // must run before Empfaenger_bestimmen() is called or the form is activated, and again before a
  // further form.
  void personenauswahl(const std::vector<int64_t>& ids) {
    G.Empfaenger_vorgegeben = 1;
    G.Aufrufmodus_Vorlagen = Personenart::Teilnehmer;
    G.Vorlagenuebergabe.fill(0);
    G.Vorlagenuebergabe[0] = Vorlagenherkunft::Personenauswahl_Teilnehmer;
    std::vector<Empfaengereintrag> liste;
    for (int64_t id : ids) liste.push_back({QString::number(id), true});
    int fehler = 0;
    Empfaengerdatei_schreiben(Empfaengerart::Teilnehmer, liste, fehler, 1, 0);
  }
  // The Word template "Einladung" registered for participants.
  void einladung_registrieren() {
    // File and database row belong together through the name Einladung.docx. The row brings the
    // template into the form's list, and the file supplies the text.
    Docx_anlegen(G.Vorlagenordner + QStringLiteral("Einladung.docx"),
                 {QStringLiteral("<w:r><w:t>«tln_briefanrede»,</w:t></w:r>"),
                  QStringLiteral("<w:r><w:t>wir laden Sie ein.</w:t></w:r>")});
    Hauptdatenbank().ausfuehren(QStringLiteral(
        "insert into [vorlagen] ([vorl_bezeichnung], [vorl_dateiname], [vorl_kategorie], [vorl_empfänger]) "
        "values ('Einladung', 'Einladung.docx', 10, 10);"));
  }
  // This describes a template without a row in the database, for tests that call
  // Serienmail_senden() directly and do not go through the form.
  Vorlage vorlage(const QString& datei) {
    Vorlage v;
    v.bezeichnung = QStringLiteral("Rundbrief");
    v.dateiname = datei;
    v.kategorie = v.empfaenger = 10;
    return v;
  }

  Testinstallation inst;
  Meldungsrekorder meldungen;
  // The temporary folder is declared before the server and therefore destroyed after it.
  QTemporaryDir ordner;
  QString postfach;
  QProcess server;
};

TEST_F(Serienmail, TextvorlageJeEmpfaengerMitBerichtDerNichtErreichten) {
  QFile f(G.Vorlagenordner + QStringLiteral("Rundbrief.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The single bytes 0xAB and 0xBB are the guillemets in the Windows code page and are invalid on
  // their own in UTF-8. The fields are found only if the file is read in the right encoding.
  f.write("\xab"
          "tln_briefanrede\xbb,\r\nIhr Saldo: \xabtln_saldo\xbb EUR.\r\n\xabstm_name1\xbb\r\n"); // Windows code page
  f.close();
  // Four people for four outcomes: a plain success, no address, a name with characters special to
  // mail headers, and an address the server refuses.
  const std::vector<int64_t> ids{Teilnehmer_anlegen({{"tln_name", QStringLiteral("Müller & Söhne")},
                                                     {"tln_vorname", QStringLiteral("Anna")},
                                                     {"tln_anrede", QStringLiteral("Frau")},
                                                     {"tln_email", QStringLiteral("anna@example.org")}}),
                                 Teilnehmer_anlegen({{"tln_name", QStringLiteral("Ohne")},
                                                     {"tln_vorname", QStringLiteral("Otto")},
                                                     {"tln_anrede", QStringLiteral("Herr")}}),
                                 Teilnehmer_anlegen({{"tln_name", QStringLiteral("<Klein>")},
                                                     {"tln_vorname", QStringLiteral("Bernd")},
                                                     {"tln_anrede", QStringLiteral("Herr")},
                                                     {"tln_email", QStringLiteral("bernd@example.org")},
                                                     {"tln_saldo", -500}}),
                                 Teilnehmer_anlegen({{"tln_name", QStringLiteral("Fort")},
                                                     {"tln_vorname", QStringLiteral("Fritz")},
                                                     {"tln_anrede", QStringLiteral("Herr")},
                                                     {"tln_email", QStringLiteral("niemand@example.org")}})};
  personenauswahl(ids);
  int fehlend = 0;
  const auto empfaenger = Empfaenger_bestimmen(10, 10, fehlend);
  // The subject may hold fields too and is merged for each recipient, so Anna gets "Post für
  // Anna".
  const Briefergebnis r = Serienmail_senden(vorlage(QStringLiteral("Rundbrief.txt")), empfaenger,
                                            QStringLiteral("Post für «tln_vorname»"));
  // Two sent and two not reached account for the four. The refusal of one address does not end the
  // sending.
  EXPECT_EQ(r.gesendet, 2);
  ASSERT_EQ(r.nicht_erreicht.size(), 2);
  EXPECT_EQ(r.nicht_erreicht[0], u"Ohne, Otto: keine E-Mail-Adresse");
  // Just the beginning is compared, because the reason follows it.
  EXPECT_TRUE(r.nicht_erreicht[1].startsWith(QStringLiteral("Fort, Fritz: Die E-Mail konnte nicht gesendet werden")))
      << r.nicht_erreicht[1].toStdString();
  const auto p = post();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0][0], u"Anna Müller & Söhne <anna@example.org>");
  EXPECT_EQ(p[0][1], u"Post für Anna");
  EXPECT_TRUE(p[0][2].startsWith(QStringLiteral("Sehr geehrte Frau Müller & Söhne,\nIhr Saldo: 0,00 EUR.\nTestschule\n")))
      << p[0][2].toStdString();
  // Angle brackets enclose the address in a mail header, so a name that contains them must be put
  // in quotes. Anna's name above needs none.
  EXPECT_EQ(p[1][0], u"\"Bernd <Klein>\" <bernd@example.org>");
  // The balance of -500 hundredths appears as -5,00.
  EXPECT_TRUE(p[1][2].startsWith(QStringLiteral("Sehr geehrter Herr <Klein>,\nIhr Saldo: -5,00 EUR.\n")))
      << p[1][2].toStdString();
}

TEST_F(Serienmail, DocxVorlageAusDemFormular) {
  // The template is registered before the form exists, so that the form finds it when it fills its
  // list.
  einladung_registrieren();
  personenauswahl({Teilnehmer_anlegen({{"tln_name", QStringLiteral("Adler")},
                                       {"tln_vorname", QStringLiteral("Anna")},
                                       {"tln_anrede", QStringLiteral("Frau")},
                                       {"tln_email", QStringLiteral("anna@example.org")}}),
                   Teilnehmer_anlegen({{"tln_name", QStringLiteral("Ohne")},
                                       {"tln_vorname", QStringLiteral("Otto")},
                                       {"tln_anrede", QStringLiteral("Herr")}})});
  Vorlagen form;
  ASSERT_TRUE(form.aktivieren());
  // The recipients were handed over by the person selection, so their kind can no longer be chosen
  // here.
  EXPECT_FALSE(form.Combo1->isEnabled());
  EXPECT_EQ(form.ListView1->topLevelItemCount(), 1);
  form.Option1[2]->setChecked(true);
  // Inputs and answers are queued beforehand, because Erstellen() asks for them while it runs and
  // returns only when it is done.
  meldungen.eingaben({QStringLiteral("Einladung zum Kurs")});
  meldungen.antworten({AntwortJa});
  form.Erstellen();
  ASSERT_EQ(meldungen.texte().size(), 2);
  // The question counts the selected people. One of the two has no address, so the report below
  // speaks of 1 e-mail and names the other.
  EXPECT_EQ(meldungen.texte()[0], u"Möchten Sie die E-Mail jetzt an 2 Empfänger senden?");
  EXPECT_EQ(meldungen.texte()[1],
            u"Es wurden 1 E-Mails versandt.\n\nNicht erreicht wurden:\nOhne, Otto: keine E-Mail-Adresse");
  // As somebody was not reached, the report carries the exclamation mark.
  EXPECT_EQ(meldungen.meldungen()[1].stil, Ausrufezeichen);
  const auto p = post();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0][1], u"Einladung zum Kurs");
  // The paragraphs of the Word template become lines of the mail's text.
  EXPECT_TRUE(p[0][2].startsWith(QStringLiteral("Sehr geehrte Frau Adler,\nwir laden Sie ein.\n")))
      << p[0][2].toStdString();
}

// The user chose to send the document along: each mail carries the recipient's own
// document from Mailausgang, the text typed for it, and comes from the institution.
// Subject and text are offered again the next time.
TEST_F(Serienmail, DokumentAlsAnlageVomNamenDerEinrichtung) {
  einladung_registrieren();
  const int64_t anna = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Adler")},
                                          {"tln_vorname", QStringLiteral("Anna")},
                                          {"tln_anrede", QStringLiteral("Frau")},
                                          {"tln_email", QStringLiteral("anna@example.org")}});
  personenauswahl({anna});
  {
    Vorlagen form;
    ASSERT_TRUE(form.aktivieren());
    form.ListView1->topLevelItem(0)->setSelected(true);
    form.Option1[2]->setChecked(true);
    auto* anlage = form.findChild<QCheckBox*>(QStringLiteral("Check2"));
    ASSERT_NE(anlage, nullptr);
    // setChecked() works on a disabled box as well, so the test must ask separately whether a user
    // could tick it.
    ASSERT_TRUE(anlage->isEnabled());
    anlage->setChecked(true);
    // With the document attached, two inputs are asked for, first the subject and then the text.
    // The text may contain fields.
    meldungen.eingaben({QStringLiteral("Ihre Einladung"), QStringLiteral("Guten Tag «tln_vorname», anbei die Einladung.")});
    meldungen.antworten({AntwortJa});
    form.Erstellen();
  }
  ASSERT_EQ(meldungen.anfragen().size(), 2u);
  // Nothing has been sent from this installation yet, so the name of the template is proposed as
  // the subject.
  EXPECT_EQ(meldungen.anfragen()[0].vorgabe, QStringLiteral("Einladung"));
  QProcess p;
  // post() returns no attachments, so the other script is run here. Its entries are sender,
  // recipient and text, followed by the name of each attachment.
  p.start(QString::fromLatin1(Python), {QStringLiteral("-c"), QString::fromUtf8(Anlagenleser), postfach});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QJsonArray post = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
  ASSERT_EQ(post.size(), 1) << meldungen.texte().join(u'|').toStdString();
  const QJsonArray m = post[0].toArray();
  // The address is the one configured in SetUp(), and the institution's name is set in front of
  // it.
  EXPECT_EQ(m[0].toString(), QStringLiteral("Testschule <kurse@testschule.example>"));
  EXPECT_TRUE(m[2].toString().startsWith(QStringLiteral("Guten Tag Anna, anbei die Einladung."))) << m[2].toString().toStdString();
  // Three fixed entries and one name: exactly one attachment.
  ASSERT_EQ(m.size(), 4);
  const QString anlage = m[3].toString();
  // Named by the record number: the folder's list does not tell whom the letter concerns.
  EXPECT_TRUE(anlage.startsWith(QStringLiteral("Einladung_"))) << anlage.toStdString();
  EXPECT_FALSE(anlage.contains(QStringLiteral("Adler"))) << anlage.toStdString();
  EXPECT_TRUE(anlage.endsWith(QStringLiteral(".docx")));
  // The document stays in the outbox after it has been sent.
  EXPECT_TRUE(QFile::exists(G.Einrichtungsordner + QStringLiteral("Mailausgang/") + anlage));

  // The next serial e-mail offers the last subject and text.
  EXPECT_EQ(INI_lesen(QStringLiteral("letzte_Einstellungen"), QStringLiteral("SerienMail_Betreff"), {},
                      G.Einrichtungsordner + QStringLiteral("Velkaro.ini")),
            QStringLiteral("Ihre Einladung"));
  personenauswahl({anna});
  Vorlagen form;
  ASSERT_TRUE(form.aktivieren());
  form.ListView1->topLevelItem(0)->setSelected(true);
  form.Option1[2]->setChecked(true);
  form.findChild<QCheckBox*>(QStringLiteral("Check2"))->setChecked(true);
  // nullopt stands for a cancelled input. The subject is cancelled, so the text is not asked for:
  // the recorder holds 2 + 1 = 3 requests, and index 2 is this one.
  meldungen.eingaben({std::nullopt});
  form.Erstellen();
  ASSERT_EQ(meldungen.anfragen().size(), 3u);
  EXPECT_EQ(meldungen.anfragen()[2].vorgabe, QStringLiteral("Ihre Einladung"));
  // This time the subject is given and the text cancelled, which adds two requests and makes five.
  meldungen.eingaben({QStringLiteral("Zweite"), std::nullopt});
  form.Erstellen();
  ASSERT_EQ(meldungen.anfragen().size(), 5u);
  // The text is offered as it was typed, with the field name and not with Anna's name merged into
  // it.
  EXPECT_EQ(meldungen.anfragen()[4].vorgabe, QStringLiteral("Guten Tag «tln_vorname», anbei die Einladung."));
}

} // namespace
