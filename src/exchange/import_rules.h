#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

#include "exchange/merge_list.h"

// The rules by which every site decides alike what an import makes of a record, whatever
// the order in which change sets arrive: plain functions over plain data, no store.
namespace tolvane::exchange {

// How the store compares names: the same text for two names it holds for one.
using NameFold = std::function<QString(const QString&)>;

// When and by whom a record was made: what both sites of a twin know of it alike.
struct Creation {
  CreationKey key;
  QString user;
};

// One record of a kind whose names (or pairs) are kept unique.
struct Candidate {
  QString guid;
  QString key;  // its name, or its pair, as the store compares them (folded)
  // When and by whom it came to hold its key: made, or the latest change of its key.
  Creation since;
  // Whether the import brings it or changes its key: twins that were both here before, from
  // a store older than the rule, are left as they were.
  bool in_play = true;
};

// The later of two moments.
inline const Creation& Later(const Creation& a, const Creation& b) {
  return std::tie(a.key, a.user) < std::tie(b.key, b.user) ? b : a;
}

// Two records that turned out to be one: `retired` gives way to `survivor`.
struct TwinMerge {
  QString retired;
  QString survivor;
  // The stamp of the merge, the same at every site: when the two came to hold one key.
  Creation stamp;
  // Countries and users: the retired one's name here before the import, and the name the
  // survivor has once the import is done.
  QString retired_name;
  QString survivor_name;
};

// Whether `a` survives `b` as twins: the smaller GUID does, letter case aside.
bool Survives(const QString& a, const QString& b);

// The twins among `records`: those of one key give way to the one with the smallest GUID,
// where at least one of them is in play. In the order of the keys, then of the GUIDs.
std::vector<TwinMerge> FindTwins(const std::vector<Candidate>& records);

// A rename, as a change record of a user's or a country's name tells it.
struct Rename {
  QString guid;  // the record renamed
  QString from;
  QString to;
  CreationKey when;
  QString user;
};

// A record known by name (a user, a country), with the name it has once the import is done.
struct NamedRecord {
  QString guid;
  QString name;
};

// Where the names of users or countries lead once an import is done. A name that a record
// holds stands for that record; a name no record holds any more stands for the record that
// last gave it up, through its renames; a record retired (a twin merged, a user deleted with
// an heir) stands for the one that replaced it.
class NameMap {
 public:
  NameMap() = default;
  // `records`: every record with its name once the import is done; `retired`: records gone,
  // with the last name they had; `redirects`: retired GUID -> the GUID that replaced it.
  NameMap(NameFold fold, const std::vector<NamedRecord>& records,
          const std::vector<Rename>& renames, const std::vector<NamedRecord>& retired,
          const QHash<QString, QString>& redirects);

  // The name `name` stands for after the import; `name` itself when no record is known by it.
  QString Resolve(const QString& name) const;
  // Whether Resolve changes any name.
  bool empty() const { return final_.isEmpty(); }

 private:
  NameFold fold_;
  QHash<QString, QString> final_;  // folded name -> name as the record holds it
};

}  // namespace tolvane::exchange
