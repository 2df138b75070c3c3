#pragma once

#include <QString>
#include <QVariantList>

namespace tolvane::test {

// Every column of a Crop row in the schema's order: ID `id`, a GUID made from it, `name`,
// added by Bob on 2009-01-01, never changed.
inline QVariantList CropRow(qint32 id, const QString& name) {
  return {id,
          QStringLiteral("0000000A-0000-0000-00000000000000%1").arg(id, 2, 10, QChar(u'0')),
          name,
          QStringLiteral("FAO"),
          QString(),
          QStringLiteral("A cereal"),
          QString(),
          QString(),
          QStringLiteral("Bob"),
          20090101,
          120000,
          QString(),
          0,
          0};
}

}  // namespace tolvane::test
