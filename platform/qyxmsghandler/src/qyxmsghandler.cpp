/*
 * Keeps two process-wide lists, the handler registrations and the recorded notifications, each
 * behind its own mutex. The public overloads reduce to one Register and Unregister pair that
 * stores a handler as an untyped pointer plus its kind. CAppThread picks the registrations that
 * match a message under the lock and calls them without it. A notification is recorded first and
 * then sent or posted to that same thread, so it reaches the handlers by the route other messages
 * take.
 */
#include "qyxmsghandler/qyxmsghandler.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "qyx/trace.h"

using QYX_MsgQueueHelper::msgLParam;
using QYX_MsgQueueHelper::msgObject;
using QYX_MsgQueueHelper::msgResult;
using QYX_MsgQueueHelper::msgWParam;

namespace {

enum class Kind { Int, Bool, Long };

// One handler with its inclusive id range. kind must name the type fn was cast from, because Call
// casts it back on that word alone. Shared ownership lets a running dispatch keep the object alive
// after Unregister has erased it from the list.
struct Registration {
  unsigned int first = 0;
  unsigned int last = 0;
  Kind kind = Kind::Int;
  void* fn = nullptr;
  // Atomic because Unregister clears it under the registry lock while a dispatch reads it without
  // that lock.
  std::atomic<bool> active{true};

  msgResult Call(msgObject& msg) const {
    switch (kind) {
      case Kind::Int:
        return reinterpret_cast<QyxMsgHandleFunc>(fn)(msg);
      case Kind::Bool:
        return reinterpret_cast<QyxMsgHandleFuncBool>(fn)(msg) ? 1 : 0;
      case Kind::Long:
        return reinterpret_cast<QyxMsgHandleFuncLong>(fn)(msg);
    }
    return 0;
  }
};

struct HandlerRegistry {
  std::mutex mutex;
  std::vector<std::shared_ptr<Registration>> regs;  // registration order
};

// The object is not destroyed, so a static destructor that unregisters a handler late still finds
// a live mutex and list.
HandlerRegistry& Handlers() {
  static HandlerRegistry* r = new HandlerRegistry;  // used until exit
  return *r;
}

struct Recorder {
  std::mutex mutex;
  std::vector<qyxmsghandler::Notification> list;
};

Recorder& Notes() {
  static Recorder* r = new Recorder;
  return *r;
}

int Register(unsigned int first, unsigned int last, Kind kind, void* fn) {
  // A range of one id (first equal to last) passes; 5..4 is refused.
  if (!fn || first > last) {
    qyxWarningMessage(0, __FILE__, __LINE__, "message handler refused: no handler or empty range");
    return 0;
  }
  auto reg = std::make_shared<Registration>();
  reg->first = first;
  reg->last = last;
  reg->kind = kind;
  reg->fn = fn;
  // Locked once the object is complete, so a dispatch on another thread cannot see a half-filled
  // registration.
  std::lock_guard<std::mutex> lock(Handlers().mutex);
  Handlers().regs.push_back(std::move(reg));
  return 1;
}

// Range, kind and pointer must all match: with 10..20 registered, removing 10..15 answers 0. One
// call removes one entry, so a handler registered twice needs two calls.
int Unregister(unsigned int first, unsigned int last, Kind kind, void* fn) {
  std::lock_guard<std::mutex> lock(Handlers().mutex);
  auto& v = Handlers().regs;
  for (auto it = v.begin(); it != v.end(); ++it) {
    const Registration& r = **it;
    if (r.first == first && r.last == last && r.kind == kind && r.fn == fn) {
      (*it)->active = false;  // a dispatch holding a snapshot skips it now
      v.erase(it);
      return 1;
    }
  }
  return 0;
}

// The application thread: every message goes to every handler whose range
// covers its id.
class CAppThread : public QYX_MsgQueueHelper::chThreadLocal {
 public:
  CAppThread() : chThreadLocal(qyxmsghandler::kAppThreadName) {}

  // The registry lock covers just the copying. Calling handlers under it would deadlock as soon as
  // one of them registered or unregistered something, because the mutex is not recursive. A
  // handler added during the dispatch first runs for a later message.
  int TryThreadMessage(msgObject& msg) override {
    std::vector<std::shared_ptr<Registration>> snapshot;
    {
      std::lock_guard<std::mutex> lock(Handlers().mutex);
      for (const auto& r : Handlers().regs)
        if (msg.message >= r->first && msg.message <= r->last) snapshot.push_back(r);
    }
    msgResult first = 0;
    for (const auto& r : snapshot) {
      // Tested right before the call and not while copying, since an earlier handler in this loop
      // may have removed a later one.
      if (!r->active) continue;
      msgResult answer = r->Call(msg);
      if (first == 0 && answer != 0) first = answer;
    }
    return static_cast<int>(first);
  }
};

// Copies the extra bytes by size, not up to a terminator, so zero bytes survive and the record
// does not depend on the caller's buffer afterwards.
void Record(bool sync, unsigned int id, msgWParam w, msgLParam l, int size, const void* data) {
  qyxmsghandler::Notification n;
  n.id = id;
  n.wParam = w;
  n.lParam = l;
  n.sync = sync;
  if (size > 0 && data) n.extra.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
  std::lock_guard<std::mutex> lock(Notes().mutex);
  Notes().list.push_back(std::move(n));
}

}  // namespace

int QyxMsgHandler_RegisterMsgHandle(unsigned int first, unsigned int last, QyxMsgHandleFunc handler) {
  return Register(first, last, Kind::Int, reinterpret_cast<void*>(handler));
}
int QyxMsgHandler_RegisterMsgHandle(unsigned int first, unsigned int last, QyxMsgHandleFuncBool handler) {
  return Register(first, last, Kind::Bool, reinterpret_cast<void*>(handler));
}
int QyxMsgHandler_RegisterMsgHandle(unsigned int first, unsigned int last, QyxMsgHandleFuncLong handler) {
  return Register(first, last, Kind::Long, reinterpret_cast<void*>(handler));
}
int QyxMsgHandler_UnregisterMsgHandle(unsigned int first, unsigned int last, QyxMsgHandleFunc handler) {
  return Unregister(first, last, Kind::Int, reinterpret_cast<void*>(handler));
}
int QyxMsgHandler_UnregisterMsgHandle(unsigned int first, unsigned int last, QyxMsgHandleFuncBool handler) {
  return Unregister(first, last, Kind::Bool, reinterpret_cast<void*>(handler));
}
int QyxMsgHandler_UnregisterMsgHandle(unsigned int first, unsigned int last, QyxMsgHandleFuncLong handler) {
  return Unregister(first, last, Kind::Long, reinterpret_cast<void*>(handler));
}

QYX_MsgQueueHelper::chThreadLocal* GetQYXMSGInstance() {
  static CAppThread* app = new CAppThread;  // lives for the process
  return app;
}

int QyxMsgHandler_NotifyApp(bool bSync, unsigned int id, msgWParam w, msgLParam l) {
  return QyxMsgHandler_NotifyAppEx(bSync, id, w, l, 0, nullptr);
}

int QyxMsgHandler_NotifyAppEx(bool bSync, unsigned int id, msgWParam w, msgLParam l, int size,
                              const void* data) {
  // Size 0 passes with or without a pointer. A refusal comes before Record, so it leaves no entry
  // in the list.
  if (size < 0 || (size > 0 && !data)) {
    qyxWarningMessage(0, __FILE__, __LINE__, "notification refused: bad extra data");
    return 0;
  }
  // Recorded before delivery: a handler run inline below already finds its notification in the
  // snapshot, and a post that fails still leaves its entry.
  Record(bSync, id, w, l, size, data);
  QYX_MsgQueueHelper::chThreadLocal* app = GetQYXMSGInstance();
  QYX_MsgQueueHelper::msgThread h = app->GetThreadHandle();
  // bSync alone is not enough. From any other thread the notification is posted, so the caller
  // does not wait for the handlers.
  if (bSync && app->IsCurrentThread()) {
    // The handlers' answer is dropped; the caller gets 1 even when none of them acted.
    msgSendMsgToThreadEx(h, id, w, l, size, data);  // inline on this thread
    return 1;
  }
  return msgPostMsgToThreadEx(h, id, w, l, size, data);
}

int QyxMsgHandler_ReplyMessage(msgResult value) {
  msgObject* m = msgGetCurrentMessage();
  if (!m) return 0;
  m->ReplyMessage(value);
  return 1;
}

namespace qyxmsghandler {

std::vector<Notification> NotificationSnapshot() {
  std::lock_guard<std::mutex> lock(Notes().mutex);
  return Notes().list;
}

void NotificationClear() {
  std::lock_guard<std::mutex> lock(Notes().mutex);
  Notes().list.clear();
}

std::size_t NotificationCount(unsigned int id) {
  std::lock_guard<std::mutex> lock(Notes().mutex);
  return static_cast<std::size_t>(std::count_if(Notes().list.begin(), Notes().list.end(),
                                                [id](const Notification& n) { return n.id == id; }));
}

// Counts entries, not distinct handlers: one handler registered twice counts as two.
std::size_t HandlerCount() {
  std::lock_guard<std::mutex> lock(Handlers().mutex);
  return Handlers().regs.size();
}

}  // namespace qyxmsghandler
