// Bank files written and posted by the program before the update: its posting wrote one
// booking of type 1 per debtor on the run's day, "Lastschrift IBAN:" with the IBAN, over
// the debit's amount, and recorded no run. The first opening of the direct-debit dialog
// matches each such file with those bookings.
#include "core/Datum.h"
#include "core/Meldungen.h"
#include "debit/Bankdateien.h"
#include "debit/Einzugslauf.h"
#include "debit/Sepadatei.h"
#include "debit/tests/Einzugsbestand.h"

using namespace velkaro;
using namespace velkaro::test;

namespace {

constexpr const char* Altname = "SEPA_20261220_093000.XML";
constexpr const char* Altlauf = "VELKARO-E001-20261220093000-1A2B";
constexpr const char* Wiederfrage = "wurden aber nicht verbucht";
// A file found under its bank name without its bookings may have been sent.
constexpr const char* Angebotsfrage = "kann schon an die Bank gegangen sein";
constexpr const char* Verwerfensfrage = "Soll die Datei wirklich verworfen werden?";

class Altbankdateien : public Einzugsbestand {
protected:
  void SetUp() override {
    Einzugsbestand::SetUp();
    ids_ = Drei_Schuldner_anlegen();
  }

  // The file as the old program wrote it: under its bank name, one debit of 10,00 EUR
  // per debtor.
  void Altdatei_ablegen(const QString& name = QString::fromLatin1(Altname),
                        const QString& lauf = QString::fromLatin1(Altlauf)) {
    Bankdatei_ablegen(name, lauf, ids_, QDateTime(QDate(2026, 12, 20), QTime(9, 30)));
  }

  // The old posting of one debtor: the payment without a run, the balance cleared.
  void Altbuchung(int64_t id, const QString& datum = QStringLiteral("20.12.2026"), int64_t cent = 1000) {
    Hauptdatenbank().einfuegen(QStringLiteral("insert into [buchungen] ([bch_teilnehmer_id], [bch_datum], "
                                              "[bch_datum_def], [bch_betrag], [bch_bu_art], [bch_text]) "
                                              "values (?, ?, ?, ?, 1, ?);"),
                               {Wert(id), datum, Wert(Datum_in_Zahl(datum)), Wert(cent),
                                QStringLiteral("Lastschrift IBAN:") + QString::fromLatin1(IBAN_Postbank)});
    Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnehmer] set [tln_saldo] = [tln_saldo] + ? where "
                                               "[tln_id] = ?;"),
                                {Wert(cent), Wert(id)});
  }

  bool liegt(const QString& name) const { return QFileInfo::exists(G.Bankdateiordner + name); }
  int64_t Laufbuchungen(const char* lauf = Altlauf) const {
    return Zahl(QStringLiteral("select count(*) from [buchungen] where [bch_lastschriftlauf] = ?;"),
                {QString::fromLatin1(lauf)});
  }

  std::vector<int64_t> ids_;
};

QString Mit(const Meldungsrekorder& r, const QString& teil) {
  for (const QString& t : r.texte())
    if (t.contains(teil)) return t;
  return {};
}

// Every debit has its booking (one of them booked after midnight): the run is recorded
// on those bookings and the file is offered as any other, nothing is booked anew.
TEST_F(Altbankdateien, JedeLastschriftGebuchtWirdAngeboten) {
  Altdatei_ablegen();
  Altbuchung(ids_[0]);
  Altbuchung(ids_[1]);
  Altbuchung(ids_[2], QStringLiteral("21.12.2026"));
  for (const int oeffnen : {1, 2}) {
    SCOPED_TRACE(oeffnen);
    Meldungsrekorder r;
    DATA d;
    d.aktivieren();
    EXPECT_TRUE(liegt(QString::fromLatin1(Altname)));
    EXPECT_TRUE(Bankdatei_verbucht(G.Bankdateiordner + QString::fromLatin1(Altname)));
    EXPECT_EQ(Laufbuchungen(), 3);
    EXPECT_EQ(Buchungen(), 3);
    for (int64_t id : ids_) EXPECT_EQ(Saldo(id), 0);
    // Told once, at the first opening.
    const QString hinweis = Mit(r, QString::fromLatin1(Altname));
    EXPECT_EQ(hinweis.isEmpty(), oeffnen == 2) << r.texte().join(u'|').toStdString();
    if (oeffnen == 1) {
      EXPECT_TRUE(hinweis.contains(QStringLiteral("wieder zur Übertragung angeboten")));
    }
    EXPECT_TRUE(Mit(r, QString::fromUtf8(Wiederfrage)).isEmpty());
    EXPECT_TRUE(Mit(r, QString::fromUtf8(Angebotsfrage)).isEmpty());
  }
}

// A program ended while it recorded the run on the old bookings (one of them carries
// it already): the next opening matches the rest and completes the record.
TEST_F(Altbankdateien, HalbVermerkterLaufWirdVollendet) {
  Altdatei_ablegen();
  for (int64_t id : ids_) Altbuchung(id);
  Hauptdatenbank().ausfuehren(QStringLiteral("update [buchungen] set [bch_lastschriftlauf] = ? where "
                                             "[bch_teilnehmer_id] = ?;"),
                              {QString::fromLatin1(Altlauf), Wert(ids_[1])});
  Meldungsrekorder r;
  DATA d;
  d.aktivieren();
  EXPECT_TRUE(liegt(QString::fromLatin1(Altname)));
  EXPECT_EQ(Laufbuchungen(), 3);
  EXPECT_EQ(Buchungen(), 3);
  EXPECT_TRUE(Bankdatei_verbucht(G.Bankdateiordner + QString::fromLatin1(Altname)));
  EXPECT_TRUE(Mit(r, QString::fromUtf8(Wiederfrage)).isEmpty());
  EXPECT_TRUE(Mit(r, QString::fromUtf8(Angebotsfrage)).isEmpty());
}

// No debit has its booking (an old file never posted, or a backup put back after the file
// was offered): it lay under its bank name, so it may have been sent. The question says so
// and recommends booking it, never calls it a file from before the update; discarding it is
// asked once more, with the debtors a next run would collect a second time.
TEST_F(Altbankdateien, KeineLastschriftGebuchtWirdErfragt) {
  struct Fall {
    const char* name;
    std::initializer_list<int> antworten;
    bool verbucht;
  };
  const Fall faelle[] = {{"SEPA_20261220_093000.XML", {AntwortNein, AntwortJa}, false},
                         {"SEPA_20261220_093001.XML", {AntwortJa}, true},
                         {"SEPA_20261220_093002.XML", {AntwortNein, AntwortNein}, true}};
  for (const Fall& f : faelle) {
    const QString name = QString::fromLatin1(f.name);
    SCOPED_TRACE(f.name);
    const QString lauf = QStringLiteral("VELKARO-E001-") + name.mid(5, 8) + name.mid(14, 6) + QStringLiteral("-0001");
    Altdatei_ablegen(name, lauf);
    // A type-1 booking of another amount is no booking of this file.
    Altbuchung(ids_[0], QStringLiteral("20.12.2026"), 999);
    const int64_t buchungen_vorher = Buchungen();
    Meldungsrekorder r;
    r.antworten(f.antworten);
    DATA d;
    d.aktivieren();
    const QString frage = Mit(r, QString::fromUtf8(Angebotsfrage));
    EXPECT_TRUE(frage.startsWith(QStringLiteral("Die Bankdatei ") + name)) << r.texte().join(u'|').toStdString();
    EXPECT_TRUE(frage.contains(QStringLiteral("empfohlen, ihre 3 Lastschriften über 30,00 EUR jetzt als gezahlt zu "
                                              "verbuchen")));
    for (const QString& t : r.texte()) EXPECT_FALSE(t.contains(QStringLiteral("vor dem Update"))) << t.toStdString();
    // Asked again only after a No, with the three debtors who still owe.
    const QString nochmal = Mit(r, QString::fromUtf8(Verwerfensfrage));
    EXPECT_EQ(nochmal.isEmpty(), f.antworten.size() == 1);
    if (!nochmal.isEmpty()) {
      EXPECT_TRUE(nochmal.contains(QStringLiteral("von 3 Teilnehmern ihre Beträge ein zweites Mal ein")))
          << nochmal.toStdString();
    }
    EXPECT_EQ(liegt(name), f.verbucht);
    EXPECT_EQ(liegt(Bankdatei_nicht_verbucht(name)), !f.verbucht);
    EXPECT_FALSE(liegt(Bankdatei_zur_Verbuchung(name)));
    if (f.verbucht) {
      EXPECT_TRUE(Bankdatei_verbucht(G.Bankdateiordner + name));
      // The first debtor owes 0,01 EUR since the booking of 9,99: left out, the file cut to the others.
      EXPECT_EQ(Zahl(QStringLiteral("select count(*) from [buchungen] where [bch_lastschriftlauf] = ?;"), {lauf}), 2);
      EXPECT_EQ(Saldo(ids_[0]), -1);
      EXPECT_EQ(Saldo(ids_[1]), 0);
      EXPECT_EQ(Saldo(ids_[2]), 0);
    } else {
      EXPECT_EQ(Buchungen(), buchungen_vorher);
    }
    // The next case starts from the same debts, its file alone in the folder.
    for (const QString& datei : QDir(G.Bankdateiordner).entryList(QDir::Files))
      QFile::remove(G.Bankdateiordner + datei);
    Hauptdatenbank().ausfuehren(QStringLiteral("delete from [buchungen];"));
    Hauptdatenbank().ausfuehren(QStringLiteral(
        "update [teilnehmer] set [tln_saldo] = -1000, [tln_zahlungsart] = 1, [Tln_SEPA_ErstFolgeLS] = 1;"));
  }
}

// Only some debits have their booking: the file is set apart, nothing is booked or
// recorded, and the message names the participants whose booking is missing.
TEST_F(Altbankdateien, EinigeGebuchtWirdBeiseitegelegt) {
  Altdatei_ablegen();
  Altbuchung(ids_[0]);
  Altbuchung(ids_[2]);
  Meldungsrekorder r;
  DATA d;
  d.aktivieren();
  const QString name = QString::fromLatin1(Altname);
  EXPECT_FALSE(liegt(name));
  EXPECT_TRUE(liegt(Bankdatei_teilweise_verbucht(name)));
  EXPECT_FALSE(Bankdatei_anbietbar(Bankdatei_teilweise_verbucht(name)));
  EXPECT_EQ(Laufbuchungen(), 0);
  EXPECT_EQ(Buchungen(), 2);
  EXPECT_EQ(Saldo(ids_[1]), -1000);
  const QString hinweis = Mit(r, name);
  EXPECT_TRUE(hinweis.contains(QStringLiteral("%1 - Eva Berger").arg(ids_[1], 5, 10, QChar(u'0'))))
      << hinweis.toStdString();
  EXPECT_FALSE(hinweis.contains(QStringLiteral("Eva Adam")));
  EXPECT_FALSE(hinweis.contains(QStringLiteral("Eva Christ")));
  EXPECT_TRUE(Mit(r, QString::fromUtf8(Wiederfrage)).isEmpty());
  EXPECT_TRUE(Mit(r, QString::fromUtf8(Angebotsfrage)).isEmpty());
}

// Two old files of one day collect the same debtors: each booking serves one debit, the
// newer file (which the old posting followed) takes them; the older one is asked about,
// and its posting then finds nothing owed.
TEST_F(Altbankdateien, JedeBuchungDientEinerLastschrift) {
  Altdatei_ablegen(QStringLiteral("SEPA_20261220_080000.XML"), QStringLiteral("VELKARO-E001-20261220080000-0001"));
  Altdatei_ablegen();
  for (int64_t id : ids_) Altbuchung(id);
  Meldungsrekorder r;
  r.antworten({AntwortJa});
  DATA d;
  d.aktivieren();
  EXPECT_TRUE(Bankdatei_verbucht(G.Bankdateiordner + QString::fromLatin1(Altname)));
  EXPECT_EQ(Laufbuchungen(), 3);
  EXPECT_EQ(Buchungen(), 3);
  for (int64_t id : ids_) EXPECT_EQ(Saldo(id), 0);
  EXPECT_FALSE(liegt(QStringLiteral("SEPA_20261220_080000.XML")));
  EXPECT_FALSE(Mit(r, QString::fromUtf8(Angebotsfrage)).isEmpty());
}

} // namespace
