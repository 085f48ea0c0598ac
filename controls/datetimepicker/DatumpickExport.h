// DATUMPICK_API marks what libDatumpick.so exports. The library is built with hidden visibility, so only the classes (with their
// type information, so dynamic_cast and catch work across libraries), functions and variables that carry the
// mark are seen by other libraries and programs. On ELF the same mark serves the library and its users.
#pragma once

#define DATUMPICK_API __attribute__((visibility("default")))
