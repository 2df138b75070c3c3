// Packs the flag GIFs into FLAG.ZIP: make_flag_zip OUTPUT.ZIP FLAG.gif...
//
// Each file is stored under its own file name. Members are sorted by name and carry one fixed
// time, owner and mode, so the same pictures always give the same bytes whatever the build
// machine, its clock or its time zone.

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// 2000-01-01 00:00:00 UTC: any fixed instant the DOS date field of a zip can hold.
constexpr std::time_t kMemberTime = 946684800;

struct Member {
  std::string name;
  std::filesystem::path source;
};

struct ArchiveDeleter {
  void operator()(archive* writer) const { archive_write_free(writer); }
};
using ArchiveWriter = std::unique_ptr<archive, ArchiveDeleter>;

struct EntryDeleter {
  void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};
using Entry = std::unique_ptr<archive_entry, EntryDeleter>;

bool ReadFile(const std::filesystem::path& path, std::string& contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return false;
  }
  contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool Fail(archive* writer, const std::string& what) {
  std::cerr << "make_flag_zip: " << what << ": " << archive_error_string(writer) << '\n';
  return false;
}

bool WriteZip(const std::filesystem::path& output, const std::vector<Member>& members) {
  ArchiveWriter writer(archive_write_new());
  if (archive_write_set_format_zip(writer.get()) != ARCHIVE_OK ||
      archive_write_set_options(writer.get(), "zip:compression=deflate") != ARCHIVE_OK) {
    return Fail(writer.get(), "cannot set up a zip writer");
  }
  if (archive_write_open_filename(writer.get(), output.c_str()) != ARCHIVE_OK) {
    return Fail(writer.get(), "cannot create " + output.string());
  }
  std::string contents;
  for (const Member& member : members) {
    if (!ReadFile(member.source, contents)) {
      std::cerr << "make_flag_zip: cannot read " << member.source << '\n';
      return false;
    }
    Entry entry(archive_entry_new());
    archive_entry_set_pathname(entry.get(), member.name.c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_uid(entry.get(), 0);
    archive_entry_set_gid(entry.get(), 0);
    archive_entry_set_mtime(entry.get(), kMemberTime, 0);
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(contents.size()));
    if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK ||
        archive_write_data(writer.get(), contents.data(), contents.size()) !=
            static_cast<la_ssize_t>(contents.size())) {
      return Fail(writer.get(), "cannot add " + member.name);
    }
  }
  if (archive_write_close(writer.get()) != ARCHIVE_OK) {
    return Fail(writer.get(), "cannot finish " + output.string());
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::cerr << "usage: make_flag_zip OUTPUT.ZIP FLAG.gif...\n";
    return EXIT_FAILURE;
  }
  // The zip format keeps a local date and time; libarchive derives it with localtime().
  setenv("TZ", "UTC0", 1);
  tzset();

  const std::filesystem::path output(argv[1]);
  std::vector<Member> members;
  for (int i = 2; i < argc; ++i) {
    std::filesystem::path source(argv[i]);
    members.push_back({source.filename().string(), std::move(source)});
  }
  std::sort(members.begin(), members.end(),
            [](const Member& a, const Member& b) { return a.name < b.name; });
  const auto twin =
      std::adjacent_find(members.begin(), members.end(),
                         [](const Member& a, const Member& b) { return a.name == b.name; });
  if (twin != members.end()) {
    std::cerr << "make_flag_zip: two files named " << twin->name << '\n';
    return EXIT_FAILURE;
  }

  // A half-written archive must not look up to date to the next build.
  std::filesystem::path partial = output;
  partial += ".partial";
  std::error_code error;
  if (!WriteZip(partial, members)) {
    std::filesystem::remove(partial, error);
    return EXIT_FAILURE;
  }
  std::filesystem::rename(partial, output, error);
  if (error) {
    std::cerr << "make_flag_zip: cannot rename " << partial << " to " << output << ": "
              << error.message() << '\n';
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
