/*
 * Small text and file helpers for the store: SQL-style quoting and text replacement, record GUID
 * text, audit stamp text, file tests that accept wildcards, and a file copy that replaces its
 * target in one step. QuoteSql builds on ReplaceText, NewRecordGuid on RecordGuid, and TrimBlanks
 * falls back to EmptyIfNull from the header.
 */
#include "store/helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

namespace tolvane::store {

QString QuoteSql(const QString& text, QChar quote) {
  // Only apostrophes are doubled, whatever `quote` is: it's becomes 'it''s'.
  return quote + ReplaceText(text, QStringLiteral("'"), QStringLiteral("''")) + quote;
}

QString ReplaceText(const QString& text, const QString& find, const QString& replacement) {
  // An empty `find` would match at every position without advancing, and a replacement equal to
  // `find` changes nothing, so in both cases the text comes back as it is.
  if (find.isEmpty() || replacement == find || text.isEmpty()) return text;
  QString result;
  result.reserve(text.size());
  qsizetype from = 0;
  for (qsizetype at = text.indexOf(find, from); at >= 0; at = text.indexOf(find, from)) {
    result += QStringView(text).mid(from, at - from);
    result += replacement;
    // The search resumes after the match, so replacing a with aa in aaa gives aaaaaa instead of
    // looping.
    from = at + find.size();
  }
  result += QStringView(text).mid(from);
  return result;
}

QString NewRecordGuid() {
  const QUuid uuid = QUuid::createUuid();
  return uuid.isNull() ? QString() : RecordGuid(uuid);
}

QString RecordGuid(const QUuid& uuid) {
  QString text = QStringLiteral("%1-%2-%3-")
                     .arg(uuid.data1, 8, 16, QChar(u'0'))
                     .arg(uuid.data2, 4, 16, QChar(u'0'))
                     .arg(uuid.data3, 4, 16, QChar(u'0'));
  // The last eight bytes go out as sixteen hex digits with no dash, which gives the 8-4-4-16
  // grouping and 35 characters in all.
  for (uchar byte : uuid.data4) text += QStringLiteral("%1").arg(byte, 2, 16, QChar(u'0'));
  return text.toUpper();
}

QString MakeStampText(const QString& user, qint32 date_stamp, qint32 time_stamp) {
  if (user.trimmed().isEmpty()) return {};
  QString text = user + QStringLiteral(", ");
  if (date_stamp != 0) {
    const QString date = QString::number(date_stamp);
    // The date's decimal digits are cut into four, two and two, so the date is expected to have
    // eight digits.
    text += date.mid(0, 4) + u'-' + date.mid(4, 2) + u'-' + date.mid(6, 2);
  }
  // Padding to six digits lets an early time split correctly: 93005 becomes 093005 and then
  // 09:30:05.
  const QString time = QString::number(time_stamp).rightJustified(6, u'0');
  text += u' ' + time.mid(0, 2) + u':' + time.mid(2, 2) + u':' + time.mid(4, 2);
  return text.trimmed();
}

bool FileExists(const QString& path) {
  const QFileInfo info(path);
  const QString name = info.fileName();
  // Without wildcards, only a plain file counts, not a folder.
  if (!name.contains(u'*') && !name.contains(u'?')) return info.isFile();
  const QDir folder = info.dir();
  // Hidden and system files count as matches too.
  return !folder.entryList({name}, QDir::Files | QDir::Hidden | QDir::System).isEmpty();
}

bool CopyDataFile(const QString& source, const QString& target, bool fail_if_exists) {
  if (fail_if_exists && QFileInfo::exists(target)) return false;
  if (!QFileInfo(source).isFile()) return false;
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return false;
  // The copy goes to a temporary file beside the target, which is renamed over the target
  // only once it is complete: until then the old file stays whole, whatever fails.
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) return false;
  constexpr qint64 kChunk = 1 << 20;
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(kChunk);
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
      // Once writing is cancelled, the commit below returns false and the target is left
      // untouched.
      out.cancelWriting();
      break;
    }
    if (out.write(chunk) != chunk.size()) {
      out.cancelWriting();
      break;
    }
  }
  return out.commit();
}

QString TrimBlanks(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text[begin] == u' ') ++begin;
  while (end > begin && text[end - 1] == u' ') --end;
  return begin == 0 && end == text.size() ? EmptyIfNull(text) : text.mid(begin, end - begin);
}

}  // namespace tolvane::store
