#pragma once
// A virtual display with a real window manager (Xvfb and openbox), for tests of what a
// person sees: stacking, activation, the X selection. It must be started before the
// test program's QApplication exists, which then runs on it (the xcb platform).
#include <QString>
#include <QStringList>

#include <memory>

class QMainWindow;
class QWidget;

namespace velkaro::test {

class Bildschirm {
public:
  // Started once per test program, at the given size; later calls return the same one.
  static Bildschirm& starten(int breite = 1280, int hoehe = 800);
  // False when no X server or window manager could start here; grund() says why.
  bool laeuft() const { return laeuft_; }
  QString grund() const { return grund_; }
  QString anzeige() const { return anzeige_; } // ":N"

  // The X windows of the clients in the window manager's stacking order, lowest first.
  QStringList stapel() const;
  // The X window of a top-level widget as the stacking list names it.
  static QString fenster_id(const QWidget* w);
  // A main window titled "Velkaro" of the given size, shown and mapped by the window
  // manager; nullptr when it never was.
  static std::unique_ptr<QMainWindow> hauptfenster(int breite, int hoehe);
  // Runs an X tool (xdotool, xprop) on this display; its output.
  QByteArray werkzeug(const QString& programm, const QStringList& argumente) const;

private:
  Bildschirm(int breite, int hoehe);
  bool laeuft_ = false;
  QString grund_, anzeige_;
  qint64 server_ = 0, verwalter_ = 0;
};

} // namespace velkaro::test
