// A direct-debit run ended hard at each of its steps, and debtors changed while it
// waits for its question: no bank file is ever offered without its bookings, and no
// debtor stands in two offered files.
#include "core/Meldungen.h"
#include "core/Textdatei.h"
#include "core/tests/support/Kindprozess.h"
#include "debit/Bankdateien.h"
#include "debit/DATA_Kopie.h"
#include "debit/Einzugslauf.h"
#include "debit/Sepadatei.h"
#include "debit/tests/Einzugsbestand.h"

#include <QListWidget>
#include <QPushButton>
#include <csignal>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

constexpr const char* Buchungsfrage = "Sollen die überwiesenen Posten";
constexpr const char* Wiederfrage = "wurden aber nicht verbucht";

// The debtors of every file the copy dialog may offer, each checked against its run's
// bookings: every debit booked under the file's message id.
std::multiset<int64_t> Angebotene_Schuldner() {
  std::multiset<int64_t> alle;
  for (const QString& name : QDir(G.Bankdateiordner).entryList(QDir::Files, QDir::Name)) {
    if (!Bankdatei_anbietbar(name)) continue;
    const QString pfad = G.Bankdateiordner + name;
    Schemagueltig(pfad);
    EXPECT_TRUE(Bankdatei_verbucht(pfad)) << name.toStdString();
    QString fehler;
    const auto datei = Sepa_Lastschriftdatei::lesen(pfad, fehler);
    EXPECT_TRUE(datei.has_value()) << fehler.toStdString();
    if (!datei) continue;
    const std::set<int64_t> gebucht = Lauf_gebuchte_Teilnehmer(datei->nachricht());
    for (const Sepa_Eintrag& e : datei->lastschriften()) {
      const int64_t id = e.lastschrift.kennung.toLongLong();
      EXPECT_TRUE(gebucht.count(id)) << name.toStdString() << " " << id;
      alle.insert(id);
    }
  }
  return alle;
}

bool Doppelt(const std::multiset<int64_t>& s) {
  for (int64_t id : s)
    if (s.count(id) > 1) return true;
  return false;
}

// Step of the kill (the question counts as one) and the answer to the question the
// next dialog asks about the left-over file.
struct Abbruchfall {
  const char* name;
  int schritt; // an Einzugsschritt, or -1: while the posting question is open
  bool verbuchen;
  int stapel = 1; // with Einzugsschritt::Stapel: after that many batches of one debit each
};

// Three debtors of 10,00 EUR each: Adam, Berger and Christ, in the file's order.
class Dreischuldner : public Einzugsbestand {
protected:
  void SetUp() override {
    Einzugsbestand::SetUp();
    ids_ = Drei_Schuldner_anlegen();
  }
  void TearDown() override {
    Einzug_Eingriff_setzen({});
    Verbuchungsstapel_Grenzen() = grenzen_;
    Einzugsbestand::TearDown();
  }
  // Another workstation changes the debtor's balance while the posting question is
  // open; every question is answered Yes.
  static void Bei_der_Buchungsfrage_aendern(int64_t tln) {
    Meldungsantworter_setzen([tln](const QString& text, int stil, const QString&) {
      if (text.contains(QString::fromUtf8(Buchungsfrage)))
        Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnehmer] set [tln_saldo] = -400 where [tln_id] = ?;"),
                                    {Wert(tln)});
      return (stil & 7) == JaNein ? int(AntwortJa) : int(AntwortOK);
    });
  }
  std::vector<int64_t> ids_;
  const Verbuchungsstapel grenzen_ = Verbuchungsstapel_Grenzen();
};

class Einzugsabbruch : public Dreischuldner, public ::testing::WithParamInterface<Abbruchfall> {};

TEST_P(Einzugsabbruch, KeineDateiOhneBuchungenKeinSchuldnerZweimal) {
  const Abbruchfall f = GetParam();
  // One debit per batch: the posting of three debits has two points between batches.
  Verbuchungsstapel_Grenzen() = {1, 60000};
  const int rc = Im_Kindprozess([&] {
    int stapel = 0;
    Einzug_Eingriff_setzen([&](Einzugsschritt s) {
      if (int(s) == f.schritt && (s != Einzugsschritt::Stapel || ++stapel == f.stapel)) ::raise(SIGKILL);
    });
    Meldungsantworter_setzen([&](const QString& text, int stil, const QString&) {
      if (f.schritt < 0 && text.contains(QString::fromUtf8(Buchungsfrage))) ::raise(SIGKILL);
      return (stil & 7) == JaNein ? int(AntwortJa) : int(AntwortOK);
    });
    DATA d;
    d.aktivieren();
    d.Command2_Click();
    return 3; // ran through: the step was never reached
  });
  ASSERT_EQ(rc, 128 + SIGKILL);

  // Right after the kill: nothing offered; booked only what the posting committed,
  // batch by batch in the file's order.
  EXPECT_TRUE(Angebotene_Schuldner().empty());
  const int vorher = f.schritt == int(Einzugsschritt::Verbucht) ? 3
                     : f.schritt == int(Einzugsschritt::Stapel) ? f.stapel
                                                                : 0;
  const bool verbucht = vorher > 0;
  EXPECT_EQ(Buchungen(), vorher);
  for (size_t i = 0; i < ids_.size(); ++i) EXPECT_EQ(Saldo(ids_[i]), int(i) < vorher ? 0 : -1000);

  // The next opening of the dialog: the left-over scratch files go (the names a kill
  // during the writing leaves: a file to be posted, a faulty one, a cut-down one), the
  // complete file is finished (posting committed) or the user is asked.
  const QStringList reste{QStringLiteral("SEPA_20261226_000001.XML.zur_verbuchung.entsteht"),
                          QStringLiteral("SEPA_20261226_000002.XML.fehlerhaft.entsteht"),
                          QStringLiteral("SEPA_20261226_000003.XML.entsteht")};
  for (const QString& name : reste) {
    QFile rest(G.Bankdateiordner + name);
    ASSERT_TRUE(rest.open(QIODevice::WriteOnly));
    rest.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Document");
  }
  Meldungsrekorder r;
  r.antworten({f.verbuchen ? AntwortJa : AntwortNein});
  {
    DATA d;
    d.aktivieren();
    for (const QString& name : reste) EXPECT_FALSE(QFile::exists(G.Bankdateiordner + name)) << name.toStdString();
    bool gefragt = false;
    for (const QString& t : r.texte()) gefragt |= t.contains(QString::fromUtf8(Wiederfrage));
    // A posting that committed a batch is finished without a question, each debit once.
    EXPECT_EQ(gefragt, !verbucht);
    const bool gebucht = verbucht || f.verbuchen;
    EXPECT_EQ(Buchungen(), gebucht ? 3 : 0);
    for (int64_t id : ids_) EXPECT_EQ(Zahl(QStringLiteral("select count(*) from [buchungen] where [bch_teilnehmer_id] = ?;"),
                                           {Wert(id)}),
                                      gebucht ? 1 : 0);
    EXPECT_EQ(Angebotene_Schuldner(),
              gebucht ? std::multiset<int64_t>(ids_.begin(), ids_.end()) : std::multiset<int64_t>{});

    // A new debtor and a second run: every debtor is collected once, in one offered file.
    Schuldnerdaten neu;
    neu.name = QStringLiteral("Dora");
    ids_.push_back(Schuldner_anlegen(neu));
    d.Command2_Click();
  }
  const std::multiset<int64_t> angeboten = Angebotene_Schuldner();
  EXPECT_FALSE(Doppelt(angeboten));
  EXPECT_EQ(angeboten, std::multiset<int64_t>(ids_.begin(), ids_.end()));
  for (int64_t id : ids_) EXPECT_EQ(Saldo(id), 0);
  EXPECT_EQ(Buchungen(), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Schritte, Einzugsabbruch,
    ::testing::Values(Abbruchfall{"DateiVerbuchen", int(Einzugsschritt::Datei), true},
                      Abbruchfall{"DateiVerwerfen", int(Einzugsschritt::Datei), false},
                      Abbruchfall{"ProtokollVerbuchen", int(Einzugsschritt::Protokoll), true},
                      Abbruchfall{"ProtokollVerwerfen", int(Einzugsschritt::Protokoll), false},
                      Abbruchfall{"BegleitzettelVerbuchen", int(Einzugsschritt::Begleitzettel), true},
                      Abbruchfall{"BegleitzettelVerwerfen", int(Einzugsschritt::Begleitzettel), false},
                      Abbruchfall{"FrageVerbuchen", -1, true}, Abbruchfall{"FrageVerwerfen", -1, false},
                      Abbruchfall{"NachDemErstenStapel", int(Einzugsschritt::Stapel), true, 1},
                      Abbruchfall{"NachDemZweitenStapel", int(Einzugsschritt::Stapel), false, 2},
                      Abbruchfall{"NachDerVerbuchung", int(Einzugsschritt::Verbucht), true}),
    [](const auto& info) { return std::string(info.param.name); });

// Another workstation changes a debtor while the run waits for its question: the
// posting skips it, the file goes to the bank without its debit (and with a new
// note), and the next run collects it in a file of its own.
TEST_F(Einzugsabbruch, SeitherGeaenderterSchuldnerBleibtAusDerDatei) {
  const int64_t geaendert = ids_[1];
  Bei_der_Buchungsfrage_aendern(geaendert);
  DATA d;
  d.aktivieren();
  d.Command2_Click();
  EXPECT_EQ(Angebotene_Schuldner(), (std::multiset<int64_t>{ids_[0], ids_[2]}));
  EXPECT_EQ(Saldo(geaendert), -400);
  // The first protocol and note are void: both are printed again with what was booked.
  EXPECT_EQ(gedruckt_, (QStringList{QStringLiteral("Einzugprotokoll"), QStringLiteral("Begleitzettel"),
                                    QStringLiteral("Einzugprotokoll"), QStringLiteral("Begleitzettel")}));
  EXPECT_TRUE(Druck("Begleitzettel").contains(QStringLiteral("20,00")));
  const QString protokoll = Druck("Einzugprotokoll");
  EXPECT_TRUE(protokoll.contains(QStringLiteral("Adam"))) << protokoll.toStdString();
  EXPECT_TRUE(protokoll.contains(QStringLiteral("Christ")));
  EXPECT_FALSE(protokoll.contains(QStringLiteral("Berger")));
  EXPECT_TRUE(protokoll.contains(QStringLiteral("20,00")));
  EXPECT_FALSE(protokoll.contains(QStringLiteral("30,00")));
  d.Command2_Click();
  Meldungsantworter_setzen({});
  const std::multiset<int64_t> angeboten = Angebotene_Schuldner();
  EXPECT_EQ(angeboten, std::multiset<int64_t>(ids_.begin(), ids_.end()));
  EXPECT_EQ(Saldo(geaendert), 0);
}

// The papers of a file cut down after its posting are lost (the program ended before
// they were printed, or they went astray): the copy dialog prints them again from the
// file, with what the bank gets, not what the first papers said.
TEST_F(Einzugsabbruch, PapiereDerGekuerztenDateiWerdenNachgedruckt) {
  const int64_t geaendert = ids_[1];
  Bei_der_Buchungsfrage_aendern(geaendert);
  QString name;
  {
    DATA d;
    d.aktivieren();
    d.Command2_Click();
    name = d.Bankdatei();
  }
  Meldungsantworter_setzen({});
  ASSERT_EQ(name, Bankdatei_Stamm(name));
  ASSERT_TRUE(Druck("Begleitzettel").contains(QStringLiteral("20,00")));
  for (const char* dokument : {"Einzugprotokoll", "Begleitzettel"})
    QFile::remove(druckordner_ + QString::fromLatin1(dokument) + QStringLiteral(".pdf"));
  gedruckt_.clear();

  DATA_Kopie kopie;
  kopie.aktivieren();
  // The button shows its whole caption inside the dialog.
  EXPECT_GE(kopie.Command8->width(), kopie.Command8->sizeHint().width());
  EXPECT_TRUE(kopie.rect().contains(kopie.Command8->geometry()));
  Meldungsrekorder r;
  // Nothing chosen: nothing printed.
  kopie.File2->clearSelection();
  kopie.Command8->click();
  EXPECT_TRUE(gedruckt_.isEmpty());
  ASSERT_EQ(r.texte().size(), 1);
  EXPECT_TRUE(r.texte()[0].contains(QStringLiteral("Bitte wählen Sie"))) << r.texte()[0].toStdString();

  const auto treffer = kopie.File2->findItems(name, Qt::MatchExactly);
  ASSERT_EQ(treffer.size(), 1);
  kopie.File2->setCurrentItem(treffer[0]);
  kopie.Command8->click();
  EXPECT_EQ(r.texte().size(), 1) << r.texte().join(u'\n').toStdString();
  EXPECT_EQ(gedruckt_, (QStringList{QStringLiteral("Einzugprotokoll"), QStringLiteral("Begleitzettel")}));
  const QString protokoll = Druck("Einzugprotokoll");
  EXPECT_TRUE(protokoll.contains(QStringLiteral("DATA-Einzugprotokoll")));
  EXPECT_TRUE(protokoll.contains(QStringLiteral(" - Eva Adam"))) << protokoll.toStdString();
  EXPECT_TRUE(protokoll.contains(QStringLiteral(" - Eva Christ")));
  EXPECT_FALSE(protokoll.contains(QStringLiteral("Berger")));
  EXPECT_TRUE(protokoll.contains(QStringLiteral("Archivdatei: ") + name));
  EXPECT_TRUE(protokoll.contains(QStringLiteral("20,00")));
  EXPECT_FALSE(protokoll.contains(QStringLiteral("30,00")));
  EXPECT_FALSE(protokoll.contains(QStringLiteral("fehlerhaft")));
  const QString zettel = Druck("Begleitzettel");
  EXPECT_TRUE(zettel.contains(QStringLiteral("SEPA.XML / ") + name)) << zettel.toStdString();
  EXPECT_TRUE(zettel.contains(QStringLiteral("20,00")));
  EXPECT_FALSE(zettel.contains(QStringLiteral("30,00")));
  EXPECT_TRUE(zettel.contains(QStringLiteral("Orginal")));
  EXPECT_TRUE(zettel.contains(QStringLiteral("Kopie")));
  // Printing changes nothing: the file and the bookings stay as they were.
  EXPECT_EQ(Angebotene_Schuldner(), (std::multiset<int64_t>{ids_[0], ids_[2]}));
  EXPECT_EQ(Buchungen(), 2);
}

// Another workstation changes one field of a debtor while the posting question is
// open. A change the bank would see leaves the debtor out, as a changed IBAN does; one
// the file does not show (blanks, letter case) is booked, with the mandate recorded as
// the bank got it.
struct Aenderung {
  const char* name;
  const char* feld;
  const char* wert; // nullptr: a date
  bool draussen;
};

class Seitherige_Aenderung : public Dreischuldner, public ::testing::WithParamInterface<Aenderung> {};

TEST_P(Seitherige_Aenderung, SichtbareAenderungBleibtAusDerDatei) {
  const Aenderung a = GetParam();
  const int64_t geaendert = ids_[1];
  Meldungsantworter_setzen([&](const QString& text, int stil, const QString&) {
    if (text.contains(QString::fromUtf8(Buchungsfrage)))
      Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnehmer] set [%1] = ? where [tln_id] = ?;")
                                      .arg(QString::fromLatin1(a.feld)),
                                  {a.wert ? Wert(QString::fromUtf8(a.wert)) : Wert(QDate(2025, 4, 1)), Wert(geaendert)});
    return (stil & 7) == JaNein ? int(AntwortJa) : int(AntwortOK);
  });
  DATA d;
  d.aktivieren();
  d.Command2_Click();
  Meldungsantworter_setzen({});
  EXPECT_EQ(Saldo(geaendert), a.draussen ? -1000 : 0);
  const std::multiset<int64_t> alle(ids_.begin(), ids_.end()), ohne{ids_[0], ids_[2]};
  EXPECT_EQ(Angebotene_Schuldner(), a.draussen ? ohne : alle);
  if (!a.draussen) {
    EXPECT_EQ(Text(QStringLiteral("select [TLn_SEPA_letzte_Mandat_Nr] || ' ' || [TLn_SEPA_letzte_Mandat_Datum] from "
                                  "[teilnehmer] where [tln_id] = ?;"),
                   {Wert(geaendert)}),
              QStringLiteral("M-0001 2025-03-01"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Felder, Seitherige_Aenderung,
    ::testing::Values(Aenderung{"BIC", "Tln_BIC", BIC_ING, true},
                      Aenderung{"Mandatsdatum", "TLn_SEPA_Mandat_Datum", nullptr, true},
                      Aenderung{"Kontoinhaber", "tln_kontoinhaber", "Eva Schulz", true},
                      Aenderung{"IBAN", "TLn_IBAN", IBAN_ING, true},
                      Aenderung{"BICKleinUndAchtstellig", "Tln_BIC", "pbnk deff", false},
                      Aenderung{"MandatMitLeerzeichen", "TLn_SEPA_Mandat_Nr", "M -0001", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A complete file of one debit for the first debtor, as a run writes it, under name.
void Bankdatei_ablegen(const QString& name, int64_t tln) {
  test::Bankdatei_ablegen(name, Bankdatei_Stamm(name).left(20), {tln}, QDateTime(QDate(2026, 12, 26), QTime(8, 0)));
}

// A complete file still to be posted (its run ended before the posting) is not offered,
// and the user decides: posted, it is offered; discarded, it is marked and its debtors
// stay open.
TEST_F(Einzugsabbruch, UnverbuchteBankdateiWirdErfragt) {
  for (const bool verbuchen : {false, true}) {
    SCOPED_TRACE(verbuchen);
    const QString stamm = verbuchen ? QStringLiteral("SEPA_20261226_080001.XML")
                                    : QStringLiteral("SEPA_20261226_080000.XML");
    Bankdatei_ablegen(Bankdatei_zur_Verbuchung(stamm), ids_[0]);
    Meldungsrekorder r;
    r.antworten({verbuchen ? AntwortJa : AntwortNein});
    DATA d;
    d.aktivieren();
    ASSERT_FALSE(r.texte().isEmpty());
    EXPECT_TRUE(r.texte().first().contains(stamm + QStringLiteral(" ist vollständig")))
        << r.texte().first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(G.Bankdateiordner + Bankdatei_zur_Verbuchung(stamm)));
    EXPECT_EQ(QFileInfo::exists(G.Bankdateiordner + stamm), verbuchen);
    EXPECT_EQ(QFileInfo::exists(G.Bankdateiordner + Bankdatei_nicht_verbucht(stamm)), !verbuchen);
    EXPECT_EQ(Saldo(ids_[0]), verbuchen ? 0 : -1000);
    EXPECT_EQ(Angebotene_Schuldner(), verbuchen ? std::multiset<int64_t>{ids_[0]} : std::multiset<int64_t>{});
  }
}

} // namespace

namespace {
pid_t Toter_Prozess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}
} // namespace

// Killed after the file was cut and its new protocol printed, before the new note: the
// mark stays, and the next opening prints both anew, once; the view's scratch file of a
// process that died (names and IBANs in it) is removed.
TEST_F(Einzugsabbruch, NachDemKuerzenWerdenDiePapiereNeuGedruckt) {
  const int rc = Im_Kindprozess([&] {
    Bei_der_Buchungsfrage_aendern(ids_[1]);
    int protokolle = 0;
    Einzugsdruck_beobachten([&](const QString& dokument) {
      if (dokument == u"Einzugprotokoll" && ++protokolle == 2) ::raise(SIGKILL);
    });
    DATA d;
    d.aktivieren();
    d.Command2_Click();
    return 3;
  });
  ASSERT_EQ(rc, 128 + SIGKILL);
  const QStringList cut = QDir(G.Bankdateiordner).entryList({QStringLiteral("*.XML")}, QDir::Files);
  ASSERT_EQ(cut.size(), 1);
  EXPECT_TRUE(QFile::exists(G.Bankdateiordner + Bankdatei_Nachdruck(cut[0])));
  EXPECT_EQ(Angebotene_Schuldner(), (std::multiset<int64_t>{ids_[0], ids_[2]}));
  const QString rest = Bankdatei_Ansicht(cut[0]) + QStringLiteral(".%1.%2.0.new")
                                                       .arg(Arbeitsdatei(QStringLiteral("x")).section(u'.', 1, 1))
                                                       .arg(Toter_Prozess());
  {
    QFile f(G.Bankdateiordner + rest);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html>Eva Meier DE02100100100006820101</html>");
  }
  gedruckt_.clear();
  for (int oeffnen = 1; oeffnen <= 2; ++oeffnen) {
    SCOPED_TRACE(oeffnen);
    Meldungsrekorder r;
    DATA d;
    d.aktivieren();
    bool gesagt = false;
    for (const QString& t : r.texte()) gesagt |= t.contains(QStringLiteral("beide werden jetzt neu gedruckt"));
    EXPECT_EQ(gesagt, oeffnen == 1) << r.texte().join(u'\n').toStdString();
    EXPECT_EQ(gedruckt_, (QStringList{QStringLiteral("Einzugprotokoll"), QStringLiteral("Begleitzettel")}));
    EXPECT_FALSE(QFile::exists(G.Bankdateiordner + Bankdatei_Nachdruck(cut[0])));
    EXPECT_FALSE(QFile::exists(G.Bankdateiordner + rest));
  }
  EXPECT_TRUE(Druck("Begleitzettel").contains(QStringLiteral("20,00")));
  EXPECT_FALSE(Druck("Einzugprotokoll").contains(QStringLiteral("Berger")));
  Meldungsantworter_setzen({});
}
