// Host functions of the voice channel outside the talk logic.
#include "Mondrel/voice_host.h"

#include <utility>

#include "Sorvel/statusmanager.h"
#include "ondrel/ondrel.h"

// UI manager: in the host process when it has one (weak references, null
// otherwise).
#pragma weak IsTopWndTalk
#pragma weak IsTopWndIdle

namespace mondrel {
namespace {

struct HostFunctions {
  AddStatusFn add;
  RemoveStatusFn remove;
  TopWindowFn isTalk;
  TopWindowFn isIdle;
};

HostFunctions& Host() {
  static HostFunctions host;
  return host;
}

}  // namespace

void SetStatusFunctions(AddStatusFn add, RemoveStatusFn remove) {
  Host().add = std::move(add);
  Host().remove = std::move(remove);
}

void SetTopWindowFunctions(TopWindowFn isTalk, TopWindowFn isIdle) {
  Host().isTalk = std::move(isTalk);
  Host().isIdle = std::move(isIdle);
}

void AddStatus(int id, const std::string& text) {
  if (Host().add) {
    Host().add(id, text);
  } else {
    Sorvel_AddStatus(id, text);
  }
}

void RemoveStatus(int id) {
  if (Host().remove) {
    Host().remove(id);
  } else {
    Sorvel_RemoveStatus(id);
  }
}

bool IsTopWndTalk() {
  if (Host().isTalk) return Host().isTalk();
  return &::IsTopWndTalk != nullptr && ::IsTopWndTalk();
}

bool IsTopWndIdle() {
  if (Host().isIdle) return Host().isIdle();
  return &::IsTopWndIdle != nullptr && ::IsTopWndIdle();
}

}  // namespace mondrel
