#include "integrity/Datenintegritaet.h"

#include "core/Fehlerfalle.h"
#include "core/Formhilfen.h"
#include "core/Global.h"
#include "core/Meldungen.h"
#include "integrity/Integritaetstests.h"
#include "output/Ausgabe.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTreeWidget>

namespace velkaro {
namespace {

constexpr int Seite = 32;
constexpr const char* Bildnummer = "Bildnummer";

struct Testzeile {
  const char* text;
  int bild;
};
// Every row text begins with two blanks; the row's position selects its test.
constexpr Testzeile Testzeilen[Testanzahl] = {
    {"  Dozenten-Test", 1},   {"  Teilnehmer-Test", 2}, {"  Kurs-Test", 3},    {"  Kursgruppenstruktur-Test", 4},
    {"  Teilnahmen-Test", 3}, {"  Buchungs-Test", 5},   {"  Vorlagen-Test", 6}};

QRect Twips(int links, int oben, int breite, int hoehe) {
  return QRect(Pixel(links), Pixel(oben), Pixel(breite), Pixel(hoehe));
}

void person(QPainter& p, qreal x, qreal y, qreal s, const QColor& farbe) {
  p.setPen(QPen(farbe.darker(150), 1));
  p.setBrush(farbe);
  p.drawEllipse(QPointF(x, y - 6 * s), 5 * s, 5 * s);
  QPainterPath koerper;
  koerper.moveTo(x - 9 * s, y + 11 * s);
  koerper.quadTo(x - 9 * s, y + 1 * s, x, y + 1 * s);
  koerper.quadTo(x + 9 * s, y + 1 * s, x + 9 * s, y + 11 * s);
  koerper.closeSubpath();
  p.drawPath(koerper);
}

QPixmap Bild(const std::function<void(QPainter&)>& zeichnen) {
  QPixmap bild(Seite, Seite);
  bild.fill(Qt::transparent);
  QPainter p(&bild);
  p.setRenderHint(QPainter::Antialiasing);
  zeichnen(p);
  return bild;
}

void Zeichen(QPainter& p, const QString& t, const QColor& farbe) {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setBold(true);
  f.setPixelSize(24);
  p.setFont(f);
  p.setPen(farbe);
  p.drawText(QRectF(0, 0, Seite, Seite), Qt::AlignCenter, t);
}

} // namespace

QPixmap Testbild(int nummer) {
  return Bild([nummer](QPainter& p) {
    switch (nummer) {
    case 1: person(p, 16, 16, 1.0, QColor(60, 110, 190)); break;
    case 2:
      person(p, 10, 17, 0.75, QColor(60, 110, 190));
      person(p, 22, 17, 0.75, QColor(40, 140, 80));
      person(p, 16, 20, 0.8, QColor(190, 130, 40));
      break;
    case 3: {
      QRadialGradient kugel(QPointF(12, 12), 16);
      kugel.setColorAt(0, QColor(255, 160, 150));
      kugel.setColorAt(1, QColor(170, 20, 20));
      p.setPen(Qt::NoPen);
      p.setBrush(kugel);
      p.drawEllipse(QPointF(16, 16), 12, 12);
      break;
    }
    case 4:
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(QColor(60, 110, 190), 1.5));
      for (int winkel : {0, 60, 120}) {
        p.save();
        p.translate(16, 16);
        p.rotate(winkel);
        p.drawEllipse(QPointF(0, 0), 13, 5);
        p.restore();
      }
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(190, 60, 50));
      p.drawEllipse(QPointF(16, 16), 3, 3);
      break;
    case 5:
      p.setPen(QPen(Qt::darkGray, 1));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(6, 4, 17, 24));
      for (int i = 0; i < 4; ++i) p.drawLine(QPointF(9, 10 + 4 * i), QPointF(20, 10 + 4 * i));
      p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(27, 6), QPointF(16, 24));
      break;
    case 6:
      p.setPen(QPen(QColor(30, 70, 150), 1));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(6, 3, 20, 26));
      p.setBrush(QColor(40, 90, 180));
      p.drawRect(QRectF(6, 3, 20, 7));
      p.setPen(QPen(QColor(30, 70, 150), 1));
      for (int i = 0; i < 4; ++i) p.drawLine(QPointF(9, 14 + 3.5 * i), QPointF(23, 14 + 3.5 * i));
      break;
    default: break;
    }
  });
}

QPixmap Statusbild(int nummer) {
  return Bild([nummer](QPainter& p) {
    switch (nummer) {
    case 1: Zeichen(p, QStringLiteral("?"), QColor(30, 80, 200)); break;
    case 2:
      p.setPen(QPen(QColor(30, 150, 60), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF({QPointF(6, 17), QPointF(13, 25), QPointF(26, 7)}));
      break;
    case 3:
      p.setPen(QPen(QColor(210, 30, 30), 5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(8, 8), QPointF(24, 24));
      p.drawLine(QPointF(24, 8), QPointF(8, 24));
      break;
    case 4: Zeichen(p, QStringLiteral("!"), QColor(210, 30, 30)); break;
    case 5: {
      // A no-entry sign: the test did not get through.
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(90, 90, 90));
      p.drawEllipse(QPointF(16, 16), 13, 13);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(8, 13.5, 16, 5));
      break;
    }
    default: break;
    }
  });
}

Datenintegritaet::Datenintegritaet(QWidget* eltern) : QDialog(eltern) {
  setObjectName(QStringLiteral("Datenintegritaet"));
  setWindowTitle(QStringLiteral("Datenintegrität"));
  Form_Load();
}

bool Datenintegritaet::aktivieren() {
  if (Datenintegritaet_erlaubt(G.Berechtigungen[0])) return true;
  Meldung(QStringLiteral("Sie haben keine Berechtigung für den Datenintegritätstest."), Kritisch);
  return false;
}

void Datenintegritaet::Form_Load() {
  Frame1 = new QGroupBox(QStringLiteral("Datenbankprüfung"), this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setGeometry(Twips(240, 120, 3975, 5415));
  ListView1 = new QTreeWidget(Frame1);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setGeometry(Twips(240, 360, 3495, 4815));
  for (int i = 0; i < int(Picture2.size()); ++i) {
    Picture2[i] = new QLabel(Frame1);
    Picture2[i]->setObjectName(QStringLiteral("Picture2(%1)").arg(i));
    Picture2[i]->setGeometry(Twips(3120, 360 + 480 * i, 495, 495));
    Picture2[i]->setAlignment(Qt::AlignCenter);
  }
  Frame2 = new QGroupBox(QStringLiteral("Fehlerausweisung"), this);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  Frame2->setGeometry(Twips(4440, 120, 7215, 5415));
  RichTextBox1 = new QPlainTextEdit(Frame2);
  RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
  RichTextBox1->setGeometry(Twips(240, 360, 6735, 4815));
  RichTextBox1->setReadOnly(true);
  RichTextBox1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  RichTextBox1->setLineWrapMode(QPlainTextEdit::NoWrap);
  RichTextBox1->setTabStopDistance(RichTextBox1->fontMetrics().horizontalAdvance(QString(12, u'x')));

  Command3 = Befehlsknopf(this, QStringLiteral("Command3"), QStringLiteral("&Drucken"), Bild_Drucken,
                          QStringLiteral("Picture3"));
  Command3->setGeometry(Twips(240, 5760, 1575, 420));
  Command2 = new QPushButton(QStringLiteral("&Test starten"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  Command2->setAutoDefault(false);
  Command2->setGeometry(Twips(8400, 5760, 1575, 420));
  Command1 = Befehlsknopf(this, QStringLiteral("Command1"), QStringLiteral("&Abbrechen"), Bild_Abbrechen,
                          QStringLiteral("Picture1"));
  Command1->setGeometry(Twips(10080, 5760, 1575, 420));
  connect(Command1, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Command1_Click(); }); });
  connect(Command2, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Command2_Click(); }); });
  connect(Command3, &QPushButton::clicked, this, [this] { Fehler_melden([this] { Command3_Click(); }); });
  connect(ListView1, &QTreeWidget::itemClicked, this, [this] { Fehler_melden([this] { ListView1_Click(); }); });

  Form_initialisieren(this, 12000, 6820);
  Schliessen_entfernen(this);
  // Nothing can be printed before a run.
  Command3->setEnabled(false);
  Testliste_einrichten();
  RichTextBox1->clear();
  Testliste_fuellen();
  // The longest test name in full before the status boxes: the list widens, the rest gives way.
  const int frei = Picture2[0]->x() - ListView1->x() - ListView1->frameWidth();
  const int breiter = std::max(0, static_cast<QAbstractItemView*>(ListView1)->sizeHintForColumn(0) - frei);
  if (breiter > 0) {
    Platz_schaffen(this, Frame2->x(), breiter);
    Platz_schaffen(Frame1, Picture2[0]->x(), breiter);
    ListView1->resize(ListView1->width() + breiter, ListView1->height());
    ListView1->setColumnWidth(0, ListView1->columnWidth(0) + breiter);
  }
}

void Datenintegritaet::Testliste_einrichten() {
  ListView1->setIconSize(QSize(Seite, Seite));
  ListView1->setRootIsDecorated(false);
  ListView1->setHeaderHidden(true);
  ListView1->setColumnCount(1);
  ListView1->setColumnWidth(0, Pixel(3495 - 550));
  ListView1->clear();
  auto* probe = new QTreeWidgetItem(ListView1, {QStringLiteral("Test")});
  probe->setIcon(0, QIcon(Testbild(1)));
  zeilenhoehe_ = std::max(1, ListView1->sizeHintForRow(0));
  ListView1->clear();
  // A whole number of rows; every status box as high as a row.
  const int rahmen = 2 * ListView1->frameWidth();
  ListView1->resize(ListView1->width(), (ListView1->height() - rahmen) / zeilenhoehe_ * zeilenhoehe_ + rahmen);
  for (QLabel* box : Picture2) box->resize(box->width(), zeilenhoehe_);
}

void Datenintegritaet::Testliste_fuellen() {
  ListView1->clear();
  for (const Testzeile& z : Testzeilen) {
    auto* zeile = new QTreeWidgetItem(ListView1, {QString::fromUtf8(z.text)});
    zeile->setIcon(0, QIcon(Testbild(z.bild)));
  }
  Teststatus_zuruecksetzen();
}

void Datenintegritaet::Teststatus_zuruecksetzen() {
  for (int zeile = 0; zeile < Testanzahl;) {
    const int vorher = zeile;
    Teststatus_anzeigen(zeile, 1);
    ListView1->topLevelItem(vorher)->setToolTip(0, QString());
  }
}

void Datenintegritaet::Teststatus_anzeigen(int& zeile, int bild) {
  const int r = zeile++;
  const int sichtbar = (ListView1->height() - 2 * ListView1->frameWidth()) / zeilenhoehe_;
  if (r < 0 || r >= int(Picture2.size()) || r > sichtbar - 1) return;
  QLabel* box = Picture2[r];
  box->setPixmap(Statusbild(bild));
  box->setProperty(Bildnummer, bild);
  box->move(box->x(), ListView1->y() + ListView1->frameWidth() + r * zeilenhoehe_);
  box->setFrameShape(QFrame::NoFrame);
  box->show();
  box->raise();
}

int Datenintegritaet::Statusbildnummer(int zeile) const {
  if (zeile < 0 || zeile >= int(Picture2.size())) return 0;
  return Picture2[zeile]->property(Bildnummer).toInt();
}

void Datenintegritaet::Bericht_nachfuehren() {
  if (bericht_.laenge() == angezeigt_) return;
  QTextCursor ende(RichTextBox1->document());
  ende.movePosition(QTextCursor::End);
  ende.insertText(bericht_.text().mid(angezeigt_));
  angezeigt_ = bericht_.laenge();
}

void Datenintegritaet::Command2_Click() {
  Fehler_melden([&] {
    Command3->setEnabled(false);
    RichTextBox1->clear();
    bericht_.leeren();
    angezeigt_ = 0;
    Teststatus_zuruecksetzen();
    int zeile = 0;
    repaint();
    Datenbankpruefung(bericht_);
    Tests_ausfuehren(bericht_, [&](int nr, int status, int position) {
      QTreeWidgetItem* eintrag = ListView1->topLevelItem(nr);
      eintrag->setData(0, Qt::UserRole, QString::number(position));
      if (status == Teststatus::Gescheitert)
        eintrag->setToolTip(0, QStringLiteral("Der Test konnte nicht vollständig durchgeführt werden."));
      Teststatus_anzeigen(zeile, status + 2);
      Bericht_nachfuehren();
      repaint();
    });
    Bericht_nachfuehren();
    Command3->setEnabled(true);
  });
}

void Datenintegritaet::ListView1_Click() {
  QTreeWidgetItem* zeile = ListView1->currentItem();
  if (!zeile || !zeile->isSelected()) return;
  const int position = zeile->data(0, Qt::UserRole).toString().toInt();
  QTextCursor c = RichTextBox1->textCursor();
  c.setPosition(std::clamp(position, 0, RichTextBox1->document()->characterCount() - 1));
  RichTextBox1->setTextCursor(c);
  RichTextBox1->ensureCursorVisible();
}

void Datenintegritaet::Command3_Click() {
  if (!Command3->isEnabled()) return;
  Fehler_melden([&] {
    if (Meldung(QStringLiteral("Möchten Sie den Testbericht auf ") + Druckername() + QStringLiteral(" ausgeben?"),
                Frage + JaNein) != AntwortJa)
      return;
    bool gedruckt = false;
    {
      Sanduhr sanduhr;
      G.Seitenzaehler = 0;
      gedruckt = Testbericht_drucken(RichTextBox1->toPlainText());
    }
    // A failed job has been reported already; it is never announced as printed.
    if (gedruckt) Meldung(QStringLiteral("Bericht wurde gedruckt."), Information);
  });
}

void Datenintegritaet::Command1_Click() { reject(); }

} // namespace velkaro
