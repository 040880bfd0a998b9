/*
 * Checks the linked list, the pair list and the bare chain functions. Strings with a visible
 * reference count and objects that log their destruction show when a stored value is shared or
 * destroyed. Misuse such as erasing the end position is expected to be reported through the trace
 * and to leave the list unchanged.
 */
#include "qyx/list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qyx/refstring.h"
#include "qyx/trace.h"

using QYX_ListHelper::chObjList_dynamic;
using QYX_ListHelper::chPairList_dynamic;
typedef QYX_StringHelper::chReferenceStringT<char> Str;

namespace {

// Borrowed pointer to a test's local vector: null switches recording off, and a test sets it back
// to null before that vector goes away.
std::vector<std::string>* g_events = nullptr;

struct Tracked {
  explicit Tracked(std::string n = "") : name(std::move(n)) {}
  // Declaring the copy constructor leaves the class without a move constructor, so a temporary
  // keeps its name and its destruction is logged under it.
  Tracked(const Tracked& o) : name(o.name) {}
  ~Tracked() {
    if (g_events) g_events->push_back("~" + name);
  }
  std::string name;
};

template <class L>
std::string Joined(const L& list) {
  std::string out;
  for (auto it = list.begin(); it != list.end(); ++it) out += static_cast<const char*>(*it), out += ',';
  return out;
}

}  // namespace

TEST(List, AppendInsertAndWalkInOrder) {
  chObjList_dynamic<Str, 16> list;
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.begin(), list.end());
  list.push_back(Str("b", -1));
  list.push_back(Str("d", -1));
  auto d = list.begin();
  ++d;
  list.insert(d, Str("c", -1));
  list.insert(list.begin(), Str("a", -1));
  EXPECT_EQ(list.size(), 4);
  EXPECT_EQ(Joined(list), "a,b,c,d,");
  // Walk backwards through the sentinel too.
  auto it = list.end();
  --it;
  EXPECT_STREQ(*it, "d");

  // Stored strings share the caller's block.
  Str shared("shared", -1);
  list.push_back(shared);
  EXPECT_EQ(shared.getStringData()->m_nReferenceCount, 2);
  list.clear();
  EXPECT_EQ(shared.getStringData()->m_nReferenceCount, 1);
  EXPECT_EQ(list.size(), 0);
}

TEST(List, EraseDestroysTheValueAndKeepsTheCount) {
  std::vector<std::string> events;
  g_events = &events;
  {
    chObjList_dynamic<Tracked, 16> list;
    for (const char* n : {"x", "y", "z"}) list.push_back(Tracked(n));
    // push_back took temporaries, whose destruction was logged too; from here on just the list's
    // own values count.
    events.clear();
    auto it = list.begin();
    ++it;
    auto next = list.erase(it);
    EXPECT_EQ(next->name, "z");
    EXPECT_EQ(events, std::vector<std::string>{"~y"});
    EXPECT_EQ(list.size(), 2);
    events.clear();
  }
  EXPECT_EQ(events, (std::vector<std::string>{"~x", "~z"}));  // the destructor clears
  g_events = nullptr;
}

TEST(List, EdgeCasesReportAndChangeNothing) {
  chObjList_dynamic<int, 16> list;
  qyx::TraceClear();
  list.clear();  // empty: nothing
  EXPECT_TRUE(qyx::TraceSnapshot().empty());
  list.erase(list.end());
  EXPECT_TRUE(qyx::TraceContains("!empty() && it.m_pThisNode != &m_vRootChain"));
  list.push_back(1);
  qyx::TraceClear();
  list.erase(list.end());
  EXPECT_EQ(qyx::TraceCount(qyx::TraceKind::Error, "!empty() && it.m_pThisNode != &m_vRootChain"), 1u);
  EXPECT_EQ(list.size(), 1);
  EXPECT_EQ(*list.begin(), 1);
}

TEST(List, PoolReusesNodesAcrossManyInsertsAndErases) {
  chObjList_dynamic<int, 16> list;
  for (int round = 0; round < 50; ++round) {
    for (int i = 0; i < 40; ++i) list.push_back(i);
    int sum = 0;
    for (auto it = list.begin(); it != list.end();) {
      sum += *it;
      // erase returns the position after the removed node; the old iterator no longer stands on a
      // live node and must not be stepped.
      it = (*it % 2) ? list.erase(it) : ++it;
    }
    // 0 to 39 add up to 780, so erasing the twenty odd values made the walk skip nothing.
    EXPECT_EQ(sum, 780);
    EXPECT_EQ(list.size(), 20);
    list.clear();
  }
  chObjList_dynamic<int, 16> a;
  a.push_back(1);
  a.push_back(2);
  chObjList_dynamic<int, 16> b(a);
  a.clear();
  EXPECT_EQ(b.size(), 2);
  EXPECT_EQ(*b.begin(), 1);
}

TEST(List, PairNodesDestroyValueThenKey) {
  std::vector<std::string> events;
  {
    chPairList_dynamic<Tracked, Tracked, 16> pairs;
    pairs.push_back(Tracked("key"), Tracked("value"));
    EXPECT_EQ(pairs.size(), 1);
    EXPECT_EQ(pairs.begin()->key.name, "key");
    // Recording starts after push_back, so the temporaries passed in are not logged; the closing
    // brace then destroys the one pair.
    g_events = &events;
  }
  g_events = nullptr;
  EXPECT_EQ(events, (std::vector<std::string>{"~value", "~key"}));
}

TEST(Chain, LinkAndUnlink) {
  using namespace QYX_ChainHelper;
  list_chain_pointer a, b, c;
  link_list_node(&a, &b);
  link_list_node(&b, &c);
  EXPECT_EQ(pointer_chain_pNext(&a), &b);
  EXPECT_EQ(pointer_chain_pPrev(&c), &b);
  // Joins a to c and clears b's own links, so a removed node does not lead back into the chain.
  unlink_list_node(&b);
  EXPECT_EQ(a.pNext, &c);
  EXPECT_EQ(c.pPrev, &a);
  EXPECT_EQ(b.pNext, nullptr);
  EXPECT_EQ(b.pPrev, nullptr);
  // With null on one side nothing is linked, and b stays without a predecessor.
  link_list_node(nullptr, &b);
  EXPECT_EQ(b.pPrev, nullptr);
  unlink_list_node(&a);  // first of a chain
  EXPECT_EQ(c.pPrev, nullptr);
  qyx::TraceClear();
  unlink_list_node(nullptr);
  EXPECT_TRUE(qyx::TraceContains("pNode != NULL"));
}
