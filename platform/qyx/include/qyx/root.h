#pragma once
// Device paths (/config, /phone, /data, /tmp ...) stay logical everywhere:
// in tables, stored files, configuration values and messages. They are put
// under the root prefix only where a file is touched. The root comes from
// the environment variable PHONE_ROOT ("/" when unset); tests set their own.
#include <string>

namespace qyx {

// The root prefix in force, without a trailing slash ("" for "/").
std::string GetRoot();

// Replace the root prefix (tests, the sample run). An empty text means "/".
void SetRoot(const std::string& root);

// The real path of a logical one: absolute logical paths are put under the
// root; relative paths are returned unchanged. A path already under the root
// is not prefixed twice.
std::string RealPath(const std::string& logical);

// The logical path of a real one (the inverse of RealPath); paths outside the
// root are returned unchanged.
std::string LogicalPath(const std::string& real);

}  // namespace qyx
