// OPERATA_API marks what libOperata.so exports: the screen classes later packages derive from. The library is
// built with hidden visibility; on ELF the same mark serves the library and its users.
#pragma once

#define OPERATA_API __attribute__((visibility("default")))
