// STEMWERK_API marks what libStemwerk.so exports, including what its parts (the object libraries
// stemwerk_utils, stemwerk_connection, stemwerk_forms) contribute. The library is built with hidden visibility,
// so only the classes (with their type information, so dynamic_cast and catch work across libraries), functions
// and variables that carry the mark are seen by other libraries and programs. On ELF the same mark serves the
// library and its users.
#pragma once

#define STEMWERK_API __attribute__((visibility("default")))
