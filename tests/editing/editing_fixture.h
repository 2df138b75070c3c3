#pragma once

#include <QAbstractButton>
#include <QTest>

#include "editing/editing_tabs.h"
#include "shell/frm_main.h"
#include "support/test_site.h"
#include "ui_frmMain.h"

namespace tolvane::test {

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
  Ui::frmMain& ui() { return window_.ui(); }

  // Clicks a button (or tool button) of the window by its object name.
  void Click(const QString& name) {
    auto* button = window_.findChild<QAbstractButton*>(name);
    if (!button) {
      QTest::qFail(qPrintable(QStringLiteral("no button ") + name), __FILE__, __LINE__);
      return;
    }
    button->click();
  }

 private:
  shell::FrmMain window_;
};

}  // namespace tolvane::test
