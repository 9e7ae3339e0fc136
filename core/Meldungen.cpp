#include "core/Meldungen.h"

#include "core/Global.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <vector>

namespace velkaro {
namespace {
MeldungsAntworter& antworter() {
  static MeldungsAntworter a;
  return a;
}

EingabeAntworter& eingabeantworter() {
  static EingabeAntworter a;
  return a;
}

// A notice closes on its own; a window parented to it would vanish with it.
bool ist_hinweis(const QWidget* w) { return w && w->property("Hinweis").toBool(); }

std::optional<QString> eingabefenster(const Eingabeanfrage& a) {
  QWidget* eltern = Oberstes_Fenster();
  switch (a.art) {
  case Eingabeart::Text:
  case Eingabeart::Kennwort: {
    bool ok = false;
    const QString t = QInputDialog::getText(eltern, a.titel.isEmpty() ? G.Programmtitel : a.titel, a.text,
                                            a.art == Eingabeart::Kennwort ? QLineEdit::Password : QLineEdit::Normal,
                                            a.vorgabe, &ok);
    if (!ok) return std::nullopt;
    return t;
  }
  case Eingabeart::DateiOeffnen: {
    const QString d = QFileDialog::getOpenFileName(eltern, a.text, a.vorgabe, a.filter);
    if (d.isEmpty()) return std::nullopt;
    return d;
  }
  case Eingabeart::DateiSpeichern: {
    const QString d = QFileDialog::getSaveFileName(eltern, a.text, a.vorgabe, a.filter);
    if (d.isEmpty()) return std::nullopt;
    return d;
  }
  case Eingabeart::Ordner: {
    const QString d = QFileDialog::getExistingDirectory(eltern, a.text, a.vorgabe);
    if (d.isEmpty()) return std::nullopt;
    return d;
  }
  }
  return std::nullopt;
}

std::optional<QString> fragen(const Eingabeanfrage& a) {
  if (eingabeantworter()) return eingabeantworter()(a);
  auto antwort = eingabefenster(a);
  Hinweise_heben();
  return antwort;
}

int fenster(const QString& text, int stil, const QString& titel) {
  QMessageBox box(Oberstes_Fenster());
  box.setText(text);
  box.setWindowTitle(titel.isEmpty() ? G.Programmtitel : titel);
  switch (stil & 0x70) {
  case Kritisch: box.setIcon(QMessageBox::Critical); break;
  case Frage: box.setIcon(QMessageBox::Question); break;
  case Ausrufezeichen: box.setIcon(QMessageBox::Warning); break;
  case Information: box.setIcon(QMessageBox::Information); break;
  default: break;
  }
  if ((stil & 0x7) == JaNein) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Ja"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Nein"));
    return box.exec() == QMessageBox::Yes ? AntwortJa : AntwortNein;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
  return AntwortOK;
}

std::vector<QPointer<QMessageBox>>& offene_hinweise() {
  static std::vector<QPointer<QMessageBox>> h;
  return h;
}

// A notice belongs to the window in front, so that it takes clicks while a modal
// dialog runs. When that window closes, the notice moves to the window then in
// front instead of vanishing with it unread.
class Hinweisbox : public QMessageBox {
public:
  Hinweisbox(const QString& text, QWidget* eltern)
      : QMessageBox(QMessageBox::Information, G.Programmtitel, text, QMessageBox::Ok, eltern) {
    setProperty("Hinweis", true);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::NonModal);
    if (eltern) eltern->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == parentWidget() && e->type() == QEvent::Hide && !e->spontaneous()) umziehen();
    return QMessageBox::eventFilter(o, e);
  }

private:
  void umziehen() {
    QWidget* alt = parentWidget();
    QWidget* neu = Oberstes_Fenster();
    if (!neu || neu == alt || neu == this) return;
    alt->removeEventFilter(this);
    setParent(neu, windowFlags());
    neu->installEventFilter(this);
    show();
    raise();
  }
};
} // namespace

void Hinweise_heben() {
  auto& h = offene_hinweise();
  std::erase_if(h, [](const QPointer<QMessageBox>& b) { return b.isNull(); });
  if (h.empty()) return;
  const auto heben = [] {
    for (const QPointer<QMessageBox>& b : offene_hinweise())
      if (b && b->isVisible()) b->raise();
  };
  heben();
  // The window manager hands the focus back to the dialog once the box is gone and
  // may stack that dialog above; the notices go up again after it.
  QTimer::singleShot(0, qApp, heben);
}

QWidget* Oberstes_Fenster() {
  if (QWidget* m = QApplication::activeModalWidget(); m && m->isVisible()) return m;
  if (QWidget* a = QApplication::activeWindow(); a && a->isVisible()) {
    a = a->window();
    while (ist_hinweis(a) && a->parentWidget()) a = a->parentWidget()->window();
    if (!ist_hinweis(a) && a->isVisible()) return a;
  }
  // Just after a question box closed no window is active: a modal dialog still
  // running is in front, else the main window.
  QWidget* haupt = nullptr;
  QWidget* sichtbar = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || ist_hinweis(w)) continue;
    if (w->windowModality() != Qt::NonModal || w->isModal()) return w;
    if (!haupt && qobject_cast<QMainWindow*>(w)) haupt = w;
    if (!sichtbar) sichtbar = w;
  }
  return haupt ? haupt : sichtbar;
}

int Meldung(const QString& text, int stil, const QString& titel) {
  if (antworter()) return antworter()(text, stil, titel);
  const int antwort = fenster(text, stil, titel);
  Hinweise_heben();
  // The answered box leaves the screen now, not only once the work it starts is done.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return antwort;
}

void Hinweis(const QString& text, const QString& knopf, std::function<void()> aktion) {
  if (antworter()) {
    if (antworter()(text, Information, {}) == AntwortJa && aktion) aktion();
    return;
  }
  // Owned by the window in front, so that the window manager stacks it above that
  // window and it can be read and closed while a modal dialog runs on.
  auto* box = new Hinweisbox(text, Oberstes_Fenster());
  offene_hinweise().emplace_back(box);
  if (!knopf.isEmpty() && aktion) {
    QAbstractButton* b = box->addButton(knopf, QMessageBox::ActionRole);
    QObject::connect(b, &QAbstractButton::clicked, box, [aktion] { aktion(); });
  }
  box->show();
  box->raise();
  box->activateWindow();
}

void Meldungsantworter_setzen(MeldungsAntworter a) { antworter() = std::move(a); }

void Eingabeantworter_setzen(EingabeAntworter a) { eingabeantworter() = std::move(a); }

std::optional<QString> Eingabe(const QString& text, const QString& titel, const QString& vorgabe) {
  return fragen({Eingabeart::Text, text, titel, vorgabe, {}});
}

std::optional<QString> Kennwort_eingeben(const QString& text, const QString& titel) {
  return fragen({Eingabeart::Kennwort, text, titel, {}, {}});
}

QString Datei_waehlen(Eingabeart art, const QString& titel, const QString& start, const QString& filter) {
  return fragen({art, titel, {}, start, filter}).value_or(QString());
}

QString Ordner_waehlen(const QString& titel, const QString& start) {
  QString d = fragen({Eingabeart::Ordner, titel, {}, start, {}}).value_or(QString());
  if (!d.isEmpty() && !d.endsWith(u'/')) d += u'/';
  return d;
}

} // namespace velkaro
