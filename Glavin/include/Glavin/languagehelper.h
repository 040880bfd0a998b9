#pragma once
// The GUI language and translation service (CLanguageHelper, declared with
// the other libraries' view of it in shared/glavin/language_helper.h).
//
// Language files: /phone/resource/language/<n>.GUI.<Lang>.lang, read as wide
// text (UTF-16 with either byte-order mark, or UTF-8). Entries are
//   "key" = "translation"
// (spaces and tabs around "="; \" inside key or translation is a quote and
// \n in either a line feed); header lines "Name = ..." and "FONT = ..." give
// the display name and the font. Everything else is skipped.
//
// Deferred translation: a widget holds the marker of a key ("?`", the key's
// byte length as two digits, the key) and the style replaces it by the
// translation when painting (ParseLangText), so a language switch shows at
// the next paint. A key of 100 bytes or more is never marked (two digits
// cannot state its length).
//
// GUI thread only.
#include <QString>

#include "shared/glavin/language_helper.h"

// The marker prefix.
extern const char kLangMarkerPrefix[3];
