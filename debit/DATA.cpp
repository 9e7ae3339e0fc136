#include "debit/DATA.h"

#include "core/Buchung.h"
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Datenbankschaden.h"
#include "core/Datum.h"
#include "core/Datumsfeld.h"
#include "core/Eingabesteuerung.h"
#include "core/Fehlerfalle.h"
#include "core/Felder.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Sperrensatz.h"
#include "core/Stammdaten.h"
#include "core/Texte.h"
#include "core/Textdatei.h"
#include "core/Wartung.h"
#include "debit/Bankdateien.h"
#include "debit/DATA_Kopie.h"
#include "debit/Einzugslauf.h"
#include "debit/Einzugprotokoll.h"
#include "debit/Sepadatei.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace velkaro {
namespace tl = db::teilnehmer;

namespace {

const QString Standardzweck = QString::fromLatin1(Einzug_Standardzweck);

std::function<void(int)>& pause() {
  static std::function<void(int)> p;
  return p;
}

// The purpose prefix takes the characters of the bank files only; entering selects it.
class Zweckfilter : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* feld = static_cast<QLineEdit*>(o);
    if (e->type() == QEvent::KeyPress) {
      const auto* k = static_cast<QKeyEvent*>(e);
      const QString t = k->text();
      if (t.size() != 1 || t[0].unicode() < 32 || k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false; // Backspace, Tab, Enter and the cursor keys
      return !Zeichen_erlaubt(t[0].unicode());
    }
    if (e->type() == QEvent::FocusIn) QTimer::singleShot(0, feld, &QLineEdit::selectAll);
    return false;
  }
};

} // namespace

void Einzugspause_setzen(std::function<void(int)> p) { pause() = std::move(p); }

// Connected from here; the handler checks the level itself.
std::span<const Schreibbefehl<DATA>> DATA::Schreibbefehle() {
  static constexpr Schreibbefehl<DATA> befehle[] = {
      {"Command2", [](DATA& f) { f.Command2_Click(); }, Geldbewegung_Ebene, Geldbewegung_verweigert},
  };
  return befehle;
}

DATA::DATA(QWidget* eltern) : QDialog(eltern) {
  setObjectName(QStringLiteral("DATA"));
  setWindowTitle(QStringLiteral("Gebühreneinzug"));
  Label1 = new QLabel(
      QStringLiteral(
          "Bei der Durchführung der Bank-Datei-Erstellung werden alle negativen Salden auf Teilnehmerkonten, "
          "zu denen eine Lastschrift-Einzugermächtigung / ein SEPA-Mandat vorliegt, durch Erzeugung einer "
          "Lastschrift glattgestellt. Nach der Dateierstellung und ordnungsgemäßem Ausdruck der Listen sollten "
          "Sie die Beträge aus eingegangen verbuchen und die Datei auf einen Datenträger zur Weitergabe an Ihre "
          "Bank übertragen."),
      this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  auto* bild = new QLabel(this);
  bild->setObjectName(QStringLiteral("Image1"));
  bild->setPixmap(style()->standardIcon(QStyle::SP_DriveFDIcon).pixmap(32, 32));
  Text1 = new QPlainTextEdit(QStringLiteral("bereit zur Bankdatei-Erstellung\n"), this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setReadOnly(true);
  Text1->setFixedHeight(Pixel(645));

  // Laid out, not placed: the captions must fit in whatever font the desktop gives.
  QLabel* beschriftung[3];
  const char* texte[] = {"Verwendungszweckvorspann", "SEPA Fälligkeiten      Erst-LS:", "Folge-LS:"};
  for (int i = 0; i < 3; ++i) {
    beschriftung[i] = new QLabel(QString::fromUtf8(texte[i]), this);
    beschriftung[i]->setObjectName(QStringLiteral("Label2(%1)").arg(i));
  }
  for (int i = 0; i < 2; ++i) {
    Text3[i] = new QLineEdit(this);
    Text3[i]->setObjectName(QStringLiteral("Text3(%1)").arg(i));
    Datumsfeld_einrichten(Text3[i], u'.');
    Text3[i]->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")));
  }
  Text2 = new QLineEdit(Standardzweck, this);
  Text2->setObjectName(QStringLiteral("Text2"));
  Text2->setMaxLength(20);
  Tastensteuerung_einrichten(Text2);
  Text2->installEventFilter(new Zweckfilter(Text2));

  Command2 = new QPushButton(QStringLiteral("&Bank-Datei erstellen"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  Command3 = new QPushButton(QStringLiteral("Über&tragung auf Datenträger"), this);
  Command3->setObjectName(QStringLiteral("Command3"));
  Command1 = Befehlsknopf(this, QStringLiteral("Command1"), QStringLiteral("&Abbrechen"), Bild_Abbrechen,
                          QStringLiteral("Picture1"));

  auto* raster = new QGridLayout(this);
  raster->addWidget(Label1, 0, 0, 1, 5);
  raster->addWidget(bild, 1, 0, Qt::AlignCenter);
  raster->addWidget(Text1, 1, 1, 1, 4);
  raster->addWidget(beschriftung[1], 2, 0, 1, 2);
  raster->addWidget(Text3[0], 2, 2);
  raster->addWidget(beschriftung[2], 2, 3, Qt::AlignRight);
  raster->addWidget(Text3[1], 2, 4);
  raster->addWidget(beschriftung[0], 3, 0, 1, 2);
  raster->addWidget(Text2, 3, 2, 1, 3);
  auto* knoepfe = new QHBoxLayout;
  for (QPushButton* k : {Command2, Command3, Command1}) knoepfe->addWidget(k);
  raster->addLayout(knoepfe, 4, 0, 1, 5);
  for (QPushButton* k : {Command1, Command2, Command3}) k->setAutoDefault(false);
  setTabOrder(Text3[0], Text3[1]);
  setTabOrder(Text3[1], Text2);
  setTabOrder(Text2, Command2);
  setTabOrder(Command2, Text1);
  setTabOrder(Text1, Command3);
  Form_initialisieren(this, 6920, 4400);

  connect(Command1, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Command1_Click(); }); });
  Schreibbefehle_verbinden(this, Schreibbefehle());
  connect(Command3, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Command3_Click(); }); });

  Fehler_melden([this] { einstellungen_ = Zahlungsverfahren_lesen(); });
  // A workstation left open over midnight proposes from today, not from its start.
  Tagesdatum_auffrischen();
  const QDate heute = Datum_aus_Text(G.Tagesdatum);
  Text3[0]->setText(
      Faelligkeit_vorschlagen(heute, einstellungen_.Tage_Erstlastschrift).toString(QStringLiteral("dd.MM.yyyy")));
  Text3[1]->setText(
      Faelligkeit_vorschlagen(heute, einstellungen_.Tage_Folgelastschrift).toString(QStringLiteral("dd.MM.yyyy")));
}

bool DATA::sperren() {
  bool ok = false;
  Fehler_melden([&] { ok = sperren_.nehmen(0, Bereich::Gebuehreneinzug); });
  return ok;
}

// Only the run's own lock: what else the user holds here stays.
void DATA::freigeben() {
  Fehler_melden([this] { sperren_.freigeben(); });
}

bool DATA::aktivieren() {
  if (!Recht_pruefen(Geldbewegung_Ebene, Geldbewegung_verweigert())) return false;
  Text2->setText(Standardzweck);
  if (!sperren()) {
    // Refused before it was shown: the message named who runs the debit, and a dialog
    // in which nothing can be done is not opened.
    if (!isVisible()) return false;
    Command2->setEnabled(false);
    Command3->setEnabled(false);
  } else {
    // Under the run's lock no other run writes files: what lies there unfinished is left over.
    Fehler_melden([this] { Bankdateien_klaeren(); });
  }
  Command1->setFocus();
  return true;
}

// The papers of a cut file, printed anew; its mark goes only once they are.
void DATA::Papiere_nachdrucken(const QString& name) {
  if (Einzugspapiere_nachdrucken(name)) QFile::remove(G.Bankdateiordner + Bankdatei_Nachdruck(name));
}

void DATA::Bankdateien_klaeren() {
  const QDir ordner(G.Bankdateiordner);
  // The view's scratch files of runs that died hold names and IBANs.
  Arbeitsdateien_aufraeumen(G.Bankdateiordner);
  QStringList frueher, nachdruck;
  for (const QString& name : ordner.entryList(QDir::Files, QDir::Name)) {
    // Whatever was being written when a run ended (the file under any of its names, a
    // cut-down file) is incomplete.
    if (name.endsWith(Bankdatei_Arbeitsname(QString()), Qt::CaseInsensitive)) {
      QFile::remove(ordner.filePath(name));
      continue;
    }
    const QString stamm = Bankdatei_Stamm(name);
    if (stamm.isEmpty()) continue;
    if (name == Bankdatei_Nachdruck(stamm)) {
      nachdruck << stamm;
    } else if (name == Bankdatei_zur_Verbuchung(stamm)) {
      Offene_Bankdatei(name);
    } else if (name == stamm && !Bankdatei_verbucht(ordner.filePath(name))) {
      // Newest first: the old program posted a file right after writing it.
      frueher.prepend(name);
    }
  }
  Fruehere_Bankdateien(frueher);
  // A file cut before the program ended, its papers not yet printed anew; one still to
  // be posted prints them when its posting is done.
  for (const QString& stamm : nachdruck) {
    if (!QFileInfo::exists(ordner.filePath(Bankdatei_Nachdruck(stamm))) ||
        QFileInfo::exists(ordner.filePath(Bankdatei_zur_Verbuchung(stamm))))
      continue;
    if (!QFileInfo::exists(ordner.filePath(stamm))) {
      QFile::remove(ordner.filePath(Bankdatei_Nachdruck(stamm)));
      continue;
    }
    Meldung(QStringLiteral("Die Bankdatei %1 wurde auf die verbuchten Lastschriften gekürzt, bevor ihr neues "
                           "Einzugprotokoll und ihr neuer Diskettenbegleitzettel gedruckt waren. Das zuerst gedruckte "
                           "Einzugprotokoll und der erste Diskettenbegleitzettel sind ungültig; beide werden jetzt neu "
                           "gedruckt.")
                .arg(stamm),
            Ausrufezeichen);
    Papiere_nachdrucken(stamm);
  }
}

// Files under their bank name whose run is not (wholly) recorded: made by the program
// before the update, whose posting did not record the run, or of this program and cut
// short. Each is matched with the bookings of its debits.
void DATA::Fruehere_Bankdateien(const QStringList& namen) {
  std::set<int64_t> vergeben;
  QStringList angeboten, teilweise;
  for (const QString& name : namen) {
    const QString stamm = Bankdatei_Stamm(name);
    const Altdatei_Abgleich a = Altbankdatei_abgleichen(G.Bankdateiordner + name, vergeben);
    if (a.stand == Altdatei_Stand::Verbucht) {
      angeboten << name;
    } else if (a.stand == Altdatei_Stand::Fehler) {
      Meldung(QStringLiteral("Die Bankdatei %1 kann nicht geprüft werden (%2). Sie wird nicht zur Übertragung "
                             "angeboten.")
                  .arg(name, a.fehler),
              Kritisch);
    } else if (a.laufbuchungen > 0 && a.laufbuchungen == a.mit) {
      // This program's own file, booked in part under its run: it goes out with what was booked.
      Offene_Bankdatei(name);
    } else if (a.stand == Altdatei_Stand::Unverbucht) {
      if (Bankdatei_umbenennen(G.Bankdateiordner, name, Bankdatei_zur_Verbuchung(stamm)))
        Offene_Bankdatei(Bankdatei_zur_Verbuchung(stamm), true);
      else
        Meldung(QStringLiteral("Die Bankdatei %1 konnte nicht beiseitegelegt werden. Bitte übertragen Sie sie nicht "
                               "an Ihre Bank.")
                    .arg(name),
                Kritisch);
    } else {
      const QString neu = Bankdatei_teilweise_verbucht(stamm);
      teilweise << (Bankdatei_umbenennen(G.Bankdateiordner, name, neu)
                        ? QStringLiteral("%1 (umbenannt in %2)").arg(name, neu)
                        : QStringLiteral("%1 (konnte nicht umbenannt werden: bitte nicht übertragen)").arg(name)) +
                       QStringLiteral(", ohne Buchung:\n") + a.ohne.join(u'\n');
    }
  }
  if (!angeboten.isEmpty())
    Meldung(QStringLiteral("Diese Bankdateien wurden vor dem Update erstellt und verbucht; ihre Lastschriften sind "
                           "gebucht:\n\n") +
                angeboten.join(u'\n') +
                QStringLiteral("\n\nSie werden wieder zur Übertragung angeboten. Bitte übertragen Sie eine Datei nur, "
                               "wenn sie noch nicht an die Bank ging."),
            Information);
  if (!teilweise.isEmpty())
    Meldung(QStringLiteral("Diese Bankdateien wurden vor dem Update erstellt und nur zum Teil verbucht: für die "
                           "Lastschriften dieser Teilnehmer fehlt die Buchung.\n\n") +
                teilweise.join(QStringLiteral("\n\n")) +
                QStringLiteral("\n\nSie werden nicht verbucht und nicht zur Übertragung angeboten. Bitte prüfen Sie "
                               "die Konten dieser Teilnehmer und ziehen Sie offene Beträge mit einem neuen Lauf ein."),
            Ausrufezeichen);
}

// A complete file whose run is not (wholly) booked: a posting that committed batches is
// finished from the file's content; one that did not is the user's choice, and until
// then nothing is offered.
void DATA::Offene_Bankdatei(const QString& name, bool angeboten) {
  QString fehler;
  auto datei = Sepa_Lastschriftdatei::lesen(G.Bankdateiordner + name, fehler);
  if (!datei) {
    Meldung(QStringLiteral("Die Bankdatei %1 kann nicht gelesen werden (%2). Sie wird nicht zur Übertragung "
                           "angeboten.")
                .arg(name, fehler),
            Kritisch);
    return;
  }
  posten_.clear();
  bankdatei_ = name;
  lauf_ = datei->nachricht();
  const QString stamm = Bankdatei_Stamm(name);
  const QString gebucht_am = Lauf_Buchungstag(lauf_);
  if (!gebucht_am.isEmpty()) {
    // Under its bank name the file was cut already; still to be posted, its posting was
    // ended between batches: the debits not yet booked follow, on the same day.
    if (name != stamm) {
      // While damage stands, what is booked cannot be trusted: the file waits for a check that passes.
      if (!Schadensbefund(G.Datenbankpfad).isEmpty() && !Datenbank_unbeschaedigt()) {
        Meldung(QStringLiteral("Die Verbuchung der Bankdatei %1 war unterbrochen. Sie wird erst abgeschlossen, wenn "
                               "die Datenbank repariert ist und eine Prüfung bestanden hat; bis dahin wird die Datei "
                               "nicht zur Übertragung angeboten.")
                    .arg(stamm),
                Kritisch);
        return;
      }
      posten_ = Einzugsposten_der_Datei(*datei);
      lauftag_ = gebucht_am;
      if (!DATA_verbuchen()) return;
    }
    if (Bankdatei_freigeben() && name != stamm)
      Meldung(QStringLiteral("Die Verbuchung der Bankdatei %1 war unterbrochen und ist nun abgeschlossen.\n\nBitte "
                             "übertragen Sie die Datei unter dem Standard-Dateinamen auf einen Datenträger oder in ein "
                             "Verzeichnis.")
                  .arg(bankdatei_),
              Information);
    return;
  }
  // Only a file still to be posted is posted from its content; under that name it is never offered.
  if (name == stamm) return;
  if (angeboten ? !Angebotene_verbuchen(stamm, *datei)
                : Meldung(QStringLiteral("Die Bankdatei %1 ist vollständig, ihre Lastschriften wurden aber nicht "
                                         "verbucht (der Lauf wurde unterbrochen). Sie wird nicht zur Übertragung "
                                         "angeboten.\n\nSollen ihre %2 Lastschriften über %3 EUR jetzt als gezahlt "
                                         "verbucht werden? Bei Nein wird die Datei verworfen.")
                              .arg(stamm)
                              .arg(datei->anzahl())
                              .arg(Betrag_aus_Cent(datei->summe())),
                          Frage + JaNein) != AntwortJa) {
    Datei_kennzeichnen(Bankdatei_nicht_verbucht(stamm));
    return;
  }
  posten_ = Einzugsposten_der_Datei(*datei);
  Tagesdatum_auffrischen();
  lauftag_ = G.Tagesdatum;
  // This posting is a run of its own: the one check of the database before it.
  if (!Datenbank_unbeschaedigt() || !DATA_verbuchen()) {
    Datei_kennzeichnen(Bankdatei_nicht_verbucht(stamm));
    return;
  }
  if (Bankdatei_freigeben())
    Meldung(QStringLiteral("Die in der Bankdatei enthaltenen Lastschriften wurden als gezahlt verbucht.\n\nBitte "
                           "übertragen Sie nun die Datei ") +
                bankdatei_ +
                QStringLiteral(" unter dem Standard-Dateinamen auf einen Datenträger oder in ein Verzeichnis."),
            Information);
}

// A file that lay under its bank name was offered and may have been sent, even though
// its bookings are not in the database (a backup put back after it was offered): booking
// it is what is recommended; discarding it is asked once more, with what it would cost.
bool DATA::Angebotene_verbuchen(const QString& stamm, const Sepa_Lastschriftdatei& datei) {
  if (Meldung(QStringLiteral("Die Bankdatei %1 lag unter ihrem Banknamen zur Übertragung bereit und kann schon an die "
                             "Bank gegangen sein; ihre Lastschriften sind aber nicht in der Datenbank verbucht (zum "
                             "Beispiel weil danach eine Sicherung der Datenbank eingespielt wurde).\n\nEs wird "
                             "empfohlen, ihre %2 Lastschriften über %3 EUR jetzt als gezahlt zu verbuchen. Sollen sie "
                             "jetzt verbucht werden?")
                  .arg(stamm)
                  .arg(datei.anzahl())
                  .arg(Betrag_aus_Cent(datei.summe())),
              Frage + JaNein) == AntwortJa)
    return true;
  // Those a next run would collect: still owing, still paying by direct debit.
  int zweimal = 0;
  for (const Einzugsposten& p : Einzugsposten_der_Datei(datei)) {
    Abfrage q(Hauptdatenbank(),
              QStringLiteral("select count(*) from [teilnehmer] where [tln_id] = ? and [tln_saldo] < 0 and "
                             "[tln_zahlungsart] = ?;"),
              {Wert(p.tln_id), Wert(int(Zahlungsart::Lastschrift))});
    zweimal += q.naechste() && q.zahl(0) > 0 ? 1 : 0;
  }
  return Meldung(QStringLiteral("Ging die Bankdatei %1 schon an die Bank, zieht der nächste Lastschriftlauf von %2 "
                                "Teilnehmern ihre Beträge ein zweites Mal ein.\n\nSoll die Datei wirklich verworfen "
                                "werden? Bei Nein werden ihre Lastschriften als gezahlt verbucht.")
                     .arg(stamm)
                     .arg(zweimal),
                 Frage + JaNein) != AntwortJa;
}

bool DATA::Bankdatei_freigeben() {
  QString neu, fehler;
  int anzahl = 0;
  int64_t summe = 0;
  const Bankdatei_Stand stand = Bankdatei_abschliessen(G.Bankdateiordner, bankdatei_, neu, anzahl, summe, fehler);
  bankdatei_ = neu;
  switch (stand) {
  case Bankdatei_Stand::Angeboten: return true;
  case Bankdatei_Stand::Zurueckgestellt:
    Meldung(QStringLiteral("Die Bankdatei %1 wird nicht zur Übertragung angeboten, solange die Datenbank beschädigt "
                           "ist. Sie bleibt zur Verbuchung liegen; ist die Datenbank repariert und hat eine Prüfung "
                           "bestanden, schließt das nächste Öffnen des Gebühreneinzugs ihre Verbuchung ab.")
                .arg(neu),
            Kritisch);
    return false;
  case Bankdatei_Stand::Gekuerzt:
    Meldung(QStringLiteral("Die Bankdatei %1 enthält nur die verbuchten Lastschriften: %2 über %3 EUR. Das zuerst "
                           "gedruckte Einzugprotokoll und der erste Diskettenbegleitzettel sind ungültig; ein neues "
                           "Einzugprotokoll und ein neuer Diskettenbegleitzettel zu %1 werden gedruckt.")
                .arg(neu)
                .arg(anzahl)
                .arg(Betrag_aus_Cent(summe)),
            Ausrufezeichen);
    Papiere_nachdrucken(neu);
    return true;
  case Bankdatei_Stand::Verworfen:
    Meldung(QStringLiteral("Keine Lastschrift der Bankdatei wurde verbucht. Sie wurde umbenannt in %1 und wird nicht "
                           "zur Übertragung angeboten.")
                .arg(neu),
            Ausrufezeichen);
    return false;
  case Bankdatei_Stand::Fehler: break;
  }
  Meldung(QStringLiteral("Die Bankdatei %1 konnte nicht abgeschlossen werden (%2). Sie wird nicht zur Übertragung "
                         "angeboten; beim nächsten Öffnen des Gebühreneinzugs wird sie erneut geprüft.")
              .arg(neu, fehler),
          Kritisch);
  return false;
}

void DATA::reject() {} // the dialog closes only through Abbrechen

void DATA::Command1_Click() {
  freigeben();
  done(QDialog::Rejected);
}

void DATA::Command3_Click() {
  DATA_Kopie kopie(this);
  Modal_zeigen(kopie, this);
}

void DATA::status(const QString& text, int sekunden) {
  Text1->setPlainText(text);
  Text1->repaint();
  if (pause()) pause()(sekunden);
  else Warten_Sekunden(sekunden);
}

bool DATA::Faelligkeiten_pruefen() {
  const QDate heute = Datum_aus_Text(G.Tagesdatum);
  std::array<QDate, 2> d;
  for (int i = 0; i < 2; ++i) {
    QString text = Text3[i]->text(), normal;
    if (!Datum_pruefen(text, normal)) {
      Meldung(G.Meldung_Datumsfehler, Kritisch);
      Text3[i]->setFocus();
      return false;
    }
    Text3[i]->setText(normal);
    d[i] = Datum_aus_Text(normal);
  }
  if (d[0] < heute || d[1] < heute) {
    Meldung(QStringLiteral("Die SEPA-Fälligkeiten dürfen nicht in der Vergangenheit liegen"), Kritisch);
    Text3[0]->setFocus();
    return false;
  }
  const QString art[2] = {QStringLiteral("Erstlastschriften"), QStringLiteral("Folgelastschriften")};
  const QDate fruehestens = Bankarbeitstage_addieren(heute, 1);
  for (int i = 0; i < 2; ++i) {
    QString frage;
    if (!Bankarbeitstag(d[i]))
      frage = QStringLiteral("Achtung, das Fälligkeitsdatum der %1 fällt nicht auf einen Bankarbeitstag. "
                             "Ist das so gewollt?");
    else if (d[i] < fruehestens)
      frage = QStringLiteral("Achtung, das Fälligkeitsdatum der %1 liegt nicht mindestens einen Bankarbeitstag in der "
                             "Zukunft. Ist das so gewollt?");
    if (!frage.isEmpty() && Meldung(frage.arg(art[i]), Frage + JaNein) == AntwortNein) {
      Text3[i]->setFocus();
      return false;
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (heute.daysTo(d[i]) > 10 &&
        Meldung(QStringLiteral("Achtung, das Fälligkeitsdatum der %1 liegt mehr als 10 Tage in der Zukunft. Ist das "
                               "so gewollt?")
                    .arg(art[i]),
                Frage + JaNein) == AntwortNein) {
      Text3[i]->setFocus();
      return false;
    }
  }
  if (d[0] < d[1] &&
      Meldung(QStringLiteral("Achtung, das Fälligkeitsdatum der Erstlastschriften liegt vor dem Fälligkeitsdatum der "
                             "Folgelasschriften. Ist das so gewollt?"),
              Frage + JaNein) == AntwortNein) {
    Text3[1]->setFocus();
    return false;
  }
  return true;
}

void DATA::Datei_kennzeichnen(const QString& neuer_name) {
  if (bankdatei_.isEmpty() || bankdatei_ == neuer_name) return;
  if (Bankdatei_umbenennen(G.Bankdateiordner, bankdatei_, neuer_name)) {
    bankdatei_ = neuer_name;
    Meldung(
        QStringLiteral("Die Bankdatei wurde umbenannt in %1 und wird nicht zur Übertragung angeboten.").arg(neuer_name),
        Ausrufezeichen);
  } else {
    Meldung(QStringLiteral("Die Bankdatei %1 konnte nicht in %2 umbenannt werden. Bitte übertragen Sie sie nicht an "
                           "Ihre Bank.")
                .arg(bankdatei_, neuer_name),
            Kritisch);
  }
}

void DATA::Command2_Click() {
  if (!Recht_pruefen(Geldbewegung_Ebene, Geldbewegung_verweigert())) return;
  // The run's day: checks, file, note and posting share it.
  Tagesdatum_auffrischen();
  if (!Faelligkeiten_pruefen()) return;
  if (Meldung(QStringLiteral("Möchten Sie mit dem Lastschrifteinzug der Teilnahmegebühren beginnen?"),
              Frage + JaNein) != AntwortJa)
    return;
  // A run from the same dialog after an earlier one has ended takes the lock again.
  if (!sperren_.haelt(Bereich::Gebuehreneinzug) && !sperren()) return;
  if (!Datenbank_unbeschaedigt()) return;
  G.Seitenzaehler = 0;
  int anzahl = 0, fehler = 0;
  QString dateiname, zweck = Text2->text();
  // A database or file error midway is a failed run: nothing may be offered for posting.
  if (!Fehler_melden([&] { Bankdatei_erstellen(anzahl, dateiname, fehler, zweck); })) fehler = 1;
  if (fehler != 0) {
    Meldung(QStringLiteral("Während der Datei-Erstellung zum Lastschrifteinzug trat ein Fehler auf. Verbuchung nicht "
                           "möglich."),
            Kritisch);
  } else if (anzahl <= 0) {
    Meldung(QStringLiteral("Es konnten keine Posten zur Verarbeitung gefunden werden. Verbuchung nocht möglich."),
            Ausrufezeichen);
  } else if (Meldung(Verbuchungsfrage(dateiname, nicht_gedruckt_), Frage + JaNein) == AntwortJa) {
    if (!DATA_verbuchen()) {
      Datei_kennzeichnen(Bankdatei_nicht_verbucht(dateiname));
    } else if (Bankdatei_freigeben()) {
      Meldung(QStringLiteral("Die in der Bankdatei enthaltenen Lastschriften wurden als gezahlt verbucht.\n\nBitte "
                             "übertragen Sie nun die erstellte Datei ") +
                  dateiname +
                  QStringLiteral(" unter dem Standard-Dateinamen auf einen Datenträger oder in ein Verzeichnis."),
              Information);
      Command3_Click();
    }
  } else {
    Meldung(QStringLiteral("Achtung, die Posten wurden nicht verbucht. Zur ordnungsgemäßen Verarbeitung müssen die "
                           "Daten erneut verarbeitet werden."),
            Ausrufezeichen);
    Datei_kennzeichnen(Bankdatei_nicht_verbucht(dateiname));
  }
  freigeben();
}

void DATA::Bankdatei_erstellen(int& anzahl, QString& dateiname, int& fehler, QString& zweck) {
  if (zweck.isEmpty()) zweck = Standardzweck;
  // The facility's own data as stamm.dat gives them now; the protocol's head reads the same.
  bool fehlt = false;
  Stammdaten_lesen(fehlt, G.Einrichtungsordner, G.Stammdatenwerte);
  Einzugsergebnis e = Einzugslauf({{Datum_aus_Text(Text3[0]->text()), Datum_aus_Text(Text3[1]->text())},
                                   zweck,
                                   [this](const QString& text, int sekunden) { status(text, sekunden); },
                                   G.Stammdatenwerte,
                                   G.Tagesdatum,
                                   G.Bankdateiordner,
                                   G.Einrichtung_Nr});
  anzahl = e.anzahl;
  dateiname = e.dateiname;
  fehler = e.fehler ? 1 : 0;
  posten_ = std::move(e.posten);
  bankdatei_ = e.bankdatei;
  lauf_ = e.lauf;
  lauftag_ = e.lauftag;
  nicht_gedruckt_ = e.nicht_gedruckt;
}

bool DATA::DATA_verbuchen() {
  return Einzug_verbuchen(posten_, lauf_, lauftag_,
                          [this](const QString& text, int sekunden) { status(text, sekunden); });
}

} // namespace velkaro
