#pragma once

#include <QDialog>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class QListWidget;
class QSortFilterProxyModel;
class QStandardItemModel;

namespace Ui {
class frmSelect;
}
namespace tolvane::core {
class Session;
}

namespace tolvane::editing {

// What the caller of the selection window asks for: the statement whose rows fill the list
// (one column named Item, optionally a Description) with its bound values, the caption, the
// prompt, and what the window says when nothing is left to choose.
struct SelectionRequest {
  QString query;
  QVariantList values;
  QString title;
  QString prompt;
  QString nothing_left;
};

// Asks the person for one entry; returns it, or empty text when nothing was chosen.
using SelectionChooser = std::function<QString(const SelectionRequest&)>;

// The entry under a list's cursor, or empty text when no entry is selected.
QString SelectedEntry(const QListWidget* list);

// The selection window: a sorted list of the rows of a statement with their type and
// description beside each entry, a filter box that narrows it as the person types, "Select"
// (or Enter) to take the highlighted entry, "Exit" (or Esc) to take none.
class FrmSelect : public QDialog {
  Q_OBJECT

 public:
  // The load: caption, prompt, and the list filled from the request's statement.
  FrmSelect(core::Session& session, SelectionRequest request, QWidget* parent = nullptr);
  ~FrmSelect() override;

  void FillSelectList();
  // "Select": the highlighted entry becomes the result and the window closes.
  void Select();
  // "Exit": the window closes; the result stays empty.
  void Exit();
  // Shows only the entries whose text, type or description holds `text`, letter case aside.
  // When the highlighted entry is filtered out, the first one left is highlighted, so that
  // Enter takes what the person sees on top.
  void FilterList(const QString& text);

  // The chosen entry: a list entry as shown (a description entry keeps its closing blank).
  const QString& selected() const { return selected_; }

 protected:
  // Enter in the list takes the entry under the cursor; the arrow and page keys in the filter
  // box move through the list.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The entry of the highlighted row, or empty text when none is highlighted.
  QString HighlightedEntry() const;
  void Highlight(int row);

  core::Session& session_;
  SelectionRequest request_;
  std::unique_ptr<Ui::frmSelect> ui_;
  QStandardItemModel* entries_;
  QSortFilterProxyModel* shown_;
  QString selected_;
};

// Shows the selection window modally over `parent` and returns the entry chosen.
QString RunSelectionWindow(core::Session& session, const SelectionRequest& request,
                           QWidget* parent);

}  // namespace tolvane::editing
