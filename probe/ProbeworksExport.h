// PROBEWORKS_API marks what libProbeworks.so exports: the screen classes its tests cast to. The library is built
// with hidden visibility; on ELF the same mark serves the library and its users.
#pragma once

#define PROBEWORKS_API __attribute__((visibility("default")))
