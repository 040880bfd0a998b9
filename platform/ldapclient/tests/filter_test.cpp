/*
 * Checks the pure text helpers of the LDAP client, comparing returned strings and lists without
 * contacting a server. A search key is escaped first and then put into the configured name and
 * number filters, so it can only ever be a value and not filter syntax. The remaining tests cover
 * turning the server and port settings into a URL, splitting attribute lists, and shortening text
 * at a byte limit.
 */
#include "ldapclient/filter.h"

#include <gtest/gtest.h>

#include <string>

using ldapclient::BuildSearchFilter;
using ldapclient::CutText;
using ldapclient::EscapeFilterValue;
using ldapclient::ServerUrl;
using ldapclient::SplitAttributes;

TEST(LdapFilter, EscapesEveryFilterSpecialAndNothingElse) {
  const struct {
    std::string in;
    // The strings hold raw bytes, so the row with a zero byte gives its length, 3; a plain literal
    // would end at "a".
    std::string out;
  } cases[] = {
      {"Smith", "Smith"},
      {"*", "\\2a"},
      {"*)(objectClass=*", "\\2a\\29\\28objectClass=\\2a"},
      {"a\\b", "a\\5cb"},
      {std::string("a\0b", 3), "a\\00b"},
      {"M\xc3\xbcller +49 (0)", "M\xc3\xbcller +49 \\280\\29"},
      {"%", "%"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeFilterValue(c.in), c.out) << c.in;
}

TEST(LdapFilter, FillsEveryPlaceholderWithTheEscapedKey) {
  EXPECT_EQ(BuildSearchFilter("(|(cn=%*)(sn=%*))", "", "a*"), "(|(cn=a\\2a*)(sn=a\\2a*))");
  // A filter without outer parentheses gets them.
  EXPECT_EQ(BuildSearchFilter("", "telephoneNumber=%*", "12"), "(telephoneNumber=12*)");
  // With both filters set the result is an OR of the two, each filled with the same escaped key.
  EXPECT_EQ(BuildSearchFilter("(cn=%*)", "(telephoneNumber=%*)", "x)"),
            "(|(cn=x\\29*)(telephoneNumber=x\\29*))");
  // A key holding the placeholder itself is not filled a second time.
  EXPECT_EQ(BuildSearchFilter("(cn=%)", "", "%"), "(cn=%)");
  // A filter of blanks counts as unset, and with no filter left the result is empty.
  EXPECT_EQ(BuildSearchFilter("", "  ", "x"), "");
}

// A port or scheme written in the server setting wins over the port setting, and port 636 alone
// selects ldaps. Input that cannot become a plain host and port gives an empty URL.
TEST(LdapFilter, ServerUrlFromSettings) {
  const struct {
    std::string server;
    int port;
    std::string url;
  } cases[] = {
      {"10.0.0.5", 389, "ldap://10.0.0.5:389"},
      {"dir.example.com", 636, "ldaps://dir.example.com:636"},
      {"dir.example.com:1389", 389, "ldap://dir.example.com:1389"},
      {"ldap://dir.example.com", 1389, "ldap://dir.example.com:1389"},
      {"ldaps://dir.example.com", 389, "ldaps://dir.example.com:389"},
      {"LDAPS://dir.example.com:10636/", 389, "ldaps://dir.example.com:10636"},
      {"ldap://[::1]:1389", 389, "ldap://[::1]:1389"},
      {"::1", 389, "ldap://[::1]:389"},
      {"", 389, ""},
      {"dir.example.com", 0, ""},
      {"dir.example.com", 70000, ""},
      {"dir.example.com:99999", 389, ""},
      {"http://dir.example.com", 389, ""},
      {"ldap://user:pw@dir.example.com", 389, ""},
      {"ldap://dir.example.com/dc=x??sub", 389, ""},
      {"dir example", 389, ""},
      {"ldap://", 389, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ServerUrl(c.server, c.port), c.url) << c.server << " " << c.port;
}

TEST(LdapFilter, AttributeListsAndTextCuts) {
  EXPECT_EQ(SplitAttributes(" telephoneNumber, mobile  ipPhone"),
            (std::vector<std::string>{"telephoneNumber", "mobile", "ipPhone"}));
  EXPECT_TRUE(SplitAttributes(" , ").empty());

  EXPECT_EQ(CutText("abcdef", 4), "abcd");
  EXPECT_EQ(CutText("ab", 4), "ab");
  // "a" then a two-byte and a three-byte character: never split inside one.
  EXPECT_EQ(CutText("a\xc3\xbc\xe2\x82\xac", 2), "a");
  EXPECT_EQ(CutText("a\xc3\xbc\xe2\x82\xac", 3), "a\xc3\xbc");
  // The limit counts bytes: the third character fills bytes 4 to 6, so a limit of 5 drops it whole
  // and leaves 3 bytes.
  EXPECT_EQ(CutText("a\xc3\xbc\xe2\x82\xac", 5), "a\xc3\xbc");
  // The text also ends at the first zero byte, even when the limit of 10 is not reached.
  EXPECT_EQ(CutText(std::string("ab\0cd", 5), 10), "ab");
}
