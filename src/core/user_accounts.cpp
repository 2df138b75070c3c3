/*
 * Adds, updates and deletes users of the main store, and wraps the records::Users lookups that
 * other code calls directly. Each operation first checks the typed texts (CheckRequired, then
 * CheckTexts), then calls records::Users under a busy state. It turns each outcome other than
 * kDone into a warning through Refuse or an error through Fail; both clear the busy state before
 * their message. Writes are stamped with StampUser, which is the session's user when that user is
 * stored. A refusal names the box to return to in `focus`, when the caller passed one.
 */
#include "core/user_accounts.h"

#include "store/audit_trail.h"
#include "store/error_reports.h"

namespace tolvane::core {
namespace {

using store::Connection;

// The two required-field texts are the same ones TextProblem builds for kEmpty with "User" and
// "Organization".
const QString kUserRequired = QStringLiteral("Please fill out the User field");
const QString kOrganizationRequired = QStringLiteral("Please fill out the Organization field");
const QString kNoUserChosen = QStringLiteral("Please choose the user from the list of users first");
const QString kAddFailed = QStringLiteral("Could not add this user as a new user");
const QString kUpdateFailed = QStringLiteral("Could not update this user information");
const QString kDeleteFailed = QStringLiteral("Could not delete this user");
const QString kRenameTitle = QStringLiteral("Confirm user name change");
const QString kSameUsers = QStringLiteral("The two users can't be the same");

// The limit is put into the text on each call, from the constant that records exports.
QString NameTooLong() {
  return QStringLiteral("The User field can't hold more than %1 characters")
      .arg(kMaxUserNameLength);
}

QString OrganizationTooLong() {
  return QStringLiteral("The Organization field can't hold more than %1 characters")
      .arg(kMaxOrganizationLength);
}

// The message for a name or organization that fails its check; empty when it passes.
QString TextProblem(records::NameProblem problem, const QString& field, const QString& too_long) {
  // `field` names the box in the message: kControlCharacter with "User" gives "The User field
  // can't hold line breaks, tabs or other control characters". The return after the switch covers
  // a value outside the listed enumerators.
  switch (problem) {
    case records::NameProblem::kNone:
      return {};
    case records::NameProblem::kEmpty:
      return QStringLiteral("Please fill out the %1 field").arg(field);
    case records::NameProblem::kTooLong:
      return too_long;
    case records::NameProblem::kControlCharacter:
      return QStringLiteral("The %1 field can't hold line breaks, tabs or other control characters")
          .arg(field);
    case records::NameProblem::kInvisible:
      return QStringLiteral("The %1 field holds no visible character, please change").arg(field);
  }
  return {};
}

}  // namespace

// Update and CheckDelete pass `failed` and treat it being set as a store failure, which they keep
// apart from an absent user.
std::optional<UserRecord> FindUser(Connection& main, const QString& name, bool* failed) {
  return records::Users(main).Find(name, failed);
}

std::optional<std::vector<UserRecord>> ListUsers(Connection& main) {
  return records::Users(main).List();
}

// An empty answer reports the store's errors and an error message, then returns true, so the
// caller treats the user as assigned.
bool CheckIfAssigned(Connection& main, store::Prompter& prompter, const QString& user) {
  const std::optional<bool> assigned = records::Users(main).IsAssigned(user);
  if (assigned) return *assigned;
  store::ReportMainErrors(prompter, main);
  prompter.Notify(store::Prompter::Kind::kError,
                  QStringLiteral("Error in CheckIfAssigned routine for user '") + user +
                      QStringLiteral("' aborting delete functionality"));
  return true;
}

bool ReplaceUserEverywhere(Connection& main, const QString& old_name, const QString& new_name) {
  return records::Users(main).ReplaceEverywhere(old_name, new_name);
}

// The error that ReplaceFailed shows before the operation's own failure message.
QString ReplaceFailedMessage(const QString& old_name, const QString& new_name) {
  return QStringLiteral("Could not Replace user '") + old_name + QStringLiteral("' with '") +
         new_name + QStringLiteral("' in all tables");
}

UserAccounts::UserAccounts(Session& session) : session_(session) {}

// Every refusal goes through here: busy is cleared before the warning, focus is set only when the
// caller asked for it, and false comes back for callers that return it directly.
bool UserAccounts::Refuse(const QString& message, Field field, Field* focus) {
  session_.prompter().SetBusy(false);
  session_.prompter().Notify(store::Prompter::Kind::kWarning, message);
  if (focus) *focus = field;
  return false;
}

// `store_errors_shown` is true when the caller has already reported the store's errors, so they
// are not shown twice.
void UserAccounts::Fail(const QString& message, bool store_errors_shown) {
  if (!store_errors_shown) store::ReportMainErrors(session_.prompter(), session_.main());
  session_.prompter().SetBusy(false);
  session_.prompter().Notify(store::Prompter::Kind::kError, message);
}

// The name is checked before the organization, so with both blank only the User box is named; text
// of spaces alone counts as missing.
Field UserAccounts::CheckRequired(const QString& name, const QString& organization) {
  Field focus = Field::kNone;
  if (name.trimmed().isEmpty()) {
    Refuse(kUserRequired, Field::kUser, &focus);
  } else if (organization.trimmed().isEmpty()) {
    Refuse(kOrganizationRequired, Field::kOrganization, &focus);
  }
  return focus;
}

// Both texts are checked, but only one warning is shown, and a name problem wins over an
// organization problem. A nullopt text is not checked.
Field UserAccounts::CheckTexts(const std::optional<QString>& name,
                               const std::optional<QString>& organization) {
  Field focus = Field::kNone;
  const QString name_problem =
      name ? TextProblem(records::CheckUserName(*name), QStringLiteral("User"), NameTooLong())
           : QString();
  const QString organization_problem =
      organization ? TextProblem(records::CheckOrganization(*organization),
                                 QStringLiteral("Organization"), OrganizationTooLong())
                   : QString();
  if (!name_problem.isEmpty()) {
    Refuse(name_problem, Field::kUser, &focus);
  } else if (!organization_problem.isEmpty()) {
    Refuse(organization_problem, Field::kOrganization, &focus);
  }
  return focus;
}

// Returns the stored spelling of the name, not the session's text. A name that would fail a new
// user's checks is not looked up at all, and a name with no stored user gives empty text.
QString UserAccounts::StampUser() {
  const QString current = session_.user().name.trimmed();
  if (records::CheckUserName(current) != records::NameProblem::kNone) return {};
  const std::optional<UserRecord> user = FindUser(session_.main(), current);
  return user ? user->name : QString();
}

// The store's errors and the replace message come first; Fail then runs with the errors marked as
// shown, so the operation's own message comes last.
void UserAccounts::ReplaceFailed(const QString& old_name, const QString& new_name,
                                 const QString& message) {
  store::ReportMainErrors(session_.prompter(), session_.main());
  session_.prompter().Notify(store::Prompter::Kind::kError,
                             ReplaceFailedMessage(old_name, new_name));
  Fail(message, true);
}

std::optional<UserRecord> UserAccounts::Add(const QString& name_text,
                                            const QString& organization_text, Field* focus) {
  if (focus) *focus = Field::kNone;
  if (const Field missing = CheckRequired(name_text, organization_text); missing != Field::kNone) {
    if (focus) *focus = missing;
    return std::nullopt;
  }
  // Trimming happens only after the required check, which trims just to test for emptiness.
  UserRecord user{name_text.trimmed(), {}, organization_text.trimmed()};
  if (const Field bad = CheckTexts(user.name, user.organization); bad != Field::kNone) {
    if (focus) *focus = bad;
    return std::nullopt;
  }
  // On a first run nobody is signed in yet: the new user then adds himself.
  const QString stamp_user = StampUser();
  const QString creator = stamp_user.isEmpty() ? user.name : stamp_user;

  // Busy from here to the return; Refuse and Fail clear it on their own paths.
  store::BusyScope busy(session_.prompter());
  const store::Stamps stamps = store::GetStamps(session_.clock());
  // A name already stored gives kNameTaken and a warning with no focus box; any outcome other than
  // kDone and kNameTaken is a failure.
  switch (records::Users(session_.main()).Add(user, creator, stamps)) {
    case records::UserOutcome::kDone:
      return user;
    case records::UserOutcome::kNameTaken:
      Refuse(QStringLiteral("The user '") + user.name +
                 QStringLiteral("' already exists, you can't add it again"),
             Field::kNone, focus);
      return std::nullopt;
    default:
      Fail(kAddFailed);
      return std::nullopt;
  }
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
  // A rename is judged on trimmed texts, so spaces added around an unchanged name are no rename.
  const bool rename = name != old_name;
  const bool new_organization = organization != selected.organization.trimmed();
  // What is already stored stays acceptable; what is typed anew passes a new user's checks.
  if (const Field bad = CheckTexts(rename ? std::optional(name) : std::nullopt,
                                   new_organization ? std::optional(organization) : std::nullopt);
      bad != Field::kNone) {
    if (focus) *focus = bad;
    return std::nullopt;
  }

  store::Connection& main = session_.main();
  store::Prompter& prompter = session_.prompter();
  // The same refusal serves both the check before the question and a kNameTaken outcome after it.
  const auto name_taken = [&](const QString& holder) {
    Refuse(QStringLiteral("The user '") + holder +
               QStringLiteral("' already exists, you can't give that name to another user"),
           Field::kUser, focus);
  };
  if (rename) {
    bool failed = false;
    // A holder with the selected user's own GUID does not block the rename.
    const std::optional<UserRecord> holder = FindUser(main, name, &failed);
    if (failed) {
      Fail(kUpdateFailed);
      return std::nullopt;
    }
    if (holder && holder->guid != selected.guid) {
      name_taken(holder->name);
      return std::nullopt;
    }
    // Busy is shown while the question is open; on No, nothing is written and busy is cleared
    // here.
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
  const QString stamp_user = StampUser();
  // Example: signed in as 'ann' and renaming 'ann' to 'anna', the trail is stamped 'anna'.
  const bool renames_stamp_user = rename && !stamp_user.isEmpty() && stamp_user == old_name;
  store::AuditTrail trail(main, session_.clock(), renames_stamp_user ? name : stamp_user);
  switch (records::Users(main).Update(selected, name, organization, trail)) {
    case records::UserOutcome::kDone:
      break;
    case records::UserOutcome::kNameTaken:
      // Another program gave the name away while the question was open.
      name_taken(name);
      return std::nullopt;
    case records::UserOutcome::kReplaceFailed:
      ReplaceFailed(old_name, name, kUpdateFailed);
      return std::nullopt;
    default:
      Fail(kUpdateFailed);
      return std::nullopt;
  }
  // The session follows the rename only when its own trimmed name was the old one.
  if (rename && session_.user().name.trimmed() == old_name) {
    SignedInUser user = session_.user();
    user.name = name;
    session_.SignIn(user);
  }
  // An unchanged name comes back as it was stored, untrimmed; the organization always comes back
  // trimmed.
  return UserRecord{rename ? name : selected.name, selected.guid, organization};
}

// The typed name is looked up rather than `selected`, and its existence is checked before whether
// a user was chosen at all.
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
  const QString assigned = QStringLiteral("The user '") + name +
                           QStringLiteral(
                               "' has assigned data, so you can't delete without replacing "
                               "with another User");

  store::BusyScope busy(prompter);
  // Stamped with StampUser, so when the session's user is not stored, the trail gets empty text.
  store::AuditTrail trail(main, session_.clock(), StampUser());
  // The check for traces runs in the delete's own transaction, so no trace can be added
  // between the check and the delete.
  switch (records::Users(main).Delete(selected, replacing, trail)) {
    case records::UserOutcome::kDone:
      break;
    case records::UserOutcome::kAssigned:
      return Refuse(assigned, Field::kNone, nullptr);
    case records::UserOutcome::kCheckFailed:
      // A failed check counts as assigned: nothing is deleted on a guess.
      store::ReportMainErrors(prompter, main);
      prompter.Notify(store::Prompter::Kind::kError,
                      QStringLiteral("Error in CheckIfAssigned routine for user '") + name +
                          QStringLiteral("' aborting delete functionality"));
      return Refuse(assigned, Field::kNone, nullptr);
    case records::UserOutcome::kSameUser:
      return Refuse(kSameUsers, Field::kNone, nullptr);
    case records::UserOutcome::kReplaceFailed:
      ReplaceFailed(name, replacing, kDeleteFailed);
      return false;
    default:
      Fail(kDeleteFailed);
      return false;
  }
  // Busy is cleared before the success message, so it is not on while that message shows.
  prompter.SetBusy(false);
  prompter.Message(QStringLiteral("User '") + name + QStringLiteral("' successfully deleted!"));
  return true;
}

}  // namespace tolvane::core
