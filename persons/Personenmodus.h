#pragma once
#include "core/Global.h"

namespace velkaro {

// The form modes the participant and the lecturer form share; Pflege, Fremdformular
// and Personenwahl are the open modes the form is given.
namespace Personenmodus {
enum : int {
  Pflege = Personenaufruf::Pflege,
  Bearbeiten = 1,
  Neu = 2,
  Fremdformular = Personenaufruf::Fremdformular,
  Personenwahl = Personenaufruf::Personenwahl,
};
}

} // namespace velkaro
