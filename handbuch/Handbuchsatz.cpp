// Sets the manual from its Markdown chapters into one PDF file:
//   velkaro-handbuch QUELLORDNER BILDORDNER ZIEL.pdf
// The chapters are the *.md files of QUELLORDNER in the order of their names; a picture
// "![Text](bild/NAME.png)" is taken from BILDORDNER/NAME.png.
#include <algorithm>
#include <map>
#include <set>
#include <vector>
#include <QAbstractTextDocumentLayout>
#include <QCollator>
#include <QLocale>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>
#include <QTextLayout>
#include <QTextDocument>
#include <QTextStream>

namespace {

// Widest picture on the page, in the document's pixels (96 to the inch): the text
// width of A4 with 2 cm margins, a little less.
constexpr double Bildbreite = 600.0;
// A4 in the document's pixels and its margin of 2 cm.
constexpr double Seitenbreite = 210.0 / 25.4 * 96.0;
constexpr double Seitenhoehe = 297.0 / 25.4 * 96.0;
constexpr double Rand = 20.0 / 25.4 * 96.0;

// Where the contents and the index go; the markers are replaced once the pages are known.
const QString Inhaltsmarke = QStringLiteral("@@INHALT@@");
const QString Registermarke = QStringLiteral("@@REGISTER@@");
const QString Registertitel = QStringLiteral("Stichwortverzeichnis");

QString lesen(const QString& pfad) {
  QFile f(pfad);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

QTextBlock Block_mit_Text(const QTextDocument& doc, const QString& text) {
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    if (b.text() == text) return b;
  return {};
}

// The page (from 1) on which the character at position stands.
int Seite(const QTextDocument& doc, int position) {
  const QTextBlock b = doc.findBlock(position);
  double y = doc.documentLayout()->blockBoundingRect(b).top();
  if (const QTextLayout* l = b.layout(); l && l->lineCount() > 0) {
    const QTextLine zeile = l->lineForTextPosition(position - b.position());
    if (zeile.isValid()) y += zeile.y();
  }
  return int(y / Seitenhoehe) + 1;
}

// Lines "Text<TAB>Seite" with the number at the right edge, in place of the marker block.
// Returns the positions of the numbers, to be filled in when the pages are known.
std::vector<QTextCursor> Verzeichnis_einsetzen(QTextDocument& doc, const QString& marke,
                                               const std::vector<std::pair<QString, int>>& zeilen, bool eingerueckt) {
  std::vector<QTextCursor> nummern;
  QTextBlock b = Block_mit_Text(doc, marke);
  if (!b.isValid()) return nummern;
  QTextCursor c(b);
  c.select(QTextCursor::BlockUnderCursor);
  c.removeSelectedText();
  for (const auto& [text, ebene] : zeilen) {
    QTextBlockFormat f;
    f.setIndent(eingerueckt ? ebene : 0);
    // The tab stop counts from the indented edge: the numbers stand in one column.
    f.setTabPositions({QTextOption::Tab(Seitenbreite - 2 * Rand - 4 - f.indent() * doc.indentWidth(),
                                        QTextOption::RightTab)});
    f.setTopMargin(ebene == 0 && eingerueckt ? 6 : 0);
    c.insertBlock(f);
    QTextCharFormat schrift;
    schrift.setFontWeight(ebene == 0 && eingerueckt ? QFont::Bold : QFont::Normal);
    c.insertText(text + u'\t', schrift);
    QTextCursor nummer = c;
    c.insertText(QStringLiteral("000"), QTextCharFormat());
    nummer.setPosition(c.position() - 3);
    nummer.setPosition(c.position(), QTextCursor::KeepAnchor);
    // The next line is inserted at its end: it must not grow into it.
    nummer.setKeepPositionOnInsert(true);
    nummern.push_back(nummer);
  }
  return nummern;
}

// A word of the program as the chapters write it: menu paths, captions, titles and
// choices in bold, messages in italics within German quotes.
struct Stichwort {
  QString text;
  int position;
};

std::vector<Stichwort> Stichwoerter(const QTextDocument& doc, int von, int bis) {
  std::vector<Stichwort> woerter;
  for (QTextBlock b = doc.findBlock(von); b.isValid() && b.position() < bis; b = b.next()) {
    // Titles are bold by their kind, and so are the header cells of the tables.
    if (b.blockFormat().headingLevel() > 0 || QTextCursor(b).currentTable()) continue;
    QString wort;
    int anfang = 0;
    bool meldung = false;
    const auto abschliessen = [&] {
      wort = wort.simplified();
      if (meldung && wort.startsWith(u'„')) {
        wort.remove(u'„').remove(u'“').remove(u'"');
        if (wort.size() > 70) wort = wort.left(wort.lastIndexOf(u' ', 68)) + QStringLiteral(" …");
        wort = u'„' + wort + u'“';
      }
      // A button of arrows alone ("<", ">|") is no word to look up.
      const bool mit_Buchstaben = std::any_of(wort.begin(), wort.end(), [](QChar z) { return z.isLetter(); });
      if (mit_Buchstaben && (!meldung || wort.startsWith(u'„'))) woerter.push_back({wort, anfang});
      wort.clear();
    };
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const QTextCharFormat cf = f.charFormat();
      const bool fett = cf.fontWeight() >= QFont::Bold;
      const bool kursiv = cf.fontItalic() && !fett;
      if ((fett || kursiv) && (wort.isEmpty() || meldung == kursiv)) {
        if (wort.isEmpty()) anfang = f.position();
        meldung = kursiv;
        wort += f.text();
      } else {
        abschliessen();
        if (fett || kursiv) {
          anfang = f.position();
          meldung = kursiv;
          wort = f.text();
        }
      }
    }
    abschliessen();
  }
  return woerter;
}

void Seiten_einsetzen(std::vector<QTextCursor>& nummern, const std::vector<QString>& seiten) {
  for (size_t i = 0; i < nummern.size() && i < seiten.size(); ++i) nummern[i].insertText(seiten[i]);
}

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTextStream err(stderr);
  const QStringList args = app.arguments().mid(1);
  if (args.size() != 3) {
    err << "Aufruf: velkaro-handbuch QUELLORDNER BILDORDNER ZIEL.pdf\n";
    return 2;
  }
  const QDir quelle(args[0]);
  const QDir bilder(args[1]);
  const QStringList kapitel = quelle.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
  if (kapitel.isEmpty()) {
    err << "In " << args[0] << " liegt kein Kapitel (*.md).\n";
    return 1;
  }
  QString text;
  for (const QString& k : kapitel) {
    const QString t = lesen(quelle.filePath(k));
    if (t.isEmpty()) {
      err << "Das Kapitel " << k << " ist leer oder nicht lesbar.\n";
      return 1;
    }
    text += t + QStringLiteral("\n\n");
  }

  QTextDocument doc;
  QFont schrift(QStringLiteral("Liberation Sans"));
  schrift.setPointSizeF(10.5);
  doc.setDefaultFont(schrift);
  doc.setDefaultStyleSheet(QStringLiteral("h1 { color: #1f3d7a; } h2 { color: #1f3d7a; }"));

  doc.setMarkdown(QStringLiteral("# Velkaro\n\n**Handbuch für das Kursbüro**\n\nVersion %1\n\n# Inhalt\n\n%2\n\n")
                      .arg(QStringLiteral(VELKARO_VERSION), Inhaltsmarke) +
                  text + QStringLiteral("# %1\n\n%2\n").arg(Registertitel, Registermarke));

  // After the text: setting it clears the document's resources.
  // Every picture named in the text must be there: a manual with holes is no manual.
  static const QRegularExpression bildverweis(QStringLiteral("\\]\\((bild/([^)]+\\.png))\\)"));
  for (auto it = bildverweis.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    QImage bild(bilder.filePath(m.captured(2)));
    if (bild.isNull()) {
      err << "Das Bild " << bilder.filePath(m.captured(2)) << " fehlt.\n";
      return 1;
    }
    // Windows are drawn without alpha, on white, like paper.
    QImage weiss(bild.size(), QImage::Format_RGB32);
    weiss.fill(Qt::white);
    {
      QPainter p(&weiss);
      p.drawImage(0, 0, bild);
    }
    doc.addResource(QTextDocument::ImageResource, QUrl(m.captured(1)), weiss);
  }

  // Pictures no wider than the page; every chapter (and the contents) on a new page.
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    if (b.blockFormat().headingLevel() == 1 && b != doc.begin()) {
      QTextBlockFormat kf = b.blockFormat();
      kf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
      QTextCursor(b).setBlockFormat(kf);
    }
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!f.charFormat().isImageFormat()) continue;
      QTextImageFormat bf = f.charFormat().toImageFormat();
      const QImage bild = doc.resource(QTextDocument::ImageResource, QUrl(bf.name())).value<QImage>();
      if (bild.isNull()) continue;
      const double breite = std::min<double>(bild.width(), Bildbreite);
      bf.setWidth(breite);
      bf.setHeight(breite * bild.height() / bild.width());
      QTextCursor c(&doc);
      c.setPosition(f.position());
      c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
      c.setCharFormat(bf);
    }
  }

  // The pages: A4 with 2 cm margins, laid out here so that the contents and the index
  // can name the pages the printout has.
  doc.setPageSize(QSizeF(Seitenbreite, Seitenhoehe));
  QTextFrameFormat rahmen = doc.rootFrame()->frameFormat();
  rahmen.setMargin(Rand);
  doc.rootFrame()->setFrameFormat(rahmen);

  // The contents: every chapter and section after it, with a placeholder for its page.
  std::vector<std::pair<QString, int>> titel;
  std::vector<QTextCursor> titelbloecke; // cursors: they follow the edits before them
  for (QTextBlock b = Block_mit_Text(doc, Inhaltsmarke); b.isValid(); b = b.next())
    if (const int ebene = b.blockFormat().headingLevel(); ebene == 1 || ebene == 2) {
      titel.push_back({b.text(), ebene - 1});
      titelbloecke.emplace_back(b);
    }
  std::vector<QTextCursor> inhaltsseiten = Verzeichnis_einsetzen(doc, Inhaltsmarke, titel, true);

  // The index: every word of the program the chapters name, with the pages it stands on.
  const QTextBlock register_block = Block_mit_Text(doc, Registermarke);
  const int kapitel_anfang = titelbloecke.empty() ? 0 : titelbloecke.front().block().position();
  std::map<QString, std::set<int>> register_seiten;
  for (const Stichwort& w : Stichwoerter(doc, kapitel_anfang, register_block.position()))
    register_seiten[w.text].insert(Seite(doc, w.position));
  std::vector<std::pair<QString, int>> register_zeilen;
  std::vector<QString> register_nummern;
  for (const auto& [wort, seiten] : register_seiten) {
    register_zeilen.push_back({wort, 0});
    QStringList liste;
    for (int seite : seiten) liste << QString::number(seite);
    register_nummern.push_back(liste.join(QStringLiteral(", ")));
  }
  QCollator deutsch(QLocale(QLocale::German, QLocale::Germany));
  deutsch.setCaseSensitivity(Qt::CaseInsensitive);
  std::vector<size_t> reihe(register_zeilen.size());
  for (size_t i = 0; i < reihe.size(); ++i) reihe[i] = i;
  // Messages sort by their words, not by the opening quote.
  const auto schluessel = [](const QString& t) { return QString(t).remove(u'„'); };
  std::stable_sort(reihe.begin(), reihe.end(), [&](size_t a, size_t b) {
    return deutsch.compare(schluessel(register_zeilen[a].first), schluessel(register_zeilen[b].first)) < 0;
  });
  std::vector<std::pair<QString, int>> register_sortiert;
  std::vector<QString> nummern_sortiert;
  for (size_t i : reihe) {
    register_sortiert.push_back(register_zeilen[i]);
    nummern_sortiert.push_back(register_nummern[i]);
  }
  std::vector<QTextCursor> registerseiten = Verzeichnis_einsetzen(doc, Registermarke, register_sortiert, false);
  Seiten_einsetzen(registerseiten, nummern_sortiert);

  // Now the pages of the titles: the contents' lines keep their number of lines.
  std::vector<QString> titelseiten;
  for (const QTextCursor& c : titelbloecke) titelseiten.push_back(QString::number(Seite(doc, c.block().position())));
  for (QTextCursor& c : inhaltsseiten) c.removeSelectedText();
  Seiten_einsetzen(inhaltsseiten, titelseiten);

  QPdfWriter pdf(args[2]);
  pdf.setTitle(QStringLiteral("Velkaro – Handbuch"));
  pdf.setCreator(QStringLiteral("Velkaro"));
  pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  pdf.setResolution(300);
  {
    QPainter p(&pdf);
    const double mass = pdf.width() / Seitenbreite;
    QFont fuss = schrift;
    fuss.setPixelSize(13);
    const int seiten = doc.pageCount();
    for (int i = 0; i < seiten; ++i) {
      if (i > 0) pdf.newPage();
      p.save();
      p.scale(mass, mass);
      p.translate(0, -i * Seitenhoehe);
      QAbstractTextDocumentLayout::PaintContext inhalt;
      inhalt.clip = QRectF(0, i * Seitenhoehe, Seitenbreite, Seitenhoehe);
      p.setClipRect(inhalt.clip);
      doc.documentLayout()->draw(&p, inhalt);
      p.restore();
      // The page number below the text, from the contents on (the title page has none).
      if (i == 0) continue;
      p.save();
      p.scale(mass, mass);
      p.setFont(fuss);
      p.drawText(QRectF(0, Seitenhoehe - Rand + 12, Seitenbreite, 24), Qt::AlignHCenter | Qt::AlignTop,
                 QString::number(i + 1));
      p.restore();
    }
  }
  if (!QFileInfo(args[2]).isFile() || QFileInfo(args[2]).size() == 0) {
    err << "Das Handbuch " << args[2] << " konnte nicht geschrieben werden.\n";
    return 1;
  }
  return 0;
}
