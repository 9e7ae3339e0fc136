// The program's own texts, held against the frozen list beside this test: a letter
// changed in a message fails here with the file and the text named.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

std::string Datei_lesen(const std::string& pfad) {
  std::ifstream in(pfad, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace

TEST(Meldungstexte, JederTextStehtUnveraendertInSeinerDatei) {
  const std::string quelle = VELKARO_QUELLORDNER;
  std::ifstream liste(quelle + "/core/tests/Meldungstexte.tsv", std::ios::binary);
  ASSERT_TRUE(liste) << "Meldungstexte.tsv fehlt";
  std::map<std::string, std::string> dateien;
  std::string zeile;
  int texte = 0;
  int nummer = 0;
  while (std::getline(liste, zeile)) {
    ++nummer;
    if (zeile.empty() || zeile[0] == '#') continue;
    const auto tab = zeile.find('\t');
    ASSERT_NE(tab, std::string::npos) << "Zeile " << nummer << " ohne Tabulator";
    const std::string datei = zeile.substr(0, tab);
    const std::string text = zeile.substr(tab + 1);
    auto [it, neu] = dateien.try_emplace(datei);
    if (neu) {
      it->second = Datei_lesen(quelle + "/" + datei);
      EXPECT_FALSE(it->second.empty()) << datei << " fehlt";
    }
    // As one literal, so that a text grown by a word at either end is seen too.
    if (it->second.find('"' + text + '"') == std::string::npos)
      ADD_FAILURE() << "Text geändert oder fort: " << datei << " (Zeile " << nummer << " der Liste): \"" << text
                    << "\"";
    ++texte;
  }
  EXPECT_GT(texte, 500);
}
