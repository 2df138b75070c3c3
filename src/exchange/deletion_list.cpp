#include "exchange/deletion_list.h"

#include <QDir>
#include <optional>

#include "core/output_file.h"
#include "core/session.h"
#include "exchange/import_tables.h"
#include "store/connection.h"
#include "store/error_reports.h"
#include "store/helpers.h"
#include "store/schema.h"

namespace tolvane::exchange {
namespace {

QString Id(qint64 id) { return QString::number(id); }

// Builds the line of each replacement record from the rows of the main database. A lookup
// that finds no row gives empty texts and zero IDs; a statement that fails sets `failed`.
class LineMaker {
 public:
  explicit LineMaker(core::Session& session) : session_(session) {}

  bool failed() const { return failed_; }

  // The line for the row of `table` whose GUID is `guid`; nothing when the row is not here.
  std::optional<QString> Line(const store::Table& table, const QString& guid,
                              const QString& stamp) {
    store::Query row(
        session_.main(),
        QStringLiteral("Select * From %1 Where %2 = ?")
            .arg(store::SqlName(table.name), store::SqlName(table.name + QStringLiteral("GUID"))));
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
    const auto crop = [&](QStringView column) { return CropName(row.Number(column)); };
    const auto pathogen = [&] { return PathogenName(row.Number(u"PathogenID")); };
    if (type == u"Crop") {
      return QStringLiteral("Crop (") + Id(row.Number(u"CropID")) + QStringLiteral(") ") +
             row.Text(u"CropName") + by;
    }
    if (type == u"Pathogen") {
      return QStringLiteral("Pathogen (") + Id(row.Number(u"PathogenID")) + QStringLiteral(") '") +
             row.Text(u"Pathogen") + u'\'' + by;
    }
    if (type == u"Link") {
      return QStringLiteral("Link (") + Id(row.Number(u"LinkID")) + QStringLiteral(") '") +
             LinkText(row) + u'\'' + by;
    }
    if (type == u"User") {
      return QStringLiteral("User '") + row.Text(u"User") +
             QStringLiteral("' from organization '") + row.Text(u"Organization") + u'\'' + by;
    }
    if (type == u"Country") {
      return QStringLiteral("Country ") + row.Text(u"Country") + QStringLiteral(" from region ") +
             row.Text(u"Region") + by;
    }
    if (type == u"CropSynonym") {
      return QStringLiteral("Crop Synonym (") + Id(row.Number(u"CropSynonymID")) +
             QStringLiteral(") '") + row.Text(u"CropSynonym") + QStringLiteral("' for Crop (") +
             Id(row.Number(u"CropID")) + QStringLiteral(") '") + crop(u"CropID") + u'\'' + by;
    }
    if (type == u"PathogenSynonym") {
      return QStringLiteral("Pathogen Synonym (") + Id(row.Number(u"PathogenSynonymID")) +
             QStringLiteral(") '") + row.Text(u"PathogenSynonym") +
             QStringLiteral("' for Pathogen (") + Id(row.Number(u"PathogenID")) +
             QStringLiteral(") '") + pathogen() + u'\'' + by;
    }
    if (type == u"PathogenLink") {
      return QStringLiteral("PathogenLink (") + Id(row.Number(u"PathogenLinkID")) +
             QStringLiteral(") which represents Pathogen (") + Id(row.Number(u"PathogenID")) +
             QStringLiteral(") '") + pathogen() + QStringLiteral("' using Link (") +
             Id(row.Number(u"LinkID")) + QStringLiteral(") '") + LinkText(row.Number(u"LinkID")) +
             u'\'' + by;
    }
    if (type == u"CropLink") {
      return QStringLiteral("Crop Link (") + Id(row.Number(u"CropLinkID")) +
             QStringLiteral(") which represents Link (") + Id(row.Number(u"LinkID")) +
             QStringLiteral(") '") + LinkText(row.Number(u"LinkID")) +
             QStringLiteral("' for Crop (") + Id(row.Number(u"CropID")) + QStringLiteral(") '") +
             crop(u"CropID") + u'\'' + by;
    }
    if (type == u"CropCountry") {
      return QStringLiteral("Import requirement (") + Id(row.Number(u"CropCountryID")) +
             QStringLiteral(") will be deleted for ") + stamp + QStringLiteral(" for Crop ") +
             crop(u"CropID") + QStringLiteral(" and Country ") + row.Text(u"Country");
    }
    if (type == u"PathogenCrop") {
      return QStringLiteral("PathogenCrop (") + Id(row.Number(u"PathogenCropID")) +
             QStringLiteral(") which represents Crop (") + Id(row.Number(u"CropID")) +
             QStringLiteral(") '") + crop(u"CropID") + QStringLiteral("' And Pathogen (") +
             Id(row.Number(u"PathogenID")) + QStringLiteral(") '") + pathogen() + u'\'' + by;
    }
    if (type == u"PathogenCropLink") {
      return QStringLiteral("PathogenCrop Link (") + Id(row.Number(u"PathogenCropLinkID")) +
             QStringLiteral(") which represents Link (") + Id(row.Number(u"LinkID")) +
             QStringLiteral(") '") + LinkText(row.Number(u"LinkID")) +
             QStringLiteral("' for PathogenCrop (") + Id(row.Number(u"PathogenCropID")) + u')' + by;
    }
    if (type == u"CropCountryPathogen") {
      const Requirement requirement = ImportRequirement(row.Number(u"CropCountryID"));
      return QStringLiteral("Import Requirement Pathogen (") +
             Id(row.Number(u"CropCountryPathogenID")) +
             QStringLiteral(") which represents Crop (") + Id(requirement.crop_id) +
             QStringLiteral(") '") + CropName(requirement.crop_id) +
             QStringLiteral("' for Country ") + requirement.country +
             QStringLiteral(" Pathogen (") + Id(row.Number(u"PathogenID")) + QStringLiteral(") '") +
             pathogen() + u'\'' + by;
    }
    return std::nullopt;
  }

 private:
  struct Requirement {
    qint64 crop_id = 0;
    QString country;
  };

  QString CropName(qint64 crop_id) const {
    return crop_id == 0 ? QString() : session_.CropNameForID(crop_id);
  }

  // The reference's link, or its description when the link is blank.
  static QString LinkText(const store::Query& reference) {
    const QString link = reference.Text(u"Link");
    return link.isEmpty() ? reference.Text(u"Description") : link;
  }

  QString LinkText(qint64 link_id) {
    store::Query reference(session_.main(), QStringLiteral("Select * From Link Where LinkID = ?"));
    return Found(reference.Bind(link_id)) ? LinkText(reference) : QString();
  }

  QString PathogenName(qint64 pathogen_id) {
    store::Query pathogen(session_.main(),
                          QStringLiteral("Select * From Pathogen Where PathogenID = ?"));
    return Found(pathogen.Bind(pathogen_id)) ? pathogen.Text(u"Pathogen") : QString();
  }

  Requirement ImportRequirement(qint64 crop_country_id) {
    store::Query requirement(session_.main(),
                             QStringLiteral("Select * From CropCountry Where CropCountryID = ?"));
    if (!Found(requirement.Bind(crop_country_id))) return {};
    return {requirement.Number(u"CropID"), requirement.Text(u"Country")};
  }

  // Runs a lookup and moves to its row; false when there is none or the lookup failed.
  bool Found(store::Query& query) {
    if (query.Exec() && query.Next()) return true;
    if (!query.Error().isEmpty()) failed_ = true;
    return false;
  }

  core::Session& session_;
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

  store::Query replaced(session.exchange(),
                        QStringLiteral("Select * From ReplacedGUID Order by Type, ReplacedUser"));
  if (!replaced.Exec()) return fail({});
  LineMaker lines(session);
  while (replaced.Next()) {
    const QString type = replaced.Text(u"Type");
    const store::Table* table = FindRecordTable(type);
    if (table == nullptr) {
      session.exchange().AddError(store::StoreError::Own(
          QStringLiteral("A replacement record names no table of this store: '%1'").arg(type)));
      return fail({});
    }
    const QString stamp = store::MakeStampText(replaced.Text(u"ReplacedUser"),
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
