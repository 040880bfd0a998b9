#pragma once
// The input kind of a text field: it decides the field's maximum length, the
// check of its text and the keypad's input method. Any value outside 0 to 14
// behaves like EDIT_TYPE_OTHER.
enum EDIT_TYPE : int {
  EDIT_TYPE_NAME = 0,
  EDIT_TYPE_SERVER_NAME = 1,
  EDIT_TYPE_PASSWORD = 2,
  EDIT_TYPE_PHONE_NUMBER = 3,
  EDIT_TYPE_IPV4 = 4,
  EDIT_TYPE_PORT = 5,
  EDIT_TYPE_NETMASK = 6,
  EDIT_TYPE_SERVER = 7,
  EDIT_TYPE_DIAL = 8,
  EDIT_TYPE_MAIL = 9,
  EDIT_TYPE_NUMBER = 10,
  EDIT_TYPE_DTMF = 11,
  EDIT_TYPE_URL = 12,
  EDIT_TYPE_AES = 13,
  EDIT_TYPE_OTHER = 14,
};
