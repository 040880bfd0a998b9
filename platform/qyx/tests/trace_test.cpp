#include "qyx/trace.h"

#include <gtest/gtest.h>

#include "qyx/root.h"

TEST(Trace, RedactsUserInfoOfEveryUrl) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"get http://user:pw@host/x", "get http://***@host/x"},
      {"https://a:b@h:8080/p?q=u@v", "https://***@h:8080/p?q=u@v"},
      {"ftp://only@h and tftp://x:y@z/f", "ftp://***@h and tftp://***@z/f"},
      {"http://host/path@x", "http://host/path@x"},
      {"no url here user:pw@host", "no url here user:pw@host"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(qyx::RedactUrl(c.in), c.out) << c.in;
}

TEST(Trace, TracedUrlNeverShowsThePassword) {
  qyx::TraceClear();
  qyxTrace(1, "download %s", "http://admin:s3cret@10.0.0.1/file.xml");
  EXPECT_TRUE(qyx::TraceContains("download http://***@10.0.0.1/file.xml"));
  EXPECT_FALSE(qyx::TraceContains("s3cret"));
}

TEST(Trace, RegisteredSecretQueryValuesAreMaskedInEveryUrl) {
  qyx::AddTraceSecret("Secret%234711");
  qyx::AddTraceSecret("");
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"get http://h/f?u=ann&pin=Secret%234711&s=go", "get http://h/f?u=ann&pin=***&s=go"},
      {"remotePath[http://h/f?pin=Secret%234711]", "remotePath[http://h/f?pin=***]"},
      {"a http://h/?x=Secret%234711 b http://g/?y=Secret%234711#f", "a http://h/?x=*** b http://g/?y=***#f"},
      // Only a whole value of a URL's query.
      {"http://h/f?pin=Secret%2347110&q=1", "http://h/f?pin=Secret%2347110&q=1"},
      {"http://h/Secret%234711?a=b", "http://h/Secret%234711?a=b"},
      {"pin=Secret%234711 outside a URL", "pin=Secret%234711 outside a URL"},
      {"http://h/f?=Secret%234711&&x", "http://h/f?=***&&x"},
      {"http://h/f?", "http://h/f?"},
  };
  for (const auto& c : cases) EXPECT_EQ(qyx::RedactSecrets(c.in), c.out) << c.in;
  qyx::TraceClear();
  qyxTrace(2, "HttpDownload: remotePath[%s]", "http://u:p@h/f?pin=Secret%234711");
  EXPECT_TRUE(qyx::TraceContains("remotePath[http://***@h/f?pin=***]"));
  EXPECT_FALSE(qyx::TraceContains("4711"));
}

TEST(Trace, ReportsOnlyFalseConditions) {
  qyx::TraceClear();
  qyxErrorMessage(1, "f.cpp", 3, "fine");
  qyxErrorMessage(0, "f.cpp", 4, "pNode != NULL");
  qyxWarningMessage(0, "g.cpp", 5, "rejected");
  auto recs = qyx::TraceSnapshot();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].kind, qyx::TraceKind::Error);
  EXPECT_EQ(recs[0].text, "pNode != NULL");
  EXPECT_EQ(recs[0].line, 4);
  EXPECT_EQ(recs[1].kind, qyx::TraceKind::Warning);
}

TEST(Root, LogicalPathsGoUnderTheTestRoot) {
  std::string root = qyx::GetRoot();
  ASSERT_FALSE(root.empty());
  EXPECT_EQ(qyx::RealPath("/config/a.xml"), root + "/config/a.xml");
  EXPECT_EQ(qyx::RealPath("relative/x"), "relative/x");
  EXPECT_EQ(qyx::RealPath(root + "/tmp/x"), root + "/tmp/x");
  EXPECT_EQ(qyx::LogicalPath(root + "/config/a.xml"), "/config/a.xml");
  EXPECT_EQ(qyx::LogicalPath("/elsewhere"), "/elsewhere");
}
