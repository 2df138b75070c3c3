/*
 * Randomised convergence tests for change-set exchange. Network builds several sites from one
 * shared store, makes seeded random edits at them, and passes change sets along the routes each
 * test chooses. AllAgree then compares every site's Snapshot with site 0's. On a failure it
 * reports the rows found at only one side together with the logged history. Every choice comes
 * from one seeded generator, so each seed replays the same history.
 */
#include <QRandomGenerator>
#include <QTest>
#include <memory>

#include "two_sites.h"

using tolvane::exchange::IdTable;
using tolvane::test::CopyMainStore;
using tolvane::test::Site;

namespace {

constexpr qint32 kDay = 20100210;

// Names the histories draw from: few, so that sites take the same ones, free them and take
// them again, and in two spellings that the store holds for one.
const QStringList kCropNames = {"Rice", "Wheat", "Millet", "rice", "Oat"};
// "fusarium" duplicates "Fusarium" in another letter case, so the store can hold them as one name.
const QStringList kPathogenNames = {"Fusarium", "Pythium", "Botrytis", "fusarium"};
const QStringList kCountryNames = {"Rice Land", "Congo",    "Congo (Kinshasa)",
                                   "Kenya",     "Atlantis", "rice land"};
const QStringList kUserNames = {"Ines", "Dora", "Anna", "Ann", "ines"};
const QStringList kSynonyms = {"corn", "paddy", "milo"};

// Several sites that start from one store and then change it at random, each as its own
// windows allow, passing change sets along the routes a test gives.
class Network {
 public:
  // Site 0 starts at 80000. It registers the users of the other sites, adds two crops, a pathogen,
  // two links, a synonym and a crop country. Each further site then takes a copy of its main
  // store, so all sites start identical. The users list caps count at four.
  Network(int count, quint32 seed) : random_(seed) {
    const QStringList users = {"Ann", "Bob", "Cy", "Dee"};
    sites_.push_back(std::make_unique<Site>());
    Site& first = *sites_.front();
    first.At(kDay, 80000);
    for (int i = 1; i < count; ++i) first.site().AddUser(users[i], QStringLiteral("Lab"));
    const QString maize = first.Add("Crop", {"Maize", "", "", "", "", ""});
    first.Add("Crop", {"Bean", "", "", "", "", ""});
    first.Add("Pathogen", {"Fusarium", "fungus", ""});
    first.Add("Link", {"http://one", "web", "", "first"});
    first.Add("Link", {"http://two", "web", "", "second"});
    first.Add("CropSynonym", {first.IdOf("Crop", maize), "corn", "common", ""});
    first.Add("CropCountry", {first.IdOf("Crop", maize), "Kenya", "yes", "", "", "", ""});
    for (int i = 1; i < count; ++i) {
      sites_.push_back(std::make_unique<Site>(users[i]));
      CopyMainStore(first, *sites_.back());
    }
  }

  Site& site(int index) { return *sites_[static_cast<size_t>(index)]; }
  int count() const { return static_cast<int>(sites_.size()); }

  // `edits` random changes at random sites, within the same few seconds.
  void Edit(int edits) {
    for (int i = 0; i < edits; ++i) {
      // The site that makes each edit is drawn uniformly from all sites.
      const auto index = random_.bounded(static_cast<quint32>(sites_.size()));
      Site& site = *sites_[index];
      // Round 2 gives times 90200 to 90203. Several edits in one round can share a stamp, while
      // later rounds always stamp later.
      const qint32 time = 90000 + round_ * 100 + static_cast<qint32>(random_.bounded(4));
      site.At(kDay, time);
      const QString done = Change(site);
      // Only changes that actually happened enter the log. A draw that finds nothing to do leaves
      // no trace.
      if (!done.isEmpty())
        log_ << QStringLiteral("site %1 at %2: %3").arg(index).arg(time).arg(done);
    }
    ++round_;
  }

  void Pass(int from, int to) {
    log_ << QStringLiteral("site %1 -> site %2").arg(from).arg(to);
    // The sender exports its change set for kDay and the receiver imports it.
    site(to).Import(site(from).Export(kDay));
  }

  // What happened, for a failure to tell.
  const QStringList& log() const { return log_; }

 private:
  template <typename T>
  const T& Pick(const QList<T>& list) {
    return list[static_cast<qsizetype>(random_.bounded(static_cast<quint32>(list.size())))];
  }
  // A name of `names` that no row of `table` holds here, or nothing.
  QString FreeName(Site& site, const QString& table, const QString& column,
                   const QStringList& names) {
    const QString name = Pick(names);
    // The name is drawn first and then checked against the table. If it is taken, the draw yields
    // nothing and does not retry.
    return site.Count(table, column, name) == 0 ? name : QString();
  }
  QString Any(Site& site, const QString& table, const QString& column) {
    const QStringList values = site.Column(table, column);
    return values.isEmpty() ? QString() : Pick(values);
  }
  // A country or user of the names the histories play with, that the site holds.
  QString HeldName(Site& site, const QString& table, const QStringList& names) {
    QStringList held;
    // The Country and User tables keep their names in a column of the same name. The
    // case-insensitive match also collects held spellings such as "rice land".
    for (const QString& name : site.Column(table, table)) {
      for (const QString& known : names) {
        if (name.compare(known, Qt::CaseInsensitive) == 0) held << name;
      }
    }
    return held.isEmpty() ? QString() : Pick(held);
  }
  // Returns false as soon as any table's parent column that points at `table` holds this record's
  // ID. That keeps deletions from leaving children behind.
  bool Unused(Site& site, const QString& table, const QString& guid) {
    const qint64 id = site.IdOf(table, guid);
    for (const IdTable& child : tolvane::exchange::IdTables()) {
      for (const tolvane::exchange::ParentColumn& parent : child.parents) {
        if (parent.parent == table && site.Count(child.name(), parent.column, id) > 0) return false;
      }
    }
    return true;
  }

  // One change a person could make at `site`; says what it was, or nothing.
  QString Change(Site& site) {
    const QString crop = Any(site, "Crop", "CropGUID");
    const QString crop_name = site.Value("Crop", crop, "CropName");
    const QString step = QString::number(++step_);
    // Cases 0 to 14 are listed explicitly, and draw 15 falls to default.
    switch (random_.bounded(16)) {
      case 0:
        if (const QString name = FreeName(site, "Crop", "CropName", kCropNames); !name.isEmpty()) {
          site.Add("Crop", {name, "", "", "added " + step, "", ""});
          return "add crop " + name;
        }
        break;
      case 1:
        if (const QString name = FreeName(site, "Pathogen", "Pathogen", kPathogenNames);
            !name.isEmpty()) {
          site.Add("Pathogen", {name, "fungus", "added " + step});
          return "add pathogen " + name;
        }
        break;
      case 2:
        // AddCountry reports whether the country was added, so a name already held makes no
        // change.
        if (const QString name = Pick(kCountryNames); site.AddCountry(name))
          return "add country " + name;
        break;
      case 3:
        if (const QString name = Pick(kUserNames); site.AddUser(name)) return "add user " + name;
        break;
      case 4:
        if (const QString from = HeldName(site, "Country", kCountryNames); !from.isEmpty()) {
          if (const QString to = FreeName(site, "Country", "Country", kCountryNames);
              !to.isEmpty()) {
            site.RenameCountry(from, to);
            return "rename country " + from + " to " + to;
          }
        }
        break;
      case 5:
        // Ann and Bob are added because the starting users can be renamed too, even though they
        // are not in kUserNames.
        if (const QString from = HeldName(site, "User", kUserNames + QStringList{"Ann", "Bob"});
            !from.isEmpty()) {
          if (const QString to = FreeName(site, "User", "User", kUserNames); !to.isEmpty()) {
            site.RenameUser(from, to);
            return "rename user " + from + " to " + to;
          }
        }
        break;
      case 6:
        // Users are deleted at one site: two sites that each hand the same user's traces to
        // someone else cannot both be right.
        if (const QString user = HeldName(site, "User", kUserNames);
            &site == sites_.front().get() && !user.isEmpty() &&
            site.DeleteUser(user, site.session().user().name)) {
          return "delete user " + user + " for " + site.session().user().name;
        }
        break;
      case 7:
        if (const QString name = FreeName(site, "Crop", "CropName", kCropNames); !name.isEmpty()) {
          site.Edit("Crop", crop, "CropName", name);
          return "rename crop " + crop_name + " to " + name;
        }
        break;
      case 8: {
        // A nonzero draw edits Description, and zero edits Treatment.
        const QString field = random_.bounded(2) ? "Description" : "Treatment";
        site.Edit("Crop", crop, field, "v" + step);
        return "edit crop " + crop_name + " " + field + " v" + step;
      }
      case 9:
        if (Unused(site, "Crop", crop)) {
          site.Delete("Crop", crop);
          return "delete crop " + crop_name;
        }
        break;
      case 10: {
        const QString synonym = Pick(kSynonyms);
        const qint64 crop_id = site.IdOf("Crop", crop);
        // A synonym is only added when this crop does not already have it, so no crop holds the
        // same synonym twice.
        if (site.main()
                .Scalar("SELECT COUNT(*) FROM CropSynonym WHERE CropID = ? AND CropSynonym = ?",
                        {crop_id, synonym})
                .toInt() == 0) {
          site.Add("CropSynonym", {crop_id, synonym, "", ""});
          return "add synonym " + synonym + " to " + crop_name;
        }
        break;
      }
      case 11:
        if (const QString country = HeldName(site, "Country", kCountryNames);
            !country.isEmpty() &&
            site.main()
                    .Scalar("SELECT COUNT(*) FROM CropCountry WHERE CropID = ? AND Country = ?",
                            {site.IdOf("Crop", crop), country})
                    .toInt() == 0) {
          site.Add("CropCountry", {site.IdOf("Crop", crop), country, "yes", "", "", "", ""});
          return "add requirement " + crop_name + " / " + country;
        }
        break;
      case 12:
        if (const QString requirement = Any(site, "CropCountry", "CropCountryGUID");
            !requirement.isEmpty()) {
          const QString value = random_.bounded(2) ? "yes" : "no";
          site.Edit("CropCountry", requirement, "NonGMO", value);
          return "edit requirement " + site.Value("CropCountry", requirement, "Country") +
                 " NonGMO " + value;
        }
        break;
      case 13: {
        const QString link = Any(site, "Link", "LinkGUID");
        if (link.isEmpty()) break;
        const QString link_name = site.Value("Link", link, "Link");
        // This case toggles the pair: it attaches the link if it is not attached, and detaches it
        // otherwise.
        if (site.main()
                .Scalar("SELECT COUNT(*) FROM CropLink WHERE CropID = ? AND LinkID = ?",
                        {site.IdOf("Crop", crop), site.IdOf("Link", link)})
                .toInt() == 0) {
          site.AttachToCrop(crop, link);
          return "attach " + link_name + " to " + crop_name;
        }
        site.DetachFromCrop(crop, link);
        return "detach " + link_name + " from " + crop_name;
      }
      case 14: {
        const QString pathogen = Any(site, "Pathogen", "PathogenGUID");
        const qint64 crop_id = site.IdOf("Crop", crop);
        const qint64 pathogen_id = site.IdOf("Pathogen", pathogen);
        // Only one PathogenCrop row is made for each pathogen and crop pair.
        if (site.main()
                .Scalar("SELECT COUNT(*) FROM PathogenCrop WHERE CropID = ? AND PathogenID = ?",
                        {crop_id, pathogen_id})
                .toInt() == 0) {
          site.Add("PathogenCrop",
                   {pathogen_id, crop_id, "sheet " + step, "", "", "", "", "", "", "", "", "", ""});
          return "add sheet " + site.Value("Pathogen", pathogen, "Pathogen") + " on " + crop_name;
        }
        break;
      }
      default:
        // Deleting a link is tried first, but only when no CropLink refers to it. Otherwise a
        // synonym is deleted, and if there is none, nothing changes.
        if (const QString link = Any(site, "Link", "LinkGUID");
            !link.isEmpty() && site.Count("CropLink", "LinkID", site.IdOf("Link", link)) == 0) {
          const QString link_name = site.Value("Link", link, "Link");
          site.Delete("Link", link);
          return "delete link " + link_name;
        }
        if (const QString synonym = Any(site, "CropSynonym", "CropSynonymGUID");
            !synonym.isEmpty()) {
          const QString text = site.Value("CropSynonym", synonym, "CropSynonym");
          site.Delete("CropSynonym", synonym);
          return "delete synonym " + text;
        }
        break;
    }
    return {};
  }

  // Seeded in the constructor. All site picks, names, fields and values draw from it in a fixed
  // order, which makes a failing seed repeatable.
  QRandomGenerator random_;
  std::vector<std::unique_ptr<Site>> sites_;
  QStringList log_;
  // Edit advances round_, which moves each round's times on by 100.
  int round_ = 0;
  // step_ advances on every Change call, even one that changes nothing. The "v" values it produces
  // are therefore always new.
  int step_ = 0;
};

}  // namespace

class TestManySites : public QObject {
  Q_OBJECT

 private:
  // Rows are compared by membership, which lists what each side lacks. The failure message appends
  // the whole network log so the history can be replayed.
  static void AllAgree(Network& network) {
    const QStringList first = network.site(0).Snapshot();
    for (int i = 1; i < network.count(); ++i) {
      const QStringList other = network.site(i).Snapshot();
      if (other == first) continue;
      QStringList only_first;
      QStringList only_other;
      for (const QString& row : first) {
        if (!other.contains(row)) only_first << row;
      }
      for (const QString& row : other) {
        if (!first.contains(row)) only_other << row;
      }
      QFAIL(qPrintable(
          QStringLiteral("site 0 and site %1 differ.\nOnly at site 0:\n%2\nOnly at "
                         "site %1:\n%3\nHistory:\n%4")
              .arg(i)
              .arg(only_first.join(u'\n'), only_other.join(u'\n'), network.log().join(u'\n'))));
    }
  }

  static void Seeds() {
    QTest::addColumn<quint32>("seed");
    // Twelve rows, seeds 1 to 12. Each test body runs once per seed.
    for (quint32 seed = 1; seed <= 12; ++seed) QTest::addRow("seed %u", seed) << seed;
  }

 private slots:
  // A and B edit, then A -> B and B -> A, for three rounds.
  void TwoSitesConverge_data() { Seeds(); }
  void TwoSitesConverge() {
    QFETCH(quint32, seed);
    Network network(2, seed);
    // Each round makes twelve edits, then exchanges both ways. AllAgree runs only after the third
    // round.
    for (int round = 0; round < 3; ++round) {
      network.Edit(12);
      network.Pass(0, 1);
      network.Pass(1, 0);
    }
    AllAgree(network);
  }

  // Change sets go round a chain A -> B -> C -> A, edits made between every hand-over.
  void ChainConverges_data() { Seeds(); }
  void ChainConverges() {
    QFETCH(quint32, seed);
    Network network(3, seed);
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 3; ++i) {
        network.Edit(4);
        // Passes go 0 to 1, 1 to 2 and 2 to 0, with four fresh edits before each hand-over.
        network.Pass(i, (i + 1) % 3);
      }
    }
    // Twice round without edits: everything reaches every site.
    for (int i = 0; i < 6; ++i) network.Pass(i % 3, (i + 1) % 3);
    AllAgree(network);
  }

  // Each site exchanges with the hub (site 0) only.
  void HubConverges_data() { Seeds(); }
  void HubConverges() {
    QFETCH(quint32, seed);
    Network network(4, seed);
    for (int round = 0; round < 3; ++round) {
      for (int i = 1; i < 4; ++i) {
        network.Edit(3);
        network.Pass(i, 0);
        network.Pass(0, i);
      }
    }
    // Two sweeps of spokes to hub and hub to spokes, with no edits in between. A spoke's edits
    // reach the other spokes only through site 0.
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 1; i < 4; ++i) network.Pass(i, 0);
      for (int i = 1; i < 4; ++i) network.Pass(0, i);
    }
    AllAgree(network);
  }
};

QTEST_GUILESS_MAIN(TestManySites)
#include "tst_many_sites.moc"
