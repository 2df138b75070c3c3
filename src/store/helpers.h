#pragma once

#include <QString>
#include <QUuid>

namespace tolvane::store {

// Doubles every apostrophe of `text` and wraps it in `quote`. Statements bind their values;
// this is for texts that show a value as it would stand in SQL (deletion lists, logs).
QString QuoteSql(const QString& text, QChar quote = u'\'');

// Replaces every exact match of `find` by `replacement`, scanning left to right; a
// replacement is never scanned again.
QString ReplaceText(const QString& text, const QString& find, const QString& replacement);

// A record GUID: 35 upper-case hex digits grouped 8-4-4-16, from a random 128-bit GUID.
QString NewRecordGuid();
// The record GUID text of a given GUID.
QString RecordGuid(const QUuid& uuid);

// `text`, or empty text when it is null: a null QString is bound as NULL, and the columns a
// screen writes hold empty text when the box holds nothing.
inline QString EmptyIfNull(const QString& text) {
  return text.isNull() ? QStringLiteral("") : text;
}

// `text` without the blanks at its ends: what travels between sites is trimmed of spaces
// only, so that a text ending in a line break or a tab arrives as it was written. Empty text
// for a null one.
QString TrimBlanks(const QString& text);

// "user, yyyy-mm-dd hh:mm:ss", or empty text when the user is blank.
QString MakeStampText(const QString& user, qint32 date_stamp, qint32 time_stamp);

// True when at least one file matches `path`; its last component may hold * and ?.
bool FileExists(const QString& path);

// Copies one file; with `fail_if_exists` an existing target makes it fail. The target is
// replaced in one step when the copy is complete, so a failure leaves the old one whole.
bool CopyDataFile(const QString& source, const QString& target, bool fail_if_exists);

}  // namespace tolvane::store
