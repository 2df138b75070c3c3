/*
 * Checks the text of user names and organizations, finds and rewrites the traces a user leaves,
 * meaning every column outside the User row's own name that holds a user name, and adds, renames
 * and deletes User rows. UserColumns lists those trace columns in one fixed order; IsAssigned
 * queries them one at a time and ReplaceEverywhere updates them all. Update, RenameArrived and
 * Delete each open a write transaction, look the name up with Find, move the traces with
 * ReplaceEverywhere and only then change or delete the User row. Names are matched through
 * EqualsText, so the store's own comparison rule decides which rows count as the same user.
 */
#include "records/users.h"

#include "store/columns.h"
#include "store/helpers.h"
#include "store/schema.h"

namespace tolvane::records {

namespace col = store::col;

namespace {

using store::Query;
using store::SqlName;

// In the statements written here this names both the table and its name column, as in "SELECT User
// FROM User".
const QString kUser = QStringLiteral("User");

// A table as the schema spells it; every name used here is the schema's own.
const store::Table& SchemaTable(const QString& name) {
  // Q_ASSERT checks only in debug builds; every name passed here comes from UserColumns and the
  // StampedTables list.
  const store::Table* table = store::FindTable(name);
  Q_ASSERT(table);
  return *table;
}

// The column is returned as the table spells it, so the SQL uses the schema's own spelling.
QString SchemaColumn(const store::Table& table, const QString& column) {
  const store::Column* found = table.Find(column);
  Q_ASSERT(found);
  return found->name;
}

// A user column of a table, as the checks and the rewrite visit them.
struct UserColumn {
  QString table;
  QString column;
};

// Every column that names a user, the User row's own name excepted, in the order of the
// checks: the audit trail, the stamps of every stamped table, the replacement records and
// the stamps of the users themselves.
std::vector<UserColumn> UserColumns() {
  // With the 12 stamped tables this comes to 1 + 24 + 1 + 2 = 28 columns, rebuilt on each call.
  std::vector<UserColumn> columns = {{QStringLiteral("Change"), col::kChangeUser}};
  for (const QString& table : StampedTables()) {
    columns.push_back({table, col::kAddedByUser});
    columns.push_back({table, col::kChangedByUser});
  }
  columns.push_back({QStringLiteral("ReplacedGUID"), col::kReplacedUser});
  columns.push_back({kUser, col::kAddedByUser});
  columns.push_back({kUser, col::kChangedByUser});
  return columns;
}

// Whether a statement yields a row; nothing on a store failure.
std::optional<bool> AnyRow(store::Connection& main, const QString& sql,
                           const QVariantList& values) {
  // Values are bound in list order, so they must follow the order of the placeholders in the SQL.
  Query query(main, sql);
  for (const QVariant& value : values) query.Bind(value);
  if (!query.Exec()) return std::nullopt;
  if (query.Next()) return true;
  // No row and no error means false; no row with errors on the connection means the read broke.
  if (!main.Errors().empty()) return std::nullopt;
  return false;
}

// A character no one sees: blanks of every width, format marks (zero-width spaces and
// joiners, the byte order mark, soft hyphens), control characters and lone accents.
bool IsInvisible(QChar c) {
  // Whole categories count as unseen, unassigned code points among them; the four single code
  // points are added by hand because their categories alone do not mark them.
  switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_NotAssigned:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Mark_SpacingCombining:
      return true;
    default:
      return c.isSpace() || c == QChar(0x3164) || c == QChar(0x115F) || c == QChar(0x1160) ||
             c == QChar(0x2800);
  }
}

// The order of the checks sets the result: a text of only tabs is kControlCharacter, not
// kInvisible. Length counts UTF-16 units, so a character outside the Basic Multilingual Plane
// counts as two.
NameProblem CheckText(const QString& text, int max_length) {
  if (text.isEmpty()) return NameProblem::kEmpty;
  if (text.size() > max_length) return NameProblem::kTooLong;
  for (const QChar c : text) {
    if (c.category() == QChar::Other_Control) return NameProblem::kControlCharacter;
  }
  // One visible character is enough: a name made of a zero-width space and a letter gives kNone.
  for (const QChar c : text) {
    if (!IsInvisible(c)) return NameProblem::kNone;
  }
  return NameProblem::kInvisible;
}

UserRecord ReadUser(const Query& query) {
  return {query.Text(col::kUser), query.Text(col::kUserGuid), query.Text(col::kOrganization)};
}

}  // namespace

NameProblem CheckUserName(const QString& name) { return CheckText(name, kMaxUserNameLength); }

NameProblem CheckOrganization(const QString& organization) {
  return CheckText(organization, kMaxOrganizationLength);
}

// A function-local static builds the list once, on the first call.
const QStringList& StampedTables() {
  static const QStringList tables = {
      "Country",      "Crop",           "CropCountry", "CropCountryPathogen", "CropLink",
      "CropSynonym",  "Link",           "Pathogen",    "PathogenCrop",        "PathogenCropLink",
      "PathogenLink", "PathogenSynonym"};
  return tables;
}

Users::Users(store::Connection& main) : main_(main) {}

std::optional<UserRecord> Users::Find(const QString& name, bool* failed) {
  // failed is reset first so that it is set only when this lookup itself fails.
  if (failed) *failed = false;
  Query query(main_, QStringLiteral("SELECT * FROM %1 WHERE %2")
                         .arg(SqlName(kUser), store::EqualsText(col::kUser, main_.dialect())));
  query.Bind(name);
  // The first matching row is returned; when the store matches regardless of case there may be
  // more than one.
  if (query.Exec() && query.Next()) return ReadUser(query);
  if (failed) *failed = !main_.Errors().empty();
  return std::nullopt;
}

std::optional<std::vector<UserRecord>> Users::List() {
  // The ORDER BY sorts on the name column, which shares the table's name.
  Query query(main_, QStringLiteral("SELECT * FROM %1 ORDER BY %1").arg(SqlName(kUser)));
  if (!query.Exec()) return std::nullopt;
  std::vector<UserRecord> users;
  while (query.Next()) users.push_back(ReadUser(query));
  if (!main_.Errors().empty()) return std::nullopt;
  return users;
}

std::optional<bool> Users::IsAssigned(const QString& user) {
  const store::Dialect dialect = main_.dialect();
  // The search stops at the first column holding a row, or at the first failure, so a user with
  // traces is not searched further.
  for (const UserColumn& target : UserColumns()) {
    const store::Table& table = SchemaTable(target.table);
    const QString column = SchemaColumn(table, target.column);
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2")
                      .arg(SqlName(table.name), store::EqualsText(column, dialect));
    QVariantList values = {user};
    // A user who added or changed only his own row has acted on nothing else.
    if (table.name == kUser) {
      sql += QStringLiteral(" AND NOT (%1)").arg(store::EqualsText(col::kUser, dialect));
      values << user;
    }
    const std::optional<bool> found = AnyRow(main_, sql, values);
    if (!found || *found) return found;
  }
  return false;
}

bool Users::ReplaceEverywhere(const QString& old_name, const QString& new_name) {
  // The test is on trimmed names, so a name of only spaces is refused as well.
  if (old_name.trimmed().isEmpty() || new_name.trimmed().isEmpty()) {
    main_.ClearErrors();
    main_.AddError(store::StoreError::Own(QStringLiteral("A user name to replace is empty")));
    return false;
  }
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return false;
  // EqualsText selects rows by the store's comparison, so stamps differing from old_name only in
  // the way the store ignores are rewritten too.
  for (const UserColumn& target : UserColumns()) {
    const store::Table& table = SchemaTable(target.table);
    const QString column = SchemaColumn(table, target.column);
    if (!main_.Run(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3")
                       .arg(SqlName(table.name), SqlName(column),
                            store::EqualsText(column, main_.dialect())),
                   {new_name, old_name})) {
      // A failed column ends the loop before Commit, so the rewrite is never committed in part.
      return false;
    }
  }
  return transaction.Commit();
}

UserOutcome Users::Add(UserRecord& user, const QString& creator, const store::Stamps& stamps) {
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return UserOutcome::kFailed;
  bool failed = false;
  // The name is looked up under the write lock, so no other writer can add the same name before
  // the insert.
  if (Find(user.name, &failed)) return UserOutcome::kNameTaken;
  if (failed) return UserOutcome::kFailed;
  // The GUID is written back into the caller's record, so the caller sees the GUID the row was
  // given.
  if (user.guid.isEmpty()) user.guid = store::NewRecordGuid();
  if (!main_.Run(QStringLiteral("INSERT INTO %1 (UserGUID, %1, Organization, AddedByUser, "
                                "AddedByDate, AddedByTime, ChangedByUser, ChangedByDate, "
                                "ChangedByTime) VALUES (?, ?, ?, ?, ?, ?, '', 0, 0)")
                     .arg(SqlName(kUser)),
                 {user.guid, user.name, user.organization, creator, stamps.date, stamps.time})) {
    return UserOutcome::kFailed;
  }
  return transaction.Commit() ? UserOutcome::kDone : UserOutcome::kFailed;
}

// This opens no transaction of its own; every call here comes inside a caller's.
bool Users::SetColumn(const QString& column, const QString& value, const QString& user_guid,
                      const store::AuditTrail& trail, const store::Stamps& stamps) {
  qint64 updated = 0;
  if (!main_.Run(QStringLiteral("UPDATE %1 SET %2 = ?, ChangedByUser = ?, ChangedByDate = ?, "
                                "ChangedByTime = ? WHERE UserGUID = ?")
                     .arg(SqlName(kUser), SqlName(column)),
                 {value, trail.user(), stamps.date, stamps.time, user_guid}, &updated)) {
    return false;
  }
  // The update goes by GUID and must touch exactly one row: none means the user is gone, more than
  // one means the GUID is held twice.
  if (updated != 1) {
    main_.AddError(updated == 0 ? store::RecordGone(kUser)
                                : store::RecordHeldTwice(kUser, updated));
    return false;
  }
  return true;
}

UserOutcome Users::RenameArrived(const QString& guid, const QString& name,
                                 store::AuditTrail& trail) {
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return UserOutcome::kFailed;
  const store::FirstText current = store::ReadFirstText(
      main_, QStringLiteral("SELECT %1 FROM %1 WHERE UserGUID = ?").arg(SqlName(kUser)), {guid},
      col::kUser);
  if (!current.ok) return UserOutcome::kFailed;
  if (!current.found) return UserOutcome::kGone;
  // A name already equal to the stored one writes nothing and counts as done.
  if (current.value == name) return UserOutcome::kDone;
  bool failed = false;
  const std::optional<UserRecord> holder = Find(name, &failed);
  if (failed) return UserOutcome::kFailed;
  // A holder with the same GUID is this user under another letter case, so the rename goes on.
  if (holder && holder->guid != guid) return UserOutcome::kNameTaken;
  if (!ReplaceEverywhere(current.value, name)) return UserOutcome::kReplaceFailed;
  // No change record is written here; the rename brings its own.
  if (!SetColumn(col::kUser, name, guid, trail, trail.Now())) return UserOutcome::kFailed;
  return transaction.Commit() ? UserOutcome::kDone : UserOutcome::kFailed;
}

UserOutcome Users::Update(const UserRecord& selected, const QString& name,
                          const QString& organization, store::AuditTrail& trail) {
  // Only the stored values are trimmed here; name and organization are compared and written as
  // given.
  const QString old_name = selected.name.trimmed();
  const QString old_organization = selected.organization.trimmed();
  const bool rename = name != old_name;
  const bool new_organization = organization != old_organization;
  // Nothing changed returns before the lock is taken, so a no-op opens no transaction.
  if (!rename && !new_organization) return UserOutcome::kDone;
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return UserOutcome::kFailed;
  if (rename) {
    // Two users of one name would merge their traces for good.
    bool failed = false;
    const std::optional<UserRecord> holder = Find(name, &failed);
    if (failed) return UserOutcome::kFailed;
    if (holder && holder->guid != selected.guid) return UserOutcome::kNameTaken;
    if (!ReplaceEverywhere(old_name, name)) return UserOutcome::kReplaceFailed;
    const store::Stamps stamps = trail.Now();
    // The change record and the row share one stamp, so the trail and the row agree on when the
    // rename happened.
    if (!trail.WriteChange({kUser, col::kUser, old_name, name, selected.guid, 0, {}}, stamps) ||
        !SetColumn(col::kUser, name, selected.guid, trail, stamps)) {
      return UserOutcome::kFailed;
    }
  }
  if (new_organization) {
    // A second stamp is taken here, so it may differ from the rename's.
    const store::Stamps stamps = trail.Now();
    if (!trail.WriteChange(
            {kUser, col::kOrganization, old_organization, organization, selected.guid, 0, {}},
            stamps) ||
        !SetColumn(col::kOrganization, organization, selected.guid, trail, stamps)) {
      return UserOutcome::kFailed;
    }
  }
  return transaction.Commit() ? UserOutcome::kDone : UserOutcome::kFailed;
}

UserOutcome Users::Delete(const UserRecord& selected, const QString& replacing,
                          store::AuditTrail& trail) {
  const QString name = selected.name.trimmed();
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return UserOutcome::kFailed;
  QString new_guid = selected.guid;
  // Without a replacing user a user with traces cannot go, since the traces would name a user who
  // no longer exists.
  if (replacing.isEmpty()) {
    const std::optional<bool> assigned = IsAssigned(name);
    if (!assigned) return UserOutcome::kCheckFailed;
    if (*assigned) return UserOutcome::kAssigned;
  } else {
    bool failed = false;
    const std::optional<UserRecord> heir = Find(replacing, &failed);
    if (failed) return UserOutcome::kFailed;
    if (!heir) {
      // The reason is added to the errors already on the connection rather than replacing them.
      main_.AddError(store::StoreError::Own(QStringLiteral("The user '") + replacing +
                                            QStringLiteral("' no longer exists")));
      return UserOutcome::kHeirGone;
    }
    if (heir->guid == selected.guid) return UserOutcome::kSameUser;
    if (!ReplaceEverywhere(name, replacing)) return UserOutcome::kReplaceFailed;
    // The replacement record then names the heir's GUID; without an heir it names the deleted
    // user's own.
    new_guid = heir->guid;
  }
  // The row is deleted by name, compared as the store compares names.
  if (!trail.DeleteRecord({kUser, selected.guid, new_guid},
                          QStringLiteral("DELETE FROM %1 WHERE %2")
                              .arg(SqlName(kUser), store::EqualsText(col::kUser, main_.dialect())),
                          {name})) {
    return UserOutcome::kFailed;
  }
  return transaction.Commit() ? UserOutcome::kDone : UserOutcome::kFailed;
}

}  // namespace tolvane::records
