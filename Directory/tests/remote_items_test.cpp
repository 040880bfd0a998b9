// The remote phonebook's page tree: its iterator visits every node once, and
// a misused iterator stops the program in every build type.
#include "Directory/remote_items.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>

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
