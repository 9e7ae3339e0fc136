// A registration file with control and text-direction characters, through the import, the batch take-over
// into a participant and a letter to that participant read back by python3-docx and
// xmllint.
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "debit/Bankdaten.h"
#include "registrations/Anmeldeimport.h"
#include "registrations/Anmeldeliste.h"
#include "registrations/Uebernahme.h"
#include "registrations/tests/Anmeldetestdaten.h"
#include "templates/Briefe.h"
#include "templates/Empfaengerdatei.h"
#include "templates/tests/Vorlagenhilfe.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Tests one UTF-16 unit at a time. Tab and line feed count as hits, being below 0x20. The marks
// U+200E and U+200F and the separators U+2028 and U+2029 are compared by code, since neither the
// category nor the direction checks before them would catch them.
bool hat_steuerzeichen(const QString& t) {
  for (QChar c : t)
    if (c.unicode() < 0x20 || c.category() == QChar::Other_Control || c.direction() == QChar::DirLRE ||
        c.direction() == QChar::DirRLE || c.direction() == QChar::DirLRO || c.direction() == QChar::DirRLO ||
        c.direction() == QChar::DirPDF || c.direction() == QChar::DirLRI || c.direction() == QChar::DirRLI ||
        c.direction() == QChar::DirFSI || c.direction() == QChar::DirPDI || c.unicode() == 0x200E ||
        c.unicode() == 0x200F || c.unicode() == 0x2028 || c.unicode() == 0x2029)
      return true;
  return false;
}

// The dirty fields mix two groups. Vertical tab, tab, line feed and U+2028 are expected to become
// a space, while NUL, U+0001 and the direction characters are expected to vanish without leaving a
// gap.
TEST(Steuerzeichen, ImportUebernahmeUndBriefOhneSteuerzeichen) {
  if (!Python_docx_vorhanden()) GTEST_SKIP() << "Debian's python3-docx is not installed (scripts/pakete.sh)";
  Testanwendung();
  Bankdaten_freigeben(); // the take-over opens them afresh for this installation
  Testinstallation inst;
  Meldungsrekorder meldungen;
  QStringList f = Anmeldefelder(4711);
  f[5] = QStringLiteral("Jür\u000Bgen\u200F");                                       // Vorname
  f[6] = QStringLiteral("\u202EMül") + QChar(0) + QStringLiteral("ler\u0001\u202C"); // TeilnehmerNachname
  f[7] = QStringLiteral("Le\u000Cna");                                   // TeilnehmerVorname
  f[8] = QStringLiteral("\u2067Haupt\tstraße\u2069\u20285\u202D");
  // This line feed stands inside a record that itself ends in CR LF. The import still has to count
  // one registration and not break the record here.
  f[14] = QStringLiteral("j@exam\nple.org");
  f[15] = QStringLiteral("COLSDE33XXX");
  f[16] = QStringLiteral("DE49 3705 0198 0000 0000 18");
  f[19] = QStringLiteral("bitte\u0001 \u2066Fenster\u200E\u202A\u202B") + QChar(0) + QStringLiteral("platz");
  Anmeldedatei_ablegen(QStringLiteral("a.csv"), Anmeldetext(f));
  ASSERT_EQ(Anmeldungen_einlesen(), 1) << meldungen.texte().join(u'\n').toStdString();

  {
    Abfrage q(Anmeldedatenbank(), QStringLiteral("select * from [Anmeldungen];"));
    ASSERT_TRUE(q.naechste());
    for (const char* feld : {"Vorname", "TeilnehmerNachname", "TeilnehmerVorname", "Strasse", "eMail", "Anmerkung"})
      EXPECT_FALSE(hat_steuerzeichen(q.text(feld))) << feld;
    EXPECT_EQ(q.text("Vorname"), u"Jür gen");
    EXPECT_EQ(q.text("TeilnehmerNachname"), u"Müller");
    EXPECT_EQ(q.text("eMail"), u"j@exam ple.org");
    EXPECT_EQ(q.text("Anmerkung"), u"bitte Fensterplatz");
  }

  // Serienverarbeitung reports the new participant's number through tln, and the query and the
  // recipient file below depend on it.
  int64_t tln = 0;
  const Serienergebnis s = Serienverarbeitung(Anmeldungen_lesen(Anmeldeabfrage_bauen({}, {})), tln);
  ASSERT_EQ(s.neu, 1);
  {
    Abfrage t(Hauptdatenbank(), QStringLiteral("select * from [teilnehmer] where [tln_id] = ?;"),
              {Wert(static_cast<long long>(tln))});
    ASSERT_TRUE(t.naechste());
    EXPECT_EQ(t.text("tln_name"), u"Müller");
    // The participant gets the first name from f[5], not the one from f[7].
    EXPECT_EQ(t.text("tln_vorname"), u"Jür gen");
    EXPECT_EQ(t.text("tln_strasse"), u"Haupt straße 5");
  }

  Vorlage v;
  v.dateiname = QStringLiteral("Brief.docx");
  v.kategorie = v.empfaenger = 10;
  // The four placeholders sit in a single run, so one paragraph of the finished letter shows the
  // cleaned values side by side.
  Docx_anlegen(QDir(G.Vorlagenordner).filePath(v.dateiname),
               {QStringLiteral("<w:r><w:t>«tln_vorname» «tln_name», «tln_strasse», «tln_email»</w:t></w:r>")});
  G.Empfaenger_vorgegeben = 1;
  G.Aufrufmodus_Vorlagen = Personenart::Teilnehmer;
  // The hand-over array is global, so it is zeroed before its first slot is set; otherwise values
  // from an earlier use could remain.
  G.Vorlagenuebergabe.fill(0);
  G.Vorlagenuebergabe[0] = Vorlagenherkunft::Personenauswahl_Teilnehmer;
  // Starting at -1 makes the check for 0 prove that the call really set the value.
  int fehler = -1, fehlend = -1;
  Empfaengerdatei_schreiben(Empfaengerart::Teilnehmer, {{QString::number(tln), true}}, fehler, 0, 0);
  ASSERT_EQ(fehler, 0);
  const Briefergebnis r = Serienbrief_erstellen(v, Empfaenger_bestimmen(10, 10, fehlend), false);
  ASSERT_EQ(r.dateien.size(), 1);
  // An empty result means xmllint had nothing to report. XML 1.0 forbids characters such as U+0001
  // and NUL, so one left in the data would make the letter malformed.
  EXPECT_EQ(Docx_xmllint(r.dateien.first()), QString());
  QString grund;
  EXPECT_EQ(Docx_Absaetze(r.dateien.first(), &grund),
            QStringList{QStringLiteral("Jür gen Müller, Haupt straße 5, j@exam ple.org")})
      << grund.toStdString();
}

} // namespace
