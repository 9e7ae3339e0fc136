/*
 * Holds a set of SEPA direct debits in memory and turns it into pain.008 XML or an HTML list, and
 * reads such a file back. Gruppe_beginnen opens a group of one sequence type and due date, and
 * Lastschrift_hinzufuegen checks a debit and adds it to the last group, so a group has to come
 * first. A group keeps the texts of its debits in one UTF-8 buffer, and each debit holds its
 * amount and the offsets into that buffer. lesen and auswahl build their result through the same
 * two methods, so their debits meet the same checks. schreiben gives the finished XML its final
 * name only after it is complete on disk.
 */
#include "debit/Sepadatei.h"

#include "core/Texte.h"

#include "core/Textdatei.h"
#include "core/Umschrift.h"
#include "debit/Bankdaten.h"
#include "debit/Bankdateien.h"
#include "debit/Bankverzeichnis.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <unistd.h>

namespace velkaro {
namespace {

// The ranges are spelled out because QChar's own letter and digit tests would also accept umlauts
// and other scripts. Sepa_Text replaces what fails here, while the mandate check rejects it.
bool sepaZeichen(QChar c) {
  const char16_t z = c.unicode();
  if ((z >= u'A' && z <= u'Z') || (z >= u'a' && z <= u'z') || (z >= u'0' && z <= u'9')) return true;
  switch (z) {
  case u'/':
  case u'-':
  case u'?':
  case u':':
  case u'(':
  case u')':
  case u'.':
  case u',':
  case u'\'':
  case u'+':
  case u' ': return true;
  default: return false;
  }
}

// pugixml delivers its output in chunks. Appending them to puffer lets xml() add fixed tags to the
// same buffer in between, in file order.
struct Schreiber : pugi::xml_writer {
  QByteArray puffer;
  void write(const void* daten, size_t groesse) override {
    puffer.append(static_cast<const char*>(daten), qsizetype(groesse));
  }
};

pugi::xml_node kind(pugi::xml_node n, const char* name) { return n.append_child(name); }
// Takes zero-terminated UTF-8, so the texts in a group's buffer go in without a detour through
// QString. pugixml copies the text, so the source need not outlive the call.
pugi::xml_node kind(pugi::xml_node n, const char* name, const char* text) {
  pugi::xml_node k = n.append_child(name);
  k.text().set(text);
  return k;
}
// The temporary UTF-8 array lives until the end of the full expression, and by then the text has
// been copied.
pugi::xml_node kind(pugi::xml_node n, const char* name, const QString& text) {
  return kind(n, name, text.toUtf8().constData());
}

// A bank without a BIC is written as Othr/Id with NOTPROVIDED instead of an empty BICFI, which
// would not satisfy the schema's pattern.
void institut(pugi::xml_node agt, const QString& bic) {
  pugi::xml_node fi = kind(agt, "FinInstnId");
  if (bic.isEmpty()) kind(kind(fi, "Othr"), "Id", QStringLiteral("NOTPROVIDED"));
  else kind(fi, "BICFI", bic);
}

void konto(pugi::xml_node acct, const QString& iban) { kind(kind(acct, "Id"), "IBAN", iban); }

// Added in whole cents, so the control sums carry no rounding error.
template <class Posten> int64_t gruppensumme(const std::vector<Posten>& posten) {
  int64_t s = 0;
  for (const auto& p : posten) s += p.cent;
  return s;
}

} // namespace

const char* Sepa_Folge_Code(Sepa_Folge folge) {
  switch (folge) {
  case Sepa_Folge::Erst: return "FRST";
  case Sepa_Folge::Folge: return "RCUR";
  case Sepa_Folge::Einmal: return "OOFF";
  }
  // Reached only for a value that has no case above.
  return "OOFF";
}

// The result has at most maximal characters, all from the permitted set, and is empty when nothing
// usable remains; callers test for that where a text is required.
QString Sepa_Text(const QString& text, int maximal) {
  // Most texts need nothing: only the characters of the set, single blanks inside.
  bool rein = !text.isEmpty() && text.front() != u' ' && text.back() != u' ';
  for (qsizetype i = 0; rein && i < text.size(); ++i)
    rein = sepaZeichen(text[i]) && !(text[i] == u' ' && i > 0 && text[i - 1] == u' ');
  // The cut may fall right behind a word, so the end is trimmed again: "AB CD" cut to 3 is "AB "
  // and becomes "AB".
  if (rein) return text.size() <= maximal ? text : text.left(maximal).trimmed();
  // Blanks inside are folded to one, none at either end.
  QString aus;
  aus.reserve(std::min<qsizetype>(text.size() * 2, maximal) + 2);
  bool blank = false;
  const auto anhaengen = [&](QChar c) {
    if (c == u' ') {
      // A blank is only remembered and written when another character follows. Leading and
      // trailing blanks thus vanish and runs shrink to one: "  A  B " gives "A B".
      blank = !aus.isEmpty();
      return;
    }
    if (blank) aus += u' ';
    blank = false;
    aus += c;
  };
  for (QChar c : text) {
    // Tested once per source character, but one step can add a pending blank and several
    // written-out characters, so the text may overshoot and is cut after the loop.
    if (aus.size() >= maximal) break;
    // Unseen in the entry, so no blank in the file either.
    if (Formatzeichen(c.unicode())) continue;
    if (sepaZeichen(c)) {
      anhaengen(c);
    } else {
      // Written out, or a letter with marks keeps its base letter; anything else is a blank.
      const QString u = Zeichen_umschreiben(c);
      // One unsuitable character in the replacement discards all of it in favour of a single
      // blank.
      if (u.isEmpty() || !std::all_of(u.begin(), u.end(), sepaZeichen)) anhaengen(QChar(u' '));
      else
        for (QChar z : u) anhaengen(z);
    }
  }
  // With a limit of 3, "AB C" reaches four characters because the blank and the C arrive together.
  // The cut leaves "AB ", and the loop below takes off the blank.
  aus.truncate(maximal);
  while (aus.endsWith(u' ')) aus.chop(1);
  return aus;
}

QString Sepa_Mandatsreferenz(const QString& text, int maximal) {
  // Cleaned in full length first and cut only after the blanks are gone. With a limit of 4, "AB
  // CD" gives "ABCD"; cutting first would leave "ABC".
  QString r = Sepa_Text(text, std::numeric_limits<int>::max() / 4).remove(u' ');
  r.truncate(maximal);
  return r;
}

// Expects a non-negative amount, since the two decimals are made digit by digit from the
// remainder: 123405 gives "1234.05" and 5 gives "0.05". The decimal point does not depend on the
// locale.
QString Sepa_Betrag(int64_t cent) {
  QString t = QString::number(cent / 100);
  const int rest = int(cent % 100);
  t += u'.';
  t += QChar(u'0' + rest / 10);
  t += QChar(u'0' + rest % 10);
  return t;
}

// Only brings the creditor's data into the form for the file. A constructor has no result to
// return, so Gruppe_beginnen judges whether the data are usable.
Sepa_Lastschriftdatei::Sepa_Lastschriftdatei(const Sepa_Glaeubiger& g, const QString& nachricht,
                                             const QDateTime& erstellt)
    : glaeubiger_{Sepa_Text(g.name, 70), Bankangabe_kompakt(g.iban), Bankangabe_kompakt(g.bic),
                  Glaeubiger_ID_kompakt(g.glaeubiger_id)},
      nachricht_(Sepa_Text(nachricht, 32)), erstellt_(erstellt) {}

Sepa_Ergebnis Sepa_Lastschriftdatei::Gruppe_beginnen(Sepa_Folge folge, const QDate& faellig) {
  const Sepa_Glaeubiger& g = glaeubiger_;
  // An empty BIC is allowed, an ill-formed one is not. An invalid due date is reported with the
  // same code as a wrong creditor.
  if (g.name.isEmpty() || !IBAN_Form_gueltig(g.iban) || (!g.bic.isEmpty() && !BIC_Form_gueltig(g.bic)) ||
      Glaeubiger_ID_pruefen(g.glaeubiger_id) != 1 || !faellig.isValid())
    return Sepa_Glaeubiger_falsch;
  // Only the last group is compared, so unsorted input makes more groups: first, recurring, first
  // on the same day gives three. Callers that want few groups must sort beforehand.
  if (!gruppen_.empty() && gruppen_.back().folge == folge && gruppen_.back().faellig == faellig) return Sepa_OK;
  gruppen_.push_back({folge, faellig, {}, {}});
  return Sepa_OK;
}

// Returns the first rule that is broken. The group is touched only after all checks have passed,
// so a rejected debit leaves no trace.
Sepa_Ergebnis Sepa_Lastschriftdatei::Lastschrift_hinzufuegen(const Sepa_Lastschrift& l) {
  // No group exists until Gruppe_beginnen has succeeded once.
  if (gruppen_.empty()) return Sepa_Glaeubiger_falsch;
  Sepa_Lastschrift p;
  p.iban = Bankangabe_kompakt(l.iban);
  if (!IBAN_Form_gueltig(p.iban)) return Sepa_IBAN_falsch;
  p.bic = BIC_elfstellig(Bankangabe_kompakt(l.bic));
  if (!p.bic.isEmpty() && !BIC_Form_gueltig(p.bic)) return Sepa_BIC_falsch;
  p.name = Sepa_Text(l.name, 70);
  if (p.name.isEmpty()) return Sepa_Name_fehlt;
  // The banks take at most 999,999,999.99 per debit.
  if (l.cent <= 0 || l.cent > 99'999'999'999) return Sepa_Betrag_fehlt;
  p.cent = l.cent;
  p.zweck = Sepa_Text(l.zweck, 140);
  if (p.zweck.isEmpty()) return Sepa_Zweck_fehlt;
  // Apart from its blanks the reference is not altered: a character outside the set is rejected
  // and not replaced, since a changed reference would name another mandate.
  p.mandat = QString(l.mandat).remove(u' ');
  if (p.mandat.isEmpty() || p.mandat.size() > 35) return Sepa_Mandat_falsch;
  for (QChar c : p.mandat)
    if (!sepaZeichen(c)) return Sepa_Mandat_falsch;
  // The day of creation itself is still accepted. If the creation time is invalid, its date is
  // null and lies before every valid date, so each debit is refused here.
  if (!l.mandat_datum.isValid() || l.mandat_datum > erstellt_.date()) return Sepa_Mandatsdatum_falsch;
  p.mandat_datum = l.mandat_datum;
  p.kennung = Sepa_Text(l.kennung, 35).remove(u' ');
  // The end-to-end reference must not be empty in the file, so this fixed word stands in for it.
  if (p.kennung.isEmpty()) p.kennung = QStringLiteral("NOTPROVIDED");
  Gruppe& g = gruppen_.back();
  Posten posten{p.cent, {}};
  // The order must match the values of Feld, because the loop index is what g.text later looks up.
  const QString felder[Felder] = {
      p.kennung, Sepa_Betrag(p.cent), p.mandat, p.mandat_datum.toString(Qt::ISODate), p.bic, p.name, p.iban, p.zweck};
  for (int f = 0; f < Felder; ++f) {
    // An offset and not a pointer, since growing the buffer can move it.
    posten.lage[f] = g.texte.size();
    // At most three bytes of UTF-8 per UTF-16 unit, and the zero byte.
    g.texte.resize(posten.lage[f] + felder[f].size() * 3 + 1);
    QStringEncoder utf8(QStringEncoder::Utf8);
    char* ende = utf8.appendToBuffer(g.texte.data() + posten.lage[f], felder[f]);
    *ende++ = '\0';
    // Gives back what the worst case did not need: "AB" first gets 7 bytes and keeps 3, including
    // the zero byte at which readers stop.
    g.texte.resize(ende - g.texte.constData());
  }
  g.posten.push_back(posten);
  return Sepa_OK;
}

int Sepa_Lastschriftdatei::anzahl() const {
  int n = 0;
  for (const auto& g : gruppen_) n += int(g.posten.size());
  return n;
}

int64_t Sepa_Lastschriftdatei::summe() const {
  int64_t s = 0;
  for (const auto& g : gruppen_) s += gruppensumme(g.posten);
  return s;
}

// The file is written part by part: the frame's tags carry no content and are
// fixed; every part with content is a small pugixml document, printed at its depth
// and emptied for the next, so a run of any size needs no tree of the whole file.
QByteArray Sepa_Lastschriftdatei::xml() const {
  Schreiber s;
  // About a kilobyte per debit: the file is written without growing its buffer again and again.
  s.puffer.reserve(4096 + qsizetype(anzahl()) * 1024);
  pugi::xml_document teil;
  // Prints each top node of teil at the given depth and then empties it. Node handles taken before
  // the call, such as kopf or tx, are invalid afterwards.
  const auto drucken = [&](unsigned tiefe) {
    for (pugi::xml_node n : teil.children()) n.print(s, "  ", pugi::format_default, pugi::encoding_utf8, tiefe);
    teil.reset();
  };
  s.puffer += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.008.001.08\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
              "  <CstmrDrctDbtInitn>\n";
  pugi::xml_node kopf = kind(teil, "GrpHdr");
  kind(kopf, "MsgId", nachricht_);
  // Whole seconds without a time zone; lesen parses with the same pattern.
  kind(kopf, "CreDtTm", erstellt_.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
  kind(kopf, "NbOfTxs", QString::number(anzahl()));
  kind(kopf, "CtrlSum", Sepa_Betrag(summe()));
  kind(kind(kopf, "InitgPty"), "Nm", glaeubiger_.name);
  drucken(2);

  int nummer = 0;
  for (const Gruppe& g : gruppen_) {
    // An empty group is left out before nummer is raised, so the PmtInfId values run on without a
    // gap. anzahl() and summe() are not affected, as it adds nothing to them.
    if (g.posten.empty()) continue;
    s.puffer += "    <PmtInf>\n";
    // The schema prescribes the sequence of these elements, so reordering the calls here or in the
    // debit below would make the file invalid.
    kind(teil, "PmtInfId", QStringLiteral("%1-%2").arg(nachricht_).arg(++nummer));
    kind(teil, "PmtMtd", QStringLiteral("DD"));
    kind(teil, "NbOfTxs", QString::number(g.posten.size()));
    kind(teil, "CtrlSum", Sepa_Betrag(gruppensumme(g.posten)));
    pugi::xml_node art = kind(teil, "PmtTpInf");
    kind(kind(art, "SvcLvl"), "Cd", QStringLiteral("SEPA"));
    kind(kind(art, "LclInstrm"), "Cd", QStringLiteral("CORE"));
    kind(art, "SeqTp", QString::fromLatin1(Sepa_Folge_Code(g.folge)));
    kind(teil, "ReqdColltnDt", g.faellig.toString(Qt::ISODate));
    kind(kind(teil, "Cdtr"), "Nm", glaeubiger_.name);
    konto(kind(teil, "CdtrAcct"), glaeubiger_.iban);
    institut(kind(teil, "CdtrAgt"), glaeubiger_.bic);
    kind(teil, "ChrgBr", QStringLiteral("SLEV"));
    pugi::xml_node othr = kind(kind(kind(kind(teil, "CdtrSchmeId"), "Id"), "PrvtId"), "Othr");
    kind(othr, "Id", glaeubiger_.glaeubiger_id);
    kind(kind(othr, "SchmeNm"), "Prtry", QStringLiteral("SEPA"));
    drucken(3);
    for (const Posten& p : g.posten) {
      // Returns a pointer into the group's buffer, usable because the group does not change while
      // it is being written.
      const auto t = [&](Feld f) { return g.text(p, f); };
      pugi::xml_node tx = kind(teil, "DrctDbtTxInf");
      kind(kind(tx, "PmtId"), "EndToEndId", t(Kennung));
      kind(tx, "InstdAmt", t(Betrag)).append_attribute("Ccy") = "EUR";
      pugi::xml_node mandat = kind(kind(tx, "DrctDbtTx"), "MndtRltdInf");
      kind(mandat, "MndtId", t(Mandat));
      kind(mandat, "DtOfSgntr", t(Datum));
      pugi::xml_node fi = kind(kind(tx, "DbtrAgt"), "FinInstnId");
      if (*t(BIC) == '\0') kind(kind(fi, "Othr"), "Id", "NOTPROVIDED");
      else kind(fi, "BICFI", t(BIC));
      kind(kind(tx, "Dbtr"), "Nm", t(Name));
      kind(kind(kind(tx, "DbtrAcct"), "Id"), "IBAN", t(IBAN));
      kind(kind(tx, "RmtInf"), "Ustrd", t(Zweck));
      drucken(3);
    }
    s.puffer += "    </PmtInf>\n";
  }
  s.puffer += "  </CstmrDrctDbtInitn>\n</Document>\n";
  return s.puffer;
}

// On false, fehler holds the reason and no scratch file is meant to remain; on true, fehler is
// left as it was.
bool Sepa_Lastschriftdatei::schreiben(const QString& pfad, QString& fehler) const {
  // Written under the scratch name and renamed only when complete, so an incomplete
  // file never carries a bank file's name.
  const QFileInfo ziel(pfad);
  // The scratch file lies in the target's own folder, so the renaming stays within one file
  // system.
  const QString arbeit = ziel.dir().filePath(Bankdatei_Arbeitsname(ziel.fileName()));
  const QByteArray inhalt = xml();
  // A scratch file left by a run that broke off goes first, a link planted at its name
  // too (never what it points to); the new one is created with the folder's group rights
  // (bank data: nothing for others).
  ::unlink(QFile::encodeName(arbeit).constData());
  const int fd = Datei_neu_anlegen(arbeit);
  // errno is read at once, before another call can overwrite it.
  if (fd < 0) {
    fehler = Systemfehler(errno);
    return false;
  }
  QFile datei;
  // AutoCloseHandle makes datei the owner of fd. A short write counts as a failure, and flush must
  // come before the fsync below, which only covers data that has left QFile's buffer.
  bool ok = datei.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) &&
            datei.write(inhalt) == inhalt.size() && datei.flush();
  if (!ok) fehler = datei.errorString();
  // QFile knows nothing of fsync: its reason comes from the system.
  if (ok && ::fsync(datei.handle()) != 0) {
    ok = false;
    fehler = Systemfehler(errno);
  }
  // Closed before the renaming, so the file gets its final name only after this process has
  // finished with it.
  datei.close();
  if (ok && !Bankdatei_umbenennen(ziel.dir().path(), QFileInfo(arbeit).fileName(), ziel.fileName())) {
    ok = false;
    fehler = QStringLiteral("Die Datei %1 konnte nicht angelegt werden.").arg(ziel.fileName());
  }
  if (!ok) QFile::remove(arbeit);
  return ok;
}

namespace {
// An absent element yields an empty string and not a null pointer, because pugixml lets null nodes
// be queried. The checks on the values then decide whether that is acceptable.
const char* pfad_text(pugi::xml_node n, const char* pfad) { return n.first_element_by_path(pfad).text().as_string(); }
QString qtext(pugi::xml_node n, const char* pfad) { return QString::fromUtf8(pfad_text(n, pfad)); }

// "1234.56" in cents; -1 when it is no amount of that form.
int64_t cent_aus(const QString& t) {
  const qsizetype punkt = t.indexOf(u'.');
  // At least one digit before the point and exactly two characters after it: "1234.56" has its
  // point at 4 and 7 - 4 = 3, giving 123456. ".50" and "12.5" yield -1, which
  // Lastschrift_hinzufuegen refuses as an amount.
  if (punkt < 1 || t.size() - punkt != 3) return -1;
  bool ok1 = false, ok2 = false;
  const int64_t euro = t.left(punkt).toLongLong(&ok1);
  const int64_t rest = t.mid(punkt + 1).toLongLong(&ok2);
  return ok1 && ok2 && euro >= 0 ? euro * 100 + rest : -1;
}
} // namespace

// Reads as a stream and stops behind the group header, so a large file costs no more than a small
// one. Damage further down goes unnoticed here.
bool Sepa_Kopf_lesen(const QString& pfad, QString& nachricht, int& anzahl) {
  QFile f(pfad);
  if (!f.open(QIODevice::ReadOnly)) return false;
  QXmlStreamReader x(&f);
  QString feld;
  nachricht.clear();
  // Stays -1 when the header has no count, which the final test tells apart from a count of 0.
  anzahl = -1;
  while (!x.atEnd() && !x.hasError()) {
    x.readNext();
    if (x.isStartElement()) {
      feld = x.name().toString();
    } else if (x.isEndElement()) {
      if (x.name() == u"GrpHdr") break;
      // Without this, the line breaks and indentation after an end tag would be taken as the
      // content of the field just read.
      feld.clear();
    } else if (x.isCharacters()) {
      if (feld == u"MsgId") nachricht = x.text().toString();
      else if (feld == u"NbOfTxs") anzahl = x.text().toInt();
    }
  }
  return !nachricht.isEmpty() && anzahl >= 0;
}

// The file is either taken over completely or not at all: the first invalid group or debit ends
// the reading with nullopt and a reason in fehler.
std::optional<Sepa_Lastschriftdatei> Sepa_Lastschriftdatei::lesen(const QString& pfad, QString& fehler) {
  pugi::xml_document doc;
  const pugi::xml_parse_result r = doc.load_file(QFile::encodeName(pfad).constData());
  if (!r) {
    fehler = QString::fromUtf8(r.description());
    return std::nullopt;
  }
  const pugi::xml_node wurzel = doc.child("Document").child("CstmrDrctDbtInitn");
  const pugi::xml_node kopf = wurzel.child("GrpHdr");
  const pugi::xml_node erste = wurzel.child("PmtInf");
  if (!kopf || !erste) {
    fehler = QStringLiteral("keine SEPA-Lastschriftdatei");
    return std::nullopt;
  }
  // The creditor comes from the first group and is applied to the whole file; the creditor data of
  // later groups are not read.
  const Sepa_Glaeubiger g{qtext(erste, "Cdtr/Nm"), qtext(erste, "CdtrAcct/Id/IBAN"),
                          qtext(erste, "CdtrAgt/FinInstnId/BICFI"), qtext(erste, "CdtrSchmeId/Id/PrvtId/Othr/Id")};
  Sepa_Lastschriftdatei datei(g, qtext(kopf, "MsgId"),
                              QDateTime::fromString(qtext(kopf, "CreDtTm"), QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
  // The constructor has cleaned and shortened the message id; the one in the file is put back
  // unchanged.
  datei.nachricht_ = qtext(kopf, "MsgId");
  for (pugi::xml_node pmt : wurzel.children("PmtInf")) {
    const QString seq = qtext(pmt, "PmtTpInf/SeqTp");
    // Any code other than FRST and RCUR, an absent one included, is taken as a one-off debit.
    const Sepa_Folge folge = seq == u"FRST"   ? Sepa_Folge::Erst
                             : seq == u"RCUR" ? Sepa_Folge::Folge
                                              : Sepa_Folge::Einmal;
    // Neighbouring groups with the same sequence type and due date are merged here, so the result
    // can have fewer groups than the file.
    if (datei.Gruppe_beginnen(folge, QDate::fromString(qtext(pmt, "ReqdColltnDt"), Qt::ISODate)) != Sepa_OK) {
      fehler = QStringLiteral("ungültige Gruppe");
      return std::nullopt;
    }
    for (pugi::xml_node tx : pmt.children("DrctDbtTxInf")) {
      Sepa_Lastschrift l{qtext(tx, "PmtId/EndToEndId"),
                         cent_aus(qtext(tx, "InstdAmt")),
                         qtext(tx, "Dbtr/Nm"),
                         qtext(tx, "DbtrAcct/Id/IBAN"),
                         qtext(tx, "DbtrAgt/FinInstnId/BICFI"),
                         qtext(tx, "RmtInf/Ustrd"),
                         qtext(tx, "DrctDbtTx/MndtRltdInf/MndtId"),
                         QDate::fromString(qtext(tx, "DrctDbtTx/MndtRltdInf/DtOfSgntr"), Qt::ISODate)};
      if (const int e = datei.Lastschrift_hinzufuegen(l); e != Sepa_OK) {
        fehler = QStringLiteral("ungültige Lastschrift %1 (%2)").arg(l.kennung).arg(e);
        return std::nullopt;
      }
    }
  }
  return datei;
}

// Decodes the texts into separate strings, so the entries stay valid after this object is gone.
// The order is that of the groups and of the debits within them.
std::vector<Sepa_Eintrag> Sepa_Lastschriftdatei::lastschriften() const {
  std::vector<Sepa_Eintrag> alle;
  for (const Gruppe& g : gruppen_)
    for (const Posten& p : g.posten) {
      const auto t = [&](Feld f) { return QString::fromUtf8(g.text(p, f)); };
      alle.push_back({g.folge,
                      g.faellig,
                      {t(Kennung), p.cent, t(Name), t(IBAN), t(BIC), t(Zweck), t(Mandat),
                       QDate::fromString(t(Datum), Qt::ISODate)}});
    }
  return alle;
}

Sepa_Lastschriftdatei Sepa_Lastschriftdatei::auswahl(const std::function<bool(const Sepa_Lastschrift&)>& behalten) const {
  // Copying first keeps the creditor, message id and creation time; only the groups are rebuilt.
  // If nothing is kept, the result has no groups.
  Sepa_Lastschriftdatei neu(*this);
  neu.gruppen_.clear();
  for (const Sepa_Eintrag& e : lastschriften()) {
    if (!behalten(e.lastschrift)) continue;
    // The texts are the file's already: taken in again unchanged.
    neu.Gruppe_beginnen(e.folge, e.faellig);
    neu.Lastschrift_hinzufuegen(e.lastschrift);
  }
  return neu;
}

QByteArray Sepa_Lastschriftdatei::html() const {
  // Texts are escaped before they go into the page, as a message id read from a file has not been
  // limited to the SEPA characters.
  const auto e = [](const QString& t) { return t.toHtmlEscaped(); };
  QString h = QStringLiteral("<!DOCTYPE html>\r\n<html lang=\"de\"><head><meta charset=\"utf-8\">"
                             "<title>SEPA-Lastschriften %1</title></head><body>\r\n")
                  .arg(e(nachricht_));
  // All values go into one arg call, which replaces the markers in a single pass, so a "%2" inside
  // a name is not taken for a marker.
  h += QStringLiteral("<h1>SEPA-Lastschriften</h1>\r\n<p>Gläubiger: %1<br>IBAN: %2<br>BIC: %3<br>Gläubiger-ID: %4<br>"
                      "Erstellt: %5<br>Anzahl: %6<br>Summe: %7 EUR</p>\r\n")
           .arg(e(glaeubiger_.name), e(glaeubiger_.iban), e(glaeubiger_.bic), e(glaeubiger_.glaeubiger_id),
                erstellt_.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), QString::number(anzahl()),
                Sepa_Betrag(summe()));
  for (const Gruppe& g : gruppen_) {
    // Left out as in xml(), otherwise a table with nothing but its heading would appear.
    if (g.posten.empty()) continue;
    h += QStringLiteral("<h2>%1, fällig am %2</h2>\r\n<table border=\"1\"><tr><th>Referenz</th><th>Name</th>"
                        "<th>IBAN</th><th>BIC</th><th>Mandat</th><th>vom</th><th>Verwendungszweck</th>"
                        "<th>Betrag</th></tr>\r\n")
             .arg(QString::fromLatin1(Sepa_Folge_Code(g.folge)), g.faellig.toString(QStringLiteral("dd.MM.yyyy")));
    for (const Posten& p : g.posten) {
      const auto u = [&](Feld f) { return e(QString::fromUtf8(g.text(p, f))); };
      // The date is stored in ISO form and turned into the German form for display, while the
      // amount comes from the cents and keeps its decimal point.
      h += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td><td>%7</td>"
                          "<td align=\"right\">%8</td></tr>\r\n")
               .arg(u(Kennung), u(Name), u(IBAN), u(BIC), u(Mandat),
                    QDate::fromString(QString::fromUtf8(g.text(p, Datum)), Qt::ISODate)
                        .toString(QStringLiteral("dd.MM.yyyy")),
                    u(Zweck), Sepa_Betrag(p.cent));
    }
    h += QStringLiteral("</table>\r\n");
  }
  h += QStringLiteral("</body></html>\r\n");
  return h.toUtf8();
}

} // namespace velkaro
