#include "exchange/deletion_list.h"

#include <QDir>
#include <algorithm>
#include <optional>

#include "core/output_file.h"
#include "core/session.h"
#include "exchange/import_tables.h"
#include "records/import_requirements.h"
#include "records/pathogens.h"
#include "records/references.h"
#include "store/columns.h"
#include "store/connection.h"
#include "store/error_reports.h"
#include "store/helpers.h"
#include "store/schema.h"

namespace tolvane::exchange {
namespace {

QString Id(qint64 id) { return QString::number(id); }

const store::Table& TableNamed(const char* name) {
  return *store::FindTable(QString::fromLatin1(name));
}

// The column of `table` that holds the ID of a row of `parent`.
const QString& ParentColumn(const store::Table& table, const store::Table& parent) {
  const auto column = std::ranges::find(table.columns, parent.name, &store::Column::parent);
  return column->name;
}

// Builds the line of each replacement record from the rows of the main database: a row by its
// table's listed noun, its ID and its label, its parents the same way. A lookup that finds no
// row gives empty texts and zero IDs; a statement that fails sets `failed`.
class LineMaker {
 public:
  explicit LineMaker(core::Session& session)
      : session_(session),
        pathogens_(session.main()),
        references_(session.main()),
        requirements_(session.main()) {}

  bool failed() const { return failed_; }

  // The line for the row of `table` whose GUID is `guid`; nothing when the row is not here.
  std::optional<QString> Line(const store::Table& table, const QString& guid,
                              const QString& stamp) {
    store::Query row(session_.main(),
                     QStringLiteral("Select * From %1 Where %2 = ?")
                         .arg(store::SqlName(table.name), store::SqlName(table.guid_column)));
    row.Bind(guid);
    if (!row.Exec()) {
      failed_ = true;
      return std::nullopt;
    }
    if (!row.Next()) {
      if (!row.Error().isEmpty()) failed_ = true;
      return std::nullopt;
    }
    const QString by = QStringLiteral(" will be deleted by ") + stamp;
    const QString& type = table.name;
    // "Crop Synonym (5)": the row itself, by its noun and ID.
    const auto self = [&] {
      return table.nouns.listed + QStringLiteral(" (") + Id(row.Number(table.id_column)) + u')';
    };
    const QString label = table.label_column.isEmpty() ? QString() : row.Text(table.label_column);
    // "Crop (4) 'Maize'": the parent row that the row's column for `parent` names.
    const auto parent = [&](const store::Table& of) {
      return Named(of, row.Number(ParentColumn(table, of)));
    };
    if (type == crop_.name) return self() + u' ' + label + by;
    if (type == pathogen_.name) return self() + QStringLiteral(" '") + label + u'\'' + by;
    if (type == reference_.name) {
      return self() + QStringLiteral(" '") +
             records::ShortReferenceText(label, row.Text(store::col::kDescription)) + u'\'' + by;
    }
    if (type == u"User") {
      return table.nouns.listed + QStringLiteral(" '") + label +
             QStringLiteral("' from organization '") + row.Text(store::col::kOrganization) + u'\'' +
             by;
    }
    if (type == u"Country") {
      return table.nouns.listed + u' ' + label + QStringLiteral(" from region ") +
             row.Text(store::col::kRegion) + by;
    }
    if (type == u"CropSynonym") {
      return self() + QStringLiteral(" '") + label + QStringLiteral("' for ") + parent(crop_) + by;
    }
    if (type == u"PathogenSynonym") {
      return self() + QStringLiteral(" '") + label + QStringLiteral("' for ") + parent(pathogen_) +
             by;
    }
    if (type == u"PathogenLink") {
      return self() + QStringLiteral(" which represents ") + parent(pathogen_) +
             QStringLiteral(" using ") + parent(reference_) + by;
    }
    if (type == u"CropLink") {
      return self() + QStringLiteral(" which represents ") + parent(reference_) +
             QStringLiteral(" for ") + parent(crop_) + by;
    }
    if (type == requirement_.name) {
      return self() + QStringLiteral(" will be deleted for ") + stamp + QStringLiteral(" for ") +
             crop_.nouns.listed + u' ' + CropName(row.Number(ParentColumn(table, crop_))) +
             QStringLiteral(" and Country ") + label;
    }
    if (type == sheet_.name) {
      return self() + QStringLiteral(" which represents ") + parent(crop_) +
             QStringLiteral(" And ") + parent(pathogen_) + by;
    }
    if (type == u"PathogenCropLink") {
      return self() + QStringLiteral(" which represents ") + parent(reference_) +
             QStringLiteral(" for ") + parent(sheet_) + by;
    }
    if (type == u"CropCountryPathogen") {
      const Requirement requirement =
          ImportRequirement(row.Number(ParentColumn(table, requirement_)));
      return self() + QStringLiteral(" which represents ") + Named(crop_, requirement.crop_id) +
             QStringLiteral(" for Country ") + requirement.country + u' ' + parent(pathogen_) + by;
    }
    return std::nullopt;
  }

 private:
  struct Requirement {
    qint64 crop_id = 0;
    QString country;
  };

  // A parent row as the list names it: its noun, its ID and, for a crop, a pathogen or a
  // reference, its name in quotes.
  QString Named(const store::Table& parent, qint64 id) {
    QString named = parent.nouns.listed + QStringLiteral(" (") + Id(id) + u')';
    if (&parent == &crop_) return named + QStringLiteral(" '") + CropName(id) + u'\'';
    if (&parent == &pathogen_) return named + QStringLiteral(" '") + PathogenName(id) + u'\'';
    if (&parent == &reference_) {
      return named + QStringLiteral(" '") + ReferenceText(id) + u'\'';
    }
    return named;
  }

  // As the crop lists last showed it.
  QString CropName(qint64 crop_id) const {
    return crop_id == 0 ? QString() : session_.CropNameForID(crop_id);
  }

  QString PathogenName(qint64 pathogen_id) {
    const records::Lookup<records::Pathogen> pathogen =
        pathogens_.Find(static_cast<qint32>(pathogen_id));
    return Found(pathogen) ? pathogen->name : QString();
  }

  QString ReferenceText(qint64 reference_id) {
    const records::Lookup<QString> text = references_.ShortText(static_cast<qint32>(reference_id));
    return Found(text) ? *text : QString();
  }

  Requirement ImportRequirement(qint64 requirement_id) {
    const records::Lookup<records::ImportRequirement> requirement =
        requirements_.Find(static_cast<qint32>(requirement_id));
    if (!Found(requirement)) return {};
    return {requirement->crop_id, requirement->country};
  }

  // Whether a lookup found its row; one that failed marks the list failed.
  template <typename T>
  bool Found(const records::Lookup<T>& lookup) {
    if (lookup.failed()) failed_ = true;
    return lookup.found();
  }

  core::Session& session_;
  records::Pathogens pathogens_;
  records::References references_;
  records::ImportRequirements requirements_;
  const store::Table& crop_ = TableNamed("Crop");
  const store::Table& pathogen_ = TableNamed("Pathogen");
  const store::Table& reference_ = TableNamed("Link");
  const store::Table& sheet_ = TableNamed("PathogenCrop");
  const store::Table& requirement_ = TableNamed("CropCountry");
  bool failed_ = false;
};

}  // namespace

QString DeletionListFile(const core::Session& session) {
  return QDir(session.folders().program).filePath(QString::fromLatin1(kDeletionListFileName));
}

bool WriteDeletionList(core::Session& session) {
  store::Prompter& prompter = session.prompter();
  // Made under a working name and renamed into place, never written over one of the site's
  // own files (a link may have been left where the list goes).
  core::OutputFile file(session.folders(), DeletionListFile(session));
  // `why` is what went wrong with the file itself; when a store failed instead, the list keeps
  // the lines written so far.
  const auto fail = [&](const QString& why) {
    if (!why.isEmpty()) {
      session.main().AddError(store::StoreError::Own(why));
    } else if (!file.Commit()) {
      session.main().AddError(store::StoreError::Own(file.error()));
    }
    store::ReportBothErrors(prompter, session.main(), session.exchange());
    prompter.Notify(store::Prompter::Kind::kError, kDeletionListFailed);
    return false;
  };
  session.main().ClearErrors();
  session.exchange().ClearErrors();
  if (!file.Open()) return fail(file.error());
  const auto write = [&file](const QString& line) {
    return file.device().write((line + QStringLiteral("\r\n")).toUtf8()) >= 0;
  };
  const QString now = session.clock().Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  if (!write(QStringLiteral("List of deletions for import DB, list generated by ") +
             session.user().name + u' ' + now) ||
      !write(QStringLiteral(" "))) {
    return fail(file.WriteError());
  }

  const store::Table& replacements = TableNamed("ReplacedGUID");
  store::Query replaced(session.exchange(),
                        QStringLiteral("Select * From %1 Order by %2")
                            .arg(store::SqlName(replacements.name),
                                 replacements.sort_key.join(QStringLiteral(", "))));
  if (!replaced.Exec()) return fail({});
  LineMaker lines(session);
  while (replaced.Next()) {
    const QString type = replaced.Text(store::col::kType);
    const store::Table* table = FindRecordTable(type);
    if (table == nullptr) {
      session.exchange().AddError(store::StoreError::Own(
          QStringLiteral("A replacement record names no table of this store: '%1'").arg(type)));
      return fail({});
    }
    const QString stamp = store::MakeStampText(replaced.Text(store::col::kReplacedUser),
                                               qint32(replaced.Number(u"ReplacedDate")),
                                               qint32(replaced.Number(u"ReplacedTime")));
    const std::optional<QString> line = lines.Line(*table, replaced.Text(u"OldGUID"), stamp);
    if (lines.failed()) return fail({});
    if (line && !write(*line)) return fail(file.WriteError());
  }
  if (!replaced.Error().isEmpty()) return fail({});
  if (!file.Commit()) return fail(file.error());
  return true;
}

}  // namespace tolvane::exchange
