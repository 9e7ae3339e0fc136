// IBAN, BIC and creditor identifier against Debian's python-stdnum: for every country
// of the IBAN registry valid numbers, one character changed, letters in digit places
// and typed with blanks and in small letters; the verdicts are stdnum's, not ours.
#include "debit/Bankdaten.h"
#include "debit/Bankverzeichnis.h"

#include <QProcess>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

using namespace velkaro;

namespace {

struct Fall {
  QString art, text, notiz;
  bool gueltig = false;
};

// The cases of bankkennungen_faelle.py; empty (with the reason) when stdnum is missing.
std::vector<Fall> Faelle(QString& grund) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral(VELKARO_QUELLORDNER "/debit/tests/bankkennungen_faelle.py")});
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
    grund = QStringLiteral("python3 läuft nicht");
    return {};
  }
  if (p.exitCode() == 77) {
    grund = QStringLiteral("Debian's python3-stdnum is not installed (scripts/pakete.sh)");
    return {};
  }
  if (p.exitCode() != 0) {
    grund = QString::fromUtf8(p.readAllStandardError());
    return {};
  }
  std::vector<Fall> faelle;
  for (const QString& zeile : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList t = zeile.split(u'\t');
    if (t.size() == 4) faelle.push_back({t[0], t[1], t[3], t[2] == u"1"});
  }
  return faelle;
}

const std::vector<Fall>& Alle_Faelle() {
  static QString grund;
  static const std::vector<Fall> faelle = Faelle(grund);
  if (faelle.empty()) ADD_FAILURE() << grund.toStdString();
  return faelle;
}

bool Urteil(const Fall& f) {
  if (f.art == u"iban") return IBAN_Form_gueltig(Bankangabe_kompakt(f.text));
  if (f.art == u"bic") return BIC_Form_gueltig(BIC_elfstellig(Bankangabe_kompakt(f.text)));
  return Glaeubiger_ID_pruefen(f.text) == 1;
}

void Wie_stdnum(const char* art) {
  const std::vector<Fall>& faelle = Alle_Faelle();
  if (faelle.empty()) GTEST_SKIP();
  int anzahl = 0, gueltig = 0;
  for (const Fall& f : faelle) {
    if (f.art != QLatin1String(art)) continue;
    ++anzahl;
    gueltig += f.gueltig;
    EXPECT_EQ(Urteil(f), f.gueltig) << f.text.toStdString() << " (" << f.notiz.toStdString() << ")";
  }
  // Both verdicts in numbers, so neither side can pass by saying the same to all.
  EXPECT_GT(gueltig, 100);
  EXPECT_GT(anzahl - gueltig, 100);
}

TEST(Bankkennungen, JedesLandDesRegistersMitSeinerLaenge) {
  const std::vector<Fall>& faelle = Alle_Faelle();
  if (faelle.empty()) GTEST_SKIP();
  int laender = 0;
  for (const Fall& f : faelle) {
    if (f.art != u"laenge") continue;
    ++laender;
    EXPECT_EQ(IBAN_Laenge(f.text), f.notiz.toInt()) << f.text.toStdString();
  }
  EXPECT_GE(laender, 80);
  EXPECT_EQ(IBAN_Laenge(QStringLiteral("XX")), 0);
}

TEST(Bankkennungen, IBANWieStdnum) { Wie_stdnum("iban"); }
TEST(Bankkennungen, BICWieStdnum) { Wie_stdnum("bic"); }
TEST(Bankkennungen, GlaeubigerIDWieStdnum) { Wie_stdnum("glaeubiger"); }

// Every kind of case is there for the IBAN: what the check refuses and why.
TEST(Bankkennungen, IBANFaelleJederArt) {
  const std::vector<Fall>& faelle = Alle_Faelle();
  if (faelle.empty()) GTEST_SKIP();
  QSet<QString> arten;
  for (const Fall& f : faelle)
    if (f.art == u"iban" && (f.gueltig || f.notiz != u"gültig")) arten.insert(f.notiz + (f.gueltig ? u'+' : u'-'));
  for (const char* a : {"gültig+", "formatiert+", "in Gruppen+", "zu lang-", "zu kurz-", "ein Zeichen geändert-",
                        "ein Zeichen geändert, Prüfziffern passend+", "ein Zeichen geändert, Prüfziffern passend-",
                        "Buchstabe statt Ziffer-", "Ziffer statt Buchstabe-", "Beispiel des Registers+"})
    EXPECT_TRUE(arten.contains(QString::fromUtf8(a))) << a;
}

// The national check digits: each rule with a published number and the same number
// with one digit of its account changed and the IBAN's own check digits made to fit.
TEST(Bankkennungen, NationalePruefziffern) {
  struct Beispiel {
    const char* gueltig;
    const char* falsch;
  } faelle[] = {
      {"BE68539007547034", "BE34539007548034"},                       // mod 97 of the account
      {"ES9121000418450200051332", "ES6421000418450200051333"},       // the two digits of the CCC
      {"NO9386011117947", "NO1786011117957"},                         // mod 11
      {"ME25505000012345678951", "ME75505000012345678051"},           // mod 97-10 over the whole number
      {"FR1420041010050500013M02606", "FR3020041010050500013M02706"}, // the RIB key
      {"MC5811222000010123456789030", "MC7411222000010123456789130"},
      {"IT60X0542811101000000123456", "IT33X0542811101000000123457"}, // the CIN letter
      {"SM86U0322509800000000270100", "SM59U0322509800000000270101"},
      {"PT50000201231234567890154", "PT66000201231234567890254"}, // the NIB digits
  };
  for (const Beispiel& b : faelle) {
    EXPECT_TRUE(IBAN_Form_gueltig(QString::fromLatin1(b.gueltig))) << b.gueltig;
    EXPECT_FALSE(IBAN_Form_gueltig(QString::fromLatin1(b.falsch))) << b.falsch;
  }
}

} // namespace
