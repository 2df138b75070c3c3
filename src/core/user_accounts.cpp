#include "core/user_accounts.h"

#include "store/audit_trail.h"
#include "store/error_reports.h"
#include "store/helpers.h"
#include "store/schema.h"

namespace tolvane::core {
namespace {

using store::Connection;
using store::Query;
using store::SqlName;

const QString kUserRequired = QStringLiteral("Please fill out the User field");
const QString kOrganizationRequired = QStringLiteral("Please fill out the Organization field");
const QString kNoUserChosen = QStringLiteral("Please choose the user from the list of users first");
const QString kAddFailed = QStringLiteral("Could not add this user as a new user");
const QString kUpdateFailed = QStringLiteral("Could not update this user information");
const QString kDeleteFailed = QStringLiteral("Could not delete this user");
const QString kRenameTitle = QStringLiteral("Confirm user name change");
const QString kSameUsers = QStringLiteral("The two users can't be the same");

QString NameTooLong() {
  return QStringLiteral("The User field can't hold more than %1 characters")
      .arg(kMaxUserNameLength);
}

QString OrganizationTooLong() {
  return QStringLiteral("The Organization field can't hold more than %1 characters")
      .arg(kMaxOrganizationLength);
}

// A table or column name as the schema spells it; every name used here is the schema's own.
const store::Table& SchemaTable(const QString& name) {
  const store::Table* table = store::FindTable(name);
  Q_ASSERT(table);
  return *table;
}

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
  std::vector<UserColumn> columns = {{QStringLiteral("Change"), QStringLiteral("ChangeUser")}};
  for (const QString& table : StampedTables()) {
    columns.push_back({table, QStringLiteral("AddedByUser")});
    columns.push_back({table, QStringLiteral("ChangedByUser")});
  }
  columns.push_back({QStringLiteral("ReplacedGUID"), QStringLiteral("ReplacedUser")});
  columns.push_back({QStringLiteral("User"), QStringLiteral("AddedByUser")});
  columns.push_back({QStringLiteral("User"), QStringLiteral("ChangedByUser")});
  return columns;
}

// Whether a statement yields a row; nothing on a store failure.
std::optional<bool> AnyRow(Connection& main, const QString& sql, const QVariantList& values) {
  Query query(main, sql);
  for (const QVariant& value : values) query.Bind(value);
  if (!query.Exec()) return std::nullopt;
  if (query.Next()) return true;
  if (!main.Errors().empty()) return std::nullopt;
  return false;
}

}  // namespace

const QStringList& StampedTables() {
  static const QStringList tables = {
      "Country",      "Crop",           "CropCountry", "CropCountryPathogen", "CropLink",
      "CropSynonym",  "Link",           "Pathogen",    "PathogenCrop",        "PathogenCropLink",
      "PathogenLink", "PathogenSynonym"};
  return tables;
}

std::optional<UserRecord> FindUser(Connection& main, const QString& name, bool* failed) {
  if (failed) *failed = false;
  Query query(main, QStringLiteral("SELECT * FROM %1 WHERE %2")
                        .arg(SqlName(QStringLiteral("User")),
                             store::EqualsText(QStringLiteral("User"), main.dialect())));
  query.Bind(name);
  if (query.Exec() && query.Next()) {
    return UserRecord{query.Text(u"User"), query.Text(u"UserGUID"), query.Text(u"Organization")};
  }
  if (failed) *failed = !main.Errors().empty();
  return std::nullopt;
}

std::optional<std::vector<UserRecord>> ListUsers(Connection& main) {
  Query query(main, QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                        .arg(SqlName(QStringLiteral("User")), SqlName(QStringLiteral("User"))));
  if (!query.Exec()) return std::nullopt;
  std::vector<UserRecord> users;
  while (query.Next()) {
    users.push_back({query.Text(u"User"), query.Text(u"UserGUID"), query.Text(u"Organization")});
  }
  if (!main.Errors().empty()) return std::nullopt;
  return users;
}

bool CheckIfAssigned(Connection& main, store::Prompter& prompter, const QString& user) {
  const store::Dialect dialect = main.dialect();
  for (const UserColumn& target : UserColumns()) {
    const store::Table& table = SchemaTable(target.table);
    const QString column = SchemaColumn(table, target.column);
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2")
                      .arg(SqlName(table.name), store::EqualsText(column, dialect));
    QVariantList values = {user};
    // A user who added or changed only his own row has acted on nothing else.
    if (table.name == u"User") {
      sql +=
          QStringLiteral(" AND NOT (%1)").arg(store::EqualsText(QStringLiteral("User"), dialect));
      values << user;
    }
    const std::optional<bool> found = AnyRow(main, sql, values);
    if (!found) {
      store::ReportMainErrors(prompter, main);
      prompter.Message(QStringLiteral("Error in CheckIfAssigned routine for user '") + user +
                       QStringLiteral("' aborting delete functionality"));
      return true;
    }
    if (*found) return true;
  }
  return false;
}

bool ReplaceUserEverywhere(Connection& main, const QString& old_name, const QString& new_name) {
  // An empty name stands in the Changed stamps of every row never changed: rewriting it would
  // claim all of them for one user.
  if (old_name.trimmed().isEmpty() || new_name.trimmed().isEmpty()) {
    main.ClearErrors();
    main.AddError(store::StoreError::Own(QStringLiteral("A user name to replace is empty")));
    return false;
  }
  store::Transaction transaction(main);
  if (!transaction.Begun()) return false;
  for (const UserColumn& target : UserColumns()) {
    const store::Table& table = SchemaTable(target.table);
    const QString column = SchemaColumn(table, target.column);
    if (!main.Run(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3")
                      .arg(SqlName(table.name), SqlName(column),
                           store::EqualsText(column, main.dialect())),
                  {new_name, old_name})) {
      return false;
    }
  }
  return transaction.Commit();
}

QString ReplaceFailedMessage(const QString& old_name, const QString& new_name) {
  return QStringLiteral("Could not Replace user '") + old_name + QStringLiteral("' with '") +
         new_name + QStringLiteral("' in all tables");
}

UserAccounts::UserAccounts(Session& session) : session_(session) {}

bool UserAccounts::Refuse(const QString& message, Field field, Field* focus) {
  session_.prompter().SetBusy(false);
  session_.prompter().Message(message);
  if (focus) *focus = field;
  return false;
}

void UserAccounts::Fail(const QString& message, bool store_errors_shown) {
  if (!store_errors_shown) store::ReportMainErrors(session_.prompter(), session_.main());
  session_.prompter().SetBusy(false);
  session_.prompter().Message(message);
}

Field UserAccounts::CheckRequired(const QString& name, const QString& organization) {
  Field focus = Field::kNone;
  if (name.trimmed().isEmpty()) {
    Refuse(kUserRequired, Field::kUser, &focus);
  } else if (organization.trimmed().isEmpty()) {
    Refuse(kOrganizationRequired, Field::kOrganization, &focus);
  }
  return focus;
}

std::optional<UserRecord> UserAccounts::Add(const QString& name_text,
                                            const QString& organization_text, Field* focus) {
  if (focus) *focus = Field::kNone;
  if (const Field missing = CheckRequired(name_text, organization_text); missing != Field::kNone) {
    if (focus) *focus = missing;
    return std::nullopt;
  }
  const QString name = name_text.trimmed();
  const QString organization = organization_text.trimmed();
  if (name.size() > kMaxUserNameLength) {
    Refuse(NameTooLong(), Field::kUser, focus);
    return std::nullopt;
  }
  if (organization.size() > kMaxOrganizationLength) {
    Refuse(OrganizationTooLong(), Field::kOrganization, focus);
    return std::nullopt;
  }
  store::Connection& main = session_.main();
  bool failed = false;
  if (FindUser(main, name, &failed)) {
    Refuse(QStringLiteral("The user '") + name +
               QStringLiteral("' already exists, you can't add it again"),
           Field::kNone, focus);
    return std::nullopt;
  }
  if (failed) {
    Fail(kAddFailed);
    return std::nullopt;
  }

  store::BusyScope busy(session_.prompter());
  const store::Stamps stamps = store::GetStamps(session_.clock());
  const QString guid = store::NewRecordGuid();
  // On a first run nobody is signed in yet: the new user then adds himself.
  const QString current = session_.user().name.trimmed();
  const QString creator = current.isEmpty() ? name : current;
  if (!main.Run(QStringLiteral("INSERT INTO %1 (UserGUID, %2, Organization, AddedByUser, "
                               "AddedByDate, AddedByTime, ChangedByUser, ChangedByDate, "
                               "ChangedByTime) VALUES (?, ?, ?, ?, ?, ?, '', 0, 0)")
                    .arg(SqlName(QStringLiteral("User")), SqlName(QStringLiteral("User"))),
                {guid, name, organization, creator, stamps.date, stamps.time})) {
    Fail(kAddFailed);
    return std::nullopt;
  }
  return UserRecord{name, guid, organization};
}

std::optional<UserRecord> UserAccounts::Update(const UserRecord& selected, const QString& name_text,
                                               const QString& organization_text, Field* focus) {
  if (focus) *focus = Field::kNone;
  if (const Field missing = CheckRequired(name_text, organization_text); missing != Field::kNone) {
    if (focus) *focus = missing;
    return std::nullopt;
  }
  // Without a chosen user a rename would start from an empty name, which every unchanged
  // row carries in its Changed stamp.
  if (selected.guid.isEmpty()) {
    Refuse(kNoUserChosen, Field::kUser, focus);
    return std::nullopt;
  }
  const QString name = name_text.trimmed();
  const QString organization = organization_text.trimmed();
  const QString old_name = selected.name.trimmed();
  const QString old_organization = selected.organization.trimmed();
  const bool rename = name != old_name;
  const bool new_organization = organization != old_organization;
  if (rename && name.size() > kMaxUserNameLength) {
    Refuse(NameTooLong(), Field::kUser, focus);
    return std::nullopt;
  }
  if (new_organization && organization.size() > kMaxOrganizationLength) {
    Refuse(OrganizationTooLong(), Field::kOrganization, focus);
    return std::nullopt;
  }

  store::Connection& main = session_.main();
  store::Prompter& prompter = session_.prompter();
  if (rename) {
    // Two users of one name would merge their traces for good.
    bool failed = false;
    const std::optional<UserRecord> holder = FindUser(main, name, &failed);
    if (failed) {
      Fail(kUpdateFailed);
      return std::nullopt;
    }
    if (holder && holder->guid != selected.guid) {
      Refuse(QStringLiteral("The user '") + holder->name +
                 QStringLiteral("' already exists, you can't give that name to another user"),
             Field::kUser, focus);
      return std::nullopt;
    }
    prompter.SetBusy(true);
    if (!prompter.AskYesNo(QStringLiteral("This will change the User name from '") + old_name +
                               QStringLiteral("' to '") + name +
                               QStringLiteral("', please confirm if you want to do that:"),
                           kRenameTitle)) {
      prompter.SetBusy(false);
      return std::nullopt;
    }
  }

  store::BusyScope busy(prompter);
  // Whoever renames himself goes on under the new name, so his own stamps stay his.
  const QString current = session_.user().name.trimmed();
  const bool renames_current = rename && !current.isEmpty() && current == old_name;
  store::AuditTrail trail(main, session_.clock(), renames_current ? name : current);
  const QString set_user = QStringLiteral(
                               "UPDATE %1 SET %2 = ?, ChangedByUser = ?, "
                               "ChangedByDate = ?, ChangedByTime = ? WHERE UserGUID = ?")
                               .arg(SqlName(QStringLiteral("User")));
  const auto update_row = [&](const QString& column, const QString& value,
                              const store::Stamps& stamps) {
    qint64 updated = 0;
    if (!main.Run(set_user.arg(SqlName(column)),
                  {value, trail.user(), stamps.date, stamps.time, selected.guid}, &updated)) {
      return false;
    }
    if (updated != 1) {
      main.AddError(store::StoreError::Own(QStringLiteral("The User record no longer exists")));
      return false;
    }
    return true;
  };

  bool replace_failed = false;
  const bool done = [&] {
    if (!rename && !new_organization) return true;
    store::Transaction transaction(main);
    if (!transaction.Begun()) return false;
    if (rename) {
      if (!ReplaceUserEverywhere(main, old_name, name)) {
        replace_failed = true;
        return false;
      }
      const store::Stamps stamps = trail.Now();
      if (!trail.WriteChange({QStringLiteral("User"),
                              QStringLiteral("User"),
                              old_name,
                              name,
                              selected.guid,
                              0,
                              {}},
                             stamps) ||
          !update_row(QStringLiteral("User"), name, stamps)) {
        return false;
      }
    }
    if (new_organization) {
      const store::Stamps stamps = trail.Now();
      if (!trail.WriteChange({QStringLiteral("User"),
                              QStringLiteral("Organization"),
                              old_organization,
                              organization,
                              selected.guid,
                              0,
                              {}},
                             stamps) ||
          !update_row(QStringLiteral("Organization"), organization, stamps)) {
        return false;
      }
    }
    return transaction.Commit();
  }();
  if (!done) {
    if (replace_failed) {
      store::ReportMainErrors(prompter, main);
      prompter.Message(ReplaceFailedMessage(old_name, name));
    }
    Fail(kUpdateFailed, replace_failed);
    return std::nullopt;
  }
  if (renames_current) {
    SignedInUser user = session_.user();
    user.name = name;
    session_.SignIn(user);
  }
  return UserRecord{rename ? name : selected.name, selected.guid, organization};
}

bool UserAccounts::CheckDelete(const UserRecord& selected, const QString& name_text,
                               const QString& organization_text, Field* focus) {
  if (focus) *focus = Field::kNone;
  if (const Field missing = CheckRequired(name_text, organization_text); missing != Field::kNone) {
    if (focus) *focus = missing;
    return false;
  }
  const QString name = name_text.trimmed();
  bool failed = false;
  const bool exists = FindUser(session_.main(), name, &failed).has_value();
  if (failed) {
    Fail(kDeleteFailed);
    return false;
  }
  if (!exists) {
    return Refuse(QStringLiteral("The user '") + name +
                      QStringLiteral("' doesn't exist, you can't delete it"),
                  Field::kNone, focus);
  }
  if (selected.guid.isEmpty()) return Refuse(kNoUserChosen, Field::kUser, focus);
  return true;
}

bool UserAccounts::Delete(const UserRecord& selected, const QString& replacing_text) {
  store::Connection& main = session_.main();
  store::Prompter& prompter = session_.prompter();
  const QString replacing = replacing_text.trimmed();
  const QString name = selected.name.trimmed();
  if (replacing.isEmpty() && CheckIfAssigned(main, prompter, name)) {
    return Refuse(QStringLiteral("The user '") + name +
                      QStringLiteral("' has assigned data, so you can't delete without replacing "
                                     "with another User"),
                  Field::kNone, nullptr);
  }

  store::BusyScope busy(prompter);
  bool replace_failed = false;
  bool same_users = false;
  const bool done = [&] {
    store::Transaction transaction(main);
    if (!transaction.Begun()) return false;
    QString new_guid = selected.guid;
    if (!replacing.isEmpty()) {
      bool failed = false;
      const std::optional<UserRecord> heir = FindUser(main, replacing, &failed);
      if (failed) return false;
      if (!heir) {
        main.AddError(store::StoreError::Own(QStringLiteral("The user '") + replacing +
                                             QStringLiteral("' no longer exists")));
        return false;
      }
      if (heir->guid == selected.guid) {
        same_users = true;
        return false;
      }
      if (!ReplaceUserEverywhere(main, name, replacing)) {
        replace_failed = true;
        return false;
      }
      new_guid = heir->guid;
    }
    store::AuditTrail trail(main, session_.clock(), session_.user().name.trimmed());
    if (!trail.DeleteRecord({QStringLiteral("User"), selected.guid, new_guid},
                            QStringLiteral("DELETE FROM %1 WHERE %2")
                                .arg(SqlName(QStringLiteral("User")),
                                     store::EqualsText(QStringLiteral("User"), main.dialect())),
                            {name})) {
      return false;
    }
    return transaction.Commit();
  }();
  if (same_users) return Refuse(kSameUsers, Field::kNone, nullptr);
  if (!done) {
    if (replace_failed) {
      store::ReportMainErrors(prompter, main);
      prompter.Message(ReplaceFailedMessage(name, replacing));
    }
    Fail(kDeleteFailed, replace_failed);
    return false;
  }
  prompter.SetBusy(false);
  prompter.Message(QStringLiteral("User '") + name + QStringLiteral("' successfully deleted!"));
  return true;
}

}  // namespace tolvane::core
