// The remote phonebook's page tree: its iterator visits every node once, and
// a misused iterator stops the program in every build type.
#include "Directory/remote_items.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

typedef NS_DIRECTORY::TinyTree<int, std::string> Tree;

TEST(TinyTreeIterator, VisitsEveryIndexedNodeOnce) {
  Tree tree;
  Tree::TinyNode* root = tree.SetRoot(0, "root");
  Tree::TinyNode* a = root->AddChild(1, "a");
  a->AddChild(2, "a/b");
  root->AddChild(3, "c");
  std::map<std::string, int> seen;
  for (Tree::iterator it = tree.begin(); it != tree.end(); ++it) {
    ++seen[it->GetKey()];
    EXPECT_EQ(tree.Find(it->GetKey())->GetData(), *it);
  }
  const std::map<std::string, int> expected = {{"a", 1}, {"a/b", 1}, {"c", 1}, {"root", 1}};
  EXPECT_EQ(expected, seen);
}

// Keys whose index hashes are equal: "\x01\x00" and "\x00\x05" both hash
// to 5, so every pair below shares a hash with a different key.
std::string CollidingKey(int n, bool second) {
  std::string key = "k" + std::to_string(n);
  key += second ? std::string("\x00\x05", 2) : std::string("\x01\x00", 2);
  return key;
}

// Nodes added and subtrees removed at random, large enough for the index to
// grow and for runs of colliding and neighbouring slots: after every step
// each key finds its own node, removed keys find nothing, and the iterator
// and the size agree with the nodes in the tree.
TEST(TinyTreeIndex, FindsEveryNodeThroughAddsAndSubtreeRemovals) {
  ASSERT_EQ(Tree::HashOf(CollidingKey(1, false)), Tree::HashOf(CollidingKey(1, true)));
  ASSERT_EQ(Tree::HashOf("abc"), NS_DIRECTORY::str_hash()("abc"));
  ASSERT_EQ(Tree::HashOn(Tree::HashOf("ab"), "c"), Tree::HashOf("abc"));
  Tree tree;
  tree.SetRoot(0, "root");
  std::map<std::string, Tree::TinyNode*> live = {{"root", tree.GetRoot()}};
  std::vector<std::string> order = {"root"};
  std::mt19937 rng(25);
  int next = 1;
  auto dropSubtree = [&](Tree::TinyNode* top) {
    std::vector<Tree::TinyNode*> stack(top->GetChildren().begin(), top->GetChildren().end());
    while (!stack.empty()) {
      Tree::TinyNode* n = stack.back();
      stack.pop_back();
      live.erase(n->GetKey());
      stack.insert(stack.end(), n->GetChildren().begin(), n->GetChildren().end());
    }
    top->RemoveChildren();
  };
  for (int step = 0; step < 6000; ++step) {
    std::vector<std::string> keys;
    keys.reserve(live.size());
    for (const auto& entry : live) keys.push_back(entry.first);
    Tree::TinyNode* at = live[keys[rng() % keys.size()]];
    if (rng() % 10 < 8 || live.size() < 4) {
      const int n = next++;
      const std::string key = n % 3 == 0 ? CollidingKey(n, false) : "node" + std::to_string(n);
      live[key] = at->AddChild(n, key);
      if (n % 3 == 0) {
        const std::string twin = CollidingKey(n, true);
        live[twin] = at->AddChild(-n, twin);
      }
    } else {
      dropSubtree(at);
    }
    if (step % 500 != 0 && step != 5999) continue;
    ASSERT_EQ(tree.Size(), live.size());
    for (const auto& entry : live) ASSERT_EQ(tree.Find(entry.first), entry.second) << entry.first;
    std::set<Tree::TinyNode*> visited;
    for (Tree::iterator it = tree.begin(); it != tree.end(); ++it)
      ASSERT_TRUE(visited.insert(it.operator->()).second);
    ASSERT_EQ(visited.size(), live.size());
  }
  for (int n = 1; n < next; ++n) {
    const std::string key = n % 3 == 0 ? CollidingKey(n, false) : "node" + std::to_string(n);
    if (live.count(key) == 0) {
      ASSERT_EQ(tree.Find(key), nullptr) << key;
    }
  }
}

// A page's many children leave the index at once (the index is filled again
// with the rest); a few leave one by one. Either way every other node is
// still found, colliding keys included, and the removed ones are not.
TEST(TinyTreeIndex, RemovingAPageOfChildrenKeepsEveryOtherNodeFound) {
  for (int children : {10, 300}) {
    SCOPED_TRACE(children);
    Tree tree;
    Tree::TinyNode* root = tree.SetRoot(0, "root");
    std::map<std::string, Tree::TinyNode*> others = {{"root", root}};
    Tree::TinyNode* page = root->AddChild(1, "page");
    others["page"] = page;
    // Keys whose hashes the page's children share.
    for (int n = 0; n < 40; ++n) others[CollidingKey(n, false)] = root->AddChild(n, CollidingKey(n, false));
    std::vector<std::string> gone;
    for (int n = 0; n < children; ++n) {
      const std::string key = CollidingKey(n, true);
      Tree::TinyNode* child = page->AddChild(n, key);
      gone.push_back(key);
      if (n % 50 == 0) {
        child->AddChild(-n, "grandchild" + std::to_string(n));
        gone.push_back("grandchild" + std::to_string(n));
      }
    }
    page->RemoveChildren();
    EXPECT_EQ(tree.Size(), others.size());
    for (const auto& entry : others) EXPECT_EQ(tree.Find(entry.first), entry.second) << entry.first;
    for (const std::string& key : gone) EXPECT_EQ(tree.Find(key), nullptr) << key;
    // The index takes new nodes as before.
    Tree::TinyNode* again = page->AddChild(7, CollidingKey(3, true));
    EXPECT_EQ(tree.Find(CollidingKey(3, true)), again);
    EXPECT_EQ(tree.Find(CollidingKey(3, false)), others[CollidingKey(3, false)]);
  }
}

TEST(TinyTreeIteratorDeath, IteratorOfNoTreeStops) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(
      {
        Tree::iterator none;
        std::fprintf(stdout, "%d\n", *none);
      },
      ::testing::KilledBySignal(SIGABRT), "TinyTree: Assertion `m_pTree != __null' failed");
}

TEST(TinyTreeIteratorDeath, IteratorOnNoNodeStops) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(
      {
        Tree tree;
        tree.SetRoot(7, "root");
        std::fprintf(stdout, "%s\n", tree.end()->GetKey().c_str());
      },
      ::testing::KilledBySignal(SIGABRT), "TinyTree: Assertion `pNode != __null' failed");
}

}  // namespace
