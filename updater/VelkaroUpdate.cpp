/*
 * Builds the dialog in which the user picks an installation folder, and starts the update run for
 * it. A choice in Drive1 goes through Ordner_waehlen into the tree, and a change of the tree's
 * current folder leads to Dir1_Change, which refills the file list and calls Dateisetzen. That
 * last step decides with Ist_Installation whether the run may be started. Command1_Click then
 * passes the folder on through the shared U, whose Quellordner must be set before the dialog is
 * constructed.
 */
#include "updater/VelkaroUpdate.h"

#include "core/Fehler.h"
#include "core/Meldungen.h"
#include "updater/Grund.h"
#include "updater/Updatelauf.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

namespace velkaro::update {
namespace {
// Draws a lamp of 20 pixels with a margin of 2 on each side. The transparent fill comes first
// because a new QPixmap has undefined content.
QPixmap ampel(const QColor& farbe) {
  QPixmap p(24, 24);
  p.fill(Qt::transparent);
  QPainter m(&p);
  m.setRenderHint(QPainter::Antialiasing);
  m.setBrush(farbe);
  m.setPen(Qt::black);
  m.drawEllipse(2, 2, 20, 20);
  return p;
}
} // namespace

VelkaroUpdate::VelkaroUpdate(const QStringList& orte, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("VelkaroUpdate"));
  setWindowTitle(QString::fromUtf8(Updatetitel));
  resize(624, 345);
  Frame1 = new QGroupBox(QStringLiteral("Auswahl des Installationsverzeichnis"), this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Drive1 = new QComboBox(Frame1);
  Drive1->setObjectName(QStringLiteral("Drive1"));
  Drive1->setToolTip(QStringLiteral("Wählen Sie hier das Laufwerk aus."));
  // The entry's text is used as a path in Drive1_Change, so it must stay the plain root path.
  for (const QStorageInfo& s : QStorageInfo::mountedVolumes())
    if (s.isValid() && s.isReady()) Drive1->addItem(s.rootPath());
  modell_ = new QFileSystemModel(this);
  // The tree shows folders only; the files of the current one appear in File1.
  modell_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  modell_->setRootPath(QStringLiteral("/"));
  Dir1 = new QTreeView(Frame1);
  Dir1->setObjectName(QStringLiteral("Dir1"));
  Dir1->setToolTip(QStringLiteral("Wählen Sie hier das Verzeichnis auf dem aktuellen Laufwerk aus."));
  Dir1->setModel(modell_);
  for (int c = 1; c < modell_->columnCount(); ++c) Dir1->hideColumn(c);
  Dir1->header()->hide();
  File1 = new QListWidget(Frame1);
  File1->setObjectName(QStringLiteral("File1"));
  File1->setToolTip(QStringLiteral("Dieses Feld dient nur zur Ansicht der Dateien. Wählen Sie bitte Ihr "
                                   "Installationsverzeichnis aus."));
  File1->installEventFilter(this);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setToolTip(QStringLiteral("Hier wird Ihnen das gewählte Verzeichnis angezeigt."));
  // Index 0 is the green lamp, index 1 the red one; Dateisetzen shows exactly one of them.
  for (int i = 0; i < 2; ++i) {
    Picture1[i] = new QLabel(this);
    Picture1[i]->setObjectName(QStringLiteral("Picture1_%1").arg(i));
    Picture1[i]->setPixmap(ampel(i == 0 ? QColor(0, 170, 0) : QColor(200, 0, 0)));
  }
  Command1 = new QPushButton(QStringLiteral("Update durchführen"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command1->setToolTip(QStringLiteral("Diese Schaltfläche kann nur dann aktiviert werden, wenn Sie Ihr "
                                      "Fenwa-Verzeichnis korrekt ausgewählt haben."));
  Command2 = new QPushButton(QStringLiteral("Ende"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  Command3 = new QPushButton(QStringLiteral("Historie"), this);
  Command3->setObjectName(QStringLiteral("Command3"));
  Command3->setToolTip(QStringLiteral("Anzeige der Historie zu diesem Update"));

  auto* links = new QVBoxLayout;
  links->addWidget(Drive1);
  links->addWidget(Dir1);
  auto* rahmen = new QHBoxLayout(Frame1);
  rahmen->addLayout(links, 1);
  rahmen->addWidget(File1, 1);
  auto* ampeln = new QHBoxLayout;
  ampeln->addWidget(Picture1[0]);
  ampeln->addWidget(Picture1[1]);
  ampeln->addWidget(Label1, 1);
  auto* knoepfe = new QHBoxLayout;
  knoepfe->addWidget(Command1);
  knoepfe->addWidget(Command3);
  knoepfe->addStretch();
  knoepfe->addWidget(Command2);
  auto* alles = new QVBoxLayout(this);
  alles->addLayout(ampeln);
  alles->addWidget(Frame1, 1);
  alles->addLayout(knoepfe);

  connect(Drive1, &QComboBox::activated, this, [this] { Drive1_Change(); });
  // setModel gives the view a new selection model, so this connection has to come after it.
  connect(Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { Dir1_Change(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [] { QApplication::exit(0); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });

  Ordner_waehlen(Installation_suchen(orte, U.Quellordner));
  Dateisetzen(1);
}

QString VelkaroUpdate::gewaehlt() const {
  const QModelIndex i = Dir1->currentIndex();
  return i.isValid() ? modell_->filePath(i) : QString();
}

// Selects a folder given with or without a final slash: "/opt/x/" becomes "/opt/x", while the root
// "/" is kept by the size check.
void VelkaroUpdate::Ordner_waehlen(const QString& pfad) {
  QString p = pfad;
  if (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
  const QModelIndex i = modell_->index(p);
  Dir1->setCurrentIndex(i);
  Dir1->scrollTo(i);
  // currentChanged is not emitted when the folder is already the current one, so the refresh is
  // called directly.
  Dir1_Change();
}

bool VelkaroUpdate::eventFilter(QObject* objekt, QEvent* ereignis) {
  // Enter in the file list moves on to the next control.
  if (objekt == File1 && ereignis->type() == QEvent::KeyPress) {
    const int taste = static_cast<QKeyEvent*>(ereignis)->key();
    if (taste == Qt::Key_Return || taste == Qt::Key_Enter) {
      focusNextChild();
      // Consumes the key; otherwise QDialog could take Enter as a click on its default button.
      return true;
    }
  }
  return QDialog::eventFilter(objekt, ereignis);
}

void VelkaroUpdate::Drive1_Change() {
  // The drives are listed once at construction, so one may have become unreadable since. The tree
  // then keeps its folder.
  if (!QDir(Drive1->currentText()).isReadable()) {
    Meldung(QStringLiteral("Beim Laufwerkwechsel trat ein Fehler auf"), Kritisch, QString::fromUtf8(Updatetitel));
    return;
  }
  Ordner_waehlen(Drive1->currentText());
  Dateisetzen(2);
}

void VelkaroUpdate::Dir1_Change() {
  File1->clear();
  const QString o = gewaehlt();
  if (!o.isEmpty()) File1->addItems(QDir(o).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
  Dateisetzen(2);
}

// The outcome depends on the selected folder alone, whichever number is passed.
void VelkaroUpdate::Dateisetzen(int) {
  QString o = gewaehlt();
  if (!o.endsWith(u'/')) o += u'/';
  Label1->setText(o);
  // Without a selection o has become "/", so gewaehlt() is asked again to keep the root from being
  // tested in its place.
  const bool da = !gewaehlt().isEmpty() && Ist_Installation(o);
  Picture1[0]->setVisible(da);
  Picture1[1]->setVisible(!da);
  Command1->setEnabled(da);
}

void VelkaroUpdate::Command1_Click() {
  try {
    U.Installationsordner = Label1->text();
    // Fresh values for each click, so that no error count of an earlier run carries over.
    Laufwerte lauf;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out of the block. On an exception this happens before the
    // handler runs, so its message appears with the normal cursor.
    struct Zeiger {
      ~Zeiger() { QGuiApplication::restoreOverrideCursor(); }
    } zeiger;
    Update_durchfuehren(lauf);
  } catch (const Fehler& f) {
    Meldung(f.meldung(), Kritisch, QString::fromUtf8(Updatetitel));
  }
  // The run may have changed the folder even when it failed, so list, lamps and button are
  // determined anew.
  Dir1_Change();
}

void VelkaroUpdate::Command3_Click() {
  if (Meldung(QStringLiteral("Möchten Sie die Historie zu diesem Update anzeigen."), JaNein + Frage,
              QString::fromUtf8(Updatetitel)) != AntwortJa)
    return;
  try {
    // The name is appended without a separator, so Quellordner has to end with "/".
    Externe_Anwendung_starten(U.Quellordner + QStringLiteral("historie.txt"));
  } catch (const std::exception&) {
    Meldung(QStringLiteral("Beim Starten der externen Anwendung ist ein Fehler aufgetreten."), Kritisch,
            QString::fromUtf8(Updatetitel));
  }
}

} // namespace velkaro::update
