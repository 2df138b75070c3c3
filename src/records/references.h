#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "records/lookup.h"
#include "store/clock.h"
#include "store/record_writer.h"

namespace tolvane::store {
class AuditTrail;
class Connection;
}  // namespace tolvane::store

namespace tolvane::records {

// A link (web address or file path) holds at most this many characters; the Link column
// takes the first part, OptionalLinkPath the rest.
inline constexpr qsizetype kLinkLimit = 510;
inline constexpr qsizetype kLinkPartLength = 255;

// The number of characters of a text, as the link limit counts them: code points, so a
// letter outside the basic plane is one character and is never cut in two.
qsizetype CharacterCount(const QString& text);
// The first `count` characters of a text.
QString LeftCharacters(const QString& text, qsizetype count);

// A link as the two columns store it.
struct LinkParts {
  QString link;          // characters 1 to 255
  QString continuation;  // characters 256 to the end, or empty
};
LinkParts SplitLink(const QString& link);
// The whole link of a stored reference, as stored (not trimmed).
inline QString JoinLink(const QString& link, const QString& continuation) {
  return link + continuation;
}

// The text by which a reference stands in a list: its link, trimmed; for a reference
// without a link, the first 255 characters of its description and one blank after them.
// The closing blank marks an entry that stands for a description. A null description is a
// missing one: with an empty link the reference has no entry (empty text).
// The lists differ only in when the description is trimmed: the selector of the Reference
// tab and the selection window trim it before cutting it (blanks in front do not shorten
// the entry), the reference lists of the crop, pathogen and sheet tabs cut it first and trim
// the cut. FindReferenceByEntry finds a reference by either entry.
enum class DescriptionCut { kTrimFirst, kCutFirst };
QString ReferenceEntry(const QString& link, const QString& description,
                       DescriptionCut cut = DescriptionCut::kTrimFirst);
// The same of a row's Link and Description values: a null value is a missing one.
QString ReferenceEntry(const QVariant& link, const QVariant& description,
                       DescriptionCut cut = DescriptionCut::kTrimFirst);

// A reference as the deletion list names it: the first part of its link (the Link column),
// trimmed, or its description, trimmed, when that part is blank.
QString ShortReferenceText(const QString& link_part, const QString& description);

// True for the one type whose references may be stored without a link.
bool IsPublicationType(const QString& type);

// One row of Link; texts as stored (not trimmed), the link whole.
struct Reference {
  qint32 id = 0;
  QString guid;
  QString link;
  QString type;
  QString description;
  QString added_user;
  qint32 added_date = 0;
  qint32 added_time = 0;
  QString changed_user;
  qint32 changed_date = 0;
  qint32 changed_time = 0;
};

// What refers to a reference: the records it is attached to, by the table that attaches it.
struct ReferenceUsage {
  qint64 crops = 0;
  qint64 pathogens = 0;
  qint64 sheets = 0;
  bool InUse() const { return crops + pathogens + sheets > 0; }
};

struct ReferenceAddition {
  enum class Result { kAdded, kTwin, kFailed };
  Result result = Result::kFailed;
  std::optional<qint32> id;  // the new ID, once numbered (also when the insert then failed)
  store::Stamps stamps;      // the Added stamps
};

struct ReferenceDeletion {
  enum class Result { kDeleted, kNotFound, kInUse, kUsageUnknown, kFailed };
  Result result = Result::kFailed;
  // The stored link, trimmed, once the row was read: the messages name the record the ID
  // stands for.
  std::optional<QString> link;
};

// The reference that a list entry stands for: an entry ending in a blank stands for a
// reference without a link, found by the beginning of its description; any other entry is a
// link, compared as the store compares names. When several references fit, the one whose own
// entry is exactly this one wins, then the oldest.
Lookup<qint32> FindReferenceByEntry(store::Connection& main, const QString& entry);

// Every statement about references (table Link).
class References {
 public:
  explicit References(store::Connection& main) : main_(main) {}

  Lookup<Reference> Find(qint32 id);
  Lookup<qint32> FindByEntry(const QString& entry) { return FindReferenceByEntry(main_, entry); }
  // The ShortReferenceText of the reference with this ID.
  Lookup<QString> ShortText(qint32 id);
  // Whether a reference stands for `link` already; for an empty link (a publication), whether
  // one's description begins with the first 255 characters of `description`.
  Lookup<qint32> FindTwin(const QString& link, const QString& description);
  // The attachments that refer to the reference.
  Lookup<ReferenceUsage> UsageOf(qint32 id);

  // Refuses a twin, numbers the reference and inserts it (a long link in its two parts), in
  // one write transaction. `link`, `type` and `description` come trimmed.
  ReferenceAddition Add(store::AuditTrail& audit, const QString& link, const QString& type,
                        const QString& description);
  // A change record and an update per column that differs: the link is compared whole and
  // written in its two parts; then Type and Description. All or nothing.
  store::UpdateOutcome Update(store::AuditTrail& audit, qint32 id, const QString& link,
                              const QString& type, const QString& description);
  // Deletes the reference with its replacement record, unless something refers to it.
  ReferenceDeletion Delete(store::AuditTrail& audit, qint32 id);

 private:
  store::Connection& main_;
};

}  // namespace tolvane::records
