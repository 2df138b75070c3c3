#pragma once

#include <QString>

#include "shell/folders.h"
#include "shell/settings.h"
#include "store/clock.h"
#include "store/prompter.h"
#include "store/store_files.h"

namespace tolvane::shell {

struct SignedInUser {
  QString name;
  QString guid;
  QString organization;
};

// What lives for the whole run: the settings, the folders, the two connections, the
// signed-in user. Passed by reference to every window and engine; there are no globals.
class Session {
 public:
  Session(store::Prompter& prompter, const store::Clock& clock,
          QString program_folder = ProgramFolder());
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The start-up sequence: reads ZEB.INI, settles the text editor and the folders, creates
  // missing folders, then opens both stores (creating a store that does not exist yet).
  // Every problem is shown through the prompter; returns whether both stores opened.
  bool StartUp();

  // Writes ZEB.INI with the signed-in user (or the last one read); says so when it cannot.
  bool SaveSettings();

  void SignIn(SignedInUser user);

  store::Prompter& prompter() { return prompter_; }
  const store::Clock& clock() const { return clock_; }
  Settings& settings() { return settings_; }
  const Folders& folders() const { return folders_; }
  store::Connections& connections() { return connections_; }
  store::Connection& main() { return connections_.main; }
  store::Connection& exchange() { return connections_.exchange; }
  const SignedInUser& user() const { return user_; }
  // The stores that StartUp created, by location.
  const QStringList& created_stores() const { return created_stores_; }

 private:
  store::Prompter& prompter_;
  const store::Clock& clock_;
  QString program_folder_;
  Settings settings_;
  Folders folders_;
  store::Connections connections_;
  SignedInUser user_;
  QStringList created_stores_;
};

}  // namespace tolvane::shell
