#include "core/Umschrift.h"

namespace velkaro {

const char* umschrift(char16_t z) {
  switch (z) {
  case u'Ä': return "Ae";
  case u'Ö': return "Oe";
  case u'Ü': return "Ue";
  case u'ä': return "ae";
  case u'ö': return "oe";
  case u'ü': return "ue";
  case u'ß': return "ss";
  case u'&': return "+";
  default: return nullptr;
  }
}

} // namespace velkaro
