#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include "shell/qt_prompter.h"

using tolvane::shell::QtPrompter;
using Kind = tolvane::store::Prompter::Kind;

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(QMessageBox::Icon)

namespace {

// Notes each message box as it is shown, then presses its OK button the way a person
// would, once the box's own event loop runs.
class BoxWatcher : public QObject {
 public:
  BoxWatcher() { qApp->installEventFilter(this); }
  ~BoxWatcher() override { qApp->removeEventFilter(this); }

  QList<QMessageBox::Icon> icons;
  QStringList texts;
  QList<bool> busy_pointer;  // whether the busy pointer was up while the box was shown

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (box && event->type() == QEvent::Show) {
      icons << box->icon();
      texts << box->text();
      busy_pointer << (QApplication::overrideCursor() != nullptr);
      QMetaObject::invokeMethod(
          box, [box] { box->button(QMessageBox::Ok)->click(); }, Qt::QueuedConnection);
    }
    return false;
  }
};

}  // namespace

class TstQtPrompter : public QObject {
  Q_OBJECT

 private slots:
  void kindsShowTheirIcon_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::newRow("information") << Kind::kInformation << QMessageBox::Information;
    QTest::newRow("warning") << Kind::kWarning << QMessageBox::Warning;
    QTest::newRow("error") << Kind::kError << QMessageBox::Critical;
    QTest::newRow("question") << Kind::kQuestion << QMessageBox::Question;
  }
  void kindsShowTheirIcon() {
    QFETCH(Kind, kind);
    QFETCH(QMessageBox::Icon, icon);
    BoxWatcher watcher;
    QtPrompter prompter;
    prompter.Notify(kind, QStringLiteral("Please fill out the Crop Name field"));
    QCOMPARE(watcher.icons, QList<QMessageBox::Icon>{icon});
    QCOMPARE(watcher.texts, QStringList{"Please fill out the Crop Name field"});
  }

  // A plain message is news, not a problem; the busy pointer gives way while it is shown.
  void plainMessageIsInformation() {
    BoxWatcher watcher;
    QtPrompter prompter;
    prompter.SetBusy(true);
    prompter.Message(QStringLiteral("The Crop 'Maize' succesfully added!"));
    QCOMPARE(watcher.icons, QList<QMessageBox::Icon>{QMessageBox::Information});
    QCOMPARE(watcher.busy_pointer, QList<bool>{false});
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    prompter.SetBusy(false);
    QVERIFY(!QApplication::overrideCursor());
  }
};

QTEST_MAIN(TstQtPrompter)
#include "tst_qt_prompter.moc"
