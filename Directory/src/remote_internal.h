#pragma once
// Shared inside the remote phonebook's sources only.
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace NS_DIRECTORY {

class CContactRemoteModel;

// The directory entries of one page as read from its document, in document
// order: names and numbers are views into the page's own buffer (or into
// owned, for a text that was not one piece of it). The views live as long
// as the document's buffer; the model copies them when it files the entries.
struct RemoteUnitTexts {
  struct Unit {
    std::string_view name;
    std::uint32_t firstNumber;  // index into numbers
    std::uint32_t numberCount;
  };
  std::vector<Unit> units;
  std::vector<std::string_view> numbers;
  std::list<std::string> owned;

  void Clear() {
    units.clear();
    numbers.clear();
    owned.clear();
  }
};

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
