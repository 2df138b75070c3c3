#include "core/session.h"

#include <QDir>

namespace tolvane::core {

Session::Session(store::Prompter& prompter, const store::Clock& clock, QString program_folder)
    : prompter_(prompter), clock_(clock), program_folder_(std::move(program_folder)) {}

bool Session::StartUp() {
  settings_ = ReadSettings(QDir(program_folder_).filePath(QString::fromLatin1(kSettingsFileName)));
  settings_.editor = FindTextEditor(settings_.editor);
  folders_ = SettleFolders(program_folder_, settings_.data_path);
  // Written back at exit, so that after the first run the file always names a data folder.
  settings_.data_path = folders_.data;
  user_ = {settings_.user.trimmed(), {}, settings_.organization.trimmed()};
  for (const QString& problem : PrepareFolders(folders_)) prompter_.Message(problem);
  created_stores_.clear();
  return store::OpenConnections(connections_,
                                {folders_.MainDatabaseFile(), folders_.ExchangeDatabaseFile()},
                                prompter_, &created_stores_);
}

bool Session::SaveSettings() {
  settings_.user = user_.name;
  settings_.organization = user_.organization;
  if (WriteSettings(settings_, folders_.SettingsFile())) return true;
  prompter_.Message(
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
