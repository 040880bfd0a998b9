#pragma once
// Shared inside the remote phonebook's sources only.
#include <cstdint>
#include <functional>
#include <string>

namespace NS_DIRECTORY {

class CContactRemoteModel;

// The download whose page the calling worker is parsing: additions, sorts
// and sub-page downloads are taken only while that page is still the one
// this download was started for.
struct RemoteParseContext {
  std::uint64_t generation;
  std::string pageUrl;
};

class RemoteParseScope {
 public:
  explicit RemoteParseScope(RemoteParseContext* context);
  ~RemoteParseScope();
  RemoteParseScope(const RemoteParseScope&) = delete;
  RemoteParseScope& operator=(const RemoteParseScope&) = delete;

 private:
  RemoteParseContext* m_pPrevious;
};

// The model when it exists (never creates it).
CContactRemoteModel* RemoteModelForParser();
// Parse a downloaded page on the worker; false when no model exists.
bool RemoteParseOnWorker(const std::string& localPath, const std::string& url, const std::string& content,
                         std::uint64_t generation);
// Runs fn with the model while no release can delete it; false when no
// model exists.
bool RemoteRunWithModel(const std::function<bool(CContactRemoteModel*)>& fn);

}  // namespace NS_DIRECTORY
