/*
 * Fills trees, lists and combo boxes from the course type, lecturer and participant tables and
 * sets up list views. Entries carry their record id beside the visible text: as text under
 * TagRolle in trees and lists, as user data in combo boxes. The selection functions find the
 * chosen item, and Eintrag_Tag reads the id from it. Search conditions travel as SQL text with
 * bound values, and both must keep the same order until a query takes them. Filling a tree or list
 * clears it first, which deletes its items, so item pointers from before must not be used again.
 */
#include "core/Listenfueller.h"

#include "core/Datum.h"
#include "core/Felder.h"
#include "core/Formhilfen.h"
#include "core/Zahlwert.h"

#include <QApplication>
#include <QComboBox>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace velkaro {
namespace kt = db::kursart;
namespace dz = db::dozent;
namespace tn = db::teilnehmer;

namespace {
// Picture numbers count from 1. The number is stored even if the list has no such picture, so it
// can still be read from an item without an icon.
void bild(QTreeWidgetItem* e, const QList<QIcon>& bilder, int nummer) {
  e->setData(0, BildRolle, nummer);
  if (nummer >= 1 && nummer <= bilder.size()) e->setIcon(0, bilder[nummer - 1]);
}

// Creating the item with its parent appends it as the last child and gives the parent ownership.
QTreeWidgetItem* knoten(QTreeWidgetItem* eltern, const QString& schluessel, const QString& text, const QString& tag,
                        const QList<QIcon>& bilder, int nummer) {
  auto* k = new QTreeWidgetItem(eltern, {text});
  k->setData(0, SchluesselRolle, schluessel);
  k->setData(0, TagRolle, tag);
  bild(k, bilder, nummer);
  return k;
}

// Only null is replaced; an empty text stays empty.
QString oder(const QString& text, bool null, const char* ersatz) { return null ? QString::fromUtf8(ersatz) : text; }

QString intern_extern(bool intern) { return intern ? QStringLiteral("intern") : QStringLiteral("extern"); }

int64_t tagzahl(const QTreeWidgetItem* k) { return zahlwert(Eintrag_Tag(k)).ganzzahl(); }
} // namespace

QString Eintrag_Tag(const QTreeWidgetItem* e) { return e->data(0, TagRolle).toString(); }
QString Knoten_Schluessel(const QTreeWidgetItem* k) { return k->data(0, SchluesselRolle).toString(); }

// Keys look like X03.0000 for a class and X03.0002 for its second group. The root is tested first
// because its key ends in 0000 too.
Knotenart Strukturknoten_Art(const QString& s) {
  if (s == QLatin1String("X00.0000")) return Knotenart::Wurzel;
  return s.endsWith(QLatin1String("0000")) ? Knotenart::Klasse : Knotenart::Gruppe;
}

// Leaves the tree with its root alone, which stands for no record and so has an empty tag. The box
// is touched only when kombi is 1.
void Kursstruktur_Wurzel(QTreeWidget* baum, const QList<QIcon>& bilder, int kombi, QComboBox* box) {
  baum->clear();
  auto* wurzel = new QTreeWidgetItem(baum, {QStringLiteral("Kursgruppenstruktur")});
  wurzel->setData(0, SchluesselRolle, QStringLiteral("X00.0000"));
  wurzel->setData(0, TagRolle, QString());
  bild(wurzel, bilder, 1);
  baum->setProperty("Tag", QString());
  wurzel->setExpanded(true);
  if (kombi == 1 && box) box->clear();
}

// Classes are read before groups, so that the parents exist when the groups are hung in. With
// kombi 1 the box receives the classes only. At the end the node of art_id is selected; an id that
// no node carries selects nothing.
void Kursstruktur_aufbauen(QTreeWidget* baum, const QList<QIcon>& bilder, int64_t art_id, int kombi, QComboBox* box) {
  Kursstruktur_Wurzel(baum, bilder, kombi, box);
  QTreeWidgetItem* wurzel = baum->topLevelItem(0);
  // In the order of adding: a group finds its parent among the nodes before it.
  std::vector<QTreeWidgetItem*> knoten_ = {wurzel};
  Datenbank& db = Hauptdatenbank();
  int klassen = 0;
  Abfrage k(db, QStringLiteral("select * from [kursart] where [art_klasse] = 1 "
                               "order by [art_bezeichnung];"));
  while (k.naechste()) {
    ++klassen;
    // The running number in two digits: the third class gets X03.0000.
    const QString schluessel = u'X' + QString::number(klassen).rightJustified(2, u'0').right(2) +
                               QStringLiteral(".0000");
    const QString text = oder(k.text(kt::art_bezeichnung), k.istNull(kt::art_bezeichnung), "unbekannt");
    const QString id = QString::number(k.zahl(kt::art_id));
    knoten_.push_back(knoten(wurzel, schluessel, text, id, bilder, 2));
    if (kombi == 1 && box) box->addItem(text, QVariant::fromValue<qlonglong>(k.zahl(kt::art_id)));
  }
  Abfrage g(db, QStringLiteral("select * from [kursart] where [art_klasse] <> 1 "
                               "order by [art_zuordnung], [art_bezeichnung];"));
  while (g.naechste()) {
    const int64_t eltern_id = g.zahl(kt::art_zuordnung);
    QTreeWidgetItem* eltern = nullptr;
    for (auto* n : knoten_)
      if (tagzahl(n) == eltern_id) {
        eltern = n;
        break;
      }
    if (!eltern) continue; // its class no longer exists
    // The class part of the parent's key plus the next child number: under X03.0000 with one child
    // this gives X03.0002. It must be worked out before the new node is attached, which raises the
    // child count.
    const QString schluessel = Knoten_Schluessel(eltern).left(4) +
                               QString::number(eltern->childCount() + 1).rightJustified(4, u'0').right(4);
    const QString text = oder(g.text(kt::art_kuerzel), g.istNull(kt::art_kuerzel), "ohne") + QStringLiteral(" - ") +
                         oder(g.text(kt::art_bezeichnung), g.istNull(kt::art_bezeichnung), "unbekannt");
    knoten_.push_back(knoten(eltern, schluessel, text, QString::number(g.zahl(kt::art_id)), bilder, 3));
  }
  for (auto* n : knoten_) {
    if (tagzahl(n) != art_id) continue;
    // Starts at the parent: the path to the node is opened, while the node itself stays closed.
    for (auto* e = n->parent(); e; e = e->parent()) e->setExpanded(true);
    baum->setCurrentItem(n);
    n->setSelected(true);
    baum->scrollToItem(n);
  }
}

// Positions count from 1 in tree order, collapsed branches included, so the root is position 1. A
// start below 1 becomes 2 and skips the root; passing 1 includes it. If nothing is selected,
// knoten keeps its old value and only gefunden tells.
void TreeView_Auswahl(QTreeWidget* baum, QTreeWidgetItem*& knoten, bool& gefunden, int start) {
  gefunden = false;
  if (start < 1) start = 2;
  int i = 1;
  for (QTreeWidgetItemIterator it(baum); *it; ++it, ++i) {
    if (i < start || !(*it)->isSelected()) continue;
    knoten = *it;
    gefunden = true;
    return;
  }
}

// Looks at top-level rows only and takes the first selected one; eintrag is unchanged when
// gefunden comes back false.
void ListView_Auswahl(QTreeWidget* liste, QTreeWidgetItem*& eintrag, bool& gefunden) {
  gefunden = false;
  for (int i = 0; i < liste->topLevelItemCount(); ++i) {
    if (!liste->topLevelItem(i)->isSelected()) continue;
    eintrag = liste->topLevelItem(i);
    gefunden = true;
    return;
  }
}

// The column counts from 1; one out of range changes nothing. The order is 0 for ascending and
// otherwise descending, and a value above 1 is handed back as 1. An art of 3 sorts dates and 2
// numbers; any other gives all rows the same empty key.
void ListView_Datumsortierung(QTreeWidget* liste, int spalte, int art, int& reihenfolge) {
  const int spalten = liste->columnCount();
  if (spalte < 1 || spalte > spalten) return;
  if (reihenfolge > 1) reihenfolge = 1;
  liste->setUpdatesEnabled(false);
  // A hidden key column: a date as sortable text, a number as its value, so that
  // negative numbers and differing widths sort by value.
  liste->setColumnCount(spalten + 1);
  for (int i = 0; i < liste->topLevelItemCount(); ++i) {
    QTreeWidgetItem* e = liste->topLevelItem(i);
    const QString text = e->text(spalte - 1);
    QVariant schluessel = QString();
    if (art == 3) {
      QString d = text, normal;
      if (Datum_pruefen(d, normal)) {
        const QDate t = Datum_aus_Text(normal);
        // Year first, so that text order is date order: 03.11.2024 becomes 2024.11.03 and sorts
        // after 2023.12.31.
        schluessel = t.toString(QStringLiteral("yyyy.MM.dd")) + QStringLiteral(" 00:00:00");
      } else {
        // Text that is no date serves as its own key and is sorted among the dates as text.
        schluessel = d;
      }
    } else if (art == 2) {
      // Stored as an integer, because as text 10 would sort before 9.
      schluessel = QVariant::fromValue<qlonglong>(zahlwert(text).mikro);
    }
    e->setData(spalten, Qt::DisplayRole, schluessel);
  }
  liste->sortItems(spalten, reihenfolge == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
  // The key column goes again before updates are switched back on, so it is not painted.
  liste->setColumnCount(spalten);
  liste->setUpdatesEnabled(true);
}

// The first part gets the where and its verknuepfung is ignored; later parts need 1 (and) or 2
// (or). No blank is put before that word, so each part must end with one: "(a = ?) " and then "(b
// = ?) " with 1 give " where (a = ?) and (b = ?) ". The values must come in the order of the
// question marks.
void Bedingung_anhaengen(Bedingung& b, const QString& teil, int verknuepfung, std::initializer_list<Wert> werte) {
  const QString wort = verknuepfung == 1 ? QStringLiteral("and") : verknuepfung == 2 ? QStringLiteral("or") : QString();
  if (b.klausel.isEmpty()) b.klausel = QStringLiteral(" where ") + teil;
  else b.klausel += wort + u' ' + teil;
  b.werte.insert(b.werte.end(), werte);
}

// The range lets an index narrow the rows, and LIKE then decides. For "Mü" the range runs from
// "Mü" to below "mv"; it still holds "Mutter", whose key also begins with mu, and LIKE drops it.
void Bedingung_beginnt_mit(Bedingung& b, const QString& feld, const QString& text, int verknuepfung) {
  const QString obergrenze = Praefix_Obergrenze(text);
  QString teil = u'(' + feld + QStringLiteral(" >= ? and ");
  // There is no upper limit for an empty text, for example; the value is then left out below as
  // well, or the later values would slip by one.
  if (!obergrenze.isEmpty()) teil += feld + QStringLiteral(" < ? and ");
  // The escape clause only where the text needs it: one argument less on every row.
  const QString muster = Like_Text(text);
  // Like_Text can only lengthen the text, so equal length means that nothing was escaped: 50%
  // becomes 50\%, four characters instead of three.
  teil += feld + (muster.size() == text.size() ? QStringLiteral(" like ?) ") : QStringLiteral(" like ? escape '\\') "));
  Bedingung_anhaengen(b, teil, verknuepfung, {text});
  if (!obergrenze.isEmpty()) b.werte.emplace_back(obergrenze);
  b.werte.emplace_back(muster + u'%');
}

// Mode 0 lists all lecturers, -1 the same below an entry ALLE with id 0, and any other mode those
// that meet the condition, which must then not be empty. The count leaves ALLE out.
void Dozenten_in_Combo(int modus, int& anzahl, int64_t doz_id, QComboBox* box, const Bedingung& bedingung,
                       bool& gefunden) {
  Sanduhr sanduhr;
  gefunden = false;
  box->clear();
  QString sql = QStringLiteral("select * from [dozent] order by [doz_name];");
  std::vector<Wert> werte;
  if (modus == -1) box->addItem(QStringLiteral("ALLE"), QVariant::fromValue<qlonglong>(0));
  if (modus != 0 && modus != -1) {
    QString klausel = bedingung.klausel.trimmed();
    // Takes off the where that Bedingung_anhaengen put in front, as the statement below brings its
    // own; the trim before removes its leading blank.
    if (klausel.startsWith(QLatin1String("where "), Qt::CaseInsensitive)) klausel = klausel.mid(6);
    sql = QStringLiteral("select * from [dozent] where ") + klausel + QStringLiteral(" order by [doz_name];");
    werte = bedingung.werte;
  }
  anzahl = 0;
  Abfrage q(Hauptdatenbank(), sql, werte);
  while (q.naechste()) {
    ++anzahl;
    const int64_t id = q.zahl(dz::doz_id);
    // Id 42 is shown as 00042; ids longer than five digits are not cut.
    box->addItem(QString::number(id).rightJustified(5, u'0') + QStringLiteral("  ") + q.text(dz::doz_name) +
                     QStringLiteral(", ") + q.text(dz::doz_vorname),
                 QVariant::fromValue<qlonglong>(id));
    if (id == doz_id) {
      // The position comes from the box and not from anzahl, since ALLE shifts the rows by one.
      box->setCurrentIndex(box->count() - 1);
      gefunden = true;
    }
  }
  // Without a match the first entry is chosen, which is ALLE in mode -1.
  if (anzahl > 0 && !gefunden) box->setCurrentIndex(0);
  if (anzahl == 0) box->setCurrentIndex(-1);
}

void Kursarten_in_Combo(QComboBox* box) {
  box->clear();
  Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [kursart] where [art_klasse] <> 1 "
                                             "order by [art_zuordnung], [art_bezeichnung];"));
  while (q.naechste()) {
    const QString kurz = q.text(kt::art_kuerzel);
    box->addItem((kurz.isEmpty() ? QString() : kurz + QStringLiteral(" - ")) + q.text(kt::art_bezeichnung),
                 QVariant::fromValue<qlonglong>(q.zahl(kt::art_id)));
  }
  // A combo box makes the first entry added to it current, so the selection is taken off at the
  // end.
  box->setCurrentIndex(-1);
}

// Puts the class name into texte[1] and the group name into texte[2]; texte[0] is not touched. An
// id without a record sets both to the same replacement text.
void Kursart_Text(int64_t art_id, std::array<QString, 3>& texte) {
  const QString fehlt = QStringLiteral("fehlende Angabe");
  Datenbank& db = Hauptdatenbank();
  Abfrage q(db, QStringLiteral("select * from [kursart] where [art_id] = ?;"), {art_id});
  if (!q.naechste()) {
    texte[1] = texte[2] = fehlt;
    return;
  }
  const auto name = [&](const Abfrage& a) {
    return a.istNull(kt::art_bezeichnung) ? fehlt : a.text(kt::art_bezeichnung);
  };
  const int64_t klasse = q.zahl(kt::art_zuordnung);
  // A record that belongs to no other is a class itself, so there is no group name.
  if (klasse < 1) {
    texte[1] = name(q);
    texte[2].clear();
    return;
  }
  texte[2] = name(q);
  Abfrage k(db, QStringLiteral("select * from [kursart] where [art_id] = ?;"), {klasse});
  texte[1] = k.naechste() ? name(k) : QStringLiteral("keine Kursklasse");
}

// Form 1 gives first name and surname, any other form the surname, a comma and the first name. A
// record without a surname leaves name as it was passed in.
void Dozent_Name(int64_t doz_id, QString& name, int form) {
  Abfrage q(Hauptdatenbank(), QStringLiteral("select * from [dozent] where [doz_id] = ?;"), {doz_id});
  if (!q.naechste()) {
    name = QStringLiteral("unbekannt");
    return;
  }
  if (q.istNull(dz::doz_name)) return;
  name = q.text(dz::doz_name);
  if (!q.istNull(dz::doz_vorname))
    name = form == 1 ? q.text(dz::doz_vorname) + u' ' + name : name + QStringLiteral(", ") + q.text(dz::doz_vorname);
}

void Teilnehmer_in_ListView(QTreeWidget* liste, const Bedingung& bedingung, int64_t art_id, bool markieren,
                            const QList<QIcon>& bilder) {
  Sanduhr sanduhr;
  liste->clear();
  Abfrage q(Hauptdatenbank(),
            QStringLiteral("select * from [teilnehmer] ") + bedingung.klausel +
                QStringLiteral(" order by [tln_name], [tln_vorname];"),
            bedingung.werte);
  int zeilen = 0;
  while (q.naechste()) {
    ++zeilen;
    const int64_t id = q.zahl(tn::tln_id);
    auto* e = new QTreeWidgetItem(liste, {q.text(tn::tln_name), q.text(tn::tln_vorname), q.text(tn::tln_ort),
                                          QString::number(id), intern_extern(q.ja(tn::tln_intern_extern))});
    // Without the test of art_id, a value of 0 would match waiting fields that hold 0.
    const bool wartet = art_id >= 1 && markieren &&
                        (q.zahl(tn::tln_warte1) == art_id || q.zahl(tn::tln_warte2) == art_id ||
                         q.zahl(tn::tln_warte3) == art_id);
    bild(e, bilder, wartet ? 2 : 1);
    // The sign carries the waiting mark: participant 417 gets the tag -417 when waiting. Whoever
    // reads the id from this list has to drop the sign.
    e->setData(0, TagRolle, QString::number(wartet ? -id : id));
  }
  liste->setEnabled(zeilen > 0);
}

// One row per enrolment in the course, leaving out participants marked as deleted. The tags are
// the plain ids here, without the waiting sign of Teilnehmer_in_ListView.
void Kursteilnehmer_in_ListView(QTreeWidget* liste, int64_t kur_id, const QList<QIcon>& bilder) {
  liste->clear();
  Abfrage q(Hauptdatenbank(),
            QStringLiteral("select [teilnahmen].*, [teilnehmer].* from [teilnahmen] inner join "
                           "[teilnehmer] on ([teilnahmen].[tna_teilnehmer_id] = [teilnehmer].[tln_id]) "
                           "where [Tln_geloescht] = 0 and [tna_kurs_id] = ? "
                           "order by [teilnehmer].[tln_name], [teilnehmer].[tln_vorname];"),
            {kur_id});
  int zeilen = 0;
  while (q.naechste()) {
    ++zeilen;
    auto* e = new QTreeWidgetItem(liste, {q.text(tn::tln_name), q.text(tn::tln_vorname), q.text(tn::tln_ort),
                                          intern_extern(q.ja(tn::tln_intern_extern))});
    bild(e, bilder, 1);
    e->setData(0, TagRolle, QString::number(q.zahl(tn::tln_id)));
  }
  // An empty list is disabled, so there is nothing to click.
  liste->setEnabled(zeilen > 0);
}

} // namespace velkaro

namespace velkaro {
void Berichtsliste_einrichten(QTreeWidget* liste, std::initializer_list<Listenspalte> spalten, int breite_twips) {
  liste->clear();
  liste->setColumnCount(static_cast<int>(spalten.size()));
  QStringList titel;
  for (const auto& s : spalten) titel << QString::fromUtf8(s.titel);
  liste->setHeaderLabels(titel);
  // The cast selects the overload for QTreeView; without it the function would call itself without
  // end. The columns must exist by now, as their widths are set there.
  Berichtsliste_einrichten(static_cast<QTreeView*>(liste), spalten, breite_twips);
}

void Berichtsliste_einrichten(QTreeView* liste, std::initializer_list<Listenspalte> spalten, int breite_twips) {
  liste->setHeaderHidden(false);
  liste->setRootIsDecorated(false);
  liste->setItemsExpandable(false);
  // Sorting stays off so that rows keep the order of their query or of ListView_Datumsortierung.
  liste->setSortingEnabled(false);
  liste->setSelectionMode(QAbstractItemView::SingleSelection);
  liste->setSelectionBehavior(QAbstractItemView::SelectRows);
  liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
  const int nutzbar = Pixel(breite_twips - 350);
  int i = 0;
  // Each width is a share in thousandths: 250 of 400 usable pixels gives 100.
  for (const auto& s : spalten) liste->setColumnWidth(i++, nutzbar * s.promille / 1000);
}
} // namespace velkaro
