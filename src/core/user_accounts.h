#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "core/session.h"
#include "records/users.h"
#include "store/connection.h"
#include "store/prompter.h"

namespace tolvane::core {

using records::UserRecord;

// The box a refused operation puts the focus on.
enum class Field { kNone, kUser, kOrganization };

using records::kMaxOrganizationLength;
using records::kMaxUserNameLength;
using records::StampedTables;

// The user stored under `name` (see records::Users::Find).
std::optional<UserRecord> FindUser(store::Connection& main, const QString& name,
                                   bool* failed = nullptr);

// Every user in name order; nothing when the store could not be read.
std::optional<std::vector<UserRecord>> ListUsers(store::Connection& main);

// True when `user` occurs in the audit trail or in a stamp of any row but that user's own.
// A failure is reported and counts as assigned, so that nothing is deleted on a guess.
bool CheckIfAssigned(store::Connection& main, store::Prompter& prompter, const QString& user);

// Rewrites every occurrence of `old_name` in the audit trail and the stamps to `new_name`,
// all or nothing. The User row's own name is left to the caller. Reports nothing: on false
// the errors are on `main` and nothing was changed.
bool ReplaceUserEverywhere(store::Connection& main, const QString& old_name,
                           const QString& new_name);
QString ReplaceFailedMessage(const QString& old_name, const QString& new_name);

// The operations behind the Manage Users window and the command-line tool. They act on the
// session's main store, are stamped with the session's current user name, show their
// messages through the session's prompter and say which box a refusal concerns.
class UserAccounts {
 public:
  explicit UserAccounts(Session& session);

  // The two required fields; shows the first one missing.
  Field CheckRequired(const QString& name, const QString& organization);
  // The checks a new user name and organization (both trimmed) pass: lengths, no line
  // breaks or tabs, something visible. Shows the first problem; a text not given (one that
  // stays as stored) is not checked.
  Field CheckTexts(const std::optional<QString>& name, const std::optional<QString>& organization);

  // The name that stamps what this window writes: the session's current user when that
  // name is a user of the store and would pass as a new user's name, else empty text.
  QString StampUser();

  // Adds a user from the two boxes' texts. Returns the new user, or nothing when it was
  // refused (`focus` names the box) or failed.
  std::optional<UserRecord> Add(const QString& name, const QString& organization,
                                Field* focus = nullptr);

  // Renames `selected` to `name` (after a Yes/No question) and sets its organization, all in
  // one transaction. Returns the user as it now stands, also when nothing had to change; or
  // nothing when it was refused, declined or failed.
  std::optional<UserRecord> Update(const UserRecord& selected, const QString& name,
                                   const QString& organization, Field* focus = nullptr);

  // The checks that come before a replacing user is asked for: the boxes, that the typed
  // user exists, and that a user to delete was chosen.
  bool CheckDelete(const UserRecord& selected, const QString& name, const QString& organization,
                   Field* focus = nullptr);
  // Deletes `selected`, handing its traces to `replacing_user` when one is named; without
  // one, a user with assigned data is refused. Shows the closing message on success.
  bool Delete(const UserRecord& selected, const QString& replacing_user);

 private:
  bool Refuse(const QString& message, Field field, Field* focus);
  void Fail(const QString& message, bool store_errors_shown = false);
  void ReplaceFailed(const QString& old_name, const QString& new_name, const QString& message);

  Session& session_;
};

}  // namespace tolvane::core
