/*
 * Turns an ImportReport into the plain text shown after an import, and formats the values and
 * record names that go into its lines. Text lists the tables in SummaryLines order, then the field
 * changes, any merged twins and the items not applied, each indented by two spaces.
 */
#include "exchange/import_report.h"

#include "exchange/import_tables.h"

namespace tolvane::exchange {

QString ShownValue(const QString& value) {
  constexpr int kLongest = 200;
  QString shown = value;
  // "\r\n" is replaced before lone "\n", so a Windows line end becomes a single " / " and not one
  // per character.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral(" / "))
      .replace(u'\n', QStringLiteral(" / "));
  // The cut comes after the newline replacement, so the " / " separators count toward the 200; a
  // 250-character value keeps 200 plus an ellipsis.
  if (shown.size() > kLongest) shown = shown.left(kLongest) + QStringLiteral("…");
  return u'\'' + shown + u'\'';
}

QString RecordName(const QString& table, const QString& label, const QString& guid) {
  // With table "Crop" and label "Wheat" this gives "Crop 'Wheat' (guid)"; with an empty label it
  // gives just "Crop guid".
  return label.isEmpty() ? QStringLiteral("%1 %2").arg(table, guid)
                         : QStringLiteral("%1 %2 (%3)").arg(table, ShownValue(label), guid);
}

QString ImportReport::Text(const QString& heading) const {
  QStringList lines = {heading, QString(), QStringLiteral("Applied:")};
  QStringList tables;
  for (const SummaryLine& line : SummaryLines()) tables << line.table;
  for (const QString& table : tables) {
    const auto it = counts.find(table);
    // A table with no counts still gets a line of zeros. A table that is counted but missing from
    // SummaryLines is never printed.
    const Counts c = it == counts.end() ? Counts{} : it->second;
    lines << QStringLiteral("  %1: %2 new, %3 fields updated, %4 deleted")
                 .arg(table)
                 .arg(c.added)
                 .arg(c.fields)
                 .arg(c.deleted);
  }
  lines << QStringLiteral("  Change records added to the audit trail: %1").arg(change_records);
  lines << QString() << QStringLiteral("Fields updated:");
  if (field_changes.isEmpty()) lines << QStringLiteral("  none");
  for (const QString& change : field_changes) lines << QStringLiteral("  ") + change;
  // Unlike the other two lists, an empty twin list leaves out its whole section rather than
  // printing "none".
  if (!twins.isEmpty()) {
    lines << QString() << QStringLiteral("Twins merged (the record with the smaller GUID stays):");
    for (const QString& twin : twins) lines << QStringLiteral("  ") + twin;
  }
  lines << QString() << QStringLiteral("Not applied:");
  if (not_applied.isEmpty()) lines << QStringLiteral("  none");
  for (const QString& item : not_applied) lines << QStringLiteral("  ") + item;
  return lines.join(u'\n') + u'\n';
}

}  // namespace tolvane::exchange
