// The SEPA bank file of a run of 10,000 debtors: the program's writer (checks, text
// clean-up, XML through pugixml) against writing the same XML with a plain string
// builder, and the writer followed by the German banks' schema check (libxml2).
#include "debit/Bankdaten.h"
#include "debit/Bankverzeichnis.h"
#include "debit/Sepadatei.h"

#include <QRegularExpression>
#include <QString>
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include "bench/Nachweis.h"

#include <vector>

using namespace velkaro;

namespace {

// Also the count Datei_nachweisen and Writer_Aufnahme check against, so a debit dropped on the way
// shows as a shortfall.
constexpr int Schuldner = 10'000;
// Fixed rather than the current time: Zeichenkette carries the same moment as literal text, and
// Bereinigt takes its date as the latest day a mandate may be signed.
const QDateTime Erstellt(QDate(2026, 12, 26), QTime(10, 15, 0));
// Zeichenkette takes only the name from here; IBAN, BIC and creditor id stand in its literals a
// second time and have to be changed together with these.
const Sepa_Glaeubiger Glaeubiger{QStringLiteral("Volkshochschule Musterstadt"), QStringLiteral("DE89370400440532013000"),
                                 QStringLiteral("COBADEFFXXX"), QStringLiteral("DE98ZZZ09999999999")};

// Raw input on purpose: the IBAN has spaces and the name and purpose have umlauts, so the clean-up
// has work to do. Amounts run from 1001 cents for debtor 1 to 11,000 for debtor 10,000, 60,005,000
// cents in all.
std::vector<Sepa_Lastschrift> Lastschriften() {
  std::vector<Sepa_Lastschrift> l;
  for (int i = 1; i <= Schuldner; ++i)
    l.push_back({QString::number(i), 1000 + i, QStringLiteral("Jürgen Müller-Weiß %1").arg(i),
                 QStringLiteral("DE02 1001 0010 0006 8201 01"), QStringLiteral("PBNKDEFFXXX"),
                 QStringLiteral("%1-KURSTEILNAHMEGEBUEHR fuer Jürgen Müller").arg(i), QStringLiteral("M-%1").arg(i),
                 QDate(2025, 3, 1)});
  return l;
}

// The group is opened before the first debit goes in, as sequence type and collection date belong
// to the group. The message id and both group values recur as literals in Zeichenkette.
QByteArray Schreiben(const std::vector<Sepa_Lastschrift>& l) {
  Sepa_Lastschriftdatei d(Glaeubiger, QStringLiteral("VELKARO-E001-20261226101500-00AF"), Erstellt);
  d.Gruppe_beginnen(Sepa_Folge::Erst, QDate(2026, 12, 29));
  for (const auto& x : l) d.Lastschrift_hinzufuegen(x);
  return d.xml();
}

// The same document, built as text from values checked and cleaned (Bereinigt).
QByteArray Zeichenkette(const std::vector<Sepa_Lastschrift>& l) {
  // Added up beforehand because the control sum precedes the entries in the document, once in the
  // group header and once in the payment block.
  int64_t summe = 0;
  for (const auto& x : l) summe += x.cent;
  QString s;
  s += QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:"
      "pain.008.001.08\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n  <CstmrDrctDbtInitn>\n"
      "    <GrpHdr>\n      <MsgId>VELKARO-E001-20261226101500-00AF</MsgId>\n      <CreDtTm>2026-12-26T10:15:00"
      "</CreDtTm>\n      <NbOfTxs>");
  // With a single payment block, header and block state the same count and the same sum.
  s += QString::number(l.size()) + QStringLiteral("</NbOfTxs>\n      <CtrlSum>") + Sepa_Betrag(summe) +
       QStringLiteral("</CtrlSum>\n      <InitgPty>\n        <Nm>") + Glaeubiger.name.toHtmlEscaped() +
       QStringLiteral(
           "</Nm>\n      </InitgPty>\n    </GrpHdr>\n    <PmtInf>\n      <PmtInfId>VELKARO-E001-20261226101500-"
           "00AF-1</PmtInfId>\n      <PmtMtd>DD</PmtMtd>\n      <NbOfTxs>") +
       QString::number(l.size()) + QStringLiteral("</NbOfTxs>\n      <CtrlSum>") + Sepa_Betrag(summe) +
       QStringLiteral("</CtrlSum>\n      <PmtTpInf>\n        <SvcLvl>\n          <Cd>SEPA</Cd>\n        </SvcLvl>\n"
                      "        <LclInstrm>\n          <Cd>CORE</Cd>\n        </LclInstrm>\n        <SeqTp>FRST</SeqTp>\n"
                      "      </PmtTpInf>\n      <ReqdColltnDt>2026-12-29</ReqdColltnDt>\n      <Cdtr>\n        <Nm>") +
       Glaeubiger.name.toHtmlEscaped() +
       QStringLiteral(
           "</Nm>\n      </Cdtr>\n      <CdtrAcct>\n        <Id>\n          <IBAN>DE89370400440532013000</IBAN>\n"
           "        </Id>\n      </CdtrAcct>\n      <CdtrAgt>\n        <FinInstnId>\n          <BICFI>COBADEFFXXX"
           "</BICFI>\n        </FinInstnId>\n      </CdtrAgt>\n      <ChrgBr>SLEV</ChrgBr>\n      <CdtrSchmeId>\n"
           "        <Id>\n          <PrvtId>\n            <Othr>\n              <Id>DE98ZZZ09999999999</Id>\n"
           "              <SchmeNm>\n                <Prtry>SEPA</Prtry>\n              </SchmeNm>\n"
           "            </Othr>\n          </PrvtId>\n        </Id>\n      </CdtrSchmeId>\n");
  // Only name and purpose are escaped; the other values go in as they stand, so the list has to
  // come through Bereinigt first. The line breaks and indents in the literals count too, since
  // Gleichheit compares byte by byte.
  for (const auto& x : l) {
    s += QStringLiteral("      <DrctDbtTxInf>\n        <PmtId>\n          <EndToEndId>") + x.kennung +
         QStringLiteral("</EndToEndId>\n        </PmtId>\n        <InstdAmt Ccy=\"EUR\">") + Sepa_Betrag(x.cent) +
         QStringLiteral("</InstdAmt>\n        <DrctDbtTx>\n          <MndtRltdInf>\n            <MndtId>") + x.mandat +
         QStringLiteral("</MndtId>\n            <DtOfSgntr>") + x.mandat_datum.toString(Qt::ISODate) +
         QStringLiteral("</DtOfSgntr>\n          </MndtRltdInf>\n        </DrctDbtTx>\n        <DbtrAgt>\n"
                        "          <FinInstnId>\n            <BICFI>") +
         x.bic +
         QStringLiteral("</BICFI>\n          </FinInstnId>\n        </DbtrAgt>\n        <Dbtr>\n          <Nm>") +
         x.name.toHtmlEscaped() +
         QStringLiteral("</Nm>\n        </Dbtr>\n        <DbtrAcct>\n          <Id>\n"
                        "            <IBAN>") +
         x.iban + QStringLiteral("</IBAN>\n          </Id>\n        </DbtrAcct>\n        <RmtInf>\n          <Ustrd>") +
         x.zweck.toHtmlEscaped() + QStringLiteral("</Ustrd>\n        </RmtInf>\n      </DrctDbtTxInf>\n");
  }
  s += QStringLiteral("    </PmtInf>\n  </CstmrDrctDbtInitn>\n</Document>\n");
  return s.toUtf8();
}

// The raw debits checked and cleaned as any writer of the file must: IBAN and BIC
// compacted and their form checked, name and purpose in the banks' characters, amount,
// mandate and its date checked, the end-to-end id cleaned; a debit that fails is left out.
std::vector<Sepa_Lastschrift> Bereinigt(std::vector<Sepa_Lastschrift> l) {
  // Static, so the pattern is compiled once and not for every pass inside the clock. It admits no
  // space, which is why spaces are taken out of the mandate before the match.
  static const QRegularExpression mandatszeichen(QStringLiteral("^[A-Za-z0-9/?:().,'+-]{1,35}$"));
  std::vector<Sepa_Lastschrift> gut;
  gut.reserve(l.size());
  // The list was taken by value, so the changes and the later move touch this copy and the
  // caller's raw debits stay usable for the next iteration.
  for (auto& x : l) {
    x.iban = Bankangabe_kompakt(x.iban);
    x.bic = BIC_elfstellig(Bankangabe_kompakt(x.bic));
    x.name = Sepa_Text(x.name, 70);
    x.zweck = Sepa_Text(x.zweck, 140);
    x.mandat.remove(u' ');
    x.kennung = Sepa_Text(x.kennung, 35).remove(u' ');
    // Tested after the spaces are gone, so an id made up of nothing but spaces also gets the
    // placeholder.
    if (x.kennung.isEmpty()) x.kennung = QStringLiteral("NOTPROVIDED");
    // An empty BIC passes, a malformed one does not. The amount may be 1 to 99,999,999,999 cents,
    // that is up to 999,999,999.99 euros, and a mandate signed on the creation day itself still
    // counts.
    if (!IBAN_Form_gueltig(x.iban) || (!x.bic.isEmpty() && !BIC_Form_gueltig(x.bic)) || x.name.isEmpty() ||
        x.cent <= 0 || x.cent > 99'999'999'999 || x.zweck.isEmpty() || !mandatszeichen.match(x.mandat).hasMatch() ||
        !x.mandat_datum.isValid() || x.mandat_datum > Erstellt.date())
      continue;
    gut.push_back(std::move(x));
  }
  return gut;
}

// Every debtor's debit is in the document.
void Datei_nachweisen(benchmark::State& state, const QByteArray& x) {
  // Counting the opening tag finds each debit once, as the closing tag has a slash after the
  // bracket and does not match.
  bench::Nachweis_Anzahl(state, x.count("<DrctDbtTxInf>"), Schuldner, "Lastschriften in der Datei");
}

void Writer(benchmark::State& state) {
  const auto l = Lastschriften();
  QByteArray x;
  // Keeping the result in x leaves the last document for the check after the clock has stopped.
  for (auto _ : state) benchmark::DoNotOptimize(x = Schreiben(l));
  state.SetItemsProcessed(state.iterations() * Schuldner);
  Datei_nachweisen(state, x);
}

// The two halves of the writer: taking the debits in (checks, clean-up), writing the XML.
void Writer_Aufnahme(benchmark::State& state) {
  const auto l = Lastschriften();
  int64_t aufgenommen = 0;
  for (auto _ : state) {
    // A new file object for each iteration, so that every pass takes in the same debits from an
    // empty start.
    Sepa_Lastschriftdatei d(Glaeubiger, QStringLiteral("VELKARO-E001-20261226101500-00AF"), Erstellt);
    d.Gruppe_beginnen(Sepa_Folge::Erst, QDate(2026, 12, 29));
    for (const auto& x : l) d.Lastschrift_hinzufuegen(x);
    benchmark::DoNotOptimize(aufgenommen = d.anzahl());
  }
  state.SetItemsProcessed(state.iterations() * Schuldner);
  bench::Nachweis_Anzahl(state, aufgenommen, Schuldner, "Lastschriften aufgenommen");
}

void Writer_XML(benchmark::State& state) {
  const auto l = Lastschriften();
  // Filled once before the clock starts; the loop then times xml() alone, called again and again
  // on the same object.
  Sepa_Lastschriftdatei d(Glaeubiger, QStringLiteral("VELKARO-E001-20261226101500-00AF"), Erstellt);
  d.Gruppe_beginnen(Sepa_Folge::Erst, QDate(2026, 12, 29));
  for (const auto& x : l) d.Lastschrift_hinzufuegen(x);
  QByteArray x;
  for (auto _ : state) benchmark::DoNotOptimize(x = d.xml());
  state.SetItemsProcessed(state.iterations() * Schuldner);
  Datei_nachweisen(state, x);
}

// The plain builder cleans the same raw input inside the clock, as the writer must.
void Stringbuilder(benchmark::State& state) {
  const auto l = Lastschriften();
  QByteArray x;
  // The copy of the raw list made for Bereinigt's by-value parameter is timed as well.
  for (auto _ : state) benchmark::DoNotOptimize(x = Zeichenkette(Bereinigt(l)));
  state.SetItemsProcessed(state.iterations() * Schuldner);
  Datei_nachweisen(state, x);
}

void Writer_mit_Schemapruefung(benchmark::State& state) {
  const auto l = Lastschriften();
  const QByteArray xsd = QByteArrayLiteral(VELKARO_QUELLORDNER "/../shared/data/sepa/pain.008.001.08_GBIC_4.xsd");
  xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(xsd.constData());
  xmlSchemaPtr schema = xmlSchemaParse(pc);
  // A schema that cannot be read or parsed gives null; the benchmark then ends with an error
  // before the loop.
  if (!schema) {
    state.SkipWithError("schema missing");
    return;
  }
  // Schema and validation context are set up once outside the clock; each iteration pays for
  // writing, parsing and validating the document.
  xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema);
  for (auto _ : state) {
    const QByteArray x = Schreiben(l);
    xmlDocPtr doc = xmlReadMemory(x.constData(), int(x.size()), "sepa.xml", nullptr, 0);
    // Zero means valid; a positive result is a validation error and a negative one an internal
    // failure, and both are reported.
    if (xmlSchemaValidateDoc(vc, doc) != 0) state.SkipWithError("file not valid");
    xmlFreeDoc(doc);
  }
  // The validation context refers to the schema, so it is released first.
  xmlSchemaFreeValidCtxt(vc);
  xmlSchemaFree(schema);
  xmlSchemaFreeParserCtxt(pc);
  state.SetItemsProcessed(state.iterations() * Schuldner);
}

// Both builders write the same document.
void Gleichheit(benchmark::State& state) {
  const auto l = Lastschriften();
  const QByteArray a = Schreiben(l), b = Zeichenkette(Bereinigt(l));
  const bool gleich = a == b;
  if (!gleich) {
    // Finds the first differing byte, or the end of the shorter document, and prints 200 bytes of
    // each from 80 before it: a difference at 1000 shows bytes 920 to 1119, one at 30 starts at 0.
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    fprintf(stderr, "writer:  %s\nbuilder: %s\n", a.mid(std::max<qsizetype>(0, i - 80), 200).constData(),
            b.mid(std::max<qsizetype>(0, i - 80), 200).constData());
  }
  // The comparison is already done; the loop only gives the framework its iteration, and its time
  // says nothing about either builder.
  for (auto _ : state) benchmark::DoNotOptimize(gleich);
  if (!gleich) state.SkipWithError("the string builder writes another document");
}

} // namespace

// Registered first, so in the default order a difference between the builders is reported ahead of
// the timings that compare them.
BENCHMARK(Gleichheit)->Iterations(1);
BENCHMARK(Writer)->Unit(benchmark::kMillisecond);
BENCHMARK(Writer_Aufnahme)->Unit(benchmark::kMillisecond);
BENCHMARK(Writer_XML)->Unit(benchmark::kMillisecond);
BENCHMARK(Stringbuilder)->Unit(benchmark::kMillisecond);
BENCHMARK(Writer_mit_Schemapruefung)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
