// Saves a picture of one window of the program on an installation, without a screen:
//   velkaro-fensterbild [--pruefen] INSTALLATION FENSTER BILD.png
//   velkaro-fensterbild [--pruefen] INSTALLATION alle ORDNER
//   velkaro-fensterbild --namen INSTALLATION FENSTER|alle DATEI
// FENSTER: every window of the program (called without arguments it lists them); "alle"
// saves each as ORDNER/<name>.png. A record window shows the first record of facility
// 1 (the preview: the participant list of its first course), as its administrator sees
// it. --pruefen also names every caption and value that its box cuts in the font the
// window uses, and ends with 3 when there is one. --namen draws no picture but writes
// every name the window shows a user (title, captions, choices, tabs, column headers,
// menu items, tooltips) into DATEI, one "FENSTER<TAB>NAME" a line, with "<TAB>SEITE"
// for a name on a page of a tab widget: the manual is checked against them.
#include "core/Datenbank.h"
#include "core/Datenbankkennwort.h"
#include "core/Einrichtung.h"
#include "core/Wartung.h"
#include "core/Fehler.h"
#include "core/Fenster.h"
#include "core/Fensterlage.h"
#include "core/Global.h"
#include "core/Ini.h"
#include "core/Meldungen.h"
#include "core/Sperren.h"
#include "core/Uebersetzungen.h"
#include "billing/Buchungen.h"
#include "billing/FinanzListen.h"
#include "billing/KursSollstellung.h"
#include "core/Eintragsliste.h"
#include "courses/Kursart.h"
#include "courses/Kursbearbeitung.h"
#include "courses/Kurswahl.h"
#include "debit/DATA.h"
#include "debit/DATA_Kopie.h"
#include "debit/Sepa_Umstellung.h"
#include "integrity/Datenintegritaet.h"
#include "lists/DruckListen.h"
#include "lists/KursListen.h"
#include "lists/ListenDrucken.h"
#include "lists/PersonenWahl.h"
#include "lists/WarteListe.h"
#include "registrations/Anmeldungen.h"
#include "registrations/Anmeldungen_importieren.h"
#include "registrations/Anmeldeimport.h"
#include "shell/Drucker.h"
#include "shell/Einrichtungswahl.h"
#include "shell/Login.h"
#include "core/Zugang.h"
#include "shell/Main.h"
#include "shell/Passwort.h"
#include "shell/Proginformation.h"
#include "shell/Stammdaten.h"
#include "shell/User.h"
#include "statistics/KursStatistik.h"
#include "templates/Vorlagen.h"
#include "output/Anzeige.h"
#include "output/Ausgabe.h"
#include "persons/Dozenten.h"
#include "persons/Teilnehmer.h"
#include "shell/Fensteranmeldung.h"
#include "shell/Startlauf.h"
#include "shell/Symbole.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QTabWidget>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTextStream>
#include <QTreeView>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

using namespace velkaro;

namespace {

int64_t erster(const char* sql) {
  Abfrage q(Hauptdatenbank(), QString::fromLatin1(sql));
  return q.naechste() ? q.zahl(0) : 0;
}

// While set, every question of the program is answered with Yes: the demo's own run
// of a work that a window shows the results of.
bool ja_sagen = false;

// A direct-debit run of the demo, posted, so that there is a bank file to hand over.
void Lastschriftlauf() {
  ja_sagen = true;
  // The run offers the copy dialog at its end: it is the next picture, not this one's.
  Modalanzeiger_setzen([](QDialog&) { return int(QDialog::Rejected); });
  {
    DATA lauf;
    if (lauf.aktivieren()) lauf.Command2_Click();
  }
  Modalanzeiger_setzen({});
  ja_sagen = false;
  Eigene_Sperren_aufheben();
}

// What a user does first in a window whose fields stay empty until then.
const std::map<QString, std::function<void(QWidget*)>>& Erste_Schritte() {
  static const std::map<QString, std::function<void(QWidget*)>> schritte{
      {QStringLiteral("sepa-umstellung"),
       [](QWidget* w) {
         ja_sagen = true;
         static_cast<Sepa_Umstellung*>(w)->Command2_Click();
         ja_sagen = false;
       }},
      {QStringLiteral("buchungen"),
       [](QWidget* w) {
         auto* b = static_cast<Buchungen*>(w);
         const int64_t id = erster("select [tln_id] from [teilnehmer] where [tln_saldo] < 0 and [Tln_geloescht] = 0 "
                                   "order by [tln_id] limit 1;");
         b->Text1[0]->setText(QString::number(id));
         b->Teilnehmer_laden(id, true, false);
         b->Combo1->setCurrentIndex(0);
       }},
  };
  return schritte;
}

const std::map<QString, std::function<std::unique_ptr<QWidget>()>>& Fenster() {
  static const std::map<QString, std::function<std::unique_ptr<QWidget>()>> fenster{
      {QStringLiteral("kursbearbeitung"),
       [] {
         G.Aufrufmodus_Kurs = Kursaufruf::Normal;
         G.Kurs_ID = erster("select [kur_id] from [kurse] order by [kur_id] limit 1;");
         return std::make_unique<Kursbearbeitung>();
       }},
      {QStringLiteral("kurswahl"),
       [] {
         G.Aufrufmodus_Kurs = Kursaufruf::Normal;
         G.Kurs_ID = 0;
         return std::make_unique<Kurswahl>();
       }},
      {QStringLiteral("teilnehmer"),
       [] {
         G.Aufrufmodus_Teilnehmer = Personenaufruf::Pflege;
         G.Datensatz_ID = 0;
         return std::make_unique<Teilnehmer>();
       }},
      {QStringLiteral("listenvorschau"),
       []() -> std::unique_ptr<QWidget> {
         G.Anzeige_Auswertung = 0;
         {
           Vorschauaufnahme aufnahme;
           Teilnehmerliste_Beitrag(Ziel_Drucker, erster("select [kur_id] from [kurse] order by [kur_id] limit 1;"),
                                   QString());
         }
         return std::make_unique<Anzeige>();
       }},
      {QStringLiteral("dozenten"),
       [] {
         G.Aufrufmodus_Dozenten = Personenaufruf::Pflege;
         G.Datensatz_ID = 0;
         return std::make_unique<Dozenten>();
       }},
      {QStringLiteral("kursart"), [] { return std::make_unique<Kursart>(); }},
      {QStringLiteral("kurslisten"), [] { return std::make_unique<KursListen>(); }},
      {QStringLiteral("drucklisten"), [] { return std::make_unique<DruckListen>(); }},
      {QStringLiteral("warteliste"), [] { return std::make_unique<WarteListe>(); }},
      {QStringLiteral("personenwahl"),
       [] {
         // As the account statements open it: the participants' choice.
         G.Aufrufmodus_Listen = Personenwahlart::Kontoauszuege;
         return std::make_unique<PersonenWahl>();
       }},
      {QStringLiteral("kursstatistik"), [] { return std::make_unique<KursStatistik>(); }},
      {QStringLiteral("buchungen"),
       [] {
         G.Datensatz_ID = erster("select [tln_id] from [teilnehmer] order by [tln_id] limit 1;");
         return std::make_unique<Buchungen>();
       }},
      {QStringLiteral("finanzlisten"), [] { return std::make_unique<FinanzListen>(); }},
      {QStringLiteral("kurssollstellung"),
       [] {
         G.Kurs_ID = erster("select [kur_id] from [kurse] order by [kur_id] limit 1;");
         return std::make_unique<KursSollstellung>();
       }},
      {QStringLiteral("lastschrift"), [] { return std::make_unique<DATA>(); }},
      {QStringLiteral("datentraeger"),
       [] {
         Lastschriftlauf();
         return std::make_unique<DATA_Kopie>();
       }},
      {QStringLiteral("sepa-umstellung"), [] { return std::make_unique<Sepa_Umstellung>(); }},
      {QStringLiteral("datenintegritaet"), [] { return std::make_unique<Datenintegritaet>(); }},
      {QStringLiteral("anmeldungen"),
       [] {
         // The workbench shows what came in: the demo's registration files, imported.
         Anmeldungen_einlesen();
         return std::make_unique<Anmeldungen>();
       }},
      {QStringLiteral("anmeldungen-importieren"), [] { return std::make_unique<Anmeldungen_importieren>(); }},
      {QStringLiteral("vorlagen"), [] { return std::make_unique<Vorlagen>(); }},
      {QStringLiteral("stammdaten"), [] { return std::make_unique<Stammdaten>(); }},
      {QStringLiteral("einrichtungswahl"), [] { return std::make_unique<Einrichtungswahl>(); }},
      {QStringLiteral("drucker"), [] { return std::make_unique<Drucker>(); }},
      {QStringLiteral("passwort"), [] { return std::make_unique<Passwort>(); }},
      {QStringLiteral("anmelden"), [] { return std::make_unique<Login>(); }},
      {QStringLiteral("benutzer"), [] { return std::make_unique<User>(); }},
      {QStringLiteral("programminformation"), [] { return std::make_unique<Proginformation>(); }},
  };
  return fenster;
}

} // namespace

// Captions and values that their box cuts, in the box's own font.
static QStringList abgeschnitten(QWidget* fenster) {
  QStringList befund;
  const auto melden = [&](QWidget* w, const QString& text, int noetig, int hat) {
    if (noetig > hat)
      befund << QStringLiteral("%1 \"%2\": braucht %3, hat %4 Punkte").arg(w->objectName(), text).arg(noetig).arg(hat);
  };
  const auto ohne_Kuerzel = [](QString t) {
    return t.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
  };
  for (QWidget* w : fenster->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->width() <= 0) continue;
    const QFontMetrics fm = w->fontMetrics();
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->text().isEmpty() || l->wordWrap() || Qt::mightBeRichText(l->text())) continue;
      const QString t = ohne_Kuerzel(l->text());
      int breit = 0;
      for (const QString& zeile : t.split(u'\n')) breit = std::max(breit, fm.horizontalAdvance(zeile));
      melden(l, t, breit, l->contentsRect().width() - 2 * l->margin());
    } else if (auto* k = qobject_cast<QCheckBox*>(w)) {
      if (!k->text().isEmpty()) melden(k, ohne_Kuerzel(k->text()), k->sizeHint().width(), k->width());
    } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
      if (!r->text().isEmpty()) melden(r, ohne_Kuerzel(r->text()), r->sizeHint().width(), r->width());
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
      if (b->text().trimmed().isEmpty()) continue;
      QStyleOptionButton o;
      o.initFrom(b);
      const int rand = 2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, b);
      const int bild = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
      melden(b, ohne_Kuerzel(b->text()), fm.horizontalAdvance(ohne_Kuerzel(b->text())) + rand + bild, b->width());
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      if (e->echoMode() != QLineEdit::Normal) continue;
      // An empty short box is measured with the longest value it takes (a date box: a date).
      QString wert = e->text();
      if (wert.isEmpty() && e->maxLength() <= 12)
        wert = e->maxLength() == 10 ? QStringLiteral("00.00.0000") : QString(e->maxLength(), u'0');
      if (wert.isEmpty()) continue;
      // The frame and the inner margins of the box (2 + 2 points on either side).
      melden(e, wert, fm.horizontalAdvance(wert) + 8, e->width());
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      if (c->currentText().isEmpty() || c->isEditable()) continue;
      const int pfeil = c->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, c);
      melden(c, c->currentText(), fm.horizontalAdvance(c->currentText()) + pfeil + 10, c->width());
    } else if (auto* a = qobject_cast<QAbstractItemView*>(w)) {
      // A filled list whose column is narrower than its caption or its rows.
      QHeaderView* kopf = nullptr;
      if (auto* t = qobject_cast<QTreeView*>(a)) kopf = t->header();
      else if (auto* t = qobject_cast<QTableView*>(a)) kopf = t->horizontalHeader();
      if (!kopf || !a->model() || a->model()->rowCount() == 0) continue;
      for (int i = 0; i < kopf->count(); ++i) {
        if (kopf->isSectionHidden(i) || kopf->sectionSize(i) == 0) continue;
        const int noetig = std::max(kopf->sectionSizeHint(i), a->sizeHintForColumn(i));
        melden(a, a->model()->headerData(i, Qt::Horizontal).toString(), noetig, kopf->sectionSize(i));
      }
    } else if (auto* t = qobject_cast<QTabBar*>(w)) {
      for (int i = 0; i < t->count(); ++i)
        if (!t->rect().contains(t->tabRect(i)))
          befund << QStringLiteral("%1 Reiter \"%2\": hinter den Pfeilen der Reiterleiste")
                        .arg(t->objectName(), t->tabText(i));
    }
  }
  return befund;
}

// The caption of the page of a tab widget that w stands on; empty when none.
static QString seite_von(const QWidget* w, const QWidget* fenster) {
  for (const QWidget* p = w; p && p != fenster; p = p->parentWidget())
    if (auto* stapel = qobject_cast<const QStackedWidget*>(p->parentWidget()))
      if (auto* reiter = qobject_cast<const QTabWidget*>(stapel->parentWidget()))
        return reiter->tabText(reiter->indexOf(const_cast<QWidget*>(p))).remove(u'&');
  return {};
}

// Every name the window shows a user, without the accelerator marks, with the page of
// a tab widget it stands on (empty when none).
static std::vector<std::pair<QString, QString>> namen_des_Fensters(QWidget* fenster) {
  std::vector<std::pair<QString, QString>> namen;
  const QWidget* von = fenster;
  const auto nehmen = [&](QString t) {
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
    t = t.simplified();
    const std::pair<QString, QString> eintrag{t, seite_von(von, fenster)};
    if (!t.isEmpty() && std::find(namen.begin(), namen.end(), eintrag) == namen.end()) namen.push_back(eintrag);
  };
  nehmen(fenster->windowTitle());
  for (QWidget* w : fenster->findChildren<QWidget*>()) {
    von = w;
    nehmen(w->toolTip());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) nehmen(b->text());
    else if (auto* l = qobject_cast<QLabel*>(w)) nehmen(l->text());
    else if (auto* g = qobject_cast<QGroupBox*>(w)) nehmen(g->title());
    else if (auto* c = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < c->count(); ++i) nehmen(c->itemText(i));
    else if (auto* t = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < t->count(); ++i) nehmen(t->tabText(i));
    else if (auto* h = qobject_cast<QHeaderView*>(w); h && h->model())
      for (int i = 0; i < h->count(); ++i) nehmen(h->model()->headerData(i, h->orientation()).toString());
    else if (auto* m = qobject_cast<QMenu*>(w))
      for (QAction* a : m->actions()) nehmen(a->text());
  }
  return namen;
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTextStream err(stderr);
  QStringList args = app.arguments().mid(1);
  const bool pruefen = !args.isEmpty() && args.front() == QStringLiteral("--pruefen");
  if (pruefen) args.removeFirst();
  const bool namen_schreiben = !pruefen && !args.isEmpty() && args.front() == QStringLiteral("--namen");
  if (namen_schreiben) args.removeFirst();
  const bool alle = args.size() == 3 && args[1] == QStringLiteral("alle");
  if (args.size() != 3 || (!alle && !Fenster().count(args[1]))) {
    err << "Aufruf: velkaro-fensterbild [--pruefen] INSTALLATION FENSTER BILD.png\n"
           "       velkaro-fensterbild [--pruefen] INSTALLATION alle ORDNER\n"
           "       velkaro-fensterbild --namen INSTALLATION FENSTER|alle DATEI\nFENSTER:";
    for (const auto& [name, _] : Fenster()) err << ' ' << name;
    err << '\n';
    return 2;
  }
  // A picture, not a session: every message is answered at once and told on the terminal.
  Meldungsantworter_setzen([&err](const QString& text, int, const QString&) {
    err << text << '\n';
    err.flush();
    return ja_sagen ? int(AntwortJa) : int(AntwortOK);
  });
  int ergebnis = 0;
  // Kept window sizes and column widths go to a profile of this run, never the workstation's.
  QTemporaryDir profil;
  G.Profilordner = profil.path() + u'/';
  try {
    Fenster_anmelden();
    Qt_Uebersetzungen_laden();
    Logo_setzen(Programmlogo().toImage());
    G.Programmordner = QDir(args[0]).absolutePath() + u'/';
    G.Programmtitel = QStringLiteral("Velkaro");
    // Drawn as the demo's administrator, whose login holds the database key.
    G.Datenbankpasswort = Schluessel_fuer_Benutzer(1, QStringLiteral("demo"));
    DB_Seitengroesse_einstellen(G.Programmordner + QStringLiteral("Installation.ini"));
    G.Tagesdatum = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    G.Benutzername = QStringLiteral("ADMINISTRATOR");
    G.Benutzernummer = 1;
    G.Arbeitsplatz = QStringLiteral("BILD");
    Meldungstexte_setzen();
    Installation_lesen();
    G.Einrichtung_Nr = 1;
    G.Berechtigungen[1] = 1;
    Einrichtung_einrichten(1);
    // As the sign-on switches it on: the windows name the direct debit as the program does.
    G.SEPA_aktiv = true;
    // A window that locks its area (the direct debit) leaves no lock to the next picture.
    Eigene_Sperren_aufheben();
    QStringList namen;
    QFile namensdatei(args[2]);
    QTextStream namensliste(&namensdatei);
    if (namen_schreiben && !namensdatei.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      err << "Die Datei " << args[2] << " konnte nicht geschrieben werden.\n";
      return 1;
    }
    if (alle) {
      for (const auto& [name, _] : Fenster()) namen << name;
      if (!namen_schreiben) QDir().mkpath(args[2]);
    } else {
      namen << args[1];
    }
    for (const QString& name : namen) {
      const QString bild = alle ? QDir(args[2]).filePath(name + QStringLiteral(".png")) : args[2];
      // Every lock a window takes (the direct debit takes the whole area) is given
      // back with it: the installation drawn may be one that people work in.
      struct Sperren_zurueckgeben {
        ~Sperren_zurueckgeben() {
          try {
            Sperre_aufheben(G.Benutzername, G.Benutzernummer, 0, QString());
          } catch (const Fehler&) {
          }
        }
      } zurueck;
      std::unique_ptr<QWidget> fenster = Fenster().at(name)();
      // The forms load their records on activation, as when an opener shows them.
      if (auto* a = dynamic_cast<Aktivierbar*>(fenster.get()); a && !a->aktivieren()) {
        err << "Das Fenster " << name << " ließ sich nicht öffnen.\n";
        ergebnis = 1;
        continue;
      }
      if (auto schritt = Erste_Schritte().find(name); schritt != Erste_Schritte().end()) schritt->second(fenster.get());
      // As the program's road to a window shows it: kept size, columns to their content.
      Fensterlage_einrichten(fenster.get());
      fenster->show();
      // Let the window finish its layout and fill its lists before it is grabbed.
      for (int i = 0; i < 20; ++i) app.processEvents();
      if (namen_schreiben) {
        for (const auto& [n, seite] : namen_des_Fensters(fenster.get()))
          namensliste << name << u'\t' << n << (seite.isEmpty() ? QString() : u'\t' + seite) << u'\n';
      } else if (!fenster->grab().save(bild)) {
        err << "Das Bild " << bild << " konnte nicht gespeichert werden.\n";
        ergebnis = 1;
      }
      if (pruefen)
        for (const QString& b : abgeschnitten(fenster.get())) {
          err << name << ": " << b << '\n';
          if (ergebnis == 0) ergebnis = 3;
        }
      fenster->hide();
    }
  } catch (const Fehler& f) {
    err << f.meldung() << '\n';
    return 1;
  }
  err.flush();
  return ergebnis;
}
