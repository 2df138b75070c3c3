/*
 * Defines every table of the main and exchange stores as data, and turns that data into SQL for
 * SQLite or a server. MakeTables builds the list through Editable and its helpers, then fills in
 * each table's label, sort key, nouns and twin key from a second list. Tables builds that list
 * once and keeps it for the program's life; FindTable and UniqueNameTables hand out pointers into
 * it. CreateStatements, CreateUniqueNameStatement, EqualsText, FoldName and LikeText must agree on
 * how names compare: without regard to case, by NOCASE in the file and by the server collation or
 * lower() on a server.
 */
#include "store/schema.h"

#include <algorithm>
#include <utility>

#include "store/columns.h"

namespace tolvane::store {
namespace {

using enum Kind;

// The case-blind collation of every text column on a server.
const QString kServerCollation = QStringLiteral("tolvane_nocase");

// Builds an editable table by appending the six stamp columns after the given ones, in the same
// order as kStampColumns, so an insert that writes columns in table order puts them last. The
// arguments follow Table's own field order: the ID, GUID and key columns, then the indexed
// columns.
Table Editable(QString name, std::vector<Column> columns, QString id, QString guid, QString key,
               QStringList indexed) {
  for (const auto& [stamp, kind] : {std::pair{col::kAddedByUser, kUser},
                                    {col::kAddedByDate, kDate},
                                    {col::kAddedByTime, kTime},
                                    {col::kChangedByUser, kUser},
                                    {col::kChangedByDate, kDate},
                                    {col::kChangedByTime, kTime}}) {
    columns.push_back({stamp, kind});
  }
  // A text column with no limit of its own gets kLongestText, so every text or long text column
  // ends up bounded. GUID, user, ID, date and time columns, the stamps among them, keep 0 because
  // their kinds are not text.
  for (Column& column : columns) {
    if ((column.kind == kText || column.kind == kLongText) && column.max_length == 0)
      column.max_length = kLongestText;
  }
  return {std::move(name), std::move(columns), std::move(id),
          std::move(guid), std::move(key),     std::move(indexed)};
}

// A column that holds the ID of a row of `parent`.
Column ParentId(const QString& parent) {
  // The name is the parent table's name plus "ID": ParentId("Crop") gives CropID, whose parent is
  // Crop.
  Column column{parent + "ID", kId};
  column.parent = parent;
  return column;
}

// A column whose change records keep only the part that differs.
Column Excerpted(Column column) {
  column.excerpted = true;
  return column;
}

// A table that attaches a row of `child` (a reference, a pathogen) to a row of `parent`.
Table Attachment(const QString& name, const QString& parent, const QString& child) {
  // Attachment("CropLink", "Crop", "Link") gives the columns CropLinkID, CropLinkGUID, CropID and
  // LinkID. It is keyed by CropLinkID and indexed on CropLinkGUID, CropID and LinkID.
  return Editable(
      name, {{name + "ID", kId}, {name + "GUID", kGuid}, ParentId(parent), ParentId(child)},
      name + "ID", name + "GUID", name + "ID", {name + "GUID", parent + "ID", child + "ID"});
}

// The order of this list is the order Tables returns, and MainTables and the server copy walk it
// in that order. Change, ReplacedGUID and ID_GUID_lookup are built directly rather than through
// Editable. They therefore get no stamp columns, and their text columns keep a max_length of 0.
// ID_GUID_lookup alone is marked exchange-only.
std::vector<Table> MakeTables() {
  std::vector<Table> tables = {
      Editable("Crop",
               {{col::kCropId, kId},
                {col::kCropGuid, kGuid},
                {col::kCropName, kText, 50},
                Excerpted({col::kDataProvider, kText, 100}),
                Excerpted({col::kVerifiedBy, kText, 100}),
                Excerpted({col::kDescription, kLongText}),
                Excerpted({col::kTreatment, kLongText}),
                Excerpted({col::kBestPractices, kLongText})},
               col::kCropId, col::kCropGuid, col::kCropId, {col::kCropGuid, col::kCropName}),
      Editable("CropSynonym",
               {{"CropSynonymID", kId},
                {"CropSynonymGUID", kGuid},
                ParentId("Crop"),
                {col::kCropSynonym, kText},
                {col::kType, kText, 30},
                Excerpted({col::kDescription, kLongText})},
               "CropSynonymID", "CropSynonymGUID", "CropSynonymID",
               {"CropSynonymGUID", col::kCropId, col::kCropSynonym}),
      Editable("Country",
               {{col::kCountryGuid, kGuid},
                {col::kCountry, kText, 255},
                {col::kIso2, kText, 5},
                {col::kIso3, kText, 3},
                {col::kRegion, kText}},
               {}, col::kCountryGuid, col::kCountry, {col::kCountryGuid, col::kCountry}),
      Editable("Pathogen",
               {{col::kPathogenId, kId},
                {col::kPathogenGuid, kGuid},
                Excerpted({col::kPathogen, kText, 255}),
                {col::kType, kText, 20},
                Excerpted({col::kDescription, kLongText})},
               col::kPathogenId, col::kPathogenGuid, col::kPathogenId,
               {col::kPathogenGuid, col::kPathogen}),
      Editable("PathogenSynonym",
               {{"PathogenSynonymID", kId},
                {"PathogenSynonymGUID", kGuid},
                ParentId("Pathogen"),
                {col::kPathogenSynonym, kText},
                {col::kType, kText, 30},
                Excerpted({col::kDescription, kLongText})},
               "PathogenSynonymID", "PathogenSynonymGUID", "PathogenSynonymID",
               {"PathogenSynonymGUID", col::kPathogenId, col::kPathogenSynonym}),
      Editable("PathogenCrop",
               {{col::kPathogenCropId, kId},
                {col::kPathogenCropGuid, kGuid},
                ParentId("Pathogen"),
                ParentId("Crop"),
                {col::kTitle, kText, 50},
                Excerpted({col::kDescription, kLongText}),
                {col::kImportance, kText, 20},
                Excerpted({col::kSignificance, kLongText}),
                Excerpted({col::kSymptoms, kLongText}),
                Excerpted({col::kBiologyTransmission, kLongText}),
                Excerpted({col::kDetectionOrIndexing, kLongText}),
                Excerpted({col::kTreatment, kLongText}),
                Excerpted({col::kParticleMorphology, kLongText}),
                Excerpted({col::kCause, kLongText}),
                Excerpted({col::kGeographicalDistribution, kLongText})},
               col::kPathogenCropId, col::kPathogenCropGuid, col::kPathogenCropId,
               {col::kPathogenCropGuid, col::kPathogenId, col::kCropId}),
      Editable("Link",
               {{col::kLinkId, kId},
                {col::kLinkGuid, kGuid},
                {col::kLink, kText, 255, true},
                {col::kType, kText},
                {col::kOptionalLinkPath, kText, 255, true},
                Excerpted({col::kDescription, kLongText})},
               col::kLinkId, col::kLinkGuid, col::kLinkId, {col::kLinkGuid, col::kLink}),
      Attachment("CropLink", "Crop", "Link"),
      Attachment("PathogenLink", "Pathogen", "Link"),
      Attachment("PathogenCropLink", "PathogenCrop", "Link"),
      Editable("CropCountry",
               {{col::kCropCountryId, kId},
                {col::kCropCountryGuid, kGuid},
                ParentId("Crop"),
                {col::kCountry, kText},
                {col::kImportPermitRequired, kText},
                {"ImportPermitExpiration", kText},
                {col::kShippingRequirement, kLongText},
                {col::kChemicalTreatment, kLongText},
                {col::kNonGmo, kText}},
               col::kCropCountryId, col::kCropCountryGuid, col::kCropCountryId,
               {col::kCropCountryGuid, col::kCropId, col::kCountry}),
      Attachment("CropCountryPathogen", "CropCountry", "Pathogen"),
      Editable(
          "User",
          {{col::kUserGuid, kGuid}, {col::kUser, kText, 255}, {col::kOrganization, kText, 100}}, {},
          col::kUserGuid, col::kUser, {col::kUserGuid, col::kUser}),
      {"Change",
       {{"ChangeID", kId},
        {"ChangeGUID", kGuid},
        {"Table_", kText},
        {"Field", kText},
        {"From_", kLongText},
        {"To_", kLongText},
        {"ChangeOfGUID", kGuid},
        {"ChangeOfID", kId},
        {col::kChangeUser, kUser},
        {"ChangeDate", kDate},
        {"ChangeTime", kTime}},
       "ChangeID",
       "ChangeGUID",
       "ChangeID",
       {"ChangeGUID", "ChangeOfGUID"}},
      {"ReplacedGUID",
       {{"OldGUID", kGuid},
        {"NewGUID", kGuid},
        {col::kType, kText},
        {col::kReplacedUser, kUser},
        {"ReplacedDate", kDate},
        {"ReplacedTime", kTime}},
       {},
       {},
       {},
       {"OldGUID"}},
      {"ID_GUID_lookup",
       {{"Table_", kText}, {"ID", kId}, {"GUID_", kGuid}},
       {},
       {},
       {},
       {"GUID_"},
       true},
  };
  // What names, orders and counts the rows of each table. The label is the column by which a
  // message names a row; the sort key is what the lists order the rows by.
  struct About {
    const char* table;
    QString label;
    QStringList sort_key;
    Nouns nouns;
    // Left empty for tables whose rows are never twins, such as Link, Change and ReplacedGUID.
    QStringList twin_key = {};
  };
  // Each entry names its table by its exact, case-sensitive name. A table with no entry, such as
  // ID_GUID_lookup, keeps the empty defaults.
  const About abouts[] = {
      {"Crop", col::kCropName, {col::kCropName}, {"crop", "crops", "Crop"}, {col::kCropName}},
      {"CropSynonym",
       col::kCropSynonym,
       {col::kCropSynonym},
       {"crop synonym", "crop synonyms", "Crop Synonym"},
       {col::kCropId, col::kCropSynonym}},
      {"Country",
       col::kCountry,
       {col::kCountry},
       {"country", "countries", "Country"},
       {col::kCountry}},
      {"Pathogen",
       col::kPathogen,
       {col::kPathogen},
       {"pathogen", "pathogens", "Pathogen"},
       {col::kPathogen}},
      {"PathogenSynonym",
       col::kPathogenSynonym,
       {col::kPathogenSynonym},
       {"pathogen synonym", "pathogen synonyms", "Pathogen Synonym"},
       {col::kPathogenId, col::kPathogenSynonym}},
      {"PathogenCrop",
       col::kTitle,
       {col::kTitle},
       {"data sheet", "data sheets", "PathogenCrop"},
       {col::kPathogenId, col::kCropId}},
      {"Link", col::kLink, {col::kLink}, {"reference", "references", "Link"}},
      {"CropLink", "", {"CropLinkID"}, {"", "", "Crop Link"}, {col::kCropId, col::kLinkId}},
      {"PathogenLink",
       "",
       {"PathogenLinkID"},
       {"", "", "PathogenLink"},
       {col::kPathogenId, col::kLinkId}},
      {"PathogenCropLink",
       "",
       {"PathogenCropLinkID"},
       {"", "", "PathogenCrop Link"},
       {col::kPathogenCropId, col::kLinkId}},
      {"CropCountry",
       col::kCountry,
       {col::kCropId, col::kCountry},
       {"import requirement", "import requirements", "Import requirement"},
       {col::kCropId, col::kCountry}},
      {"CropCountryPathogen",
       "",
       {"CropCountryPathogenID"},
       {"", "", "Import Requirement Pathogen"},
       {col::kCropCountryId, col::kPathogenId}},
      {"User", col::kUser, {col::kUser}, {"user", "users", "User"}, {col::kUser}},
      {"Change", "", {"ChangeID"}, {}},
      // The deletion list, which lists the replacement records, by type and deleting user.
      {"ReplacedGUID", "", {col::kType, col::kReplacedUser}, {}},
  };
  // Every entry scans the whole list of tables. The table names are all distinct, so each entry
  // fills at most one table.
  for (const About& about : abouts) {
    for (Table& table : tables) {
      if (table.name != QLatin1String(about.table)) continue;
      table.label_column = about.label;
      table.sort_key = about.sort_key;
      table.nouns = about.nouns;
      table.twin_key = about.twin_key;
    }
  }
  return tables;
}

// IDs, dates and times are stored as integers. Every other kind is text with a case-blind
// collation, so even a GUID or a user name compares without regard to letter case.
QString TypeOf(Kind kind, Dialect dialect) {
  switch (kind) {
    case kId:
    case kDate:
    case kTime:
      return QStringLiteral("INTEGER");
    case kGuid:
    case kUser:
    case kText:
    case kLongText:
      // NOCASE is built into SQLite, so every SQLite client (and its ODBC driver) can still
      // open the file. A server has no NOCASE: its columns take a collation that likewise
      // holds texts equal when only letter case differs, so that sorting, grouping and
      // joining by a name behave as on SQLite (see ServerPreparation).
      return dialect == Dialect::kSqlite ? QStringLiteral("TEXT COLLATE NOCASE")
                                         : QStringLiteral("TEXT COLLATE ") + kServerCollation;
  }
  // Reached only for a value outside the enum, and then gives an empty type.
  return {};
}

// A table whose rows other tables name by a name rather than an ID.
bool IsKeyedByName(const Table& table) {
  // True for Country and User, which have a key column but no ID column. ReplacedGUID and
  // ID_GUID_lookup have neither, so they do not count.
  return table.id_column.isEmpty() && !table.key_column.isEmpty();
}

}  // namespace

QStringList ServerPreparation(Dialect dialect) {
  // SQLite needs no preparation, so the list is empty there. On a server the one statement carries
  // IF NOT EXISTS, so it can run again on a database that already has the collation.
  if (dialect == Dialect::kSqlite) return {};
  // ICU's root order at its second strength: accents count, letter case does not. It is
  // nondeterministic (texts that differ in case alone are equal), which is what makes it
  // compare like NOCASE; the server then cannot run LIKE on it directly (LikeText).
  return {QStringLiteral("CREATE COLLATION IF NOT EXISTS %1 (provider = icu, "
                         "locale = 'und-u-ks-level2', deterministic = false)")
              .arg(kServerCollation)};
}

// Same names, in the same order, as the stamps Editable appends.
const QStringList kStampColumns = {col::kAddedByUser,   col::kAddedByDate,   col::kAddedByTime,
                                   col::kChangedByUser, col::kChangedByDate, col::kChangedByTime};

QStringList Table::ColumnNames() const {
  QStringList names;
  for (const Column& column : columns) names << column.name;
  return names;
}

// Matches names without regard to letter case. Returns a pointer into columns, which stays valid
// while the table is unchanged, or null when no column matches.
const Column* Table::Find(QStringView column) const {
  const auto it = std::ranges::find_if(
      columns, [&](const Column& c) { return c.name.compare(column, Qt::CaseInsensitive) == 0; });
  return it == columns.end() ? nullptr : &*it;
}

// A high surrogate followed by a low surrogate counts as one character; an unpaired surrogate
// still counts as one. For example, "a" plus one emoji is 3 UTF-16 units: the result is 3 when
// counts_code_points is false and 2 when it is true.
qsizetype Column::LengthOf(const QString& text) const {
  if (!counts_code_points) return text.size();
  qsizetype characters = 0;
  for (qsizetype i = 0; i < text.size(); ++i, ++characters) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
  }
  return characters;
}

// Goes through Find, so the column named AddedByUser is found whatever its letter case.
bool Table::HasStamps() const { return Find(u"AddedByUser") != nullptr; }

const std::vector<Table>& Tables() {
  // Built on the first call only. Because the vector is static, it lives as long as the program,
  // so pointers from FindTable and UniqueNameTables stay valid.
  static const std::vector<Table> tables = MakeTables();
  return tables;
}

const Table* FindTable(QStringView name) {
  const auto& tables = Tables();
  // Looks the table up by name without regard to case; gives null when no table matches.
  const auto it = std::ranges::find_if(
      tables, [&](const Table& t) { return t.name.compare(name, Qt::CaseInsensitive) == 0; });
  return it == tables.end() ? nullptr : &*it;
}

QString SqlName(const QString& name) {
  // Any spelling of User, in any letter case, is written as the quoted "User"; every other name
  // passes through unchanged.
  return name.compare(u"User", Qt::CaseInsensitive) == 0 ? QStringLiteral("\"User\"") : name;
}

QStringList CreateStatements(const Table& table, Dialect dialect, StoreRole role) {
  QStringList columns;
  for (const Column& column : table.columns) {
    columns << SqlName(column.name) + u' ' + TypeOf(column.kind, dialect);
  }
  QStringList statements = {QStringLiteral("CREATE TABLE %1 (%2)")
                                .arg(SqlName(table.name), columns.join(QStringLiteral(", ")))};
  // The ID is indexed but not declared unique: the import renumbers rows one by one and
  // passes through states where two rows briefly share an ID.
  QStringList indexed = table.indexed;
  // The ID comes first among the indexes. Tables without an ID (Country, User, ReplacedGUID,
  // ID_GUID_lookup) index only their listed columns.
  if (!table.id_column.isEmpty()) indexed.prepend(table.id_column);
  // The exchange store keeps only the indexes on ID and GUID columns; Crop, for example, loses the
  // index on its name. Every name in indexed must be a column of the table, because the result of
  // Find is dereferenced.
  if (role == StoreRole::kExchange) {
    indexed.removeIf([&table](const QString& column) {
      const Kind kind = table.Find(column)->kind;
      return kind != kId && kind != kGuid;
    });
  }
  // Only the main store guards names. There, the key column of Country or User gets the unique
  // index instead of a plain one.
  const bool unique_name = role == StoreRole::kMain && IsKeyedByName(table);
  for (const QString& column : indexed) {
    if (unique_name && column == table.key_column) {
      statements << CreateUniqueNameStatement(table, dialect);
    } else {
      // The index name is ix_ followed by the table and column names, unquoted, for example
      // ix_CropLink_CropLinkID.
      statements << QStringLiteral("CREATE INDEX ix_%1_%2 ON %3 (%4)")
                        .arg(table.name, column, SqlName(table.name), SqlName(column));
    }
  }
  return statements;
}

// Gives pointers into the cached list from Tables, in its order.
std::vector<const Table*> UniqueNameTables() {
  std::vector<const Table*> tables;
  for (const Table& table : Tables()) {
    if (IsKeyedByName(table)) tables.push_back(&table);
  }
  return tables;
}

QString UniqueNameIndex(const Table& table) {
  // The name is made of ux_, the table name, an underscore and the key column's name. CheckServer
  // looks it up in lower case, because the server stores unquoted names that way.
  return QStringLiteral("ux_%1_%2").arg(table.name, table.key_column);
}

QString CreateUniqueNameStatement(const Table& table, Dialect dialect) {
  // The column's NOCASE collation makes the SQLite index compare as EqualsText does; a
  // server store indexes the lower-case name, which is what EqualsText compares there.
  const QString key = SqlName(table.key_column);
  // IF NOT EXISTS lets the statement run again on a store that already has the index. On a server
  // the index is on lower(name), so two names that differ only in case collide.
  return QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)")
      .arg(UniqueNameIndex(table), SqlName(table.name),
           dialect == Dialect::kSqlite ? key : QStringLiteral("lower(%1)").arg(key));
}

QString EqualsText(const QString& column, Dialect dialect) {
  // On a server both sides are lowered, so the test uses the same expression as the unique index
  // and holds equal exactly the names that index would reject as duplicates.
  return dialect == Dialect::kSqlite ? SqlName(column) + QStringLiteral(" = ?")
                                     : QStringLiteral("lower(%1) = lower(?)").arg(SqlName(column));
}

QString FoldName(const QString& name, Dialect dialect) {
  // The server path lowers every letter. The file path changes only the ASCII letters A to Z and
  // leaves every other character as it is, so "ÉCOLE" becomes "École".
  if (dialect == Dialect::kPostgres) return name.toLower();
  QString folded = name;
  for (QChar& c : folded) {
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
  }
  return folded;
}

QString LikeText(const QString& column, Dialect dialect) {
  // On a server the column's collation is nondeterministic, so the text is lowered and matched
  // under the C collation, byte by byte. In SQLite, LIKE already ignores the case of ASCII
  // letters.
  return dialect == Dialect::kSqlite
             ? SqlName(column) + QStringLiteral(" LIKE ? ESCAPE '\\'")
             : QStringLiteral("lower(%1) COLLATE \"C\" LIKE lower(?) ESCAPE '\\'")
                   .arg(SqlName(column));
}

// Puts a backslash, the escape that LikeText declares, before each backslash, % and _. For
// example, 50%_a becomes 50\%\_a. The reserve leaves room for only a few escapes; any more simply
// grow the string.
QString LikeEscape(const QString& text) {
  QString escaped;
  escaped.reserve(text.size() + 4);
  for (const QChar c : text) {
    if (c == u'\\' || c == u'%' || c == u'_') escaped += u'\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace tolvane::store
