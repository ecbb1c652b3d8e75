/* SPDX-License-Identifier: MIT */
/* tavlen.com: one tiny-model segment. DOS puts the PSP at offset 0 and the
   file's bytes from offset 100h, where _start must be the first byte. The
   file holds code and data; .bss follows them in memory only, and the
   stack grows down from the segment's end towards it. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.start))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  /* Constructors would need a caller; every static here is constant. */
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.gcc_except_table*) }
}

/* The lowest SP a run may start from: the data below, and 576 bytes of
   stack above, the most a run uses (444 bytes, the deepest of the
   emulator's runs, tests/dos/image_test.cpp) and a margin of at least 128.
   The start-up refuses a smaller stack with "Not enough memory". */
__stack_floor = __bss_end + 576;

ASSERT(SIZEOF(.init_array) == 0, "tavlen.com cannot run static constructors")
/* At least 8 KB of the segment stay for the stack. */
ASSERT(__bss_end <= 0xE000, "tavlen.com leaves too little room for its stack")
