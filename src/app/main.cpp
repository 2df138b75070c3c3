#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <cstdio>

#include "shell/qt_prompter.h"
#include "shell/session.h"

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
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tolvane"));
  QApplication::setApplicationVersion(QStringLiteral(TOLVANE_VERSION));

  tolvane::shell::QtPrompter prompter;
  tolvane::store::Clock clock;
  tolvane::shell::Session session(prompter, clock);
  session.StartUp();

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Tolvane"));
  window.setCentralWidget(
      new QLabel(QStringLiteral("Main database: %1").arg(session.main().location()), &window));
  window.resize(640, 200);
  window.show();
  const int result = QApplication::exec();
  session.SaveSettings();
  return result;
}
