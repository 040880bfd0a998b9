#pragma once
// Checks and repairs of XML text before a parser sees it.
//
// The XML parsers of the system (TinyXML for local files and the base
// library's XML tree, RapidXml for downloaded pages and contact files)
// recurse once per element level and trust their input's bytes. Every text
// from outside passes these functions first:
//
// - CheckXmlMarkup walks the markup with the lexical rules that both
//   parsers agree on and measures the element nesting. Anything the two
//   parsers could read differently (a '<' not followed by a name, '/', '!'
//   or '?'; '<' inside an attribute value; an unquoted attribute value; a
//   '[' or '<' inside a <!...> declaration; a '>' inside a processing
//   instruction; white space other than space, tab, CR and LF inside a tag)
//   is refused, so the depth it measures is the depth the parser reaches.
//   The walk ends at the first NUL byte, as the parsers do.
// - The UTF-8 helpers decide what TinyXML will read as UTF-8 and make sure
//   that text is valid UTF-8: TinyXML steps over a multi-byte character by
//   its lead byte alone and would read past the end of the text on a lead
//   byte at its end.
#include <cstddef>
#include <string>

namespace qyx {

// Deepest element nesting any parse of the system accepts.
constexpr int kMaxXmlNesting = 256;

enum XmlMarkupResult {
  XML_MARKUP_OK = 0,
  XML_MARKUP_TOO_DEEP = 1,   // element nesting over the bound
  XML_MARKUP_AMBIGUOUS = 2,  // markup outside the rules above
};

// Checks the text (size bytes, or up to its first NUL). The deepest nesting
// seen goes to *depth when given; a short reason to *why on refusal.
// *markupInElements (when given) tells whether a comment, CDATA section,
// declaration or processing instruction lies inside an element, where it
// can split an element's text into parts.
XmlMarkupResult CheckXmlMarkup(const char* text, std::size_t size, int maxDepth = kMaxXmlNesting,
                               int* depth = nullptr, const char** why = nullptr,
                               bool* markupInElements = nullptr);

// Well-formed UTF-8: no stray continuation or lead bytes, no overlong forms,
// no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const char* text, std::size_t size);
inline bool IsValidUtf8(const std::string& text) { return IsValidUtf8(text.data(), text.size()); }

// Every byte that does not belong to a valid sequence becomes U+FFFD.
// Returns the number of bytes replaced (0: the text was valid).
std::size_t RepairUtf8(std::string* text);
// The text repaired as above (valid text comes back unchanged).
std::string ValidUtf8(const std::string& text);

// Each byte taken as an ISO-8859-1 character, written as UTF-8.
std::string Latin1ToUtf8(const std::string& text);

enum XmlTextEncoding {
  XML_TEXT_UNDECLARED = 0,  // no BOM, no declaration with an encoding
  XML_TEXT_UTF8 = 1,        // BOM, or declared UTF-8 (or a declaration without encoding)
  XML_TEXT_OTHER = 2,       // declared another encoding: parsed byte by byte
};

// The encoding a parser takes from the text's start: a UTF-8 BOM, or a
// first node "<?xml ...?>" and its encoding pseudo-attribute.
XmlTextEncoding DetectXmlEncoding(const char* text, std::size_t size);

// Makes a document's text safe for TinyXML and the base library's tree, in
// place: cut at the first NUL; text that will be read as UTF-8 is made
// valid (a declaration-less document that is not UTF-8 is taken as
// ISO-8859-1 and converted, a declared UTF-8 one is repaired); then the
// markup is checked. False (with a trace naming what, e.g. the file) when
// the document is refused; *repairs counts the bytes replaced or converted.
bool PrepareXmlText(std::string* text, const char* what, int maxDepth = kMaxXmlNesting,
                    std::size_t* repairs = nullptr);

}  // namespace qyx
