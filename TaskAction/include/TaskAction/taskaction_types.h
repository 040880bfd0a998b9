#pragma once
// Request types (which worker runs an action) and result codes of task
// actions. Both cross library interfaces as plain integers.

namespace NS_TA {

enum TaskActionRequestType {
  TA_REQUEST_NONE = 0,                   // set by no concrete action; no worker takes it
  TA_REQUEST_LOCAL_FILE = 1,             // CLocalFileAction: a general worker
  TA_REQUEST_NETWORK_FILE = 2,           // CNetworkFileAction and derived: a general worker
  TA_REQUEST_LDAP = 3,                   // CLdapAction: "ThreadPostLDAP"
  TA_REQUEST_RING_FILE = 4,              // CRingFileAction: a general worker
  TA_REQUEST_LOCAL_CONTACT_SEARCH = 5,   // directory: "ThreadLocalContactSearch" (collapsed)
  TA_REQUEST_SUPER_SEARCH = 6,           // supersearch: "ThreadLocalContactSearch"
  TA_REQUEST_SUPER_SEARCH_CB_DATA = 7,   // supersearch: a general worker
  TA_REQUEST_REMOTE_CONTACT_SEARCH = 8,  // directory: a general worker
  TA_REQUEST_XML_BROWSER_PARSER = 9,     // xmlbrowser: a general worker
  TA_REQUEST_LOCAL_CONTACT_SAVE = 10,    // directory: a general worker
  TA_REQUEST_MAX = 10
};

enum TaskActionErrorType {
  TA_NO_ERROR = 0,                      // success
  TA_MEMORY_ERROR = 40,                 // a needed helper object or buffer is missing
  TA_FILE_PATH_EMPTY = 42,              // the local file path is empty
  TA_FILE_OPEN_FAILED = 43,             // the file could not be opened
  TA_FILE_NOTHING_TO_WRITE = 44,        // empty content to write
  TA_FILE_EMPTY = 45,                   // the file is empty
  TA_OPERATION_NOT_SUPPORTED = 46,      // write of a network file, ring upload, search write
  TA_DOWNLOAD_FAILED = 47,              // the download failed
  TA_DOWNLOAD_TOO_LARGE = 48,           // the download exceeds the action's maximum size
  TA_LDAP_NOT_BOUND = 55,               // no LDAP binding
  TA_LDAP_KEY_EMPTY = 56,               // the LDAP search key is empty
  TA_LDAP_SEARCH_FAILED = 57,           // key of 50 characters or more, or the search failed
  TA_LDAP_RESULT_FAILED = 59,           // the LDAP result could not be fetched
  TA_LDAP_WRITE_NOT_SUPPORTED = 60,     // LDAP write requested
  TA_LOCAL_SEARCH_FAILED = 70,          // the local contact search failed
  TA_SUPER_SEARCH_WINDOW_INVALID = 72,  // the unified search's requested window is invalid
  TA_URL_NO_ANSWER = 73,                // URL check: no valid answer
  TA_URL_ANSWER_NOK = 74,               // URL check: the server answered "NOK"
  TA_URL_ANSWER_OTHER = 75,             // URL check: the server answered something else
  TA_URL_TIMEOUT = 76,                  // URL check: the answer timed out
  TA_OTHER_ERROR = 80                   // initial value; general failure
};

}  // namespace NS_TA
