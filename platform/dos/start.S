# SPDX-License-Identifier: MIT
# The start of tavlen.com and the two handlers DOS calls. DOS loads a .COM
# file at offset 100h of one segment and jumps there with CS = DS = ES = SS
# and SP near the segment's end. The C++ code is compiled with -m16: 32-bit
# code with operand-size prefixes, whose functions return with retl, so
# they are called with calll; and it computes addresses from the whole of
# ESP, so ESP's upper half must be zero.
        .code16

        .section .start, "ax", @progbits
        .globl _start
_start:
        cld
        # DOS leaves whatever was in memory where .bss lies: zero it.
        movw $__bss_start, %di
        movw $__bss_end, %cx
        subw %di, %cx
        xorb %al, %al
        rep stosb
        movzwl %sp, %esp
        movw %sp, initial_sp
        # The command line in the PSP is never looked at: arguments are
        # ignored. main ends the process through function 4Ch.
        calll main
        movw $0x4CFF, %ax
        int $0x21

        .text
# Int 23h, Ctrl-C or Ctrl-Break: DOS calls it from inside an int 21h call,
# with that call's registers. The run never goes back there, so the stack
# starts over at the program's own, with the program's segment in DS and ES
# as the C++ code needs.
        .globl tavlen_int23_entry
tavlen_int23_entry:
        cli
        movw %cs, %ax
        movw %ax, %ds
        movw %ax, %es
        movw %ax, %ss
        movzwl initial_sp, %esp
        sti
        cld
        calll tavlen_control_c

# Int 24h, critical error: DOS calls it on its own stack and with its own
# DS, so the notes go through CS, the program's segment. DI's low byte is
# the fault code. AL = 3 answers "fail": DOS makes the call in progress
# fail, and the program goes on. Every other register stays as it was.
        .globl tavlen_int24_entry
tavlen_int24_entry:
        movb $1, %cs:tavlen_critical_raised
        movw %di, %cs:tavlen_critical_code
        movb $3, %al
        iret

        .bss
        .balign 2
initial_sp:
        .skip 2

        .section .note.GNU-stack, "", @progbits
