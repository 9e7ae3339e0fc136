#include "debit/Sepadatei.h"

#include "debit/Bankdaten.h"
#include "debit/Bankdateien.h"
#include "debit/Bankverzeichnis.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <pugixml.hpp>

#include <string>
#include <unistd.h>

namespace velkaro {
namespace {

bool sepaZeichen(QChar c) {
  const char16_t z = c.unicode();
  if ((z >= u'A' && z <= u'Z') || (z >= u'a' && z <= u'z') || (z >= u'0' && z <= u'9')) return true;
  switch (z) {
  case u'/': case u'-': case u'?': case u':': case u'(': case u')': case u'.': case u',':
  case u'\'': case u'+': case u' ':
    return true;
  default:
    return false;
  }
}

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

struct Schreiber : pugi::xml_writer {
  std::string puffer;
  void write(const void* daten, size_t groesse) override { puffer.append(static_cast<const char*>(daten), groesse); }
};

pugi::xml_node kind(pugi::xml_node n, const char* name) { return n.append_child(name); }
pugi::xml_node kind(pugi::xml_node n, const char* name, const QByteArray& text) {
  pugi::xml_node k = n.append_child(name);
  k.text().set(text.constData());
  return k;
}
pugi::xml_node kind(pugi::xml_node n, const char* name, const QString& text) { return kind(n, name, text.toUtf8()); }

void institut(pugi::xml_node agt, const QString& bic) {
  pugi::xml_node fi = kind(agt, "FinInstnId");
  if (bic.isEmpty()) kind(kind(fi, "Othr"), "Id", QStringLiteral("NOTPROVIDED"));
  else kind(fi, "BICFI", bic);
}

void konto(pugi::xml_node acct, const QString& iban) { kind(kind(acct, "Id"), "IBAN", iban); }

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
  return "OOFF";
}

QString Sepa_Text(const QString& text, int maximal) {
  // Most texts need nothing: only the characters of the set, single blanks inside.
  bool rein = !text.isEmpty() && text.front() != u' ' && text.back() != u' ';
  for (qsizetype i = 0; rein && i < text.size(); ++i)
    rein = sepaZeichen(text[i]) && !(text[i] == u' ' && i > 0 && text[i - 1] == u' ');
  if (rein) return text.size() <= maximal ? text : text.left(maximal).trimmed();
  QString aus;
  aus.reserve(text.size());
  for (QChar c : text) {
    if (sepaZeichen(c)) {
      aus += c;
    } else if (const char* u = umschrift(c.unicode())) {
      aus += QLatin1String(u);
    } else {
      // A letter with marks keeps its base letter; anything else is a blank.
      const QString zerlegt = QString(c).normalized(QString::NormalizationForm_D);
      if (!zerlegt.isEmpty() && zerlegt.size() > 1 && sepaZeichen(zerlegt.at(0))) aus += zerlegt.at(0);
      else aus += u' ';
    }
  }
  return aus.simplified().left(maximal).trimmed();
}

QString Sepa_Betrag(int64_t cent) {
  return QStringLiteral("%1.%2").arg(cent / 100).arg(cent % 100, 2, 10, QChar(u'0'));
}

Sepa_Lastschriftdatei::Sepa_Lastschriftdatei(const Sepa_Glaeubiger& g, const QString& nachricht,
                                             const QDateTime& erstellt)
    : glaeubiger_{Sepa_Text(g.name, 70), Bankangabe_kompakt(g.iban), Bankangabe_kompakt(g.bic),
                  Bankangabe_kompakt(g.glaeubiger_id)},
      nachricht_(Sepa_Text(nachricht, 32)), erstellt_(erstellt) {}

int Sepa_Lastschriftdatei::Gruppe_beginnen(Sepa_Folge folge, const QDate& faellig) {
  const Sepa_Glaeubiger& g = glaeubiger_;
  if (g.name.isEmpty() || !IBAN_Form_gueltig(g.iban) || (!g.bic.isEmpty() && !BIC_Form_gueltig(g.bic)) ||
      Glaeubiger_ID_pruefen(g.glaeubiger_id) != 1 || !faellig.isValid())
    return Sepa_Glaeubiger_falsch;
  if (!gruppen_.empty() && gruppen_.back().folge == folge && gruppen_.back().faellig == faellig) return Sepa_OK;
  gruppen_.push_back({folge, faellig, {}});
  return Sepa_OK;
}

int Sepa_Lastschriftdatei::Lastschrift_hinzufuegen(const Sepa_Lastschrift& l) {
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
  p.mandat = QString(l.mandat).remove(u' ');
  if (p.mandat.isEmpty() || p.mandat.size() > 35) return Sepa_Mandat_falsch;
  for (QChar c : p.mandat)
    if (!sepaZeichen(c)) return Sepa_Mandat_falsch;
  if (!l.mandat_datum.isValid() || l.mandat_datum > erstellt_.date()) return Sepa_Mandatsdatum_falsch;
  p.mandat_datum = l.mandat_datum;
  p.kennung = Sepa_Text(l.kennung, 35).remove(u' ');
  if (p.kennung.isEmpty()) p.kennung = QStringLiteral("NOTPROVIDED");
  gruppen_.back().posten.push_back({p.cent,
                                    {p.kennung.toUtf8(), Sepa_Betrag(p.cent).toUtf8(), p.mandat.toUtf8(),
                                     p.mandat_datum.toString(Qt::ISODate).toUtf8(), p.bic.toUtf8(), p.name.toUtf8(),
                                     p.iban.toUtf8(), p.zweck.toUtf8()}});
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

QByteArray Sepa_Lastschriftdatei::xml() const {
  pugi::xml_document doc;
  pugi::xml_node dekl = doc.append_child(pugi::node_declaration);
  dekl.append_attribute("version") = "1.0";
  dekl.append_attribute("encoding") = "UTF-8";
  pugi::xml_node dokument = kind(doc, "Document");
  dokument.append_attribute("xmlns") = "urn:iso:std:iso:20022:tech:xsd:pain.008.001.08";
  dokument.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  pugi::xml_node wurzel = kind(dokument, "CstmrDrctDbtInitn");

  pugi::xml_node kopf = kind(wurzel, "GrpHdr");
  kind(kopf, "MsgId", nachricht_);
  kind(kopf, "CreDtTm", erstellt_.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
  kind(kopf, "NbOfTxs", QString::number(anzahl()));
  kind(kopf, "CtrlSum", Sepa_Betrag(summe()));
  kind(kind(kopf, "InitgPty"), "Nm", glaeubiger_.name);

  int nummer = 0;
  for (const Gruppe& g : gruppen_) {
    if (g.posten.empty()) continue;
    pugi::xml_node pmt = kind(wurzel, "PmtInf");
    kind(pmt, "PmtInfId", QStringLiteral("%1-%2").arg(nachricht_).arg(++nummer));
    kind(pmt, "PmtMtd", QStringLiteral("DD"));
    kind(pmt, "NbOfTxs", QString::number(g.posten.size()));
    kind(pmt, "CtrlSum", Sepa_Betrag(gruppensumme(g.posten)));
    pugi::xml_node art = kind(pmt, "PmtTpInf");
    kind(kind(art, "SvcLvl"), "Cd", QStringLiteral("SEPA"));
    kind(kind(art, "LclInstrm"), "Cd", QStringLiteral("CORE"));
    kind(art, "SeqTp", QString::fromLatin1(Sepa_Folge_Code(g.folge)));
    kind(pmt, "ReqdColltnDt", g.faellig.toString(Qt::ISODate));
    kind(kind(pmt, "Cdtr"), "Nm", glaeubiger_.name);
    konto(kind(pmt, "CdtrAcct"), glaeubiger_.iban);
    institut(kind(pmt, "CdtrAgt"), glaeubiger_.bic);
    kind(pmt, "ChrgBr", QStringLiteral("SLEV"));
    pugi::xml_node othr = kind(kind(kind(kind(pmt, "CdtrSchmeId"), "Id"), "PrvtId"), "Othr");
    kind(othr, "Id", glaeubiger_.glaeubiger_id);
    kind(kind(othr, "SchmeNm"), "Prtry", QStringLiteral("SEPA"));
    for (const Posten& p : g.posten) {
      const auto& t = p.t;
      pugi::xml_node tx = kind(pmt, "DrctDbtTxInf");
      kind(kind(tx, "PmtId"), "EndToEndId", t[Kennung]);
      kind(tx, "InstdAmt", t[Betrag]).append_attribute("Ccy") = "EUR";
      pugi::xml_node mandat = kind(kind(tx, "DrctDbtTx"), "MndtRltdInf");
      kind(mandat, "MndtId", t[Mandat]);
      kind(mandat, "DtOfSgntr", t[Datum]);
      pugi::xml_node fi = kind(kind(tx, "DbtrAgt"), "FinInstnId");
      if (t[BIC].isEmpty()) kind(kind(fi, "Othr"), "Id", QByteArrayLiteral("NOTPROVIDED"));
      else kind(fi, "BICFI", t[BIC]);
      kind(kind(tx, "Dbtr"), "Nm", t[Name]);
      kind(kind(kind(tx, "DbtrAcct"), "Id"), "IBAN", t[IBAN]);
      kind(kind(tx, "RmtInf"), "Ustrd", t[Zweck]);
    }
  }
  Schreiber s;
  doc.save(s, "  ", pugi::format_default, pugi::encoding_utf8);
  return QByteArray::fromStdString(s.puffer);
}

bool Sepa_Lastschriftdatei::schreiben(const QString& pfad, QString& fehler) const {
  // Written under the scratch name and renamed only when complete, so an incomplete
  // file never carries a bank file's name.
  const QFileInfo ziel(pfad);
  const QString arbeit = ziel.dir().filePath(Bankdatei_Arbeitsname(ziel.fileName()));
  QFile datei(arbeit);
  const QByteArray inhalt = xml();
  bool ok = datei.open(QIODevice::WriteOnly | QIODevice::Truncate) && datei.write(inhalt) == inhalt.size() &&
            datei.flush();
  if (ok) ok = ::fsync(datei.handle()) == 0;
  if (!ok) fehler = datei.errorString();
  datei.close();
  if (ok && !Bankdatei_umbenennen(ziel.dir().path(), datei.fileName().section(u'/', -1), ziel.fileName())) {
    ok = false;
    fehler = QStringLiteral("Die Datei %1 konnte nicht angelegt werden.").arg(ziel.fileName());
  }
  if (!ok) QFile::remove(arbeit);
  return ok;
}

QByteArray Sepa_Lastschriftdatei::html() const {
  const auto e = [](const QString& t) { return t.toHtmlEscaped(); };
  QString h = QStringLiteral("<!DOCTYPE html>\r\n<html lang=\"de\"><head><meta charset=\"utf-8\">"
                             "<title>SEPA-Lastschriften %1</title></head><body>\r\n")
                  .arg(e(nachricht_));
  h += QStringLiteral("<h1>SEPA-Lastschriften</h1>\r\n<p>Gläubiger: %1<br>IBAN: %2<br>BIC: %3<br>Gläubiger-ID: %4<br>"
                      "Erstellt: %5<br>Anzahl: %6<br>Summe: %7 EUR</p>\r\n")
           .arg(e(glaeubiger_.name), e(glaeubiger_.iban), e(glaeubiger_.bic), e(glaeubiger_.glaeubiger_id),
                erstellt_.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), QString::number(anzahl()),
                Sepa_Betrag(summe()));
  for (const Gruppe& g : gruppen_) {
    if (g.posten.empty()) continue;
    h += QStringLiteral("<h2>%1, fällig am %2</h2>\r\n<table border=\"1\"><tr><th>Referenz</th><th>Name</th>"
                        "<th>IBAN</th><th>BIC</th><th>Mandat</th><th>vom</th><th>Verwendungszweck</th>"
                        "<th>Betrag</th></tr>\r\n")
             .arg(QString::fromLatin1(Sepa_Folge_Code(g.folge)), g.faellig.toString(QStringLiteral("dd.MM.yyyy")));
    for (const Posten& p : g.posten) {
      const auto u = [&](Feld f) { return e(QString::fromUtf8(p.t[f])); };
      h += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td><td>%7</td>"
                          "<td align=\"right\">%8</td></tr>\r\n")
               .arg(u(Kennung), u(Name), u(IBAN), u(BIC), u(Mandat),
                    QDate::fromString(QString::fromUtf8(p.t[Datum]), Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy")),
                    u(Zweck), Sepa_Betrag(p.cent));
    }
    h += QStringLiteral("</table>\r\n");
  }
  h += QStringLiteral("</body></html>\r\n");
  return h.toUtf8();
}

} // namespace velkaro
