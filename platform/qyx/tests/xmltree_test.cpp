/*
 * Checks the XML tree through its public calls: linking nodes under a parent, writing and reading
 * an element's text value, attributes and export, and parsing. Each test builds its own nodes and
 * inspects them through the child and sibling pointers or through the exported text. Names
 * flattens a child list into one string, so a single comparison covers both membership and order.
 */
#include "qyx/xmltree.h"

#include <gtest/gtest.h>

#include <string>

#include "qyx/trace.h"

using namespace QYX_FileHelper;

namespace {
// Puts a comma after each name, so children a and b give "a,b," and an empty parent gives an empty
// string. It follows the forward links alone; parent, previous and last-child links need their own
// checks.
std::string Names(const xmlBaseNode* parent) {
  std::string out;
  for (xmlBaseNode* n = parent->get_pFirstChild(); n; n = n->get_pNext()) {
    out += n->GetName();
    out += ',';
  }
  return out;
}
}  // namespace

TEST(XmlTree, PushBackChildBranchAppendsAWholeSiblingChain) {
  xmlDocument doc;
  xmlElement* root = doc.AddChildElement("root");
  root->AddChildElement("a");
  auto* b = new xmlElement("b");
  auto* c = new xmlElement("c");
  // Joined while neither node has a parent, so the push below receives b as the head of a two-node
  // chain.
  xmlBaseNode::link_sibling_node(b, c);
  EXPECT_EQ(root->push_back_child_branch(b), b);
  EXPECT_EQ(Names(root), "a,b,c,");
  // The last child has to move to the chain's end, not to the node that was passed in.
  EXPECT_EQ(root->get_pLastChild(), c);
  EXPECT_EQ(c->get_pParent(), root);
  EXPECT_EQ(b->get_pPrev()->GetName(), std::string("a"));
  EXPECT_EQ(xmlBaseNode::get_branch_tail(root->get_pFirstChild()), c);

  root->AddFirstChildElement("first");
  EXPECT_EQ(Names(root), "first,a,b,c,");

  // A node that already has a parent is refused.
  qyx::TraceClear();
  // b now has both a parent and a previous sibling, so the call must leave the list as it was.
  root->push_back_child_branch(b);
  EXPECT_TRUE(qyx::TraceContains(
      "pNewBranch != NULL && pNewBranch->get_pParent() == NULL && pNewBranch->get_pPrev() == NULL"));
  EXPECT_EQ(Names(root), "first,a,b,c,");

  EXPECT_TRUE(root->DeleteChild(b));
  EXPECT_EQ(Names(root), "first,a,c,");
  EXPECT_FALSE(root->DeleteChild(root));

  // Empty parent: the chain's first node becomes the first child.
  xmlElement lone("lone");
  lone.push_back_child_branch(new xmlText("t"));
  EXPECT_EQ(lone.get_pFirstChild(), lone.get_pLastChild());
}

TEST(XmlTree, SetValueAndPeekValue) {
  xmlElement e("e");
  xmlString out("unchanged", -1);
  EXPECT_EQ(e.PeekValue(out), 0);     // no child
  EXPECT_EQ(e.SetValue("12345"), 1);  // creates the text child
  ASSERT_NE(e.get_pFirstChild(), nullptr);
  EXPECT_EQ(e.get_pFirstChild()->GetNodeType(), xmlNodeText);
  EXPECT_EQ(e.PeekValue(out), 1);
  EXPECT_STREQ(out, "12345");
  EXPECT_EQ(e.SetValue("true"), 1);  // rewrites the same child
  EXPECT_EQ(e.get_pFirstChild(), e.get_pLastChild());
  EXPECT_STREQ(e.GetValue(), "true");
  // The array is exactly full: five letters and the terminator.
  const char six[6] = "false";
  EXPECT_EQ(e.SetValue(six), 1);
  EXPECT_STREQ(e.GetValue(), "false");

  xmlElement parent("p");
  xmlElement* child = parent.AddChildElement("child");
  // An element child blocks the text value: the call answers 0 and the existing child stays.
  EXPECT_EQ(parent.SetValue("x"), 0);
  EXPECT_EQ(parent.get_pFirstChild(), child);
  EXPECT_EQ(parent.get_pLastChild(), child);

  xmlElement twoTexts("t");
  twoTexts.push_back_child_branch(new xmlText("a"));
  twoTexts.push_back_child_branch(new xmlText("b"));
  // A known value, so that a peek that fails but still writes would show.
  out = "kept";
  EXPECT_EQ(twoTexts.PeekValue(out), 0);
  EXPECT_STREQ(out, "kept");
  EXPECT_EQ(twoTexts.SetValue("x"), 0);
}

TEST(XmlTree, AttributesFindAndExport) {
  xmlDocument doc;
  xmlElement* root = doc.AddChildElement("SetDoNotDisturb");
  root->SetAttribute("xmlns", "urn:x");
  // Holds the characters the export below has to escape: the less-than sign, the ampersand and the
  // double quote.
  root->SetAttribute("b", "1 < 2 & \"q\"");
  root->SetAttribute("xmlns", "urn:y");  // replaces, keeps the order
  root->AddChildElement("doNotDisturbOn")->SetValue("true");
  root->AddChildElement("empty");
  EXPECT_STREQ(root->GetAttributeValue("xmlns"), "urn:y");
  EXPECT_TRUE(root->GetAttributeValue("missing").IsEmpty());
  EXPECT_FALSE(root->HasAttribute("missing"));
  EXPECT_EQ(doc.FindChildElement("SetDoNotDisturb"), root);
  EXPECT_EQ(doc.FindChildElement("other"), nullptr);
  EXPECT_STREQ(root->FindChildElement("doNotDisturbOn")->GetValue(), "true");
  EXPECT_EQ(root->GetFirstChildElement()->GetNextSiblingElement()->GetName(), std::string("empty"));
  EXPECT_STREQ(doc.ExportToText(),
               "<SetDoNotDisturb xmlns=\"urn:y\" b=\"1 &lt; 2 &amp; &quot;q&quot;\">\n"
               "    <doNotDisturbOn>true</doNotDisturbOn>\n"
               "    <empty />\n"
               "</SetDoNotDisturb>\n");
}

TEST(XmlTree, ParseDocumentKeepsTopLevelNodesInOrder) {
  xmlDocument doc;
  ASSERT_NE(doc.ParseDocument("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                              "<DoNotDisturbEvent><doNotDisturbOn>TRUE</doNotDisturbOn></DoNotDisturbEvent>"
                              "<!-- note --><ForwardingEvent a='1'/>"),
            0);
  // The input has no space before the closing mark but the answer does, so this is not a verbatim
  // copy.
  EXPECT_STREQ(doc.GetDeclaration(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>");
  // A comment node's name is its text, surrounding spaces included.
  EXPECT_EQ(Names(&doc), "DoNotDisturbEvent, note ,ForwardingEvent,");
  xmlBaseNode* comment = doc.get_pFirstChild()->get_pNext();
  EXPECT_EQ(comment->GetNodeType(), xmlNodeComment);
  EXPECT_EQ(doc.get_pLastChild()->GetNodeType(), xmlNodeElement);
  // b is not closed. A failed parse also drops the three nodes of the successful one before it.
  EXPECT_EQ(doc.ParseDocument("<a><b></a>"), 0);
  EXPECT_EQ(doc.get_pFirstChild(), nullptr);
  EXPECT_EQ(doc.ParseDocument(nullptr), 0);
}
