#include "persons/Teilnehmerliste.h"

#include "persons/Mandat.h"

namespace velkaro {

std::vector<Teilnehmerzeile> Teilnehmerliste_laden(Datenbank& db, const Bedingung* bedingung) {
  QString sql = QStringLiteral("select [tln_id], [tln_name], [tln_vorname] from [teilnehmer] "
                               "where [Tln_geloescht] = 0");
  std::vector<Wert> werte;
  QString klausel = bedingung ? bedingung->klausel.trimmed() : QString();
  if (klausel.startsWith(QStringLiteral("where "), Qt::CaseInsensitive)) klausel = klausel.mid(6);
  if (!klausel.isEmpty()) {
    sql += QStringLiteral(" and ( %1 )").arg(klausel);
    werte = bedingung->werte;
  }
  sql += QStringLiteral(" order by [tln_name], [tln_vorname];");
  std::vector<Teilnehmerzeile> zeilen;
  Abfrage q(db, sql, werte);
  while (q.naechste()) zeilen.push_back({q.zahl(0), q.text(1), q.text(2)});
  return zeilen;
}

QString Teilnehmer_Nr(int64_t id) { return Mandatsnummer_Stamm(id); }

bool Volltext_trifft(const QString& name, const QString& vorname, const QString& suchtext) {
  return name.contains(suchtext, Qt::CaseInsensitive) || vorname.contains(suchtext, Qt::CaseInsensitive);
}

bool Name_beginnt_mit_Buchstabe(const QString& name, QChar buchstabe) {
  return !name.isEmpty() && name.at(0) == buchstabe;
}

bool Name_beginnt_mit(const QString& name, const QString& getippt) {
  return name.startsWith(getippt, Qt::CaseInsensitive);
}

} // namespace velkaro

namespace velkaro {

namespace {

QString ohne_where(const QString& klausel) {
  QString k = klausel.trimmed();
  if (k.startsWith(QStringLiteral("where "), Qt::CaseInsensitive)) k = k.mid(6);
  return k;
}

Teilnehmerlistenmodell::Zeile zeile_lesen(const Abfrage& q) {
  Teilnehmerlistenmodell::Zeile z;
  z.id = q.zahl(0);
  z.name_null = q.istNull(1);
  z.vorname_null = q.istNull(2);
  z.name = q.text(1);
  z.vorname = q.text(2);
  if (q.spaltenanzahl() > 3) {
    z.geburtsdatum = q.text(3);
    z.strasse = q.text(4);
  }
  return z;
}

// The key fields of an order, the id always last so that every key is unique.
enum Feld { Id, Name, Vorname };
std::vector<Feld> schluessel(int sortierung) {
  switch (sortierung) {
  case 0: return {Id};
  case 2: return {Vorname, Id};
  default: return {Name, Vorname, Id};
  }
}

QString spaltenname(Feld f) {
  switch (f) {
  case Id: return QStringLiteral("[tln_id]");
  case Name: return QStringLiteral("[tln_name]");
  default: return QStringLiteral("[tln_vorname]");
  }
}

Wert schluesselwert(const Teilnehmerlistenmodell::Zeile& z, Feld f) {
  switch (f) {
  case Id: return Wert(static_cast<long long>(z.id));
  case Name: return z.name_null ? Wert() : Wert(z.name);
  default: return z.vorname_null ? Wert() : Wert(z.vorname);
  }
}

bool istNull(const Wert& w) { return std::holds_alternative<std::monostate>(w.wert()); }

// One stage of the rows beyond an anchor: the key fields before one field equal to the
// anchor's, that field beyond it.
struct Stufe {
  QString bedingung;
  std::vector<Wert> werte;
  // The fields fixed by the stage's equalities stay out of its order: the engine would
  // otherwise sort every row of the range instead of reading the index in its order.
  size_t fest = 0;
};

// The rows after (or before) the anchor in the order of the key fields, as stages from
// the last field to the first. Each stage is an equality on the first fields and a range
// on the next one, which the engine seeks in the name index: a single condition over
// every field ("or" within "and") let it only bound the name and walk every row of that
// name, a few thousand for a common one in a large file. A Null sorts before every
// value, as in the engine's order.
std::vector<Stufe> stufen(const std::vector<Feld>& felder, const std::vector<Wert>& anker, bool nach) {
  std::vector<Stufe> ergebnis;
  for (size_t j = felder.size(); j-- > 0;) {
    Stufe gleich;
    QStringList teile;
    for (size_t i = 0; i < j; ++i) {
      if (istNull(anker[i])) {
        teile << spaltenname(felder[i]) + QStringLiteral(" is null");
      } else {
        teile << spaltenname(felder[i]) + QStringLiteral(" = ?");
        gleich.werte.push_back(anker[i]);
      }
    }
    const auto stufe = [&](const QString& bedingung, const Wert* wert) {
      Stufe s = gleich;
      s.fest = j;
      s.bedingung = (QStringList(teile) << spaltenname(felder[j]) + bedingung).join(QStringLiteral(" and "));
      if (wert) s.werte.push_back(*wert);
      ergebnis.push_back(std::move(s));
    };
    if (nach) {
      if (istNull(anker[j])) stufe(QStringLiteral(" is not null"), nullptr);
      else stufe(QStringLiteral(" > ?"), &anker[j]);
    } else if (!istNull(anker[j])) {
      stufe(QStringLiteral(" < ?"), &anker[j]);
      if (felder[j] != Id) stufe(QStringLiteral(" is null"), nullptr);
    }
  }
  return ergebnis;
}

int text_vergleichen(const QString& a, bool a_null, const QString& b, bool b_null) {
  if (a_null || b_null) return int(b_null) - int(a_null);
  return Kollation_vergleichen(a, b);
}

} // namespace

Teilnehmerlistenmodell::Teilnehmerlistenmodell(QObject* eltern) : Teilnehmerlistenmodell(eltern, false) {}
Teilnehmerlistenmodell::Teilnehmerlistenmodell(QObject* eltern, bool mit_anschrift)
    : Schluesselfenster(eltern, true), mit_anschrift_(mit_anschrift) {}

QString Teilnehmerlistenmodell::auswahl() const {
  return QStringLiteral("select [tln_id], [tln_name], [tln_vorname]%1 from [teilnehmer] where [Tln_geloescht] = 0")
      .arg(mit_anschrift_ ? QStringLiteral(", [tln_geburtsdatum], [tln_strasse]") : QString());
}

void Teilnehmerlistenmodell::bedingung_setzen(const Bedingung* bedingung) {
  if (bedingung && !ohne_where(bedingung->klausel).isEmpty()) bedingung_ = *bedingung;
  else bedingung_.reset();
}

int Teilnehmerlistenmodell::marke(const Zeile& z) const {
  if (!markiert()) return -1;
  return Volltext_trifft(z.name, z.vorname, suchtext_) ? 0 : 1;
}

bool Teilnehmerlistenmodell::vorher(const Zeile& a, const Zeile& b) const {
  if (geteilt() && a.marke != b.marke) return a.marke < b.marke;
  for (Feld f : schluessel(sortierung_)) {
    int v = 0;
    if (f == Id) v = a.id < b.id ? -1 : (a.id > b.id);
    else if (f == Name) v = text_vergleichen(a.name, a.name_null, b.name, b.name_null);
    else v = text_vergleichen(a.vorname, a.vorname_null, b.vorname, b.vorname_null);
    if (v != 0) return v < 0;
  }
  return false;
}

std::vector<Teilnehmerlistenmodell::Zeile>
Teilnehmerlistenmodell::abschnitt_holen(int teil, const Zeile* anker, Richtung richtung, int anzahl) const {
  const bool nach = richtung == Richtung::Nach;
  const std::vector<Feld> felder = schluessel(sortierung_);
  std::vector<Zeile> ergebnis;
  std::optional<Zeile> stelle;
  if (anker) stelle = *anker;
  // Hits are found by LIKE, which is wider than the mark (it folds umlauts too); the
  // mark decides on every row read.
  const QString muster = u'%' + Like_Text(suchtext_) + u'%';
  while (static_cast<int>(ergebnis.size()) < anzahl) {
    std::vector<Stufe> folge(1); // without an anchor: from the start (or the end)
    if (stelle) {
      std::vector<Wert> anker_werte;
      for (Feld f : felder) anker_werte.push_back(schluesselwert(*stelle, f));
      folge = stufen(felder, anker_werte, nach);
    }
    const int grenze = anzahl - static_cast<int>(ergebnis.size());
    int gelesen = 0;
    for (const Stufe& stufe : folge) {
      QString sql = auswahl();
      std::vector<Wert> werte;
      if (bedingung_) {
        sql += QStringLiteral(" and ( %1 )").arg(ohne_where(bedingung_->klausel));
        werte = bedingung_->werte;
      }
      if (teil == 0) {
        sql += QStringLiteral(" and ([tln_name] like ? escape '\\' or [tln_vorname] like ? escape '\\')");
        werte.emplace_back(muster);
        werte.emplace_back(muster);
      }
      if (!stufe.bedingung.isEmpty()) {
        sql += QStringLiteral(" and ") + stufe.bedingung;
        werte.insert(werte.end(), stufe.werte.begin(), stufe.werte.end());
      }
      QStringList ordnung;
      for (size_t i = stufe.fest; i < felder.size(); ++i)
        ordnung << spaltenname(felder[i]) + (nach ? QString() : QStringLiteral(" desc"));
      sql += QStringLiteral(" order by %1 limit %2;").arg(ordnung.join(QStringLiteral(", "))).arg(grenze - gelesen);
      Abfrage q(Hauptdatenbank(), sql, werte);
      while (q.naechste()) {
        ++gelesen;
        Zeile z = zeile_lesen(q);
        z.marke = marke(z);
        stelle = z;
        if (teil < 0 || z.marke == teil) ergebnis.push_back(std::move(z));
      }
      if (gelesen == grenze) break;
    }
    // Every stage ran dry: the list ends here. Otherwise rows without the mark were
    // read too, and the next round goes on from the last row read.
    if (gelesen < grenze) break;
  }
  return ergebnis;
}

std::vector<Teilnehmerlistenmodell::Zeile> Teilnehmerlistenmodell::holen(const Zeile* anker, Richtung richtung,
                                                                         int anzahl, bool* weiter) const {
  // One more than asked for tells whether the list goes on.
  std::vector<Zeile> ergebnis;
  if (!geteilt()) {
    ergebnis = abschnitt_holen(-1, anker, richtung, anzahl + 1);
  } else {
    const bool nach = richtung == Richtung::Nach;
    int teil = anker ? anker->marke : (nach ? 0 : 1);
    for (; teil >= 0 && teil <= 1 && static_cast<int>(ergebnis.size()) <= anzahl; teil += nach ? 1 : -1) {
      std::vector<Zeile> stueck = abschnitt_holen(teil, anker && anker->marke == teil ? anker : nullptr, richtung,
                                                  anzahl + 1 - static_cast<int>(ergebnis.size()));
      for (Zeile& z : stueck) ergebnis.push_back(std::move(z));
    }
  }
  *weiter = static_cast<int>(ergebnis.size()) > anzahl;
  if (*weiter) ergebnis.resize(static_cast<size_t>(anzahl));
  return ergebnis;
}

std::optional<Teilnehmerlistenmodell::Zeile> Teilnehmerlistenmodell::lesen(int64_t id) const {
  QString sql = auswahl() + QStringLiteral(" and [tln_id] = ?");
  std::vector<Wert> werte{Wert(static_cast<long long>(id))};
  if (bedingung_) {
    sql += QStringLiteral(" and ( %1 )").arg(ohne_where(bedingung_->klausel));
    werte.insert(werte.end(), bedingung_->werte.begin(), bedingung_->werte.end());
  }
  Abfrage q(Hauptdatenbank(), sql + u';', werte);
  if (!q.naechste()) return std::nullopt;
  Zeile z = zeile_lesen(q);
  z.marke = marke(z);
  return z;
}

void Teilnehmerlistenmodell::laden() {
  suchtext_.clear();
  springen(std::nullopt);
}

int Teilnehmerlistenmodell::sortieren(int spalte, int64_t id) {
  sortierung_ = spalte;
  return springen(id != 0 ? lesen(id) : std::nullopt);
}

int Teilnehmerlistenmodell::laden_bei(int64_t id) {
  suchtext_.clear();
  return sortieren(sortierung_, id);
}

void Teilnehmerlistenmodell::markieren(const QString& suchtext) {
  suchtext_ = suchtext;
  sortieren(3);
}

int Teilnehmerlistenmodell::buchstabe_finden(QChar buchstabe) {
  const QString anfang(buchstabe);
  Bedingung b;
  Bedingung_beginnt_mit(b, QStringLiteral("[tln_name]"), anfang, 0);
  QString sql = auswahl() +
                QStringLiteral(" and %1 and substr([tln_name], 1, 1) = ? collate binary").arg(ohne_where(b.klausel));
  std::vector<Wert> werte = b.werte;
  werte.emplace_back(anfang);
  if (bedingung_) {
    sql += QStringLiteral(" and ( %1 )").arg(ohne_where(bedingung_->klausel));
    werte.insert(werte.end(), bedingung_->werte.begin(), bedingung_->werte.end());
  }
  sql += QStringLiteral(" order by [tln_name], [tln_vorname], [tln_id] limit 1;");
  int64_t id = 0;
  {
    Abfrage q(Hauptdatenbank(), sql, werte);
    if (q.naechste()) id = q.zahl(0);
  }
  return id != 0 ? sortieren(1, id) : -1;
}

int Teilnehmerlistenmodell::anfang_finden(const QString& getippt) {
  Bedingung b;
  Bedingung_beginnt_mit(b, QStringLiteral("[tln_name]"), getippt, 0);
  QString sql = auswahl() + QStringLiteral(" and ") + ohne_where(b.klausel);
  std::vector<Wert> werte = b.werte;
  if (bedingung_) {
    sql += QStringLiteral(" and ( %1 )").arg(ohne_where(bedingung_->klausel));
    werte.insert(werte.end(), bedingung_->werte.begin(), bedingung_->werte.end());
  }
  QStringList ordnung;
  for (Feld f : schluessel(sortierung_)) ordnung << spaltenname(f);
  sql += QStringLiteral(" order by %1;").arg(ordnung.join(QStringLiteral(", ")));
  // Only the names with that beginning are read, by the name index.
  std::optional<Zeile> erste;
  {
    Abfrage q(Hauptdatenbank(), sql, werte);
    while (q.naechste()) {
      Zeile z = zeile_lesen(q);
      if (!Name_beginnt_mit(z.name, getippt)) continue;
      z.marke = marke(z);
      if (!erste || vorher(z, *erste)) erste = z;
      if (!geteilt() || erste->marke == 0) break;
    }
  }
  if (!erste) return -1;
  const int gefunden = zeile_von(erste->id);
  return gefunden >= 0 ? gefunden : sortieren(sortierung_, erste->id);
}

int Teilnehmerlistenmodell::columnCount(const QModelIndex& eltern) const { return eltern.isValid() ? 0 : 4; }

QVariant Teilnehmerlistenmodell::data(const QModelIndex& index, int rolle) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Zeile& z = zeilen_[static_cast<size_t>(index.row())];
  if (rolle == TagRolle && index.column() == 0) return QString::number(z.id);
  if (rolle != Qt::DisplayRole) return {};
  switch (index.column()) {
  case 0: return Teilnehmer_Nr(z.id);
  case 1: return z.name;
  case 2: return z.vorname;
  case 3: return z.marke < 0 ? QString() : QString::number(z.marke);
  default: return {};
  }
}

QVariant Teilnehmerlistenmodell::headerData(int abschnitt, Qt::Orientation richtung, int rolle) const {
  static const char* const titel[4] = {"Nr", "Name", "Vorname", "Select"};
  if (richtung != Qt::Horizontal || rolle != Qt::DisplayRole || abschnitt < 0 || abschnitt > 3) return {};
  return QString::fromUtf8(titel[abschnitt]);
}

} // namespace velkaro
