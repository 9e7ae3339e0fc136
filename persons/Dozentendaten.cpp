#include "persons/Dozentendaten.h"

#include "core/Datenbank.h"
#include "core/Felder.h"
#include "core/Texte.h"

namespace velkaro {
namespace dz = db::dozent;
namespace ku = db::kurse;

std::optional<int64_t> Honorar_in_Cent(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return 0;
  return Cent_aus_Eingabe(t);
}

QString Feldlaenge_begrenzen(const QString& text, const char* feld) {
  const int groesse = Hauptdatenbank().feldgroesse(QString::fromUtf8(dz::tabelle), QString::fromUtf8(feld));
  return groesse > 0 && text.size() > groesse ? text.left(groesse) : text;
}

int Kursarten_Feldgroesse() {
  return Hauptdatenbank().feldgroesse(QString::fromUtf8(dz::tabelle), QString::fromUtf8(dz::doz_kursarten));
}

bool Dozent_loeschen(int64_t doz_id, int& grund) {
  Datenbank& db = Hauptdatenbank();
  // A course given to the lecturer at another workstation meanwhile is seen.
  Transaktion t(db);
  {
    Abfrage kurse(db, QStringLiteral("select count(*) as [anzahl] from [kurse] where [kur_dozent_id] = ?;"),
                  {Wert(doz_id)});
    if (kurse.naechste() && kurse.zahl("anzahl") > 0) {
      grund = 1;
      return false;
    }
  }
  if (db.ausfuehren(QStringLiteral("delete from [dozent] where [doz_id] = ?;"), {Wert(doz_id)}) == 0) {
    grund = 0;
    return false;
  }
  t.bestaetigen();
  return true;
}

std::vector<Gehaltener_Kurs> Gehaltene_Kurse(int64_t doz_id) {
  std::vector<Gehaltener_Kurs> liste;
  Abfrage q(Hauptdatenbank(),
            QStringLiteral("select k.*, a.[art_bezeichnung] as [gruppe] "
                           "from [kurse] k left join [kursart] a on a.[art_id] = k.[kur_kursart_id] "
                           "where k.[kur_dozent_id] = ? order by k.[kur_beginndatum_def], k.[kur_id];"),
            {Wert(doz_id)});
  auto datum = [&q](const char* feld) {
    return q.istNull(feld) ? QStringLiteral("o.A.") : q.text(feld);
  };
  while (q.naechste()) {
    Gehaltener_Kurs k;
    k.kur_id = q.zahl(ku::kur_id);
    k.gruppe = q.text("gruppe");
    k.zeitraum = datum(ku::kur_beginndatum) + QStringLiteral(" - ") + datum(ku::kur_endedatum);
    k.nummer = q.text(ku::kur_nummer);
    k.bezeichnung = q.text(ku::kur_bezeichnung);
    liste.push_back(std::move(k));
  }
  return liste;
}

QString Buchstabe(int knopf) {
  if (knopf >= 0 && knopf < 26) return QString(QChar(u'A' + knopf));
  switch (knopf) {
  case 26: return QStringLiteral("Ä");
  case 27: return QStringLiteral("Ö");
  case 28: return QStringLiteral("Ü");
  default: return QStringLiteral("alle");
  }
}

Bedingung Buchstabenfilter(int knopf, const QString& beschriftung, int& filtermodus) {
  Bedingung b;
  if (knopf >= Buchstabenknoepfe - 1) {
    filtermodus = 0;
    return b;
  }
  filtermodus = 1;
  Bedingung_beginnt_mit(b, QStringLiteral("[doz_name]"), beschriftung.trimmed(), 0);
  return b;
}

} // namespace velkaro
