/*
 * Maintains the course structure, classes and the groups beneath them, both kept in the table
 * kursart: art_klasse 1 marks a class, and a group names its class in art_zuordnung. Free
 * functions check, save and delete an entry and return the refusal text; the dialog gathers the
 * input, shows the messages and rebuilds the tree. aktivieren chooses between editing and viewing,
 * and Form_aktivieren switches the controls by a table of modes. Aktuelle_Art_ID,
 * Bearbeitung_aktiv and Neuanlage carry the state: neu or aendern opens an edit, and a completed
 * speichern, loeschen or abbrechen ends it.
 */
#include "courses/Kursart.h"

#include "core/Fehlerfalle.h"
#include "core/Codes.h"
#include "core/Datenbank.h"
#include "core/Eingabesteuerung.h"
#include "core/Felder.h"
#include "core/Feldtabelle.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Listenfueller.h"
#include "core/Meldungen.h"
#include "core/Modustabelle.h"
#include "core/Texte.h"
#include "core/Zahlwert.h"
#include "core/Zeichenfilter.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include <optional>

namespace velkaro {
namespace kt = db::kursart;
namespace M = Kursartmodus;

namespace {

// Runs a counting query with a single placeholder for the id. The query must name its result
// column "anzahl", as it is read by that name.
int64_t anzahl(Datenbank& db, const QString& sql, int64_t id) {
  Abfrage q(db, sql, {Wert(static_cast<long long>(id))});
  return q.naechste() ? q.zahl("anzahl") : 0;
}

// A class with groups beneath it may be neither deleted nor turned into a group; both checks rest
// on this count.
int64_t gruppen_unter(Datenbank& db, int64_t id) {
  return anzahl(db,
                QStringLiteral("select count(*) as [anzahl] from [kursart] "
                               "where [art_zuordnung] = ? and [art_klasse] <> 1;"),
                id);
}

// The counterpart for groups: as long as courses point to the group, it can be neither deleted nor
// turned into a class.
int64_t kurse_der_gruppe(Datenbank& db, int64_t id) {
  return anzahl(db, QStringLiteral("select count(*) as [anzahl] from [kurse] where [kur_kursart_id] = ?;"), id);
}

using T = Kursarttaste;
// clang-format off
constexpr Kursartzeile Felder[] = {
    {Kursartfeld::Kursklasse, "Option1(0)", "Kursklasse", kt::art_klasse, T::Wahl, -1},
    {Kursartfeld::Kursgruppe, "Option1(1)", "Kursgruppe", kt::art_klasse, T::Wahl, -1},
    {Kursartfeld::Bezeichnung, "Text1(0)", "Bezeichnung ", kt::art_bezeichnung, T::Text, -1, 30},
    {Kursartfeld::Kuerzel, "Text1(1)", "Kürzel ", kt::art_kuerzel, T::Kuerzel, -1, 5},
    {Kursartfeld::Zuordnung, "Combo1", "Zuordnung ", kt::art_zuordnung, T::Liste, -1},
};
// clang-format on
// The controls are kept by field, so the table runs in the order of Kursartfeld.
constexpr bool in_reihe() {
  for (std::size_t i = 0; i < std::size(Felder); ++i)
    if (static_cast<std::size_t>(Felder[i].feld) != i) return false;
  return true;
}
// A row added or moved out of the enum's order stops the build here.
static_assert(in_reihe());

// The schema's width; an editor made without a database is refused when it opens.
int laenge(const Kursartzeile& z) {
  try {
    return Feldlaenge(Hauptdatenbank(), QString::fromUtf8(kt::tabelle), z.datenbankfeld, z.laenge);
  } catch (const Fehler&) {
    // When the database cannot answer, the width from the field table applies, 30 for the name and
    // 5 for the short name, so the dialog can still be constructed.
    return z.laenge;
  }
}

// The groups of controls that Form_aktivieren switches together, and how each stands
// in each mode.
enum Kursartgruppe : std::size_t { Loeschen, Aendern, Neu, Abbrechen, Speichern, Wahl, Bezeichnung, Gruppe };
// The rule in one cell of the table below. Two of the rules can leave a control as it stands,
// which is why schaltung answers with an optional and not with a plain bool.
enum class Regel : char {
  Aus,
  Ein,
  WennAlt,    // an existing entry is edited
  WennArt,    // on when the kind is given, else as it is
  WennGruppe, // on for a group, off for a class, else as it is
};
using R = Regel;
// Rows follow the order of Kursartgruppe and columns the order of the modes in the first list; the
// row comments are no check on this. Aendern, for example, is on in the third column alone, which
// is Gewaehlt.
constexpr Modustabelle<Regel, 4, Gruppe + 1> Modi = {{M::Blaettern, M::Bearbeiten, M::Gewaehlt, M::Ansicht},
                                                     {{
                                                         /* Loeschen    */ {R::Aus, R::WennAlt, R::Aus, R::Aus},
                                                         /* Aendern     */ {R::Aus, R::Aus, R::Ein, R::Aus},
                                                         /* Neu         */ {R::Ein, R::Aus, R::Ein, R::Aus},
                                                         /* Abbrechen   */ {R::Ein, R::Ein, R::Ein, R::Ein},
                                                         /* Speichern   */ {R::Aus, R::Ein, R::Aus, R::Aus},
                                                         /* Wahl        */ {R::Aus, R::Ein, R::Aus, R::Aus},
                                                         /* Bezeichnung */ {R::Aus, R::WennArt, R::Aus, R::Aus},
                                                         /* Gruppe      */ {R::Aus, R::WennGruppe, R::Aus, R::Aus},
                                                     }}};

// Resolves a rule to on, off or no change. In the mode Bearbeiten the group Gruppe yields true for
// M::Gruppe, false for M::Klasse and an empty optional for any other kind.
std::optional<bool> schaltung(Kursartgruppe g, int modus, int art, bool neu) {
  return Modi.schaltung(g, modus, [&](Regel r) -> std::optional<bool> {
    const bool art_bekannt = art == M::Klasse || art == M::Gruppe;
    switch (r) {
    case R::Aus: return false;
    case R::Ein: return true;
    // A new entry has no row yet that could be deleted.
    case R::WennAlt: return !neu;
    case R::WennArt: return art_bekannt ? std::optional<bool>(true) : std::nullopt;
    case R::WennGruppe: return art_bekannt ? std::optional<bool>(art == M::Gruppe) : std::nullopt;
    }
    return std::nullopt;
  });
}

// Entering a text box selects its whole text.
class Auswahl_beim_Eintritt : public QObject {
public:
  using QObject::QObject;
  // The selection waits until the focus event is done, because the mouse press that brought the
  // focus would otherwise set the cursor and drop it again. With the box as context, the timer
  // call lapses if the box is destroyed first. Returning false lets the event go on to the box.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::FocusIn)
      if (auto* feld = qobject_cast<QLineEdit*>(o)) QTimer::singleShot(0, feld, &QLineEdit::selectAll);
    return false;
  }
};

} // namespace

// The editor's writing commands, connected from here; each handler checks its level itself.
std::span<const Schreibbefehl<Kursart>> Kursart::Schreibbefehle() {
  // The names are the object names given to the buttons in the constructor. The array is static
  // because the returned span points into it.
  static constexpr Schreibbefehl<Kursart> befehle[] = {
      {"Command2", [](Kursart& f) { f.neu(); }, Kursstruktur_Ebene},
      {"Command4", [](Kursart& f) { f.aendern(); }, Kursstruktur_Ebene},
      {"Command5", [](Kursart& f) { f.loeschen(); }, Kursstruktur_Ebene},
      {"Command6", [](Kursart& f) { f.speichern(); }, Kursstruktur_Ebene},
  };
  return befehle;
}

// Checks the input without touching the database and returns the first failure together with the
// field to focus, so the order of the tests decides which message the user sees. A class needs a
// name and nothing more; short name and parent count for a group alone.
Kursartfehler Kursart_pruefen(const Kursarteingabe& e, int64_t id, bool neu) {
  const bool gruppe = e.art == Klassifikation::Kursgruppe;
  if (e.art == Klassifikation::Keine)
    return {QStringLiteral("Bitte definieren Sie die Klassifikation des Eintrages."), Kursartfeld::Kursklasse};
  if (!gruppe && e.bezeichnung.trimmed().isEmpty())
    return {QStringLiteral("Die Bezeichnung der Kursklasse muß eingegeben werden."), Kursartfeld::Bezeichnung};
  if (!gruppe) return {};
  if (e.bezeichnung.trimmed().isEmpty())
    return {QStringLiteral("Die Bezeichnung der Kursgruppe muß eingegeben werden."), Kursartfeld::Bezeichnung};
  if (e.kuerzel.trimmed().isEmpty())
    return {QStringLiteral("Die Kurzbezeichnung der Kursgruppe muß eingegeben werden."), Kursartfeld::Kuerzel};
  // A negative parent stands for no choice made in the list.
  if (e.zuordnung < 0)
    return {QStringLiteral("Bitte definieren Sie Kursklasse unter der diese Kursgruppe geführt werden soll."),
            Kursartfeld::Zuordnung};
  // Class 7 turned into a group could pick class 7 as its parent. For a new entry the test must
  // not run: id then still holds the entry handled before, and that may well be the chosen class.
  if (!neu && e.zuordnung == id)
    return {QStringLiteral("Sie haben versucht, eine gewandelte Kursklasse sich selbst zuzuordnen."),
            Kursartfeld::Zuordnung};
  return {};
}

// Checks against the stored data and writes, all in one transaction. An empty result means no
// refusal, which includes an entry that is gone meanwhile. For a new entry id receives the number
// of the inserted row. Input is expected to have passed Kursart_pruefen.
Kursartfehler Kursart_speichern(const Kursarteingabe& e, int64_t& id, bool neu, const QString& benutzer,
                                const QString& datum) {
  const bool klasse = e.art == Klassifikation::Kursklasse;
  Datenbank& db = Hauptdatenbank();
  Transaktion t(db);
  if (!neu) {
    // The former kind is read here and not taken from the dialog, since the row may have changed
    // since the edit began.
    bool gefunden = false, war_klasse = false;
    {
      Abfrage alt(db, QStringLiteral("select [art_klasse] from [kursart] where [art_id] = ?;"), {Wert(id)});
      gefunden = alt.naechste();
      if (gefunden) war_klasse = alt.zahl(kt::art_klasse) == 1;
    }
    // A changed kind must not leave groups under a group or courses under a class.
    if (gefunden && war_klasse && !klasse && gruppen_unter(db, id) > 0)
      return {QStringLiteral("Die Kursklasse kann nicht in eine Kursgruppe gewandelt werden, da ihr noch "
                             "Kursgruppen zugeordnet sind."),
              Kursartfeld::Kursgruppe};
    if (gefunden && !war_klasse && klasse && kurse_der_gruppe(db, id) > 0)
      return {QStringLiteral("Die Kursgruppe kann nicht in eine Kursklasse gewandelt werden, da zu dieser "
                             "Gruppe noch Kurse vorhanden sind."),
              Kursartfeld::Kursklasse};
    if (!gefunden) return {}; // nothing left to rewrite
  }
  // A class is stored with an empty short name and parent 0, whatever the disabled fields still
  // hold from before a change of kind.
  const QString kuerzel = klasse ? QString() : e.kuerzel.trimmed();
  if (!klasse) {
    Abfrage gleiche(db, QStringLiteral("select [art_id] from [kursart] where [art_kürzel] = ?;"), {kuerzel});
    // The entry's own row is among the matches when its short name is unchanged. With id 5, row 5
    // is passed over while a row 9 with the same short name refuses the save; for a new entry
    // every match refuses.
    while (gleiche.naechste())
      if (neu || gleiche.zahl(kt::art_id) != id)
        return {QStringLiteral("Die Kurzbezeichnung ist nicht eindeutig."), Kursartfeld::Kuerzel};
  }
  // The order must fit the column lists of both statements below. The update takes the same values
  // and appends the id for its where clause.
  const std::vector<Wert> werte = {e.bezeichnung.trimmed(), benutzer, datum,
                                   klasse ? 1 : 0,          kuerzel,  Wert(klasse ? 0 : e.zuordnung)};
  if (neu) {
    id = db.einfuegen(QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_geaendert_durch], "
                                     "[art_geaendert_am], [art_klasse], [art_kürzel], [art_zuordnung]) "
                                     "values (?, ?, ?, ?, ?, ?);"),
                      werte);
  } else {
    std::vector<Wert> mit_id = werte;
    mit_id.push_back(Wert(id));
    db.ausfuehren(QStringLiteral("update [kursart] set [art_bezeichnung] = ?, [art_geaendert_durch] = ?, "
                                 "[art_geaendert_am] = ?, [art_klasse] = ?, [art_kürzel] = ?, "
                                 "[art_zuordnung] = ? where [art_id] = ?;"),
                  mit_id);
  }
  t.bestaetigen();
  return {};
}

// Returns the reason against deleting, or an empty text when nothing stands in the way. It runs
// twice per deletion: before the user is asked, and again inside the transaction of
// Kursart_loeschen.
QString Kursart_Loeschsperre(int64_t id, bool klasse, const QString& text) {
  Datenbank& db = Hauptdatenbank();
  if (klasse) {
    if (gruppen_unter(db, id) > 0)
      return QStringLiteral("Die Kursklasse ") + text +
             QStringLiteral(" kann nicht gelöscht werden, da ihr noch Kursgruppen zugeordnet sind.");
  } else if (kurse_der_gruppe(db, id) > 0) {
    return QStringLiteral("Diese Kursgruppe kann nicht gelöscht werden, da zu dieser Gruppe noch Kurse "
                          "vorhanden sind.");
  }
  return {};
}

QString Kursart_loeschen(int64_t id, bool klasse, const QString& text) {
  Datenbank& db = Hauptdatenbank();
  Transaktion t(db);
  // Groups or courses may have been added while the question was on the screen, so the earlier
  // answer is not relied on. A refusal leaves before the delete.
  const QString sperre = Kursart_Loeschsperre(id, klasse, text);
  if (!sperre.isEmpty()) return sperre;
  db.ausfuehren(QStringLiteral("delete from [kursart] where [art_id] = ?;"), {Wert(id)});
  t.bestaetigen();
  return {};
}

std::span<const Kursartzeile> Kursart_Felder() { return Felder; }

// Builds the controls and connects them, but loads no entries; that happens in laden on the first
// aktivieren.
Kursart::Kursart(QWidget* eltern) : QDialog(eltern) {
  setObjectName(QStringLiteral("Kursart"));
  setWindowTitle(QStringLiteral("Kursstruktur definieren"));
  const QStyle* stil = style();
  bilder_ = {stil->standardIcon(QStyle::SP_DirHomeIcon), stil->standardIcon(QStyle::SP_DirIcon),
             stil->standardIcon(QStyle::SP_FileIcon)};

  Label1 = new QLabel(QStringLiteral("definierte Kursklassen und zugeordnete Kursgruppen"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  TreeView1 = new QTreeWidget(this);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
  auto* raster = new QGridLayout(this);
  raster->addWidget(Label1, 0, 0);
  // The tree covers the grid rows 1 to 5 beside the fields, which fill rows 1 to 4.
  raster->addWidget(TreeView1, 1, 0, 5, 1);
  // Made before the buttons: the order of making is the order of Tab and Enter.
  felder_anlegen(raster);

  Command2 = new QPushButton(QStringLiteral("&Neu"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  Command4 = new QPushButton(QStringLiteral("Än&dern"), this);
  Command4->setObjectName(QStringLiteral("Command4"));
  // Push buttons in a QDialog are auto-default, so Enter in a field could press one of these two.
  for (QPushButton* k : {Command2, Command4}) k->setAutoDefault(false);
  Command5 = Befehlsknopf(this, QStringLiteral("Command5"), QStringLiteral("&Löschen"), Bild_Loeschen_grau,
                          QStringLiteral("Picture5"));
  Command6 = Befehlsknopf(this, QStringLiteral("Command6"), QStringLiteral("&Speichern"), Bild_Speichern_grau,
                          QStringLiteral("Picture6"));
  Command1 = Befehlsknopf(this, QStringLiteral("Command1"), QStringLiteral("&Abbrechen"), Bild_Abbrechen,
                          QStringLiteral("Picture1"));

  // Row 5 holds no field and takes up the spare height, which keeps the fields together at the
  // top.
  raster->setRowStretch(5, 1);
  raster->setColumnStretch(0, 1);
  raster->setColumnStretch(2, 1);
  auto* knoepfe = Knopfleiste({Command2, Command4, Command5, Command6, Command1});
  raster->addLayout(knoepfe, 6, 0, 1, 3);
  Form_initialisieren(this, 9850, 3960);

  connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { Fehler_melden([this] { baum_klick(); }); });
  // Both signals are needed: moving by keyboard gives no click, and clicking the node already
  // selected gives no change of selection. A click on another node runs baum_klick twice, the
  // second time with the same outcome.
  connect(TreeView1, &QTreeWidget::itemSelectionChanged, this, [this] { Fehler_melden([this] { baum_klick(); }); });
  Schreibbefehle_verbinden(this, Schreibbefehle());
  connect(Command1, &QPushButton::clicked, this, [this] { Fehler_melden([this] { abbrechen(); }); });
}

// Creates one control for each row of the field table and files it in felder_ under its field
// number, where feld, textfeld and option find it.
void Kursart::felder_anlegen(QGridLayout* raster) {
  // The two kinds side by side on the first line, every other field on a line of its own.
  auto* optionen = new QHBoxLayout;
  raster->addWidget(new QLabel(QStringLiteral("Klassifizierung "), this), 1, 1);
  raster->addLayout(optionen, 1, 2);
  // One filter object serves all text boxes and belongs to the dialog.
  auto* auswahl = new Auswahl_beim_Eintritt(this);
  // Row 1 holds the two radio buttons, so the remaining fields start at row 2.
  int zeile = 2;
  for (const Kursartzeile& z : Felder) {
    QWidget* w = nullptr;
    if (z.taste == Kursarttaste::Wahl) {
      auto* o = new QRadioButton(QString::fromUtf8(z.beschriftung), this);
      o->setObjectName(QString::fromUtf8(z.steuerelement));
      // The signals clicked, activated and textEdited come from the user alone. Filling or
      // clearing the controls by code therefore does not set Daten_geaendert.
      connect(o, &QRadioButton::clicked, this, [this, f = z.feld] { option_gewaehlt(f == Kursartfeld::Kursgruppe); });
      optionen->addWidget(o);
      w = o;
    } else {
      if (z.taste == Kursarttaste::Liste) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromUtf8(z.steuerelement));
        connect(c, &QComboBox::activated, this, [this] { Daten_geaendert = true; });
        w = c;
      } else {
        QLineEdit* t = Textfeld_anlegen(this, z.steuerelement, laenge(z));
        if (z.taste == Kursarttaste::Kuerzel) Zeichenfilter_einrichten(t, Zeichenart::Kuerzel);
        t->installEventFilter(auswahl);
        connect(t, &QLineEdit::textEdited, this, [this] { Daten_geaendert = true; });
        w = t;
      }
      auto* titel = new QLabel(QString::fromUtf8(z.beschriftung), this);
      titel->setBuddy(w);
      raster->addWidget(titel, zeile, 1);
      raster->addWidget(w, zeile++, 2);
    }
    Tastensteuerung_einrichten(w);
    felder_[static_cast<std::size_t>(z.feld)] = w;
  }
}

// The casts are unchecked. They hold as long as a field is asked for by the accessor that fits its
// kind in the field table; a radio button fetched as a text box would be undefined behaviour.
QLineEdit* Kursart::textfeld(Kursartfeld f) const { return static_cast<QLineEdit*>(feld(f)); }
QRadioButton* Kursart::option(Kursartfeld f) const { return static_cast<QRadioButton*>(feld(f)); }
QComboBox* Kursart::zuordnung() const { return static_cast<QComboBox*>(feld(Kursartfeld::Zuordnung)); }

// Starts from the entry in G.Datensatz_ID with all edit flags cleared.
void Kursart::laden() {
  Aktuelle_Art_ID = G.Datensatz_ID;
  Bearbeitung_aktiv = Neuanlage = Schliessen_bestaetigt = Daten_geaendert = false;
  aufbauen(Aktuelle_Art_ID);
  // Set last, so that a load that threw is tried again at the next aktivieren.
  geladen_ = true;
}

// Returns false when the dialog must not open, for lack of rights or because loading failed. A
// structure lock that cannot be had is no such case: the dialog opens for viewing.
bool Kursart::aktivieren() {
  // Opened to edit, the structure is administered below level 3 only; viewing it from
  // the course and participant forms stays open to every level.
  if (G.Aufrufmodus_Kursart == Kursartaufruf::Bearbeiten && !Recht_pruefen(Kursstruktur_Ebene)) return false;
  try {
    if (!geladen_) laden();
  } catch (const Fehler& f) {
    Meldung(f.meldung(), Kritisch);
    return false;
  }
  if (G.Aufrufmodus_Kursart == Kursartaufruf::Bearbeiten) {
    // A refusal or a file error is shown; the structure is then only viewed.
    bool ok = false;
    Fehler_melden([&] { ok = sperren_.nehmen(0, Bereich::Kursstruktur); });
    if (ok) {
      Form_aktivieren(M::Blaettern, M::Offen);
    } else {
      // baum_klick reads this mode at each selection; left at Bearbeiten, the next click on a node
      // would switch the editing buttons on without the lock.
      G.Aufrufmodus_Kursart = Kursartaufruf::Ansicht;
      Form_aktivieren(M::Ansicht, M::Offen);
    }
  } else {
    Form_aktivieren(M::Ansicht, M::Offen);
  }
  Felder_leeren();
  return true;
}

void Kursart::aufbauen(int64_t art_id) {
  // Rebuilding selects a node; that is no click of the user.
  const QSignalBlocker sperre(TreeView1);
  Kursstruktur_aufbauen(TreeView1, bilder_, art_id, 1, zuordnung());
  // No parent is preselected, so a new group cannot silently land under the first class.
  zuordnung()->setCurrentIndex(-1);
}

// Applies the mode table to the controls. Neuanlage enters into the result, so it must be set
// before the call. A control for which the table gives no answer keeps its present state.
void Kursart::Form_aktivieren(int modus, int art) {
  const auto schalten = [&](Kursartgruppe g, std::initializer_list<QWidget*> steuerelemente) {
    const std::optional<bool> an = schaltung(g, modus, art, Neuanlage);
    if (an)
      for (QWidget* w : steuerelemente) w->setEnabled(*an);
  };
  using F = Kursartfeld;
  schalten(Loeschen, {Command5});
  schalten(Aendern, {Command4});
  schalten(Neu, {Command2});
  schalten(Abbrechen, {Command1});
  schalten(Speichern, {Command6});
  schalten(Wahl, {feld(F::Kursklasse), feld(F::Kursgruppe)});
  schalten(Bezeichnung, {feld(F::Bezeichnung)});
  schalten(Gruppe, {feld(F::Kuerzel), feld(F::Zuordnung)});
}

// Empties the fields without marking the data as changed, as none of these calls raises a signal
// meant for user input.
void Kursart::Felder_leeren() {
  for (const Kursartzeile& z : Felder) {
    if (z.taste == Kursarttaste::Wahl) {
      // Unchecking one of an exclusive pair needs the pair let go for a moment.
      QRadioButton* o = option(z.feld);
      o->setAutoExclusive(false);
      o->setChecked(false);
      o->setAutoExclusive(true);
    } else if (z.taste == Kursarttaste::Liste) {
      zuordnung()->setCurrentIndex(-1);
    } else {
      textfeld(z.feld)->clear();
    }
  }
}

// Makes the node's entry the current one and fills the fields from its row. It expects emptied
// fields, which holds because each completed edit ends with Felder_leeren.
void Kursart::Datensatz_anzeigen(QTreeWidgetItem* knoten) {
  Aktuelle_Art_ID = zahlwert(Eintrag_Tag(knoten)).ganzzahl();
  Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [kursart] where [art_id] = ?;"), {Wert(Aktuelle_Art_ID)});
  if (!q.naechste()) return;
  // A Null column leaves its box untouched.
  const auto anzeigen = [&](Kursartfeld f) {
    const char* spalte = Feldzeile(Felder, f)->datenbankfeld;
    if (!q.istNull(spalte)) textfeld(f)->setText(q.text(spalte));
  };
  anzeigen(Kursartfeld::Bezeichnung);
  const bool klasse = q.zahl(kt::art_klasse) == 1;
  // Checking one of the pair unchecks the other.
  option(klasse ? Kursartfeld::Kursklasse : Kursartfeld::Kursgruppe)->setChecked(true);
  if (klasse) {
    zuordnung()->setCurrentIndex(-1);
    return;
  }
  anzeigen(Kursartfeld::Kuerzel);
  const char* spalte = Feldzeile(Felder, Kursartfeld::Zuordnung)->datenbankfeld;
  if (!q.istNull(spalte)) Combo_auswaehlen(zuordnung(), 3, {}, 0, q.zahl(spalte));
}

// Collects the fields as typed; trimming is left to the check and the save. The parent is the
// art_id kept as data of the chosen list item, not its position.
Kursarteingabe Kursart::eingabe() const {
  Kursarteingabe e;
  if (option(Kursartfeld::Kursklasse)->isChecked()) e.art = Klassifikation::Kursklasse;
  else if (option(Kursartfeld::Kursgruppe)->isChecked()) e.art = Klassifikation::Kursgruppe;
  e.bezeichnung = textfeld(Kursartfeld::Bezeichnung)->text();
  e.kuerzel = textfeld(Kursartfeld::Kuerzel)->text();
  if (zuordnung()->currentIndex() >= 0) e.zuordnung = zuordnung()->currentData().toLongLong();
  return e;
}

// Reports through fehler, 1 for refused and 0 for accepted, and on a refusal shows the message and
// moves the focus to the field concerned.
void Kursart::PlausiKontrolle(int& fehler) {
  const Kursartfehler f = Kursart_pruefen(eingabe(), Aktuelle_Art_ID, Neuanlage);
  fehler = f.abgelehnt() ? 1 : 0;
  if (!f.abgelehnt()) return;
  Meldung(f.meldung, Kritisch);
  feld(f.fokus)->setFocus();
}

void Kursart::baum_klick() {
  // During an edit the selection may move without effect, so the entry in the fields and the
  // selected node can differ. loeschen and speichern therefore go by Aktuelle_Art_ID.
  if (Bearbeitung_aktiv || Neuanlage) return;
  QTreeWidgetItem* knoten = nullptr;
  bool gefunden = false;
  TreeView_Auswahl(TreeView1, knoten, gefunden, 2);
  // In a viewing dialog a selection must not switch on Neu or Aendern.
  if (G.Aufrufmodus_Kursart != Kursartaufruf::Bearbeiten) Form_aktivieren(M::Ansicht, M::Offen);
  else Form_aktivieren(gefunden ? M::Gewaehlt : M::Blaettern, M::Offen);
}

// Follows the user's choice of kind. What the short name and parent already hold stays in the
// disabled fields and returns to use if the user switches back.
void Kursart::option_gewaehlt(bool gruppe) {
  feld(Kursartfeld::Kuerzel)->setEnabled(gruppe);
  feld(Kursartfeld::Zuordnung)->setEnabled(gruppe);
  Daten_geaendert = true;
}

void Kursart::neu() {
  if (!Recht_pruefen(Kursstruktur_Ebene)) return;
  Bearbeitung_aktiv = true;
  Neuanlage = true;
  // Neuanlage is set by now, which keeps the delete button off. The kind passed is a group so that
  // all fields are open, although neither radio button is checked; the check before saving then
  // asks for the choice.
  Form_aktivieren(M::Bearbeiten, M::Gruppe);
  Daten_geaendert = false;
}

// Opens the selected entry for editing. Without a selected node nothing happens and the mode
// stays.
void Kursart::aendern() {
  if (!Recht_pruefen(Kursstruktur_Ebene)) return;
  QTreeWidgetItem* knoten = nullptr;
  bool gefunden = false;
  TreeView_Auswahl(TreeView1, knoten, gefunden, 2);
  if (!gefunden) return;
  Bearbeitung_aktiv = true;
  // The last four characters of the node key tell the kind: a key ending in 0000 is a class, one
  // ending in 0012 a group.
  const int art = zahlwert(Knoten_Schluessel(knoten).right(4)).ganzzahl() == 0 ? M::Klasse : M::Gruppe;
  // Kind and text are kept as they were at the start of the edit, since loeschen needs them after
  // the fields or the selection have changed.
  eintrag_klasse_ = art == M::Klasse;
  eintrag_text_ = knoten->text(0);
  Form_aktivieren(M::Bearbeiten, art);
  Datensatz_anzeigen(knoten);
  Daten_geaendert = false;
  // Focus comes after Form_aktivieren, because a disabled box does not accept it.
  feld(Kursartfeld::Bezeichnung)->setFocus();
}

// Two stages can refuse: PlausiKontrolle looks at the input alone, Kursart_speichern at the stored
// data. Either refusal leaves the edit open with the input intact.
void Kursart::speichern() {
  if (!Recht_pruefen(Kursstruktur_Ebene)) return;
  // Starts as refused, so saving depends on PlausiKontrolle clearing it.
  int fehler = 1;
  PlausiKontrolle(fehler);
  if (fehler != 0) return;
  int64_t id = Aktuelle_Art_ID;
  const Kursartfehler f = Kursart_speichern(eingabe(), id, Neuanlage, G.Benutzername, G.Tagesdatum);
  if (f.abgelehnt()) {
    Meldung(f.meldung, Kritisch);
    feld(f.fokus)->setFocus();
    return;
  }
  Bearbeitung_aktiv = Neuanlage = Daten_geaendert = false;
  Form_aktivieren(M::Blaettern, M::Offen);
  Felder_leeren();
  aufbauen(Aktuelle_Art_ID);
}

void Kursart::loeschen() {
  // The entry being edited, whatever node the tree shows selected by now.
  if (!Recht_pruefen(Kursstruktur_Ebene) || !Bearbeitung_aktiv || Neuanlage) return;
  const int64_t id = Aktuelle_Art_ID;
  // Asked first so that the user is not made to confirm a deletion that cannot take place.
  QString sperre = Kursart_Loeschsperre(id, eintrag_klasse_, eintrag_text_);
  if (sperre.isEmpty()) {
    const QString frage = (eintrag_klasse_ ? QStringLiteral("Möchten Sie die Kursklasse ")
                                           : QStringLiteral("Möchten Sie die Kursgruppe ")) +
                          eintrag_text_ + QStringLiteral(" wirklich löschen?");
    if (Meldung(frage, Frage + JaNein) != AntwortJa) return;
    // The second check sits in here and may still refuse; its text is then shown like that of the
    // first.
    sperre = Kursart_loeschen(id, eintrag_klasse_, eintrag_text_);
  }
  if (!sperre.isEmpty()) {
    Meldung(sperre, Kritisch);
    return;
  }
  Meldung(QStringLiteral("Der Eintrag wurde gelöscht."), Information);
  Bearbeitung_aktiv = Neuanlage = Daten_geaendert = false;
  Form_aktivieren(M::Blaettern, M::Offen);
  Felder_leeren();
  aufbauen(id);
}

// Has two meanings: within an edit it drops the input and returns to browsing, otherwise it closes
// the dialog.
void Kursart::abbrechen() {
  // Outside an edit there is no input to lose, so a leftover flag must not affect the
  // confirmation.
  if (!Bearbeitung_aktiv) Daten_geaendert = false;
  bool darf = false;
  Abbruch_bestaetigen(darf, Daten_geaendert);
  if (!darf) return;
  if (Bearbeitung_aktiv) {
    Bearbeitung_aktiv = Neuanlage = Daten_geaendert = false;
    Felder_leeren();
    Form_aktivieren(M::Blaettern, M::Offen);
    return;
  }
  // Passes the confirmation just given on to reject, which consults this flag.
  Schliessen_bestaetigt = true;
  reject();
}

// Escape and the window's close button arrive here as well, without having passed through
// abbrechen.
void Kursart::reject() {
  if (Schliessen_bestaetigen(Schliessen_bestaetigt, Daten_geaendert)) QDialog::reject();
}

// QDialog::reject ends in done, so the release also covers cancelling and closing the window.
void Kursart::done(int ergebnis) {
  // Every way out gives the structure back to the other workstations; only the
  // structure: a course form that opened this editor keeps its own lock.
  Fehler_melden([this] { sperren_.freigeben(); });
  QDialog::done(ergebnis);
}

} // namespace velkaro
