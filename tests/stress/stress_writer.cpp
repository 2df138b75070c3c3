// Two or more of these write to one program folder at once, as several people at one site
// would: each adds its own crops, adds users whose names every writer tries, and updates one
// crop that all of them edit. `check` then reads the store and says what went wrong.
//
//   stress_writer write TAG COUNT   (the program folder is $TOLVANE_HOME)
//   stress_writer check WRITERS COUNT
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <cstdio>

#include "core/session.h"
#include "records/crops.h"
#include "records/users.h"
#include "store/audit_trail.h"
#include "store/clock.h"
#include "store/connection.h"
#include "store/prompter.h"
#include "store/schema.h"

namespace {

using namespace tolvane;

// Every message goes to the error output: a writer has nobody to ask.
class ErrorPrompter : public store::Prompter {
 public:
  void Message(const QString& text, const QString&) override {
    std::fprintf(stderr, "%s\n", qPrintable(text));
  }
  bool AskOkCancel(const QString& text, const QString& title) override {
    Message(text, title);
    return false;
  }
  bool AskYesNo(const QString& text, const QString& title) override {
    Message(text, title);
    return false;
  }
  void SetBusy(bool) override {}
};

constexpr qint32 kSharedCrop = 1;
const QString kWriter = QStringLiteral("Ann");

int Write(core::Session& session, const QString& tag, int count) {
  store::Connection& main = session.main();
  store::AuditTrail audit(main, session.clock(), kWriter);
  records::Crops crops(main);
  records::Users users(main);
  int failures = 0;
  const auto fail = [&](const char* what, int i) {
    ++failures;
    std::fprintf(stderr, "%s %d failed: %s\n", what, i, qPrintable(main.ErrorText().trimmed()));
    main.ClearErrors();
  };
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < count; ++i) {
    records::CropFields fields;
    fields.name = QStringLiteral("Crop %1 %2").arg(tag).arg(i);
    if (crops.Add(audit, fields).result != records::CropAddition::Result::kAdded) {
      fail("add crop", i);
    }

    records::UserRecord user{QStringLiteral("Shared user %1").arg(i), {}, QStringLiteral("Kew")};
    const records::UserOutcome added = users.Add(user, kWriter, audit.Now());
    if (added != records::UserOutcome::kDone && added != records::UserOutcome::kNameTaken) {
      fail("add user", i);
    }

    records::CropFields shared;
    shared.name = QStringLiteral("Shared crop");
    shared.description = QStringLiteral("%1 %2").arg(tag).arg(i);
    if (!crops.Update(audit, kSharedCrop, shared).ok) fail("update crop", i);
  }
  QTextStream(stdout) << "writer " << tag << ": " << count << " adds and updates in "
                      << timer.elapsed() << " ms, " << failures << " failures\n";
  return failures == 0 ? 0 : 1;
}

qint64 Count(store::Connection& main, const QString& sql, const QVariantList& values = {}) {
  return main.Scalar(sql, values).toLongLong();
}

int Check(core::Session& session, int writers, int count) {
  store::Connection& main = session.main();
  const qint64 duplicate_ids =
      Count(main, QStringLiteral("SELECT COUNT(*) FROM (SELECT CropID FROM Crop GROUP BY CropID "
                                 "HAVING COUNT(*) > 1) AS d"));
  const qint64 duplicate_names =
      Count(main, QStringLiteral("SELECT COUNT(*) FROM (SELECT lower(\"User\") AS Name FROM "
                                 "\"User\" GROUP BY lower(\"User\") HAVING COUNT(*) > 1) AS d"));
  const qint64 crops = Count(main, QStringLiteral("SELECT COUNT(*) FROM Crop WHERE CropID <> 1"));
  const qint64 users = Count(main,
                             QStringLiteral("SELECT COUNT(*) FROM \"User\" WHERE ") +
                                 store::LikeText(QStringLiteral("User"), main.dialect()),
                             {store::LikeEscape(QStringLiteral("Shared user ")) + u'%'});
  const qint64 changes =
      Count(main, QStringLiteral("SELECT COUNT(*) FROM Change WHERE Table_ = 'Crop' AND "
                                 "Field = 'Description' AND ChangeOfID = 1"));
  // The last change record of the shared crop must hold what the crop holds now.
  const QString last_change =
      main.Scalar(QStringLiteral(
                      "SELECT To_ FROM Change WHERE Table_ = 'Crop' AND Field = 'Description' "
                      "AND ChangeOfID = 1 ORDER BY ChangeID DESC LIMIT 1"))
          .toString();
  const QString description =
      main.Scalar(QStringLiteral("SELECT Description FROM Crop WHERE CropID = 1")).toString();
  const qint64 expected = qint64(writers) * count;
  const qint64 lost = (expected - crops) + (expected - changes) + (count - users) +
                      (last_change == description ? 0 : 1);
  QTextStream(stdout) << "duplicate IDs: " << duplicate_ids
                      << "\nduplicate names: " << duplicate_names << "\nlost writes: " << lost
                      << '\n';
  return duplicate_ids == 0 && duplicate_names == 0 && lost == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() != 4 || (arguments[1] != u"write" && arguments[1] != u"check")) {
    std::fputs("usage: stress_writer write TAG COUNT | check WRITERS COUNT\n", stderr);
    return 2;
  }
  ErrorPrompter prompter;
  store::Clock clock;
  core::Session session(prompter, clock);
  if (!session.StartUp()) return 1;
  const int count = arguments[3].toInt();
  return arguments[1] == u"write" ? Write(session, arguments[2], count)
                                  : Check(session, arguments[2].toInt(), count);
}
