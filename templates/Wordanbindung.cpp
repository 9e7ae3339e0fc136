/*
 * Fills letter templates with recipient values. Docx_lesen unpacks the zip package into named
 * parts in memory, the merge functions parse the body, header and footer parts, replace the fields
 * and write the XML back, and Docx_schreiben checks and packs the result. Feldwerte supplies the
 * values, and a field it does not know stays as it stands. Serienbrief_mischen strings several
 * merged bodies into one document, with Kopfteile adding headers and footers per letter.
 * Text_mischen does the same replacement for plain text, using the same «…» pattern as the Word
 * parts.
 */
#include "templates/Wordanbindung.h"

#include "core/Fehler.h"
#include "core/Texte.h"
#include "core/Textdatei.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <map>
#include <cstring>
#include <pugixml.hpp>
#include <sstream>
#include <libxml/parser.h>
#include <zip.h>

namespace velkaro {
namespace {

constexpr const char* Hauptteil = "word/document.xml";
// No letter template needs more: a package beyond either is refused before its parts
// are unpacked (a few kilobytes of zeros can unpack to gigabytes).
constexpr zip_int64_t Meiste_Teile = 1000;
// 100 << 20 is 104,857,600 bytes, counted over all parts of the package together, not per part.
constexpr zip_uint64_t Groesste_Summe = 100u << 20;

[[noreturn]] void kein_docx(const QString& pfad) {
  throw Fehler(QStringLiteral("Die Datei %1 ist kein Word-Dokument (.docx) oder kann nicht gelesen werden. "
                              "Aktion abgebrochen.")
                   .arg(QFileInfo(pfad).fileName()));
}

// Headers and footers are merged like the body.
bool misch_teil(const std::string& name) {
  // The search for a slash starts at 5, just behind "word/", so only parts directly in that folder
  // count: "word/header1.xml" is merged, "word/_rels/header1.xml.rels" is not.
  if (name == Hauptteil) return true;
  if (name.rfind("word/", 0) != 0 || name.find('/', 5) != std::string::npos) return false;
  const std::string rest = name.substr(5);
  return (rest.rfind("header", 0) == 0 || rest.rfind("footer", 0) == 0) && rest.size() > 4 &&
         rest.compare(rest.size() - 4, 4, ".xml") == 0;
}

// Names are compared with their prefix as written. pugixml does not resolve namespaces, so the
// code relies on the usual "w:" prefix throughout.
bool name_ist(const pugi::xml_node& n, const char* name) { return std::strcmp(n.name(), name) == 0; }

// The paragraph a node belongs to (text boxes hold paragraphs of their own).
pugi::xml_node absatz_von(pugi::xml_node n) {
  // The search begins at the parent, so for a paragraph inside a text box it gives the surrounding
  // paragraph, not the node itself.
  for (n = n.parent(); n; n = n.parent())
    if (name_ist(n, "w:p")) return n;
  return {};
}

// The nodes of one kind that belong to the paragraph itself, in document order.
std::vector<pugi::xml_node> eigene(const pugi::xml_node& absatz, const char* art) {
  // The XPath also reaches into text boxes nested in the paragraph. Their nodes have a nearer w:p
  // and are dropped here; they are handled when that inner paragraph has its turn, so no field is
  // processed twice.
  std::vector<pugi::xml_node> r;
  for (const pugi::xpath_node& x : absatz.select_nodes((std::string(".//") + art).c_str()))
    if (absatz_von(x.node()) == absatz) r.push_back(x.node());
  return r;
}

// Gives an empty string for a null node or an element without text, so callers need no check of
// their own.
QString text_von(const pugi::xml_node& n) { return QString::fromUtf8(n.text().get()); }

// A run holding the value, formatted like vorbild's run.
pugi::xml_node lauf_einfuegen(pugi::xml_node eltern, pugi::xml_node vor, const pugi::xml_node& vorbild,
                              const QString& wert) {
  // vor must be a child of eltern. The formatting is appended first because w:rPr has to lead the
  // run; a null vorbild simply yields a run without formatting.
  pugi::xml_node lauf = eltern.insert_child_before("w:r", vor);
  if (pugi::xml_node format = vorbild.child("w:rPr")) lauf.append_copy(format);
  // A line break in a value (an address block) becomes Word's line break.
  const QStringList zeilen = wert.split(u'\n');
  // "Weg 1\nOrt" becomes w:t, w:br, w:t. An empty value still yields one empty w:t.
  for (int i = 0; i < zeilen.size(); ++i) {
    if (i > 0) lauf.append_child("w:br");
    pugi::xml_node t = lauf.append_child("w:t");
    // Without this attribute Word drops blanks at the start and end of the text.
    t.append_attribute("xml:space") = "preserve";
    // pugixml escapes "&", "<" and quotes when it writes, so no value can break the part.
    t.text().set(zeilen[i].toUtf8().constData());
  }
  return lauf;
}

// " MERGEFIELD  Name \* MERGEFORMAT " -> "Name"; empty for other fields.
QString feldname_aus_anweisung(const QString& anweisung) {
  // The name is either a quoted text, which may hold blanks, or everything up to the next white
  // space. From MERGEFIELD "Vor Name" \b the capture is "Vor Name" with its quotes, which are cut
  // off below.
  static const QRegularExpression muster(QStringLiteral("^\\s*MERGEFIELD\\s+(\"[^\"]*\"|\\S+)"),
                                         QRegularExpression::CaseInsensitiveOption);
  const auto m = muster.match(anweisung);
  if (!m.hasMatch()) return {};
  QString name = m.captured(1);
  if (name.startsWith(u'"')) name = name.mid(1, name.size() - 2);
  return name.trimmed();
}

// Between the marks stand 1 to 80 characters, none of them another guillemet. An empty pair or a
// longer quotation is therefore ordinary text and not a field.
const QRegularExpression& guillemets() {
  static const QRegularExpression m(QStringLiteral("\u00AB([^\u00AB\u00BB]{1,80})\u00BB"));
  return m;
}

// Collects names in order of first appearance. A later one differing only in case is dropped,
// which matches the case-blind lookup in Feldwerte::finden.
struct Feldsammler {
  QStringList namen;
  void merken(const QString& n) {
    if (!n.isEmpty() && !namen.contains(n, Qt::CaseInsensitive)) namen << n;
  }
};

// Word's complex fields: begin, instruction runs, separate, result runs, end. Fields
// inside a merge field's result and fields across paragraphs are left alone.
template <class Tun> void komplexe_felder(const pugi::xml_node& absatz, Tun&& tun) {
  // Walks the paragraph's runs with a depth counter. Runs 0 begin, 1 instruction, 2 separate, 3
  // result text, 4 end give one Feld from 0 to 4, with run 3 as the model for formatting. Findings
  // are collected first and reported afterwards, because tun may remove runs from the tree.
  const std::vector<pugi::xml_node> laeufe = eigene(absatz, "w:r");
  int tiefe = 0;
  size_t beginn = 0;
  QString anweisung;
  pugi::xml_node vorbild;
  bool im_ergebnis = false;
  struct Feld {
    size_t von, bis;
    QString name;
    pugi::xml_node vorbild;
  };
  std::vector<Feld> felder;
  for (size_t i = 0; i < laeufe.size(); ++i) {
    const pugi::xml_node& lauf = laeufe[i];
    const pugi::xml_node zeichen = lauf.child("w:fldChar");
    const std::string art = zeichen ? zeichen.attribute("w:fldCharType").value() : "";
    if (art == "begin") {
      // Only an outermost begin starts a new record. A nested one just raises the depth, so its
      // instruction text is not mixed into that of the outer field.
      if (++tiefe == 1) {
        beginn = i;
        anweisung.clear();
        vorbild = lauf;
        im_ergebnis = false;
      }
      continue;
    }
    if (tiefe == 1 && art == "separate") {
      im_ergebnis = true;
      continue;
    }
    if (art == "end") {
      if (tiefe == 1) felder.push_back({beginn, i, feldname_aus_anweisung(anweisung), vorbild});
      // An end without a begin belongs to a field opened in an earlier paragraph; the depth must
      // not fall below 0, or the next begin would not be seen as outermost. A field still open
      // when the paragraph ends is never recorded.
      if (tiefe > 0) --tiefe;
      continue;
    }
    if (tiefe == 1) {
      for (pugi::xml_node a = lauf.child("w:instrText"); a; a = a.next_sibling("w:instrText")) anweisung += text_von(a);
      // The first result run with text replaces the begin run as model, since it carries the look
      // the reader sees. Once replaced, vorbild no longer equals the begin run and later runs are
      // passed over.
      if (im_ergebnis && vorbild == laeufe[beginn] && lauf.child("w:t")) vorbild = lauf;
    }
  }
  for (auto f = felder.rbegin(); f != felder.rend(); ++f)
    if (!f->name.isEmpty()) tun(laeufe, f->von, f->bis, f->name, f->vorbild);
}

// «Feldname» texts, also when Word has split them over several runs.
template <class Tun> void guillemet_felder(const pugi::xml_node& absatz, Tun&& tun) {
  // Joins the paragraph's texts and searches the whole. "Hallo «Vor" and "name»!" start at 0 and
  // 10; the match runs from 6 to 15 and is reported with text 0 as its first and text 1 as its
  // last.
  std::vector<pugi::xml_node> texte = eigene(absatz, "w:t");
  QString ganz;
  std::vector<qsizetype> anfang;
  for (const auto& t : texte) {
    anfang.push_back(ganz.size());
    ganz += text_von(t);
  }
  struct Treffer {
    qsizetype von, bis;
    QString name;
  };
  std::vector<Treffer> treffer;
  for (auto it = guillemets().globalMatch(ganz); it.hasNext();) {
    const auto m = it.next();
    treffer.push_back({m.capturedStart(0), m.capturedEnd(0), m.captured(1).trimmed()});
  }
  auto knoten_bei = [&](qsizetype pos) {
    // upper_bound finds the first text starting behind pos, so the one before it contains pos.
    // When empty texts share a start with the next one, the last of them is taken, which is the
    // one holding the character.
    size_t k = std::upper_bound(anfang.begin(), anfang.end(), pos) - anfang.begin();
    return k - 1;
  };
  // Goes from last to first because offsets were measured before any replacement. Changing a later
  // match leaves the text before it, and so the offsets of earlier matches, untouched. The end is
  // exclusive, hence bis - 1 for the last character.
  for (auto t = treffer.rbegin(); t != treffer.rend(); ++t) {
    const size_t i = knoten_bei(t->von), j = knoten_bei(t->bis - 1);
    tun(texte, anfang, i, j, t->von, t->bis, t->name);
  }
}

void text_setzen(pugi::xml_node t, const QString& text) {
  // Needed when a replacement leaves a blank at an edge, such as "Hallo " before the value; an
  // attribute already present is kept.
  if (!t.attribute("xml:space")) t.append_attribute("xml:space") = "preserve";
  t.text().set(text.toUtf8().constData());
}

// Works on the tree in place, in three passes: «…» texts, complex fields, then simple fields. A
// field without a value in werte is left complete in each pass.
void mischen(pugi::xml_document& xml, const Feldwerte& werte) {
  const pugi::xpath_node_set absaetze = xml.select_nodes("//w:p");
  // «Feldname» texts first: a value put in by a field is never read as a field again.
  for (const pugi::xpath_node& x : absaetze)
    guillemet_felder(x.node(), [&](std::vector<pugi::xml_node>& texte, const std::vector<qsizetype>& anfang, size_t i,
                                   size_t j, qsizetype von, qsizetype bis, const QString& name) {
      const QString* wert = werte.finden(name);
      if (!wert) return;
      const QString erster = text_von(texte[i]);
      const QString letzter = text_von(texte[j]);
      // bis counts in the joined text, so the start of the last text is subtracted. With "name»!"
      // starting at 10 and bis 15, mid(5) leaves "!".
      const QString danach = letzter.mid(bis - anfang[j]);
      QString neu = erster.left(von - anfang[i]) + *wert;
      if (i == j) neu += danach;
      else {
        // The value goes into the first text and takes on that run's formatting. Texts in between
        // are emptied, and the last keeps only what follows the closing mark.
        for (size_t k = i + 1; k < j; ++k) text_setzen(texte[k], {});
        text_setzen(texte[j], danach);
      }
      text_setzen(texte[i], neu);
    });
  for (const pugi::xpath_node& x : absaetze)
    komplexe_felder(x.node(), [&](const std::vector<pugi::xml_node>& laeufe, size_t von, size_t bis,
                                  const QString& name, const pugi::xml_node& vorbild) {
      const QString* wert = werte.finden(name);
      if (!wert) return;
      // Insertion has to precede removal: laeufe[von] marks the place, and vorbild, whose
      // formatting is copied, is itself among the runs removed next.
      lauf_einfuegen(laeufe[von].parent(), laeufe[von], vorbild, *wert);
      for (size_t k = von; k <= bis; ++k) laeufe[k].parent().remove_child(laeufe[k]);
    });
  // Selected only after the complex fields are done, so nodes removed with them are not in this
  // set. The value run replaces the whole element, formatted like the field's first run if it has
  // one.
  for (const pugi::xpath_node& x : xml.select_nodes("//w:fldSimple")) {
    pugi::xml_node feld = x.node();
    const QString* wert = werte.finden(feldname_aus_anweisung(QString::fromUtf8(feld.attribute("w:instr").value())));
    if (!wert) continue;
    lauf_einfuegen(feld.parent(), feld, feld.child("w:r"), *wert);
    feld.parent().remove_child(feld);
  }
}

void felder_sammeln(const pugi::xml_document& xml, Feldsammler& s) {
  for (const pugi::xpath_node& x : xml.select_nodes("//w:p")) {
    const pugi::xml_node absatz = x.node();
    // A Word merge field usually shows its own name in guillemets as its result, so both walks
    // often report the same name; merken keeps it once. After the reversal, complex fields stand
    // before «…» texts, and simple fields follow.
    std::vector<QString> namen;
    guillemet_felder(absatz, [&](auto&, const auto&, size_t, size_t, qsizetype, qsizetype, const QString& name) {
      namen.push_back(name);
    });
    komplexe_felder(absatz,
                    [&](const auto&, size_t, size_t, const QString& name, const auto&) { namen.push_back(name); });
    // Both walks report from the last field to the first.
    std::reverse(namen.begin(), namen.end());
    for (const QString& n : namen) s.merken(n);
    for (const pugi::xml_node& feld : eigene(absatz, "w:fldSimple"))
      s.merken(feldname_aus_anweisung(QString::fromUtf8(feld.attribute("w:instr").value())));
  }
}

pugi::xml_document parsen(const QByteArray& inhalt) {
  pugi::xml_document xml;
  // parse_ws_pcdata keeps texts made only of white space. Without it a w:t holding a single blank
  // would lose it, and words would run together after merging.
  if (!xml.load_buffer(inhalt.constData(), static_cast<size_t>(inhalt.size()),
                       pugi::parse_default | pugi::parse_ws_pcdata))
    throw Fehler(QStringLiteral("Das Word-Dokument ist beschädigt und kann nicht gemischt werden. Aktion abgebrochen."));
  return xml;
}

QByteArray ausgeben(const pugi::xml_document& xml) {
  std::ostringstream aus;
  // Raw format adds no indentation or line breaks. The parser options used in parsen drop the XML
  // declaration, so pugixml writes its default one here.
  xml.save(aus, "", pugi::format_raw, pugi::encoding_utf8);
  const std::string s = aus.str();
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// The parts Word reads as XML: each must be well-formed XML 1.0 (checked by a parser
// other than the one that wrote it), or Word and LibreOffice refuse the whole letter.
bool wohlgeformt(const std::string& name, const QByteArray& inhalt) {
  const QString n = QString::fromStdString(name);
  if (!n.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) && !n.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive))
    return true;
  // XML_PARSE_NONET forbids network access while parsing, and XML_PARSE_HUGE lifts libxml2's own
  // size limits, so a long serial letter is not refused for its length. Other parts, such as
  // pictures, have already returned true unchecked.
  xmlDocPtr doc = xmlReadMemory(inhalt.constData(), static_cast<int>(inhalt.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
  if (!doc) return false;
  xmlFreeDoc(doc);
  return true;
}

// The reference points into d, so d must outlive it and its parts must stay unchanged while it is
// in use.
const QByteArray& hauptteil(const Docx& d) {
  for (const auto& [name, inhalt] : d.teile)
    if (name == Hauptteil) return inhalt;
  throw Fehler(QStringLiteral("Das Word-Dokument enthält keinen Dokumenttext. Aktion abgebrochen."));
}

} // namespace

// A value with a control character would make the part unreadable; a line break stays
// Word's line break.
void Feldwerte::setzen(const QString& name, const QString& wert) {
  // The key is case-folded while the spelling given is kept beside it for namen(). Setting "NAME"
  // after "Name" therefore overwrites the same entry.
  werte_[name.toCaseFolded()] = {name, Steuerzeichen_entfernen(wert, true)};
}

// nullptr means the field is unknown and stays in the letter; a pointer to an empty string means
// it is known and is replaced by nothing. Callers must keep the two apart.
const QString* Feldwerte::finden(const QString& name) const {
  const auto it = werte_.find(name.trimmed().toCaseFolded());
  return it == werte_.end() ? nullptr : &it->second.second;
}

QStringList Feldwerte::namen() const {
  QStringList r;
  for (const auto& [_, w] : werte_) r << w.first;
  return r;
}

// The pointer refers into teile. Kopfteile::anlegen adds parts there, so look a part up again
// after such a call instead of holding on to the pointer.
QByteArray* Docx::teil(const std::string& name) {
  for (auto& [n, inhalt] : teile)
    if (n == name) return &inhalt;
  return nullptr;
}

const QByteArray* Docx::teil(const std::string& name) const { return const_cast<Docx*>(this)->teil(name); }

Docx Docx_lesen(const QString& pfad) {
  int fehler = 0;
  zip_t* z = zip_open(QFile::encodeName(pfad).constData(), ZIP_RDONLY, &fehler);
  if (!z) kein_docx(pfad);
  Docx d;
  const zip_int64_t anzahl = zip_get_num_entries(z, 0);
  // An empty archive and one with more than 1000 entries are both refused before any entry is
  // opened.
  bool gut = anzahl > 0 && anzahl <= Meiste_Teile;
  zip_uint64_t summe = 0;
  std::vector<char> puffer(1 << 16);
  for (zip_int64_t i = 0; gut && i < anzahl; ++i) {
    zip_stat_t st;
    zip_file_t* f = nullptr;
    // The order of the conditions matters: the size is used only once it is known to be valid, and
    // the entry is opened last, so a refusal leaves nothing to close. Subtracting from the limit
    // avoids an overflow in the sum: with 90 MiB read, 10 MiB remain and a part of 11 MiB is
    // refused.
    if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        st.size > Groesste_Summe - summe || !(f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0))) {
      gut = false;
      break;
    }
    summe += st.size;
    // Read as the stream really is, not as declared: a stream longer than its declared
    // size is refused as soon as it passes it.
    QByteArray inhalt;
    inhalt.reserve(static_cast<qsizetype>(st.size));
    for (;;) {
      const zip_int64_t n = zip_fread(f, puffer.data(), puffer.size());
      if (n <= 0) {
        // 0 marks the end of the stream and a negative value a read error. A stream shorter than
        // declared is refused as well.
        gut = n == 0 && static_cast<zip_uint64_t>(inhalt.size()) == st.size;
        break;
      }
      if (static_cast<zip_uint64_t>(inhalt.size() + n) > st.size) {
        gut = false;
        break;
      }
      inhalt.append(puffer.data(), static_cast<qsizetype>(n));
    }
    zip_fclose(f);
    d.teile.emplace_back(st.name, std::move(inhalt));
  }
  // Nothing was changed, so the archive is dropped without writing. This must come before
  // kein_docx, which throws and would leave it open.
  zip_discard(z);
  if (!gut || !d.teil(Hauptteil)) kein_docx(pfad);
  return d;
}

void Docx_schreiben(const QString& pfad, const Docx& docx, Dateirechte rechte) {
  const QString fehlertext =
      QStringLiteral("Das Dokument %1 konnte nicht geschrieben werden. Ist es noch in einem anderen Programm "
                     "geöffnet? Aktion abgebrochen.")
          .arg(QFileInfo(pfad).fileName());
  // Every part is checked before anything is built, so a broken part leaves an existing file at
  // pfad as it was.
  for (const auto& [name, inhalt] : docx.teile)
    if (!wohlgeformt(name, inhalt))
      throw Fehler(QStringLiteral("Das Dokument %1 konnte nicht erstellt werden: sein Teil %2 ist kein gültiges "
                                  "XML. Aktion abgebrochen.")
                       .arg(QFileInfo(pfad).fileName(), QString::fromStdString(name)));
  // Built in memory: libzip would create its own files beside the target by name. The
  // file is then written as every shared file is, through a scratch file and a rename.
  zip_error_t fehler;
  zip_error_init(&fehler);
  zip_source_t* puffer = zip_source_buffer_create(nullptr, 0, 0, &fehler);
  zip_error_fini(&fehler);
  if (!puffer) throw Fehler(fehlertext);
  // The archive takes over one reference and gives it up when it is closed or discarded. This
  // second one keeps the buffer alive so the finished package can be read after zip_close; the
  // scope guard releases it on every way out.
  zip_source_keep(puffer);
  const auto freigeben = qScopeGuard([puffer] { zip_source_free(puffer); });
  zip_error_init(&fehler);
  zip_t* z = zip_open_from_source(puffer, ZIP_TRUNCATE, &fehler);
  zip_error_fini(&fehler);
  if (!z) {
    zip_source_free(puffer); // the reference the archive did not take
    throw Fehler(fehlertext);
  }
  for (const auto& [name, inhalt] : docx.teile) {
    // The last argument 0 leaves the bytes with docx. libzip reads them only in zip_close, so docx
    // must not change until then.
    zip_source_t* q = zip_source_buffer(z, inhalt.constData(), static_cast<zip_uint64_t>(inhalt.size()), 0);
    if (!q || zip_file_add(z, name.c_str(), q, ZIP_FL_ENC_UTF_8) < 0) {
      // zip_file_add takes over the source only on success; after a failure it still belongs to
      // this function.
      if (q) zip_source_free(q);
      zip_discard(z);
      throw Fehler(fehlertext);
    }
  }
  // The package is actually written here. If that fails the archive stays open and has to be
  // discarded explicitly.
  if (zip_close(z) != 0) {
    zip_discard(z);
    throw Fehler(fehlertext);
  }
  zip_stat_t st;
  zip_stat_init(&st);
  QByteArray paket;
  bool gelesen = zip_source_stat(puffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(puffer) == 0;
  if (gelesen) {
    paket.resize(static_cast<qsizetype>(st.size));
    // The whole package is fetched in one read; anything less than its full size counts as a
    // failure, so no truncated file reaches the disk.
    gelesen = zip_source_read(puffer, paket.data(), st.size) == static_cast<zip_int64_t>(st.size);
    zip_source_close(puffer);
  }
  if (!gelesen) throw Fehler(fehlertext);
  try {
    Datei_atomar_schreiben(pfad, paket, rechte);
  } catch (const DateiFehler&) {
    throw Fehler(fehlertext);
  }
}

QStringList Seriendruckfelder(const Docx& vorlage) {
  Feldsammler s;
  // One collector serves all parts, so a field used in both body and header is listed once.
  for (const auto& [name, inhalt] : vorlage.teile)
    if (misch_teil(name)) felder_sammeln(parsen(inhalt), s);
  return s.namen;
}

Docx Dokument_mischen(const Docx& vorlage, const Feldwerte& werte) {
  // Called only for its exception: a package without a main part stops here instead of being
  // returned unmerged.
  hauptteil(vorlage);
  // Works on a copy, so the same template can be merged again for the next recipient. Parts that
  // hold no merge text keep their bytes exactly.
  Docx d = vorlage;
  for (auto& [name, inhalt] : d.teile) {
    if (!misch_teil(name)) continue;
    pugi::xml_document xml = parsen(inhalt);
    mischen(xml, werte);
    inhalt = ausgeben(xml);
  }
  return d;
}

namespace {

constexpr const char* Beziehungen_Hauptteil = "word/_rels/document.xml.rels";
constexpr const char* Inhaltstypen = "[Content_Types].xml";

// The relationship id a header or footer reference names (r:id, whatever its prefix).
pugi::xml_attribute verweis_id(pugi::xml_node referenz) {
  for (pugi::xml_attribute a = referenz.first_attribute(); a; a = a.next_attribute()) {
    const std::string n = a.name();
    if (n.size() > 3 && n.compare(n.size() - 3, 3, ":id") == 0) return a;
  }
  return {};
}

std::vector<pugi::xml_node> kopf_fuss_verweise(const pugi::xml_node& wurzel) {
  std::vector<pugi::xml_node> r;
  for (const pugi::xpath_node& x : wurzel.select_nodes(".//w:headerReference|.//w:footerReference"))
    r.push_back(x.node());
  return r;
}

// The package name of a relationship target beside the main part.
std::string teilname(const std::string& ziel) { return ziel.rfind('/', 0) == 0 ? ziel.substr(1) : "word/" + ziel; }

// Every letter of a run gets headers and footers of its own, merged with its own
// recipient: copies of the template's parts under new names, with their relationships
// and content types, and the ids that its section properties then name.
class Kopfteile {
public:
  // Without the relationships or the content types no new part can be registered. bereit_ then
  // stays false and Serienbrief_mischen falls back to page breaks. Both lists are parsed once and
  // gathered in memory over all letters.
  Kopfteile(Docx& d, const Docx& vorlage) : d_(d), vorlage_(vorlage) {
    const QByteArray* bez = vorlage.teil(Beziehungen_Hauptteil);
    const QByteArray* typen = vorlage.teil(Inhaltstypen);
    if (!bez || !typen) return;
    beziehungen_ = parsen(*bez);
    typen_ = parsen(*typen);
    bereit_ = true;
  }
  bool bereit() const { return bereit_; }

  // The ids of letter nummer (1-based, above 1) for the template's references.
  std::map<std::string, std::string> anlegen(const std::vector<std::string>& ids, size_t nummer, const Feldwerte& werte) {
    // For letter 2 and an id rId7 with target "header1.xml", this adds the part
    // "word/header1_2.xml", a relationship such as rIdBrief2_1 pointing to "header1_2.xml", and
    // returns rId7 -> rIdBrief2_1. Ids whose relationship or part is missing are skipped and stay
    // out of the map.
    std::map<std::string, std::string> neu;
    pugi::xml_node liste = beziehungen_.child("Relationships");
    for (const std::string& id : ids) {
      pugi::xml_node alt = liste.find_child_by_attribute("Relationship", "Id", id.c_str());
      if (!alt) continue;
      const std::string ziel = alt.attribute("Target").value();
      const std::string name = teilname(ziel);
      // Taken from the template, not from d_: there the part is already merged with the first
      // recipient and has no fields left to fill.
      const QByteArray* inhalt = vorlage_.teil(name);
      if (!inhalt) continue;
      const size_t punkt = ziel.rfind('.');
      const std::string neues_ziel = ziel.substr(0, punkt) + "_" + std::to_string(nummer) +
                                     (punkt == std::string::npos ? "" : ziel.substr(punkt));
      const std::string neuer_name = teilname(neues_ziel);
      pugi::xml_document xml = parsen(*inhalt);
      mischen(xml, werte);
      d_.teile.emplace_back(neuer_name, ausgeben(xml));
      // Pictures of a header keep their own relationships.
      const size_t schnitt = name.rfind('/');
      const std::string bez_alt = name.substr(0, schnitt) + "/_rels/" + name.substr(schnitt + 1) + ".rels";
      if (const QByteArray* b = vorlage_.teil(bez_alt)) {
        const size_t s2 = neuer_name.rfind('/');
        d_.teile.emplace_back(neuer_name.substr(0, s2) + "/_rels/" + neuer_name.substr(s2 + 1) + ".rels", *b);
      }
      std::string neue_id;
      // Repeats until the id is free in the list, as ids within one relationships part must be
      // unique. The counter runs on across letters.
      do neue_id = "rIdBrief" + std::to_string(nummer) + "_" + std::to_string(++zaehler_);
      while (liste.find_child_by_attribute("Relationship", "Id", neue_id.c_str()));
      // Copying the old entry carries its relationship type along; only the id and target are
      // changed.
      pugi::xml_node b = liste.append_copy(alt);
      b.attribute("Id").set_value(neue_id.c_str());
      b.attribute("Target").set_value(neues_ziel.c_str());
      pugi::xml_node typliste = typen_.child("Types");
      const std::string teil_alt = "/" + name, teil_neu = "/" + neuer_name;
      // The copied entry gives the new part the content type of a header or footer. A template
      // part without an Override of its own gets none here either.
      if (pugi::xml_node t = typliste.find_child_by_attribute("Override", "PartName", teil_alt.c_str()))
        typliste.append_copy(t).attribute("PartName").set_value(teil_neu.c_str());
      neu[id] = neue_id;
    }
    return neu;
  }

  // Writes both lists back into the document. Call it after the last anlegen, since until then the
  // new parts exist in d_ but are not yet registered there.
  void abschliessen() {
    if (!bereit_) return;
    *d_.teil(Beziehungen_Hauptteil) = ausgeben(beziehungen_);
    *d_.teil(Inhaltstypen) = ausgeben(typen_);
  }

private:
  // Both are references, so the document and the template must outlive this object.
  Docx& d_;
  const Docx& vorlage_;
  pugi::xml_document beziehungen_, typen_;
  bool bereit_ = false;
  int zaehler_ = 0;
};

// References whose id is not in the map keep it. An empty map therefore changes nothing, which is
// how the first letter retains the template's headers.
void umbenennen(const pugi::xml_node& wurzel, const std::map<std::string, std::string>& ids) {
  for (pugi::xml_node r : kopf_fuss_verweise(wurzel)) {
    pugi::xml_attribute a = verweis_id(r);
    if (!a) continue;
    const auto it = ids.find(a.value());
    if (it != ids.end()) a.set_value(it->second.c_str());
  }
}

// Each letter counts its pages from 1: its section restarts the numbering, in the
// place the section properties keep for it.
void neu_nummerieren(pugi::xml_node abschnitt) {
  pugi::xml_node n = abschnitt.child("w:pgNumType");
  if (!n) {
    // These are the elements that must come after w:pgNumType in section properties. The first
    // child found among them marks the place: with w:pgSz, w:pgMar, w:cols the new element goes
    // before w:cols. If none is present it is appended.
    static const char* const danach[] = {"w:cols",        "w:formProt", "w:vAlign",      "w:noEndnote",
                                         "w:titlePg",     "w:textDirection", "w:bidi",   "w:rtlGutter",
                                         "w:docGrid",     "w:printerSettings", "w:sectPrChange"};
    pugi::xml_node vor;
    for (pugi::xml_node k = abschnitt.first_child(); k && !vor; k = k.next_sibling())
      for (const char* name : danach)
        if (name_ist(k, name)) vor = k;
    n = vor ? abschnitt.insert_child_before("w:pgNumType", vor) : abschnitt.append_child("w:pgNumType");
  }
  // An existing element keeps its other settings, such as the number format; only the start value
  // is set.
  pugi::xml_attribute start = n.attribute("w:start");
  if (!start) start = n.append_attribute("w:start");
  start.set_value("1");
}

} // namespace

Docx Serienbrief_mischen(const Docx& vorlage, const std::vector<Feldwerte>& empfaenger) {
  if (empfaenger.empty()) throw Fehler(QStringLiteral("Es sind keine Empfänger vorhanden. Aktion abgebrochen."));
  // The first letter is the whole template merged, headers and footers included; the further
  // letters are added to its body.
  Docx d = Dokument_mischen(vorlage, empfaenger.front());
  pugi::xml_document ziel = parsen(*d.teil(Hauptteil));
  pugi::xml_node koerper = ziel.child("w:document").child("w:body");
  if (!koerper) throw Fehler(QStringLiteral("Das Word-Dokument enthält keinen Dokumenttext. Aktion abgebrochen."));
  // The section properties close the body; the letters go in front of them.
  pugi::xml_node abschluss = koerper.last_child();
  if (!name_ist(abschluss, "w:sectPr")) abschluss = {};
  // An unmerged body is kept apart as the source, because the fields in ziel are already replaced
  // by the first recipient's values.
  const pugi::xml_document original = parsen(hauptteil(vorlage));
  const pugi::xml_node quelle = original.child("w:document").child("w:body");
  const pugi::xml_node quell_abschluss = name_ist(quelle.last_child(), "w:sectPr") ? quelle.last_child()
                                                                                   : pugi::xml_node();
  // With headers or footers each letter is a section of its own with its own parts;
  // without them a page break parts the letters.
  std::vector<std::string> ids;
  for (pugi::xml_node r : kopf_fuss_verweise(quelle))
    if (pugi::xml_attribute a = verweis_id(r); a && std::find(ids.begin(), ids.end(), a.value()) == ids.end())
      ids.emplace_back(a.value());
  Kopfteile teile(d, vorlage);
  // Separate sections need section properties at the end of both bodies, at least one header or
  // footer reference, and both package lists. If any of these is missing, page breaks are used for
  // all letters.
  const bool abschnitte = abschluss && quell_abschluss && !ids.empty() && teile.bereit();
  std::map<std::string, std::string> vorige; // the ids of the letter before: the first keeps the template's
  for (size_t i = 1; i < empfaenger.size(); ++i) {
    pugi::xml_document brief;
    // The body becomes the root of a fresh document for each recipient, so filling one letter
    // never touches the source.
    brief.append_copy(quelle);
    mischen(brief, empfaenger[i]);
    pugi::xml_node trenner = abschluss ? koerper.insert_child_before("w:p", abschluss) : koerper.append_child("w:p");
    std::map<std::string, std::string> eigene_ids;
    if (abschnitte) {
      // In Word, section properties inside a paragraph describe the section ending there. This
      // separator therefore closes the letter before it and gets that letter's ids, held in
      // vorige. With three letters, the first separator names the template's parts, the second
      // those of letter 2, and the closing properties those of letter 3.
      pugi::xml_node abschnitt = trenner.append_child("w:pPr").append_copy(quell_abschluss);
      umbenennen(abschnitt, vorige);
      neu_nummerieren(abschnitt);
      // i counts from 0, letters from 1, so index 1 is letter 2. The references inside the
      // letter's own body, from sections within the template, are renamed to the same new ids.
      eigene_ids = teile.anlegen(ids, i + 1, empfaenger[i]);
      umbenennen(brief, eigene_ids);
    } else {
      trenner.append_child("w:r").append_child("w:br").append_attribute("w:type") = "page";
    }
    for (pugi::xml_node n = brief.first_child().first_child(); n; n = n.next_sibling()) {
      // The body's closing section properties are not copied; separators and the end of the target
      // body take their place.
      if (name_ist(n, "w:sectPr")) continue;
      if (abschluss) koerper.insert_copy_before(n, abschluss);
      else koerper.append_copy(n);
    }
    vorige = std::move(eigene_ids);
  }
  if (abschnitte) {
    // The properties at the end of the body describe the last letter. With a single recipient
    // vorige is empty, so only the page numbering is set.
    umbenennen(abschluss, vorige);
    neu_nummerieren(abschluss);
    teile.abschliessen();
  }
  *d.teil(Hauptteil) = ausgeben(ziel);
  return d;
}

QStringList Textfelder(const QString& text) {
  Feldsammler s;
  for (auto it = guillemets().globalMatch(text); it.hasNext();) s.merken(it.next().captured(1).trimmed());
  return s.namen;
}

QString Text_mischen(const QString& text, const Feldwerte& werte) {
  QString r;
  qsizetype bis = 0;
  for (auto it = guillemets().globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    // finden trims the name itself. An unknown field is put back with its marks, and since only
    // the original text is searched, guillemets inside a value are not taken for a field. For "An
    // «Name»!" the match runs from 3 to 9: "An ", the value, then "!" from the rest.
    const QString* wert = werte.finden(m.captured(1));
    r += text.mid(bis, m.capturedStart(0) - bis);
    r += wert ? *wert : m.captured(0);
    bis = m.capturedEnd(0);
  }
  return r + text.mid(bis);
}

QString Docx_Text(const Docx& docx) {
  const pugi::xml_document xml = parsen(hauptteil(docx));
  QStringList zeilen;
  for (const pugi::xpath_node& x : xml.select_nodes("//w:body//w:p")) {
    QString zeile;
    for (const pugi::xpath_node& t : x.node().select_nodes(".//w:t|.//w:br|.//w:tab")) {
      const pugi::xml_node n = t.node();
      // The XPath also finds the texts of a text box inside this paragraph. They are skipped
      // because the box's own paragraph yields a line of its own, so no text appears twice.
      if (absatz_von(n) != x.node()) continue;
      if (name_ist(n, "w:t")) zeile += text_von(n);
      else if (name_ist(n, "w:tab")) zeile += u'\t';
      else zeile += u'\n';
    }
    zeilen << zeile;
  }
  return zeilen.join(u'\n');
}

} // namespace velkaro
