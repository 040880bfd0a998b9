#pragma once
// Realistic contact books for the benchmarks: names of several lengths and
// alphabets (Latin with and without accents, Cyrillic, Greek, Chinese, one
// word to four, a few only differing in case) and numbers that share the
// prefixes a phone book really has ("0" for the area, "01" for mobiles,
// internal short numbers), written as the book's contact file.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "testkit/xml_text.h"

namespace bench_data {

struct Contact {
  std::string name, office, mobile, other;
  int group;  // 2..4 the seed groups, 1 the blacklist
};

inline std::string Digits(std::mt19937& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
  return s;
}

inline std::vector<Contact> MakeBook(int n, int black, unsigned seed) {
  static const char* first[] = {"Anna",  "Bruno", "Carla",   "David", "Élodie", "François", "Greta", "Hugo",
                                "Irène", "Jonas", "Karin",   "Lukas", "María",  "Nils",     "Olga",  "Peter",
                                "Quinn", "Rosa",  "Søren",   "Tanja", "Ulrich", "Vera",     "Zoë",   "al",
                                "Иван",  "Ольга", "Дмитрий", "Νίκος", "Ελένη",  "王",       "李娜",  "Jo"};
  static const char* last[] = {"Meyer", "Novak",  "Schmidt",      "Larsen",   "da Costa",
                               "Weber", "Horvat", "Berg",         "Kowalski", "Dubois",
                               "Rossi", "Jansen", "Moreau",       "Fischer",  "Petrov",
                               "Nagel", "Иванов", "Παπαδόπουλος", "张伟",     "van der Berg-Smith"};
  std::mt19937 rng(seed);
  std::vector<Contact> book;
  book.reserve(n + black);
  for (int i = 0; i < n + black; ++i) {
    Contact c;
    const int words = 1 + static_cast<int>(rng() % 4);
    c.name = first[rng() % (sizeof first / sizeof *first)];
    if (words > 1) c.name += std::string(" ") + last[rng() % (sizeof last / sizeof *last)];
    if (words > 2) c.name += std::string(" ") + last[rng() % (sizeof last / sizeof *last)];
    if (rng() % 16 == 0)  // twins that differ only in case
      for (char& ch : c.name)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    c.name += " " + std::to_string(i);  // names are unique in a book
    const int kind = static_cast<int>(rng() % 10);
    if (kind < 6)
      c.office = "0" + Digits(rng, 2 + rng() % 3) + Digits(rng, 6);  // area code
    else if (kind < 8)
      c.office = Digits(rng, 3 + rng() % 2);  // internal
    else
      c.office = "00" + Digits(rng, 2) + Digits(rng, 9);  // abroad
    if (rng() % 3 != 0) c.mobile = "01" + Digits(rng, 1) + Digits(rng, 8);
    if (rng() % 7 == 0) c.other = rng() % 2 ? "*7" + Digits(rng, 2) : Digits(rng, 4);
    c.group = i < n ? 2 + static_cast<int>(rng() % 3) : 1;
    book.push_back(c);
  }
  std::shuffle(book.begin(), book.end(), rng);  // the file is in no order
  return book;
}

// The book's contact file (contact_list.xml) for these contacts.
inline std::string ContactFile(const std::vector<Contact>& book) {
  std::string xml = "<?xml version='1.0' encoding='utf-8' ?>\n<root_contact>\n";
  for (const Contact& c : book)
    xml += "\t<contact display_name=\"" + testkit::XmlAttrEscape(c.name) + "\" office_number=\"" + c.office +
           "\" mobile_number=\"" + c.mobile + "\" other_number=\"" + c.other +
           "\" line=\"0\" ring=\"\" group_id_name=\"" + std::to_string(c.group) +
           "\" default_photo=\"\" selected_photo=\"0\" is_favorate=\"0\" name_index=\"\"/>\n";
  xml += "</root_contact>\n";
  return xml;
}

}  // namespace bench_data
