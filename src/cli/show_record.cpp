#include "cli/show_record.h"

#include <optional>

#include "store/helpers.h"
#include "store/record_writer.h"
#include "store/schema.h"

namespace tolvane::cli {
namespace {

// What the command knows of each kind of record; every name here is a fixed schema name.
struct Kind {
  QString word;           // as typed on the command line
  QString table;          // the record's table
  QString name_column;    // its name
  QString synonym_table;  // empty for countries
  QString synonym_column;
  QString link_table;          // the table that attaches references; empty for countries
  QStringList alternate_keys;  // further columns a record may be named by
};

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"crop", "Crop", "CropName", "CropSynonym", "CropSynonym", "CropLink", {}},
      {"pathogen",
       "Pathogen",
       "Pathogen",
       "PathogenSynonym",
       "PathogenSynonym",
       "PathogenLink",
       {}},
      {"country", "Country", "Country", {}, {}, {}, {"ISO_2", "ISO_3"}},
  };
  return kinds;
}

// The key column's value of the record named by `key`, or nothing.
std::optional<QVariant> FindRecord(store::Connection& main, const Kind& kind,
                                   const store::Table& table, const QString& key) {
  // The first row's `column`, or nothing when there is none or the store failed (its
  // errors then stay on the connection).
  const auto first = [&main](const QString& sql, const QVariant& value,
                             const QString& column) -> std::optional<QVariant> {
    store::Query query(main, sql);
    query.Bind(value);
    if (!query.Exec() || !query.Next()) return std::nullopt;
    return query.Value(column);
  };
  const QString key_column = table.key_column;
  const store::IdText id = store::CheckIdText(key);
  if (!table.id_column.isEmpty() && id.IsNumber()) {
    if (auto found = first(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?")
                               .arg(key_column, store::SqlName(table.name)),
                           id.value, key_column)) {
      return found;
    }
    // A lookup that failed is no "not found": the next one would clear its errors.
    if (!main.Errors().empty()) return std::nullopt;
  }
  QStringList name_columns = {kind.name_column};
  name_columns << kind.alternate_keys;
  for (const QString& column : name_columns) {
    if (auto found = first(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                               .arg(key_column, store::SqlName(table.name),
                                    store::EqualsText(column, main.dialect())),
                           key.trimmed(), key_column)) {
      return found;
    }
    if (!main.Errors().empty()) return std::nullopt;
  }
  if (!kind.synonym_table.isEmpty()) {
    return first(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                     .arg(key_column, kind.synonym_table,
                          store::EqualsText(kind.synonym_column, main.dialect())),
                 key.trimmed(), key_column);
  }
  return std::nullopt;
}

void PrintField(QTextStream& out, const QString& label, const QString& value) {
  out << QStringLiteral("%1 %2").arg(label + u':', -15).arg(value) << '\n';
}

}  // namespace

bool ShowRecord(store::Connection& main, const QString& kind_word, const QString& key,
                QTextStream& out, QString& problem) {
  const Kind* kind = nullptr;
  for (const Kind& candidate : Kinds()) {
    if (candidate.word == kind_word) kind = &candidate;
  }
  if (!kind) {
    problem =
        QStringLiteral("Unknown kind of record '%1': use crop, pathogen or country").arg(kind_word);
    return false;
  }
  const store::Table& table = *store::FindTable(kind->table);
  main.ClearErrors();
  const std::optional<QVariant> found = FindRecord(main, *kind, table, key);
  if (!found) {
    problem = main.Errors().empty()
                  ? QStringLiteral("No %1 has the ID or name '%2'").arg(kind->word, key.trimmed())
                  : main.ErrorText().trimmed();
    return false;
  }

  store::Query record(main, QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                                .arg(store::SqlName(table.name), table.key_column));
  record.Bind(*found);
  if (!record.Exec() || !record.Next()) {
    problem = main.ErrorText().trimmed();
    return false;
  }
  for (const store::Column& column : table.columns) {
    if (!store::kStampColumns.contains(column.name)) {
      PrintField(out, column.name, record.Raw(column.name));
    }
  }
  PrintField(out, QStringLiteral("Added By"),
             store::MakeStampText(record.Text(u"AddedByUser"),
                                  static_cast<qint32>(record.Number(u"AddedByDate")),
                                  static_cast<qint32>(record.Number(u"AddedByTime"))));
  PrintField(out, QStringLiteral("Changed By"),
             store::MakeStampText(record.Text(u"ChangedByUser"),
                                  static_cast<qint32>(record.Number(u"ChangedByDate")),
                                  static_cast<qint32>(record.Number(u"ChangedByTime"))));
  if (kind->synonym_table.isEmpty()) return true;

  const qint64 id = record.Number(table.id_column);
  const auto print_list = [&](const QString& label, const QString& sql) {
    store::Query query(main, sql);
    query.Bind(id);
    if (!query.Exec()) return false;
    QStringList items;
    while (query.Next()) items << query.Text(u"Item");
    PrintField(out, label, items.join(QStringLiteral("; ")));
    return main.Errors().empty();
  };
  const bool listed =
      print_list(QStringLiteral("Synonyms"),
                 QStringLiteral("SELECT %1 AS Item FROM %2 WHERE %3 = ? ORDER BY %1")
                     .arg(kind->synonym_column, kind->synonym_table, table.id_column)) &&
      print_list(QStringLiteral("References"),
                 QStringLiteral("SELECT COALESCE(Link.Link, Link.Description) AS Item FROM %1 "
                                "INNER JOIN Link ON %1.LinkID = Link.LinkID "
                                "WHERE %1.%2 = ? ORDER BY Link.Link")
                     .arg(kind->link_table, table.id_column));
  if (!listed) problem = main.ErrorText().trimmed();
  return listed;
}

}  // namespace tolvane::cli
