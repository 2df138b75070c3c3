#include "cli/show_record.h"

#include <optional>

#include "records/attached_references.h"
#include "records/countries.h"
#include "records/crops.h"
#include "records/pathogens.h"
#include "records/synonyms.h"
#include "store/columns.h"
#include "store/helpers.h"
#include "store/record_writer.h"
#include "store/schema.h"

namespace tolvane::cli {
namespace {

// The kinds of record the command shows, each with its table (a fixed schema name).
struct Kind {
  QString word;  // as typed on the command line
  QString table;
  bool has_lists;  // synonyms and references; countries have neither
};

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"crop", "Crop", true}, {"pathogen", "Pathogen", true}, {"country", "Country", false}};
  return kinds;
}

// The key of the record named by `key`, found as the tabs find it: an ID, then the name, then
// the kind's other names (a synonym, an ISO code). Nothing when there is none, or when the
// store failed (its errors then stay on the connection: a failed read is no "not found").
std::optional<QVariant> FindRecord(store::Connection& main, const Kind& kind, const QString& key) {
  const QString text = key.trimmed();
  const store::IdText id = store::CheckIdText(text);
  // Tries each lookup in turn until one finds the record or one fails.
  std::optional<QVariant> found;
  bool failed = false;
  const auto attempt = [&](auto lookup, auto to_key) {
    if (found || failed) return;
    const auto result = lookup();
    if (result.failed()) {
      failed = true;
    } else if (result.found()) {
      found = to_key(*result);
    }
  };
  const auto as_id = [](qint32 value) { return QVariant(value); };
  if (kind.word == u"crop") {
    records::Crops crops(main);
    if (id.IsNumber()) {
      attempt([&] { return crops.Find(id.value); },
              [](const records::Crop& crop) { return QVariant(crop.id); });
    }
    attempt([&] { return crops.FindByName(text); }, as_id);
    attempt([&] { return crops.FindIdBySynonym(text); }, as_id);
  } else if (kind.word == u"pathogen") {
    records::Pathogens pathogens(main);
    if (id.IsNumber()) {
      attempt([&] { return pathogens.Find(id.value); },
              [](const records::Pathogen& pathogen) { return QVariant(pathogen.id); });
    }
    attempt([&] { return pathogens.FindByName(text); }, as_id);
    attempt([&] { return pathogens.FindIdBySynonym(text); }, as_id);
  } else {
    records::Countries countries(main);
    const auto as_name = [](const records::Country& country) { return QVariant(country.name); };
    attempt([&] { return countries.Find(text); }, as_name);
    attempt([&] { return countries.FindByIso2(text); }, as_name);
    attempt([&] { return countries.FindByIso3(text); }, as_name);
  }
  return failed ? std::nullopt : found;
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
  const std::optional<QVariant> found = FindRecord(main, *kind, key);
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
             store::MakeStampText(record.Text(store::col::kAddedByUser),
                                  static_cast<qint32>(record.Number(store::col::kAddedByDate)),
                                  static_cast<qint32>(record.Number(store::col::kAddedByTime))));
  PrintField(out, QStringLiteral("Changed By"),
             store::MakeStampText(record.Text(store::col::kChangedByUser),
                                  static_cast<qint32>(record.Number(store::col::kChangedByDate)),
                                  static_cast<qint32>(record.Number(store::col::kChangedByTime))));
  if (!kind->has_lists) return true;

  // The synonyms and references as the record's tab lists them: a publication without a
  // link stands by its citation.
  const qint32 id = static_cast<qint32>(record.Number(table.id_column));
  const std::optional<QStringList> synonyms =
      records::Synonyms(main, kind->word == u"crop" ? records::SynonymKind::kCrop
                                                    : records::SynonymKind::kPathogen)
          .TextsOf(id);
  const std::optional<QStringList> references = records::AttachedReferenceEntries(
      main,
      kind->word == u"crop" ? records::ReferenceOwner::kCrop : records::ReferenceOwner::kPathogen,
      id);
  const bool listed = synonyms && references;
  if (synonyms) PrintField(out, QStringLiteral("Synonyms"), synonyms->join(QStringLiteral("; ")));
  if (references) {
    QStringList entries;
    for (const QString& entry : *references) entries << entry.trimmed();
    PrintField(out, QStringLiteral("References"), entries.join(QStringLiteral("; ")));
  }
  if (!listed) problem = main.ErrorText().trimmed();
  return listed;
}

}  // namespace tolvane::cli
