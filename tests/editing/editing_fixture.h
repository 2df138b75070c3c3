#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "core/session.h"
#include "editing/country_tab.h"
#include "editing/crop_synonym_tab.h"
#include "editing/crop_tab.h"
#include "editing/editing_tabs.h"
#include "editing/import_requirement_tab.h"
#include "editing/pathogen_crop_tab.h"
#include "editing/pathogen_synonym_tab.h"
#include "editing/pathogen_tab.h"
#include "editing/reference_tab.h"
#include "shell/frm_main.h"
#include "shell/list_fillers.h"
#include "store/helpers.h"
#include "store/record_writer.h"
#include "store/schema.h"
#include "support/test_site.h"
#include "ui_frmMain.h"
#include "ui_tabCountry.h"
#include "ui_tabCrop.h"
#include "ui_tabCropSynonym.h"
#include "ui_tabImportReq.h"
#include "ui_tabPathogen.h"
#include "ui_tabPathogenCrop.h"
#include "ui_tabPathogenCrop2.h"
#include "ui_tabPathogenCrop3.h"
#include "ui_tabPathogenSynonym.h"
#include "ui_tabReference.h"

namespace tolvane::test {

// The Added By / Changed By text of what the signed-in user does at the fixed clock.
inline const QString kAnnStamp = QStringLiteral("Ann, 2010-02-10 09:30:05");

// The Changed By user of a row that was never changed: empty as this program writes it, or
// null as older stores may hold it.
enum class NeverChangedUser { kEmpty, kNull };

// A signed-in site with its main window loaded and every editing tab installed, as the
// person sees it right after signing in.
class MainWindowSite : public TestSite {
 public:
  MainWindowSite() : window_(session()) {
    editing::InstallEditingTabs(window_);
    window_.Load();
    prompter().TakeTexts();
  }

  shell::FrmMain& window() { return window_; }
  // The main window's own form (tabs, menus, Exit) and each tab's form.
  Ui::frmMain& ui() { return window_.ui(); }
  Ui::tabCrop& crop_form() { return TabOf<editing::CropTab>(shell::kCropTab).form(); }
  Ui::tabCropSynonym& crop_synonym_form() {
    return TabOf<editing::CropSynonymTab>(shell::kCropSynonymTab).form();
  }
  Ui::tabCountry& country_form() { return TabOf<editing::CountryTab>(shell::kCountryTab).form(); }
  Ui::tabPathogen& pathogen_form() {
    return TabOf<editing::PathogenTab>(shell::kPathogenTab).form();
  }
  Ui::tabPathogenSynonym& pathogen_synonym_form() {
    return TabOf<editing::PathogenSynonymTab>(shell::kPathogenSynonymTab).form();
  }
  Ui::tabPathogenCrop& sheet_form() { return Sheet().form(); }
  Ui::tabPathogenCrop2& sheet2_form() { return Sheet().form2(); }
  Ui::tabPathogenCrop3& sheet3_form() { return Sheet().form3(); }
  Ui::tabImportReq& import_form() {
    return TabOf<editing::ImportRequirementTab>(shell::kImportTab).form();
  }
  Ui::tabReference& reference_form() {
    return TabOf<editing::ReferenceTab>(shell::kReferenceTab).form();
  }

  // Clicks a button (or tool button) of the window by its object name.
  void Click(const QString& name) {
    auto* button = window_.findChild<QAbstractButton*>(name);
    if (!button) {
      QTest::qFail(qPrintable(QStringLiteral("no button ") + name), __FILE__, __LINE__);
      return;
    }
    button->click();
  }

  // Puts one row into the main store; `values` follow the table's columns, stamps included.
  void InsertRow(const QString& table, const QVariantList& values) {
    if (!store::InsertRecord(main(), *store::FindTable(table), values)) {
      QTest::qFail(qPrintable(main().ErrorText()), __FILE__, __LINE__);
    }
  }

  // Puts one row into the main store as another site's earlier work left it: added by Bo on
  // 2009-01-01 at 08:00:00 and never changed. `values` are the columns before the stamps.
  void InsertEarlierRow(const QString& table, QVariantList values,
                        NeverChangedUser changed_by = NeverChangedUser::kEmpty) {
    values << QStringLiteral("Bo") << 20090101 << 80000
           << (changed_by == NeverChangedUser::kNull ? QString() : QStringLiteral("")) << 0 << 0;
    InsertRow(table, values);
  }

  // Earlier rows of the tables most tests need; an empty `guid` stands for a fresh one.
  void PutCrop(int id, const QString& name, const QString& guid = {}) {
    InsertEarlierRow(QStringLiteral("Crop"), {id, GuidOrNew(guid), name, QString(), QString(),
                                              QString(), QString(), QString()});
  }
  void PutPathogen(int id, const QString& name) {
    InsertEarlierRow(QStringLiteral("Pathogen"),
                     {id, store::NewRecordGuid(), name, QStringLiteral("Fungus"), QString()});
  }
  void PutPathogenSynonym(int id, int pathogen_id, const QString& synonym,
                          const QString& description = {}, const QString& guid = {}) {
    InsertEarlierRow(QStringLiteral("PathogenSynonym"), {id, GuidOrNew(guid), pathogen_id, synonym,
                                                         QStringLiteral("Disease"), description});
  }
  // A publication: a link (or none) and its citation.
  void PutLink(int id, const QVariant& link, const QVariant& description) {
    InsertEarlierRow(QStringLiteral("Link"),
                     {id, store::NewRecordGuid(), link, QStringLiteral("publication"),
                      QStringLiteral(""), description});
  }
  // An import requirement of a crop: non-GMO, no permit.
  void PutRequirement(int id, int crop_id, const QString& country) {
    InsertEarlierRow(QStringLiteral("CropCountry"),
                     {id, store::NewRecordGuid(), crop_id, country, QStringLiteral("Yes"),
                      QString(), QString(), QString(), QStringLiteral("No")});
  }
  // A row of a table that attaches one record to another (CropLink, CropCountryPathogen...).
  void PutAttachment(const QString& table, int id, int owner_id, int attached_id) {
    InsertEarlierRow(table, {id, store::NewRecordGuid(), owner_id, attached_id});
  }

  // Runs a statement on the main store.
  void Run(const QString& sql, const QVariantList& values = {}) {
    if (!main().Run(sql, values)) QTest::qFail(qPrintable(main().ErrorText()), __FILE__, __LINE__);
  }

  // The rows a statement returns, one text a row: the columns joined by "|", a null column
  // shown as "<null>".
  QStringList Rows(const QString& sql, const QVariantList& values = {}) {
    QSqlQuery query(main().Database());
    query.prepare(sql);
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec()) QTest::qFail(qPrintable(query.lastError().text()), __FILE__, __LINE__);
    QStringList rows;
    while (query.next()) {
      QStringList columns;
      for (int i = 0; i < query.record().count(); ++i) {
        columns << (query.isNull(i) ? QStringLiteral("<null>") : query.value(i).toString());
      }
      rows << columns.join(u'|');
    }
    return rows;
  }

  // The lists of the window as the load fills them from what the store now holds.
  void Refill() {
    window_.fillers().FillAll();
    prompter().TakeTexts();
  }

  // Focus only moves in the active window: shows it with `page` in front (the tab in front
  // stays when there is none) and waits until it is active. `neutral`, when given, then
  // takes the focus: a place no operation sends it to, so that a move shows.
  bool Activate(QWidget* page = nullptr, QWidget* neutral = nullptr) {
    if (page) ui().SSTab1->setCurrentWidget(page);
    window_.show();
    QApplication::setActiveWindow(&window_);
    if (!QTest::qWaitForWindowActive(&window_)) return false;
    if (neutral) neutral->setFocus();
    return true;
  }

  // The keys of a visited-ID history, oldest first.
  QStringList History(core::RecordKind kind) {
    const core::VisitedHistory& history = session().history(kind);
    QStringList keys;
    for (int i = 1; i <= history.count(); ++i) keys << history.KeyAt(i);
    return keys;
  }

  // The name of the widget with the focus; an editable combo box hands its focus to its line
  // edit, which counts as the combo box.
  static QString FocusName() {
    QWidget* focus = QApplication::focusWidget();
    if (focus && qobject_cast<QComboBox*>(focus->parentWidget())) focus = focus->parentWidget();
    return focus ? focus->objectName() : QString();
  }

  // Whether the focus is on `widget` or inside it.
  static bool HasFocus(const QWidget* widget) {
    const QWidget* focus = QApplication::focusWidget();
    return widget && focus && (focus == widget || widget->isAncestorOf(focus));
  }

  static QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
  }

  static QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
  }

  // A choice in a list, as a click on one of its items makes it.
  static void Choose(QComboBox* box, const QString& text) {
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
      QTest::qFail(qPrintable(QStringLiteral("no item '%1'").arg(text)), __FILE__, __LINE__);
      return;
    }
    box->setCurrentIndex(index);
    emit box->activated(index);
  }

 private:
  static QString GuidOrNew(const QString& guid) {
    return guid.isEmpty() ? store::NewRecordGuid() : guid;
  }

  template <typename T>
  T& TabOf(int tab_index) {
    return dynamic_cast<T&>(*window_.OperationsOf(tab_index));
  }
  editing::PathogenCropTab& Sheet() {
    return TabOf<editing::PathogenCropTab>(shell::kPathogenCropTab);
  }

  shell::FrmMain window_;
};

}  // namespace tolvane::test
