/*
 * Lays out a private CUPS scheduler in a temporary folder, starts it, and reads back what its
 * queues printed. The constructor does all the setup. If a step it checks fails, it leaves laeuft_
 * false and a reason in grund_ instead of throwing, so a test asks laeuft() first.
 * Warteschlange_anlegen then makes one folder per queue and registers a device address naming it.
 * The backend script writes each job into that folder, and Auftraege polls the same folder and
 * measures the jobs with command-line tools. Those tools find this scheduler through CUPS_SERVER,
 * which stays changed for the whole process.
 */
#include "Druckserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <cups/cups.h>
#include <unistd.h>

namespace velkaro::test {
namespace {

const QString Treiber = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
const QString Cupsd = QStringLiteral("/usr/sbin/cupsd");

// Empty rights leave the file with those it was created with. With rights given, the result also
// depends on whether they could be set.
bool schreiben(const QString& pfad, const QString& inhalt, QFile::Permissions rechte = {}) {
  QFile f(pfad);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  f.write(inhalt.toUtf8());
  f.close();
  return !rechte || f.setPermissions(rechte);
}

// Returns standard output alone, so error text never mixes with what the callers parse. A program
// that is missing, crashes, exceeds 60 s or exits non-zero sets ok to false, though the text may
// still hold partial output.
QString ausgabe(const QString& programm, const QStringList& argumente, bool* ok = nullptr) {
  QProcess p;
  p.start(programm, argumente);
  const bool fertig = p.waitForFinished(60000);
  if (ok) *ok = fertig && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Readable for every user: a scheduler started by root runs its filters as "lp".
void fuer_alle_lesbar(const QString& pfad, bool beschreibbar = false) {
  // setPermissions replaces the whole set, so the owner's rights are listed again: the result is
  // 0755, or 0777 when beschreibbar is set.
  QFile::setPermissions(pfad, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther |
                                  (beschreibbar ? QFile::WriteGroup | QFile::WriteOther : QFile::Permissions{}));
}

} // namespace

Druckserver::Druckserver() {
  // Checked before anything is created, so a machine without these packages gets a reason and no
  // process is started.
  for (const QString& noetig : {Cupsd, Treiber, QStringLiteral("/usr/lib/cups/filter/pdftops")})
    if (!QFileInfo::exists(noetig)) {
      grund_ = noetig + QStringLiteral(" fehlt (cups, printer-driver-cups-pdf)");
      return;
    }
  if (!ordner_.isValid()) {
    grund_ = QStringLiteral("kein temporärer Ordner");
    return;
  }
  QDir d(ordner_.path());
  for (const char* teil : {"bin/backend", "spool", "cache", "state", "log", "ppd", "queues"})
    d.mkpath(QString::fromLatin1(teil));
  // The system's filters and helpers are linked in, but bin/backend is a real folder of its own:
  // with ServerBin set to bin, the scheduler finds only the test's backend there. The links need
  // bin to exist, which mkpath("bin/backend") has seen to.
  for (const char* teil : {"filter", "daemon", "cgi-bin", "notifier", "monitor", "driver"})
    QFile::link(QStringLiteral("/usr/lib/cups/") + QString::fromLatin1(teil),
                pfad(QStringLiteral("bin/")) + QString::fromLatin1(teil));
  // The backend: URI "velkarotest:<folder>"; each job becomes <n>.ps and <n>.titel there.
  const QString backend = QStringLiteral(
      "#!/bin/sh\n"
      "if [ $# -eq 0 ]; then echo 'direct velkarotest \"Unknown\" \"Velkaro-Testdrucker\"'; exit 0; fi\n"
      "ordner=\"${DEVICE_URI#velkarotest:}\"\n"
      "n=$(ls \"$ordner\" | grep -c '\\.ps$')\n"
      "datei=\"$ordner/$(printf %03d $((n+1)))\"\n"
      "if [ -n \"$6\" ]; then cat \"$6\" > \"$datei.tmp\"; else cat > \"$datei.tmp\"; fi\n"
      "printf '%s' \"$3\" > \"$datei.titel\"\n"
      "mv \"$datei.tmp\" \"$datei.ps\"\n"
      "exit 0\n");
  // CUPS runs a backend without rights for others as root. With 0755 it runs as the unprivileged
  // user instead, which is why the queue folders must be writable for everyone when root starts
  // the scheduler. The script writes the title first and renames .tmp to .ps last, so a visible
  // .ps is complete and has its title. The first job finds no .ps files and becomes 001.ps.
  schreiben(pfad(QStringLiteral("bin/backend/velkarotest")), backend,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                QFile::ReadOther | QFile::ExeOther);
  const QString socket = pfad(QStringLiteral("cups.sock"));
  // The policy's Limit names no authentication, so lpadmin works without a password prompt. The
  // socket is the one address listened on, which keeps the scheduler apart from one the machine
  // already runs.
  schreiben(pfad(QStringLiteral("cupsd.conf")),
            QStringLiteral("Listen %1\nLogLevel info\nWebInterface No\nBrowsing No\nDefaultShared No\n"
                           "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                           "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n")
                .arg(socket));
  schreiben(pfad(QStringLiteral("cups-files.conf")),
            QStringLiteral("ServerRoot %1\nServerBin %1/bin\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                           "StateDir %1/state\nTempDir %1/spool\nAccessLog %1/log/access_log\n"
                           "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\nPrintcap %1/printcap\n"
                           "DataDir /usr/share/cups\nFileDevice No\n")
                .arg(ordner_.path()));
  // QTemporaryDir creates its folder for the owner alone. The empty name in the list opens that
  // top folder too; without it the filters' user could not reach anything below.
  if (geteuid() == 0) {
    for (const char* teil : {"", "bin", "bin/backend", "spool", "cache", "state", "log", "ppd"})
      fuer_alle_lesbar(pfad(QString::fromLatin1(teil)));
    fuer_alle_lesbar(pfad(QStringLiteral("queues")), true);
  }

  cupsd_ = std::make_unique<QProcess>();
  cupsd_->setProcessChannelMode(QProcess::MergedChannels);
  // With -f cupsd stays in the foreground and remains this QProcess's child. Otherwise state()
  // would report an end at once and the destructor would have nothing to terminate.
  cupsd_->start(Cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), pfad(QStringLiteral("cupsd.conf")),
                        QStringLiteral("-s"), pfad(QStringLiteral("cups-files.conf"))});
  if (!cupsd_->waitForStarted(10000)) {
    grund_ = QStringLiteral("cupsd startet nicht: ") + cupsd_->errorString();
    return;
  }
  // The environment variable reaches the tools started as child processes, cupsSetServer the CUPS
  // library inside this one. Both must be set before the loop below, whose lpstat has to ask this
  // scheduler.
  qputenv("CUPS_SERVER", socket.toLocal8Bit());
  cupsSetServer(socket.toLocal8Bit().constData());
  // A started process does not answer yet, so readiness is polled every 100 ms for up to 15 s: the
  // socket must exist and lpstat must confirm. A scheduler that has already exited ends the wait
  // early.
  for (QDeadlineTimer frist(15000); !frist.hasExpired(); QThread::msleep(100)) {
    if (cupsd_->state() != QProcess::Running) break;
    bool ok = false;
    if (QFileInfo::exists(socket) &&
        ausgabe(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &ok).contains(QStringLiteral("is running")) && ok) {
      laeuft_ = true;
      return;
    }
  }
  // Reached when cupsd exited or stayed silent. The reason combines its console output with the
  // last 2000 characters of its log.
  QFile log(pfad(QStringLiteral("log/error_log")));
  log.open(QIODevice::ReadOnly);
  grund_ = QStringLiteral("cupsd läuft nicht: ") + QString::fromUtf8(cupsd_->readAll()) +
           QString::fromUtf8(log.readAll()).right(2000);
}

Druckserver::~Druckserver() {
  // Asks politely first and kills after 10 s. The process must be gone before the members are
  // destroyed, because ordner_ then deletes the folder it works in.
  if (cupsd_ && cupsd_->state() != QProcess::NotRunning) {
    cupsd_->terminate();
    if (!cupsd_->waitForFinished(10000)) cupsd_->kill();
    cupsd_->waitForFinished(5000);
  }
  // Nowhere: no printer for the rest of the test program.
  const QByteArray nirgends = pfad(QStringLiteral("kein.sock")).toLocal8Bit();
  qputenv("CUPS_SERVER", nirgends);
  cupsSetServer(nirgends.constData());
}

// Writes a copy of the driver's description in which Letter is the one paper left, and sets ppd to
// its path. If the driver cannot be read, ppd keeps its old value.
bool Druckserver::ppd_nur_letter(QString& ppd) {
  QFile f(Treiber);
  if (!f.open(QIODevice::ReadOnly)) return false;
  QString text = QString::fromLatin1(f.readAll());
  // The value of this entry can span several lines, so it is cut from the whole text before
  // splitting; the loop below sees single lines only.
  text.remove(QRegularExpression(QStringLiteral("\\*CustomPageSize True: \"[^\"]*\"\\r?\\n")));
  QStringList zeilen;
  const QRegularExpression papierzeile(QStringLiteral("^\\*(PageSize|PageRegion|ImageableArea|PaperDimension) ([^/:]+)"));
  for (QString z : text.split(u'\n')) {
    if (z.startsWith(QStringLiteral("*ParamCustomPageSize")) || z.contains(QStringLiteral("AnySetup *CustomPageSize")))
      continue;
    const auto m = papierzeile.match(z);
    // "*PageSize A4/A4: ..." captures "A4" and is dropped, "*PageSize Letter/..." stays. Lines
    // such as "*DefaultPageSize: A4" do not match this pattern and are turned into
    // "*DefaultPageSize: Letter" below.
    if (m.hasMatch() && m.captured(2) != u"Letter") continue;
    z.replace(QRegularExpression(QStringLiteral("^(\\*Default(PageSize|PageRegion|ImageableArea|PaperDimension)): .*")),
              QStringLiteral("\\1: Letter"));
    zeilen << z;
  }
  ppd = pfad(QStringLiteral("ppd/nur-letter.ppd"));
  return schreiben(ppd, zeilen.join(u'\n'));
}

bool Druckserver::Befehl(const QString& programm, const QStringList& argumente) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(programm, argumente);
  const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  // Both channels are merged, so the tool's error message ends up in the reason. A success leaves
  // an earlier reason standing.
  if (!ok) grund_ = programm + u' ' + argumente.join(u' ') + QStringLiteral(": ") + QString::fromUtf8(p.readAll());
  return ok;
}

// For a queue "Q" this gives "velkarotest:<folder>/queues/Q". The backend strips the scheme and
// uses the rest as its target folder.
QString Druckserver::geraet(const QString& name) const {
  return QStringLiteral("velkarotest:") + pfad(QStringLiteral("queues/") + name);
}

bool Druckserver::Warteschlange_anlegen(const QString& name, Papier papier) {
  const QString ziel = pfad(QStringLiteral("queues/") + name);
  // The folder has to exist before the first job, since the backend does not create it.
  QDir().mkpath(ziel);
  if (geteuid() == 0) fuer_alle_lesbar(ziel, true);
  QString ppd = Treiber;
  if (papier == Papier::Nur_Letter && !ppd_nur_letter(ppd)) return false;
  // -E comes after -p, where it enables the queue and lets it accept jobs; ahead of it, it would
  // ask for encryption instead.
  return Befehl(QStringLiteral("lpadmin"),
                {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), geraet(name),
                 QStringLiteral("-P"), ppd, QStringLiteral("-L"), QStringLiteral("Raum 12")});
}

std::vector<Gedruckter_Auftrag> Druckserver::Auftraege(const QString& name, int anzahl) {
  const QDir ziel(pfad(QStringLiteral("queues/") + name));
  for (QDeadlineTimer frist(30000); !frist.hasExpired(); QThread::msleep(100)) {
    bool ok = false;
    const bool leer = ausgabe(QStringLiteral("lpstat"), {QStringLiteral("-o"), name}, &ok).trimmed().isEmpty();
    // An empty job list alone could mean that nothing has been submitted yet, and enough files
    // alone that another job is still under way, so both are required. With anzahl 0 only the
    // empty list counts. After 30 s whatever is there gets read.
    if (ok && leer && ziel.entryList({QStringLiteral("*.ps")}).size() >= anzahl) break;
  }
  std::vector<Gedruckter_Auftrag> auftraege;
  // The three-digit numbers make the order by name the order of arrival, up to 999 jobs.
  for (const QString& ps : ziel.entryList({QStringLiteral("*.ps")}, QDir::Files, QDir::Name)) {
    Gedruckter_Auftrag a;
    const QString stamm = ziel.filePath(QFileInfo(ps).completeBaseName());
    QFile titel(stamm + QStringLiteral(".titel"));
    if (titel.open(QIODevice::ReadOnly)) a.titel = QString::fromUtf8(titel.readAll());
    const QString pdf = stamm + QStringLiteral(".pdf");
    // If the conversion fails, pdfinfo yields nothing to match, and the job is still returned,
    // with 0 pages, no paper and no words.
    ausgabe(QStringLiteral("ps2pdf"), {ziel.filePath(ps), pdf});
    const QString info = ausgabe(QStringLiteral("pdfinfo"), {pdf});
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts(.*)")).match(info);
    if (m.hasMatch()) {
      // "Page size:      595 x 842 pts (A4)" becomes "595 x 842 pts (A4)", with width 595 and
      // height 842.
      a.papier = m.captured(0).mid(QStringLiteral("Page size:").size()).trimmed();
      a.breite_pt = m.captured(1).toDouble();
      a.hoehe_pt = m.captured(2).toDouble();
    }
    a.seiten = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    const QString boxen = ausgabe(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const QRegularExpression wort(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\""));
    for (auto it = wort.globalMatch(boxen); it.hasNext();) {
      const auto w = it.next();
      a.woerter.push_back(
          {w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble(), w.captured(4).toDouble()});
    }
    auftraege.push_back(a);
  }
  return auftraege;
}

} // namespace velkaro::test
