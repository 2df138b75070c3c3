#pragma once

#include <QDir>
#include <QString>
#include <QTextStream>

#include "store/prompter.h"

namespace tolvane::bench {

// Messages go to standard error; questions are answered no: nothing here waits for a person.
class StderrPrompter : public store::Prompter {
 public:
  void Message(const QString& text, const QString& title = {}) override {
    QTextStream(stderr) << (title.isEmpty() ? QString() : title + QStringLiteral(": ")) << text
                        << Qt::endl;
    ++messages_;
  }
  bool AskOkCancel(const QString& text, const QString& title = {}) override {
    Message(text, title);
    return false;
  }
  bool AskYesNo(const QString& text, const QString& title = {}) override {
    Message(text, title);
    return false;
  }
  void SetBusy(bool) override {}
  int messages() const { return messages_; }

 private:
  int messages_ = 0;
};

// Points unixODBC at a file inside the benchmark's site that does not exist, so that a data
// source ZEB defined on this machine cannot stand in for the generated store.
inline void IsolateDataSources(const QString& site) {
  qputenv("ODBCINI", QDir(site).filePath(QStringLiteral("odbc.ini")).toLocal8Bit());
  qputenv("ODBCSYSINI", site.toLocal8Bit());
}

}  // namespace tolvane::bench
