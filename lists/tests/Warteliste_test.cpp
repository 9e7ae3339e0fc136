// The waiting list: one row per waiting mark, the class run group after group, the
// joined sort, the name search, and the list without any course structure.
#include "lists/WarteListe.h"

#include "Listendaten.h"
#include "lists/Wartelistenlauf.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

using namespace velkaro;
using namespace velkaro::test;

namespace {

// Two classes with three groups, and four participants with three waiting marks each, where 0
// means no mark. The marks cover the special cases: different groups, a repeat side by side, a
// repeat with another group between, and none.
class Warteliste : public Listentest {
protected:
  void SetUp() override {
    Listentest::SetUp();
    // Classes come first, because a group stores the id of its class.
    sprachen = art("Sprachen", 0);
    kunst = art("Kunst", 0);
    englisch = art("Englisch", sprachen);
    spanisch = art("Spanisch", sprachen);
    toepfern = art("Töpfern", kunst);
    a = wartend("Adler", englisch, spanisch, toepfern);
    // The apostrophe in the name is there for the name search. Being created before Chen, O'Brien
    // also shows whether a list is really sorted by name.
    b = wartend("O'Brien", englisch, englisch, 0);
    c = wartend("Chen", spanisch, toepfern, spanisch);
    // Has no mark and must not turn up in a list; the id is not needed.
    wartend("Dorn", 0, 0, 0);
  }
  // Passing 0 as klasse creates a class, any other value a group below that class. Returns the new
  // row's id.
  int64_t art(const char* name, int64_t klasse) {
    return Hauptdatenbank().einfuegen(
        QStringLiteral("insert into [kursart] ([art_bezeichnung], [art_klasse], [art_zuordnung]) values (?, ?, ?);"),
        {QString::fromUtf8(name), klasse == 0 ? 1 : 0, Wert(klasse)});
  }
  // Writes the three marks straight into the participant's row; 0 is stored as it is.
  int64_t wartend(const char* name, int64_t w1, int64_t w2, int64_t w3) {
    const int64_t id = Teilnehmer_anlegen({{"tln_name", QString::fromUtf8(name)}});
    Hauptdatenbank().ausfuehren(QStringLiteral("update [teilnehmer] set [tln_warte1] = ?, [tln_warte2] = ?, "
                                               "[tln_warte3] = ? where [tln_id] = ?;"),
                                {Wert(w1), Wert(w2), Wert(w3), Wert(id)});
    return id;
  }
  // The rows of the export: "number id class/group".
  QStringList zeilen(const Wartelistenwahl& w) {
    // Every call writes to the same file, so a test can still read the head of the latest export
    // afterwards.
    const QString pfad = datei("warte.dat");
    EXPECT_EQ(Warteliste_ausgeben(Ziel_Export, Warteliste_SQL_bilden(w), w, pfad), Listenergebnis::Ausgegeben);
    QStringList r;
    const QStringList z = Exportzeilen(pfad);
    for (const QString& l : z) {
      // Table rows have six fields. The caption line has six as well and is told apart by its
      // first field; the notice for an empty list is a single field.
      const QStringList f = l.split(u'\t');
      if (f.size() == 6 && f[0] != u"lfd Nr") r << f[0] + u' ' + f[1] + u' ' + f[4] + u'/' + f[5];
      else if (f.size() == 1 && f[0].startsWith(u"es konnten")) r << f[0];
    }
    return r;
  }
  // Builds the text that zeilen returns for one row, for example "2 17 Sprachen/Spanisch" for
  // number 2 and participant 17.
  QString z(int n, int64_t id, const char* klasse, const char* gruppe) {
    return QStringLiteral("%1 %2 %3/%4").arg(n).arg(id).arg(QString::fromUtf8(klasse), QString::fromUtf8(gruppe));
  }
  int64_t sprachen = 0, kunst = 0, englisch = 0, spanisch = 0, toepfern = 0, a = 0, b = 0, c = 0;
};

// Without a filter there are 3 rows for Adler, 3 for Chen and 1 for O'Brien, whose second mark
// repeats the first and whose third is empty.
TEST_F(Warteliste, JedeWartemarkeEineZeile) {
  Wartelistenwahl w;
  w.sortierung = 1;
  // A repeating group right after itself is left out; 1 and 3 alike with another between stay.
  EXPECT_EQ(zeilen(w),
            (QStringList{z(1, a, "Sprachen", "Englisch"), z(2, a, "Sprachen", "Spanisch"), z(3, a, "Kunst", "Töpfern"),
                         z(4, c, "Sprachen", "Spanisch"), z(5, c, "Kunst", "Töpfern"), z(6, c, "Sprachen", "Spanisch"),
                         z(7, b, "Sprachen", "Englisch")}));
  // One group, plain: one row per slot holding it.
  w.klasse = sprachen;
  // With a group chosen, O'Brien's repeated mark is no longer left out: his slots 1 and 2 give a
  // row each.
  w.gruppe = englisch;
  EXPECT_EQ(zeilen(w), (QStringList{z(1, a, "Sprachen", "Englisch"), z(2, b, "Sprachen", "Englisch"),
                                    z(3, b, "Sprachen", "Englisch")}));
  // One group, joined: one row per participant.
  w.sortierung = 20;
  // The joined sort folds O'Brien's two slots into one row, so three rows become two.
  EXPECT_EQ(zeilen(w), (QStringList{z(1, a, "Sprachen", "Englisch"), z(2, b, "Sprachen", "Englisch")}));
}

// A class without a group, together with sort 20, is answered by one query run per group of that
// class.
TEST_F(Warteliste, KlassenlaufGruppeUmGruppe) {
  Wartelistenwahl w;
  w.klasse = sprachen;
  w.sortierung = 20;
  const Wartelistenabfrage q = Warteliste_SQL_bilden(w);
  EXPECT_TRUE(q.klassenlauf);
  EXPECT_TRUE(q.verbunden);
  const QStringList r = zeilen(w);
  // Adler and O'Brien wait for Englisch, Adler and Chen for Spanisch. Töpfern belongs to the other
  // class and drops out.
  ASSERT_EQ(r.size(), 4);
  EXPECT_EQ(r.filter(u"/Englisch").size(), 2);
  EXPECT_EQ(r.filter(u"/Spanisch").size(), 2);
  // Group after group: both Englisch rows first.
  EXPECT_TRUE(r[0].endsWith(u"/Englisch") && r[1].endsWith(u"/Englisch"));
  // The numbering goes on across the groups instead of starting again at 1.
  EXPECT_TRUE(r[3].startsWith(u"4 "));
  // The head names the class, not a group.
  const QStringList k = Exportzeilen(datei("warte.dat"));
  EXPECT_EQ(k[1], u"Kursklasse\tSprachen");
  EXPECT_EQ(k[2], u"lfd Nr\tID\tTeilnehmer\tPlz / Ort\tKursklasse\tKursgruppe");
  // A class without waiting participants: the empty text.
  w.klasse = art("Leer", 0);
  // Gives the class a group to run through, so the notice comes from a run that found nobody.
  art("Leergruppe", w.klasse);
  EXPECT_EQ(zeilen(w), QStringList{u"es konnten keine Kurse gefunden werden"_qs});
}

TEST_F(Warteliste, NamenssucheUndLeereKursstruktur) {
  Wartelistenwahl w;
  // The apostrophe would end a quoted SQL string if it were inserted raw, and the small o has to
  // match the capital one.
  w.name = QStringLiteral("o'");
  EXPECT_EQ(zeilen(w), QStringList{z(1, b, "Sprachen", "Englisch")});
  // Adler, Chen and O'Brien each contain an e, so all seven rows come back.
  w.name = QStringLiteral("*e*");
  w.volltext = true;
  EXPECT_EQ(zeilen(w).size(), 7);
  // Without any course structure the waiting persons are still listed.
  Hauptdatenbank().ausfuehren(QStringLiteral("delete from [kursart];"));
  // Drops the name and the full-text flag of the search before.
  w = {};
  const QStringList r = zeilen(w);
  EXPECT_EQ(r.size(), 7);
  // The marks still hold ids of deleted rows, so both columns fall back to the replacement text.
  EXPECT_TRUE(r[0].endsWith(u"fehlende Angabe/fehlende Angabe")) << r[0].toStdString();
}

// Choosing a class in the tree fixes the sort at 20 and locks its combo box.
TEST_F(Warteliste, DialogKlasseSperrtDieSortierung) {
  WarteListe d;
  EXPECT_EQ(d.Text1[0]->text(), u"ALLE");
  EXPECT_EQ(d.Combo3[0]->currentText(), u"keine Sortierung");
  QTreeWidgetItem* wurzel = d.TreeView1->topLevelItem(0);
  ASSERT_GE(wurzel->childCount(), 1);
  QTreeWidgetItem* klasse = nullptr;
  // Looks the class up by its text, so the test does not depend on the order in the tree.
  for (int i = 0; i < wurzel->childCount(); ++i)
    if (wurzel->child(i)->text(0) == u"Sprachen") klasse = wurzel->child(i);
  ASSERT_NE(klasse, nullptr);
  // Removes whatever selection the dialog opened with, leaving the class as the one selected item.
  d.TreeView1->clearSelection();
  klasse->setSelected(true);
  d.Baum_gewaehlt();
  EXPECT_FALSE(d.Combo3[0]->isEnabled());
  // Disabling and enabling the whole form must not unlock the sort while a class is selected.
  d.Form_aktivieren(false);
  d.Form_aktivieren(true);
  EXPECT_FALSE(d.Combo3[0]->isEnabled());
  EXPECT_EQ(d.Parameter_sammeln().sortierung, 20);
  EXPECT_EQ(d.Exportieren(), Listenergebnis::Ausgegeben);
  // Three head lines and the four rows of the class run.
  EXPECT_EQ(Exportzeilen(G.Einrichtungsordner + QStringLiteral("Export/Warteliste_20261226.dat")).size(), 7);
  // The answer has to be queued before Drucken asks its question; No ends the run as cancelled.
  meldungen.antworten({AntwortNein});
  EXPECT_EQ(d.Drucken(), Listenergebnis::Abgebrochen);
  EXPECT_TRUE(meldungen.texte().last().startsWith(u"Möchten Sie die gewünschte liste auf "));
}

} // namespace
