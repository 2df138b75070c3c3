#pragma once

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QWidget>
#include <memory>

#include "store/prompter.h"

namespace tolvane::shell {

// The icon of a message box that brings a message of this kind.
QMessageBox::Icon MessageIcon(store::Prompter::Kind kind);

// Message boxes and the busy pointer of the desktop program.
class QtPrompter : public store::Prompter {
 public:
  // Boxes are centred on `parent` when it is set (see SetParent).
  void SetParent(QWidget* parent) { parent_ = parent; }

  void Message(const QString& text, const QString& title = {}) override;
  // Shows the icon of the kind: information, warning, error (critical) or question.
  void Notify(Kind kind, const QString& text, const QString& title = {}) override;
  bool AskOkCancel(const QString& text, const QString& title = {}) override;
  bool AskYesNo(const QString& text, const QString& title = {}) override;
  Choice AskOkCancelDetails(const QString& text, const QString& title = {}) override;
  SaveChoice AskSaveDiscardStay(const QString& text, const QString& title = {}) override;
  ChangedChoice AskReloadOverwriteCancel(const QString& text, const QString& title = {}) override;
  void SetBusy(bool busy) override;
  // A modal progress bar with Cancel, shown once the work has taken half a second.
  bool Progress(const QString& step, qint64 done, qint64 total) override;
  void EndProgress() override;

 private:
  QPointer<QWidget> parent_;
  bool busy_ = false;
  std::unique_ptr<QProgressDialog> progress_;
  QElapsedTimer since_shown_;
};

}  // namespace tolvane::shell
