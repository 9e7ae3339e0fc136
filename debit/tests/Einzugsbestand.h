#pragma once
// A facility with the institution's bank data and participants who pay by direct
// debit, and the readers the direct-debit tests share.
#include "core/AussenProgramme.h"
#include "core/Datenbank.h"
#include "core/Fenster.h"
#include "core/Global.h"
#include "core/Stammdaten.h"
#include "core/tests/support/Abfragehilfen.h"
#include "core/tests/support/Testinstallation.h"
#include "debit/DATA.h"
#include "debit/Sepadatei.h"
#include "output/Ausgabe.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace velkaro::test {

// Published example accounts whose IBAN, BIC and check digits the shipped bank-code
// file knows.
inline constexpr const char* IBAN_Commerzbank = "DE89 3704 0044 0532 0130 00";
inline constexpr const char* BIC_Commerzbank = "COBADEFFXXX";
inline constexpr const char* IBAN_Postbank = "DE02100100100006820101";
inline constexpr const char* BIC_Postbank = "PBNKDEFFXXX";
inline constexpr const char* IBAN_ING = "DE02500105170137075030";
inline constexpr const char* BIC_ING = "INGDDEFFXXX";
inline constexpr const char* Glaeubiger = "DE98ZZZ09999999999";

struct Schuldnerdaten {
  QString name = QStringLiteral("Meier"), vorname = QStringLiteral("Eva");
  int64_t saldo = -1000;
  int zahlungsart = 1;
  std::optional<int> mandatsart = 2, folge = 1;
  std::optional<QString> inhaber = QStringLiteral("Eva Meier"), iban = QString::fromLatin1(IBAN_Postbank),
                         bic = QString::fromLatin1(BIC_Postbank), mandat = QStringLiteral("M-0001");
  std::optional<QDate> mandat_datum = QDate(2025, 3, 1);
};

inline Wert optional_text(const std::optional<QString>& t) { return t ? Wert(*t) : Wert(); }
inline Wert optional_zahl(const std::optional<int>& t) { return t ? Wert(*t) : Wert(); }

inline int64_t Schuldner_anlegen(const Schuldnerdaten& s) {
  return Hauptdatenbank().einfuegen(
      QStringLiteral("insert into [teilnehmer] ([tln_name], [tln_vorname], [tln_saldo], [tln_zahlungsart], "
                     "[Tln_SEPA_Mandatsart], [Tln_SEPA_ErstFolgeLS], [tln_kontoinhaber], [TLn_IBAN], [Tln_BIC], "
                     "[TLn_SEPA_Mandat_Nr], [TLn_SEPA_Mandat_Datum]) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);"),
      {s.name, s.vorname, Wert(s.saldo), s.zahlungsart, optional_zahl(s.mandatsart), optional_zahl(s.folge),
       optional_text(s.inhaber), optional_text(s.iban), optional_text(s.bic), optional_text(s.mandat),
       s.mandat_datum ? Wert(*s.mandat_datum) : Wert()});
}

// Three debtors of 10,00 EUR each, Adam, Berger and Christ: the file's order.
inline std::vector<int64_t> Drei_Schuldner_anlegen() {
  std::vector<int64_t> ids;
  for (const char* n : {"Adam", "Berger", "Christ"}) {
    Schuldnerdaten s;
    s.name = QString::fromLatin1(n);
    ids.push_back(Schuldner_anlegen(s));
  }
  return ids;
}

inline int64_t Saldo(int64_t tln) {
  return Zahl(QStringLiteral("select [tln_saldo] from [teilnehmer] where [tln_id] = ?;"), {Wert(tln)});
}
inline int64_t Buchungen() { return Zahl(QStringLiteral("select count(*) from [buchungen];")); }

// The text of a PDF as pdftotext lays it out.
inline QString PDF_Text(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// xmllint's verdict on a bank file against a schema of the SEPA folder beside the
// sources; empty when the file is valid.
inline QString Schemafehler(const QString& datei, const char* schema) {
  const QString xsd = QStringLiteral(VELKARO_QUELLORDNER "/../shared/data/sepa/") + QString::fromLatin1(schema);
  if (!QFile::exists(xsd)) return QStringLiteral("Schema fehlt: ") + xsd;
  QProcess p;
  p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), xsd, datei});
  if (!p.waitForFinished(60000)) return QStringLiteral("xmllint läuft nicht");
  if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return {};
  return QString::fromUtf8(p.readAllStandardError());
}
inline void Schemagueltig(const QString& datei) {
  EXPECT_EQ(Schemafehler(datei, "pain.008.001.08.xsd"), QString()) << datei.toStdString();
  EXPECT_EQ(Schemafehler(datei, "pain.008.001.08_GBIC_4.xsd"), QString()) << datei.toStdString();
}

// A complete file as a run writes it, under name in the bank-file folder: one debit of
// 10,00 EUR per participant (Eva Meier's account and mandate), made at erstellt.
inline void Bankdatei_ablegen(const QString& name, const QString& lauf, const std::vector<int64_t>& ids,
                              const QDateTime& erstellt) {
  Sepa_Lastschriftdatei datei({QStringLiteral("Testschule"), QString::fromLatin1(IBAN_Commerzbank),
                               QString::fromLatin1(BIC_Commerzbank), QString::fromLatin1(Glaeubiger)},
                              lauf, erstellt);
  datei.Gruppe_beginnen(Sepa_Folge::Erst, erstellt.date().addDays(3));
  for (int64_t id : ids)
    ASSERT_EQ(datei.Lastschrift_hinzufuegen({QString::number(id), 1000, QStringLiteral("Eva Meier"),
                                             QString::fromLatin1(IBAN_Postbank), QString::fromLatin1(BIC_Postbank),
                                             QStringLiteral("KURSTEILNAHMEGEBUEHR"), QStringLiteral("M-0001"),
                                             QDate(2025, 3, 1)}),
              Sepa_OK);
  QDir().mkpath(G.Bankdateiordner);
  QString fehler;
  ASSERT_TRUE(datei.schreiben(G.Bankdateiordner + name, fehler)) << fehler.toStdString();
}

// A test installation whose facility has valid bank data, prints to PDF files (one
// per document of a run) and records messages and outside programs.
class Einzugsbestand : public ::testing::Test {
protected:
  void SetUp() override {
    Testanwendung();
    inst_.emplace();
    Stammdatenfeld s{};
    s[5] = QStringLiteral("Musterstadt");
    s[6] = QStringLiteral("0221 4711");
    s[7] = QStringLiteral("0221 4712");
    s[8] = QStringLiteral("Frau Kasse");
    s[9] = QStringLiteral("Commerzbank Köln");
    s[12] = QStringLiteral("Testschule e.V.");
    s[17] = QString::fromLatin1(IBAN_Commerzbank);
    s[18] = QString::fromLatin1(BIC_Commerzbank);
    s[19] = QString::fromLatin1(Glaeubiger);
    Stammdaten_schreiben(G.Einrichtungsordner, s);
    druckordner_ = G.Einrichtungsordner + QStringLiteral("druck/");
    QDir().mkpath(druckordner_);
    Druck_in_PDF_umleiten(druckordner_ + QStringLiteral("laufend.pdf"));
    Einzugspause_setzen([](int) {});
    // The copy dialog that a posted run opens is recorded, not shown.
    Modalanzeiger_setzen([this](QDialog& fenster) {
      fenster_ << fenster.objectName();
      return int(QDialog::Rejected);
    });
    Einzugsdruck_beobachten([this](const QString& dokument) {
      const QString ziel = druckordner_ + dokument + QStringLiteral(".pdf");
      QFile::remove(ziel);
      QFile::rename(druckordner_ + QStringLiteral("laufend.pdf"), ziel);
      Druck_in_PDF_umleiten(druckordner_ + QStringLiteral("laufend.pdf"));
      gedruckt_ << dokument;
    });
  }
  void TearDown() override {
    Einzugsdruck_beobachten({});
    Modalanzeiger_setzen({});
    Einzugspause_setzen({});
    Druck_in_PDF_umleiten({});
    inst_.reset();
  }
  QString Druck(const char* dokument) const {
    return PDF_Text(druckordner_ + QString::fromLatin1(dokument) + QStringLiteral(".pdf"));
  }
  // The files of the bank-file folder.
  QStringList Bankdateien() const { return QDir(G.Bankdateiordner).entryList(QDir::Files, QDir::Name); }

  std::optional<Testinstallation> inst_;
  QString druckordner_;
  QStringList gedruckt_;
  QStringList fenster_;
  Aussenrekorder aussen_;
};

} // namespace velkaro::test
