// GUI-thread changes against searching threads: the readers walk the book
// and a pointer cache under the book's guard while the GUI thread adds,
// renames, changes, moves and removes contacts. Meant for the thread
// sanitizer build as well as the normal one.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "test_helpers.h"

using namespace directory_test;

namespace {

// A search cache of pointers into the book, like the real search helpers.
class PointerCache : public NS_DIRECTORY::ISearchCache {
 public:
  // Forgetting the pointers makes the next Search collect them anew from the book. A pointer kept
  // past the removal of its contact would dangle.
  void ResetKey() override {
    std::lock_guard<std::mutex> lock(m_lock);
    m_items.clear();
  }
  // Called with the book's guard held (shared).
  size_t Search(const Model& book, const std::string& prefix) {
    // The book's guard is shared, so two readers can be in here at once with the same cache;
    // m_lock is what protects the vector between them.
    std::lock_guard<std::mutex> lock(m_lock);
    // An empty vector doubles as "not filled yet", so a search without matches scans the book
    // again on its next pass.
    if (m_items.empty())
      for (const auto& c : book.ContactListForRead())
        if (c->m_strDisplayName.compare(0, prefix.size(), prefix) == 0) m_items.push_back(c.get());
    size_t bytes = 0;
    // Reads through the stored pointers, so a contact freed or changed while a reader holds the
    // guard shows up as a bad access or a data race.
    for (const Model::ItemData* c : m_items) {
      ContactGeneralItemData row;
      if (book.MyID2CGID(&row, *c)) bytes += row.m_strDisplayName.size() + row.m_strMobileNumber.size();
      bytes += c->m_strNameKey.size() + c->m_strOfficeNumber.size();
    }
    return bytes;
  }

 private:
  std::mutex m_lock;
  std::vector<const Model::ItemData*> m_items;
};

class PointerCacheProvider : public NS_DIRECTORY::ISearchCacheProvider {
 public:
  // Hands out members of the provider, which keeps ownership; the Destroy calls therefore have
  // nothing to free. The provider must outlive the book's use of it.
  NS_DIRECTORY::ISearchCache* CreateSearchHelper() override { return &helper; }
  void DestroySearchHelper(NS_DIRECTORY::ISearchCache*) override {}
  NS_DIRECTORY::ISearchCache* CreateSearchAction() override { return &action; }
  void DestroySearchAction(NS_DIRECTORY::ISearchCache*) override {}
  PointerCache helper, action;
};

TEST(GuardStress, SearchesReadWhileTheGuiThreadChangesTheBook) {
  ServiceDoubles services;
  PointerCacheProvider caches;
  // Installed before the first GetInstance, so the book has the caches from its first change on.
  NS_DIRECTORY::SetSearchCacheProvider(&caches);
  Model* book = Model::GetInstance();
  // These 50 contacts start with "s", so readers looking for that prefix have matches from the
  // start; the "c" contacts appear in the loop further down.
  for (int i = 0; i < 50; ++i)
    ASSERT_GE(book->AddContact("Friend", Contact("seed" + std::to_string(i), "1")), 0);

  std::atomic<bool> stop{false};
  std::atomic<long> passes{0};
  std::vector<std::thread> readers;
  readers.reserve(4);
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&, t] {
      // Threads 0 and 2 share one cache and 1 and 3 the other, so each cache has two competing
      // readers.
      PointerCache& cache = t % 2 ? caches.helper : caches.action;
      while (!stop.load()) {
        // Held over both the search and the group walk, because the pointers and list references
        // are valid only under the guard.
        Model::CReadGuard guard(*book);
        size_t n = cache.Search(*book, t < 2 ? "c" : "s");
        for (const auto& g : book->GroupListForRead()) n += g->m_strDisplayName.size();
        if (n != static_cast<size_t>(-1)) passes.fetch_add(1);
      }
    });
  }
  // This thread takes no guard itself; the locking has to come from the model's changing calls.
  for (int i = 0; i < 60; ++i) {
    const std::string name = "c" + std::to_string(i);
    ASSERT_GE(book->AddContact("Family", Contact(name, "100")), 0);
    ContactGeneralItemData changed = Contact(name, "200", "300");
    changed.m_strGroupName = "Friend";
    // Changes the numbers and moves the contact from Family to Friend in one call.
    ASSERT_GE(book->UpdateContactData(name, changed), 0);
    changed.m_strDisplayName = name + "x";
    // The first argument is still the old name while the data holds the new one, which makes this
    // a rename: c0 becomes c0x.
    ASSERT_GE(book->UpdateContactData(name, changed), 0);
    // For i from 50 to 59 the seeds 0 to 9 come round again although they are already in Company;
    // the move must still answer 0.
    ASSERT_EQ(book->MoveListToGroup({name + "x", "seed" + std::to_string(i % 50)}, "Company"), 0);
    // Holds for i = 0, 3, ... 57, which is 20 of the 60 added contacts, so 40 stay.
    if (i % 3 == 0) {
      ASSERT_TRUE(book->RemoveContact(name + "x"));
    }
    if (i % 20 == 19) {
      ASSERT_GE(book->AddGroup(Group("g" + std::to_string(i))), 0);
    }
  }
  // This and the reload run while the readers are still active, since stop is set only afterwards.
  ASSERT_TRUE(book->RemoveAllContacts(3));
  ASSERT_TRUE(book->ReloadContactXml());
  stop = true;
  // The readers use the book and the caches, so they must have ended before the book is released
  // and the locals go away.
  for (auto& r : readers) r.join();
  EXPECT_GT(passes.load(), 0);
  EXPECT_EQ(book->GetCurrentContactCount(), 50 + 40);
  Model::ReleaseInstance();
}

}  // namespace
