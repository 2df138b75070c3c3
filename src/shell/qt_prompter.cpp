/*
 * Shows the store's prompts and progress reports as Qt message boxes and a progress dialog over
 * `parent_`. `SetBusy` pushes the wait pointer, and `busy_` is the state the prompts share.
 * `Notify` and the three custom-button prompts lift that pointer while their box is open and push
 * it again afterwards. `Progress` builds its dialog on its first call and keeps it until
 * `EndProgress` drops it.
 */
#include "shell/qt_prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace tolvane::shell {
namespace {

// An empty title falls back to the application's display name.
QString TitleOr(const QString& title) {
  return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}

}  // namespace

// `kInformation` and any value outside the listed kinds fall through to the Information icon.
QMessageBox::Icon MessageIcon(store::Prompter::Kind kind) {
  switch (kind) {
    case store::Prompter::Kind::kWarning:
      return QMessageBox::Warning;
    case store::Prompter::Kind::kError:
      return QMessageBox::Critical;
    case store::Prompter::Kind::kQuestion:
      return QMessageBox::Question;
    case store::Prompter::Kind::kInformation:
      break;
  }
  return QMessageBox::Information;
}

void QtPrompter::Message(const QString& text, const QString& title) {
  Notify(Kind::kInformation, text, title);
}

void QtPrompter::Notify(Kind kind, const QString& text, const QString& title) {
  // A message must be readable even while an operation shows the busy pointer.
  if (busy_) QApplication::restoreOverrideCursor();
  // `exec` blocks in a local event loop until the box is answered or closed.
  QMessageBox box(MessageIcon(kind), TitleOr(title), text, QMessageBox::Ok, parent_);
  box.exec();
  if (busy_) QApplication::setOverrideCursor(Qt::WaitCursor);
}

bool QtPrompter::AskOkCancel(const QString& text, const QString& title) {
  return QMessageBox::question(parent_, TitleOr(title), text,
                               QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool QtPrompter::AskYesNo(const QString& text, const QString& title) {
  return QMessageBox::question(parent_, TitleOr(title), text, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

store::Prompter::Choice QtPrompter::AskOkCancelDetails(const QString& text, const QString& title) {
  if (busy_) QApplication::restoreOverrideCursor();
  QMessageBox box(QMessageBox::Question, TitleOr(title), text,
                  QMessageBox::Ok | QMessageBox::Cancel, parent_);
  QPushButton* details = box.addButton(QStringLiteral("Details…"), QMessageBox::ActionRole);
  box.exec();
  if (busy_) QApplication::setOverrideCursor(Qt::WaitCursor);
  // Details is checked first. Any answer other than Details or Ok, such as Escape or closing the
  // box, counts as Cancel.
  if (box.clickedButton() == details) return Choice::kDetails;
  return box.clickedButton() == box.button(QMessageBox::Ok) ? Choice::kOk : Choice::kCancel;
}

store::Prompter::SaveChoice QtPrompter::AskSaveDiscardStay(const QString& text,
                                                           const QString& title) {
  if (busy_) QApplication::restoreOverrideCursor();
  QMessageBox box(QMessageBox::Warning, TitleOr(title), text,
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent_);
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  // `exec` returns the standard button that was pressed, and Escape maps to Cancel. Anything other
  // than Save or Discard therefore means stay.
  const int answer = box.exec();
  if (busy_) QApplication::setOverrideCursor(Qt::WaitCursor);
  switch (answer) {
    case QMessageBox::Save:
      return SaveChoice::kSave;
    case QMessageBox::Discard:
      return SaveChoice::kDiscard;
    default:
      return SaveChoice::kStay;
  }
}

store::Prompter::ChangedChoice QtPrompter::AskReloadOverwriteCancel(const QString& text,
                                                                    const QString& title) {
  if (busy_) QApplication::restoreOverrideCursor();
  QMessageBox box(QMessageBox::Warning, TitleOr(title), text, QMessageBox::Cancel, parent_);
  QPushButton* reload = box.addButton(QStringLiteral("Reload"), QMessageBox::AcceptRole);
  // Overwrite has the destructive role and is neither the default nor the escape button, so it
  // takes an explicit click.
  QPushButton* overwrite = box.addButton(QStringLiteral("Overwrite"), QMessageBox::DestructiveRole);
  // The safe answers come first: Enter reloads, Escape does nothing.
  box.setDefaultButton(reload);
  box.setEscapeButton(QMessageBox::Cancel);
  box.exec();
  if (busy_) QApplication::setOverrideCursor(Qt::WaitCursor);
  // Closing the box without pressing a button reports Cancel.
  if (box.clickedButton() == reload) return ChangedChoice::kReload;
  if (box.clickedButton() == overwrite) return ChangedChoice::kOverwrite;
  return ChangedChoice::kCancel;
}

bool QtPrompter::Progress(const QString& step, qint64 done, qint64 total) {
  if (!progress_) {
    // The dialog appears only once the work has run for half a second. With auto close and auto
    // reset off, reaching the maximum neither hides nor resets it; it stays until `EndProgress`.
    progress_ = std::make_unique<QProgressDialog>(parent_);
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(500);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setMinimumWidth(360);
    since_shown_.start();
  }
  // The bar moves in thousandths, so that a count of bytes fits it. Events are let through
  // a few times a second, often enough for Cancel and not so often that they slow the work.
  const int maximum = total > 0 ? 1000 : 0;
  // For example, done 750 of total 3000 gives 750 * 1000 / 3000 = 250. `done` is clamped to
  // `total`, so the value stays at or below 1000. A `total` of zero or less gives a range of 0 to
  // 0, which the dialog shows as a busy bar.
  const int value = total > 0 ? static_cast<int>(std::min<qint64>(done, total) * 1000 / total) : 0;
  if (progress_->labelText() != step || progress_->maximum() != maximum) {
    progress_->setLabelText(step);
    progress_->setRange(0, maximum);
  } else if (value == progress_->value() && since_shown_.elapsed() < 100) {
    return !progress_->wasCanceled();
  }
  since_shown_.restart();
  progress_->setValue(value);
  QApplication::processEvents();
  return !progress_->wasCanceled();
}

// The next `Progress` call builds a new dialog and restarts its timer.
void QtPrompter::EndProgress() { progress_.reset(); }

void QtPrompter::SetBusy(bool busy) {
  // Repeated calls with the same state are ignored, so each push of the override cursor is matched
  // by exactly one restore.
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

}  // namespace tolvane::shell
