// The sorted keys of the local search (see contact_key_index.h).
#include "contact_key_index.h"

#include <algorithm>

namespace NS_DIRECTORY {

namespace {

// The search's prefix test folds ASCII letters on both sides.
inline unsigned char Fold(char c) {
  // The result is unsigned so that bytes from 0x80 up, as in UTF-8 text, sort after ASCII whatever
  // the sign of char. They are not folded.
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : static_cast<unsigned char>(c);
}

int CompareFolded(const char* a, size_t al, const char* b, size_t bl) {
  // With an equal common part the shorter key comes first: "an" stands before "Anna". All keys
  // beginning with k therefore lie side by side, starting where k itself would be, which MyMark
  // depends on.
  const size_t n = al < bl ? al : bl;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return al == bl ? 0 : (al < bl ? -1 : 1);
}

// The first eight folded bytes, big-endian, zero-padded: ordering by it
// never contradicts the full order, so a sort or search compares strings
// only where these are equal.
std::uint64_t Head(const char* a, size_t al) {
  std::uint64_t h = 0;
  // "Ab" gives 0x6162000000000000.
  for (size_t i = 0; i < 8; ++i) h = (h << 8) | (i < al ? Fold(a[i]) : 0u);
  return h;
}

bool HasPrefixFolded(const char* a, size_t al, const std::string& k) {
  // Must come first; the loop below would otherwise read past the end of a shorter key.
  if (al < k.size()) return false;
  for (size_t i = 0; i < k.size(); ++i)
    if (Fold(a[i]) != Fold(k[i])) return false;
  return true;
}

}  // namespace

void CContactKeyIndex::Clear() {
  m_order.clear();
  for (auto& e : m_entries) e.clear();
  m_bValid = true;
}

// Entries point at the characters of the record's own strings and copy nothing. They hold only
// while the record stays in place and these strings are unchanged; after a change in place the
// index has to be invalidated. A contact can have up to three entries under NUMBERS, all with the
// same position.
void CContactKeyIndex::MyAdd(const Item* c, std::uint32_t pos, bool sortedInsert) {
  const std::string* fields[] = {&c->m_strOfficeNumber, &c->m_strMobileNumber, &c->m_strOtherNumber,
                                 &c->m_strNameKey, &c->m_strDisplayName};
  const int kinds[] = {NUMBERS, NUMBERS, NUMBERS, NAME_KEYS, NAMES};
  for (int i = 0; i < 5; ++i) {
    const std::string& f = *fields[i];
    if (f.empty()) continue;  // a key is never empty, so it never matches
    const Entry e{Head(f.data(), f.size()), f.data(), static_cast<std::uint32_t>(f.size()), pos};
    std::vector<Entry>& v = m_entries[kinds[i]];
    // Rebuild appends unsorted and sorts once at the end, which is cheaper than finding a place
    // for each entry.
    if (!sortedInsert) {
      v.push_back(e);
      continue;
    }
    // Lands behind equal keys. Their order among themselves does not affect a search, since
    // results are ordered by position bits.
    auto at = std::upper_bound(v.begin(), v.end(), e, [](const Entry& x, const Entry& y) {
      if (x.head != y.head) return x.head < y.head;
      return CompareFolded(x.key, x.len, y.key, y.len) < 0;
    });
    v.insert(at, e);
  }
}

void CContactKeyIndex::Rebuild(const CContactGeneralModel::ContactList& contacts) {
  Clear();
  m_order.reserve(contacts.size());
  for (auto& e : m_entries) e.reserve(contacts.size());
  for (const auto& c : contacts) {
    // The position is the size of m_order before the contact is appended, so the two lines must
    // keep this order.
    MyAdd(c.get(), static_cast<std::uint32_t>(m_order.size()), false);
    m_order.push_back({c.get(), c->m_nGroupId});
  }
  for (auto& v : m_entries)
    std::sort(v.begin(), v.end(), [](const Entry& x, const Entry& y) {
      if (x.head != y.head) return x.head < y.head;
      const int cmp = CompareFolded(x.key, x.len, y.key, y.len);
      return cmp != 0 ? cmp < 0 : x.pos < y.pos;
    });
}

void CContactKeyIndex::Insert(size_t pos, const Item* c) {
  if (!m_bValid) return;
  // A position beyond the end shows that index and book no longer agree, so the index is given up
  // until the next Rebuild.
  if (pos > m_order.size()) {
    m_bValid = false;
    return;
  }
  // Later contacts move up before the new entries are added; otherwise the new ones would be
  // shifted too. Inserting at 2 turns positions 2 and 3 into 3 and 4 and leaves 2 free. The key
  // order is not disturbed.
  for (auto& v : m_entries)
    for (Entry& e : v)
      if (e.pos >= pos) ++e.pos;
  m_order.insert(m_order.begin() + static_cast<std::ptrdiff_t>(pos), Slot{c, c->m_nGroupId});
  MyAdd(c, static_cast<std::uint32_t>(pos), true);
}

void CContactKeyIndex::Erase(const Item* c) {
  if (!m_bValid) return;
  // Found by address, not by content, as two contacts may hold the same texts.
  auto it = std::find_if(m_order.begin(), m_order.end(), [c](const Slot& s) { return s.c == c; });
  if (it == m_order.end()) {
    m_bValid = false;
    return;
  }
  const std::uint32_t pos = static_cast<std::uint32_t>(it - m_order.begin());
  m_order.erase(it);
  for (auto& v : m_entries) {
    // Removal has to precede the shift: the entries of the next contact would otherwise take over
    // pos and be removed as well.
    v.erase(std::remove_if(v.begin(), v.end(), [pos](const Entry& e) { return e.pos == pos; }), v.end());
    for (Entry& e : v)
      if (e.pos > pos) --e.pos;
  }
}

void CContactKeyIndex::MyMark(int kind, const std::string& k, std::uint64_t* words) const {
  const std::vector<Entry>& v = m_entries[kind];
  const std::uint64_t head = Head(k.data(), k.size());
  // Finds the first entry not below k, using the same order as the sort.
  auto it = std::lower_bound(v.begin(), v.end(), k, [head](const Entry& e, const std::string& key) {
    if (e.head != head) return e.head < head;
    return CompareFolded(e.key, e.len, key.data(), key.size()) < 0;
  });
  // Keys up to eight bytes are tested on the entries' own folded heads,
  // without reading the strings they point to.
  const size_t klen = k.size();
  // Keeps only as many leading bytes as k has. For "12" the shift is 48 and want is 0x3132; the
  // head of "1234", 0x3132333400000000, shifted gives the same. An empty k would ask for a shift
  // by 64, which is undefined, so the callers refuse it.
  const int shift = klen >= 8 ? 0 : static_cast<int>(8 * (8 - klen));
  const std::uint64_t want = head >> shift;
  auto begins = [&](const Entry& e) {
    if (e.len < klen || (e.head >> shift) != want) return false;
    return klen <= 8 || HasPrefixFolded(e.key, e.len, k);
  };
  // Matches are contiguous, so the first miss ends the walk. Position 70 sets bit 6 of word 1; a
  // contact matching with two numbers sets the same bit twice and is still one match.
  for (; it != v.end() && begins(*it); ++it) words[it->pos >> 6] |= std::uint64_t(1) << (it->pos & 63);
}

bool CContactKeyIndex::Mark(const std::string& k, bool numberMode, std::vector<std::uint64_t>* bits) const {
  if (!m_bValid || k.empty()) return false;
  // Rounded up to whole words: 65 contacts need 2.
  bits->assign((m_order.size() + 63) / 64, 0);
  if (numberMode) {
    MyMark(NUMBERS, k, bits->data());
    MyMark(NAME_KEYS, k, bits->data());
  } else {
    MyMark(NAMES, k, bits->data());
  }
  return true;
}

bool CContactKeyIndex::Find(const std::string& k, bool numberMode, int group,
                            std::vector<std::uint64_t>* scratch, std::vector<Hit>* out) const {
  if (!m_bValid || k.empty()) return false;
  const size_t words = (m_order.size() + 63) / 64;
  // One buffer serves as two bit sets, a and b; reusing the caller's vector avoids an allocation
  // when it is already large enough.
  scratch->assign(2 * words, 0);
  std::uint64_t* a = scratch->data();
  std::uint64_t* b = a + words;
  auto emit = [&](size_t w, std::uint64_t bitsLeft) {
    while (bitsLeft != 0) {
      // Takes the lowest set bit and then clears it, so positions come out ascending, which is
      // book order. The loop condition matters, as the builtin is undefined for 0.
      const int bit = __builtin_ctzll(bitsLeft);
      bitsLeft &= bitsLeft - 1;
      const size_t pos = w * 64 + static_cast<size_t>(bit);
      const Slot& s = m_order[pos];
      if (s.group == group || (group == 0 && s.group != 1))
        out->push_back({s.c, static_cast<std::uint32_t>(pos), s.group});
    }
  };
  if (numberMode) {
    // a: the number matches, b: the name-key matches that are not also
    // number matches go behind all of them.
    MyMark(NUMBERS, k, a);
    MyMark(NAME_KEYS, k, b);
    for (size_t w = 0; w < words; ++w) emit(w, a[w]);
    // Masking out a keeps a contact that matches by number and by name key from being listed
    // twice.
    for (size_t w = 0; w < words; ++w) emit(w, b[w] & ~a[w]);
  } else {
    MyMark(NAMES, k, a);
    for (size_t w = 0; w < words; ++w) emit(w, a[w]);
  }
  return true;
}

}  // namespace NS_DIRECTORY
