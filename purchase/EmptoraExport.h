// EMPTORA_API marks what libEmptora.so exports: the screen classes later packages derive from and the purchase
// calculation procedures their screens call. The library is built with hidden visibility; on ELF the same mark serves
// the library and its users.
#pragma once

#define EMPTORA_API __attribute__((visibility("default")))
