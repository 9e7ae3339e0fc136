// Sets the manual from its Markdown chapters into one PDF file:
//   velkaro-handbuch QUELLORDNER BILDORDNER ZIEL.pdf
// The chapters are the *.md files of QUELLORDNER in the order of their names; a picture
// "![Text](bild/NAME.png)" is taken from BILDORDNER/NAME.png.
#include <algorithm>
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
#include <QTextDocument>
#include <QTextStream>

namespace {

// Widest picture on the page, in the document's pixels (96 to the inch): the text
// width of A4 with 2 cm margins, a little less.
constexpr double Bildbreite = 600.0;

QString lesen(const QString& pfad) {
  QFile f(pfad);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

// The chapter and section titles, as the table of contents at the front.
QString Inhalt(const QString& text) {
  static const QRegularExpression titel(QStringLiteral("^(#{1,2}) (.+)$"), QRegularExpression::MultilineOption);
  QString inhalt = QStringLiteral("# Inhalt\n\n");
  int kapitel = 0;
  for (auto it = titel.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(1).size() == 1) inhalt += QStringLiteral("%1. **%2**\n").arg(++kapitel).arg(m.captured(2));
    else inhalt += QStringLiteral("    - %1\n").arg(m.captured(2));
  }
  return inhalt + u'\n';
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

  doc.setMarkdown(
      QStringLiteral("# Velkaro\n\n**Handbuch für das Kursbüro**\n\nVersion %1\n\n").arg(QStringLiteral(VELKARO_VERSION)) +
      Inhalt(text) + text);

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

  QPdfWriter pdf(args[2]);
  pdf.setTitle(QStringLiteral("Velkaro – Handbuch"));
  pdf.setCreator(QStringLiteral("Velkaro"));
  pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  pdf.setResolution(300);
  doc.print(&pdf);
  if (!QFileInfo(args[2]).isFile() || QFileInfo(args[2]).size() == 0) {
    err << "Das Handbuch " << args[2] << " konnte nicht geschrieben werden.\n";
    return 1;
  }
  return 0;
}
