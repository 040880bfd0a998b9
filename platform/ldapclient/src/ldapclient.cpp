// The LDAP client over OpenLDAP's libldap. Connections live in a table of
// small integer handles; each connection is used by one call at a time.
#define LDAP_DEPRECATED 0
#include "ldapclient/ldapclient.h"

#include <lber.h>
#include <ldap.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kolbrin/kolbrin.h"
#include "ldapclient/filter.h"
#include "ldapclient/ldapclient_test.h"
#include "qyx/trace.h"

namespace {

constexpr const char* kTag = "--Ldap client";
constexpr int kDefaultConnectMs = 5000;
constexpr int kDefaultBindMs = 10000;
constexpr int kDefaultResultMs = 15000;
constexpr int kDefaultMaxHits = 50;
constexpr int kMaxMaxHits = 1000;
// Longest search key in bytes. It limits the key as the caller passes it, before it is put into a
// filter.
constexpr std::size_t kMaxKeyBytes = 255;

// Read without a lock by the calls below and replaced by quorvex_ldap_TestSetTimeouts, hence
// atomic. A result cap of 0 means no cap.
std::atomic<int> g_connectMs{kDefaultConnectMs};
std::atomic<int> g_bindMs{kDefaultBindMs};
std::atomic<int> g_resultCapMs{0};

// libldap keeps the address of callbacks, whose lc_arg points back here, so a Connection must stay
// at one place in memory. fd is atomic because the watchdog thread reads it while a call is under
// way.
struct Connection {
  std::mutex lock;
  LDAP* ld = nullptr;
  // The socket, learnt from the connect callback, so that a stuck wait can
  // be cut; -1 while there is none.
  std::atomic<int> fd{-1};
  ldap_conncb callbacks{};
  // The running search and the settings it was sent with.
  int msgid = 0;
  std::vector<std::string> nameAttrs;
  std::vector<std::string> numberAttrs;
  int maxHits = kDefaultMaxHits;

  // Closes a connection that never reached the table, such as one whose bind was refused. The body
  // runs before the members go, so OnDisconnect can still write fd.
  ~Connection() {
    if (ld != nullptr) ldap_unbind_ext_s(ld, nullptr, nullptr);
  }
};

// Guards g_table and g_lastHandle. It is held for table work only, so a slow server on one handle
// does not hold up the others.
std::mutex g_tableLock;
std::map<int, std::shared_ptr<Connection>> g_table;
int g_lastHandle = 0;

std::shared_ptr<Connection> Find(int handle) {
  std::lock_guard<std::mutex> guard(g_tableLock);
  auto it = g_table.find(handle);
  return it == g_table.end() ? nullptr : it->second;
}

// Goes from 0x7fffffff back to 1, which avoids signed overflow and keeps 0 free as the failure
// value. After a wrap the loop steps over numbers still in use: with 1 and 2 open, the next handle
// is 3.
int Register(std::shared_ptr<Connection> conn) {
  std::lock_guard<std::mutex> guard(g_tableLock);
  do {
    g_lastHandle = (g_lastHandle >= 0x7fffffff) ? 1 : g_lastHandle + 1;
  } while (g_table.count(g_lastHandle) != 0);
  g_table[g_lastHandle] = std::move(conn);
  return g_lastHandle;
}

// libldap calls this once the socket is connected and before any TLS handshake, which lets the
// watchdog cut a handshake that hangs. Returning 0 lets the connection go on.
int OnConnect(LDAP*, Sockbuf* sb, LDAPURLDesc*, sockaddr*, ldap_conncb* ctx) {
  int fd = -1;
  if (ber_sockbuf_ctrl(sb, LBER_SB_OPT_GET_FD, &fd) == 1) {
    static_cast<Connection*>(ctx->lc_arg)->fd = fd;
  }
  return 0;
}

// Forgets the number, because the system may give the same descriptor to something unrelated,
// which a late watchdog would then shut down.
void OnDisconnect(LDAP*, Sockbuf*, ldap_conncb* ctx) { static_cast<Connection*>(ctx->lc_arg)->fd = -1; }

// Bounds a blocking stretch of libldap that its own time-outs do not cover
// (the TLS handshake): when the stretch is not over in time, the socket is
// shut down, so that every read and write on it fails at once.
class Watchdog {
 public:
  // The thread keeps a reference to conn, so conn has to outlive the watchdog.
  Watchdog(Connection& conn, std::chrono::milliseconds limit)
      : thread_([this, &conn, limit] {
          std::unique_lock<std::mutex> lk(m_);
          // wait_for returns the predicate's value, so a spurious wake-up does not end the wait,
          // and a done_ set before the wait starts is still seen.
          if (cv_.wait_for(lk, limit, [this] { return done_; })) return;
          const int fd = conn.fd.load();
          // shutdown rather than close: the descriptor stays valid and libldap remains the one to
          // close it. Without a socket there is nothing to cut, but fired_ is still set.
          if (fd >= 0) shutdown(fd, SHUT_RDWR);
          fired_ = true;
        }) {}
  // The inner block releases m_ before the join. The thread needs m_ to leave its wait, so joining
  // with it held would deadlock.
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lk(m_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  // True once the time ran out.
  bool Fired() {
    std::lock_guard<std::mutex> lk(m_);
    return fired_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  bool fired_ = false;
  // Declared last so that the mutex, the condition variable and both flags exist before the thread
  // uses them.
  std::thread thread_;
};

// 1500 ms becomes 1 s and 500000 us. A negative value, as left by a deadline that has passed,
// becomes zero, with which ldap_result only polls.
timeval ToTimeval(long long ms) {
  if (ms < 0) ms = 0;
  timeval tv;
  tv.tv_sec = static_cast<time_t>(ms / 1000);
  tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
  return tv;
}

// A value out of range falls back to the default instead of being clamped: 5000 gives 50, not
// 1000.
int MaxHitsSetting() {
  const int v = kolbrin_GetConfigInt("LdapMaxHits");
  return (v >= 1 && v <= kMaxMaxHits) ? v : kDefaultMaxHits;
}

// size must be at least 1, since size - 1 would wrap around at 0.
void CopyText(char* dst, std::size_t size, const std::string& src) {
  const std::string cut = ldapclient::CutText(src, size - 1);
  std::memset(dst, 0, size);
  // cut is at most size - 1 bytes: the zeroed last byte ends the text.
  std::memcpy(dst, cut.data(), cut.size());  // NOLINT(bugprone-not-null-terminated-result)
}

// The first value of the first listed attribute that has one.
std::string FirstValue(LDAP* ld, LDAPMessage* entry, const std::vector<std::string>& attrs) {
  for (const std::string& attr : attrs) {
    berval** vals = ldap_get_values_len(ld, entry, attr.c_str());
    if (vals == nullptr) continue;
    std::string value;
    bool found = false;
    if (vals[0] != nullptr) {
      // The length decides, not a zero byte. An empty first value also counts as found, so later
      // attributes are not tried.
      value.assign(vals[0]->bv_val, vals[0]->bv_len);
      found = true;
    }
    ldap_value_free_len(vals);
    if (found) return value;
  }
  return "";
}

quorvex_ldap_record* NewRecord(const std::string& name, const std::string& number) {
  auto* rec = new quorvex_ldap_record;
  CopyText(rec->name, sizeof rec->name, name);
  CopyText(rec->number, sizeof rec->number, number);
  rec->next = nullptr;
  return rec;
}

// Appends the records of one entry: one per number value, or a single one
// without a number when the entry has none. An entry with neither a name nor
// a number gives nothing.
void AppendEntry(Connection& conn, LDAPMessage* entry, quorvex_ldap_record**& tail, int& count) {
  // tail points at the null pointer that ends the list, so appending needs no special case for an
  // empty one. An entry with the numbers 2002 and 2003 gives two records of the same name.
  const std::string name = FirstValue(conn.ld, entry, conn.nameAttrs);
  bool anyNumber = false;
  for (const std::string& attr : conn.numberAttrs) {
    berval** vals = ldap_get_values_len(conn.ld, entry, attr.c_str());
    if (vals == nullptr) continue;
    // The limit counts records, not entries, so it can be reached in the middle of one entry.
    for (int i = 0; vals[i] != nullptr && count < conn.maxHits; ++i) {
      const std::string number(vals[i]->bv_val, vals[i]->bv_len);
      if (number.empty()) continue;
      *tail = NewRecord(name, number);
      tail = &(*tail)->next;
      ++count;
      anyNumber = true;
    }
    ldap_value_free_len(vals);
  }
  // Empty number values do not set anyNumber, so an entry with nothing else still gives its name
  // once.
  if (!anyNumber && !name.empty() && count < conn.maxHits) {
    *tail = NewRecord(name, "");
    tail = &(*tail)->next;
    ++count;
  }
}

void FreeRecords(quorvex_ldap_record* rec) {
  while (rec != nullptr) {
    quorvex_ldap_record* next = rec->next;
    delete rec;
    rec = next;
  }
}

// Best effort to leave no copy of a secret in freed memory.
void Wipe(std::string& s) {
  // The compiler may not drop writes through a volatile pointer, as it could with plain writes to
  // a string about to be cleared.
  volatile char* p = s.empty() ? nullptr : &s[0];
  for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

}  // namespace

// Returns the new handle, also stored in *handle, or 0 on failure. The connection is registered
// only after the server accepted the bind; until then conn is its sole owner, so an early return
// closes it through ~Connection.
extern "C" int quorvex_ldap_bind(int* handle) {
  if (handle == nullptr) {
    QYX_WARNING(false, "quorvex_ldap_bind: null handle pointer");
    return 0;
  }
  *handle = 0;

  const std::string server = kolbrin_GetConfigString("LdapServer");
  const int port = kolbrin_GetConfigInt("LdapPort");
  const std::string url = ldapclient::ServerUrl(server, port);
  if (url.empty()) {
    qyxTrace(1, "%s bind refused: no usable server (\"LdapServer\" \"%s\", \"LdapPort\" %d)", kTag,
             server.c_str(), port);
    return 0;
  }
  const std::string dn = kolbrin_GetConfigString("LdapUserName");
  std::string password = kolbrin_GetConfigString("LdapUserPassword");
  const int version = kolbrin_GetConfigInt("LdapProtocolVersion") == 2 ? LDAP_VERSION2 : LDAP_VERSION3;

  auto conn = std::make_shared<Connection>();
  // Opens no socket yet: libldap connects on the first request, so the options and callbacks set
  // below still apply to it.
  int rc = ldap_initialize(&conn->ld, url.c_str());
  if (rc != LDAP_SUCCESS || conn->ld == nullptr) {
    conn->ld = nullptr;
    Wipe(password);
    qyxTrace(1, "%s bind refused: bad server URL %s: %s", kTag, url.c_str(), ldap_err2string(rc));
    return 0;
  }
  const timeval connectTv = ToTimeval(g_connectMs.load());
  const timeval bindTv = ToTimeval(g_bindMs.load());
  ldap_set_option(conn->ld, LDAP_OPT_PROTOCOL_VERSION, &version);
  ldap_set_option(conn->ld, LDAP_OPT_NETWORK_TIMEOUT, &connectTv);
  ldap_set_option(conn->ld, LDAP_OPT_TIMEOUT, &bindTv);
  // Referrals would send the search (and a bind) to servers nobody set up.
  ldap_set_option(conn->ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
  ldap_set_option(conn->ld, LDAP_OPT_RESTART, LDAP_OPT_ON);
  conn->callbacks.lc_add = OnConnect;
  conn->callbacks.lc_del = OnDisconnect;
  conn->callbacks.lc_arg = conn.get();
  ldap_set_option(conn->ld, LDAP_OPT_CONNECT_CB, &conn->callbacks);
  if (url.compare(0, 8, "ldaps://") == 0) {
    // The server's certificate is always checked, against the system's
    // trust store (whatever a local ldap.conf says about checking).
    for (int option : {LDAP_OPT_X_TLS_CACERTFILE, LDAP_OPT_X_TLS_CACERTDIR}) {
      // A null handle reads libldap's global settings. The value is a copy to be freed here; it
      // goes into this connection's options, from which the new context is built.
      char* value = nullptr;
      if (ldap_get_option(nullptr, option, &value) == LDAP_OPT_SUCCESS && value != nullptr) {
        ldap_set_option(conn->ld, option, value);
        ldap_memfree(value);
      }
    }
    const int demand = LDAP_OPT_X_TLS_DEMAND;
    const int isServer = 0;
    ldap_set_option(conn->ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &demand);
    // Has to follow the other TLS options, because it builds the client context from them.
    if (ldap_set_option(conn->ld, LDAP_OPT_X_TLS_NEWCTX, &isServer) != LDAP_OPT_SUCCESS) {
      Wipe(password);
      qyxTrace(1, "%s bind to %s failed: no TLS context", kTag, url.c_str());
      return 0;
    }
  }

  // cred points into password, so password must stay unchanged until ldap_sasl_bind has encoded
  // the request.
  berval cred;
  cred.bv_val = password.empty() ? nullptr : &password[0];
  cred.bv_len = password.size();
  int msgid = 0;
  qyxTrace(2, "%s bind to %s as %s", kTag, url.c_str(), dn.empty() ? "(anonymous)" : dn.c_str());
  LDAPMessage* res = nullptr;
  int sendRc = LDAP_SUCCESS;
  int waitRc = 0;
  bool cut = false;
  {
    // Connecting is bounded by the network time-out and the answer by the
    // result wait; the watchdog covers what lies between (TLS).
    Watchdog watchdog(*conn, std::chrono::milliseconds(g_connectMs.load() + g_bindMs.load()));
    // Only sends the request; the answer is fetched below. Connecting and, for ldaps, the TLS
    // handshake happen inside this call.
    sendRc = ldap_sasl_bind(conn->ld, dn.empty() ? nullptr : dn.c_str(), LDAP_SASL_SIMPLE, &cred, nullptr,
                            nullptr, &msgid);
    Wipe(password);
    if (sendRc == LDAP_SUCCESS) {
      timeval wait = bindTv;
      waitRc = ldap_result(conn->ld, msgid, LDAP_MSG_ALL, &wait, &res);
    }
    // Read while the watchdog still exists. The end of the block joins its thread before conn can
    // be handed on or destroyed.
    cut = watchdog.Fired();
  }
  // Checked first, because a shut-down socket makes the calls above report a broken connection,
  // which would hide the time-out. An answer may have come in just before the cut, so res is freed
  // if set.
  if (cut) {
    if (res != nullptr) ldap_msgfree(res);
    qyxTrace(1, "%s bind to %s failed: no answer within %d ms", kTag, url.c_str(),
             g_connectMs.load() + g_bindMs.load());
    return 0;
  }
  if (sendRc != LDAP_SUCCESS) {
    qyxTrace(1, "%s bind to %s failed: %s", kTag, url.c_str(), ldap_err2string(sendRc));
    return 0;
  }
  rc = waitRc;
  if (rc == 0) {
    qyxTrace(1, "%s bind to %s failed: no answer within %d ms", kTag, url.c_str(), g_bindMs.load());
    return 0;
  }
  if (rc < 0 || res == nullptr) {
    int err = LDAP_OTHER;
    ldap_get_option(conn->ld, LDAP_OPT_RESULT_CODE, &err);
    qyxTrace(1, "%s bind to %s failed: %s", kTag, url.c_str(), ldap_err2string(err));
    return 0;
  }
  int err = LDAP_OTHER;
  // The last argument frees res. rc tells whether the answer could be parsed, err what the server
  // said: a wrong password gives LDAP_SUCCESS in rc and LDAP_INVALID_CREDENTIALS in err.
  rc = ldap_parse_result(conn->ld, res, &err, nullptr, nullptr, nullptr, nullptr, 1);
  if (rc != LDAP_SUCCESS || err != LDAP_SUCCESS) {
    qyxTrace(1, "%s bind to %s refused: %s", kTag, url.c_str(),
             ldap_err2string(rc != LDAP_SUCCESS ? rc : err));
    return 0;
  }
  *handle = Register(std::move(conn));
  qyxTrace(2, "%s bound to %s, handle %d", kTag, url.c_str(), *handle);
  return *handle;
}

// Sends the search and returns 1 without waiting for the answer, which quorvex_ldap_result
// collects under *msgid. On failure it returns 0 and leaves *msgid as it was.
extern "C" int quorvex_ldap_search(int* handle, int* msgid, const char* key) {
  if (handle == nullptr || msgid == nullptr || key == nullptr) {
    QYX_WARNING(false, "quorvex_ldap_search: null argument");
    return 0;
  }
  // Looks at 256 bytes at most: a key of 255 passes, while one of 300 is counted as 256 and
  // refused.
  const std::size_t keyLen = strnlen(key, kMaxKeyBytes + 1);
  if (keyLen == 0 || keyLen > kMaxKeyBytes) {
    qyxTrace(1, "%s search refused: key empty or longer than %zu bytes", kTag, kMaxKeyBytes);
    return 0;
  }
  std::shared_ptr<Connection> conn = Find(*handle);
  if (!conn) {
    qyxTrace(1, "%s search refused: unknown handle %d", kTag, *handle);
    return 0;
  }
  std::lock_guard<std::mutex> guard(conn->lock);

  const std::string filter =
      ldapclient::BuildSearchFilter(kolbrin_GetConfigString("LdapNameFilter"),
                                    kolbrin_GetConfigString("LdapNumberFilter"), std::string(key, keyLen));
  if (filter.empty()) {
    qyxTrace(1, "%s search refused: neither \"LdapNameFilter\" nor \"LdapNumberFilter\" is set", kTag);
    return 0;
  }
  std::vector<std::string> nameAttrs = ldapclient::SplitAttributes(kolbrin_GetConfigString("LdapNameAttr"));
  std::vector<std::string> numberAttrs =
      ldapclient::SplitAttributes(kolbrin_GetConfigString("LdapNumberAttr"));
  if (nameAttrs.empty() && numberAttrs.empty()) {
    qyxTrace(1, "%s search refused: neither \"LdapNameAttr\" nor \"LdapNumberAttr\" is set", kTag);
    return 0;
  }
  // libldap takes a null-terminated array of char pointers. These point into nameAttrs and
  // numberAttrs, so both must stay unchanged until the request is sent.
  std::vector<char*> attrs;
  attrs.reserve(nameAttrs.size() + numberAttrs.size() + 1);
  for (std::string& a : nameAttrs) attrs.push_back(&a[0]);
  for (std::string& a : numberAttrs) attrs.push_back(&a[0]);
  attrs.push_back(nullptr);

  const std::string base = kolbrin_GetConfigString("LdapBase");
  const int maxHits = MaxHitsSetting();
  // The server gives up no later than the client stops waiting.
  timeval serverLimit = ToTimeval(kDefaultResultMs);
  int id = 0;
  // maxHits limits entries at the server; AppendEntry limits again by records, because one entry
  // can give several.
  const int rc = ldap_search_ext(conn->ld, base.c_str(), LDAP_SCOPE_SUBTREE, filter.c_str(), attrs.data(), 0,
                                 nullptr, nullptr, &serverLimit, maxHits, &id);
  if (rc != LDAP_SUCCESS) {
    qyxTrace(1, "%s search %s under \"%s\" failed: %s", kTag, filter.c_str(), base.c_str(),
             ldap_err2string(rc));
    return 0;
  }
  // Only the latest id is kept, so a second search makes the first one uncollectable. Keeping the
  // lists too means a later change of the configuration does not affect how this answer is read.
  conn->msgid = id;
  conn->nameAttrs = std::move(nameAttrs);
  conn->numberAttrs = std::move(numberAttrs);
  conn->maxHits = maxHits;
  *msgid = id;
  qyxTrace(3, "%s search %d sent: %s under \"%s\", at most %d", kTag, id, filter.c_str(), base.c_str(),
           maxHits);
  return 1;
}

// Returns 1 with the list in *first, which the caller frees with quorvex_ldap_memfree. A search
// without hits also returns 1, with a null list.
extern "C" int quorvex_ldap_result(int* handle, int msgid, struct timeval* timeout,
                                   quorvex_ldap_record** first) {
  if (handle == nullptr || first == nullptr) {
    QYX_WARNING(false, "quorvex_ldap_result: null argument");
    return 0;
  }
  *first = nullptr;
  std::shared_ptr<Connection> conn = Find(*handle);
  if (!conn) {
    qyxTrace(1, "%s result refused: unknown handle %d", kTag, *handle);
    return 0;
  }
  std::lock_guard<std::mutex> guard(conn->lock);
  // An idle connection has msgid 0, so without the first test a caller passing 0 would match it.
  if (msgid <= 0 || msgid != conn->msgid) {
    qyxTrace(1, "%s result refused: no running search %d on handle %d", kTag, msgid, *handle);
    return 0;
  }

  // {0, 300000} gives 300 ms, and so does {15, 0} under a cap of 300. Fractions of a millisecond
  // are dropped.
  long long waitMs = kDefaultResultMs;
  if (timeout != nullptr) {
    waitMs = static_cast<long long>(timeout->tv_sec) * 1000 + timeout->tv_usec / 1000;
    if (waitMs < 0) waitMs = 0;
  }
  const int cap = g_resultCapMs.load();
  if (cap > 0) waitMs = std::min<long long>(waitMs, cap);
  // One deadline covers the whole search, so a server that trickles entries does not earn a fresh
  // wait with each.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);

  quorvex_ldap_record* head = nullptr;
  quorvex_ldap_record** tail = &head;
  int count = 0;
  bool ok = false;
  bool done = false;
  while (!done) {
    // Negative once the deadline has passed; ToTimeval then makes it 0, and messages already
    // received are still taken.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    timeval tv = ToTimeval(left.count());
    LDAPMessage* msg = nullptr;
    const int rc = ldap_result(conn->ld, msgid, LDAP_MSG_ONE, &tv, &msg);
    if (rc == 0) {
      qyxTrace(1, "%s search %d: no answer within %lld ms", kTag, msgid, waitMs);
      // Asks the server to stop and makes libldap drop late answers to this id.
      ldap_abandon_ext(conn->ld, msgid, nullptr, nullptr);
      break;
    }
    if (rc < 0 || msg == nullptr) {
      int err = LDAP_OTHER;
      ldap_get_option(conn->ld, LDAP_OPT_RESULT_CODE, &err);
      qyxTrace(1, "%s search %d failed: %s", kTag, msgid, ldap_err2string(err));
      break;
    }
    for (LDAPMessage* m = ldap_first_message(conn->ld, msg); m != nullptr;
         m = ldap_next_message(conn->ld, m)) {
      const int type = ldap_msgtype(m);
      if (type == LDAP_RES_SEARCH_ENTRY) {
        // Past the limit, entries are read but skipped, since the loop must still reach the final
        // result message.
        if (count < conn->maxHits) AppendEntry(*conn, m, tail, count);
      } else if (type == LDAP_RES_SEARCH_RESULT) {
        int err = LDAP_OTHER;
        // The last argument is 0 because m belongs to msg, which is freed after the loop.
        const int prc = ldap_parse_result(conn->ld, m, &err, nullptr, nullptr, nullptr, nullptr, 0);
        // Hitting the size limit counts as success: the entries that did arrive are what the
        // caller asked for.
        if (prc == LDAP_SUCCESS && (err == LDAP_SUCCESS || err == LDAP_SIZELIMIT_EXCEEDED)) {
          ok = true;
        } else {
          qyxTrace(1, "%s search %d failed: %s", kTag, msgid,
                   ldap_err2string(prc != LDAP_SUCCESS ? prc : err));
        }
        done = true;
      }
    }
    ldap_msgfree(msg);
  }
  // Cleared however the loop ended, so the same id cannot be collected twice.
  conn->msgid = 0;
  if (!ok) {
    FreeRecords(head);
    return 0;
  }
  qyxTrace(3, "%s search %d answered: %d record(s)", kTag, msgid, count);
  *first = head;
  return 1;
}

extern "C" void quorvex_ldap_memfree(quorvex_ldap_record* first) { FreeRecords(first); }

// Returns 0 on success and -1 on failure, unlike the calls above, where 0 means failure.
extern "C" int quorvex_ldap_ubind(int* handle) {
  if (handle == nullptr) {
    QYX_WARNING(false, "quorvex_ldap_ubind: null handle pointer");
    return -1;
  }
  std::shared_ptr<Connection> conn;
  {
    // Taking the entry out under the table lock means that of two unbinds with the same handle
    // only one gets the connection.
    std::lock_guard<std::mutex> guard(g_tableLock);
    auto it = g_table.find(*handle);
    if (it != g_table.end()) {
      conn = std::move(it->second);
      g_table.erase(it);
    }
  }
  if (!conn) {
    qyxTrace(1, "%s unbind refused: unknown handle %d", kTag, *handle);
    *handle = 0;
    return -1;
  }
  {
    // Waits for a search or result call in progress, with the table lock already released so that
    // other handles stay usable.
    std::lock_guard<std::mutex> guard(conn->lock);
    ldap_unbind_ext_s(conn->ld, nullptr, nullptr);
    // Keeps ~Connection from unbinding a second time.
    conn->ld = nullptr;
  }
  qyxTrace(2, "%s unbound handle %d", kTag, *handle);
  *handle = 0;
  return 0;
}

// Zero or a negative value restores the default; for the cap it means none.
void quorvex_ldap_TestSetTimeouts(int connectMs, int bindMs, int resultCapMs) {
  g_connectMs = connectMs > 0 ? connectMs : kDefaultConnectMs;
  g_bindMs = bindMs > 0 ? bindMs : kDefaultBindMs;
  g_resultCapMs = resultCapMs > 0 ? resultCapMs : 0;
}

int quorvex_ldap_TestOpenHandles() {
  std::lock_guard<std::mutex> guard(g_tableLock);
  return static_cast<int>(g_table.size());
}
