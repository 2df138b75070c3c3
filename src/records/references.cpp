/*
 * Reads and writes the Link table of references, and converts between a reference and the entry
 * its lists show. The character helpers count code points, so a link of up to 510 characters
 * splits into two 255-character columns without cutting a surrogate pair. FindReferenceByEntry
 * turns a list entry built by ReferenceEntry back into an ID. The References methods Add, Update
 * and Delete each open a write transaction first and run their checks (FindTwin, the stored row,
 * UsageOf) inside it before writing through the audit trail; every failure returns before Commit.
 */
#include "records/references.h"

#include <vector>

#include "store/audit_trail.h"
#include "store/columns.h"
#include "store/connection.h"
#include "store/helpers.h"
#include "store/schema.h"

namespace tolvane::records {

namespace col = store::col;

namespace {

// The table name used both to look up Link's schema and in the change and delete records.
const QString kLinkTable = QStringLiteral("Link");

const store::Table& LinkTable() { return *store::FindTable(kLinkTable); }

// The UTF-16 units that the first `count` characters of `text` take.
qsizetype UnitsOf(const QString& text, qsizetype count) {
  qsizetype units = 0;
  for (qsizetype characters = 0; characters < count && units < text.size(); ++characters) {
    const bool pair = text[units].isHighSurrogate() && units + 1 < text.size() &&
                      text[units + 1].isLowSurrogate();
    units += pair ? 2 : 1;
  }
  return units;
}

// A pattern that matches every text beginning with `text`, its own %, _ and \ taken
// literally.
QString LikePrefix(const QString& text) { return store::LikeEscape(text) + u'%'; }

// Sets the failure that no statement reported, for the caller's failure path to show.
void AddOwnError(store::Connection& main, const QString& description) {
  // Only when the connection has no error yet, so a statement's own error is never replaced.
  if (main.Errors().empty()) main.AddError(store::StoreError::Own(description));
}

// The two link columns are joined back into one whole link, as stored; stamp numbers are narrowed
// to qint32.
Reference ReadReference(const store::Query& row) {
  Reference reference;
  reference.id = static_cast<qint32>(row.Number(col::kLinkId));
  reference.guid = row.Raw(col::kLinkGuid);
  reference.link = JoinLink(row.Raw(col::kLink), row.Raw(col::kOptionalLinkPath));
  reference.type = row.Raw(col::kType);
  reference.description = row.Raw(col::kDescription);
  reference.added_user = row.Raw(col::kAddedByUser);
  reference.added_date = static_cast<qint32>(row.Number(col::kAddedByDate));
  reference.added_time = static_cast<qint32>(row.Number(col::kAddedByTime));
  reference.changed_user = row.Raw(col::kChangedByUser);
  reference.changed_date = static_cast<qint32>(row.Number(col::kChangedByDate));
  reference.changed_time = static_cast<qint32>(row.Number(col::kChangedByTime));
  return reference;
}

}  // namespace

// A pair advances `i` once more but is counted once; for example, "a😀b" counts 3.
qsizetype CharacterCount(const QString& text) {
  qsizetype characters = 0;
  for (qsizetype i = 0; i < text.size(); ++i, ++characters) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
  }
  return characters;
}

QString LeftCharacters(const QString& text, qsizetype count) {
  return text.left(UnitsOf(text, count));
}

LinkParts SplitLink(const QString& link) {
  // A 300-character link splits into 255 and 45 characters; a link of 255 characters or fewer gets
  // an empty continuation rather than a null one.
  const qsizetype units = UnitsOf(link, kLinkPartLength);
  return {store::EmptyIfNull(link.left(units)), store::EmptyIfNull(link.mid(units))};
}

QString ShortReferenceText(const QString& link_part, const QString& description) {
  const QString link = link_part.trimmed();
  return link.isEmpty() ? description.trimmed() : link;
}

// The link wins whenever it is not blank. Otherwise a null description gives no entry, while an
// empty one gives a single blank. For a description of 300 characters with two leading blanks,
// kTrimFirst keeps 255 characters starting at the third, while kCutFirst keeps the first 255 and
// trims them to 253.
QString ReferenceEntry(const QString& link, const QString& description, DescriptionCut cut) {
  const QString address = link.trimmed();
  if (!address.isEmpty()) return address;
  if (description.isNull()) return {};
  const QString citation = cut == DescriptionCut::kTrimFirst
                               ? LeftCharacters(description.trimmed(), kLinkPartLength)
                               : LeftCharacters(description, kLinkPartLength).trimmed();
  return citation + u' ';
}

QString ReferenceEntry(const QVariant& link, const QVariant& description, DescriptionCut cut) {
  // A stored empty description is still a description: only a null one is missing.
  return ReferenceEntry(
      link.isNull() ? QString() : link.toString(),
      description.isNull() ? QString() : store::EmptyIfNull(description.toString()), cut);
}

bool IsPublicationType(const QString& type) {
  return type.trimmed().compare(u"publication", Qt::CaseInsensitive) == 0;
}

Lookup<qint32> FindReferenceByEntry(store::Connection& main, const QString& entry) {
  // Errors are cleared first so the check after the loop sees only this lookup's statements.
  main.ClearErrors();
  const QString wanted = entry.trimmed();
  // The closing blank is tested on the untrimmed entry. An entry made only of blanks still stands
  // for a description: its pattern is "%", which lets every row through to the exact comparison.
  const bool stands_for_description = entry.endsWith(u' ');
  if (wanted.isEmpty() && !stands_for_description) return Lookup<qint32>::NotFound();

  // Several references may fit an entry (the lists show only the first 255 characters, and
  // the store compares without regard to case): the exact one wins, else the oldest.
  std::optional<qint32> first;
  if (stands_for_description) {
    // Only a reference without a link stands by its description.
    store::Query query(main, QStringLiteral("SELECT LinkID, Link, Description FROM Link WHERE ") +
                                 store::LikeText(col::kDescription, main.dialect()) +
                                 QStringLiteral(" ORDER BY LinkID"));
    // The pattern narrows the rows to descriptions beginning with the entry's text. Each one is
    // then rebuilt both ways and compared exactly, because the entry may come from either kind of
    // list.
    query.Bind(LikePrefix(wanted));
    if (!query.Exec()) return Lookup<qint32>::Failed();
    while (query.Next()) {
      // A reference with a link stands by its link, never by its description, so it is passed
      // over.
      if (!query.Text(col::kLink).isEmpty()) continue;
      const auto id = static_cast<qint32>(query.Number(col::kLinkId));
      const QString description = store::EmptyIfNull(query.Raw(col::kDescription));
      if (ReferenceEntry({}, description, DescriptionCut::kTrimFirst).trimmed() == wanted ||
          ReferenceEntry({}, description, DescriptionCut::kCutFirst).trimmed() == wanted) {
        return Lookup<qint32>::Of(id);
      }
      // Rows come by LinkID, so the first fitting row that is not exact is the oldest; it is kept
      // as the fallback.
      if (!first) first = id;
    }
  } else {
    // EqualsText lets the store compare as it compares names, so several rows may fit; the
    // case-exact test in the loop picks the exact one.
    store::Query query(main, QStringLiteral("SELECT LinkID, Link FROM Link WHERE ") +
                                 store::EqualsText(col::kLink, main.dialect()) +
                                 QStringLiteral(" ORDER BY LinkID"));
    query.Bind(wanted);
    if (!query.Exec()) return Lookup<qint32>::Failed();
    while (query.Next()) {
      const auto id = static_cast<qint32>(query.Number(col::kLinkId));
      if (query.Text(col::kLink) == wanted) return Lookup<qint32>::Of(id);
      if (!first) first = id;
    }
  }
  // An error raised while stepping through rows counts as a failure, not as "not found".
  if (!main.Errors().empty()) return Lookup<qint32>::Failed();
  return first ? Lookup<qint32>::Of(*first) : Lookup<qint32>::NotFound();
}

Lookup<Reference> References::Find(qint32 id) {
  store::Query query(main_, QStringLiteral("SELECT * FROM Link WHERE LinkID = ?"));
  query.Bind(id);
  if (!query.Exec()) return Lookup<Reference>::Failed();
  // No row with no error means the ID is free; no row with an error is a failure.
  if (!query.Next()) {
    return main_.Errors().empty() ? Lookup<Reference>::NotFound() : Lookup<Reference>::Failed();
  }
  return Lookup<Reference>::Of(ReadReference(query));
}

Lookup<QString> References::ShortText(qint32 id) {
  // Only the Link column is read, not the continuation, as the deletion list names a reference by
  // the first part alone.
  store::Query query(main_, QStringLiteral("SELECT Link, Description FROM Link WHERE LinkID = ?"));
  query.Bind(id);
  if (!query.Exec()) return Lookup<QString>::Failed();
  if (!query.Next()) {
    return main_.Errors().empty() ? Lookup<QString>::NotFound() : Lookup<QString>::Failed();
  }
  return Lookup<QString>::Of(ShortReferenceText(query.Text(u"Link"), query.Text(u"Description")));
}

Lookup<qint32> References::FindTwin(const QString& link, const QString& description) {
  const LinkParts parts = SplitLink(link);
  QString where;
  QVariantList values;
  // A long link must match in both columns. A short link is compared with the Link column alone.
  // With no link, the first 255 characters of the description are matched as a prefix.
  if (!parts.continuation.isEmpty()) {
    where = store::EqualsText(col::kLink, main_.dialect()) + QStringLiteral(" AND ") +
            store::EqualsText(col::kOptionalLinkPath, main_.dialect());
    values = {parts.link, parts.continuation};
  } else if (!link.isEmpty()) {
    where = store::EqualsText(col::kLink, main_.dialect());
    values = {link};
  } else {
    // A publication is known by its citation.
    where = store::LikeText(col::kDescription, main_.dialect());
    values = {LikePrefix(LeftCharacters(description, kLinkPartLength))};
  }
  store::Query twin(main_, QStringLiteral("SELECT LinkID FROM Link WHERE ") + where +
                               QStringLiteral(" ORDER BY LinkID"));
  for (const QVariant& value : values) twin.Bind(value);
  if (!twin.Exec()) return Lookup<qint32>::Failed();
  // Only the first fitting row is reported, the lowest ID.
  if (twin.Next()) return Lookup<qint32>::Of(static_cast<qint32>(twin.Number(col::kLinkId)));
  return main_.Errors().empty() ? Lookup<qint32>::NotFound() : Lookup<qint32>::Failed();
}

Lookup<ReferenceUsage> References::UsageOf(qint32 id) {
  ReferenceUsage usage;
  // Fixed statements: the three tables that attach a reference to something.
  const struct {
    const char* sql;
    qint64 ReferenceUsage::*count;
  } uses[] = {
      {"SELECT COUNT(*) FROM CropLink WHERE LinkID = ?", &ReferenceUsage::crops},
      {"SELECT COUNT(*) FROM PathogenLink WHERE LinkID = ?", &ReferenceUsage::pathogens},
      {"SELECT COUNT(*) FROM PathogenCropLink WHERE LinkID = ?", &ReferenceUsage::sheets},
  };
  // Each statement's count goes into its own field through the member pointer.
  for (const auto& use : uses) {
    store::Query query(main_, QString::fromLatin1(use.sql));
    query.Bind(id);
    // A count that runs but gives no row is a failure too; AddOwnError supplies a message when the
    // store reported none.
    if (!query.Exec() || !query.Next()) {
      AddOwnError(main_, QStringLiteral("The uses of Link ID %1 could not be read").arg(id));
      return Lookup<ReferenceUsage>::Failed();
    }
    usage.*use.count = query.Value({}).toLongLong();
  }
  return Lookup<ReferenceUsage>::Of(usage);
}

ReferenceAddition References::Add(store::AuditTrail& audit, const QString& link,
                                  const QString& type, const QString& description) {
  ReferenceAddition outcome;
  // The twin test, the number and the insert hold together: no other writer comes between.
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  // Without the write lock nothing is checked or written and the result stays kFailed.
  if (!transaction.Begun()) return outcome;
  const Lookup<qint32> twin = FindTwin(link, description);
  if (twin.failed()) return outcome;
  if (twin.found()) {
    outcome.result = ReferenceAddition::Result::kTwin;
    return outcome;
  }
  outcome.id = store::NextRecordId(main_, LinkTable());
  // A numbering failure leaves `id` empty; once numbered, `id` keeps its value even if the insert
  // or commit then fails.
  if (!outcome.id) return outcome;
  outcome.stamps = audit.Now();
  const LinkParts parts = SplitLink(link);
  // The changed user is empty and the changed date and time are 0, as for a record never changed.
  if (!store::InsertRecord(
          main_, LinkTable(),
          {*outcome.id, store::NewRecordGuid(), parts.link, store::EmptyIfNull(type),
           parts.continuation, store::EmptyIfNull(description), audit.user(), outcome.stamps.date,
           outcome.stamps.time, store::EmptyIfNull({}), 0, 0}) ||
      !transaction.Commit()) {
    return outcome;
  }
  outcome.result = ReferenceAddition::Result::kAdded;
  return outcome;
}

store::UpdateOutcome References::Update(store::AuditTrail& audit, qint32 id, const QString& link,
                                        const QString& type, const QString& description) {
  store::UpdateOutcome outcome;
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return outcome;
  std::vector<store::ColumnChange> changes;
  {
    // The stored row is read inside the transaction, so the comparison uses what the changes will
    // overwrite.
    store::Query stored(main_, QStringLiteral("SELECT * FROM Link WHERE LinkID = ?"));
    stored.Bind(id);
    if (!stored.Exec()) return outcome;
    if (!stored.Next()) {
      // The select ran without error, so the missing row would otherwise leave no error for the
      // caller to show.
      AddOwnError(main_, QStringLiteral("The Link record no longer exists"));
      return outcome;
    }
    const QString guid = store::EmptyIfNull(stored.Text(col::kLinkGuid));
    // Every change record carries the row's GUID and ID, with null texts stored as empty.
    const auto change = [&](const QString& field, const QString& old_value,
                            const QString& new_value) {
      changes.push_back({kLinkTable, field, store::EmptyIfNull(old_value),
                         store::EmptyIfNull(new_value), guid, id, id});
    };
    const QString old_link = stored.Raw(col::kLink);
    const QString old_continuation = stored.Raw(col::kOptionalLinkPath);
    // The link is compared whole, trimmed as stored, so a stored "abc " with an empty continuation
    // equals "abc" and nothing is written. When it does differ, each part is written only if that
    // part changed.
    if (JoinLink(old_link, old_continuation).trimmed() != link) {
      const LinkParts parts = SplitLink(link);
      // Both parts as stored: a blank at the seam belongs to the link.
      if (old_link != parts.link) change(col::kLink, old_link, parts.link);
      if (old_continuation != parts.continuation) {
        change(col::kOptionalLinkPath, old_continuation, parts.continuation);
      }
    }
    if (stored.Text(col::kType) != type) change(col::kType, stored.Text(col::kType), type);
    if (stored.Text(col::kDescription) != description) {
      change(col::kDescription, stored.Text(col::kDescription), description);
    }
  }
  // Changes are written in order. The first failing one returns with `ok` false and `changed`
  // naming those already written; `stamps` holds the last change's stamps.
  for (const store::ColumnChange& change : changes) {
    outcome.stamps = audit.UpdateColumn(change);
    if (!outcome.stamps) return outcome;
    outcome.changed << change.field;
  }
  // The update counts as done only once the commit succeeds.
  outcome.ok = transaction.Commit();
  return outcome;
}

ReferenceDeletion References::Delete(store::AuditTrail& audit, qint32 id) {
  using Result = ReferenceDeletion::Result;
  ReferenceDeletion outcome;
  // The usage check holds until the delete: nothing can be attached in between.
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return outcome;
  // The row is read under the lock, so it cannot vanish or gain a use before the delete.
  const Lookup<Reference> stored = Find(id);
  if (stored.failed()) return outcome;
  if (!stored.found()) {
    outcome.result = Result::kNotFound;
    return outcome;
  }
  // Set before the usage check so the kInUse and kUsageUnknown messages can still name the record.
  outcome.link = stored->link.trimmed();
  const Lookup<ReferenceUsage> usage = UsageOf(id);
  if (usage.failed()) {
    // An unreadable usage is reported apart from a general failure, and the delete is refused.
    outcome.result = Result::kUsageUnknown;
    return outcome;
  }
  if (usage->InUse()) {
    outcome.result = Result::kInUse;
    return outcome;
  }
  const QString guid = store::EmptyIfNull(stored->guid.trimmed());
  if (!audit.DeleteRecord({kLinkTable, guid, guid},
                          QStringLiteral("DELETE FROM Link WHERE LinkID = ?"), {id}) ||
      !transaction.Commit()) {
    return outcome;
  }
  outcome.result = Result::kDeleted;
  return outcome;
}

}  // namespace tolvane::records
