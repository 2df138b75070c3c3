/*
 * Gives change records without a ChangeGUID a GUID, first in the main store and then in the
 * exchange store. A record is identified by six columns held in MatchKey, and ReadKey,
 * MatchCondition and MatchValues keep those columns in one order so the placeholders line up. Each
 * pass reads all its keys first and only then runs its updates. The exchange pass copies the GUID
 * of the main record that has the same key. Both passes share one notice flag and one failure path
 * that reports both stores' errors.
 */
#include "exchange/change_guid_repair.h"

#include <vector>

#include "store/error_reports.h"
#include "store/helpers.h"
#include "store/schema.h"

namespace tolvane::exchange {
namespace {

// The six columns two change records must agree in to be the same change.
struct MatchKey {
  QString table;
  QString field;
  QString user;
  qint64 date = 0;
  qint64 time = 0;
  QString of_guid;
};

MatchKey ReadKey(const store::Query& row) {
  return {row.Text(u"Table_"),       row.Text(u"Field"),        row.Text(u"ChangeUser"),
          row.Number(u"ChangeDate"), row.Number(u"ChangeTime"), row.Text(u"ChangeOfGUID")};
}

// Six placeholders in the order MatchValues gives; the text columns are compared through
// EqualsText, which is made to suit the connection's dialect.
QString MatchCondition(store::Dialect dialect) {
  return store::EqualsText(QStringLiteral("Table_"), dialect) + QStringLiteral(" AND ") +
         store::EqualsText(QStringLiteral("Field"), dialect) + QStringLiteral(" AND ") +
         store::EqualsText(QStringLiteral("ChangeUser"), dialect) +
         QStringLiteral(" AND ChangeDate = ? AND ChangeTime = ? AND ") +
         store::EqualsText(QStringLiteral("ChangeOfGUID"), dialect);
}

QVariantList MatchValues(const MatchKey& key) {
  return {key.table, key.field, key.user, key.date, key.time, key.of_guid};
}

bool SetGuid(store::Connection& connection, const QString& guid, const MatchKey& key) {
  // The GUID is the first placeholder, before the six key values, and every row with that key
  // receives it.
  return connection.Run(QStringLiteral("UPDATE Change SET ChangeGUID = ? WHERE ") +
                            MatchCondition(connection.dialect()),
                        QVariantList{guid} + MatchValues(key));
}

// Shows the notice once: the flag is cleared by the first showing.
void Notify(store::Prompter& prompter, bool& notice) {
  if (!notice) return;
  // Busy is turned off while the message is shown and turned on again for the repair that follows.
  prompter.SetBusy(false);
  prompter.Message(
      QStringLiteral("The program needs to fix the GUID values of the Change table - please wait"));
  prompter.SetBusy(true);
  notice = false;
}

bool RepairExchangeChangeGuids(store::Connection& main, store::Connection& exchange,
                               store::Prompter& prompter, bool& notice) {
  const auto fail = [&] {
    store::ReportBothErrors(prompter, main, exchange);
    prompter.SetBusy(false);
    prompter.Notify(
        store::Prompter::Kind::kError,
        QStringLiteral("Error in Fixing the Change GUID field in the ZEB_Import database"));
    return false;
  };
  // Every row without GUID is read first, so the updates cannot disturb the reading.
  std::vector<MatchKey> keys;
  {
    store::Query rows(exchange, QStringLiteral("SELECT * FROM Change"));
    if (!rows.Exec()) return fail();
    while (rows.Next()) {
      // Only rows with an empty GUID are kept; the whole table is read so nothing is missed in a
      // store of any order.
      if (rows.Text(u"ChangeGUID").isEmpty()) keys.push_back(ReadKey(rows));
    }
    // Errors raised while stepping through rows count as a failure, even when Exec succeeded.
    if (!exchange.Errors().empty()) return fail();
  }
  const QString find =
      QStringLiteral("SELECT ChangeGUID FROM Change WHERE ") + MatchCondition(main.dialect());
  for (const MatchKey& key : keys) {
    Notify(prompter, notice);
    const store::FirstText guid = store::ReadFirstText(main, find, MatchValues(key), u"ChangeGUID");
    if (!guid.ok) return fail();
    // An exchange row with no matching main record keeps its empty GUID; only a failed read stops
    // the repair.
    if (guid.found && !SetGuid(exchange, guid.value, key)) return fail();
  }
  prompter.SetBusy(false);
  return true;
}

}  // namespace

bool RepairChangeGuids(store::Connection& main, store::Connection& exchange,
                       store::Prompter& prompter) {
  // Shared with the exchange pass, so the notice appears at most once across both stores.
  bool notice = true;
  const auto fail = [&] {
    store::ReportBothErrors(prompter, main, exchange);
    prompter.SetBusy(false);
    prompter.Notify(store::Prompter::Kind::kError,
                    QStringLiteral("Error in Fixing the Change GUID field"));
    return false;
  };
  // The leading run of rows without GUID, as the store returns them: the main store counts
  // as repaired from its first change record with a GUID on.
  std::vector<MatchKey> keys;
  {
    // The whole table is selected, but the loop below stops at the first row that already has a
    // GUID.
    store::Query rows(main, QStringLiteral("SELECT * FROM Change"));
    if (!rows.Exec()) return fail();
    while (rows.Next() && rows.Text(u"ChangeGUID").isEmpty()) keys.push_back(ReadKey(rows));
    if (!main.Errors().empty()) return fail();
  }
  for (const MatchKey& key : keys) {
    Notify(prompter, notice);
    const QString guid = store::NewRecordGuid();
    // An empty GUID becomes the main store's own error, so fail() has something to report.
    if (guid.isEmpty()) {
      main.AddError(store::StoreError::Own(QStringLiteral("No GUID could be made")));
      return fail();
    }
    if (!SetGuid(main, guid, key)) return fail();
  }
  // The exchange pass runs only after every main row has been given its GUID, since it copies
  // those GUIDs.
  return RepairExchangeChangeGuids(main, exchange, prompter, notice);
}

}  // namespace tolvane::exchange
