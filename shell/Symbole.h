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

// The program logo (690 x 439) and the window icon.
QPixmap Programmlogo();
QIcon Programmsymbol();

} // namespace velkaro
