#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tolvane::store {

// What a column holds; the store's physical type follows from it.
enum class Kind { kId, kGuid, kUser, kDate, kTime, kText, kLongText };

// The most characters one may type into a text no tab limits: far beyond any real text, so
// that no site ever holds (or sends) a value of many megabytes.
inline constexpr int kLongestText = 1000000;

struct Column {
  QString name;
  Kind kind;
  // The most characters the tabs take here, counted on the trimmed text; 0 where nobody types
  // (keys, user names in stamps, the audit tables).
  int max_length = 0;
  // The link columns count characters as the Reference tab does: a letter outside the basic
  // plane is one. Every other tab counts UTF-16 units, as Qt's text boxes do.
  bool counts_code_points = false;
  // A column that holds the ID of a row of another table: that table (its ID column is named
  // after it); empty for every other column.
  QString parent = {};
  // Whether a change record keeps only the part of the old and new text that differs, so
  // that a long text edited often does not fill the audit trail.
  bool excerpted = false;

  // The length of `text` as the tab that takes this column counts it.
  qsizetype LengthOf(const QString& text) const;
};

// What messages call the rows of a table, as they have always written it; empty where no
// message names them.
struct Nouns {
  QString singular;  // "import requirement"
  QString plural;    // "import requirements"
  // How the deletion list names a row: "Crop Synonym", "PathogenCrop Link", "Import
  // requirement"; empty for the tables whose rows are never deleted one by one.
  QString listed;
};

struct Table {
  QString name;
  std::vector<Column> columns;  // in the order every insert writes them
  QString id_column;            // empty for Country, User and the audit tables
  QString guid_column;
  QString key_column;          // the column a row is found by: its ID, or its name
  QStringList indexed;         // GUID, parent and name columns
  bool exchange_only = false;  // ID_GUID_lookup lives in the exchange database alone
  // The column by which messages and reports name a row ("CropName" for Crop); empty for
  // tables whose rows have no name of their own.
  QString label_column = {};
  // The column(s) a list of these rows is ordered by, first to last; empty where no list
  // shows them.
  QStringList sort_key = {};
  Nouns nouns = {};
  // The columns whose values make two rows the same record for the import, whatever their
  // GUIDs (a crop's name, a synonym's parent and text); empty where no two rows are twins.
  QStringList twin_key = {};

  const Column* Find(QStringView column) const;
  // Every column's name, in the table's order.
  QStringList ColumnNames() const;
  bool HasStamps() const;
};

// Every table of both databases, in a fixed order.
const std::vector<Table>& Tables();
const Table* FindTable(QStringView name);

// The six stamp columns that end every editable table.
extern const QStringList kStampColumns;

// A table or column name as it must stand in a statement: User is a reserved word on
// server stores, so it is always written in double quotes (standard SQL, SQLite too).
QString SqlName(const QString& name);

enum class Dialect { kSqlite, kPostgres };

// The site's own main store, or the exchange store that travels between sites. The exchange
// store is the peers' format: its file holds the tables and nothing a peer would not make.
enum class StoreRole { kMain, kExchange };

// Statements that prepare a new database for the tables: on a server, the collation by which
// its text columns compare.
QStringList ServerPreparation(Dialect dialect);

// Statements that create one table and its indexes. The main store indexes the ID, GUID,
// parent and name columns and keeps user and country names unique; the exchange store
// indexes only its ID and GUID columns, by which the rows of a change set are looked up, and
// guards no name: a change set carries names as the sending site holds them.
QStringList CreateStatements(const Table& table, Dialect dialect, StoreRole role);

// Users and countries are keyed by name, so the store itself keeps each name once, compared
// as it compares names (letter case aside): a unique index on the name, which no race
// between two programs can get past. The tables this holds for (User, Country), and the
// statement that creates the index (when it does not exist yet).
std::vector<const Table*> UniqueNameTables();
QString UniqueNameIndex(const Table& table);
QString CreateUniqueNameStatement(const Table& table, Dialect dialect);

// "column = ?" comparing text as the store compares names: without regard to letter case.
QString EqualsText(const QString& column, Dialect dialect);
// One text for all the names EqualsText holds equal: the file folds the letters A to Z, a
// server every letter.
QString FoldName(const QString& name, Dialect dialect);

// "column LIKE ?" as the store compares names, without regard to letter case, with the
// backslash as escape character: bind a pattern made by LikeEscape. On a server the pattern
// is matched against the lower-case text, byte by byte.
QString LikeText(const QString& column, Dialect dialect);
// `text` with its %, _ and backslashes escaped, so that a pattern matches them literally.
QString LikeEscape(const QString& text);
// A pattern for every text that contains `text`, taken literally.
inline QString ContainsPattern(const QString& text) { return u'%' + LikeEscape(text) + u'%'; }

}  // namespace tolvane::store
