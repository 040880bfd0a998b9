#pragma once
// Error ids of the contacts directory. The directory makes one the current
// error (Sorvel_SetErrorId) when it refuses an operation; the status library
// holds the text of each (Sorvel_GetErrorInfo, Sorvel_RGetStringByErrorId).
enum DirectoryErrorId {
  DIR_ERR_NONE = 0,
  DIR_ERR_GROUP_NAME_EXISTS = -1,    // "Group name already existed!"
  DIR_ERR_CONTACT_NAME_EXISTS = -2,  // "Contact name already existed!"
  DIR_ERR_INVALID_GROUP_ID = -3,     // "Invalid group id!"
  DIR_ERR_GROUP_NOT_FOUND = -4,      // "Group not existed!"
  DIR_ERR_CONTACT_NOT_FOUND = -5,    // "Contact not existed!"
  DIR_ERR_FIXED_GROUP = -6,          // the two fixed groups cannot go (no text)
  DIR_ERR_CONTACT_LIST_FULL = -7,    // "Contact list is full!"
  DIR_ERR_BLACKLIST_FULL = -8,       // "Sorry,Only 30 Blacklists are allowed!"
  DIR_ERR_GROUP_LIST_FULL = -9,      // "Group list is full!"
  DIR_ERR_NOT_LOCAL = -10,           // "Contact is not local!"
  DIR_ERR_NOT_BLACK = -12,           // "Contact is not black!"
  DIR_ERR_SYNCING = -13,             // "Contact is syncing!"
  DIR_ERR_NO_MEMORY = -50,           // "Fail to alloc memory!"
  DIR_ERR_ARGS = -100,               // "Args Error!"
};
