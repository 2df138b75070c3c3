// The Pathogen tab after a real import from another site: the import renumbers the pathogen
// the tab shows, or deletes it, and the tab follows it by GUID without being touched.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "editing/editing_tabs.h"
#include "editing/pathogen_tab.h"
#include "exchange/two_sites.h"
#include "shell/frm_main.h"
#include "ui_tabPathogen.h"

namespace tolvane::test {
namespace {

constexpr qint32 kStart = 20100210;
const QString kFusarium = QStringLiteral("Fusarium verticillioides");
const QString kBipolaris = QStringLiteral("Bipolaris maydis");
const QString kComment = QStringLiteral("Seen again on the 2010 maize lots");

QStringList Items(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

// Every pathogen of a site by ID: its ID, name, comment and who last changed it.
QStringList Pathogens(Site& site) {
  QStringList rows;
  store::Query query(site.main(),
                     QStringLiteral("SELECT PathogenID, Pathogen, Description, "
                                    "ChangedByUser FROM Pathogen ORDER BY PathogenID"));
  if (!query.Exec()) return {query.Error()};
  while (query.Next()) {
    rows << QStringList{query.Text(u"PathogenID"), query.Text(u"Pathogen"),
                        query.Text(u"Description"), query.Text(u"ChangedByUser")}
                .join(u'|');
  }
  return rows;
}

}  // namespace

class TabsAfterRealImport : public QObject {
  Q_OBJECT

 private slots:
  // Site B's Pathogen tab shows its Fusarium with ID 1. Site A adds Bipolaris, created
  // earlier, so B's import numbers Bipolaris 1 and moves Fusarium to 2; or A deletes the
  // Fusarium both sites held. B types a comment on the tab, before the import or after it,
  // and presses Update.
  void tabFollowsItsPathogen_data() {
    QTest::addColumn<bool>("deleted_at_a");
    QTest::addColumn<bool>("typed_before");  // the comment is typed before the import
    QTest::addColumn<QString>("id_shown");
    QTest::addColumn<QString>("name_shown");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QStringList>("names");  // the tab's list of pathogen names
    QTest::addColumn<QStringList>("on_update");
    QTest::addColumn<QStringList>("stored");  // ID, name, comment, changed by; by ID

    const QStringList renumbered_update = {
        QStringLiteral("Pathogen \r\n'%1'\r\nsuccesfully updated").arg(kFusarium)};
    const QStringList renumbered_stored = {
        QStringLiteral("1|%1|Southern leaf blight|").arg(kBipolaris),
        QStringLiteral("2|%1|%2|Ann").arg(kFusarium, kComment)};
    QTest::newRow("renumbered") << false << false << "2" << kFusarium << QString()
                                << QStringList{kBipolaris, kFusarium} << renumbered_update
                                << renumbered_stored;
    QTest::newRow("renumbered under a typed comment")
        << false << true << "2" << kFusarium << QString() << QStringList{kBipolaris, kFusarium}
        << renumbered_update << renumbered_stored;
    // Bipolaris keeps its ID 2 from A: no record at B holds it.
    QTest::newRow("deleted")
        << true << false << QString() << QString()
        << QStringLiteral("The pathogen %1 shown here was deleted by an import").arg(kFusarium)
        << QStringList{kBipolaris}
        << QStringList{QStringLiteral("Please fill out the Pathogen ID field")}
        << QStringList{QStringLiteral("2|%1|Southern leaf blight|").arg(kBipolaris)};
  }
  void tabFollowsItsPathogen() {
    QFETCH(bool, deleted_at_a);
    QFETCH(bool, typed_before);
    QFETCH(QString, id_shown);
    QFETCH(QString, name_shown);
    QFETCH(QString, note);
    QFETCH(QStringList, names);
    QFETCH(QStringList, on_update);
    QFETCH(QStringList, stored);

    Site b;
    b.site().AddUser(QStringLiteral("Bob"), QStringLiteral("Lab"));
    QString fusarium;
    const auto add_fusarium = [&] {
      fusarium = b.Add(QStringLiteral("Pathogen"),
                       {kFusarium, QStringLiteral("Fungus"), QStringLiteral("Ear rot")});
    };
    // A deletes only what it holds: then both sites start with the Fusarium.
    b.At(kStart, 90000);
    if (deleted_at_a) add_fusarium();
    Site a(QStringLiteral("Bob"));
    CopyMainStore(b, a);
    a.At(kStart + 1, 90000);
    const QString bipolaris =
        a.Add(QStringLiteral("Pathogen"),
              {kBipolaris, QStringLiteral("Fungus"), QStringLiteral("Southern leaf blight")});
    if (deleted_at_a) {
      a.At(kStart + 1, 100000);
      a.Delete(QStringLiteral("Pathogen"), fusarium);
    } else {
      b.At(kStart + 2, 90000);
      add_fusarium();
    }
    QCOMPARE(b.IdOf(QStringLiteral("Pathogen"), fusarium), qint64{1});

    shell::FrmMain window(b.session());
    editing::InstallEditingTabs(window);
    window.Load();
    b.prompter().TakeTexts();
    Ui::tabPathogen& form =
        dynamic_cast<editing::PathogenTab&>(*window.OperationsOf(shell::kPathogenTab)).form();
    window.ShowTab(shell::kPathogenTab);
    form.txtPathogenID->setText(QStringLiteral("1"));
    form.cmdSearchPathogenID->click();
    QCOMPARE(form.cmbPathogenName->currentText(), kFusarium);
    QCOMPARE(b.prompter().TakeTexts(), QStringList());

    if (typed_before) form.txtPathDescription->setPlainText(kComment);
    b.Import(a.Export(kStart));
    QCOMPARE(b.prompter().TakeTexts(), QStringList{QStringLiteral("Import finished!")});
    QCOMPARE(form.txtPathogenID->text(), id_shown);
    QCOMPARE(form.cmbPathogenName->currentText(), name_shown);
    QCOMPARE(window.StatusNote(), note);
    QCOMPARE(Items(form.cmbPathogenName), names);

    if (typed_before) QCOMPARE(form.txtPathDescription->toPlainText(), kComment);
    form.txtPathDescription->setPlainText(kComment);
    window.Update(shell::kPathogenTab);
    QCOMPARE(b.prompter().TakeTexts(), on_update);
    QCOMPARE(Pathogens(b), stored);
    QCOMPARE(b.Value(QStringLiteral("Pathogen"), fusarium, QStringLiteral("Description")),
             deleted_at_a ? QString() : kComment);
    QCOMPARE(b.Value(QStringLiteral("Pathogen"), bipolaris, QStringLiteral("Pathogen")),
             kBipolaris);
  }
};

}  // namespace tolvane::test

QTEST_MAIN(tolvane::test::TabsAfterRealImport)
#include "tst_tabs_after_real_import.moc"
