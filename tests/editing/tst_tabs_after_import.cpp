// The editing tabs keep to the record they show, found by GUID, when an import renumbers,
// changes or deletes records under them, and when another user of the store changes it.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <functional>

#include "core/announcements.h"
#include "editing_fixture.h"

namespace tolvane::test {
namespace {

// What a test needs of one tab: how a record it shows is put into the store, where its key
// and one of its texts are typed, and what it says after an update.
struct TabCase {
  int tab_index;
  QString table;
  QString id_column;  // empty for a table keyed by name
  QString key_box;
  QString text_box;  // a text an Update writes to `text_column`
  QString text_column;
  // Puts a record of `guid` under `id`, named `name`; its text is `text`.
  std::function<void(MainWindowSite&, int id, const QString& guid, const QString& name)> put;
  QString noun;
  QString name_a;  // the name of put(..., "A") as the tab shows it
  std::function<QString(const QString& name)> updated;  // the message of a saved update
  // What each show of A says: the test sites keep no flag archive.
  QStringList on_show = {};
};

const QString kGuidA = QStringLiteral("GUID-A");
const QString kGuidB = QStringLiteral("GUID-B");

void PutCropRow(MainWindowSite& site, int id, const QString& guid, const QString& name,
                const QString& text) {
  site.InsertEarlierRow(QStringLiteral("Crop"),
                        {id, guid, name, QString(), QString(), text, QString(), QString()});
}

const std::vector<TabCase>& Cases() {
  static const std::vector<TabCase> cases = {
      {shell::kCropTab, QStringLiteral("Crop"), QStringLiteral("CropID"),
       QStringLiteral("txtCropID"), QStringLiteral("txtCropDescription"),
       QStringLiteral("Description"),
       [](MainWindowSite& site, int id, const QString& guid, const QString& name) {
         PutCropRow(site, id, guid, QStringLiteral("Crop ") + name,
                    QStringLiteral("Text of ") + name);
       },
       QStringLiteral("crop"), QStringLiteral("Crop A"),
       [](const QString& name) {
         return QStringLiteral("Crop \r\n'Crop %1'\r\nsuccesfully updated").arg(name);
       }},
      {shell::kPathogenTab, QStringLiteral("Pathogen"), QStringLiteral("PathogenID"),
       QStringLiteral("txtPathogenID"), QStringLiteral("txtPathDescription"),
       QStringLiteral("Description"),
       [](MainWindowSite& site, int id, const QString& guid, const QString& name) {
         site.InsertEarlierRow(QStringLiteral("Pathogen"),
                               {id, guid, QStringLiteral("Pathogen ") + name,
                                QStringLiteral("Fungus"), QStringLiteral("Text of ") + name});
       },
       QStringLiteral("pathogen"), QStringLiteral("Pathogen A"),
       [](const QString& name) {
         return QStringLiteral("Pathogen \r\n'Pathogen %1'\r\nsuccesfully updated").arg(name);
       }},
      {shell::kReferenceTab, QStringLiteral("Link"), QStringLiteral("LinkID"),
       QStringLiteral("txtLinkID"), QStringLiteral("txtLinkDescription"),
       QStringLiteral("Description"),
       [](MainWindowSite& site, int id, const QString& guid, const QString& name) {
         site.InsertEarlierRow(
             QStringLiteral("Link"),
             {id, guid, QStringLiteral("Reference ") + name, QStringLiteral("publication"),
              QStringLiteral(""), QStringLiteral("Text of ") + name});
       },
       QStringLiteral("reference"), QStringLiteral("Reference A"),
       [](const QString& name) {
         return QStringLiteral("Link \r\n'Reference %1'\r\nsuccesfully updated").arg(name);
       }},
      {shell::kImportTab,
       QStringLiteral("CropCountry"),
       QStringLiteral("CropCountryID"),
       QStringLiteral("txtCropCountryID"),
       QStringLiteral("txtShippingRequirement"),
       QStringLiteral("ShippingRequirement"),
       [](MainWindowSite& site, int id, const QString& guid, const QString& name) {
         PutCropRow(site, id, QStringLiteral("CROP-") + guid, QStringLiteral("Crop ") + name, {});
         site.InsertEarlierRow(
             QStringLiteral("CropCountry"),
             {id, guid, id, QStringLiteral("Kenya"), QStringLiteral("Yes"), QString(),
              QStringLiteral("Text of ") + name, QString(), QStringLiteral("No")});
       },
       QStringLiteral("import requirement"),
       QStringLiteral("Crop A in Kenya"),
       [](const QString& name) {
         return QStringLiteral(
                    "The Import requirements record for Crop 'Crop %1' and Country 'Kenya' "
                    "succesfully updated!")
             .arg(name);
       },
       {QStringLiteral("Flag could not be unzipped : ke.gif")}},
      {shell::kCountryTab,
       QStringLiteral("Country"),
       QString(),
       QString(),
       QStringLiteral("cmbRegion"),
       QStringLiteral("Region"),
       [](MainWindowSite& site, int, const QString& guid, const QString& name) {
         site.InsertEarlierRow(QStringLiteral("Country"),
                               {guid, QStringLiteral("Land ") + name, QStringLiteral("L") + name,
                                QStringLiteral("LN") + name, QStringLiteral("Text of ") + name});
       },
       QStringLiteral("country"),
       QStringLiteral("Land A"),
       [](const QString& name) {
         return QStringLiteral("Country 'Land %1' succesfully updated").arg(name);
       },
       {QStringLiteral("Flag could not be unzipped : la.gif")}},
  };
  return cases;
}

const TabCase& CaseOf(int tab_index) {
  for (const TabCase& tab : Cases()) {
    if (tab.tab_index == tab_index) return tab;
  }
  return Cases().front();
}

}  // namespace

class TabsAfterImport : public QObject {
  Q_OBJECT

 private:
  // Shows the record "A" on its tab, as a person would by its key.
  static void ShowA(MainWindowSite& site, const TabCase& tab) {
    site.Refill();
    site.window().ShowTab(tab.tab_index);
    site.window()
        .OperationsOf(tab.tab_index)
        ->KeyBox()
        ->setText(tab.id_column.isEmpty() ? QStringLiteral("Land A") : QStringLiteral("1"));
    site.window().OperationsOf(tab.tab_index)->Show();
    QCOMPARE(site.prompter().TakeTexts(), tab.on_show);
  }

  static QString KeyText(MainWindowSite& site, const TabCase& tab) {
    return site.window().OperationsOf(tab.tab_index)->KeyBox()->text();
  }

  static void Type(MainWindowSite& site, const TabCase& tab, const QString& text) {
    QWidget* box = site.window().findChild<QWidget*>(tab.text_box);
    if (auto* line = qobject_cast<QLineEdit*>(box)) line->setText(text);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) plain->setPlainText(text);
    if (auto* combo = qobject_cast<QComboBox*>(box)) combo->setEditText(text);
  }

  static QString Typed(MainWindowSite& site, const TabCase& tab) {
    QWidget* box = site.window().findChild<QWidget*>(tab.text_box);
    if (auto* line = qobject_cast<QLineEdit*>(box)) return line->text();
    if (auto* combo = qobject_cast<QComboBox*>(box)) return combo->currentText();
    return qobject_cast<QPlainTextEdit*>(box)->toPlainText();
  }

  // Each row's key and text, ordered by GUID.
  static QStringList Stored(MainWindowSite& site, const TabCase& tab) {
    const store::Table& table = *store::FindTable(tab.table);
    return site.Rows(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %1 IN (?, ?) ORDER BY %1")
                         .arg(table.guid_column, table.key_column, tab.text_column, table.name),
                     {kGuidA, kGuidB});
  }

  // What an import that renumbers does: A moves to ID 2, another site's B takes ID 1.
  static void RenumberAsImport(MainWindowSite& site, const TabCase& tab) {
    site.Run(QStringLiteral("UPDATE %1 SET %2 = 2 WHERE %2 = 1").arg(tab.table, tab.id_column));
    if (tab.table == u"CropCountry") {
      site.Run(QStringLiteral("UPDATE Crop SET CropID = 2 WHERE CropID = 1"));
      site.Run(QStringLiteral("UPDATE CropCountry SET CropID = 2 WHERE CropID = 1"));
    }
    tab.put(site, 1, kGuidB, QStringLiteral("B"));
    site.session().announcer().Announce(core::EverythingChanged());
  }

  // What another user of the store does while the tab shows A: Bo changes its text.
  static void ChangeByBo(MainWindowSite& site, const TabCase& tab) {
    const store::Table& table = *store::FindTable(tab.table);
    site.Run(QStringLiteral("UPDATE %1 SET %2 = ?, ChangedByUser = 'Bo', ChangedByDate = 20100211, "
                            "ChangedByTime = 104200 WHERE %3 = ?")
                 .arg(table.name, tab.text_column, table.guid_column),
             {QStringLiteral("Bo's text"), kGuidA});
  }

  static void AddTabs() {
    QTest::addColumn<int>("tab");
    for (const TabCase& tab : Cases()) QTest::newRow(qPrintable(tab.table)) << tab.tab_index;
  }

 private slots:
  // An import gives A's ID to another site's B and changes A: the tab shows A again under
  // its new ID, and its Update saves A, not B.
  void updateFollowsRenumberedRecord_data() {
    QTest::addColumn<int>("tab");
    for (const TabCase& tab : Cases()) {
      if (!tab.id_column.isEmpty()) QTest::newRow(qPrintable(tab.table)) << tab.tab_index;
    }
  }
  void updateFollowsRenumberedRecord() {
    QFETCH(int, tab);
    const TabCase& c = CaseOf(tab);
    MainWindowSite site;
    c.put(site, 1, kGuidA, QStringLiteral("A"));
    ShowA(site, c);

    ChangeByBo(site, c);
    RenumberAsImport(site, c);
    QCOMPARE(KeyText(site, c), QStringLiteral("2"));
    QCOMPARE(Typed(site, c), QStringLiteral("Bo's text"));
    QCOMPARE(site.prompter().TakeTexts(), c.on_show);

    Type(site, c, QStringLiteral("New text"));
    site.window().Update(tab);
    QCOMPARE(site.prompter().TakeTexts(), QStringList{c.updated(QStringLiteral("A"))});
    QCOMPARE(Stored(site, c), (QStringList{QStringLiteral("GUID-A|2|New text"),
                                           QStringLiteral("GUID-B|1|Text of B")}));
  }

  // Typed changes survive an import: the tab follows its record to the new ID and keeps
  // what was typed; Update then saves it on that record.
  void typedTextSurvivesRenumber_data() { updateFollowsRenumberedRecord_data(); }
  void typedTextSurvivesRenumber() {
    QFETCH(int, tab);
    const TabCase& c = CaseOf(tab);
    MainWindowSite site;
    c.put(site, 1, kGuidA, QStringLiteral("A"));
    ShowA(site, c);
    Type(site, c, QStringLiteral("Typed"));

    RenumberAsImport(site, c);
    QCOMPARE(KeyText(site, c), QStringLiteral("2"));
    QCOMPARE(Typed(site, c), QStringLiteral("Typed"));
    QCOMPARE(site.window().StatusNote(), QString());

    site.window().Update(tab);
    QCOMPARE(site.prompter().TakeTexts(), QStringList{c.updated(QStringLiteral("A"))});
    QCOMPARE(Stored(site, c),
             (QStringList{QStringLiteral("GUID-A|2|Typed"), QStringLiteral("GUID-B|1|Text of B")}));
  }

  // An import deletes the record shown: the tab is emptied and the status bar says why.
  void deletedRecordClearsTab_data() { AddTabs(); }
  void deletedRecordClearsTab() {
    QFETCH(int, tab);
    const TabCase& c = CaseOf(tab);
    MainWindowSite site;
    c.put(site, 1, kGuidA, QStringLiteral("A"));
    ShowA(site, c);

    const store::Table& table = *store::FindTable(c.table);
    site.Run(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table.name, table.guid_column),
             {kGuidA});
    site.session().announcer().Announce(core::EverythingChanged());
    QCOMPARE(KeyText(site, c), QString());
    QCOMPARE(Typed(site, c), QString());
    const QString note =
        QStringLiteral("The %1 %2 shown here was deleted by an import").arg(c.noun, c.name_a);
    QCOMPARE(site.window().StatusNote(), note);
    QCOMPARE(site.window().statusBar()->findChild<QLabel*>(QStringLiteral("lblStatusNote"))->text(),
             note);
    QCOMPARE(site.prompter().TakeTexts(), QStringList());
  }

  // Deleted under typed changes: what was typed stays, and Update refuses and writes nothing.
  void deletedUnderTypedText_data() { AddTabs(); }
  void deletedUnderTypedText() {
    QFETCH(int, tab);
    const TabCase& c = CaseOf(tab);
    MainWindowSite site;
    c.put(site, 1, kGuidA, QStringLiteral("A"));
    ShowA(site, c);
    Type(site, c, QStringLiteral("Typed"));

    const store::Table& table = *store::FindTable(c.table);
    site.Run(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table.name, table.guid_column),
             {kGuidA});
    if (!c.id_column.isEmpty()) c.put(site, 1, kGuidB, QStringLiteral("B"));
    site.session().announcer().Announce(core::EverythingChanged());
    QCOMPARE(Typed(site, c), QStringLiteral("Typed"));
    QCOMPARE(site.window().StatusNote(),
             QStringLiteral("The %1 %2 shown here was deleted by an import (what was typed is "
                            "still on the tab)")
                 .arg(c.noun, c.name_a));

    const QString refusal = QStringLiteral(
        "The %1 '%2' shown here no longer exists: it was deleted or merged into "
        "another since it was shown, so it can't be %3. Nothing was changed.");
    const qint64 changes = site.Count(QStringLiteral("Change"));
    site.window().Update(tab);
    site.window().Delete(tab);
    // Where another record now holds the key, the write refuses; where nothing does (a
    // country's name), it finds no record and says so as for any name typed.
    QCOMPARE(site.prompter().TakeTexts(),
             c.id_column.isEmpty()
                 ? (QStringList{QStringLiteral("The Country record no longer exists"),
                                QStringLiteral("Could not update this country information"),
                                QStringLiteral("The country 'Land A' doesn't exist, you can't "
                                               "delete it")})
                 : (QStringList{refusal.arg(c.noun, c.name_a, QStringLiteral("updated")),
                                refusal.arg(c.noun, c.name_a, QStringLiteral("deleted"))}));
    QCOMPARE(Stored(site, c), c.id_column.isEmpty()
                                  ? QStringList()
                                  : QStringList{QStringLiteral("GUID-B|1|Text of B")});
    QCOMPARE(site.Count(QStringLiteral("Change")), changes);
  }

  // Another user changed the record since it was shown: Update asks, and each answer does
  // what it says.
  void changedSinceShown_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("stored");  // A's text afterwards
    QTest::addColumn<QString>("shown");   // the tab's text afterwards
    using Choice = store::Prompter::ChangedChoice;
    for (const TabCase& tab : Cases()) {
      QTest::addRow("%s reload", qPrintable(tab.table))
          << tab.tab_index << static_cast<int>(Choice::kReload) << "Bo's text"
          << "Bo's text";
      QTest::addRow("%s overwrite", qPrintable(tab.table))
          << tab.tab_index << static_cast<int>(Choice::kOverwrite) << "Typed"
          << "Typed";
      QTest::addRow("%s cancel", qPrintable(tab.table))
          << tab.tab_index << static_cast<int>(Choice::kCancel) << "Bo's text"
          << "Typed";
    }
  }
  void changedSinceShown() {
    QFETCH(int, tab);
    QFETCH(int, choice);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    const TabCase& c = CaseOf(tab);
    MainWindowSite site;
    c.put(site, 1, kGuidA, QStringLiteral("A"));
    ShowA(site, c);
    Type(site, c, QStringLiteral("Typed"));
    ChangeByBo(site, c);

    const auto answer = static_cast<store::Prompter::ChangedChoice>(choice);
    site.prompter().ChooseChanged({answer});
    site.window().Update(tab);
    QStringList texts = {QStringLiteral(
        "? This record was changed by Bo at 2010-02-11 10:42 since it was shown.\r\nReload shows "
        "the record as it is stored now and lets go of what is typed here; Overwrite saves what "
        "is typed here over it; Cancel changes nothing.")};
    if (answer == store::Prompter::ChangedChoice::kOverwrite) {
      texts << c.updated(QStringLiteral("A"));
      // The country tab shows its record again after every update.
      if (c.table == u"Country") texts << c.on_show;
    }
    if (answer == store::Prompter::ChangedChoice::kReload) texts << c.on_show;
    QCOMPARE(site.prompter().TakeTexts().join(u'|'), texts.join(u'|'));
    QCOMPARE(Typed(site, c), shown);
    const QString key = c.id_column.isEmpty() ? QStringLiteral("Land A") : QStringLiteral("1");
    QCOMPARE(Stored(site, c), QStringList{QStringLiteral("GUID-A|%1|%2").arg(key, stored)});
  }

  // Delete asks the same way; Cancel keeps the record, Overwrite deletes it.
  void deleteOfChangedRecord_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("rows");
    QTest::newRow("cancel") << static_cast<int>(store::Prompter::ChangedChoice::kCancel) << 1;
    QTest::newRow("overwrite") << static_cast<int>(store::Prompter::ChangedChoice::kOverwrite) << 0;
  }
  void deleteOfChangedRecord() {
    QFETCH(int, choice);
    QFETCH(int, rows);
    const TabCase& c = CaseOf(shell::kCropTab);
    MainWindowSite site;
    c.put(site, 1, kGuidA, QStringLiteral("A"));
    ShowA(site, c);
    ChangeByBo(site, c);
    // A change of the same day is told by its time alone.
    site.clock().Set({QDate(2010, 2, 11), QTime(11, 0)});

    site.prompter().ChooseChanged({static_cast<store::Prompter::ChangedChoice>(choice)});
    site.window().Delete(shell::kCropTab);
    QStringList texts = {QStringLiteral(
        "? This record was changed by Bo at 10:42 since it was shown.\r\nReload shows "
        "the record as it is stored now and lets go of what is typed here; Overwrite deletes it "
        "all the same; Cancel changes nothing.")};
    if (rows == 0) texts << QStringLiteral("Crop 'Crop A' successfully deleted!");
    QCOMPARE(site.prompter().TakeTexts(), texts);
    QCOMPARE(site.Count(QStringLiteral("Crop")), rows);
  }

  // The lists of a tab opened before the import hold what the import brought.
  void listsFollowImport() {
    const TabCase& c = CaseOf(shell::kCropTab);
    MainWindowSite site;
    c.put(site, 1, kGuidA, QStringLiteral("A"));
    ShowA(site, c);
    QCOMPARE(MainWindowSite::Items(site.crop_form().cmbCropName),
             QStringList{QStringLiteral("Crop A")});
    RenumberAsImport(site, c);
    QCOMPARE(MainWindowSite::Items(site.crop_form().cmbCropName),
             (QStringList{QStringLiteral("Crop A"), QStringLiteral("Crop B")}));
  }
};

}  // namespace tolvane::test

QTEST_MAIN(tolvane::test::TabsAfterImport)
#include "tst_tabs_after_import.moc"
