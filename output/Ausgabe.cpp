#include "output/Ausgabe.h"
#include "output/Leinwand.h"

#include "core/Ansi.h"
#include "core/Datum.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "core/Texte.h"
#include "core/Textdatei.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <QTime>
#include <algorithm>
#include <cerrno>
#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <memory>
#include <optional>

namespace velkaro {
// The engine's own pieces; its page and text parts reach them through Leinwand.h.
namespace ausgabe {

const QString Druckfehlertext = QStringLiteral("Beim Drucken ist ein Fehler aufgetreten. Aktion abgebrochen.");
const QString Exportfehlertext = QStringLiteral(
    "Beim Schreiben der Exportdatei ist ein Fehler aufgetreten. Aktion abgebrochen.");

// ---- Printer ----
struct Druckausgabe {
  std::unique_ptr<QPrinter> drucker;
  Leinwand lw;
  QString gewaehlt;             // the choice (G.Druckername) the printer was set up for
  QString zielDrucker, zielPdf; // where it prints: an installed printer or a PDF file
  bool ersatz = false;          // no printer: every job its own PDF file in zielPdf (a folder)
  QString fehlt;                // the chosen printer when it is no longer installed
  QString umleitung;
  QString auftrag;     // the name of the next or running job
  Dateirechte rechte = Dateirechte::Besitzer; // who may read its PDF file
  QString spooldatei;  // the running job's file until the queue has it
  QString ersatzdatei; // the running job's PDF file when there is no printer
  std::unique_ptr<Dateiersatz> ersatzschreiber; // what it is written into until the job ends
  bool fehler = false;
};
Druckausgabe& D() {
  static Druckausgabe d;
  d.lw.ziel = Ziel_Drucker;
  return d;
}

void druckfehler(const QString& text = Druckfehlertext) {
  if (D().fehler) return;
  D().fehler = true;
  Meldung(text, Kritisch);
}

// The drawable area of a usual office printer on A4.
QMarginsF pdf_raender(5, 6, 5, 6);

void pdf_einstellen(QPrinter& p) {
  p.setOutputFormat(QPrinter::PdfFormat);
  p.setPageSize(QPageSize(QPageSize::A4));
  p.setPageMargins(pdf_raender, QPageLayout::Millimeter);
}

// Without a printer the jobs go into the workstation's temp folder.
QString ersatzordner() { return G.Tempordner.isEmpty() ? QDir::tempPath() + u'/' : G.Tempordner; }

QString auftragsname() {
  const QString n = D().auftrag.simplified();
  return n.isEmpty() ? QStringLiteral("Velkaro") : n;
}

// "<report>_<date>_<time>.pdf", with a counter when a file of that name exists already,
// so no job ever replaces another's file. The name is claimed by creating the file, so
// two workstations sharing the folder never take the same one.
QString neue_ersatzdatei() {
  QString name;
  for (const QChar c : auftragsname()) name += c.isLetterOrNumber() || c == u'-' ? c : u'_';
  QDate tag = Datum_aus_Text(G.Tagesdatum);
  if (!tag.isValid()) tag = QDate::currentDate();
  return Neue_Datei(ersatzordner() + name, QStringLiteral(".pdf"));
}

// ---- The printer queues (CUPS) ----
struct Ziel_cups {
  QByteArray name, instanz;
  explicit Ziel_cups(const QString& drucker) {
    const qsizetype schraegstrich = drucker.indexOf(u'/');
    name = drucker.left(schraegstrich).toLocal8Bit();
    if (schraegstrich >= 0) instanz = drucker.mid(schraegstrich + 1).toLocal8Bit();
  }
};

// One attribute of a queue as the scheduler reports it; nullopt when there is no such queue.
std::optional<QString> queue_attribut(const QString& drucker, const char* attribut) {
  const Ziel_cups z(drucker);
  cups_dest_t* ziel = cupsGetNamedDest(CUPS_HTTP_DEFAULT, z.name.constData(),
                                       z.instanz.isEmpty() ? nullptr : z.instanz.constData());
  if (!ziel) return std::nullopt;
  const char* wert = cupsGetOption(attribut, ziel->num_options, ziel->options);
  QString text = wert ? QString::fromUtf8(wert) : QString();
  cupsFreeDests(1, ziel);
  return text;
}

// Empty when the queue takes jobs; otherwise the message that says why not.
QString warteschlange_pruefen(const QString& drucker) {
  const std::optional<QString> nimmt = queue_attribut(drucker, "printer-is-accepting-jobs");
  if (!nimmt)
    return QStringLiteral("Der Drucker\n\n") + drucker +
           QStringLiteral("\n\nist nicht mehr eingerichtet. Es wurde nichts gedruckt.");
  if (nimmt->compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0 || *nimmt == u"0")
    return QStringLiteral("Der Drucker\n\n") + drucker +
           QStringLiteral("\n\nnimmt zur Zeit keine Druckaufträge an. Es wurde nichts gedruckt.");
  return {};
}

// Hands the finished job to the queue, with the options Qt's own engine would give it;
// empty when the scheduler took it, otherwise its answer.
QString einreichen(const QPrinter& p, const QString& datei, const QString& titel) {
  const Ziel_cups z(p.printerName());
  cups_option_t* optionen = nullptr;
  int n = 0;
  const QByteArray papier = p.pageLayout().pageSize().key().toLocal8Bit();
  n = cupsAddOption("media", papier.constData(), n, &optionen);
  if (p.pageLayout().orientation() == QPageLayout::Landscape) n = cupsAddOption("landscape", "", n, &optionen);
  const int auftrag = cupsPrintFile2(CUPS_HTTP_DEFAULT, z.name.constData(), QFile::encodeName(datei).constData(),
                                     titel.toUtf8().constData(), n, optionen);
  cupsFreeOptions(n, optionen);
  if (auftrag > 0) return {};
  // A queue removed since it was chosen: said in German, not in the scheduler's
  // words ("No such file or directory").
  const bool fehlt = cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
  const QString antwort = QString::fromUtf8(cupsLastErrorString());
  if (fehlt || !queue_attribut(p.printerName(), "printer-is-accepting-jobs"))
    return QStringLiteral("Der Drucker\n\n") + p.printerName() +
           QStringLiteral("\n\nist nicht mehr eingerichtet. Es wurde nichts gedruckt.");
  return QStringLiteral("Der Drucker\n\n") + p.printerName() + QStringLiteral("\n\nhat den Druckauftrag \"") + titel +
         QStringLiteral("\" nicht angenommen") + (antwort.isEmpty() ? QString() : QStringLiteral(":\n\n") + antwort) +
         QStringLiteral("\n\nEs wurde nichts gedruckt.");
}

// The paper of a report is A4; a printer without A4 gets its own paper, so that the
// report is laid out on what it prints rather than cut off.
void papier_waehlen(QPrinter& p, const QString& drucker) {
  const QPrinterInfo info = QPrinterInfo::printerInfo(drucker);
  const QList<QPageSize> groessen = info.supportedPageSizes();
  const bool a4 = groessen.isEmpty() || std::any_of(groessen.begin(), groessen.end(),
                                                    [](const QPageSize& g) { return g.id() == QPageSize::A4; });
  if (!a4 && info.defaultPageSize().isValid()) p.setPageSize(info.defaultPageSize());
  else p.setPageSize(QPageSize(QPageSize::A4));
}

struct Druckziel {
  QString drucker, pdf, fehlt;
  bool ersatz = false;
};

// The chosen printer (G.Druckername; empty: the system's default) while it is installed;
// otherwise the default printer, any printer, or a PDF file of this workstation.
Druckziel ziel_bestimmen() {
  const auto& d = D();
  if (!d.umleitung.isEmpty()) return {{}, d.umleitung, {}};
  Druckziel z;
  QPrinterInfo info;
  if (!G.Druckername.isEmpty()) {
    info = QPrinterInfo::printerInfo(G.Druckername);
    if (info.isNull()) z.fehlt = G.Druckername;
  }
  if (info.isNull()) info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) {
    const QList<QPrinterInfo> alle = QPrinterInfo::availablePrinters();
    if (!alle.isEmpty()) info = alle.first();
  }
  if (info.isNull()) {
    z.pdf = ersatzordner();
    z.ersatz = true;
  } else {
    z.drucker = info.printerName();
  }
  return z;
}

// The printer of the next job. A new choice takes effect between jobs; with `neu` the
// installed printers are looked at again (a job starts, the device is named), so a
// printer that went away or came back is noticed. A job keeps its printer to its end.
QPrinter& drucker(bool neu = false) {
  auto& d = D();
  if (d.drucker && d.lw.maler.isActive()) return *d.drucker;
  if (d.drucker && !neu && d.gewaehlt == G.Druckername) return *d.drucker;
  const Druckziel z = ziel_bestimmen();
  d.gewaehlt = G.Druckername;
  d.fehlt = z.fehlt;
  if (d.drucker && z.drucker == d.zielDrucker && z.pdf == d.zielPdf) return *d.drucker;
  d.lw.geraet = nullptr;
  d.lw.metrik_.reset();
  d.drucker = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (!z.pdf.isEmpty()) {
    pdf_einstellen(*d.drucker);
    if (!z.ersatz) d.drucker->setOutputFileName(z.pdf);
  } else {
    d.drucker->setPrinterName(z.drucker);
    papier_waehlen(*d.drucker, z.drucker);
  }
  d.zielDrucker = z.drucker;
  d.zielPdf = z.pdf;
  d.ersatz = z.ersatz;
  return *d.drucker;
}

QString geraetename(const QPrinter& p) {
  const auto& d = D();
  if (p.outputFormat() == QPrinter::PdfFormat) {
    if (!d.ersatz) return QStringLiteral("PDF-Datei ") + QDir::toNativeSeparators(p.outputFileName());
    if (!d.ersatzdatei.isEmpty()) return QStringLiteral("PDF-Datei ") + QDir::toNativeSeparators(d.ersatzdatei);
    return QStringLiteral("PDF-Datei im Ordner ") + QDir::toNativeSeparators(d.zielPdf);
  }
  return p.printerName();
}

void drucker_geraet(Leinwand& lw, QPrinter& p) {
  lw.geraet = &p;
  lw.pxProMm = p.resolution() / 25.4;
  lw.logDpi = p.logicalDpiY();
  lw.metrik_.reset();
}

// Where the job is written: its own PDF file without a printer, otherwise a spool file
// that goes to the queue when the job ends. False (after the message) when the queue
// takes no jobs or no file can be made.
bool auftrag_vorbereiten(QPrinter& p) {
  auto& d = D();
  p.setDocName(auftragsname());
  if (d.ersatz) {
    d.ersatzdatei = neue_ersatzdatei();
    if (!d.ersatzdatei.isEmpty()) {
      // The job's own file: it holds what the job prints.
      try {
        d.ersatzschreiber = std::make_unique<Dateiersatz>(d.ersatzdatei, d.rechte);
      } catch (const DateiFehler&) {
        QFile::remove(d.ersatzdatei);
        d.ersatzdatei.clear();
      }
    }
    if (d.ersatzdatei.isEmpty()) {
      druckfehler(QStringLiteral("Im Ordner ") + QDir::toNativeSeparators(ersatzordner()) +
                  QStringLiteral(" kann keine PDF-Datei angelegt werden. Es wurde nichts gedruckt."));
      return false;
    }
    // The printer writes through the scratch file's descriptor: a link planted at either
    // name meanwhile leads nowhere; the file takes its name when the job ends.
    p.setOutputFileName(d.ersatzschreiber->Schreibname());
    return true;
  }
  if (p.outputFormat() != QPrinter::NativeFormat) return true;
  const QString grund = warteschlange_pruefen(p.printerName());
  if (!grund.isEmpty()) {
    druckfehler(grund);
    return false;
  }
  // Not ".pdf": the printer keeps its own engine, paper and margins, and writes the file.
  QTemporaryFile spool(QDir::tempPath() + QStringLiteral("/velkaro-druck-XXXXXX"));
  spool.setAutoRemove(false);
  if (!spool.open()) {
    druckfehler();
    return false;
  }
  d.spooldatei = spool.fileName();
  spool.close();
  p.setOutputFileName(d.spooldatei);
  return true;
}

void auftrag_aufraeumen() {
  auto& d = D();
  if (!d.spooldatei.isEmpty()) QFile::remove(d.spooldatei);
  d.ersatzschreiber.reset();
  if (d.fehler && !d.ersatzdatei.isEmpty()) QFile::remove(d.ersatzdatei);
  d.spooldatei.clear();
  d.ersatzdatei.clear();
  d.auftrag.clear();
  d.rechte = Dateirechte::Besitzer;
}

bool aufnahme_an();
Leinwand* aufnahme_leinwand(QPrinter& p);

Leinwand* drucker_leinwand() {
  auto& d = D();
  if (d.fehler) return nullptr;
  QPrinter& p = drucker();
  if (aufnahme_an()) return aufnahme_leinwand(p);
  if (!d.lw.maler.isActive()) {
    if (!auftrag_vorbereiten(p)) {
      auftrag_aufraeumen();
      return nullptr;
    }
    // Nothing of the job may reach another printer before the user knows.
    if (!d.fehlt.isEmpty())
      Meldung(QStringLiteral("Der gewählte Drucker\n\n") + d.fehlt +
                  QStringLiteral("\n\nexistiert nicht mehr. Der Ausdruck geht daher an ") + geraetename(p) + u'.',
              Ausrufezeichen);
    if (!d.lw.maler.begin(&p)) {
      druckfehler();
      auftrag_aufraeumen();
      return nullptr;
    }
    // A print file holds what the job prints: protocols, lists of persons.
    if (p.outputFormat() == QPrinter::PdfFormat && !d.ersatzschreiber) Rechte_wie_Ordner(p.outputFileName(), d.rechte);
    drucker_geraet(d.lw, p);
    d.lw.stiftPx = p.resolution() / 600.0;
    d.lw.zuruecksetzen();
  }
  return &d.lw;
}

// For text widths only: the printer's metrics without starting a document.
Leinwand* drucker_messen() {
  auto& d = D();
  if (d.lw.maler.isActive()) return &d.lw;
  QPrinter& p = drucker();
  if (d.lw.geraet != &p) drucker_geraet(d.lw, p);
  return &d.lw;
}

// ---- Preview ----
struct Vorschau {
  std::unique_ptr<Gespeicherte_Seite> seite; // the page being recorded
  std::array<std::unique_ptr<Gespeicherte_Seite>, Anzeige_Seitenplaetze + 1> seiten;
  // Print jobs recorded as preview pages (Vorschauaufnahme).
  bool nimmt_auf = false;
  bool voll = false;       // a page past the limit was begun (and the user told)
  int aufgenommen = 0;     // pages stored by the recording
  bool auftrag_neu = true; // the next page begins a print job
  std::unique_ptr<QPicture> druckstueck;
};
Vorschau& V() {
  static Vorschau v;
  return v;
}

// A printed page recorded rather than printed: a picture that has the printer's resolution,
// so fonts and pens are laid out on it as on paper.
class Druckbild : public QPicture {
public:
  explicit Druckbild(const QPrinter& p)
      : dpiX_(p.logicalDpiX()), dpiY_(p.logicalDpiY()), flaeche_(p.pageRect(QPrinter::DevicePixel).size().toSize()) {}

protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
    case PdmDpiX:
    case PdmPhysicalDpiX: return dpiX_;
    case PdmDpiY:
    case PdmPhysicalDpiY: return dpiY_;
    case PdmWidth: return flaeche_.width();
    case PdmHeight: return flaeche_.height();
    case PdmWidthMM: return qRound(flaeche_.width() * 25.4 / dpiX_);
    case PdmHeightMM: return qRound(flaeche_.height() * 25.4 / dpiY_);
    default: return QPicture::metric(m);
    }
  }

private:
  int dpiX_, dpiY_;
  QSize flaeche_;
};

bool aufnahme_an() { return V().nimmt_auf; }

void aufnahme_stueck_beginnen() {
  auto& v = V();
  v.druckstueck = std::make_unique<Druckbild>(*D().drucker);
  D().lw.maler.begin(v.druckstueck.get());
}

void aufnahme_stueck_abschliessen() {
  auto& v = V();
  if (D().lw.maler.isActive()) D().lw.maler.end();
  if (v.druckstueck && v.seite) v.seite->teile.push_back({*v.druckstueck, {}, {}});
  v.druckstueck.reset();
}

// A page begins as on the printer: with the first drawing of a job or after a new page.
// Past the preview's limit nothing begins; the user is told once.
Leinwand* aufnahme_leinwand(QPrinter& p) {
  auto& v = V();
  auto& d = D();
  if (d.lw.maler.isActive()) return &d.lw;
  if (v.aufgenommen >= Anzeige_Seitenplaetze) {
    if (!v.voll) {
      v.voll = true;
      seitengrenze_melden();
    }
    return nullptr;
  }
  // The sheet and the origin of its drawable area where the printer puts them: Qt's print
  // engines place the page in whole points.
  const QPageLayout seite = p.pageLayout();
  const double pxProPunkt = p.resolution() / 72.0;
  v.seite = std::make_unique<Gespeicherte_Seite>();
  v.seite->groesse = (QSizeF(seite.fullRectPoints().size()) * pxProPunkt).toSize();
  v.seite->rand = QPointF(seite.paintRectPoints().topLeft()) * pxProPunkt;
  v.seite->pxProMm = p.resolution() / 25.4;
  aufnahme_stueck_beginnen();
  if (v.auftrag_neu) {
    // Measured on the printer itself, so every width, cut and row height is the printout's.
    drucker_geraet(d.lw, p);
    d.lw.stiftPx = p.resolution() / 600.0;
    d.lw.zuruecksetzen();
    v.auftrag_neu = false;
  }
  return &d.lw;
}

void aufnahme_seite_ablegen() {
  auto& v = V();
  aufnahme_stueck_abschliessen();
  if (!v.seite) return;
  seitenende_melden(Ziel_Anzeige);
  v.seiten[++v.aufgenommen] = std::move(v.seite);
}

void seitengrenze_melden() {
  Meldung(QStringLiteral("Es können maximal ") + QString::number(Anzeige_Seitenplaetze) +
              QStringLiteral(" Seiten angezeigt werden."),
          Information);
}

void drucker_logo(Leinwand& lw, double x, double y, double b, double h) {
  auto& v = V();
  if (!aufnahme_an() || !v.seite) {
    lw.bild(logo_druck, x, y, b, h);
    return;
  }
  if (logo_druck.isNull()) return;
  // One shared picture placed between two recorded pieces.
  const QRectF ziel(lw.px(x), lw.py(y), b * lw.pxProMm, h * lw.pxProMm);
  aufnahme_stueck_abschliessen();
  v.seite->teile.push_back({QPicture(), logo_druck, ziel});
  aufnahme_stueck_beginnen();
}

Leinwand* leinwand(int ziel) { return ziel == Ziel_Drucker ? drucker_leinwand() : nullptr; }

Leinwand* messleinwand(int ziel) { return ziel == Ziel_Drucker ? drucker_messen() : nullptr; }

// The printed logo has no alpha channel: transparency makes PostScript drivers turn the
// whole page into one picture without text.
QImage logo_druck;

QString ohne_Umbruch(QString wert) {
  for (QChar& c : wert)
    if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
  return wert;
}

int Beschriftungszeilen(const Spaltendefinition& sd) {
  return sd(0, Tabellenslot::Titelzeilen) > 0 ? sd(0, Tabellenslot::Titelzeilen) : sd(0, Tabellenslot::Druckzeilen);
}

QString Zellentext(int ziel, const Spaltendefinition& sd, const Zeilenwerte& werte, int c, int l) {
  const int stellen = l <= 3 ? sd(c, Spaltenslot::Stellen + l) : sd(c, Spaltenslot::Fettzeile);
  const QString& wert = werte(c, l);
  if (stellen == 0) return wert;
  if (wert.isEmpty()) {
    if (ziel == Ziel_Drucker && sd.leerer_Betrag_als_Null_drucken)
      return Betrag_formatieren(QStringLiteral("0"), stellen);
    return {};
  }
  return Betrag_formatieren(wert, stellen);
}

// VB rounds halves to the even number.
int runden_gerade(double v) { return int(std::nearbyint(v)); }

} // namespace ausgabe

using namespace ausgabe;

// ===== Export file =====

Exportdatei::~Exportdatei() {
  // A file not closed by its run is no export: its scratch file goes, the old file stays.
  if (datei_.isOpen()) datei_.close();
}

void Exportdatei::fehler() {
  if (!ok_) return;
  ok_ = false;
  Meldung(Exportfehlertext, Kritisch);
}

bool Exportdatei::oeffnen(const QString& pfad) {
  if (datei_.isOpen()) datei_.close();
  ersatz_.reset();
  ok_ = true;
  // The user's own export: written for him alone, and only complete under its name.
  try {
    ersatz_ = std::make_unique<Dateiersatz>(pfad, Dateirechte::Besitzer);
  } catch (const DateiFehler&) {
  }
  if (!ersatz_ || !datei_.open(ersatz_->fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
    ersatz_.reset();
    ok_ = false;
    Meldung(QStringLiteral("Die Exportdatei kann nicht erstellt werden. Aktion abgebrochen."), Kritisch);
    return false;
  }
  return true;
}

void Exportdatei::Zeile_schreiben(const QString& zeile) {
  if (!ok_ || !datei_.isOpen()) {
    if (ok_) fehler();
    return;
  }
  QString z = zeile;
  z.replace(u'\r', u' ').replace(u'\n', u' ');
  QByteArray b = zuAnsi(z);
  b.append("\r\n", 2);
  if (datei_.write(b) != b.size()) fehler();
}

void Exportdatei::Felder_schreiben(const QStringList& felder) { Zeile_schreiben(Exportzeile(felder)); }

bool Exportdatei::schliessen() {
  if (datei_.isOpen()) {
    if (!datei_.flush() || datei_.error() != QFileDevice::NoError) fehler();
    datei_.close();
    if (ok_) {
      try {
        ersatz_->einsetzen();
      } catch (const DateiFehler&) {
        fehler();
      }
    }
    ersatz_.reset();
  }
  return ok_;
}

QString Exportzeile(const QStringList& felder) {
  QString zeile;
  for (int i = 0; i < felder.size(); ++i) {
    if (i > 0) zeile += u'\t';
    zeile += ohne_Umbruch(felder[i]);
  }
  return zeile;
}

// ===== Printer =====

void Druck_in_PDF_umleiten(const QString& pfad) {
  auto& d = D();
  d.umleitung = pfad;
  if (d.lw.maler.isActive()) d.lw.maler.end();
  auftrag_aufraeumen();
  d.lw.geraet = nullptr;
  d.lw.metrik_.reset();
  d.drucker.reset();
  d.fehler = false;
}

void PDF_Raender_setzen(double oben, double unten) {
  pdf_raender.setTop(oben);
  pdf_raender.setBottom(unten);
  auto& d = D();
  if (d.drucker && !d.lw.maler.isActive() && d.drucker->outputFormat() == QPrinter::PdfFormat)
    d.drucker->setPageMargins(pdf_raender, QPageLayout::Millimeter);
}

QString Druckername() {
  const QString name = geraetename(drucker(true));
  // The question names the printer the job really goes to, so the user can still say no.
  if (!D().fehlt.isEmpty())
    return name + QStringLiteral(" (statt des nicht mehr vorhandenen Druckers ") + D().fehlt + u')';
  return name;
}

QStringList Druckerliste() { return QPrinterInfo::availablePrinterNames(); }

QString Druckeranschluss(const QString& drucker) { return queue_attribut(drucker, "device-uri").value_or(QString()); }

void Druckauftrag_benennen(const QString& name, Dateirechte rechte) {
  if (D().lw.maler.isActive()) return;
  D().auftrag = name;
  D().rechte = rechte;
}

void Drucker_einrichten(int ausrichtung) {
  auto& d = D();
  // A new run; a document broken off by a failure is dropped first.
  if (d.fehler && d.lw.maler.isActive()) {
    d.lw.maler.end();
    auftrag_aufraeumen();
  }
  if (!d.lw.maler.isActive()) d.fehler = false;
  QPrinter& p = drucker(true);
  if (ausrichtung == Querformat || ausrichtung == Hochformat) {
    p.setPageOrientation(ausrichtung == Querformat ? QPageLayout::Landscape : QPageLayout::Portrait);
    d.lw.groesse = 12;
    d.lw.stil = 0;
  }
  const QRectF flaeche = p.pageRect(QPrinter::Millimeter);
  G.Drucker_Hoehe = int(std::floor(0.95 * flaeche.height()));
  G.Drucker_Breite = int(std::floor(0.97 * flaeche.width()));
}

bool Neue_Seite() {
  if (aufnahme_an()) {
    // Past the preview's limit the report goes on without pages.
    if (drucker_leinwand()) aufnahme_seite_ablegen();
    return !D().fehler;
  }
  if (!drucker_leinwand()) return false;
  seitenende_melden(Ziel_Drucker);
  if (!D().drucker->newPage()) {
    druckfehler();
    return false;
  }
  return true;
}

bool Druck_beenden() {
  auto& d = D();
  if (aufnahme_an()) {
    if (d.lw.maler.isActive()) aufnahme_seite_ablegen();
    V().auftrag_neu = true;
    auftrag_aufraeumen();
    return !d.fehler;
  }
  if (d.lw.maler.isActive()) {
    const bool vorher_fehler = d.fehler;
    if (!d.fehler) seitenende_melden(Ziel_Drucker);
    if (!d.lw.maler.end()) druckfehler();
    else if (d.drucker && d.drucker->printerState() == QPrinter::Error) druckfehler();
    if (!d.fehler && !d.spooldatei.isEmpty()) {
      const QString antwort = einreichen(*d.drucker, d.spooldatei, auftragsname());
      if (!antwort.isEmpty()) druckfehler(antwort);
    }
    if (!d.fehler && d.ersatzschreiber) {
      try {
        d.ersatzschreiber->einsetzen();
      } catch (const DateiFehler&) {
        druckfehler();
      }
    }
    const QString datei = d.ersatzdatei;
    const QString name = auftragsname();
    auftrag_aufraeumen();
    if (!d.fehler && !vorher_fehler && !datei.isEmpty())
      Meldung(QStringLiteral("Es ist kein Drucker eingerichtet. Der Ausdruck \"") + name +
                  QStringLiteral("\" wurde als PDF-Datei\n\n") + QDir::toNativeSeparators(datei) +
                  QStringLiteral("\n\ngespeichert."),
              Information);
  } else {
    auftrag_aufraeumen();
  }
  return !d.fehler;
}

// ===== Preview =====

void Gespeicherte_Seite::zeichnen(QPainter& maler, QPointF ursprung) const {
  ursprung += rand;
  // A picture replays itself enlarged by the device's resolution over the screen's; its
  // units are the page's device units on every device.
  const QPicture bildschirm;
  const QPaintDevice* geraet = maler.device();
  const double fx = geraet ? double(bildschirm.logicalDpiX()) / geraet->logicalDpiX() : 1;
  const double fy = geraet ? double(bildschirm.logicalDpiY()) / geraet->logicalDpiY() : 1;
  for (const Teil& t : teile) {
    if (!t.logo.isNull()) {
      maler.drawImage(t.ziel.translated(ursprung), t.logo);
    } else if (fx == 1 && fy == 1) {
      maler.drawPicture(ursprung, t.aufzeichnung);
    } else {
      maler.save();
      maler.translate(ursprung);
      maler.scale(fx, fy);
      maler.drawPicture(0, 0, t.aufzeichnung);
      maler.restore();
    }
  }
}

qint64 Gespeicherte_Seite::Umfang() const {
  qint64 n = 0;
  for (const Teil& t : teile) n += t.aufzeichnung.size();
  return n;
}

const Gespeicherte_Seite* Vorschauseite(int seite) {
  if (seite < 1 || seite > Anzeige_Seitenplaetze) return nullptr;
  return V().seiten[seite].get();
}

QSize Vorschauseite_Groesse(int seite) {
  const Gespeicherte_Seite* s = Vorschauseite(seite);
  return s ? s->groesse : QSize();
}

QImage Vorschauseite_als_Bild(int seite, double pxProMm) {
  const Gespeicherte_Seite* s = Vorschauseite(seite);
  if (!s) return {};
  const double faktor = (pxProMm > 0 ? pxProMm : Bildschirm_pxProMm) / s->pxProMm;
  QImage img((QSizeF(s->groesse) * faktor).toSize(), QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  if (faktor != 1) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(faktor, faktor);
  }
  s->zeichnen(p);
  return img;
}

void Vorschauseiten_freigeben() {
  auto& v = V();
  if (v.nimmt_auf) {
    aufnahme_stueck_abschliessen();
    v.seite.reset();
    v.aufgenommen = 0;
    v.voll = false;
  }
  for (auto& s : v.seiten) s.reset();
}

bool Vorschau_zeichnet() { return V().nimmt_auf && D().lw.maler.isActive(); }

bool Vorschau_nimmt_Seiten() { return !V().nimmt_auf || !V().voll; }

bool Vorschau_nimmt_auf() { return V().nimmt_auf; }

Vorschauaufnahme::Vorschauaufnahme() {
  Vorschauseiten_freigeben();
  G.Seitenzaehler = 0;
  auto& v = V();
  v.nimmt_auf = true;
  v.voll = false;
  v.aufgenommen = 0;
  v.auftrag_neu = true;
}

Vorschauaufnahme::~Vorschauaufnahme() {
  auto& v = V();
  // A job broken off without its end: its unfinished page is no page of the preview.
  aufnahme_stueck_abschliessen();
  v.seite.reset();
  v.nimmt_auf = false;
  v.auftrag_neu = true;
  G.Seitenzaehler = v.voll ? Anzeige_Seitenplaetze + 1 : v.aufgenommen;
}

// ===== Steps for any target =====

bool Seite_beenden(int ziel) {
  if (ziel == Ziel_Drucker) return Neue_Seite();
  return true;
}

bool Ausgabe_beenden(int ziel, Exportdatei* datei) {
  if (ziel == Ziel_Drucker) return Druck_beenden();
  if (ziel == Ziel_Export) return datei && datei->schliessen();
  return false;
}

bool Ausgabe_in_Ordnung(int ziel, const Exportdatei* datei) {
  if (ziel == Ziel_Drucker) return !D().fehler;
  if (ziel == Ziel_Export) return datei && datei->in_Ordnung();
  return true;
}

// ===== Watching =====

void Seitenende_beobachten(std::function<void(int)> beobachter) { B().seitenende = std::move(beobachter); }

void Linien_aufzeichnen(bool an) {
  B().aufzeichnen = an;
  B().linien.clear();
}

const std::vector<Gezeichnete_Linie>& Aufgezeichnete_Linien() { return B().linien; }

// ===== Logo of the page heads =====

void Logo_setzen(const QImage& logo) {
  logo_druck = QImage();
  if (logo.isNull()) return;
  logo_druck = QImage(logo.size(), QImage::Format_RGB32);
  logo_druck.fill(Qt::white);
  QPainter maler(&logo_druck);
  maler.drawImage(0, 0, logo);
}

// ===== Direct drawing =====

void Linienbreite(int ziel, int breite) {
  Leinwand* lw = leinwand(ziel);
  if (!lw) return;
  const int b = std::max(1, breite);
  lw->stiftPx = b * drucker().resolution() / 600.0;
}

void Linie(int ziel, double x1, double y1, double x2, double y2, QColor farbe) {
  if (Leinwand* lw = leinwand(ziel)) lw->linie(x1, y1, x2, y2, farbe);
}

void Rahmen(int ziel, double x, double y, double b, double h, QColor farbe) {
  if (Leinwand* lw = leinwand(ziel)) lw->rahmen(x, y, b, h, farbe);
}

void Textfarbe(int ziel, QColor farbe) {
  if (Leinwand* lw = leinwand(ziel)) lw->farbe = farbe;
}

void Schriftgroesse(int ziel, int groesse) {
  if (Leinwand* lw = leinwand(ziel)) lw->groesse = groesse;
}

// ===== Tables =====

void Spaltenkoepfe(int ziel, const Spaltendefinition& sd, const Spaltenueberschriften& titel, int& y, int& bandhoehe,
                   Exportdatei* datei, int export_zeile) {
  const int n = sd(0, Tabellenslot::Spaltenzahl);
  const int zeilen = Beschriftungszeilen(sd);
  if (ziel == Ziel_Export) {
    if (!datei) return;
    QStringList felder;
    for (int c = 1; c <= n; ++c)
      for (int l = 1; l <= zeilen; ++l)
        if (export_zeile == 0 || export_zeile == l) felder << titel(c, l);
    datei->Felder_schreiben(felder);
    return;
  }
  if (ziel != Ziel_Drucker) return;
  bandhoehe = 4 * zeilen + 1;
  Leinwand* lw = leinwand(ziel);
  if (lw) {
    lw->groesse = sd(0, Tabellenslot::Groesse_Drucker);
    Linienbreite(ziel, 3);
    lw->fuellen(sd(0, Tabellenslot::Links), y, sd(0, Tabellenslot::Breite), bandhoehe, QColor(255, 255, 160));
  }
  y += 1;
  for (int c = 1; lw && c <= n; ++c)
    for (int l = 1; l <= zeilen; ++l)
      Text_drucken(titel(c, l), sd(c, Spaltenslot::X_Drucker), y + 4 * (l - 1), sd(0, Tabellenslot::Groesse_Drucker),
                   Textstil::Fett, 0, sd(c, Spaltenslot::Ausrichtung), sd(c, Spaltenslot::Breite_Drucker));
  y += bandhoehe + 1;
}

void Spaltengruppenkopf(int ziel, const Spaltendefinition& sd, const Spaltenueberschriften& titel,
                        const Gruppendefinition& gd, const Gruppentexte& gt, int& y, Exportdatei* datei,
                        int export_zeile) {
  const int g = gd(0, Gruppenkopfslot::Anzahl);
  if (ziel == Ziel_Export) {
    if (!datei) return;
    // Every group spans three columns; its caption stands in the first of them.
    QStringList felder{QString(), QString()};
    for (int k = 1; k <= g; ++k) {
      if (k > 1) felder << QString() << QString();
      felder << gt[k];
    }
    datei->Felder_schreiben(felder);
    int band = 0;
    Spaltenkoepfe(ziel, sd, titel, y, band, datei, export_zeile);
    return;
  }
  if (ziel != Ziel_Drucker) return;
  const int oben = y;
  int b = 0;
  Spaltenkoepfe(ziel, sd, titel, y, b, nullptr, 0);
  const int r = gd(0, Gruppenkopfslot::Titelzeile);
  const int yG = oben + 1 + (r - 1) * b;
  for (int k = 1; k <= g; ++k) {
    Text_drucken(gt[k], gd(k, Gruppenslot::X_Drucker), yG, gd(0, Gruppenkopfslot::Groesse_Drucker), Textstil::Fett, 0,
                 gd(k, Gruppenslot::Ausrichtung), 0);
    Linienbreite(ziel, 3);
    if (gd(0, Gruppenkopfslot::Trennstriche) == -1) {
      const int x = gd(k, Gruppenslot::Strich_Drucker);
      Linie(ziel, x, yG - 1, x, yG - 1 + b);
    }
  }
}

int Zeilenbedarf(int ziel, const Spaltendefinition& sd, int strich, int zeilenhoehe) {
  if (ziel != Ziel_Drucker) return 0;
  const int lh = runden_gerade(Texthoehe(ziel, sd(0, Tabellenslot::Groesse_Drucker)));
  return (zeilenhoehe < 1 ? sd(0, Tabellenslot::Druckzeilen) * lh + 1 : zeilenhoehe) + (strich == 1   ? 1
                                                                                        : strich == 2 ? 2
                                                                                                      : 0);
}

void Zeile_ausgeben(int ziel, const Spaltendefinition& sd, const Zeilenwerte& werte, int& y, int /*band*/, int strich,
                    int zeilenhoehe, Exportdatei* datei) {
  const int n = sd(0, Tabellenslot::Spaltenzahl);
  const int m = sd(0, Tabellenslot::Druckzeilen);
  if (ziel == Ziel_Export) {
    if (!datei) return;
    QStringList felder;
    for (int c = 1; c <= n; ++c)
      for (int l = 1; l <= m; ++l) felder << Zellentext(ziel, sd, werte, c, l);
    datei->Felder_schreiben(felder);
    return;
  }
  if (ziel != Ziel_Drucker) return;
  const int groesse = sd(0, Tabellenslot::Groesse_Drucker);
  const int lh = runden_gerade(Texthoehe(ziel, groesse));
  Leinwand* lw = leinwand(ziel);
  if (lw) lw->farbe = Qt::black;
  for (int c = 1; lw && c <= n; ++c) // no canvas: a failed job, or a preview past its limit
    for (int l = 1; l <= m; ++l) {
      const int stil = sd(c, Spaltenslot::Fettzeile) == l ? 1 : 0;
      const QString text = Zellentext(ziel, sd, werte, c, l);
      Text_drucken(text, sd(c, Spaltenslot::X_Drucker), y + (l - 1) * lh, groesse, stil, 0,
                   sd(c, Spaltenslot::Ausrichtung), sd(c, Spaltenslot::Breite_Drucker));
    }
  y += zeilenhoehe < 1 ? m * lh + 1 : zeilenhoehe;
  const double x0 = sd(0, Tabellenslot::Links), x1 = sd(0, Tabellenslot::Links) + sd(0, Tabellenslot::Breite);
  if (strich == 1) {
    Linienbreite(ziel, 3);
    Linie(ziel, x0, y, x1, y);
    y += 1;
  } else if (strich == 2) {
    Linienbreite(ziel, 3);
    Linie(ziel, x0, y, x1, y);
    Linie(ziel, x0, y + 1, x1, y + 1);
    y += 2;
  }
}

QString Neue_Datei(const QString& stamm_mit_ordner, const QString& endung) {
  QDate tag = Datum_aus_Text(G.Tagesdatum);
  if (!tag.isValid()) tag = QDate::currentDate();
  const QString stamm = stamm_mit_ordner + u'_' + tag.toString(QStringLiteral("yyyyMMdd")) + u'_' +
                        QTime::currentTime().toString(QStringLiteral("HHmmss"));
  QString pfad = stamm + endung;
  for (int n = 2; n < 10000; ++n) {
    // Empty until its job replaces it; never through a link planted at the name.
    const int fd = ::open(QFile::encodeName(pfad).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd >= 0) {
      ::close(fd);
      return pfad;
    }
    if (errno != EEXIST) return {};
    pfad = stamm + u'_' + QString::number(n) + endung;
  }
  return {};
}

} // namespace velkaro
