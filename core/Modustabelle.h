#pragma once
#include <array>
#include <cstddef>
#include <optional>

namespace velkaro {

// A form's mode table: one row per group of controls, one column per mode the form
// knows, each cell a rule of the form's own kind. The lookup is the same for every
// form; what a rule asks for is the form's.
template <typename Regel, std::size_t Modi, std::size_t Zeilen> struct Modustabelle {
  std::array<int, Modi> modi;
  std::array<std::array<Regel, Modi>, Zeilen> zeilen;

  // The cell of a row in a mode; nullopt for a mode the form does not know.
  constexpr std::optional<Regel> zelle(std::size_t zeile, int modus) const {
    if (zeile >= Zeilen) return std::nullopt;
    for (std::size_t i = 0; i < Modi; ++i)
      if (modi[i] == modus) return zeilen[zeile][i];
    return std::nullopt;
  }

  // Whether the row's controls are enabled: pruefen(rule) decides a known cell and
  // may give nullopt to leave the controls as they are.
  template <typename Pruefen>
  constexpr std::optional<bool> schaltung(std::size_t zeile, int modus, Pruefen pruefen) const {
    const std::optional<Regel> r = zelle(zeile, modus);
    if (!r) return std::nullopt;
    return pruefen(*r);
  }
};

} // namespace velkaro
