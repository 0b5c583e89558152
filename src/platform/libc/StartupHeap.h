#pragma once

namespace platform::libc {

/**
 * Maps in, with one call, the heap the start-up is about to fill. Each page the heap grows by is
 * otherwise mapped at its first touch, one fault at a time, and on a virtual machine a fault costs
 * ten times what mapping the same page costs in a batch: most of the main thread's faults between
 * the Qt application and the first window were the heap's (FreeType's tables of each CJK face among
 * them, blocks large enough that malloc gave each fresh pages of its own).
 *
 * Blocks up to the size prepared now come from the heap, and the heap keeps up to twice that much
 * free at its top rather than giving it back at once: the values malloc's own adaptive rule reaches
 * after freeing one such block. Call it first in main, before any other thread starts: the heap
 * prepared is the main thread's. Does nothing where malloc is not glibc's (the sanitizers bring
 * their own).
 */
void prepareStartupHeap();

} // namespace platform::libc
