// The manual: built from its chapters with their pictures, laid out in every new
// installation, and opened by "Datei" -> "Handbuch".
#include "core/Fenster.h"
#include "core/Global.h"
#include "core/tests/support/Testinstallation.h"
#include "install/Anlage.h"
#include "shell/Fensteranmeldung.h"
#include "shell/Main.h"
#include "shell/Menuestatus.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace velkaro;

namespace {

QString Ausgabe(const QString& programm, const QStringList& argumente) {
  QProcess p;
  p.start(programm, argumente);
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

QByteArray Inhalt(const QString& pfad) {
  QFile f(pfad);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Titles and picture references of the chapter sources.
struct Quellen {
  QStringList titel;
  int bilder = 0;
};

Quellen Quellen_lesen() {
  Quellen q;
  const QDir ordner(QStringLiteral(VELKARO_QUELLORDNER "/handbuch"));
  for (const QString& name : ordner.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name)) {
    const QString text = QString::fromUtf8(Inhalt(ordner.filePath(name)));
    static const QRegularExpression titel(QStringLiteral("^#{1,2} (.+)$"), QRegularExpression::MultilineOption);
    for (auto it = titel.globalMatch(text); it.hasNext();) q.titel << it.next().captured(1);
    q.bilder += int(text.count(QStringLiteral("](bild/")));
  }
  return q;
}

// What the program calls its things, to check the manual's words against.
struct Programmnamen {
  std::map<QString, QStringList> fenster;       // window (picture name) -> its names, the title first
  // window -> name -> the pages of its tab widget the name stands on
  std::map<QString, std::map<QString, std::set<QString>>> seiten;
  std::map<QString, QString> titel;             // window title -> window
  std::set<QString> menuepfade;                 // "Datei → Handbuch", also the top menus alone
  std::set<QString> symbole;                    // the tooltips of the main window's icons
  QString quelltext;                            // the program's sources, where its messages stand
};

// The names of every window, as the window-picture tool reads them on the demo, and
// the pages they stand on.
struct Fensterliste {
  std::map<QString, QStringList> namen;
  std::map<QString, std::map<QString, std::set<QString>>> seiten;
};
Fensterliste Fensternamen() {
  static Fensterliste fenster;
  if (!fenster.namen.empty()) return fenster;
  QTemporaryDir ordner;
  const QString demo = ordner.filePath(QStringLiteral("demo"));
  QProcess e;
  e.start(QStringLiteral(VELKARO_EINRICHTEN), {demo, QStringLiteral("--demo"),
                                              QStringLiteral("--ohne-handbuch")});
  if (!e.waitForFinished(120000) || e.exitCode() != 0) return {};
  const QString liste = ordner.filePath(QStringLiteral("namen.txt"));
  QProcess f;
  QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
  umgebung.insert(QStringLiteral("XDG_CONFIG_HOME"), ordner.filePath(QStringLiteral("profil")));
  f.setProcessEnvironment(umgebung);
  f.start(QStringLiteral(VELKARO_FENSTERBILD), {QStringLiteral("--namen"), demo, QStringLiteral("alle"), liste});
  if (!f.waitForFinished(300000) || f.exitCode() != 0) return {};
  for (const QString& zeile : QString::fromUtf8(Inhalt(liste)).split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList teile = zeile.split(u'\t');
    if (teile.size() < 2 || teile[0].isEmpty()) continue;
    QStringList& namen = fenster.namen[teile[0]];
    if (!namen.contains(teile[1])) namen << teile[1];
    if (teile.size() > 2) fenster.seiten[teile[0]][teile[1]].insert(teile[2]);
  }
  return fenster;
}

// The sources of the program, adjacent string literals joined ("ab" "cd" reads "abcd").
QString Programmquellen() {
  QString text;
  QDirIterator it(QStringLiteral(VELKARO_QUELLORDNER), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString pfad = it.next();
    if (pfad.contains(QStringLiteral("/tests/")) || pfad.contains(QStringLiteral("/build")) ||
        pfad.contains(QStringLiteral("/handbuch/")) || pfad.contains(QStringLiteral("/bench/")))
      continue;
    text += QString::fromUtf8(Inhalt(pfad));
  }
  static const QRegularExpression fuge(QStringLiteral("\"\\s*\\n\\s*(QStringLiteral\\(|u8?)?\""));
  return text.replace(fuge, QString());
}

const Programmnamen& Namen() {
  static const Programmnamen n = [] {
    Programmnamen n;
    const Fensterliste f = Fensternamen();
    n.fenster = f.namen;
    n.seiten = f.seiten;
    for (const auto& [fenster, namen] : n.fenster) n.titel.emplace(namen.front(), fenster);
    const auto text = [](const char* t) { return QString::fromUtf8(t); };
    for (const Menue& m : Menuetabelle()) {
      if (!*m.name) continue;
      n.menuepfade.insert(text(m.text));
      for (const Menuepunkt& p : m.punkte) {
        if (!p.sichtbar || text(p.text) == u"-") continue;
        const QString pfad = text(m.text) + QStringLiteral(" → ") + text(p.text);
        n.menuepfade.insert(pfad);
        if (const Menue* u = *p.untermenue ? Menue_mit_Feld(text(p.untermenue)) : nullptr)
          for (const Menuepunkt& q : u->punkte)
            if (q.sichtbar && text(q.text) != u"-") n.menuepfade.insert(pfad + QStringLiteral(" → ") + text(q.text));
      }
    }
    for (const Symbol& s : Symboltabelle()) n.symbole.insert(text(s.tipp));
    n.quelltext = Programmquellen();
    return n;
  }();
  return n;
}

// Every word of the program that a chapter names, in the manual's markup, and that the
// program does not have: "Kapitel:Zeile: ..." for each.
//   **Datei → Handbuch**  a menu path, against the menu command table;
//   **Name**              a window title, or a caption, choice, tab, column or menu item
//                         of a window of its section (the windows it names as
//                         "Fenster **Titel**" or whose picture it shows), a top menu, or
//                         the tooltip of an icon of the main window;
//   *„Meldung“*           a message of the program, against its sources ("…" stands for
//                         what the program fills in);
//   Fenster **Titel**     the title of a window of the program;
//   Seite **Reiter** …    the names after it in the same step or paragraph stand on
//                         that page, where the window has them on pages at all.
QStringList Befunde(const QString& kapitelordner, const Programmnamen& n) {
  QStringList befunde;
  static const QRegularExpression abschnitt(QStringLiteral("^#{1,2} "), QRegularExpression::MultilineOption);
  static const QRegularExpression fett(QStringLiteral("\\*\\*(.+?)\\*\\*"),
                                       QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression meldung(QStringLiteral("(?<!\\*)\\*„(.+?)[“\"]\\*(?!\\*)"),
                                          QRegularExpression::DotMatchesEverythingOption);
  // A window is named as "Fenster **Titel**" (also "Kursfenster **Kurse**"): a title in
  // bold alone may be a choice of another window ("Dozenten" is a template category).
  static const QRegularExpression fenstername(QStringLiteral("[Ff]enster[ \\t]*\\n?[ \\t]*\\*\\*(.+?)\\*\\*"),
                                              QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression bild(QStringLiteral("\\]\\(bild/([a-z0-9_-]+)\\.png\\)"));
  static const QRegularExpression seite(QStringLiteral("[Ss]eite\\s+\\*\\*(.+?)\\*\\*"),
                                        QRegularExpression::DotMatchesEverythingOption);
  // A step or paragraph ends at a blank line or the next item of a list.
  static const QRegularExpression absatzende(QStringLiteral("\\n\\s*\\n|\\n\\s*(\\d+\\.|-)\\s"));
  const QDir ordner(kapitelordner);
  for (const QString& kapitel : ordner.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name)) {
    const QString text = QString::fromUtf8(Inhalt(ordner.filePath(kapitel)));
    const auto zeile = [&](qsizetype stelle) { return int(text.left(stelle).count(u'\n')) + 1; };
    std::vector<qsizetype> grenzen{0};
    for (auto it = abschnitt.globalMatch(text); it.hasNext();) grenzen.push_back(it.next().capturedStart());
    grenzen.push_back(text.size());
    for (size_t a = 0; a + 1 < grenzen.size(); ++a) {
      const QString teil = text.mid(grenzen[a], grenzen[a + 1] - grenzen[a]);
      std::set<QString> fenster, keine_fenster;
      for (auto it = bild.globalMatch(teil); it.hasNext();) fenster.insert(it.next().captured(1));
      for (auto it = fenstername.globalMatch(teil); it.hasNext();) {
        const auto m = it.next();
        const QString titel = m.captured(1).simplified();
        if (auto t = n.titel.find(titel); t != n.titel.end()) fenster.insert(t->second);
        else if (!titel.contains(QStringLiteral("→")) && keine_fenster.insert(titel).second)
          befunde << QStringLiteral("%1:%2: Ein Fenster „%3“ gibt es nicht.")
                         .arg(kapitel)
                         .arg(zeile(grenzen[a] + m.capturedStart()))
                         .arg(titel);
      }
      const auto im_Fenster = [&](const QString& name) {
        for (const QString& f : fenster)
          if (auto it = n.fenster.find(f); it != n.fenster.end() && it->second.contains(name)) return true;
        return false;
      };
      QStringList fensterliste;
      for (const QString& f : fenster)
        if (auto it = n.fenster.find(f); it != n.fenster.end()) fensterliste << it->second.front();
      for (auto it = fett.globalMatch(teil); it.hasNext();) {
        const auto m = it.next();
        const QString name = m.captured(1).simplified();
        const QString ort = QStringLiteral("%1:%2: ").arg(kapitel).arg(zeile(grenzen[a] + m.capturedStart()));
        if (name.contains(QStringLiteral("→"))) {
          if (!n.menuepfade.count(name)) befunde << ort + QStringLiteral("Den Menüpunkt „%1“ gibt es nicht.").arg(name);
        } else if (!keine_fenster.count(name) && !n.titel.count(name) && !n.menuepfade.count(name) &&
                   !n.symbole.count(name) && !im_Fenster(name)) {
          befunde << ort + QStringLiteral("„%1“ gibt es nicht (Fenster des Abschnitts: %2).")
                               .arg(name, fensterliste.isEmpty() ? QStringLiteral("keines") : fensterliste.join(u", "));
        }
      }
      for (auto it = seite.globalMatch(teil); it.hasNext();) {
        const auto m = it.next();
        const QString reiter = m.captured(1).simplified();
        qsizetype ende = teil.indexOf(absatzende, m.capturedEnd());
        // The next page named starts its own names.
        if (const qsizetype weiter = teil.indexOf(seite, m.capturedEnd()); weiter >= 0 && (ende < 0 || weiter < ende))
          ende = weiter;
        QString rest = teil.mid(m.capturedEnd(), ende < 0 ? -1 : ende - m.capturedEnd());
        // So does the end of the sentence, looked for outside the names ("max. Teilnehmerzahl").
        QString ohne_namen = rest;
        for (auto f = fett.globalMatch(rest); f.hasNext();) {
          const auto b = f.next();
          ohne_namen.replace(b.capturedStart(), b.capturedLength(), QString(b.capturedLength(), u'x'));
        }
        static const QRegularExpression satzende(QStringLiteral("[.;](\\s|$)"));
        if (const qsizetype punkt = ohne_namen.indexOf(satzende); punkt >= 0) rest.truncate(punkt);
        for (auto f = fett.globalMatch(rest); f.hasNext();) {
          const auto b = f.next();
          const QString name = b.captured(1).simplified();
          bool auf_seiten = false, auf_dieser = false;
          for (const QString& w : fenster)
            if (auto s = n.seiten.find(w); s != n.seiten.end())
              if (auto e = s->second.find(name); e != s->second.end()) {
                auf_seiten = true;
                auf_dieser = auf_dieser || e->second.count(reiter);
              }
          if (auf_seiten && !auf_dieser)
            befunde << QStringLiteral("%1:%2: „%3“ steht nicht auf der Seite „%4“.")
                           .arg(kapitel)
                           .arg(zeile(grenzen[a] + m.capturedEnd() + b.capturedStart()))
                           .arg(name, reiter);
        }
      }
      for (auto it = meldung.globalMatch(teil); it.hasNext();) {
        const auto m = it.next();
        for (const QString& stueck : m.captured(1).simplified().split(u'…', Qt::SkipEmptyParts))
          if (!n.quelltext.contains(stueck.trimmed()))
            befunde << QStringLiteral("%1:%2: Die Meldung „%3“ hat das Programm nicht.")
                           .arg(kapitel)
                           .arg(zeile(grenzen[a] + m.capturedStart()))
                           .arg(m.captured(1).simplified());
      }
    }
  }
  return befunde;
}

TEST(Handbuch, nenntNurWasDasProgrammHat) {
  const Programmnamen& n = Namen();
  ASSERT_GE(n.fenster.size(), 25u) << "die Namen der Fenster fehlen";
  ASSERT_TRUE(n.menuepfade.count(QStringLiteral("Datei → Handbuch")));
  const QStringList befunde = Befunde(QStringLiteral(VELKARO_QUELLORDNER "/handbuch"), n);
  EXPECT_TRUE(befunde.isEmpty()) << befunde.join(u'\n').toStdString();
}

// A wrong name planted into a copy of the chapters is found, with its chapter and line.
TEST(Handbuch, einFalscherNameFaelltAuf) {
  const Programmnamen& n = Namen();
  ASSERT_FALSE(n.fenster.empty());
  QTemporaryDir ordner;
  const QDir quelle(QStringLiteral(VELKARO_QUELLORDNER "/handbuch"));
  for (const QString& k : quelle.entryList({QStringLiteral("*.md")}, QDir::Files))
    ASSERT_TRUE(QFile::copy(quelle.filePath(k), ordner.filePath(k)));
  const auto anhaengen = [&](const QString& kapitel, const QString& text) {
    QFile f(ordner.filePath(kapitel));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(text.toUtf8());
  };
  const int ende = int(Inhalt(ordner.filePath(QStringLiteral("06-vorlagen.md"))).count('\n'));
  const int ende_kurse = int(Inhalt(ordner.filePath(QStringLiteral("02-kurse.md"))).count('\n'));
  // A button of another window, a menu item that is not there, a message never shown.
  anhaengen(QStringLiteral("06-vorlagen.md"),
            QStringLiteral("\nKlicken Sie im Fenster **Vorlagenverwaltung** auf **Bank-Datei erstellen**.\n"
                           "Dann **Datei → Hilfe**.\n"
                           "Velkaro meldet *„Die Vorlage ist verschwunden.“*\n"));
  // A window that does not exist, and a field named on another page than its own.
  anhaengen(QStringLiteral("02-kurse.md"),
            QStringLiteral("\nIm Fenster **Kursverwaltung** steht es.\n"
                           "Im Fenster **Kurse** auf der Seite **Kosten** steht die **max. Teilnehmerzahl**.\n"));
  // Only what the planted lines bring: the chapters themselves have their own test.
  QStringList befunde = Befunde(ordner.path(), n);
  for (const QString& b : Befunde(quelle.path(), n)) befunde.removeOne(b);
  const QStringList erwartet{
      QStringLiteral("02-kurse.md:%1: Ein Fenster „Kursverwaltung“ gibt es nicht.").arg(ende_kurse + 2),
      QStringLiteral("02-kurse.md:%1: „max. Teilnehmerzahl“ steht nicht auf der Seite „Kosten“.").arg(ende_kurse + 3),
      QStringLiteral("06-vorlagen.md:%1: „Bank-Datei erstellen“ gibt es nicht (Fenster des Abschnitts: "
                     "Vorlagenverwaltung).")
          .arg(ende + 2),
      QStringLiteral("06-vorlagen.md:%1: Den Menüpunkt „Datei → Hilfe“ gibt es nicht.").arg(ende + 3),
      QStringLiteral("06-vorlagen.md:%1: Die Meldung „Die Vorlage ist verschwunden.“ hat das Programm nicht.")
          .arg(ende + 4)};
  EXPECT_EQ(befunde, erwartet) << befunde.join(u'\n').toStdString();
}

TEST(Handbuch, hatJedesKapitelUndJedesBild) {
  const Quellen q = Quellen_lesen();
  ASSERT_GE(q.titel.size(), 10);
  const QString pdf = QStringLiteral(VELKARO_HANDBUCH);
  const QString info = Ausgabe(QStringLiteral("pdfinfo"), {pdf});
  const QRegularExpression seiten(QStringLiteral("Pages:\\s+(\\d+)"));
  const auto m = seiten.match(info);
  ASSERT_TRUE(m.hasMatch()) << info.toStdString();
  EXPECT_GE(m.captured(1).toInt(), 12);
  EXPECT_TRUE(info.contains(QStringLiteral("595 x 842"))) << "A4";
  // Line breaks inside a title count as blanks.
  const QString text = Ausgabe(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
  for (const QString& t : q.titel) EXPECT_TRUE(text.contains(t.simplified())) << t.toStdString();
  // One image a picture reference (the header line of the list does not count).
  const QStringList bilder =
      Ausgabe(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(u'\n', Qt::SkipEmptyParts);
  EXPECT_EQ(bilder.size() - 2, q.bilder);
}

// Words compared across line ends: pdftotext drops the blank or keeps the hyphen there.
QString ohne_Umbruch(QString t) {
  static const QRegularExpression luecken(QStringLiteral("[\\s\\-]+"));
  return t.remove(luecken);
}

// The contents name the page of every chapter and section, the index the pages of
// the program's words, and each stands on the page they name.
TEST(Handbuch, InhaltUndStichwortverzeichnisNennenDieSeiten) {
  const QString pdf = QStringLiteral(VELKARO_HANDBUCH);
  const QStringList seiten = Ausgabe(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                                 .split(u'\f');
  ASSERT_GE(seiten.size(), 12);
  std::vector<QString> seitentext;
  for (const QString& s : seiten) seitentext.push_back(ohne_Umbruch(s));
  const auto steht_auf = [&](const QString& wort, int seite) {
    return seite >= 1 && seite <= int(seitentext.size()) && seitentext[size_t(seite - 1)].contains(ohne_Umbruch(wort));
  };
  ASSERT_TRUE(seiten[1].trimmed().startsWith(QStringLiteral("Inhalt")));
  static const QRegularExpression verweis(QStringLiteral("^\\s*(.+?)\\s{2,}(\\d+(?:, \\d+)*)\\s*$"));
  // The contents: from page 2 up to the first chapter.
  std::map<QString, int> inhalt;
  int s = 1;
  for (; s < seiten.size() && !seiten[s].trimmed().startsWith(QStringLiteral("Erste Schritte")); ++s)
    for (const QString& zeile : seiten[s].split(u'\n'))
      if (const auto m = verweis.match(zeile); m.hasMatch()) inhalt[m.captured(1)] = m.captured(2).toInt();
  const Quellen q = Quellen_lesen();
  for (const QString& t : q.titel) {
    ASSERT_TRUE(inhalt.count(t)) << "nicht im Inhalt: " << t.toStdString();
    EXPECT_TRUE(steht_auf(t, inhalt[t])) << t.toStdString() << " nicht auf Seite " << inhalt[t];
  }
  ASSERT_TRUE(inhalt.count(QStringLiteral("Stichwortverzeichnis")));
  const int register_anfang = inhalt[QStringLiteral("Stichwortverzeichnis")];
  ASSERT_TRUE(seiten[register_anfang - 1].trimmed().startsWith(QStringLiteral("Stichwortverzeichnis")));
  std::map<QString, QString> register_;
  for (int r = register_anfang - 1; r < seiten.size(); ++r)
    for (const QString& zeile : seiten[r].split(u'\n')) {
      const auto m = verweis.match(zeile);
      if (!m.hasMatch()) continue;
      register_[m.captured(1)] = m.captured(2);
      // A long message is cut in the index: its beginning stands on the page.
      const QString wort = m.captured(1).section(QStringLiteral(" …"), 0, 0).remove(u'„').remove(u'“');
      for (const QString& seite : m.captured(2).split(QStringLiteral(", ")))
        EXPECT_TRUE(steht_auf(wort, seite.toInt())) << m.captured(1).toStdString() << " nicht auf Seite "
                                                    << seite.toStdString();
    }
  EXPECT_GE(register_.size(), 150u);
  // Windows, buttons, menu items and messages alike.
  for (const char* wort : {"Kursauswahl", "Bank-Datei erstellen", "Teilnehmer → Anmeldungen",
                           "„Möchten Sie Velkaro jetzt verlassen?“"})
    EXPECT_TRUE(register_.count(QString::fromUtf8(wort))) << wort;
}

TEST(Handbuch, liegtInJederNeuenInstallation) {
  QTemporaryDir ordner;
  const QString ziel = ordner.filePath(QStringLiteral("inst"));
  QProcess p;
  p.start(QStringLiteral(VELKARO_EINRICHTEN), {ziel});
  ASSERT_TRUE(p.waitForFinished(120000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QByteArray gebaut = Inhalt(QStringLiteral(VELKARO_HANDBUCH));
  ASSERT_FALSE(gebaut.isEmpty());
  EXPECT_EQ(Inhalt(ziel + QStringLiteral("/handbuch/handbuch.pdf")), gebaut);
}

TEST(Handbuch, derMenuepunktOeffnetEs) {
  test::Testanwendung();
  Fenster_anmelden();
  test::Testinstallation inst;
  Handbuch_einlegen(inst.programmordner(), QStringLiteral(VELKARO_HANDBUCH));
  test::Meldungsrekorder rekorder;
  test::Aussenrekorder aussen;
  Main haupt;
  haupt.Menue_Berechtigung(5, 1);
  haupt.Menue_aktiv();
  haupt.Element(QStringLiteral("MDatei(3)"))->trigger();
  ASSERT_EQ(aussen.auftraege().size(), 1u);
  const QString pfad = aussen.auftraege().front().ziel;
  EXPECT_EQ(QFileInfo(pfad).canonicalFilePath(),
            QFileInfo(inst.programmordner() + QStringLiteral("/handbuch/handbuch.pdf")).canonicalFilePath());
  EXPECT_EQ(Inhalt(pfad), Inhalt(QStringLiteral(VELKARO_HANDBUCH)));
  EXPECT_TRUE(rekorder.texte().isEmpty()) << rekorder.texte().join(u'|').toStdString();
}

} // namespace
