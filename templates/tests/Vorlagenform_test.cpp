// The letters of the form "Vorlagenverwaltung" for recipients handed over: the
// serial letter opened through the outside-programs module, one document per
// recipient, the PDF choice without LibreOffice, text templates for e-mails only.
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "templates/Briefe.h"
#include "templates/Empfaengerdatei.h"
#include "templates/Vorlagen.h"
#include "templates/tests/Vorlagenhilfe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// The form takes its recipients from the global G and a recipient file instead of arguments, so
// each test fills these first and then activates a form. Message boxes and started programs end up
// in the two recorders, where the tests queue answers and read back what was asked or opened.
class Vorlagenform : public ::testing::Test {
protected:
  void SetUp() override {
    Testanwendung();
    Docx_anlegen(G.Vorlagenordner + QStringLiteral("Brief.docx"),
                 {QStringLiteral("<w:r><w:t>«tln_briefanrede»,</w:t></w:r>")});
    QFile t(G.Vorlagenordner + QStringLiteral("Rundmail.txt"));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("Hallo");
    t.close();
    // Two rows share Brief.docx but differ in category, so the number of listed rows shows the
    // filter at work: 2 for participants, 1 for code 20, 3 without a filter. The statements pass
    // through fromUtf8 because a column name contains an umlaut.
    for (const char* sql :
         {"insert into [vorlagen] ([vorl_bezeichnung], [vorl_dateiname], [vorl_kategorie], [vorl_empfänger]) "
          "values ('Brief', 'Brief.docx', 10, 10);",
          "insert into [vorlagen] ([vorl_bezeichnung], [vorl_dateiname], [vorl_kategorie], [vorl_empfänger]) "
          "values ('Rundmail', 'Rundmail.txt', 10, 10);",
          "insert into [vorlagen] ([vorl_bezeichnung], [vorl_dateiname], [vorl_kategorie], [vorl_empfänger]) "
          "values ('Dozentenbrief', 'Brief.docx', 20, 20);"})
      Hauptdatenbank().ausfuehren(QString::fromUtf8(sql));
    anna = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Adler")},
                               {"tln_vorname", QStringLiteral("Anna")},
                               {"tln_anrede", QStringLiteral("Frau")}});
    bernd = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Zorn")},
                                {"tln_vorname", QStringLiteral("Bernd")},
                                {"tln_anrede", QStringLiteral("Herr")}});
  }
  // As the person selection hands over its marked participants.
  std::unique_ptr<Vorlagen> aus_personenauswahl(std::vector<int64_t> ids) {
    // All of this has to be in place before aktivieren(), which builds the form's state from it.
    // Clearing the whole handover array first keeps values of an earlier call out.
    G.Empfaenger_vorgegeben = 1;
    G.Aufrufmodus_Vorlagen = Personenart::Teilnehmer;
    G.Vorlagenuebergabe.fill(0);
    G.Vorlagenuebergabe[0] = Vorlagenherkunft::Personenauswahl_Teilnehmer;
    std::vector<Empfaengereintrag> liste;
    // Ids are written unchecked, so a test can hand over one that has no participant.
    for (int64_t id : ids) liste.push_back({QString::number(id), true});
    int fehler = 0;
    Empfaengerdatei_schreiben(Empfaengerart::Teilnehmer, liste, fehler, 0, 0);
    auto f = std::make_unique<Vorlagen>();
    // EXPECT instead of ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns the form.
    EXPECT_TRUE(f->aktivieren());
    return f;
  }
  // Sets the state of each row, not just the match, so an earlier selection is cleared; a name
  // that is not listed leaves nothing selected. The comparison is exact: "Brief" does not hit
  // "Dozentenbrief".
  void markieren(Vorlagen& f, const QString& name) {
    for (int i = 0; i < f.ListView1->topLevelItemCount(); ++i)
      f.ListView1->topLevelItem(i)->setSelected(f.ListView1->topLevelItem(i)->text(0) == name);
  }

  Testinstallation inst;
  Meldungsrekorder meldungen;
  Aussenrekorder aussen;
  int64_t anna = 0, bernd = 0;
};

TEST_F(Vorlagenform, SerienbriefWirdErstelltUndGeoeffnet) {
  auto f = aus_personenauswahl({anna, bernd});
  // Only the participants' templates, the category fixed.
  EXPECT_EQ(f->Combo1->currentText(), u"Teilnehmer");
  EXPECT_FALSE(f->Combo1->isEnabled());
  EXPECT_EQ(f->ListView1->topLevelItemCount(), 2);
  EXPECT_EQ(f->Label3->text(), u"Empfänger: 2 Teilnehmer aus der Personenauswahl");
  markieren(*f, QStringLiteral("Brief"));
  EXPECT_TRUE(f->List1->findItems(QStringLiteral("tln_briefanrede"), Qt::MatchExactly).size() == 1);
  EXPECT_TRUE(f->List1->findItems(QStringLiteral("kur_nummer"), Qt::MatchExactly).isEmpty());
  EXPECT_TRUE(f->Option1[0]->isEnabled());
  f->Option1[0]->setChecked(true);
  f->Check1->setChecked(false);
  // One "no" is queued for the first click, which must start nothing. The second click finds the
  // queue empty, and the recorder's default lets the letter through.
  meldungen.antworten({AntwortNein});
  f->Command5->click();
  EXPECT_EQ(meldungen.texte(), QStringList{QStringLiteral("Möchten Sie den Serienbrief für 2 Empfänger erstellen?")});
  EXPECT_TRUE(aussen.auftraege().empty());
  f->Command5->click();
  ASSERT_EQ(aussen.auftraege().size(), 1u);
  EXPECT_EQ(aussen.auftraege()[0].art, Aussenauftrag::Art::Oeffnen);
  const QString datei = aussen.auftraege()[0].ziel;
  // Named like print files, so the next serial letter does not replace it.
  EXPECT_TRUE(QFileInfo(datei).fileName().startsWith(QStringLiteral("Serienbrief_Brief_PLATZ1_TESTER_20261226_")))
      << datei.toStdString();
  EXPECT_TRUE(datei.endsWith(QStringLiteral(".docx"))) << datei.toStdString();
  // The content is checked only where python-docx is installed. The salutation follows tln_anrede,
  // the comma comes from the template, and the page break stands between the two letters but not
  // after the last.
  if (Python_docx_vorhanden()) {
    EXPECT_EQ(Docx_Absaetze(datei),
              (QStringList{QStringLiteral("Sehr geehrte Frau Adler,"), QStringLiteral("<Seitenumbruch>"),
                           QStringLiteral("Sehr geehrter Herr Zorn,")}));
  }
}

// Three ids go in and one has no record, so the question already counts 2 and the closing message
// reports 1 missing.
TEST_F(Vorlagenform, EinDokumentJeEmpfaengerUndFehlendeEmpfaenger) {
  // A participant marked in the selection and deleted since.
  auto f = aus_personenauswahl({anna, 999, bernd});
  markieren(*f, QStringLiteral("Brief"));
  f->Option1[1]->setChecked(true);
  f->Command5->click();
  ASSERT_EQ(meldungen.texte().size(), 2);
  EXPECT_EQ(meldungen.texte()[0], u"Möchten Sie für jeden der 2 Empfänger ein eigenes Dokument erstellen?");
  EXPECT_EQ(meldungen.texte()[1],
            QStringLiteral("Es wurden 2 Dokumente im Ordner %1 erstellt.\n\n1 Empfänger wurden nicht mehr "
                           "gefunden und fehlen.")
                .arg(QDir::toNativeSeparators(QDir::cleanPath(Mailausgangsordner()))));
  // Both documents come from the same template, so this count would drop to 1 if their names
  // collided and one overwrote the other.
  EXPECT_EQ(QDir(Mailausgangsordner()).entryList({QStringLiteral("*.docx")}).size(), 2);
  EXPECT_TRUE(aussen.auftraege().empty());
}

TEST_F(Vorlagenform, TextvorlageNurFuerEMails) {
  auto f = aus_personenauswahl({anna});
  markieren(*f, QStringLiteral("Rundmail"));
  EXPECT_FALSE(f->Option1[0]->isEnabled());
  EXPECT_FALSE(f->Option1[1]->isEnabled());
  EXPECT_TRUE(f->Option1[2]->isChecked());
  EXPECT_FALSE(f->Check1->isEnabled());
  // Going back to a Word template must release the choices again; the restriction belongs to the
  // selected row, not to the form.
  markieren(*f, QStringLiteral("Brief"));
  EXPECT_TRUE(f->Option1[0]->isEnabled());
}

TEST_F(Vorlagenform, OhneLibreOfficeSagtDasFormularEs) {
  const QByteArray pfad = qgetenv("PATH");
  qputenv("PATH", "/nirgends");
  auto f = aus_personenauswahl({anna});
  // Restored at once, since PATH belongs to the whole process and the later lookup needs the real
  // one. The form f keeps what it found while the path was empty.
  qputenv("PATH", pfad);
  EXPECT_EQ(f->Check1->text(), u"als PDF-Datei (LibreOffice ist nicht installiert)");
  EXPECT_FALSE(f->Check1->isEnabled());
  EXPECT_FALSE(f->Check1->isChecked());
  // Without LibreOffice on the machine the opposite case cannot be shown, so the test ends here.
  // Otherwise a fresh form is needed to look again.
  if (LibreOffice_Programm().isEmpty()) return;
  auto g = aus_personenauswahl({anna});
  EXPECT_EQ(g->Check1->text(), u"als PDF-Datei");
  EXPECT_TRUE(g->Check1->isEnabled());
}

TEST_F(Vorlagenform, OhneEmpfaengerNurDieVerwaltung) {
  G.Empfaenger_vorgegeben = 0;
  G.Aufrufmodus_Vorlagen = Personenart::Alle;
  Vorlagen f;
  ASSERT_TRUE(f.aktivieren());
  EXPECT_EQ(f.ListView1->topLevelItemCount(), 3);
  EXPECT_FALSE(f.Command5->isEnabled());
  EXPECT_TRUE(f.Label3->text().startsWith(QStringLiteral("Es sind keine Empfänger übergeben.")));
  // Selected by its code rather than its position, so the order of the entries does not matter.
  // The index change alone refilters the list, without another aktivieren().
  f.Combo1->setCurrentIndex(f.Combo1->findData(20));
  EXPECT_EQ(f.ListView1->topLevelItemCount(), 1);
  EXPECT_EQ(f.ListView1->topLevelItem(0)->text(3), u"Dozent");
}

TEST_F(Vorlagenform, ZeigtDieFelderDerVorlageUndMarkiertUnbekannte) {
  Docx_anlegen(G.Vorlagenordner + QStringLiteral("Brief.docx"),
               {QStringLiteral("<w:r><w:t>«tln_briefanrede», «Datum»</w:t></w:r>"),
                QStringLiteral("<w:r><w:t>Name: «tln_nmae» «TLN_VORNAME»</w:t></w:r>")});
  QFile t(G.Vorlagenordner + QStringLiteral("Rundmail.txt"));
  ASSERT_TRUE(t.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The escapes are the UTF-8 bytes of « and ». A hex escape takes in every hex digit that
  // follows, so a field name starting with a to f or a digit would need the literal split after
  // \xab.
  t.write("Hallo \xc2\xabtln_vorname\xc2\xbb, \xc2\xabkur_nummer\xc2\xbb");
  t.close();
  auto f = aus_personenauswahl({anna});
  // Reads the list anew on each call, so it serves both selections. The "!" stands for the flag in
  // UserRole, which makes text and flag comparable in one string.
  const auto liste = [&] {
    QStringList r;
    for (int i = 0; i < f->List1->count(); ++i)
      r << f->List1->item(i)->text() + (f->List1->item(i)->data(Qt::UserRole).toBool() ? u"!"_qs : QString());
    return r;
  };
  markieren(*f, QStringLiteral("Brief"));
  // Fields appear in the order of the template. The misspelt tln_nmae is flagged, while
  // TLN_VORNAME passes because case is ignored.
  EXPECT_EQ(liste(),
            (QStringList{u"tln_briefanrede"_qs, u"Datum"_qs, u"tln_nmae (wird nicht gefüllt)!"_qs, u"TLN_VORNAME"_qs}));
  EXPECT_EQ(f->List1->item(2)->foreground().color(), QColor(Qt::red));
  // A participant letter without a course does not fill the course's fields.
  markieren(*f, QStringLiteral("Rundmail"));
  EXPECT_EQ(liste(), (QStringList{u"tln_vorname"_qs, u"kur_nummer (wird nicht gefüllt)!"_qs}));
}

} // namespace
