// The direct-debit run and its posting as plain functions, with no window open.
#include "core/Meldungen.h"
#include "core/Stammdaten.h"
#include "debit/Bankdateien.h"
#include "debit/Einzugslauf.h"
#include "debit/tests/Einzugsbestand.h"

#include <QApplication>
#include <QProcess>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// A value of the bank file as xmllint reads it (the file's elements carry the
// namespace of pain.008, hence local-name()).
QString Xpfad(const QString& datei, const QString& pfad) {
  QString ausdruck = QStringLiteral("string(");
  for (const QString& teil : pfad.split(u'/')) ausdruck += QStringLiteral("/*[local-name()='%1']").arg(teil);
  ausdruck += u')';
  QProcess p;
  p.start(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), ausdruck, datei});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool enthaelt(const Meldungsrekorder& r, const QString& teil) {
  for (const QString& t : r.texte())
    if (t.contains(teil)) return true;
  return false;
}

class EinzugslaufOhneFenster : public Einzugsbestand {
protected:
  // As the dialog hands it over: the facility's own data read afresh, the session's day and folders.
  Einzugsauftrag Auftrag() {
    bool fehlt = false;
    Stammdaten_lesen(fehlt, G.Einrichtungsordner, G.Stammdatenwerte);
    return {{QDate(2026, 12, 29), QDate(2026, 12, 30)},
            QStringLiteral("KURS"),
            [this](const QString& text, int) { status_ << text; },
            G.Stammdatenwerte,
            G.Tagesdatum,
            G.Bankdateiordner,
            G.Einrichtung_Nr};
  }
  QStringList status_;
};

TEST_F(EinzugslaufOhneFenster, DateiProtokollUndVerbuchung) {
  Schuldnerdaten erst;
  erst.saldo = -12345;
  const int64_t a = Schuldner_anlegen(erst);
  Schuldnerdaten einmal;
  einmal.name = QStringLiteral("Adam");
  einmal.mandatsart = 1;
  einmal.saldo = -2550;
  // Stored in lower case with non-breaking spaces: the file and the booking text send it compact.
  einmal.iban = QStringLiteral("de02\u00A01001 0010\u00A00006 8201 01");
  const int64_t b = Schuldner_anlegen(einmal);
  Meldungsrekorder r;

  const Einzugsergebnis e = Einzugslauf(Auftrag());
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
  EXPECT_EQ(r.texte(), QStringList{});
  EXPECT_FALSE(e.fehler);
  EXPECT_EQ(e.anzahl, 2);
  EXPECT_EQ(e.lauftag, QStringLiteral("26.12.2026"));
  ASSERT_EQ(e.posten.size(), 2u);
  EXPECT_EQ(e.posten[0].tln_id, a);
  EXPECT_EQ(e.posten[1].tln_id, b);
  EXPECT_EQ(status_.first(), QStringLiteral("Das Einzugprotokoll wird erstellt."));
  EXPECT_EQ(status_.last(), QStringLiteral("Die Bankdatei wurde erstellt."));
  EXPECT_EQ(gedruckt_, (QStringList{QStringLiteral("Einzugprotokoll"), QStringLiteral("Begleitzettel")}));

  // Written under the name of a file still to be posted, which is never offered.
  EXPECT_EQ(e.bankdatei, Bankdatei_zur_Verbuchung(e.dateiname));
  const QString pfad = G.Bankdateiordner + e.bankdatei;
  Schemagueltig(pfad);
  const QString kopf = QStringLiteral("Document/CstmrDrctDbtInitn/GrpHdr/");
  EXPECT_EQ(Xpfad(pfad, kopf + QStringLiteral("MsgId")), e.lauf);
  EXPECT_EQ(Xpfad(pfad, kopf + QStringLiteral("NbOfTxs")), QStringLiteral("2"));
  EXPECT_EQ(Xpfad(pfad, kopf + QStringLiteral("CtrlSum")), QStringLiteral("148.95"));
  EXPECT_EQ(Xpfad(pfad, QStringLiteral("Document/CstmrDrctDbtInitn/PmtInf/PmtTpInf/SeqTp")), QStringLiteral("FRST"));
  EXPECT_TRUE(Xpfad(pfad, QStringLiteral("Document/CstmrDrctDbtInitn/PmtInf/DrctDbtTxInf/RmtInf/Ustrd"))
                  .startsWith(QString::number(a) + QStringLiteral("-KURS fuer Eva Meier")));
  EXPECT_FALSE(Bankdatei_verbucht(pfad));
  EXPECT_EQ(Buchungen(), 0);
  EXPECT_EQ(Saldo(a), -12345);

  ASSERT_TRUE(Einzug_verbuchen(e.posten, e.lauf, e.lauftag));
  EXPECT_EQ(Saldo(a), 0);
  EXPECT_EQ(Saldo(b), 0);
  EXPECT_EQ(Zahl(QStringLiteral("select count(*) from [buchungen] where [bch_lastschriftlauf] = ? and [bch_bu_art] = 1 "
                                "and [bch_datum] = '26.12.2026';"),
                 {e.lauf}),
            2);
  EXPECT_EQ(Buchungen(), 2);
  EXPECT_TRUE(Bankdatei_verbucht(pfad));
  EXPECT_EQ(Text(QStringLiteral("select [bch_text] from [buchungen] where [bch_teilnehmer_id] = ?;"), {Wert(b)}),
            QStringLiteral("Lastschrift IBAN:") + QString::fromLatin1(IBAN_Postbank));
  {
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains(QByteArray("<IBAN>") + IBAN_Postbank + "</IBAN>"));
  }

  // Posted, it takes its bank name.
  QString bankname, fehler;
  int anzahl = 0;
  int64_t summe = 0;
  EXPECT_EQ(Bankdatei_abschliessen(G.Bankdateiordner, e.bankdatei, bankname, anzahl, summe, fehler),
            Bankdatei_Stand::Angeboten);
  EXPECT_EQ(bankname, e.dateiname);
  EXPECT_EQ(anzahl, 2);
  EXPECT_EQ(summe, 14895);
  EXPECT_TRUE(QFile::exists(G.Bankdateiordner + e.dateiname));
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

// The run works with what it was handed: its day, folder, facility and creditor, not
// the session's.
TEST_F(EinzugslaufOhneFenster, ArbeitetMitDemAuftrag) {
  const int64_t a = Schuldner_anlegen(Schuldnerdaten{});
  Einzugsauftrag auftrag = Auftrag();
  auftrag.tagesdatum = QStringLiteral("28.12.2026");
  auftrag.bankdateiordner = G.Einrichtungsordner + QStringLiteral("andere_bankdateien/");
  auftrag.einrichtung_nr = 7;
  auftrag.stammdaten[Stammzeile::Name1] = QStringLiteral("Andere Schule");
  Meldungsrekorder r;

  const Einzugsergebnis e = Einzugslauf(auftrag);
  ASSERT_FALSE(e.fehler) << r.texte().join(u'\n').toStdString();
  ASSERT_EQ(e.posten.size(), 1u);
  EXPECT_EQ(e.posten[0].tln_id, a);
  EXPECT_EQ(e.lauftag, QStringLiteral("28.12.2026"));
  EXPECT_TRUE(e.dateiname.startsWith(QStringLiteral("SEPA_20261228_"))) << e.dateiname.toStdString();
  EXPECT_TRUE(e.lauf.startsWith(QStringLiteral("VELKARO-E007-20261228"))) << e.lauf.toStdString();
  const QString pfad = auftrag.bankdateiordner + e.bankdatei;
  Schemagueltig(pfad);
  EXPECT_EQ(Xpfad(pfad, QStringLiteral("Document/CstmrDrctDbtInitn/PmtInf/Cdtr/Nm")), QStringLiteral("Andere Schule"));
  EXPECT_TRUE(Xpfad(pfad, QStringLiteral("Document/CstmrDrctDbtInitn/GrpHdr/CreDtTm")).startsWith(u"2026-12-28"));
  EXPECT_TRUE(Bankdateien().isEmpty()) << Bankdateien().join(u' ').toStdString();

  // A creditor without its identifier is refused before any file, as the run was handed it.
  auftrag.stammdaten[Stammzeile::Glaeubiger_ID].clear();
  const Einzugsergebnis ohne = Einzugslauf(auftrag);
  EXPECT_TRUE(ohne.fehler);
  EXPECT_TRUE(ohne.bankdatei.isEmpty());
  EXPECT_TRUE(enthaelt(r, QStringLiteral("Gläubiger-ID in Trägerstammdaten fehlt.")));
}

// The posting goes in batches, each a transaction of its own: between them another
// connection writes at once, without waiting. Every payment carries its run in its own
// row from its insert on; nothing is added to it later.
TEST_F(EinzugslaufOhneFenster, VerbuchungInStapelnGibtDieDateiZwischendurchFrei) {
  std::vector<int64_t> ids;
  for (const char* n : {"Adam", "Berger", "Christ", "Dorn", "Ernst"}) {
    Schuldnerdaten s;
    s.name = QString::fromLatin1(n);
    ids.push_back(Schuldner_anlegen(s));
  }
  Meldungsrekorder r;
  const Einzugsergebnis e = Einzugslauf(Auftrag());
  ASSERT_EQ(e.posten.size(), 5u);
  Hauptdatenbank().skript(
      QStringLiteral("create trigger [ohne_lauf] before insert on [buchungen] when new.[bch_bu_art] = 1 and "
                     "new.[bch_lastschriftlauf] is null begin select raise(abort, 'ohne Lauf'); end; "
                     "create trigger [nachgetragen] before update of [bch_lastschriftlauf] on [buchungen] "
                     "begin select raise(abort, 'nachgetragen'); end;"));

  sqlite3* andere = nullptr;
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(G.Datenbankpfad).constData(), &andere, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  ASSERT_EQ(Kollation_einrichten(andere), SQLITE_OK);
  const QByteArray pw = G.Datenbankpasswort.toUtf8();
  sqlite3_key(andere, pw.constData(), int(pw.size()));
  sqlite3_exec(andere, QByteArray("PRAGMA cipher_page_size = " + QByteArray::number(Hauptdatenbank().seitengroesse()) +
                                  ';').constData(),
               nullptr, nullptr, nullptr);
  sqlite3_busy_timeout(andere, 0);

  const Verbuchungsstapel vorher = Verbuchungsstapel_Grenzen();
  Verbuchungsstapel_Grenzen() = {2, 60000};
  std::vector<int> zwischendurch;
  Einzug_Eingriff_setzen([&](Einzugsschritt s) {
    if (s != Einzugsschritt::Stapel) return;
    EXPECT_FALSE(Hauptdatenbank().inTransaktion());
    zwischendurch.push_back(sqlite3_exec(andere,
                                         "BEGIN IMMEDIATE; insert into [buchungen] ([bch_teilnehmer_id], [bch_betrag], "
                                         "[bch_bu_art]) values (0, 1, 5); COMMIT;",
                                         nullptr, nullptr, nullptr));
  });
  const bool gebucht = Einzug_verbuchen(e.posten, e.lauf, e.lauftag);
  Einzug_Eingriff_setzen({});
  Verbuchungsstapel_Grenzen() = vorher;
  sqlite3_close(andere);
  ASSERT_TRUE(gebucht) << r.texte().join(u'\n').toStdString();
  // Three batches of 2, 2 and 1 debits: two points between them, both free for the other writer.
  EXPECT_EQ(zwischendurch, (std::vector<int>{SQLITE_OK, SQLITE_OK}));
  EXPECT_EQ(Zahl(QStringLiteral("select count(*) from [buchungen] where [bch_lastschriftlauf] = ?;"), {e.lauf}), 5);
  for (int64_t id : ids) EXPECT_EQ(Saldo(id), 0);
  EXPECT_TRUE(Bankdatei_verbucht(G.Bankdateiordner + e.bankdatei));
}

// Every refusal of the writer that a debtor can meet after the pre-run checks, with its text.
struct Ablehnung {
  const char* fall;
  Schuldnerdaten schuldner;
  const char* grund;
};

Schuldnerdaten schuldner_mit(void (*aendern)(Schuldnerdaten&)) {
  Schuldnerdaten s;
  s.name = QStringLiteral("Zorn");
  aendern(s);
  return s;
}

class EinzugslaufAblehnung : public EinzugslaufOhneFenster, public ::testing::WithParamInterface<Ablehnung> {};

TEST_P(EinzugslaufAblehnung, MeldungUndGekennzeichneteDateiOhnePosten) {
  Schuldner_anlegen(Schuldnerdaten{}); // accepted
  Schuldner_anlegen(GetParam().schuldner);
  Meldungsrekorder r;
  const Einzugsergebnis e = Einzugslauf(Auftrag());
  EXPECT_TRUE(e.fehler);
  EXPECT_EQ(e.anzahl, 2);
  EXPECT_EQ(e.posten.size(), 1u);
  EXPECT_TRUE(enthaelt(r, QStringLiteral("Bei der SEPA-Dateierstellung ist ein Fehler aufgetreten: \n\n") +
                              QString::fromUtf8(GetParam().grund) + QStringLiteral("\n\nZahlungspflichtiger\t")))
      << r.texte().join(u'\n').toStdString();
  // The faulty file holds the accepted debit and carries its mark; no note is printed.
  EXPECT_EQ(e.bankdatei, Bankdatei_fehlerhaft(e.dateiname));
  Schemagueltig(G.Bankdateiordner + e.bankdatei);
  EXPECT_EQ(Xpfad(G.Bankdateiordner + e.bankdatei, QStringLiteral("Document/CstmrDrctDbtInitn/GrpHdr/NbOfTxs")),
            QStringLiteral("1"));
  EXPECT_EQ(gedruckt_, QStringList{QStringLiteral("Einzugprotokoll")});
  EXPECT_EQ(Buchungen(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Gruende, EinzugslaufAblehnung,
    ::testing::Values(Ablehnung{"Name", schuldner_mit([](Schuldnerdaten& s) { s.inhaber = QString(""); }),
                                "kein gültiger Name des Zahlungspflichtigen - "},
                      Ablehnung{"Mandat", schuldner_mit([](Schuldnerdaten& s) { s.mandat = QStringLiteral("M#17"); }),
                                "falsche MandantsID - M#17"},
                      Ablehnung{"Mandatsdatum",
                                schuldner_mit([](Schuldnerdaten& s) { s.mandat_datum = QDate(2027, 1, 4); }),
                                "sonstiger Fehler"}),
    [](const ::testing::TestParamInfo<Ablehnung>& i) { return std::string(i.param.fall); });

} // namespace

namespace {
// Each commit of the facility's connection takes this long (a large file's commit on a slow share).
int Verzoegerung_ms = 0;
int Langsamer_Abschluss(void*) {
  std::this_thread::sleep_for(std::chrono::milliseconds(Verzoegerung_ms));
  return 0;
}
} // namespace

// The batch budget holds the commit too: after a slow commit the next batch is smaller,
// down to the floor; with quick commits batches grow from the floor on.
TEST_F(EinzugslaufOhneFenster, SchnelleUndLangsameAbschluesseBemessenDenNaechstenStapel) {
  for (int i = 0; i < 60; ++i) {
    Schuldnerdaten s;
    s.name = QStringLiteral("Schuldner%1").arg(i, 3, 10, QChar(u'0'));
    Schuldner_anlegen(s);
  }
  Meldungsrekorder r;
  const Einzugsergebnis e = Einzugslauf(Auftrag());
  ASSERT_EQ(e.posten.size(), 60u);
  const Verbuchungsstapel vorher = Verbuchungsstapel_Grenzen();
  for (const int verzoegerung : {40, 0}) {
    SCOPED_TRACE(verzoegerung);
    Hauptdatenbank().ausfuehren(QStringLiteral("delete from [buchungen];"));
    Hauptdatenbank().ausfuehren(QStringLiteral(
        "update [teilnehmer] set [tln_saldo] = -1000, [tln_zahlungsart] = 1, [Tln_SEPA_ErstFolgeLS] = 1;"));
    // Quick: a budget no commit of the disk comes near, so the test does not hang on its speed.
    Verbuchungsstapel_Grenzen() = {2000, verzoegerung > 0 ? 25 : 5000, 3};
    Verzoegerung_ms = verzoegerung;
    std::vector<int64_t> stapel; // debits booked after each batch
    int64_t zuvor = 0;
    Einzug_Eingriff_setzen([&](Einzugsschritt s) {
      if (s != Einzugsschritt::Stapel) return;
      const int64_t jetzt = Zahl(QStringLiteral("select count(*) from [buchungen] where [bch_lastschriftlauf] = ?;"),
                                 {e.lauf});
      stapel.push_back(jetzt - zuvor);
      zuvor = jetzt;
    });
    sqlite3_commit_hook(Hauptdatenbank().roh(), &Langsamer_Abschluss, nullptr);
    const bool gebucht = Einzug_verbuchen(e.posten, e.lauf, e.lauftag);
    sqlite3_commit_hook(Hauptdatenbank().roh(), nullptr, nullptr);
    Einzug_Eingriff_setzen({});
    Verbuchungsstapel_Grenzen() = vorher;
    ASSERT_TRUE(gebucht) << r.texte().join(u'\n').toStdString();
    EXPECT_EQ(Zahl(QStringLiteral("select count(*) from [buchungen] where [bch_lastschriftlauf] = ?;"), {e.lauf}), 60);
    ASSERT_FALSE(stapel.empty());
    EXPECT_EQ(stapel.front(), 3);
    const int64_t groesster = *std::max_element(stapel.begin(), stapel.end());
    // Slow: every batch stays at the floor. Quick: they grow, twofold at most.
    if (verzoegerung > 0) {
      EXPECT_EQ(groesster, 3);
    } else {
      EXPECT_GT(groesster, 3);
    }
    for (size_t i = 1; i < stapel.size(); ++i) EXPECT_LE(stapel[i], 2 * stapel[i - 1]);
  }
}
