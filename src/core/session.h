#pragma once

#include <QString>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "core/announcements.h"
#include "core/folders.h"
#include "core/report_criteria.h"
#include "core/settings.h"
#include "core/visited_history.h"
#include "records/lookup_lists.h"
#include "store/clock.h"
#include "store/prompter.h"
#include "store/store_files.h"

namespace tolvane::core {

// One entry of the crop name cache: a crop's ID and its name as stored.
using CropNameEntry = records::CropNameEntry;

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
  // Where commits say what they changed, for the windows that show it.
  Announcer& announcer() { return announcer_; }
  const store::Clock& clock() const { return clock_; }
  Settings& settings() { return settings_; }
  const Folders& folders() const { return folders_; }
  store::Connections& connections() { return connections_; }
  store::Connection& main() { return connections_.main; }
  store::Connection& exchange() { return connections_.exchange; }
  const SignedInUser& user() const { return user_; }
  // The visited-ID history of one kind of record.
  VisitedHistory& history(RecordKind kind) { return histories_[static_cast<std::size_t>(kind)]; }
  void ResetHistories();

  // False only while a list's choice runs a show operation, so that the show leaves the
  // list that was just clicked alone.
  bool click_guard() const { return click_guard_; }
  void set_click_guard(bool on) { click_guard_ = on; }

  // Every crop's ID and name, in name order, as the crop lists were last filled.
  const std::vector<CropNameEntry>& crop_names() const { return crop_names_; }
  // Replaces the cache with what a refill of the crop lists read.
  void SetCropNames(std::vector<CropNameEntry> crop_names);
  // The name of the first cached crop with this ID, or empty text.
  QString CropNameForID(qint64 crop_id) const;

  // The list type and Fixed texts of the last report asked for.
  ReportCriteria& report_criteria() { return report_criteria_; }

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
  VisitedHistories histories_;
  bool click_guard_ = true;
  std::vector<CropNameEntry> crop_names_;
  ReportCriteria report_criteria_;
  Announcer announcer_;
  // The position in crop_names_ of the first crop of each ID: a sheet list names a crop per
  // line, and the cache holds every crop of the store.
  std::unordered_map<qint64, std::size_t> first_crop_of_id_;
};

}  // namespace tolvane::core
