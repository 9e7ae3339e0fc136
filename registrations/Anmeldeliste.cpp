#include "registrations/Anmeldeliste.h"

#include "core/Datum.h"
#include "core/Listenfueller.h"
#include "core/Meldungen.h"
#include "registrations/Anmeldedaten.h"

#include <QCoreApplication>
#include <algorithm>

namespace velkaro {

const std::array<Anmeldespalte, Anmeldespalten> Anmeldelistenspalten = {{
    {"Anmeldung", 110},  {"Status", 50},        {"KursNr", 40},      {"Name", 70},
    {"Vorname", 70},     {"Teiln.-Name", 70},   {"Teiln.-Vorname", 70}, {"Anrede", 40},
    {"Strasse", 60},     {"PLZ", 35},           {"Ort", 60},         {"Geburtstag", 60},
    {"Tel priv.", 60},   {"Tel mobil", 60},     {"Mail", 100},       {"BIC", 100},
    {"IBAN", 100},       {"Bank", 100},         {"Kontoinhaber", 100}, {"Anmerkung", 200},
    {"in Kurs", 22},     {"Bearbeitung", 200},  {"Teiln-ID", 35},    {"Kursbeginn", 60},
}};

namespace {

// The text fields of the selection, by the selection field's code.
const char* Textfeld(int code) {
  switch (code) {
  case 2: return "Nachname";
  case 3: return "Vorname";
  case 4: return "Strasse";
  case 5: return "PLZ";
  case 6: return "Ort";
  case 8: return "Telpriv";
  case 9: return "Telmobil";
  case 10: return "eMail";
  case 11: return "IBAN";
  default: return nullptr;
  }
}

std::optional<QDate> Datum_des_Textes(const QString& text) {
  QString t = text, normal;
  if (!Datum_pruefen(t, normal)) return std::nullopt;
  return Datum_aus_Text(normal);
}

} // namespace

Anmeldeabfrage Anmeldeabfrage_bauen(const Anmeldefilter& f, const QString& sortierfeld) {
  Anmeldeabfrage a;
  QString zeitraum;
  std::vector<Wert> zeitraumwerte;
  if (f.von.isEmpty() != f.bis.isEmpty()) {
    a.abbruch = QStringLiteral("Bitte refassen Sie den Kursbeginnzeitraum vollständig");
    return a;
  }
  if (!f.von.isEmpty()) {
    const auto von = Datum_des_Textes(f.von), bis = Datum_des_Textes(f.bis);
    if (von && bis) {
      if (*bis < *von) {
        a.abbruch = QStringLiteral("Bitte erfassen Sie den Kursbeginnzeitraum chronologisch");
        return a;
      }
      zeitraum = QStringLiteral(" and ([Kursbeginn] >= ? and [Kursbeginn] <= ?) ");
      zeitraumwerte = {*von, *bis};
    }
  }

  QString sql = QStringLiteral("select * from [Anmeldungen]");
  if (f.status == Status_alle) {
    sql += QStringLiteral(" where [Status] <> -2 ");
  } else {
    sql += QStringLiteral(" where [Status] = ? ");
    a.werte.emplace_back(f.status);
  }
  if (f.jahr > 0) {
    sql += QStringLiteral(" and cast(strftime('%Y', [Anmeldezeitpunkt]) as integer) = ? ");
    a.werte.emplace_back(f.jahr);
  }
  sql += zeitraum;
  a.werte.insert(a.werte.end(), zeitraumwerte.begin(), zeitraumwerte.end());
  if (f.kursnummer.toUpper() != u"ALLE") {
    sql += QStringLiteral(" and [Kursnummer] = ? ");
    a.werte.emplace_back(f.kursnummer);
  }
  sql += QStringLiteral(" and ");
  if (const char* feld = Textfeld(f.selektierfeld)) {
    sql += QStringLiteral(" ([%1] like ? escape '\\') ").arg(QLatin1String(feld));
    a.werte.emplace_back(u'%' + Like_Text(f.inhalt) + u'%');
  } else if (f.selektierfeld == 1 || f.selektierfeld == 7) {
    const auto datum = Datum_des_Textes(f.inhalt);
    if (datum) {
      sql += QStringLiteral(" (substr([%1], 1, 10) = ?) ")
                 .arg(QLatin1String(f.selektierfeld == 1 ? "Anmeldezeitpunkt" : "Geburtstag"));
      a.werte.emplace_back(*datum);
    } else {
      a.hinweis = QStringLiteral("Sie haben kein gültiges Datum erfasst.");
      sql += QStringLiteral(" ( [ID] = -1 ) ");
    }
  } else if (f.selektierfeld == 12) {
    sql += f.inhalt == u"J" ? QStringLiteral(" ( [Uebernahme_in_Kurs] = 1 ) ")
                            : QStringLiteral(" ( [Uebernahme_in_Kurs] = 0 or [Uebernahme_in_Kurs] is null ) ");
  } else {
    sql += QStringLiteral(" ( [ID] <> -1 ) ");
  }
  // Only the two orders the list offers; the field name is never the user's text.
  const QString sortierung = sortierfeld == u"Geburtstag" ? QStringLiteral("Geburtstag")
                                                          : QStringLiteral("Anmeldezeitpunkt");
  a.ordnung = sql.size();
  sql += QStringLiteral(" order by [%1], [ID] ;").arg(sortierung);
  a.sql = sql;
  return a;
}

std::vector<Anmeldezeile> Anmeldungen_lesen(const Anmeldeabfrage& abfrage) {
  std::vector<Anmeldezeile> zeilen;
  Abfrage q(Anmeldedatenbank(), abfrage.sql, abfrage.werte);
  while (q.naechste()) zeilen.push_back(Anmeldezeile_aus(q));
  return zeilen;
}

Anmeldelisteneintrag Anmeldelisteneintrag_aus(const Anmeldezeile& z) {
  Anmeldelisteneintrag e;
  e.id = z.id;
  qsizetype laenge = 0;
  for (const QString& s : z.spalten) laenge += s.size();
  e.text.reserve(laenge);
  for (int i = 0; i < Anmeldespalten; ++i) {
    e.text += z.spalten[static_cast<size_t>(i)];
    e.ende[static_cast<size_t>(i)] = static_cast<uint32_t>(e.text.size());
  }
  return e;
}

Anmeldezeile Anmeldezeile_von(const Anmeldelisteneintrag& e) {
  Anmeldezeile z;
  z.id = e.id;
  for (int i = 0; i < Anmeldespalten; ++i) z.spalten[static_cast<size_t>(i)] = e.spalte(i).toString();
  return z;
}

std::vector<Anmeldelisteneintrag> Anmeldelisteneintraege_lesen(const Anmeldeabfrage& abfrage) {
  std::vector<Anmeldelisteneintrag> zeilen;
  Abfrage q(Anmeldedatenbank(), abfrage.sql, abfrage.werte);
  while (q.naechste()) zeilen.push_back(Anmeldelisteneintrag_aus(Anmeldezeile_aus(q)));
  return zeilen;
}

std::optional<Anmeldelisteneintrag> Anmeldelisteneintrag_lesen(const Anmeldeabfrage& abfrage, int64_t id) {
  std::vector<Wert> werte = abfrage.werte;
  werte.emplace_back(static_cast<long long>(id));
  Abfrage q(Anmeldedatenbank(), abfrage.sql.left(abfrage.ordnung) + QStringLiteral(" and [ID] = ? ;"), werte);
  if (!q.naechste()) return std::nullopt;
  return Anmeldelisteneintrag_aus(Anmeldezeile_aus(q));
}

void Anmeldelistenmodell::setzen(std::vector<Anmeldelisteneintrag> zeilen) {
  beginResetModel();
  zeilen_ = std::move(zeilen);
  endResetModel();
}

void Anmeldelistenmodell::sortieren(int spalte) {
  if (spalte < 0 || spalte >= Anmeldespalten) return;
  emit layoutAboutToBeChanged();
  std::stable_sort(zeilen_.begin(), zeilen_.end(), [spalte](const Anmeldelisteneintrag& a, const Anmeldelisteneintrag& b) {
    return a.spalte(spalte).compare(b.spalte(spalte)) < 0;
  });
  emit layoutChanged();
}

int Anmeldelistenmodell::zeile_von(int64_t id) const {
  for (size_t i = 0; i < zeilen_.size(); ++i)
    if (zeilen_[i].id == id) return static_cast<int>(i);
  return -1;
}

void Anmeldelistenmodell::ersetzen(int i, Anmeldelisteneintrag e) {
  zeilen_[static_cast<size_t>(i)] = std::move(e);
  emit dataChanged(index(i, 0), index(i, Anmeldespalten - 1));
}

void Anmeldelistenmodell::entfernen(int i) {
  beginRemoveRows({}, i, i);
  zeilen_.erase(zeilen_.begin() + i);
  endRemoveRows();
}

int Anmeldelistenmodell::rowCount(const QModelIndex& eltern) const {
  return eltern.isValid() ? 0 : static_cast<int>(zeilen_.size());
}

int Anmeldelistenmodell::columnCount(const QModelIndex& eltern) const {
  return eltern.isValid() ? 0 : Anmeldespalten;
}

QVariant Anmeldelistenmodell::data(const QModelIndex& index, int rolle) const {
  if (!index.isValid() || index.row() >= zeilen()) return {};
  const Anmeldelisteneintrag& e = zeile(index.row());
  if (rolle == Qt::DisplayRole) return e.spalte(index.column()).toString();
  if (rolle == TagRolle && index.column() == 0) return QString::number(e.id);
  return {};
}

QVariant Anmeldelistenmodell::headerData(int abschnitt, Qt::Orientation richtung, int rolle) const {
  if (richtung != Qt::Horizontal || rolle != Qt::DisplayRole || abschnitt < 0 || abschnitt >= Anmeldespalten)
    return {};
  return QString::fromUtf8(Anmeldelistenspalten[static_cast<size_t>(abschnitt)].titel);
}

Anmeldezeile Anmeldezeile_aus(const Abfrage& q) {
  Anmeldezeile z;
  z.id = q.zahl("ID");
  auto& s = z.spalten;
  s[0] = Zeitpunkt_zeigen(q.text("Anmeldezeitpunkt"));
  s[1] = q.istNull("Status") ? QString() : Status_Listentext(q.zahl("Status"));
  s[2] = q.text("Kursnummer");
  s[3] = q.text("Nachname");
  s[4] = q.text("Vorname");
  s[5] = q.text("TeilnehmerNachname");
  s[6] = q.text("TeilnehmerVorname");
  s[7] = q.text("Anrede");
  s[8] = q.text("Strasse");
  s[9] = q.text("PLZ");
  s[10] = q.text("Ort");
  s[11] = Datum_zeigen(q.text("Geburtstag"));
  s[12] = q.text("Telpriv");
  s[13] = q.text("Telmobil");
  s[14] = q.text("eMail");
  s[15] = q.text("BIC");
  s[16] = q.text("IBAN").remove(u' ');
  s[17] = q.text("Bank");
  s[18] = q.text("Kontoinhaber");
  s[19] = q.text("Anmerkung");
  s[20] = q.ja("Uebernahme_in_Kurs") ? QStringLiteral("Ja") : QStringLiteral("Nein");
  s[21] = q.text("Bearbeitungsbemerkung");
  s[22] = q.istNull("Teilnehmer_ID") ? QString() : QString::number(q.zahl("Teilnehmer_ID"));
  s[23] = Datum_zeigen(q.text("Kursbeginn"));
  return z;
}

std::vector<QString> Anmeldekursnummern(const QString& von, const QString& bis, int jahr) {
  const auto v = Datum_des_Textes(von), b = Datum_des_Textes(bis);
  QString sql = QStringLiteral("select distinct [Kursnummer] from [Anmeldungen] ");
  std::vector<Wert> werte;
  if (v && b) {
    sql += QStringLiteral("where [Kursbeginn] >= ? and [Kursbeginn] <= ? ");
    werte = {*v, *b};
  } else if (jahr != 0) {
    sql += QStringLiteral("where cast(strftime('%Y', [Anmeldezeitpunkt]) as integer) = ? ");
    werte = {jahr};
  }
  sql += QStringLiteral(" order by [Kursnummer] ;");
  std::vector<QString> nummern;
  Abfrage q(Anmeldedatenbank(), sql, werte);
  while (q.naechste())
    if (!q.istNull("Kursnummer")) nummern.push_back(q.text("Kursnummer"));
  return nummern;
}

bool Status_aendern(int64_t id, int status, const QString& bemerkung, bool in_kurs) {
  return Anmeldedatenbank().ausfuehren(
             QStringLiteral("update [Anmeldungen] set [Status] = ?, [Bearbeitungsbemerkung] = ?, "
                            "[Uebernahme_in_Kurs] = ? where [ID] = ?;"),
             {status, bemerkung, in_kurs, Wert(static_cast<long long>(id))}) > 0;
}

int Kursbeginn_auffrischen() {
  struct Stand {
    int64_t id;
    QString nummer;
    QDate beginn;
  };
  Datenbank& db = Anmeldedatenbank();
  std::vector<Stand> staende;
  {
    Abfrage q(db, QStringLiteral("select [ID], [Kursnummer], [Kursbeginn] from [Anmeldungen] "
                                 "where [Kursnummer] is not null order by [ID];"));
    while (q.naechste()) staende.push_back({q.zahl("ID"), q.text("Kursnummer"), q.datum("Kursbeginn")});
  }
  Transaktion t(db);
  int geaendert = 0;
  for (const Stand& s : staende) {
    QDate neu = Kursbeginn_im_Kursbestand(s.nummer);
    // Without a valid course start the stored date stays; an empty one gets today.
    if (!neu.isValid()) {
      if (s.beginn.isValid()) continue;
      neu = Heute();
    }
    if (neu == s.beginn) continue;
    db.ausfuehren(QStringLiteral("update [Anmeldungen] set [Kursbeginn] = ? where [ID] = ?;"),
                  {neu, Wert(static_cast<long long>(s.id))});
    ++geaendert;
  }
  t.bestaetigen();
  return geaendert;
}

} // namespace velkaro
