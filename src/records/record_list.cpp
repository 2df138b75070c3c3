/*
 * Lists every record of one kind for a browser. StatementOf picks a fixed statement for the kind;
 * crops and pathogens also get a synonym statement. When there is one, ReadListedRecords reads the
 * synonyms first into a map keyed by owner ID. It then reads the main rows, giving each a display
 * name (NameOf), a key and a code, the extra text a filter may match, and a last-change number
 * (LastChange). If either statement fails to run, the result comes back with `ok` false.
 */
#include "records/record_list.h"

#include <QHash>
#include <QVariant>

#include "records/references.h"
#include "store/columns.h"
#include "store/connection.h"

namespace tolvane::records {

namespace col = store::col;

namespace {

// How one kind is read: the main statement gives ID (absent for countries), Name, an
// optional Extra (a second name, a description) and the four date and time stamps under
// their own names; `synonyms`, when set, gives (ID, Name) pairs whose names a filter matches
// too.
struct ListStatement {
  // The main statement: one row per listed record.
  QString sql;
  // Empty for every kind except crops and pathogens, and then no synonym read is made.
  QString synonyms;
};

// Qualifies the four stamp columns with the row's alias so they come out under their plain names,
// which LastChange reads through the col:: constants; e.g. Stamps("r") gives ", r.AddedByDate,
// r.AddedByTime, r.ChangedByDate, r.ChangedByTime".
QString Stamps(const QString& alias) {
  return QStringLiteral(", %1.AddedByDate, %1.AddedByTime, %1.ChangedByDate, %1.ChangedByTime")
      .arg(alias);
}

// Only crops and pathogens return a synonym statement. The joined kinds use Left Join so a row is
// still listed when the crop or pathogen it points to is gone. Countries select no ID, so their
// rows are keyed by name; the pair kinds select a Second name for NameOf.
ListStatement StatementOf(ListedKind kind) {
  switch (kind) {
    case ListedKind::kCrop:
      return {QStringLiteral("Select r.CropID As ID, r.CropName As Name") + Stamps("r") +
                  QStringLiteral(" From Crop r"),
              QStringLiteral("Select CropID As ID, CropSynonym As Name From CropSynonym")};
    case ListedKind::kCropSynonym:
      return {QStringLiteral("Select r.CropSynonymID As ID, r.CropSynonym As Name, "
                             "c.CropName As Extra") +
                  Stamps("r") +
                  QStringLiteral(" From CropSynonym r Left Join Crop c On c.CropID = r.CropID"),
              {}};
    case ListedKind::kCountry:
      return {QStringLiteral("Select r.Country As Name, r.ISO_2 As Code") + Stamps("r") +
                  QStringLiteral(" From Country r"),
              {}};
    case ListedKind::kPathogen:
      return {
          QStringLiteral("Select r.PathogenID As ID, r.Pathogen As Name") + Stamps("r") +
              QStringLiteral(" From Pathogen r"),
          QStringLiteral("Select PathogenID As ID, PathogenSynonym As Name From PathogenSynonym")};
    case ListedKind::kPathogenSynonym:
      return {QStringLiteral("Select r.PathogenSynonymID As ID, r.PathogenSynonym As Name, "
                             "p.Pathogen As Extra") +
                  Stamps("r") +
                  QStringLiteral(" From PathogenSynonym r Left Join Pathogen p "
                                 "On p.PathogenID = r.PathogenID"),
              {}};
    case ListedKind::kPathogenCrop:
      return {QStringLiteral("Select r.PathogenCropID As ID, p.Pathogen As Name, "
                             "c.CropName As Second, r.Title As Extra") +
                  Stamps("r") +
                  QStringLiteral(" From PathogenCrop r Left Join Pathogen p "
                                 "On p.PathogenID = r.PathogenID Left Join Crop c "
                                 "On c.CropID = r.CropID"),
              {}};
    case ListedKind::kImportRequirement:
      return {QStringLiteral("Select r.CropCountryID As ID, c.CropName As Name, "
                             "r.Country As Second") +
                  Stamps("r") +
                  QStringLiteral(" From CropCountry r Left Join Crop c On c.CropID = r.CropID"),
              {}};
    case ListedKind::kReference:
      return {QStringLiteral("Select r.LinkID As ID, r.Link As Name, r.Description As Extra") +
                  Stamps("r") + QStringLiteral(" From Link r"),
              {}};
  }
  // Reached only for a value outside the enumerators; both statements are then empty.
  return {};
}

// The last change of a row, or its addition when it was never changed.
qint64 LastChange(const store::Query& query) {
  // A date of eight digits times 1000000 leaves six digits for the time, so a time of 93000 fills
  // them as 093000 and the number reads as yyyymmddhhmmss.
  const qint64 changed_date = query.Number(col::kChangedByDate);
  if (changed_date > 0) return changed_date * 1000000 + query.Number(col::kChangedByTime);
  // A changed date of 0 or less counts as never changed, so the addition is used; with neither
  // date the result is 0.
  const qint64 added_date = query.Number(col::kAddedByDate);
  return added_date > 0 ? added_date * 1000000 + query.Number(col::kAddedByTime) : 0;
}

// The name a row is listed by: the two names of a pair joined, a reference's entry.
QString NameOf(ListedKind kind, const store::Query& query) {
  // Pair kinds show both names as "Name / Second". A reference shows its list entry with the
  // default trim-first cut, trimmed so that a description entry loses its closing blank.
  switch (kind) {
    case ListedKind::kPathogenCrop:
    case ListedKind::kImportRequirement:
      return query.Text(u"Name") + QStringLiteral(" / ") + query.Text(u"Second");
    case ListedKind::kReference:
      return ReferenceEntry(query.Value(u"Name"), query.Value(u"Extra")).trimmed();
    default:
      return query.Text(u"Name");
  }
}

}  // namespace

ListedRecords ReadListedRecords(store::Connection& main, ListedKind kind) {
  ListedRecords listed;
  const ListStatement statement = StatementOf(kind);
  QHash<qint64, QStringList> synonyms;
  // Synonyms are read before the main rows so each row can pick up its own as it is read; if this
  // read fails, the result is returned with no rows and `ok` false.
  if (!statement.synonyms.isEmpty()) {
    store::Query query(main, statement.synonyms);
    if (!query.Exec()) return listed;
    while (query.Next()) synonyms[query.Number(u"ID")] << query.Text(u"Name");
  }
  store::Query query(main, statement.sql);
  if (!query.Exec()) return listed;
  // Country rows carry no ID: the key is the name, the code is ISO_2, and `id` stays 0, which
  // matches no synonym because countries have no synonym statement.
  const bool by_name = kind == ListedKind::kCountry;
  const bool has_extra = kind == ListedKind::kCropSynonym || kind == ListedKind::kPathogenSynonym ||
                         kind == ListedKind::kPathogenCrop || kind == ListedKind::kReference;
  while (query.Next()) {
    ListedRecord row;
    row.name = NameOf(kind, query);
    if (by_name) {
      row.key = row.name;
      row.code = query.Text(u"Code");
    } else {
      row.id = query.Number(u"ID");
      row.key = row.code = QString::number(row.id);
    }
    // An ID without synonyms gives an empty list; the synonyms and then Extra are joined one per
    // line.
    QStringList also = synonyms.value(row.id);
    if (has_extra) also << query.Text(u"Extra");
    row.also = also.join(u'\n');
    row.changed = LastChange(query);
    listed.rows.push_back(std::move(row));
  }
  // `ok` is judged from the connection's errors, not from Next, so an error that ends the loop
  // early keeps the rows read so far and leaves `ok` false.
  listed.ok = main.Errors().empty();
  return listed;
}

}  // namespace tolvane::records
