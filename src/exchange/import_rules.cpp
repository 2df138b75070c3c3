#include "exchange/import_rules.h"

#include <algorithm>
#include <map>

namespace tolvane::exchange {

bool Survives(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }

std::vector<TwinMerge> FindTwins(const std::vector<Candidate>& records) {
  std::map<QString, std::vector<const Candidate*>> by_key;
  for (const Candidate& record : records) by_key[record.key].push_back(&record);
  std::vector<TwinMerge> merges;
  for (auto& [key, group] : by_key) {
    if (group.size() < 2 ||
        std::none_of(group.begin(), group.end(), [](const Candidate* c) { return c->in_play; })) {
      continue;
    }
    std::sort(group.begin(), group.end(),
              [](const Candidate* a, const Candidate* b) { return Survives(a->guid, b->guid); });
    const Candidate& survivor = *group.front();
    for (size_t i = 1; i < group.size(); ++i) {
      const Candidate& retired = *group[i];
      merges.push_back({retired.guid, survivor.guid, Later(retired.since, survivor.since), {}, {}});
    }
  }
  return merges;
}

NameMap::NameMap(NameFold fold, const std::vector<NamedRecord>& records,
                 const std::vector<Rename>& renames, const std::vector<NamedRecord>& retired,
                 const QHash<QString, QString>& redirects)
    : fold_(std::move(fold)) {
  QHash<QString, QString> name_of;  // upper-case GUID -> name after the import
  for (const NamedRecord& record : records) {
    name_of.insert(record.guid.toUpper(), record.name);
    final_.insert(fold_(record.name), record.name);
  }
  QHash<QString, QString> replaced_by;
  for (auto it = redirects.cbegin(); it != redirects.cend(); ++it)
    replaced_by.insert(it.key().toUpper(), it.value().toUpper());
  // A retired record leads to the one that replaced it, through any number of retirements.
  const auto follow = [&](QString guid) -> QString {
    for (qsizetype hop = 0; hop <= replaced_by.size(); ++hop) {
      if (const auto name = name_of.constFind(guid); name != name_of.cend()) return *name;
      const auto next = replaced_by.constFind(guid);
      if (next == replaced_by.cend()) return {};
      guid = *next;
    }
    return {};
  };
  // A name given up several times belongs to whoever gave it up last; the names held now
  // belong to their holders whatever their past.
  std::vector<const Rename*> ordered;
  for (const Rename& rename : renames) ordered.push_back(&rename);
  std::stable_sort(ordered.begin(), ordered.end(), [](const Rename* a, const Rename* b) {
    return std::tie(a->when, a->guid) < std::tie(b->when, b->guid);
  });
  QHash<QString, QString> last_holder;  // folded former name -> upper-case GUID
  for (const Rename* rename : ordered) {
    for (const QString& name : {rename->from, rename->to}) {
      if (!name.isEmpty()) last_holder.insert(fold_(name), rename->guid.toUpper());
    }
  }
  // The last name of a record retired since stands for its heir.
  for (const NamedRecord& record : retired) {
    if (!record.name.isEmpty()) last_holder.insert(fold_(record.name), record.guid.toUpper());
  }
  for (auto it = last_holder.cbegin(); it != last_holder.cend(); ++it) {
    if (final_.contains(it.key())) continue;
    const QString name = follow(it.value());
    if (!name.isEmpty()) final_.insert(it.key(), name);
  }
}

QString NameMap::Resolve(const QString& name) const {
  if (final_.isEmpty() || name.isEmpty()) return name;
  return final_.value(fold_(name), name);
}

}  // namespace tolvane::exchange
