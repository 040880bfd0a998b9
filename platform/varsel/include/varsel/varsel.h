#pragma once
// Varsel, the input-method library: decides what the keypad types into a
// text field. Each field has one current input method, named
//   "2aB"       letters, upper and lower case, and digits
//   "abc"       lower-case letters and digits
//   "123"       digits
//   "123_Dial"  dialling characters (digits, "*", "#")
//   "123_IP"    digits and the dot of an address
//
// This build is the recording stand-in: every call is recorded and the
// method chosen per field is kept for tests (varsel/varsel_test.h); no key
// press is translated.
class QWidget;

// Makes name the current input method of the text field. 0 when switched;
// -1 (nothing changes) for a null field or a name that is none of the five.
int qSetCurrentIME(QWidget* widget, const char* name);
