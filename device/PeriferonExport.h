// PERIFERON_API marks what libPeriferon.so exports: the device classes its tests and later packages reach. The
// library is built with hidden visibility; on ELF the same mark serves the library and its users.
#pragma once

#define PERIFERON_API __attribute__((visibility("default")))
