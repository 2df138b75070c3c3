// Fills the main store of a fresh site with a large, plausible knowledge base for the load
// benchmark: by default 20,000 crops and pathogens, 5,000 references, 300 countries, 100
// users, and synonyms and data sheets for the type lists. A size scales the crops and
// pathogens to that number and the references, synonyms and sheets with them. The same seed
// and size give the same store.
//
// Usage: tolvane-bench-generate <site folder> [size]

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QUuid>
#include <array>
#include <random>

#include "bench_support.h"
#include "core/session.h"
#include "store/connection.h"
#include "store/helpers.h"
#include "store/schema.h"

namespace tolvane::bench {
namespace {

// Used when no size is given; main refuses sizes under 4, so Sizes still gets at least one
// reference row (4 / 4 = 1).
constexpr int kDefaultSize = 20000;
// A target total, not a count to add: AddCountries first counts the countries already in the store
// and adds only enough to reach this number.
constexpr int kCountries = 300;
// Every row's stamps name one of these users, so they are made before any other table.
constexpr int kUsers = 100;

// How many rows of each table a store of a given size holds.
struct Sizes {
  // Integer division sets the derived counts: size 20000 gives 5000 references and 10000 each of
  // crop synonyms, pathogen synonyms and sheets; size 5 gives 1 reference and 2 of each of the
  // others.
  explicit Sizes(int size)
      : crops(size),
        pathogens(size),
        references(size / 4),
        crop_synonyms(size / 2),
        pathogen_synonyms(size / 2),
        sheets(size / 2) {}
  int crops;
  int pathogens;
  int references;
  int crop_synonyms;
  int pathogen_synonyms;
  int sheets;
};

// Paired with kEpithets this gives 60 × 42 = 2,520 names, far fewer than the default 20,000 crops,
// so most crops go through the cultivar suffix and the numbering in Unique.
const QStringList kGenera = {
    "Abelmoschus", "Allium",     "Amaranthus", "Ananas",    "Arachis",   "Avena",     "Beta",
    "Brassica",    "Cajanus",    "Camellia",   "Capsicum",  "Carica",    "Cicer",     "Citrullus",
    "Citrus",      "Cocos",      "Coffea",     "Colocasia", "Corchorus", "Cucumis",   "Cucurbita",
    "Daucus",      "Dioscorea",  "Eleusine",   "Elaeis",    "Fragaria",  "Glycine",   "Gossypium",
    "Helianthus",  "Hordeum",    "Ipomoea",    "Lablab",    "Lactuca",   "Lens",      "Linum",
    "Lupinus",     "Malus",      "Mangifera",  "Manihot",   "Medicago",  "Musa",      "Oryza",
    "Panicum",     "Pennisetum", "Phaseolus",  "Pisum",     "Prunus",    "Pyrus",     "Ricinus",
    "Saccharum",   "Secale",     "Sesamum",    "Solanum",   "Sorghum",   "Theobroma", "Trifolium",
    "Triticum",    "Vicia",      "Vigna",      "Zea"};
const QStringList kEpithets = {
    "aestivum",  "africana",    "alba",          "annuus",      "arabica",    "batatas",
    "bicolor",   "cajan",       "capitata",      "cepa",        "communis",   "coracana",
    "culinaris", "dactylifera", "durum",         "esculenta",   "glaberrima", "hirsutum",
    "hypogaea",  "indica",      "lanatus",       "lunatus",     "maxima",     "melo",
    "moschata",  "mungo",       "nucifera",      "officinarum", "oleracea",   "pepo",
    "radiata",   "rapa",        "sativa",        "sativum",     "sinensis",   "tuberosum",
    "turgidum",  "unguiculata", "usitatissimum", "vulgare",     "vulgaris",   "zeylanica"};
// Used only as a second try for a crop name already taken, and as the first word of crop synonyms.
const QStringList kCultivarWords = {
    "Amber",  "Atlas",   "Aurora",  "Baltic",  "Beacon", "Cedar",  "Comet",  "Delta",   "Ember",
    "Falcon", "Harvest", "Horizon", "Juniper", "Lark",   "Meadow", "Nova",   "Orchard", "Pioneer",
    "Quartz", "Ridge",   "Sable",   "Summit",  "Tundra", "Valley", "Willow", "Zephyr"};
// Paired with kPathogenEpithets this gives only 40 × 28 names, so pathogen names repeat often and
// Unique numbers them.
const QStringList kPathogenGenera = {
    "Alternaria",   "Ascochyta",   "Aspergillus",    "Bipolaris",      "Botrytis",
    "Burkholderia", "Cercospora",  "Clavibacter",    "Colletotrichum", "Curtobacterium",
    "Didymella",    "Diaporthe",   "Drechslera",     "Fusarium",       "Macrophomina",
    "Magnaporthe",  "Pantoea",     "Peronospora",    "Phoma",          "Phytophthora",
    "Pseudomonas",  "Pyrenophora", "Pythium",        "Ralstonia",      "Rhizoctonia",
    "Sclerotinia",  "Septoria",    "Stagonospora",   "Tilletia",       "Ustilago",
    "Verticillium", "Xanthomonas", "Aphelenchoides", "Ditylenchus",    "Heterodera",
    "Meloidogyne",  "Bruchus",     "Callosobruchus", "Sitophilus",     "Trogoderma"};
const QStringList kPathogenEpithets = {
    "alternata", "avenae",        "carotovorum",  "caries",      "cinerea",   "coffeicola",
    "dipsaci",   "fabae",         "glycines",     "graminearum", "infestans", "lini",
    "maydis",    "michiganensis", "nodorum",      "oryzae",      "oxysporum", "phaseolicola",
    "pisi",      "pinodes",       "sclerotiorum", "solani",      "sorghi",    "syringae",
    "teres",     "tritici",       "ultimum",      "zeae"};
// A quarter of pathogens get a name built from a host and a virus kind; those always get the type
// "Virus".
const QStringList kVirusHosts = {"Bean",  "Barley",  "Cowpea", "Cucumber", "Lettuce", "Maize",
                                 "Melon", "Pea",     "Pepper", "Soybean",  "Squash",  "Tomato",
                                 "Wheat", "Tobacco", "Peanut", "Rice"};
const QStringList kVirusKinds = {"mosaic virus",        "mottle virus",   "stripe virus",
                                 "yellow mosaic virus", "necrosis virus", "streak virus",
                                 "leaf curl virus",     "ringspot virus"};
// Non-virus names draw their type from here at random, so "Virus" and the other types can also
// land on a genus-and-epithet name.
const QStringList kPathogenTypes = {"Fungus",   "Bacterium", "Virus",       "Nematode", "Insect",
                                    "Oomycete", "Viroid",    "Phytoplasma", "Mite"};
// Inside this unnamed namespace this list hides the shorter kWords of bench_support.h, so
// Sentence, the synonym names and the web links draw from this one.
const QStringList kWords = {
    "seed",       "germplasm",   "infection",    "transmission", "embryo",       "testa",
    "sample",     "laboratory",  "incubation",   "blotter",      "agar",         "plating",
    "symptoms",   "lesions",     "seedling",     "field",        "inspection",   "certificate",
    "quarantine", "treatment",   "fungicide",    "hot water",    "dry heat",     "storage",
    "humidity",   "temperature", "accession",    "genebank",     "regeneration", "isolation",
    "detection",  "ELISA",       "PCR",          "indexing",     "grow-out",     "inoculum",
    "spores",     "bacteria",    "virus",        "vector",       "aphids",       "nematodes",
    "yield",      "loss",        "distribution", "host range",   "resistance",   "cultivar"};
// With kSurnames this allows 26 × 24 user names for 100 users; repeats get a number from Unique.
// The first letter also serves as an author's initial in citations.
const QStringList kFirstNames = {"Ann",    "Bo",      "Carla", "Dawit", "Elena", "Farid", "Greta",
                                 "Hiro",   "Ines",    "Jonas", "Kofi",  "Lena",  "Mateo", "Nadia",
                                 "Omar",   "Priya",   "Quinn", "Rosa",  "Sven",  "Tariq", "Uma",
                                 "Viktor", "Wanjiru", "Xu",    "Yara",  "Zoltan"};
const QStringList kSurnames = {"Abebe",  "Brask",  "Castro", "Dlamini", "Eriksen", "Fofana",
                               "Garcia", "Haddad", "Ito",    "Jensen",  "Kamau",   "Lindqvist",
                               "Mensah", "Nguyen", "Okafor", "Petrov",  "Quispe",  "Rahman",
                               "Silva",  "Tanaka", "Usman",  "Varga",   "Weber",   "Yilmaz"};
// Picked for each user's organization and for each crop's.
const QStringList kOrganizations = {"Brask Seed Health Unit",
                                    "Nordgen Seed Lab",
                                    "Highland Genebank",
                                    "Coastal Plant Quarantine",
                                    "Valley Agricultural Institute",
                                    "Central Germplasm Centre"};
const QStringList kJournals = {"Seed Science and Technology",         "Plant Pathology",
                               "Journal of Phytopathology",           "Plant Disease",
                               "European Journal of Plant Pathology", "Seed Pathology Reports"};
// AddCountries gives about one country in ten an empty region instead of one of these.
const QStringList kRegions = {"Africa",        "Asia",    "Europe",
                              "North America", "Oceania", "South America"};

// Every random choice comes from one fixed seed.
class Maker {
 public:
  // Both ends are included. A new distribution is built per call over the one engine, so the
  // output depends on the exact order of calls: moving or adding any call changes everything
  // generated after it.
  int Number(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }
  // True when the roll 1..100 is at most `percent`, so Chance(25) holds on 25 of the 100 outcomes.
  bool Chance(int percent) { return Number(1, 100) <= percent; }
  // Returns a reference into `list`; callers that change the text, as Sentence does, copy it
  // first.
  const QString& Pick(const QStringList& list) {
    return list.at(Number(0, static_cast<int>(list.size()) - 1));
  }
  // The 16 bytes come from the seeded engine, so the same run order gives the same GUIDs every
  // time.
  QString Guid() {
    QByteArray bytes(16, Qt::Uninitialized);
    for (char& byte : bytes) byte = static_cast<char>(Number(0, 255));
    return store::RecordGuid(QUuid::fromRfc4122(bytes));
  }
  // One capitalised word plus 5 to 14 more, so 6 to 15 picks ending in a full stop; a pick such as
  // "hot water" adds two words.
  QString Sentence() {
    QString text = Pick(kWords);
    // Upper-cases only the first character of the copied pick; "ELISA" and "PCR" stay as they are.
    text[0] = text[0].toUpper();
    for (int i = Number(5, 14); i > 0; --i) text += u' ' + Pick(kWords);
    return text + u'.';
  }
  // Free text of roughly `length` characters.
  QString Paragraph(int length) {
    QString text;
    // Whole sentences are added until the length is reached, so the result can overshoot by up to
    // one sentence; a length of 0 gives an empty string.
    while (text.size() < length)
      text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + Sentence();
    return text;
  }
  // A long text column: sometimes missing, sometimes empty, mostly a paragraph.
  QVariant LongText(int min_length, int max_length) {
    // One roll picks the case: 1 to 5 (5%) gives a null value, 6 to 15 (10%) an empty string, 16
    // to 100 (85%) a paragraph between the two lengths.
    const int roll = Number(1, 100);
    if (roll <= 5) return QVariant();
    // An empty string rather than the null QVariant above, so the two cases stay apart.
    if (roll <= 15) return QString::fromLatin1("");
    return Paragraph(Number(min_length, max_length));
  }

 private:
  std::mt19937 random_{20100210};
};

// Stamps of a row: added by a user some time between 2003 and 2010, changed later or not.
QVariantList Stamps(Maker& maker, const QStringList& users) {
  // Dates are YYYYMMDD with the day kept to 1..28, so every month is valid: year 2005, month 3,
  // day 17 gives 20050317.
  const auto date = [&](int from_year) {
    return maker.Number(from_year, 2010) * 10000 + maker.Number(1, 12) * 100 + maker.Number(1, 28);
  };
  // Times are HHMMSS within 07:00 to 18:59: 9, 5, 30 gives 90530.
  const auto time = [&] {
    return maker.Number(7, 18) * 10000 + maker.Number(0, 59) * 100 + maker.Number(0, 59);
  };
  // Six values in order: the adder, date and time, then the changer, date and time. Callers append
  // them last, so each table's stamp columns must come last in the schema.
  QVariantList stamps = {maker.Pick(users), date(2003), time()};
  // Half the rows get a change stamp drawn from 2008 on; the rest get an empty user and zero date
  // and time.
  if (maker.Chance(50)) {
    stamps << maker.Pick(users) << date(2008) << time();
  } else {
    stamps << QString::fromLatin1("") << 0 << 0;
  }
  return stamps;
}

// One prepared insert per table, columns in the schema's order.
class Inserter {
 public:
  // Column names and one "?" each come from the schema in its order; an unknown table or a failed
  // prepare ends the process with qFatal.
  Inserter(store::Connection& connection, const QString& table_name)
      : query_(connection.Database()) {
    const store::Table* table = store::FindTable(table_name);
    if (!table) qFatal("No table %s", qPrintable(table_name));
    QStringList names, marks;
    for (const store::Column& column : table->columns) {
      names << store::SqlName(column.name);
      marks << QStringLiteral("?");
    }
    columns_ = static_cast<int>(table->columns.size());
    if (!query_.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(store::SqlName(table->name), names.join(u','), marks.join(u',')))) {
      qFatal("%s", qPrintable(query_.lastError().text()));
    }
  }
  // Values bind by position, so each caller builds its list in the schema's column order; a wrong
  // count or a failed insert stops the process before any commit.
  void Add(const QVariantList& values) {
    if (values.size() != columns_) qFatal("Wrong number of values");
    for (int i = 0; i < columns_; ++i) query_.bindValue(i, values[i]);
    if (!query_.exec()) qFatal("%s", qPrintable(query_.lastError().text()));
  }

 private:
  QSqlQuery query_;
  int columns_ = 0;
};

// A name not yet in `taken`: the first proposal, else the proposal with a number.
QString Unique(QSet<QString>& taken, QString name) {
  const QString base = name;
  for (int n = 2; taken.contains(name.toLower()); ++n) name = base + QStringLiteral(" %1").arg(n);
  taken.insert(name.toLower());
  return name;
}

// All names are drawn before any row is written, because each user's own stamps pick from the full
// list.
QStringList AddUsers(Maker& maker, store::Connection& main) {
  Inserter insert(main, QStringLiteral("User"));
  QSet<QString> taken;
  QStringList users;
  for (int i = 0; i < kUsers; ++i) {
    users << Unique(taken, maker.Pick(kFirstNames) + u' ' + maker.Pick(kSurnames));
  }
  for (const QString& user : users) {
    // Values are GUID, name and organization, then the six stamps.
    insert.Add(QVariantList{maker.Guid(), user, maker.Pick(kOrganizations)} + Stamps(maker, users));
  }
  return users;
}

void AddCountries(Maker& maker, store::Connection& main, const QStringList& users) {
  // Countries already in the store count toward kCountries; if there are 300 or more, the loop
  // adds none.
  const int seeded = main.Scalar(QStringLiteral("SELECT COUNT(*) FROM Country")).toInt();
  Inserter insert(main, QStringLiteral("Country"));
  QSet<QString> taken;
  const QStringList starts = {"Nor", "Val", "Ost", "Mar", "Kel", "Tor", "Ser", "Lun", "Bel", "Dra"};
  const QStringList ends = {"avia", "onia", "estan", "mark", "land", "ora", "esia", "ica"};
  for (int i = seeded; i < kCountries; ++i) {
    // Only 10 × 8 prefix and suffix pairs exist, so most of the 300 names are numbered; the "Isle
    // of" prefix is added after the name is taken.
    QString name = Unique(taken, maker.Pick(starts) + maker.Pick(ends));
    if (maker.Chance(20)) name = QStringLiteral("Isle of ") + name;
    // Codes come from the loop index: i = 27 gives "XB" and "XBB". The two-letter code repeats
    // every 26 countries.
    const QString iso2 = QStringLiteral("X%1").arg(QChar(u'A' + i % 26));
    const QString iso3 =
        QStringLiteral("X%1%2").arg(QChar(u'A' + i % 26), QChar(u'A' + i / 26 % 26));
    // Some have no region yet; the region list leaves those out.
    const QVariant region =
        maker.Chance(10) ? QVariant(QString::fromLatin1("")) : QVariant(maker.Pick(kRegions));
    insert.Add(QVariantList{maker.Guid(), name, iso2, iso3, region} + Stamps(maker, users));
  }
}

void AddCrops(Maker& maker, store::Connection& main, const QStringList& users, int count) {
  Inserter insert(main, QStringLiteral("Crop"));
  QSet<QString> taken;
  // IDs run 1..count; synonyms and sheets later point at random IDs in this range, so crops must
  // be added before them.
  for (int id = 1; id <= count; ++id) {
    QString name = maker.Pick(kGenera) + u' ' + maker.Pick(kEpithets);
    if (taken.contains(name.toLower()))
      name += QStringLiteral(" cv. ") + maker.Pick(kCultivarWords);
    // The name is cut to 50 characters.
    name = Unique(taken, name).left(50);
    // Values are ID, GUID, name, organization, a user, then three long texts of rising length.
    insert.Add(QVariantList{id, maker.Guid(), name, maker.Pick(kOrganizations), maker.Pick(users),
                            maker.LongText(40, 300), maker.LongText(100, 800),
                            maker.LongText(100, 800)} +
               Stamps(maker, users));
  }
}

void AddPathogens(Maker& maker, store::Connection& main, const QStringList& users, int count) {
  Inserter insert(main, QStringLiteral("Pathogen"));
  QSet<QString> taken;
  for (int id = 1; id <= count; ++id) {
    QString name, type;
    // A quarter of pathogens become viruses; of the rest, 40% get a forma specialis taken from the
    // crop epithets.
    if (maker.Chance(25)) {
      name = maker.Pick(kVirusHosts) + u' ' + maker.Pick(kVirusKinds);
      type = QStringLiteral("Virus");
    } else {
      name = maker.Pick(kPathogenGenera) + u' ' + maker.Pick(kPathogenEpithets);
      if (maker.Chance(40)) name += QStringLiteral(" f. sp. ") + maker.Pick(kEpithets);
      type = maker.Pick(kPathogenTypes);
    }
    insert.Add(QVariantList{id, maker.Guid(), Unique(taken, name), type, maker.LongText(60, 500)} +
               Stamps(maker, users));
  }
}

// Citations read "Surname, F. (year). text Journal volume: first-last." with the first page in
// 10..400 and the last in 401..800; about 15% of them carry a long text of at least 300
// characters.
void AddReferences(Maker& maker, store::Connection& main, const QStringList& users, int count) {
  Inserter insert(main, QStringLiteral("Link"));
  for (int id = 1; id <= count; ++id) {
    const QString author = maker.Pick(kSurnames) + QStringLiteral(", ") +
                           maker.Pick(kFirstNames).left(1) + QStringLiteral(".");
    const QString citation =
        QStringLiteral("%1 (%2). %3 %4: %5-%6.")
            .arg(author)
            .arg(maker.Number(1970, 2010))
            .arg(maker.Paragraph(maker.Chance(15) ? 300 : 60), maker.Pick(kJournals))
            .arg(maker.Number(10, 400))
            .arg(maker.Number(401, 800));
    QString link, type;
    // The roll splits types: 1 to 35 a publication with no link, 36 to 45 a publication with a
    // DOI-style link, 46 to 85 a web link, 86 to 100 a file path.
    const int roll = maker.Number(1, 100);
    if (roll <= 35) {
      type = QStringLiteral("publication");  // no link: listed by its citation
    } else if (roll <= 45) {
      type = QStringLiteral("publication");
      link =
          QStringLiteral("https://doi.example.org/10.%1/%2").arg(maker.Number(1000, 9999)).arg(id);
    } else if (roll <= 85) {
      type = QStringLiteral("web");
      link = QStringLiteral("http://www.seedhealth.example/%1/%2-%3.htm")
                 .arg(maker.Pick(kPathogenGenera).toLower(), maker.Pick(kWords))
                 .arg(id);
    } else {
      type = QStringLiteral("file");
      link =
          QStringLiteral("C:\\Data\\Documents\\%1\\report-%2.pdf").arg(maker.Pick(kGenera)).arg(id);
    }
    // The fifth value is always an empty string.
    insert.Add(QVariantList{id, maker.Guid(), link, type, QString::fromLatin1(""), citation} +
               Stamps(maker, users));
  }
}

// Each synonym and sheet points at random crop and pathogen IDs in 1..count, so some parents get
// several and others none, and a sheet's pathogen and crop pair can repeat.
void AddSynonymsAndSheets(Maker& maker, store::Connection& main, const QStringList& users,
                          const Sizes& sizes) {
  const QStringList crop_types = {"common name", "Latin synonym", "local name", "trade name"};
  const QStringList pathogen_types = {"disease name", "synonym", "anamorph", "teleomorph"};
  const QStringList importance = {"High", "Medium", "Low", "Quarantine", "Not known"};
  Inserter crop_synonym(main, QStringLiteral("CropSynonym"));
  for (int id = 1; id <= sizes.crop_synonyms; ++id) {
    crop_synonym.Add(QVariantList{id, maker.Guid(), maker.Number(1, sizes.crops),
                                  maker.Pick(kCultivarWords) + u' ' + maker.Pick(kEpithets),
                                  maker.Pick(crop_types), maker.LongText(20, 120)} +
                     Stamps(maker, users));
  }
  Inserter pathogen_synonym(main, QStringLiteral("PathogenSynonym"));
  for (int id = 1; id <= sizes.pathogen_synonyms; ++id) {
    pathogen_synonym.Add(QVariantList{id, maker.Guid(), maker.Number(1, sizes.pathogens),
                                      maker.Pick(kVirusHosts) + QStringLiteral(" ") +
                                          maker.Pick(kWords) + QStringLiteral(" disease"),
                                      maker.Pick(pathogen_types), maker.LongText(20, 120)} +
                         Stamps(maker, users));
  }
  Inserter sheet(main, QStringLiteral("PathogenCrop"));
  for (int id = 1; id <= sizes.sheets; ++id) {
    // Seven leading values, then eight long texts and the six stamps follow.
    QVariantList values = {id,
                           maker.Guid(),
                           maker.Number(1, sizes.pathogens),
                           maker.Number(1, sizes.crops),
                           maker.Sentence().left(50),
                           maker.LongText(20, 200),
                           maker.Pick(importance)};
    for (int i = 0; i < 8; ++i) values << maker.LongText(40, 400);
    sheet.Add(values + Stamps(maker, users));
  }
}

// Everything is written in one transaction: a qFatal in any step or a failed commit leaves the
// store without the new rows.
int Generate(const QString& site, const Sizes& sizes) {
  IsolateDataSources(site);
  StderrPrompter prompter;
  store::Clock clock;
  core::Session session(prompter, clock, site);
  if (!session.StartUp()) return 1;
  store::Connection& main = session.main();
  // A store that already holds crops is refused, since every table here numbers its IDs from 1.
  if (main.Scalar(QStringLiteral("SELECT COUNT(*) FROM Crop")).toInt() != 0) {
    QTextStream(stderr) << "The store in " << site << " already holds crops" << Qt::endl;
    return 1;
  }
  // One Maker serves every step, so the order of the calls below fixes the content; swapping two
  // steps changes the whole store.
  Maker maker;
  {
    store::Transaction transaction(main);
    const QStringList users = AddUsers(maker, main);
    AddCountries(maker, main, users);
    AddCrops(maker, main, users, sizes.crops);
    AddPathogens(maker, main, users, sizes.pathogens);
    AddReferences(maker, main, users, sizes.references);
    AddSynonymsAndSheets(maker, main, users, sizes);
    if (!transaction.Commit()) {
      QTextStream(stderr) << main.ErrorText() << Qt::endl;
      return 1;
    }
  }
  QTextStream(stdout) << "Generated " << session.folders().MainDatabaseFile() << Qt::endl;
  return 0;
}

}  // namespace
}  // namespace tolvane::bench

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  bool numeric = true;
  // Without a size argument `numeric` stays true and the default applies; "abc" or a size under 4
  // falls to the usage message and exit code 2.
  const int size = args.size() > 2 ? args[2].toInt(&numeric) : tolvane::bench::kDefaultSize;
  if (args.size() < 2 || args.size() > 3 || !numeric || size < 4) {
    QTextStream(stderr) << "Usage: tolvane-bench-generate <site folder> [size]" << Qt::endl;
    return 2;
  }
  // The site path is made absolute before use.
  return tolvane::bench::Generate(QDir(args[1]).absolutePath(), tolvane::bench::Sizes(size));
}
