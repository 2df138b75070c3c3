/*
 * Reads the references linked to one crop, pathogen or pathogen-crop record through that owner's
 * link table and renders each as an entry text, ordered by Link.Link. Entries that come out empty
 * are left out.
 */
#include "records/attached_references.h"

#include <QVariant>

#include "records/references.h"
#include "store/columns.h"
#include "store/connection.h"

namespace tolvane::records {

namespace col = store::col;

std::optional<QStringList> AttachedReferenceEntries(store::Connection& main, ReferenceOwner owner,
                                                    qint64 owner_id) {
  // Fixed names only: the owner picks one of three statements.
  QString sql;
  // Each case holds a complete literal statement, so owner_id is the only value that reaches the
  // query, bound to its single placeholder.
  switch (owner) {
    case ReferenceOwner::kCrop:
      sql = QStringLiteral(
          "SELECT Link.Link, Link.Description FROM CropLink INNER JOIN Link "
          "ON CropLink.LinkID = Link.LinkID WHERE CropLink.CropID = ? ORDER BY Link.Link");
      break;
    case ReferenceOwner::kPathogen:
      sql = QStringLiteral(
          "SELECT Link.Link, Link.Description FROM PathogenLink INNER JOIN Link "
          "ON PathogenLink.LinkID = Link.LinkID WHERE PathogenLink.PathogenID = ? "
          "ORDER BY Link.Link");
      break;
    case ReferenceOwner::kPathogenCrop:
      sql = QStringLiteral(
          "SELECT Link.Link, Link.Description FROM PathogenCropLink INNER JOIN Link "
          "ON PathogenCropLink.LinkID = Link.LinkID "
          "WHERE PathogenCropLink.PathogenCropID = ? ORDER BY Link.Link");
      break;
  }
  store::Query query(main, sql);
  query.Bind(owner_id);
  if (!query.Exec()) return std::nullopt;
  QStringList entries;
  while (query.Next()) {
    QString entry = ReferenceEntry(query.Value(col::kLink), query.Value(col::kDescription),
                                   DescriptionCut::kCutFirst);
    // An empty entry is dropped, so the list can hold fewer items than there were rows.
    if (!entry.isEmpty()) entries << std::move(entry);
  }
  // Errors are checked after the loop as well, since Next can stop early because a read failed and
  // not only at the end of the rows.
  if (!main.Errors().empty()) return std::nullopt;
  return entries;
}

}  // namespace tolvane::records
