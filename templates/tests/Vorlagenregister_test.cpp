// The register of the form "Vorlagenverwaltung": adding, changing, reassigning and
// removing templates under the template lock, refused while another workstation holds
// it; template file names that would leave the template folder.
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Global.h"
#include "core/Sperren.h"
#include "templates/Vorlagen.h"
#include "templates/tests/Vorlagenhilfe.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

class Vorlagenregister : public ::testing::Test {
protected:
  void SetUp() override {
    Testanwendung();
    ASSERT_TRUE(quelle.isValid());
    brief = quelle.filePath(QStringLiteral("Mahnung.docx"));
    Docx_anlegen(brief, {QStringLiteral("<w:r><w:t>«tln_name»</w:t></w:r>")});
    G.Empfaenger_vorgegeben = 0;
    G.Aufrufmodus_Vorlagen = Personenart::Alle;
    form = std::make_unique<Vorlagen>();
    ASSERT_TRUE(form->aktivieren());
  }
  void kategorie(int art) { form->Combo1->setCurrentIndex(form->Combo1->findData(art)); }
  int64_t hinzufuegen(const QString& datei, const QString& name, int art = 10) {
    kategorie(art);
    meldungen.eingaben({datei, name, QStringLiteral("für säumige Zahler")});
    form->Hinzufuegen();
    const auto v = form->Gewaehlte_Vorlage();
    return v ? v->id : 0;
  }
  // Another user at another workstation holds the lock of that template.
  void fremde_sperre(int64_t vorlage) {
    const Global eigen = G;
    G.Arbeitsplatz = QStringLiteral("PLATZ2");
    G.Benutzername = QStringLiteral("ANDERER");
    bool ok = false;
    QString meldung;
    Sperre_setzen(G.Benutzername, 2, vorlage, 10, ok, meldung);
    ASSERT_TRUE(ok);
    G = eigen;
  }
  void fremde_sperre_aufheben() { Sperre_aufheben(QStringLiteral("ANDERER"), 2, 10, QStringLiteral("PLATZ2")); }
  int anzahl() { return static_cast<int>(Vorlagen_laden(0).size()); }

  Testinstallation inst;
  Meldungsrekorder meldungen;
  QTemporaryDir quelle;
  QString brief;
  std::unique_ptr<Vorlagen> form;
};

const QString Gesperrt = QStringLiteral("Zu diesem Vorlagen-Datensatz besteht bereits eine Bearbeitungssperre durch");

TEST_F(Vorlagenregister, HinzufuegenKopiertInDenVorlagenordner) {
  EXPECT_EQ(form->windowTitle(), u"Vorlagenverwaltung");
  EXPECT_EQ(form->Combo1->currentText(), u"Alle");
  // "Alle" is no category for a new template.
  form->Hinzufuegen();
  EXPECT_EQ(meldungen.texte(), QStringList{QStringLiteral("Bitte wählen Sie zunächst die Kategorie der Vorlage.")});
  const int64_t id = hinzufuegen(brief, QStringLiteral("Mahnung"));
  ASSERT_GT(id, 0);
  const auto v = Vorlage_laden(id);
  EXPECT_EQ(v->bezeichnung, u"Mahnung");
  EXPECT_EQ(v->beschreibung, u"für säumige Zahler");
  EXPECT_EQ(v->dateiname, u"Mahnung.docx");
  EXPECT_EQ(v->kategorie, 10);
  EXPECT_EQ(v->empfaenger, 10);
  EXPECT_EQ(v->groesse, u"1 KB");
  EXPECT_EQ(v->datum.size(), 16);
  EXPECT_TRUE(QFile::exists(G.Vorlagenordner + QStringLiteral("Mahnung.docx")));
  EXPECT_EQ(form->ListView1->topLevelItemCount(), 1);
  EXPECT_EQ(form->ListView1->topLevelItem(0)->text(2), u"Teilnehmer");
  // The lock of the new template was released.
  EXPECT_TRUE(Sperren_lesen().empty());
  // A second registration of the same file name is refused.
  meldungen.eingaben({brief, QStringLiteral("Doppelt"), QString()});
  form->Hinzufuegen();
  EXPECT_TRUE(meldungen.texte().last().startsWith(
      QStringLiteral("Eine Vorlage mit dem Dateinamen Mahnung.docx ist bereits eingetragen.")));
  EXPECT_EQ(anzahl(), 1);
  // A course template goes to the recipient kind chosen for it.
  form->Combo2->setCurrentIndex(form->Combo2->findData(20));
  const QString zweite = quelle.filePath(QStringLiteral("Dozentenbrief.docx"));
  QFile::copy(brief, zweite);
  const int64_t kurs = hinzufuegen(zweite, QStringLiteral("Kursbrief"), 30);
  EXPECT_EQ(Vorlage_laden(kurs)->empfaenger, 20);
  EXPECT_EQ(Vorlage_laden(kurs)->kategorie, 30);
}

TEST_F(Vorlagenregister, AendernZuordnenEntfernen) {
  const int64_t id = hinzufuegen(brief, QStringLiteral("Mahnung"));
  meldungen.eingaben({QStringLiteral("Zweite Mahnung"), QStringLiteral("mit Frist")});
  form->Aendern();
  EXPECT_EQ(Vorlage_laden(id)->bezeichnung, u"Zweite Mahnung");
  EXPECT_EQ(Vorlage_laden(id)->beschreibung, u"mit Frist");
  EXPECT_EQ(form->ListView1->selectedItems().first()->text(0), u"Zweite Mahnung");

  // The file is gone (as the integrity test reports): a new one is assigned.
  QFile::remove(G.Vorlagenordner + QStringLiteral("Mahnung.docx"));
  const QString neu = quelle.filePath(QStringLiteral("Mahnung2.docx"));
  QFile::copy(brief, neu);
  meldungen.eingaben({neu});
  form->Datei_zuordnen();
  EXPECT_EQ(Vorlage_laden(id)->dateiname, u"Mahnung2.docx");
  EXPECT_TRUE(QFile::exists(G.Vorlagenordner + QStringLiteral("Mahnung2.docx")));

  meldungen.antworten({AntwortNein});
  form->Entfernen();
  EXPECT_EQ(anzahl(), 1);
  form->Entfernen();
  EXPECT_EQ(meldungen.texte().last(), u"Möchten Sie die Vorlage \"Zweite Mahnung\" wirklich entfernen?");
  EXPECT_EQ(anzahl(), 0);
  EXPECT_FALSE(QFile::exists(G.Vorlagenordner + QStringLiteral("Mahnung2.docx")));
  EXPECT_EQ(form->ListView1->topLevelItemCount(), 0);
  EXPECT_FALSE(form->Command2->isEnabled());
  EXPECT_TRUE(Sperren_lesen().empty());
}

TEST_F(Vorlagenregister, SperreEinesAnderenArbeitsplatzesVerhindertJedeAenderung) {
  const int64_t id = hinzufuegen(brief, QStringLiteral("Mahnung"));
  fremde_sperre(id);
  const size_t vorher = meldungen.meldungen().size();
  const size_t gefragt = meldungen.anfragen().size();
  form->Aendern();
  form->Datei_zuordnen();
  form->Entfernen();
  ASSERT_EQ(meldungen.meldungen().size(), vorher + 3);
  for (size_t i = vorher; i < vorher + 3; ++i) {
    EXPECT_TRUE(meldungen.meldungen()[i].text.startsWith(Gesperrt)) << meldungen.meldungen()[i].text.toStdString();
    EXPECT_TRUE(meldungen.meldungen()[i].text.contains(QStringLiteral("ANDERER\nArbeitsplatz\tPLATZ2")));
    EXPECT_TRUE(meldungen.meldungen()[i].text.endsWith(QStringLiteral("Eine Bearbeitung ist nicht möglich.")));
    EXPECT_EQ(meldungen.meldungen()[i].stil, 16);
  }
  // Nothing was asked and nothing changed.
  EXPECT_EQ(Vorlage_laden(id)->bezeichnung, u"Mahnung");
  EXPECT_EQ(anzahl(), 1);
  // While the other workstation adds a template, no second one is added here.
  fremde_sperre(0);
  const QString zweite = quelle.filePath(QStringLiteral("Zweite.docx"));
  QFile::copy(brief, zweite);
  kategorie(10);
  form->Hinzufuegen();
  EXPECT_TRUE(meldungen.texte().last().startsWith(Gesperrt));
  EXPECT_EQ(anzahl(), 1);
  // No file chooser and no input box was shown while refused.
  EXPECT_EQ(meldungen.anfragen().size(), gefragt);
  // Released there, it works here, and this workstation's lock is gone afterwards.
  fremde_sperre_aufheben();
  meldungen.eingaben({QStringLiteral("Mahnung neu"), QString()});
  form->Aendern();
  EXPECT_EQ(Vorlage_laden(id)->bezeichnung, u"Mahnung neu");
  EXPECT_TRUE(Sperren_lesen().empty());
}

TEST_F(Vorlagenregister, DateinamenBleibenImVorlagenordner) {
  struct Fall {
    const char* name;
    bool gut;
  };
  for (const Fall& f : {Fall{"Brief.docx", true}, Fall{"Brief mit Blanks.docx", true}, Fall{"../Brief.docx", false},
                        Fall{"a/b.docx", false}, Fall{"..\\x.docx", false}, Fall{"C:x.docx", false}, Fall{"..", false},
                        Fall{"", false}, Fall{"  ", false}, Fall{"a\nb.docx", false}})
    EXPECT_EQ(Vorlagendateiname_pruefen(QString::fromUtf8(f.name)), f.gut) << f.name;
  // A stored name that points out of the folder is never opened nor deleted.
  const QString draussen = QDir(G.Einrichtungsordner).filePath(QStringLiteral("draussen.docx"));
  QFile::copy(brief, draussen);
  const int64_t id = Hauptdatenbank().einfuegen(QStringLiteral(
      "insert into [vorlagen] ([vorl_bezeichnung], [vorl_dateiname], [vorl_kategorie], [vorl_empfänger]) "
      "values ('Boese', '../draussen.docx', 10, 10);"));
  EXPECT_THROW(Vorlagendatei(*Vorlage_laden(id)), Fehler);
  EXPECT_TRUE(Vorlage_entfernen(id));
  EXPECT_TRUE(QFile::exists(draussen));
  // A chosen file without a usable ending is refused.
  const QString bild = quelle.filePath(QStringLiteral("bild.png"));
  QFile::copy(brief, bild);
  kategorie(10);
  meldungen.eingaben({bild, QStringLiteral("Bild"), QString()});
  form->Hinzufuegen();
  EXPECT_TRUE(meldungen.texte().last().startsWith(QStringLiteral("Als Vorlage kann nur ein Word-Dokument (.docx)")));
  EXPECT_EQ(anzahl(), 0);
}

} // namespace
