#pragma once
// What the local search matches on, kept sorted so that a key is answered
// without walking the whole book: the three numbers of every contact, its
// name in keypad digits and its display name, each compared without regard
// to the case of ASCII letters (the search's prefix test).
//
// The entries point into the book's own records and carry the contact's
// position in the book. The book changes the index only while it holds its
// guard exclusively; searches read it under the shared guard. A change the
// index does not follow one by one (several contacts removed, numbers
// changed in place, a contact moved to another group) marks it out of date;
// the book builds it again before it releases the change, and a search that
// finds it out of date walks the book instead, with the same result.
#include <cstdint>
#include <string>
#include <vector>

#include "Directory/contact_general_model.h"

namespace NS_DIRECTORY {

class CContactKeyIndex {
 public:
  typedef CContactGeneralModel::ItemData Item;
  // One match: the contact, its position in the book and its group.
  struct Hit {
    const Item* c;
    std::uint32_t pos;
    int group;
  };
  static constexpr std::uint32_t kNoPos = 0xFFFFFFFFu;  // a match found by walking the book

  // ---- Changes (GUI thread, book guard held exclusively) ----
  // An empty book; the index is up to date.
  void Clear();
  // Everything again from the book's list.
  void Rebuild(const CContactGeneralModel::ContactList& contacts);
  // c was put at position pos of the book (no-op while out of date).
  void Insert(size_t pos, const Item* c);
  // c is about to leave the book (no-op while out of date).
  void Erase(const Item* c);
  // The book changed in a way the index has not followed.
  void Invalidate() { m_bValid = false; }
  bool IsValid() const { return m_bValid; }

  // ---- Searching (book guard held, shared or exclusive) ----
  // The matches of the lower-cased key k in group (0: every group but the
  // blacklist, 1 the blacklist alone, others that group), appended to out
  // in the search's result order: in number mode the contacts with a number
  // beginning with k, then those whose name key does, each part in book
  // order; in name mode those whose display name does, in book order.
  // scratch is the caller's to keep between searches. False (out
  // untouched) when the index is out of date.
  bool Find(const std::string& k, bool numberMode, int group, std::vector<std::uint64_t>* scratch,
            std::vector<Hit>* out) const;
  // Marks in bits (one per position) every contact that matches k at all:
  // in number mode by a number or the name key, in name mode by the display
  // name. False when the index is out of date.
  bool Mark(const std::string& k, bool numberMode, std::vector<std::uint64_t>* bits) const;

  size_t Size() const { return m_order.size(); }

 private:
  struct Entry {
    std::uint64_t head;  // the first eight bytes of the key, folded
    const char* key;
    std::uint32_t len;
    std::uint32_t pos;
  };
  enum { NUMBERS = 0, NAME_KEYS = 1, NAMES = 2, KINDS = 3 };

  void MyAdd(const Item* c, std::uint32_t pos, bool sortedInsert);
  // Sets the bit of the position of every entry of this kind beginning with k.
  void MyMark(int kind, const std::string& k, std::uint64_t* words) const;

  bool m_bValid = true;
  // The book's contacts in book order, each with its group (read here so
  // that a search never has to touch the records of the contacts it skips;
  // the book rebuilds the index when it moves a contact to another group).
  struct Slot {
    const Item* c;
    int group;
  };
  std::vector<Slot> m_order;
  std::vector<Entry> m_entries[KINDS];
};

}  // namespace NS_DIRECTORY
