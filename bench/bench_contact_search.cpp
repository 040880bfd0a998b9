// Local contact search: the latency of one keystroke, typed one key at a
// time (digits and letters) into the book's synchronous search, next to a
// plain linear scan of the same book doing the same matching and page, in
// the same run. Books: 1,000 contacts plus 30 blacklisted, and 10,000.
//
//   ninja -C build bench_contact_search && ./build/Directory/bench/bench_contact_search
//
// Prints, per book and key kind, the median and the 99th percentile of both
// and the ratio scan / search.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Directory/contact_general_model.h"
#include "Directory/contact_search.h"
#include "Directory/directory_services.h"
#include "Sorvel/charmap.h"
#include "qyx/file.h"
#include "qyx/root.h"
#include "ressic/ressic.h"

using NS_DIRECTORY::CContactGeneralModel;

namespace {

// No GUI in this process: notifications and timers go nowhere.
class SilentPlatform : public NS_DIRECTORY::IDirectoryPlatform {
 public:
  void NotifyApp(bool, unsigned, unsigned, unsigned) override {}
  void SetTimer(unsigned, unsigned) override {}
  void KillTimer(unsigned) override {}
};

const char* kFirst[] = {"Alice", "Bruno", "Carla", "David", "Elena", "Frank", "Greta", "Hugo", "Irene", "Jonas",
                        "Karin", "Lukas", "Maria", "Nils", "Olga", "Peter", "Quinn", "Rosa", "Sven", "Tanja",
                        "Ulrich", "Vera", "Walter", "Xenia", "Yusuf", "Zora"};
const char* kLast[] = {"Meyer", "Novak", "Schmidt", "Larsen", "Costa", "Weber", "Horvat", "Berg", "Kowalski",
                       "Dubois", "Rossi", "Jansen", "Moreau", "Fischer", "Petrov", "Nagel"};

std::string Digits(std::mt19937& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
  return s;
}

struct Book {
  std::vector<std::string> names;
  std::vector<std::string> numbers;
};

// Writes the contact file of a book and loads it.
Book MakeBook(int contacts, int black) {
  char tmpl[] = "/tmp/bench_contact_search.XXXXXX";
  const char* dir = mkdtemp(tmpl);
  qyx::SetRoot(dir ? dir : "/tmp");
  CContactGeneralModel::ReleaseInstance();
  std::mt19937 rng(12345 + contacts);
  Book book;
  std::string xml = "<root_contact>";
  for (int i = 0; i < contacts + black; ++i) {
    const std::string name = std::string(kFirst[rng() % 26]) + " " + kLast[rng() % 16] + " " + std::to_string(i);
    const std::string office = Digits(rng, 7 + rng() % 4);
    const std::string mobile = rng() % 2 ? "0" + Digits(rng, 9) : "";
    book.names.push_back(name);
    book.numbers.push_back(office);
    xml += "<contact display_name=\"" + name + "\" office_number=\"" + office + "\" mobile_number=\"" + mobile +
           "\" group_id_name=\"" + (i < contacts ? std::to_string(2 + i % 3) : "1") + "\"/>";
  }
  xml += "</root_contact>";
  qyx::WriteFileAtomic("/config/data/contact_list.xml", xml.data(), xml.size());
  CContactGeneralModel* model = CContactGeneralModel::GetInstance();
  model->SetMaxContactCount(contacts + 1);
  model->SetMaxBlackCount(black + 1);
  model->ReloadContactXml();
  return book;
}

// The plain scan: the whole book walked for every keystroke, number matches
// then name-key matches (digits) or name matches (letters), the page of the
// first rows converted as the search converts them.
int PlainScan(const CContactGeneralModel& model, const std::string& key, int page,
              std::vector<ContactGeneralItemData>* rows) {
  std::string k(key);
  for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto begins = [&](const std::string& f) {
    return Ressic_StringCompare(f, k, 0, static_cast<int>(k.size()), false) == 0;
  };
  const bool digits = std::isdigit(static_cast<unsigned char>(k[0])) != 0;
  std::vector<const CContactGeneralModel::ItemData*> first, second;
  CContactGeneralModel::CReadGuard guard(model);
  for (const auto& c : model.ContactListForRead()) {
    if (c->m_nGroupId == 1) continue;
    if (digits) {
      if (begins(c->m_strOfficeNumber) || begins(c->m_strMobileNumber) || begins(c->m_strOtherNumber))
        first.push_back(c.get());
      else if (begins(c->m_strNameKey))
        second.push_back(c.get());
    } else if (begins(c->m_strDisplayName)) {
      first.push_back(c.get());
    }
  }
  first.insert(first.end(), second.begin(), second.end());
  rows->clear();
  for (int i = 0; i < page && i < static_cast<int>(first.size()); ++i) {
    ContactGeneralItemData row;
    if (model.MyID2CGID(&row, *first[i])) rows->push_back(row);
  }
  return static_cast<int>(first.size());
}

struct Stats {
  double median, p99;
};

Stats Summary(std::vector<double> us) {
  std::sort(us.begin(), us.end());
  const size_t n = us.size();
  return {us[n / 2], us[std::min(n - 1, static_cast<size_t>(n * 0.99))]};
}

// Types each word one key at a time (after clearing with an empty key, as
// the GUI does), timing the search and the scan of every keystroke.
void Run(const char* bookName, const char* kind, const std::vector<std::string>& words) {
  CContactGeneralModel* model = CContactGeneralModel::GetInstance();
  const int page = 10;  // rows on one screen
  std::vector<double> search, scan;
  long mismatches = 0;
  for (int rep = 0; rep < 3; ++rep) {
    for (const std::string& word : words) {
      ContactGeneralSearchItemListData reset;
      model->Search(&reset, "local_contact_1", "");
      for (size_t len = 1; len <= word.size(); ++len) {
        const std::string key = word.substr(0, len);
        ContactGeneralSearchItemListData r;
        r.m_nCountToGet = page;
        auto t0 = std::chrono::steady_clock::now();
        model->Search(&r, "local_contact_1", key);
        auto t1 = std::chrono::steady_clock::now();
        std::vector<ContactGeneralItemData> rows;
        const int total = PlainScan(*model, key, page, &rows);
        auto t2 = std::chrono::steady_clock::now();
        search.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        scan.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        if (total != r.m_nTotalCount) ++mismatches;
      }
    }
  }
  const Stats s = Summary(search), p = Summary(scan);
  std::printf("%-22s %-8s %6zu keys | search median %8.1f us  p99 %8.1f us | scan median %8.1f us  p99 %8.1f us"
              " | ratio median %5.1fx  p99 %5.1fx%s\n",
              bookName, kind, search.size(), s.median, s.p99, p.median, p.p99, p.median / s.median, p.p99 / s.p99,
              mismatches ? "  TOTALS DIFFER" : "");
}

void Measure(const char* bookName, int contacts, int black) {
  const Book book = MakeBook(contacts, black);
  std::mt19937 rng(7);
  std::vector<std::string> digitWords, letterWords;
  for (int i = 0; i < 60; ++i) {
    const size_t pick = rng() % contacts;
    digitWords.push_back(book.numbers[pick].substr(0, 6));
    // Typed on the dial pad: the keypad digits of the name.
    digitWords.push_back(Sorvel_ToKeyString(book.names[pick]).substr(0, 5));
    letterWords.push_back(book.names[pick].substr(0, 8));
  }
  Run(bookName, "digits", digitWords);
  Run(bookName, "letters", letterWords);
  CContactGeneralModel::ReleaseInstance();
}

}  // namespace

int main() {
  SilentPlatform platform;
  NS_DIRECTORY::SetDirectoryPlatform(&platform);
  Measure("1,000 + 30 blacklisted", 1000, 30);
  Measure("10,000", 10000, 0);
  NS_DIRECTORY::SetDirectoryPlatform(nullptr);
  return 0;
}
