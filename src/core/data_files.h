#pragma once

#include <QString>

namespace tolvane::core {

// A file the person brings for a reference, and where it goes in the data folder, whose
// files the references name by their path relative to it.
struct DataFilePlan {
  QString source;         // the file as chosen, absolute
  QString target;         // where it lives in the data folder
  QString link;           // the link text naming it: relative, "/" between folders
  bool copy = true;       // false when the file already lies in the data folder
  bool replaces = false;  // another file of that name is in the data folder already
};

// A file from outside the data folder goes to the folder itself under its own name; a file
// inside it stays where it is.
DataFilePlan PlanDataFile(const QString& source, const QString& data_folder);

// Copies the file to its target; a file of that name is replaced only once the copy is
// complete, so a failed copy leaves it as it was. Returns empty text, or what went wrong.
QString CopyIntoDataFolder(const DataFilePlan& plan);

}  // namespace tolvane::core
