# SPDX-License-Identifier: MIT
# The start of tavlen.com and the two handlers DOS calls. DOS loads a .COM
# file at offset 100h of the block it gives it and jumps there with
# CS = DS = ES = SS and SP at the top of the block (FFFEh when the block
# holds 64 KB or more); it promises nothing about DF or the upper halves of
# the 32-bit registers. The C++ code is compiled with -m16: 32-bit code
# with operand-size prefixes, whose functions return with retl, so they
# are called with calll; and it computes addresses from the whole of ESP,
# so ESP's upper half must be zero.
        .code16
# The preprocessor defines i386 as 1, which would rename the .arch below.
#undef i386

        .section .start, "ax", @progbits
        .globl _start
# Up to the CPU's check this is 8086 code, so that an 8086 or a 286 gets
# there.
        .arch i8086
_start:
        cld
        # The stack DOS gave: from SP down, and no further than the block
        # it loaded the program into, whose end PSP:0002h holds (a block
        # smaller than 64 KB has SP at its top, but a DOS may leave SP at
        # FFFEh whatever the block): the stack starts at the lower of the
        # two, before anything is pushed. The block holds the image and a
        # word above it, which is room enough for the checks.
        movw %sp, %ax
        movw 2, %dx
        movw %cs, %cx
        subw %cx, %dx
        cmpw $0x1000, %dx
        jae 1f
        movb $4, %cl
        shlw %cl, %dx
        cmpw %dx, %ax
        jbe 1f
        movw %dx, %ax
1:      movw %ax, %sp
        # DOS's version comes first, as how every refusal ends depends on
        # it. DOS 1 lacks function 30h and hands AL back as it was: 0, which
        # DOS 5 and later also take for "the OEM number in BH". CL keeps the
        # major version, 0 on DOS 1; the checks below leave CX alone.
        movw $0x3000, %ax
        int $0x21
        xchgw %ax, %cx
        # FLAGS bits 12-15 read back as 1 whatever is put there on an 8086,
        # and as 0 in real mode on a 286; a 386 keeps bits 12-14 as set.
        pushf
        popw %bx
        movw %bx, %ax
        andw $0x0FFF, %ax
        pushw %ax
        popf
        pushf
        popw %ax
        andw $0xF000, %ax
        cmpw $0xF000, %ax
        je .Lno_386
        movw %bx, %ax
        orw $0x7000, %ax
        pushw %ax
        popf
        pushf
        popw %ax
        pushw %bx
        popf
        testw $0x7000, %ax
        jz .Lno_386
        # DOS 3.0 is the first whose int 24h takes the answer "fail", which
        # the program's handler gives (tavlen_int24_entry).
        movw $old_dos_message, %si
        movb $10, %bl         # DOS's "invalid environment"
        cmpb $3, %cl
        jb .Lrefuse
        # The run needs its data below and its stack above __stack_floor
        # (tavlen.ld). This comes before .bss is cleared, which in too
        # small a block lies past it.
        cmpw $__stack_floor, %sp
        jb .Lno_memory
        .arch i386
        # The C++ code computes addresses from the whole of ESP.
        movzwl %sp, %esp
        # DOS leaves whatever was in memory where .bss lies: zero it.
        movw $__bss_start, %di
        movw $__bss_end, %cx
        subw %di, %cx
        xorb %al, %al
        rep stosb
        movw %sp, initial_sp
        # The command line in the PSP is never looked at: arguments are
        # ignored. main ends the process through function 4Ch.
        calll main
        movw $0x4CFF, %ax
        int $0x21

# The refusals: one line through function 06h, which checks no Ctrl-C, and
# the status, before any vector or file is touched. 8086 code.
        .arch i8086
.Lno_386:
        movw $no_386_message, %si
        movb $11, %bl
        jmp .Lrefuse
.Lno_memory:
        movw $no_memory_message, %si
        movb $8, %bl          # DOS's "insufficient memory"
.Lrefuse:
        lodsb
        testb %al, %al
        jz 2f
        movb %al, %dl
        movb $0x06, %ah
        int $0x21
        jmp .Lrefuse
2:      movb %bl, %al
        movb $0x4C, %ah
        # DOS 1 has no function 4Ch, and no status: int 20h ends the program
        # there, which needs CS at the PSP, as a .COM program's is.
        testb %cl, %cl
        jz 3f
        int $0x21
3:      int $0x20
        .arch i386

        .section .rodata
no_386_message:
        .asciz "tavlen needs a 386 or later\r\n"
no_memory_message:
        .asciz "Not enough memory\r\n"
old_dos_message:
        .asciz "tavlen needs DOS 3.0 or later\r\n"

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
