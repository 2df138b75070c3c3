#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <memory>

#include "core/driver_log.h"
#include "core/session.h"
#include "editing/editing_tabs.h"
#include "editing/import_requirement_tab.h"
#include "exchange/windows/exchange_commands.h"
#include "reports/windows/evidence_window.h"
#include "reports/windows/report_commands.h"
#include "shell/frm_main.h"
#include "shell/frm_user.h"
#include "shell/qt_prompter.h"
#include "users/frm_new_user.h"

namespace {

// Qt aborts with a long story when there is no display; one clear line serves better.
bool HasDisplay() {
  return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
         !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char* argv[]) {
  if (!HasDisplay()) {
    std::fputs(
        "tolvane: no display found; start it on a desktop, or headless with: "
        "xvfb-run -a scripts/run\n",
        stderr);
    return 1;
  }
#ifdef TOLVANE_HAVE_WEBENGINE
  // The web page window shares its drawing context with the rest of the program.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#endif
  QApplication app(argc, argv);
  tolvane::core::SendDriverWarningsToLog();
  QApplication::setApplicationName(QStringLiteral("Tolvane"));
  QApplication::setApplicationVersion(QStringLiteral(TOLVANE_VERSION));
  // Ties the windows to the installed menu entry, whose icon the desktop then shows.
  QGuiApplication::setDesktopFileName(QStringLiteral("tolvane"));
  // The program ends by its own exit paths, which write the settings first; a help window
  // left open must not keep it running, nor may closing the sign-in window end it early.
  QApplication::setQuitOnLastWindowClosed(false);

  tolvane::shell::QtPrompter prompter;
  tolvane::store::Clock clock;
  tolvane::core::Session session(prompter, clock);

  using tolvane::shell::FrmMain;
  using tolvane::shell::FrmUser;
  using tolvane::users::FrmNewUser;
  auto sign_in = std::make_unique<FrmUser>(session);
  std::unique_ptr<FrmMain> main_window;
  QPointer<FrmNewUser> manage_users;

  QObject::connect(sign_in.get(), &FrmUser::AddUserRequested,
                   [&] { manage_users = FrmNewUser::ShowFor(session, *sign_in, manage_users); });
  QObject::connect(sign_in.get(), &FrmUser::Ended, &app, &QApplication::quit);
  // Closing the sign-in window by its close box ends the program without writing ZEB.INI.
  QObject::connect(sign_in.get(), &FrmUser::rejected, &app, [&] {
    if (!main_window) QApplication::quit();
  });
  QObject::connect(sign_in.get(), &FrmUser::SignedIn, [&] {
    if (manage_users) manage_users->close();
    main_window = std::make_unique<FrmMain>(session);
    tolvane::editing::InstallEditingTabs(*main_window);
    tolvane::exchange::InstallExchangeCommands(*main_window);
    tolvane::reports::InstallReportCommands(*main_window);
    // The Import Req tab's Evidence Sheet button opens the report library's sheet.
    if (auto* import_tab = dynamic_cast<tolvane::editing::ImportRequirementTab*>(
            main_window->OperationsOf(tolvane::shell::kImportTab))) {
      QObject::connect(import_tab, &tolvane::editing::ImportRequirementTab::EvidenceSheetRequested,
                       main_window.get(), [&](const QString& crop, const QString& country) {
                         tolvane::reports::ShowEvidenceSheet(session, crop, country,
                                                             main_window.get());
                       });
    }
    QObject::connect(main_window.get(), &FrmMain::Ended, &app, &QApplication::quit);
    sign_in->hide();
    main_window->Load();
    main_window->show();
  });

  sign_in->show();
  sign_in->Load();
  return QApplication::exec();
}
