#include "core/session.h"

#include <QDir>

#include "records/users.h"
#include "store/server_setting.h"

namespace tolvane::core {

Session::Session(store::Prompter& prompter, const store::Clock& clock, QString program_folder)
    : prompter_(prompter), clock_(clock), program_folder_(std::move(program_folder)) {}

bool Session::StartUp() {
  created_stores_.clear();
  // A folder name that is not valid UTF-8 reads back with replacement characters, which
  // would name another folder: nothing is read from or made there.
  if (program_folder_.contains(QChar::ReplacementCharacter)) {
    prompter_.Notify(store::Prompter::Kind::kError,
                     QStringLiteral("The program folder %1 has a name that is not valid UTF-8; set "
                                    "TOLVANE_HOME to a folder whose name is")
                         .arg(program_folder_));
    return false;
  }
  QStringList notes;
  const QString settings_file =
      QDir(program_folder_).filePath(QString::fromLatin1(kSettingsFileName));
  settings_ = ReadSettings(settings_file, &notes);
  settings_.editor = FindTextEditor(settings_.editor);
  folders_ = SettleFolders(program_folder_, settings_.data_path);
  // Written back at exit, so that after the first run the file always names a data folder.
  settings_.data_path = folders_.data;
  // The last user only fills the sign-in box; a name no user could have is left out.
  if (records::CheckUserName(settings_.user.trimmed()) == records::NameProblem::kNone) {
    user_ = {settings_.user.trimmed(), {}, settings_.organization.trimmed()};
  } else {
    if (!settings_.user.trimmed().isEmpty()) {
      notes << QStringLiteral("The last user named in %1 is not a valid user name; it was left out")
                   .arg(settings_file);
    }
    user_ = {};
  }
  notes << PrepareFolders(folders_);
  // An import killed while it made its backup or checked a change set left its working
  // files; nothing else uses those names.
  notes << RemoveImportLeftovers(folders_);
  for (const QString& note : notes) prompter_.Message(note);
  // A site whose main database is on a server names it outside ZEB.INI; a setting that
  // cannot be read stops the start rather than opening a local file instead.
  const store::ServerChoice server = store::FindServerSetting(program_folder_);
  if (!server.problem.isEmpty()) {
    prompter_.Message(server.problem);
    return false;
  }
  connections_.main.UseServer(server.server);
  return store::OpenConnections(connections_,
                                {folders_.MainDatabaseFile(), folders_.ExchangeDatabaseFile()},
                                prompter_, &created_stores_);
}

bool Session::SaveSettings() {
  settings_.user = user_.name;
  settings_.organization = user_.organization;
  if (WriteSettings(settings_, folders_.SettingsFile())) return true;
  prompter_.Notify(
      store::Prompter::Kind::kError,
      QStringLiteral("The settings could not be saved to %1").arg(folders_.SettingsFile()));
  return false;
}

void Session::SignIn(SignedInUser user) { user_ = std::move(user); }

void Session::ResetHistories() {
  for (VisitedHistory& history : histories_) history.Reset();
}

void Session::SetCropNames(std::vector<CropNameEntry> crop_names) {
  crop_names_ = std::move(crop_names);
  first_crop_of_id_.clear();
  first_crop_of_id_.reserve(crop_names_.size());
  for (std::size_t i = 0; i < crop_names_.size(); ++i) {
    // An ID met again keeps its first crop.
    first_crop_of_id_.try_emplace(crop_names_[i].first, i);
  }
}

QString Session::CropNameForID(qint64 crop_id) const {
  const auto found = first_crop_of_id_.find(crop_id);
  return found == first_crop_of_id_.end() ? QString() : crop_names_[found->second].second;
}

}  // namespace tolvane::core
