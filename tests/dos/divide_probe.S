# SPDX-License-Identifier: MIT
# A test image of the 64-bit division helpers alone, the same object file
# tavlen.com links, behind an entry the emulator's tests drive
# (tests/dos/bare_pc.h): they put a count of cases at offset 4000h and the
# cases from 4010h, each a dividend and a divisor of 8 bytes, run it, and
# read from 8000h, for each case, 40 bytes: the unsigned quotient and
# remainder, the signed quotient and remainder, and EBX and ESP as the
# helpers left them. The loop itself keeps its place in ESI, EDI and EBP,
# which the helpers must keep too. It ends through int 21h function 4Ch.
        .code16
        .section .start, "ax", @progbits
        .globl _start
_start:
        movzwl %sp, %esp
        movzwl 0x4000, %ebp
        movl $0x4010, %esi
        movl $0x8000, %edi
1:      testl %ebp, %ebp
        jz 2f
        movl $0x5AA5C3E1, %ebx
        leal 8(%edi), %eax
        pushl %eax
        pushl 12(%esi)
        pushl 8(%esi)
        pushl 4(%esi)
        pushl (%esi)
        calll __udivmoddi4
        addl $20, %esp
        movl %eax, (%edi)
        movl %edx, 4(%edi)
        leal 24(%edi), %eax
        pushl %eax
        pushl 12(%esi)
        pushl 8(%esi)
        pushl 4(%esi)
        pushl (%esi)
        calll __divmoddi4
        addl $20, %esp
        movl %eax, 16(%edi)
        movl %edx, 20(%edi)
        movl %ebx, 32(%edi)
        movl %esp, 36(%edi)
        addl $16, %esi
        addl $40, %edi
        decl %ebp
        jmp 1b
2:      movw $0x4C00, %ax
        int $0x21

        .section .note.GNU-stack, "", @progbits
