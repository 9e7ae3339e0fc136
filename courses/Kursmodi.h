#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace velkaro {

// Modes of the course form.
namespace Kursmodus {
enum : int { Ansicht = 0, Bearbeiten = 1, Neu = 2, Rahmen = 5 };
}

// What decides whether a control of the course form is enabled besides the mode.
struct Kurslage {
  int modus = Kursmodus::Ansicht;
  int ebene = 5;  // rights level in the current facility, 1 highest
  bool sollgestellt = false;
  bool abgerechnet = false;
  bool gruppe_gewaehlt = false;
  bool dozent_gewaehlt = false;
  bool teilnehmer_vorhanden = false;
};

// When a control is enabled in one mode.
enum class Freigabe {
  Aus,
  An,
  NichtSollgestellt,  // until the course's fees are debited
  NichtAbgerechnet,   // until the lecturer is settled
  GruppeGewaehlt,
  DozentGewaehlt,
  Ebene4,              // rights level 4 or higher
  Ebene3,              // rights level 3 or higher
  Ebene3MitTeilnehmern,
};

// One row of the mode table: the controls (by object name) and their rule in the
// modes view, edit, new course and panel open.
struct Modusregel {
  QStringList steuerelemente;
  Freigabe ansicht, bearbeiten, neu, rahmen;
};

const std::vector<Modusregel>& Kursmodustabelle();

// Whether the control is enabled in that situation; false for a control the table
// does not name and for a mode outside the four.
bool Kurs_Freigabe(const QString& steuerelement, const Kurslage& lage);

} // namespace velkaro
