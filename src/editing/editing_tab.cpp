/*
 * Provides the shared base of the editing tabs. It lays out each page as a splitter that holds the
 * form pane and a record browser. It tracks chosen boxes, compares their texts with those last
 * shown, and marks the tab caption when they differ. It also keeps the stored version of the shown
 * row. Before an Update or Delete, MayWriteShown checks that row for changes made elsewhere and
 * passes it on to the audit trail, and Written and Announced re-read it. A subclass's Show fills
 * the boxes and calls Remember. Clear, new-record and save prompts move the same kept texts. The
 * file also holds message and ID-parsing helpers shared by every tab.
 */
#include "editing/editing_tab.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSplitter>
#include <algorithm>

#include "core/session.h"
#include "editing/record_browser.h"
#include "records/record_list.h"
#include "shell/list_fillers.h"
#include "store/error_reports.h"
#include "store/helpers.h"
#include "store/prompter.h"

namespace tolvane::editing {
namespace {

// Appended to each marked tab's caption while its boxes differ from what was last shown.
const QString kUnsavedMark = QStringLiteral(" *");
constexpr int kBrowserWidth = 330;

// The text a tracked box shows, as an Update would read it.
QString ShownText(const QWidget* box) {
  if (const auto* combo = qobject_cast<const QComboBox*>(box))
    return combo->currentText().trimmed();
  if (const auto* line = qobject_cast<const QLineEdit*>(box)) return line->text().trimmed();
  if (const auto* text = qobject_cast<const QPlainTextEdit*>(box)) {
    return text->toPlainText().trimmed();
  }
  return {};
}

// Only combo boxes and line edits take text here. Any other widget is left as it is.
void PutText(QWidget* box, const QString& text) {
  if (auto* combo = qobject_cast<QComboBox*>(box)) {
    combo->setEditText(text);
  } else if (auto* line = qobject_cast<QLineEdit*>(box)) {
    line->setText(text);
  }
}

// The kind of record a tab index lists.
records::ListedKind ListedKindOf(int tab_index) {
  switch (tab_index) {
    case shell::kCropTab:
      return records::ListedKind::kCrop;
    case shell::kCropSynonymTab:
      return records::ListedKind::kCropSynonym;
    case shell::kCountryTab:
      return records::ListedKind::kCountry;
    case shell::kPathogenTab:
      return records::ListedKind::kPathogen;
    case shell::kPathogenSynonymTab:
      return records::ListedKind::kPathogenSynonym;
    case shell::kImportTab:
      return records::ListedKind::kImportRequirement;
    case shell::kReferenceTab:
      return records::ListedKind::kReference;
    default:
      return records::ListedKind::kPathogenCrop;
  }
}

// The table whose rows a tab edits.
const char16_t* TableOf(int tab_index) {
  switch (tab_index) {
    case shell::kCropTab:
      return u"Crop";
    case shell::kCropSynonymTab:
      return u"CropSynonym";
    case shell::kCountryTab:
      return u"Country";
    case shell::kPathogenTab:
      return u"Pathogen";
    case shell::kPathogenSynonymTab:
      return u"PathogenSynonym";
    case shell::kImportTab:
      return u"CropCountry";
    case shell::kReferenceTab:
      return u"Link";
    default:
      return u"PathogenCrop";
  }
}

}  // namespace

EditingTab::EditingTab(shell::FrmMain& window, int tab_index)
    : window_(window), tab_index_(tab_index) {
  // window_ is initialised before the body runs, so the captions can already be read from it here.
  SetMarkedTabs({tab_index});
  table_ = store::FindTable(TableOf(tab_index));
  // The singular noun names the record in the messages of ShownRecordText and Announced.
  noun_ = table_->nouns.singular;
}

EditingTab::~EditingTab() = default;

// Builds the page layout as page, then a zero-margin layout, then a splitter whose first widget is
// the form pane. InstallBrowser later adds the browser as the splitter's second widget. panes_ is
// indexed by tab index and is grown to shell::kTabCount when it is too short.
QWidget* EditingTab::FormPane(int tab_index) {
  QWidget* page = window_.Page(tab_index);
  auto* layout = new QHBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* splitter = new QSplitter(Qt::Horizontal, page);
  splitter->setObjectName(page->objectName() + QStringLiteral("Panes"));
  splitter->setChildrenCollapsible(false);
  layout->addWidget(splitter);
  // The form's own name goes to its page; the pane is named apart from it.
  auto* pane = new QWidget(splitter);
  pane->setObjectName(page->objectName() + QStringLiteral("Form"));
  splitter->addWidget(pane);
  if (panes_.size() <= static_cast<std::size_t>(tab_index)) panes_.resize(shell::kTabCount);
  panes_[static_cast<std::size_t>(tab_index)] = splitter;
  return pane;
}

// Search buttons, read-only line edits and list widgets get ClickFocus, so Tab passes over them
// while a click can still focus them.
void EditingTab::KeepTabOrderToForm(QWidget* pane) {
  for (QWidget* widget : pane->findChildren<QWidget*>()) {
    const auto* line = qobject_cast<QLineEdit*>(widget);
    const bool leave_out =
        (qobject_cast<QAbstractButton*>(widget) && widget->objectName().startsWith(u"cmdSearch")) ||
        (line && line->isReadOnly()) || qobject_cast<QListWidget*>(widget);
    if (leave_out) widget->setFocusPolicy(Qt::ClickFocus);
  }
}

// For a combo box its inner line edit takes the Enter key. A non-editable combo has no line edit,
// so it gets no connection. Enter clicks the button, so it runs whatever handler is connected to
// the button's clicked signal.
void EditingTab::SearchOnEnter(std::initializer_list<std::pair<QWidget*, QAbstractButton*>> pairs) {
  for (const auto& [box, search] : pairs) {
    QLineEdit* line = qobject_cast<QLineEdit*>(box);
    if (auto* combo = qobject_cast<QComboBox*>(box)) {
      // Enter only searches; it neither adds the text to the list nor chooses an item.
      combo->setInsertPolicy(QComboBox::NoInsert);
      line = combo->lineEdit();
    }
    if (line) connect(line, &QLineEdit::returnPressed, search, &QAbstractButton::click);
  }
}

QWidget* EditingTab::FormPaneOf(int tab_index) const {
  const std::size_t index = static_cast<std::size_t>(tab_index);
  // Widget 0 is the form pane that FormPane added first. The function gives nullptr for a tab that
  // never got a splitter.
  return index < panes_.size() && panes_[index] ? panes_[index]->widget(0) : nullptr;
}

void EditingTab::InstallBrowser() {
  QSplitter* splitter =
      static_cast<std::size_t>(tab_index_) < panes_.size() ? panes_[tab_index_] : nullptr;
  // The browser needs FormPane to have run for this tab, and it is installed at most once.
  if (!splitter || browser_) return;
  const records::ListedKind kind = ListedKindOf(tab_index_);
  browser_ = new RecordBrowser(
      [this, kind] {
        // When the read fails, the store errors are reported, but the listing is still returned to
        // the browser.
        records::ListedRecords listed = records::ReadListedRecords(main(), kind);
        if (!listed.ok) store::ReportMainErrors(prompter(), main());
        return listed;
      },
      [this](const QString& key) { ShowKey(key); }, splitter);
  browser_->setObjectName(window_.Page(tab_index_)->objectName() + QStringLiteral("Browser"));
  // The Find key sequence, limited to this page and its children, moves focus to the browser's
  // filter.
  auto* find = new QShortcut(QKeySequence::Find, window_.Page(tab_index_));
  find->setContext(Qt::WidgetWithChildrenShortcut);
  connect(find, &QShortcut::activated, browser_, &RecordBrowser::FocusFilter);
  // Wide enough for a name, an ID and a date; the form gives way first.
  browser_->setMinimumWidth(kBrowserWidth);
  splitter->addWidget(browser_);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
}

// The order matters: the visited ID is recorded first, then the shown texts are taken as saved,
// then the row version is read. KeepShownRow uses those texts to name the record.
void EditingTab::Remember(const QString& key) {
  window_.RememberVisitedID(tab_index_, key);
  MarkShown();
  KeepShownRow(key);
}

void EditingTab::KeepShownRow(const QString& key) {
  shown_row_.reset();
  shown_gone_ = false;
  const store::IdText id = store::CheckIdText(key);
  // Tables without an ID column are keyed by text and are read by that text. Tables with an ID
  // column are read only when the key is a number, and otherwise no row is kept.
  if (table_->id_column.isEmpty() || id.IsNumber()) {
    const store::RowVersionRead row = store::ReadRowVersionByKey(
        main(), *table_, table_->id_column.isEmpty() ? QVariant(key) : QVariant(id.value));
    // A row that cannot be read back leaves the tab as it was before rows were kept: its
    // Update and Delete act on the key box.
    if (row.state == store::RowVersionRead::State::kFound) shown_row_ = row.version;
    // Errors from this read are cleared so that they do not show up in the next, unrelated error
    // report.
    main().ClearErrors();
  }
  shown_name_ = ShownName();
}

QString EditingTab::ShownName() const {
  // For a table keyed by text, the name is the kept row's key. Otherwise it is the first tracked
  // box's shown text, which is the crop name box in CropTab. It is empty when no boxes are
  // tracked.
  if (table_->id_column.isEmpty()) return KeyText(shown_row_ ? shown_row_->key : QVariant());
  return shown_.isEmpty() ? QString() : shown_.front();
}

QString EditingTab::KeyText(const QVariant& key) { return key.toString().trimmed(); }

QString EditingTab::ShownRecordText() const {
  // For a shown name "Maize" this gives the noun followed by 'Maize'. With no name it gives the
  // noun alone.
  return shown_name_.isEmpty() ? noun_ : QStringLiteral("%1 '%2'").arg(noun_, shown_name_);
}

// After a Clear, the empty boxes count as saved and no row is kept, so the next write goes by the
// key box without any version check.
void EditingTab::Cleared() {
  MarkShown();
  shown_row_.reset();
  shown_gone_ = false;
}

// The subclass's Show reads the record again and ends in Remember, which replaces the kept version
// with this one.
void EditingTab::ShowStored(const store::RowVersion& row) {
  KeyBox()->setText(KeyText(row.key));
  Show();
}

QString EditingTab::ChangeMoment(qint32 date, qint32 time) {
  // The time alone for a change of today, as people say it; with the date otherwise.
  const QDate day(date / 10000, date / 100 % 100, date % 100);
  const QString clock = QStringLiteral("%1:%2")
                            .arg(time / 10000, 2, 10, QChar(u'0'))
                            .arg(time / 100 % 100, 2, 10, QChar(u'0'));
  return day == session().clock().Now().date()
             ? clock
             : day.toString(QStringLiteral("yyyy-MM-dd ")) + clock;
}

bool EditingTab::MayWriteShown(Write write) {
  // The reset comes first, so a write that is refused leaves Audit with no shown version to
  // expect.
  writing_.reset();
  if (!shown_row_) return true;
  // A record is chosen by typing another ID (or a country's name) into the key box: the
  // write then goes to the record typed, with the checks of the box, as before.
  if (KeyBox()->text().trimmed().compare(KeyText(shown_row_->key), Qt::CaseInsensitive) != 0) {
    return true;
  }
  const QString verb =
      write == Write::kUpdate ? QStringLiteral("updated") : QStringLiteral("deleted");
  const store::RowVersionRead now = store::ReadRowVersion(main(), *table_, shown_row_->guid);
  switch (now.state) {
    case store::RowVersionRead::State::kFailed:
      store::ReportMainErrors(prompter(), main());
      Fail(QStringLiteral("The %1 shown here could not be read to see whether it changed since "
                          "it was shown, so it was not %2. Nothing was changed.")
               .arg(ShownRecordText(), verb));
      return false;
    case store::RowVersionRead::State::kGone:
      // Nothing else holds its key: the write finds no record and says so as for any key.
      if (store::ReadRowVersionByKey(main(), *table_, shown_row_->key).state ==
          store::RowVersionRead::State::kGone) {
        return true;
      }
      Warn(QStringLiteral("The %1 shown here no longer exists: it was deleted or merged into "
                          "another since it was shown, so it can't be %2. Nothing was changed.")
               .arg(ShownRecordText(), verb));
      return false;
    case store::RowVersionRead::State::kFound:
      break;
  }
  // Reload replaces what was typed and refuses the write. Cancel refuses it. Overwrite lets the
  // write go ahead against the current version.
  if (!now.version.SameChangeAs(*shown_row_)) {
    const QString text =
        (now.version.changed_user.isEmpty()
             ? QStringLiteral("This record was changed since it was shown.")
             : QStringLiteral("This record was changed by %1 at %2 since it was shown.")
                   .arg(now.version.changed_user,
                        ChangeMoment(now.version.changed_date, now.version.changed_time))) +
        QStringLiteral(
            "\r\nReload shows the record as it is stored now and lets go of what "
            "is typed here; %1; Cancel changes nothing.")
            .arg(write == Write::kUpdate
                     ? QStringLiteral("Overwrite saves what is typed here over it")
                     : QStringLiteral("Overwrite deletes it all the same"));
    switch (prompter().AskReloadOverwriteCancel(text, QStringLiteral("Record changed"))) {
      case store::Prompter::ChangedChoice::kReload:
        ShowStored(now.version);
        return false;
      case store::Prompter::ChangedChoice::kCancel:
        return false;
      case store::Prompter::ChangedChoice::kOverwrite:
        break;
    }
  }
  // The record's ID may have moved since it was shown: the write goes to where it is now.
  if (!table_->id_column.isEmpty()) KeyBox()->setText(KeyText(now.version.key));
  // Kept only until Written, so Audit can tell the store which version the user saw.
  writing_ = now.version;
  return true;
}

void EditingTab::Written() {
  if (browser_) browser_->MarkStale();
  writing_.reset();
  // After a saved write the boxes show the stored row again, with its new Changed stamps.
  if (!shown_row_ || Unsaved()) return;
  // Reading the version again after the write means the tab's own change is not taken for someone
  // else's at the next Update.
  const store::RowVersionRead now = store::ReadRowVersion(main(), *table_, shown_row_->guid);
  if (now.state == store::RowVersionRead::State::kFound) {
    shown_row_ = now.version;
    shown_name_ = ShownName();
  }
  main().ClearErrors();
}

void EditingTab::Announced(const QList<core::Announcement>& changes) {
  bool everywhere = false;
  bool names_shown = false;
  bool lists_mine = false;
  for (const core::Announcement& change : changes) {
    // A whole-table announcement for any table sets this before the table filter below is applied,
    // so it too leads to a re-read of the shown row.
    everywhere = everywhere || change.whole_table;
    if (change.table.compare(table_->name, Qt::CaseInsensitive) != 0) continue;
    lists_mine = true;
    names_shown = names_shown || (shown_row_ && change.Names(shown_row_->guid));
  }
  if (lists_mine && browser_) browser_->MarkStale();
  if (!shown_row_ || !(names_shown || everywhere)) return;

  const store::RowVersionRead now = store::ReadRowVersion(main(), *table_, shown_row_->guid);
  switch (now.state) {
    case store::RowVersionRead::State::kFailed:
      store::ReportMainErrors(prompter(), main());
      return;
    case store::RowVersionRead::State::kGone: {
      // A row that is gone is announced only once. shown_gone_ stops repeats until a Clear or a
      // new record resets it.
      if (shown_gone_) return;
      const QString note = QStringLiteral("The %1 shown here was deleted by an import")
                               .arg(shown_name_.isEmpty() ? noun_ : noun_ + u' ' + shown_name_);
      if (Unsaved()) {
        // What was typed stays; Update and Delete refuse, Clear lets it go.
        shown_gone_ = true;
        window_.AddStatusNote(note + QStringLiteral(" (what was typed is still on the tab)"));
        return;
      }
      // With nothing typed, the ID is forgotten and the tab is cleared, so the deleted record is
      // not offered again.
      Forget(KeyBox()->text().trimmed());
      window_.Clear(tab_index_);
      window_.AddStatusNote(note);
      return;
    }
    case store::RowVersionRead::State::kFound:
      break;
  }
  if (Unsaved()) {
    // Typed changes are kept: the tab only follows its record to where it is now. The stamps
    // stay those shown, so an Update still asks when the record itself was changed.
    if (!table_->id_column.isEmpty()) KeyBox()->setText(KeyText(now.version.key));
    shown_row_->key = now.version.key;
    return;
  }
  // With nothing typed, the tab simply shows the record as it is stored now.
  ShowStored(now.version);
}

void EditingTab::ShowKey(const QString& key) {
  QLineEdit* box = KeyBox();
  // Without a key box nothing happens. When the user chooses to stay with unsaved changes, the key
  // box keeps its text.
  if (!box || !MayReplaceShown()) return;
  box->setText(key);
  Show();
}

void EditingTab::TrackBoxes(std::initializer_list<QWidget*> boxes) {
  for (QWidget* box : boxes) {
    tracked_.push_back(box);
    // shown_ runs parallel to tracked_ by index. The first shown text is whatever the box holds
    // when it is tracked.
    shown_ << ShownText(box);
    if (auto* combo = qobject_cast<QComboBox*>(box)) {
      connect(combo, &QComboBox::currentTextChanged, this, &EditingTab::ShowMark);
    } else if (auto* line = qobject_cast<QLineEdit*>(box)) {
      connect(line, &QLineEdit::textChanged, this, &EditingTab::ShowMark);
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(box)) {
      connect(text, &QPlainTextEdit::textChanged, this, &EditingTab::ShowMark);
    }
  }
}

// Selectors never count toward the unsaved mark. Their kept texts are only put back while a save
// runs, in PutBackShown.
void EditingTab::TrackSelectors(std::initializer_list<QWidget*> boxes) {
  for (QWidget* box : boxes) {
    selectors_.push_back(box);
    selected_ << ShownText(box);
  }
}

void EditingTab::SetMarkedTabs(std::initializer_list<int> tab_indexes) {
  marked_tabs_.assign(tab_indexes);
  captions_.clear();
  // Captions are read once here. ShowMark then writes the stored caption plus or minus the mark.
  for (int tab : marked_tabs_) captions_.push_back(window_.TabCaption(tab));
}

void EditingTab::MarkShown() {
  for (std::size_t i = 0; i < tracked_.size(); ++i) {
    shown_[static_cast<qsizetype>(i)] = ShownText(tracked_[i]);
  }
  for (std::size_t i = 0; i < selectors_.size(); ++i) {
    selected_[static_cast<qsizetype>(i)] = ShownText(selectors_[i]);
  }
  ShowMark();
}

void EditingTab::MarkNewRecord() {
  MarkShown();
  shown_row_.reset();
  shown_gone_ = false;
  // Emptying the shown texts makes any filled box count as unsaved until the record is saved.
  for (QString& text : shown_) text.clear();
  ShowMark();
}

bool EditingTab::UnsavedExcept(const QWidget* except) const {
  for (std::size_t i = 0; i < tracked_.size(); ++i) {
    // The excepted box is the one whose new text asks for another record, so its own change does
    // not trigger the prompt.
    if (tracked_[i] != except && ShownText(tracked_[i]) != shown_[static_cast<qsizetype>(i)]) {
      return true;
    }
  }
  return false;
}

void EditingTab::ShowMark() {
  const QString mark = Unsaved() ? kUnsavedMark : QString();
  for (std::size_t i = 0; i < marked_tabs_.size(); ++i) {
    window_.SetTabCaption(marked_tabs_[i], captions_[i] + mark);
  }
}

bool EditingTab::MayReplaceShownFor(QWidget* request) {
  if (!UnsavedExcept(request)) return true;
  QString caption = captions_.front();
  // Removes the '&' shortcut marker, so "&Crop" reads as "Crop" in the question.
  caption = caption.remove(u'&').trimmed();
  switch (prompter().AskSaveDiscardStay(
      QStringLiteral("The changes on the %1 tab are not saved.\r\nSave them before going on?")
          .arg(caption),
      QStringLiteral("Unsaved changes"))) {
    case store::Prompter::SaveChoice::kStay:
      return false;
    case store::Prompter::SaveChoice::kDiscard:
      return true;
    case store::Prompter::SaveChoice::kSave:
      break;
  }
  // The save stores the record as shown, not the texts that ask for the next one.
  const std::vector<std::pair<QWidget*, QString>> asked = PutBackShown(request);
  const QLineEdit* key = KeyBox();
  // An empty key box means the record was never stored, so saving adds it instead of updating.
  if (key && key->text().trimmed().isEmpty()) {
    window_.Add(tab_index_);
  } else {
    window_.Update(tab_index_);
  }
  // The save counts as done only when no tracked box differs from what is kept afterwards. The
  // texts asking for the next record are then restored either way.
  const bool saved = !UnsavedExcept(request);
  for (const auto& [box, text] : asked) PutText(box, text);
  return saved;
}

std::vector<std::pair<QWidget*, QString>> EditingTab::PutBackShown(QWidget* request) {
  std::vector<std::pair<QWidget*, QString>> asked;
  const auto put_back = [&asked](QWidget* box, const QString& shown) {
    // The current text is recorded before the kept text is written back, so the caller can restore
    // it afterwards.
    asked.emplace_back(box, ShownText(box));
    PutText(box, shown);
  };
  const auto it = std::find(tracked_.begin(), tracked_.end(), request);
  // The requesting box is put back only when it is tracked, while every selector is always put
  // back.
  if (request && it != tracked_.end()) {
    put_back(request, shown_[static_cast<qsizetype>(it - tracked_.begin())]);
  }
  for (std::size_t i = 0; i < selectors_.size(); ++i) {
    put_back(selectors_[i], selected_[static_cast<qsizetype>(i)]);
  }
  return asked;
}

core::Session& EditingTab::session() { return window_.session(); }
shell::ListFillers& EditingTab::fillers() { return window_.fillers(); }
store::Prompter& EditingTab::prompter() { return session().prompter(); }
store::Connection& EditingTab::main() { return session().main(); }
const QString& EditingTab::UserName() { return session().user().name; }

store::AuditTrail EditingTab::Audit() {
  store::AuditTrail audit(main(), session().clock(), UserName());
  // writing_ is set only between a MayWriteShown that allowed a write and Written, so other writes
  // carry no expectation.
  if (writing_) audit.ExpectShown(table_->name, *writing_);
  return audit;
}

void EditingTab::EmptyBoxes(std::initializer_list<QWidget*> boxes) {
  for (QWidget* box : boxes) {
    // A combo box loses only its edit text and keeps its items, unlike EmptyLists below, which
    // removes the items too.
    if (auto* combo = qobject_cast<QComboBox*>(box)) {
      combo->setEditText(QString());
    } else if (auto* list = qobject_cast<QListWidget*>(box)) {
      list->clear();
    } else if (auto* line = qobject_cast<QLineEdit*>(box)) {
      line->clear();
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(box)) {
      text->clear();
    }
  }
}

void EditingTab::EmptyLists(std::initializer_list<QComboBox*> boxes) {
  for (QComboBox* box : boxes) {
    box->clear();
    box->setEditText(QString());
  }
}

// The focus moves to the given box after the message has been handed to the prompter.
void EditingTab::Say(const QString& text, QWidget* focus) {
  prompter().Message(text);
  if (focus) focus->setFocus();
}

void EditingTab::Warn(const QString& text, QWidget* focus) {
  prompter().Notify(store::Prompter::Kind::kWarning, text);
  if (focus) focus->setFocus();
}

void EditingTab::Fail(const QString& text) {
  prompter().Notify(store::Prompter::Kind::kError, text);
}

std::optional<qint32> EditingTab::ShowId(QLineEdit* box, const QString& not_found) {
  const store::IdText id = store::CheckIdText(box->text());
  switch (id.state) {
    case store::IdText::State::kEmpty:
      Warn(QStringLiteral("Please fill out the ID field"), box);
      return std::nullopt;
    case store::IdText::State::kNotDigits:
      Warn(QStringLiteral("Please fill out the ID field with digits only"), box);
      return std::nullopt;
    // A number too large for an ID is reported like a missing record, under the caller's not-found
    // text.
    case store::IdText::State::kOutOfRange:
      main().ClearErrors();
      store::ReportShowFailure(prompter(), main(), not_found);
      box->setFocus();
      return std::nullopt;
    case store::IdText::State::kNumber:
      break;
  }
  return id.value;
}

std::optional<qint32> EditingTab::UpdateId(QLineEdit* box, const QString& empty,
                                           const QString& not_digits, const QString& failure) {
  const store::IdText id = store::CheckIdText(box->text());
  switch (id.state) {
    case store::IdText::State::kEmpty:
      Warn(empty, box);
      return std::nullopt;
    case store::IdText::State::kNotDigits:
      Warn(not_digits, box);
      return std::nullopt;
    // An own error is added after the clear, so the report shows why the ID failed together with
    // the caller's failure text.
    case store::IdText::State::kOutOfRange:
      main().ClearErrors();
      main().AddError(store::StoreError::Own(
          QStringLiteral("The ID %1 is too large for a record").arg(box->text().trimmed())));
      store::ReportOperationFailure(prompter(), main(), failure);
      return std::nullopt;
    case store::IdText::State::kNumber:
      break;
  }
  return id.value;
}

void EditingTab::SetClickGuard(bool on) { session().set_click_guard(on); }

}  // namespace tolvane::editing
