#pragma once
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace velkaro {

// Picture of a main-window icon: the file "icons/<stem>1.ico" (enabled) or
// "<stem>0.ico" (disabled) of the program directory; an installation without the
// file gets a drawn picture of the same meaning, so the bar never shows a gap.
QPixmap Symbolbild(const QString& stamm, bool aktiv);
QString Symboldatei(const QString& stamm, bool aktiv);

// The pictures of the command buttons (odd numbers enabled, even disabled): 1/2
// cancel, 3/4 OK, 5/6 save, 7/8 delete, 9/10 print, 11/12 show, 13/14 statistics,
// 15/16 debit, 17/18 lecturer settlement.
QPixmap Befehlsbild_zeichnen(int nummer);

// The program logo (690 x 439) and the window icon.
QPixmap Programmlogo();
QIcon Programmsymbol();

} // namespace velkaro
