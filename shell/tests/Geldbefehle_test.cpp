// Every window that moves money, at every rights level: its menu item and icon are
// there below level 4 only, and the window and its actions refuse every other level
// whichever way they are reached. Then every other handler that writes, called
// directly as a second path would call it: each checks the level itself.
#include "billing/Buchungen.h"
#include "billing/KursSollstellung.h"
#include "billing/Sollstellung.h"
#include "billing/tests/Testdaten.h"
#include "core/Codes.h"
#include "core/Fenster.h"
#include "core/Listenfueller.h"
#include "core/Global.h"
#include "core/Sperren.h"
#include "core/tests/support/Testinstallation.h"
#include "debit/DATA.h"
#include "debit/DATA_Kopie.h"
#include "core/Anmeldung.h"
#include "core/Benutzersperren.h"
#include "core/Netzwerksperren.h"
#include "courses/Kursart.h"
#include "courses/Kursbearbeitung.h"
#include "courses/Kurswahl.h"
#include "persons/Dozenten.h"
#include "persons/Teilnehmer.h"
#include "courses/Teilnahmen.h"
#include "integrity/Integritaetstests.h"
#include "registrations/Anmeldungen.h"
#include "shell/Datenbankwerkzeuge.h"
#include "shell/Main.h"
#include "shell/Stammdaten.h"
#include "shell/User.h"
#include "templates/Vorlagen.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace velkaro;
using namespace velkaro::test;

namespace {

struct Geldfenster {
  const char* menuepunkt;
  int symbol;
  const char* fenster; // objectName of the window
};
const Geldfenster Geldfenster_alle[] = {
    {"MTeilnehmer(80)", 6, "Buchungen"},
    {"MTeilnehmer(90)", 16, "DATA"},
    {"MKurs(7)", 8, "KursSollstellung"},
};

int64_t Buchungszahl() { return Zahl(QStringLiteral("select count(*) from [buchungen];")); }

} // namespace

TEST(Geldbefehle, MenuepunktSymbolUndFensterJeEbene) {
  Testanwendung();
  Testinstallation inst;
  for (int ebene = 1; ebene <= 5; ++ebene) {
    SCOPED_TRACE(ebene);
    const bool darf = ebene < 4;
    G.Berechtigungen[0] = ebene;
    Main haupt;
    haupt.Menue_Berechtigung(ebene, 1);
    for (const Geldfenster& g : Geldfenster_alle) {
      SCOPED_TRACE(g.fenster);
      EXPECT_EQ(haupt.Element(QString::fromUtf8(g.menuepunkt))->isVisible(), darf);
      EXPECT_EQ(!haupt.Picture1[g.symbol]->isHidden(), darf);
      // A hidden item or icon may still be reached (a shortcut, a script): the window decides.
      for (int weg = 0; weg < 2; ++weg) {
        Meldungsrekorder r;
        QStringList gezeigt;
        Modalanzeiger_setzen([&](QDialog& d) {
          gezeigt << d.objectName();
          return int(QDialog::Rejected);
        });
        if (weg == 0) haupt.Element(QString::fromUtf8(g.menuepunkt))->trigger();
        else haupt.Picture1_Click(g.symbol);
        Modalanzeiger_setzen({});
        Sperre_aufheben(G.Benutzername, G.Benutzernummer, 0, QString());
        EXPECT_EQ(gezeigt, darf ? QStringList{QString::fromUtf8(g.fenster)} : QStringList{}) << weg;
        EXPECT_EQ(r.texte().contains(Geldbewegung_verweigert()), !darf) << r.texte().join(u'|').toStdString();
      }
    }
  }
}

// The actions themselves refuse too, with nothing written: a run, a posting, a manual
// booking, a fee debit of a course and of one enrolment.
TEST(Geldbefehle, HandlerVerweigernOhneBerechtigung) {
  Testanwendung();
  Testinstallation inst;
  const int64_t kurs = Kurs_anlegen(
      {{"kur_nummer", QStringLiteral("K-1")}, {"kur_gebühr_intern", 5000}, {"kur_gebühr_extern", 6000}});
  const int64_t tln = Teilnehmer_anlegen({{"tln_name", QStringLiteral("Adler")}, {"tln_saldo", -1000}});
  const int64_t tna = Kursteilnahme_anlegen(kurs, tln);
  for (int ebene : {4, 5}) {
    SCOPED_TRACE(ebene);
    G.Berechtigungen[0] = ebene;
    Meldungsrekorder r;
    {
      DATA d;
      EXPECT_FALSE(d.aktivieren());
      d.Command2_Click();
      EXPECT_FALSE(d.DATA_verbuchen());
    }
    {
      Buchungen b;
      EXPECT_FALSE(b.aktivieren());
      ASSERT_TRUE(b.Teilnehmer_laden(tln, true, false));
      b.Text1[1]->setText(QStringLiteral("10,00"));
      b.Text1[2]->setText(QStringLiteral("Zahlung"));
      b.Text1[3]->setText(G.Tagesdatum);
      b.Buchung_speichern();
    }
    {
      KursSollstellung k;
      EXPECT_FALSE(k.aktivieren());
    }
    EXPECT_FALSE(Kurs_sollstellen_gesperrt(kurs, Erstsollstellung));
    EXPECT_FALSE(
        Teilnahme_sollstellen_gesperrt(kurs, tln, tna, 5000, 6000, QStringLiteral("K-1"), QStringLiteral("Kurs")));
    EXPECT_EQ(Buchungszahl(), 0);
    EXPECT_EQ(Saldo(tln), -1000);
    EXPECT_TRUE(QDir(G.Bankdateiordner).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(Sperren_lesen().empty());
    for (const QString& t : r.texte()) EXPECT_EQ(t, Geldbewegung_verweigert());
    EXPECT_EQ(r.texte().size(), 8);
  }
  // Level 3 may: the fee debit runs.
  G.Berechtigungen[0] = 3;
  Meldungsrekorder r;
  EXPECT_TRUE(Kurs_sollstellen_gesperrt(kurs, Erstsollstellung));
  EXPECT_EQ(Buchungszahl(), 1);
}

namespace {

// One writing handler: the levels below schwelle may; lauf builds what the handler
// needs at level 1, calls it at the level given and says whether it reached its write.
struct Schreibhandler {
  const char* name;
  int schwelle;
  std::function<bool(int ebene, Meldungsrekorder& r)> lauf;
  QString verweigerung = Berechtigung_verweigert();
};

int64_t Anmeldezahl(const QString& sql, const std::vector<Wert>& werte = {}) {
  Abfrage q(Anmeldedatenbank(), sql, werte);
  return q.naechste() ? q.zahl(0) : -1;
}

void markieren(QTreeWidget* liste, std::function<bool(QTreeWidgetItem*)> passt) {
  liste->clearSelection();
  for (int i = 0; i < liste->topLevelItemCount(); ++i) {
    if (!passt(liste->topLevelItem(i))) continue;
    liste->setCurrentItem(liste->topLevelItem(i));
    liste->topLevelItem(i)->setSelected(true);
  }
}

// The demo facility's course 2 opened as the overview opens it (mode 1: editing at once).
std::unique_ptr<Kursbearbeitung> Kursform(int64_t kurs, int modus) {
  G.Kurs_ID = kurs;
  G.Aufrufmodus_Kurs = modus;
  auto f = std::make_unique<Kursbearbeitung>();
  EXPECT_TRUE(f->aktivieren());
  return f;
}

int64_t Person(const QString& name) {
  return Teilnehmer_anlegen({{"tln_name", name}, {"tln_vorname", QStringLiteral("X")}});
}

// A template text for e-mails at that path.
QString Textdatei(const QString& pfad) {
  QFile f(pfad);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("Hallo");
  return pfad;
}

// Templates by their stored value in one column.
int64_t Vorlagenzahl(const char* feld, const QString& wert) {
  return Zahl(QStringLiteral("select count(*) from [vorlagen] where [%1] = ?;").arg(QString::fromUtf8(feld)), {wert});
}

int64_t Vorlage_anlegen(const QString& name) {
  const QString datei = name + QStringLiteral(".txt");
  Textdatei(G.Vorlagenordner + datei);
  return einfuegen("vorlagen", {{"vorl_bezeichnung", name}, {"vorl_dateiname", datei}, {"vorl_kategorie", 10},
                                {"vorl_empfänger", 10}});
}

std::unique_ptr<Vorlagen> Vorlagenform(int64_t markiert) {
  G.Empfaenger_vorgegeben = 0;
  G.Aufrufmodus_Vorlagen = Personenart::Alle;
  auto v = std::make_unique<Vorlagen>();
  EXPECT_TRUE(v->aktivieren());
  markieren(v->ListView1, [&](QTreeWidgetItem* e) { return e->data(0, Qt::UserRole).toLongLong() == markiert; });
  return v;
}

constexpr int64_t Kurs2 = 2;

// A window opened at the level: whether its activation let it be shown.
template <class Fenster> bool Oeffnen(int ebene, Meldungsrekorder&) {
  G.Berechtigungen[0] = ebene;
  Fenster f;
  return f.aktivieren();
}

// Whether the action's question was asked: the step before it has passed every check.
bool gefragt(const Meldungsrekorder& r, QStringView frage) {
  for (const QString& t : r.texte())
    if (t.endsWith(frage)) return true;
  return false;
}

// A database tool answered No at its question.
std::function<bool(int, Meldungsrekorder&)> Datenbankwerkzeug(int index, QStringView frage) {
  return [index, frage](int ebene, Meldungsrekorder& r) {
    G.Berechtigungen[0] = ebene;
    r.antworten({AntwortNein});
    MDBTools_ausfuehren(index, {}, {});
    return gefragt(r, frage);
  };
}

const std::vector<Schreibhandler>& Schreibhandler_alle() {
  static const std::vector<Schreibhandler> alle = {
      {"Kursbearbeitung Än&dern", Aenderung_Ebene,
       [](int ebene, Meldungsrekorder&) {
         auto f = Kursform(Kurs2, Kursaufruf::Normal);
         G.Berechtigungen[0] = ebene;
         f->Command6_Click();
         return f->Bearbeitung_aktiv || !Sperren_lesen().empty();
       }},
      {"Kursbearbeitung &Speichern", Aenderung_Ebene,
       [](int ebene, Meldungsrekorder&) {
         auto f = Kursform(Kurs2, Kursaufruf::Bearbeiten);
         const QString neu = QStringLiteral("Spanisch %1").arg(ebene);
         f->textfeld(Kursfeld::Bezeichnung)->setText(neu);
         G.Berechtigungen[0] = ebene;
         f->Command7_Click();
         return Zahl(QStringLiteral("select count(*) from [kurse] where [kur_bezeichnung] = ?;"), {neu}) == 1;
       }},
      {"Kursbearbeitung neuer Kurs", Aenderung_Ebene,
       [](int ebene, Meldungsrekorder&) {
         G.Kurs_ID = 0;
         G.Aufrufmodus_Kurs = Kursaufruf::Normal;
         G.Berechtigungen[0] = ebene;
         Kursbearbeitung f;
         return f.aktivieren();
       }},
      {"Kursbearbeitung Teilnehmer aufnehmen", Aenderung_Ebene,
       [](int ebene, Meldungsrekorder&) {
         const QString name = QStringLiteral("Aufnahme%1").arg(ebene);
         const int64_t person = Person(name);
         auto f = Kursform(Kurs2, Kursaufruf::Bearbeiten);
         f->Command4_Click();
         markieren(f->ListView2, [&](QTreeWidgetItem* e) { return e->text(0) == name; });
         G.Berechtigungen[0] = ebene;
         f->Command19_Click();
         return Teilnahme_suchen(person, Kurs2) > 0;
       }},
      {"Kursbearbeitung Teilnehmer löschen", Aenderung_Ebene,
       [](int ebene, Meldungsrekorder& r) {
         const int64_t person = Person(QStringLiteral("Entfernung%1").arg(ebene));
         EXPECT_EQ(Teilnahme_anlegen(person, Kurs2), Aufnahme::Aufgenommen);
         auto f = Kursform(Kurs2, Kursaufruf::Bearbeiten);
         markieren(f->ListView1, [&](QTreeWidgetItem* e) { return std::abs(Tag_Wert(Eintrag_Tag(e))) == person; });
         G.Berechtigungen[0] = ebene;
         r.antworten({AntwortJa});
         f->Command5_Click();
         return Teilnahme_suchen(person, Kurs2) == 0;
       }},
      {"Datenbank reparieren", Datenbank_Ebene, Datenbankwerkzeug(1, u"Reperatur der Datenbank jetzt durchführen?")},
      {"Datenbank komprimieren", Datenbank_Ebene,
       Datenbankwerkzeug(2, u"Komprimierung der Datenbank jetzt durchführen?")},
      {"Benutzerverwaltung öffnen", Verwaltung_Ebene, Oeffnen<User>},
      {"Benutzerverwaltung speichern", Verwaltung_Ebene,
       [](int ebene, Meldungsrekorder&) {
         User u;
         G.Berechtigungen[0] = ebene;
         return u.Benutzer_uebernehmen();
       }},
      {"Netzwerksperren öffnen", Verwaltung_Ebene, Oeffnen<Netzwerksperren>},
      {"Netzwerksperren alle löschen", Verwaltung_Ebene,
       [](int ebene, Meldungsrekorder& r) {
         bool ok = false;
         QString meldung;
         G.Arbeitsplatz = QStringLiteral("PLATZ9");
         Sperre_setzen(QStringLiteral("ANDERE"), 2, 7, Bereich::Kurse, ok, meldung);
         G.Arbeitsplatz = QStringLiteral("PLATZ1");
         EXPECT_TRUE(ok);
         Netzwerksperren n;
         G.Berechtigungen[0] = ebene;
         r.antworten({AntwortJa});
         emit n.Command3->clicked();
         return Sperren_lesen().empty();
       }},
      {"Benutzersperren öffnen", Verwaltung_Ebene, Oeffnen<Benutzersperren>},
      {"Benutzersperren alle löschen", Verwaltung_Ebene,
       [](int ebene, Meldungsrekorder& r) {
         // A sign-on of another user at another workstation.
         const QString ich = G.Benutzername;
         G.Benutzername = QStringLiteral("ANDERE");
         G.Arbeitsplatz = QStringLiteral("PLATZ9");
         bool anmelden = true, ok = false;
         Anmeldung_verwalten(anmelden, G.Benutzername, 2, ok, {});
         G.Benutzername = ich;
         G.Arbeitsplatz = QStringLiteral("PLATZ1");
         EXPECT_TRUE(ok);
         Benutzersperren b;
         G.Berechtigungen[0] = ebene;
         r.antworten({AntwortJa});
         emit b.Command3->clicked();
         for (const Anmeldeeintrag& e : Anmeldungen_lesen())
           if (e.benutzer.compare(u"ANDERE", Qt::CaseInsensitive) == 0) return false;
         return true;
       }},
      {"Kursgruppenstruktur definieren", Kursstruktur_Ebene,
       [](int ebene, Meldungsrekorder&) {
         G.Aufrufmodus_Kursart = Kursartaufruf::Bearbeiten;
         G.Datensatz_ID = 0;
         G.Berechtigungen[0] = ebene;
         Kursart k;
         const bool offen = k.aktivieren();
         return offen && k.sperre_gehalten();
       }},
      {"Anmeldungen Status Übernehmen", Aenderung_Ebene,
       [](int ebene, Meldungsrekorder&) {
         const int64_t id = Anmeldedatenbank().einfuegen(
             QStringLiteral("insert into [Anmeldungen] ([extern_id], [Kursnummer], [Nachname], [Status]) "
                            "values (1, 'K', ?, 0);"),
             {QStringLiteral("Rechte%1").arg(ebene)});
         Anmeldungen w;
         w.Label5->setText(QString::number(id));
         w.Combo4->setCurrentIndex(3);
         G.Berechtigungen[0] = ebene;
         w.Command4_Click();
         return Anmeldezahl(QStringLiteral("select [Status] from [Anmeldungen] where [ID] = ?;"), {id}) == 3;
       }},
      {"Anmeldung speichern", Aenderung_Ebene,
       [](int ebene, Meldungsrekorder& r) {
         const QString name = QStringLiteral("Manuell%1").arg(ebene);
         const int64_t person = Person(name);
         const QString zaehlen = QStringLiteral("select count(*) from [Anmeldungen] where [Nachname] = ?;");
         Anmeldungen w;
         w.Combo6->addItem(QStringLiteral("K"), QVariant::fromValue<qlonglong>(Kurs2));
         w.Combo6->setCurrentIndex(0);
         w.Label11->setText(QString::number(person));
         w.Label11->setProperty("tln_id", QString::number(person));
         G.Berechtigungen[0] = ebene;
         r.antworten({AntwortJa});
         w.Command15_Click();
         return Anmeldezahl(zaehlen, {name}) == 1;
       }},
      {"Anmeldungen Kursbeginndatum", Aenderung_Ebene,
       [](int ebene, Meldungsrekorder& r) {
         Anmeldungen w;
         G.Berechtigungen[0] = ebene;
         r.antworten({AntwortNein});
         w.Command16_Click();
         return gefragt(r, u"Soll bei allen Anmeldungen das Kursbeginndatum geprüft und ggf. eingesetzt werden?");
       }},
      {"Vorlage hinzufügen", Aenderung_Ebene,
       [](int ebene, Meldungsrekorder& r) {
         QTemporaryDir quelle;
         const QString datei = Textdatei(quelle.filePath(QStringLiteral("Neu%1.txt").arg(ebene)));
         auto v = Vorlagenform(0);
         v->Combo1->setCurrentIndex(v->Combo1->findData(Personenart::Teilnehmer));
         G.Berechtigungen[0] = ebene;
         r.eingaben({datei, QStringLiteral("Neu%1").arg(ebene), QString()});
         v->Hinzufuegen();
         return Vorlagenzahl("vorl_bezeichnung", QStringLiteral("Neu%1").arg(ebene)) == 1;
       }},
      {"Vorlage ändern", Aenderung_Ebene,
       [](int ebene, Meldungsrekorder& r) {
         const int64_t id = Vorlage_anlegen(QStringLiteral("Alt%1").arg(ebene));
         auto v = Vorlagenform(id);
         G.Berechtigungen[0] = ebene;
         r.eingaben({QStringLiteral("Geaendert%1").arg(ebene), QString()});
         v->Aendern();
         return Vorlagenzahl("vorl_bezeichnung", QStringLiteral("Geaendert%1").arg(ebene)) == 1;
       }},
      {"Vorlage Datei zuordnen", Aenderung_Ebene,
       [](int ebene, Meldungsrekorder& r) {
         const int64_t id = Vorlage_anlegen(QStringLiteral("Datei%1").arg(ebene));
         QTemporaryDir quelle;
         const QString datei = Textdatei(quelle.filePath(QStringLiteral("Anders%1.txt").arg(ebene)));
         auto v = Vorlagenform(id);
         G.Berechtigungen[0] = ebene;
         r.eingaben({datei});
         v->Datei_zuordnen();
         return Vorlagenzahl("vorl_dateiname", QStringLiteral("Anders%1.txt").arg(ebene)) == 1;
       }},
      {"Vorlage entfernen", Aenderung_Ebene,
       [](int ebene, Meldungsrekorder& r) {
         const int64_t id = Vorlage_anlegen(QStringLiteral("Weg%1").arg(ebene));
         auto v = Vorlagenform(id);
         G.Berechtigungen[0] = ebene;
         r.antworten({AntwortJa});
         v->Entfernen();
         return Zahl(QStringLiteral("select count(*) from [vorlagen] where [vorl_id] = ?;"), {id}) == 0;
       }},
      {"Datenintegrität Teilnahmen löschen", Verwaltung_Ebene,
       [](int ebene, Meldungsrekorder& r) {
         const int64_t tna = einfuegen("teilnahmen", {{"tna_kurs_id", 900000 + ebene}, {"tna_teilnehmer_id", 900000 + ebene}});
         G.Berechtigungen[0] = ebene;
         r.antworten({AntwortJa});
         Testbericht bericht;
         int status = 0, position = 0;
         Fehlerzaehler z;
         Teilnahmentest(bericht, status, position, z);
         return Zahl(QStringLiteral("select count(*) from [teilnahmen] where [tna_id] = ?;"), {tna}) == 0;
       },
       // The run goes on and says so in its report; no message box.
       QString()},
  };
  return alle;
}

} // namespace

// Every writing handler at every level: below its threshold it writes; at and above it
// the handler refuses with its message and writes nothing, whatever opened it.
TEST(Schreibbefehle, JederHandlerPrueftSeineEbeneSelbst) {
  Testanwendung();
  Testinstallation inst(true);
  // Room in the course for every enrolment the table makes.
  Hauptdatenbank().ausfuehren(QStringLiteral("update [kurse] set [kur_max_teilnehmer] = 100 where [kur_id] = ?;"),
                              {Kurs2});
  for (const Schreibhandler& h : Schreibhandler_alle()) {
    SCOPED_TRACE(h.name);
    for (int ebene = 1; ebene <= 5; ++ebene) {
      SCOPED_TRACE(ebene);
      G.Berechtigungen[0] = 1;
      const bool darf = ebene < h.schwelle;
      Meldungsrekorder r;
      const bool geschrieben = h.lauf(ebene, r);
      EXPECT_EQ(geschrieben, darf);
      if (!h.verweigerung.isEmpty()) {
        EXPECT_EQ(r.texte().contains(h.verweigerung), !darf) << r.texte().join(u'|').toStdString();
      }
      G.Berechtigungen[0] = 1;
      Sperren_alle_loeschen();
    }
  }
}

namespace {

// What a handler could have written: the rows changed in both databases and every
// file of the installation's and the facility's folders and of the bank files, its
// content and its time (a file written anew with the same lines is written too).
QStringList Schreibstand() {
  QStringList stand{QString::number(Zahl(QStringLiteral("select total_changes();"))),
                    QString::number(Anmeldezahl(QStringLiteral("select total_changes();")))};
  for (const QString& ordner : {G.Programmordner, G.Einrichtungsordner, G.Bankdateiordner}) {
    const QDir d(ordner);
    for (const QString& name : d.entryList(QDir::Files, QDir::Name)) {
      QFile f(d.filePath(name));
      stand << name + u':' + QString::number(QFileInfo(f).lastModified().toMSecsSinceEpoch()) + u':' +
                   (f.open(QIODevice::ReadOnly)
                        ? QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex())
                        : QStringLiteral("?"));
    }
  }
  return stand;
}

// Every row of a form's table of writing commands at every level, on a form opened
// afresh at level 1, run through its control's signal whether enabled or not: the
// control is there and leads to the handler alone, and the handler itself refuses at
// and above its threshold and only there, as any path that calls it would meet it:
// first, with its refusal and nothing else, and having written nothing.
template <class Form> void Befehlstabelle_pruefen(const char* name, const std::function<std::unique_ptr<Form>()>& oeffnen) {
  for (const auto& b : Form::Schreibbefehle()) {
    SCOPED_TRACE(std::string(name) + " " + b.steuerelement);
    for (int ebene = 1; ebene <= 5; ++ebene) {
      SCOPED_TRACE(ebene);
      G.Berechtigungen[0] = 1;
      Meldungsrekorder r;
      // Questions answered No, input boxes cancelled: nothing is to be done, only judged.
      r.antworten({AntwortNein, AntwortNein, AntwortNein, AntwortNein});
      auto form = oeffnen();
      QObject* steuerelement = form->template findChild<QObject*>(QString::fromLatin1(b.steuerelement));
      ASSERT_NE(steuerelement, nullptr);
      const qsizetype vorher = r.texte().size();
      const QStringList stand = Schreibstand();
      G.Berechtigungen[0] = ebene;
      if (auto* knopf = qobject_cast<QAbstractButton*>(steuerelement)) emit knopf->clicked();
      else if (auto* aktion = qobject_cast<QAction*>(steuerelement)) emit aktion->triggered();
      else ADD_FAILURE() << "neither a button nor an action";
      const QStringList gesagt = r.texte().mid(vorher);
      const QString verweigerung = b.verweigerung();
      if (ebene >= b.schwelle) {
        EXPECT_EQ(gesagt, QStringList{verweigerung});
        EXPECT_EQ(Schreibstand(), stand);
      } else {
        EXPECT_FALSE(gesagt.contains(verweigerung)) << gesagt.join(u'|').toStdString();
      }
      G.Berechtigungen[0] = 1;
      form.reset();
      Sperren_alle_loeschen();
    }
  }
}

// A window of that kind opened at level 1 as its menu opens it.
template <class Form> std::unique_ptr<Form> Geoeffnet() {
  auto f = std::make_unique<Form>();
  EXPECT_TRUE(f->aktivieren());
  return f;
}

} // namespace

TEST(Schreibbefehle, JedeBefehlstabelleJeEbene) {
  Testanwendung();
  Testinstallation inst(true);
  // A child window opened on the way is closed at once.
  Modalanzeiger_setzen([](QDialog&) { return 0; });
  Befehlstabelle_pruefen<Kursart>("Kursart", [] {
    G.Aufrufmodus_Kursart = Kursartaufruf::Bearbeiten;
    G.Datensatz_ID = 0;
    auto k = std::make_unique<Kursart>();
    EXPECT_TRUE(k->aktivieren());
    return k;
  });
  Befehlstabelle_pruefen<Kursbearbeitung>("Kursbearbeitung", [] { return Kursform(Kurs2, Kursaufruf::Normal); });
  Befehlstabelle_pruefen<Anmeldungen>("Anmeldungen", [] { return std::make_unique<Anmeldungen>(); });
  Befehlstabelle_pruefen<Vorlagen>("Vorlagen", [] { return Vorlagenform(0); });
  Befehlstabelle_pruefen<Teilnehmer>("Teilnehmer", [] {
    G.Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
    G.Datensatz_ID = Zahl(QStringLiteral("select min([tln_id]) from [teilnehmer] where [Tln_geloescht] = 0;"));
    return Geoeffnet<Teilnehmer>();
  });
  Befehlstabelle_pruefen<Dozenten>("Dozenten", [] {
    G.Aufrufmodus_Dozenten = Personenaufruf::Pflege;
    G.Datensatz_ID = Zahl(QStringLiteral("select min([doz_id]) from [dozent];"));
    return Geoeffnet<Dozenten>();
  });
  Befehlstabelle_pruefen<User>("User", Geoeffnet<User>);
  Befehlstabelle_pruefen<Netzwerksperren>("Netzwerksperren", Geoeffnet<Netzwerksperren>);
  Befehlstabelle_pruefen<Benutzersperren>("Benutzersperren", Geoeffnet<Benutzersperren>);
  Befehlstabelle_pruefen<Kurswahl>("Kurswahl", Geoeffnet<Kurswahl>);
  Befehlstabelle_pruefen<Stammdaten>("Stammdaten", Geoeffnet<Stammdaten>);
  Befehlstabelle_pruefen<Buchungen>("Buchungen", Geoeffnet<Buchungen>);
  Befehlstabelle_pruefen<KursSollstellung>("KursSollstellung", Geoeffnet<KursSollstellung>);
  Befehlstabelle_pruefen<DATA>("DATA", Geoeffnet<DATA>);
  // The copy's target is a folder of the test's own, not the home folder or a medium.
  QTemporaryDir ziel;
  Befehlstabelle_pruefen<DATA_Kopie>("DATA_Kopie", [&] {
    auto k = Geoeffnet<DATA_Kopie>();
    k->Zielordner_setzen(ziel.path() + u'/');
    return k;
  });
  // The main window is built, not started: its start signs on.
  Befehlstabelle_pruefen<Main>("Main", [] { return std::make_unique<Main>(); });
  Modalanzeiger_setzen({});
}
