#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "store/audit_trail.h"
#include "store/connection.h"

namespace tolvane::records {

// A user as the windows hold one: name, GUID and organization, each trimmed.
struct UserRecord {
  QString name;
  QString guid;
  QString organization;
};

// Longest texts a user row takes. A user name stands in every stamp of every table, so it
// keeps to the size of a short text column; the organization to what the sign-in window
// shows. Longer texts are refused, never cut.
inline constexpr int kMaxUserNameLength = 255;
inline constexpr int kMaxOrganizationLength = 100;

// What is wrong with a user name (trimmed), in the order it is checked. A name stands on a
// line of its own in every list and in the one-user-a-line output, so it holds no line
// break, tab or other control character, and at least one character that can be seen.
enum class NameProblem { kNone, kEmpty, kTooLong, kControlCharacter, kInvisible };
NameProblem CheckUserName(const QString& name);
// The same for an organization, which shares the user's line.
NameProblem CheckOrganization(const QString& organization);

// The tables whose rows carry the Added and Changed stamps of a user, in the order the
// checks and the rewrite visit them.
const QStringList& StampedTables();

// How a write about users ended.
enum class UserOutcome {
  kDone,
  kNameTaken,      // another user holds the name (letter case aside)
  kGone,           // the user to change or delete no longer exists
  kHeirGone,       // the replacing user no longer exists
  kSameUser,       // the replacing user is the user to delete
  kAssigned,       // the user has left traces and no replacing user was named
  kCheckFailed,    // the traces could not be looked for (errors on the connection)
  kReplaceFailed,  // the traces could not be handed over (errors on the connection)
  kFailed,         // any other store failure (errors on the connection)
};

// Every statement about users: lookups, the list, the traces a user left, the rewrite of a
// name everywhere, and the add, rename and delete. Each write checks and writes in one
// transaction that holds the store's write lock from its start, so another program cannot
// slip a user of the same name (or a trace) in between. Returns outcomes; shows nothing.
class Users {
 public:
  explicit Users(store::Connection& main);

  // The user stored under `name`, compared as the store compares names. Nothing when there
  // is none; `failed` is set when the store could not be read (its errors are on the
  // connection).
  std::optional<UserRecord> Find(const QString& name, bool* failed = nullptr);
  // Every user in name order; nothing when the store could not be read.
  std::optional<std::vector<UserRecord>> List();

  // Whether `user` occurs in the audit trail or in a stamp of any row but that user's own;
  // nothing when the store could not be read.
  std::optional<bool> IsAssigned(const QString& user);

  // Rewrites every occurrence of `old_name` in the audit trail and the stamps to `new_name`,
  // all or nothing. The User row's own name is left to the caller. An empty name on either
  // side is refused (every row never changed holds an empty Changed stamp).
  bool ReplaceEverywhere(const QString& old_name, const QString& new_name);

  // Adds `user` (its GUID made here when empty), stamped by `creator`.
  UserOutcome Add(UserRecord& user, const QString& creator, const store::Stamps& stamps);

  // Renames `selected` to `name` and sets its organization, with their change records,
  // stamped by the trail's user.
  UserOutcome Update(const UserRecord& selected, const QString& name, const QString& organization,
                     store::AuditTrail& trail);

  // Renames the user of `guid` to `name` for a rename made at another site, which arrives
  // with its own change record: every trace follows, as in a rename made here.
  UserOutcome RenameArrived(const QString& guid, const QString& name, store::AuditTrail& trail);
  // Deletes `selected` with its replacement record. With a replacing user its traces go to
  // that user first; without one, a user with traces is refused (kAssigned).
  UserOutcome Delete(const UserRecord& selected, const QString& replacing,
                     store::AuditTrail& trail);

 private:
  bool SetColumn(const QString& column, const QString& value, const QString& user_guid,
                 const store::AuditTrail& trail, const store::Stamps& stamps);

  store::Connection& main_;
};

}  // namespace tolvane::records
