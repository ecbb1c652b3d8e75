# SPDX-License-Identifier: MIT
# The 64-bit division helpers the compiler calls in a program built for a
# 16-bit target, where no compiler runtime is linked:
#   uint64_t __udivmoddi4(uint64_t a, uint64_t b, uint64_t* remainder)
#   int64_t  __divmoddi4(int64_t a, int64_t b, int64_t* remainder)
# The signed one truncates toward zero and gives the remainder the
# dividend's sign, as C++'s / and % do. A remainder pointer of 0 is allowed.
# They are called as the compiled code calls any function: with calll, the
# arguments on the stack in 32-bit slots, the result in EDX:EAX, EBX, ESI,
# EDI and EBP kept, and retl. A divisor of 0 faults as the CPU's own
# division does; the count never divides by 0.
        .code16
        .text

# EDX:EAX divided by ECX:EBX: the quotient in EDX:EAX, the remainder in
# ECX:EBX. ESI and EDI are not kept.
divide:
        testl %ecx, %ecx
        jnz .Lwide
        # A divisor of 32 bits: two 386 divisions. The first gives the
        # quotient's upper half, and its remainder, being below the divisor,
        # makes the second's upper half, so neither overflows.
        movl %eax, %esi
        movl %edx, %eax
        xorl %edx, %edx
        divl %ebx
        xchgl %eax, %esi
        divl %ebx
        movl %edx, %ebx
        movl %esi, %edx
        retl
.Lwide:
        # A divisor of 2^32 or more: the quotient fits 32 bits, and the
        # dividend's upper half is below the divisor, so it starts as the
        # remainder; then one bit of the lower half at a time, 32 steps,
        # DL counting them. Before the last shift the remainder is at most
        # the dividend's upper 63 bits, so no bit is ever shifted out of it.
        movl %edx, %esi
        xorl %edi, %edi
        xorl %edx, %edx
        movb $32, %dl
1:      addl %eax, %eax
        adcl %esi, %esi
        adcl %edi, %edi
        cmpl %ecx, %edi
        jb 3f
        ja 2f
        cmpl %ebx, %esi
        jb 3f
2:      subl %ebx, %esi
        sbbl %ecx, %edi
        incw %ax
3:      decb %dl
        jnz 1b
        movl %esi, %ebx
        movl %edi, %ecx
        retl

# The arguments, after the return address and the three registers kept.
#define DIVIDEND 16(%esp)
#define DIVIDEND_HIGH 20(%esp)
#define DIVISOR 24(%esp)
#define DIVISOR_HIGH 28(%esp)
#define REMAINDER 32(%esp)

        .globl __udivmoddi4
__udivmoddi4:
        pushl %ebx
        pushl %esi
        pushl %edi
        movl DIVIDEND, %eax
        movl DIVIDEND_HIGH, %edx
        movl DIVISOR, %ebx
        movl DIVISOR_HIGH, %ecx
        calll divide
        jmp .Lstore

        .globl __divmoddi4
__divmoddi4:
        pushl %ebx
        pushl %esi
        pushl %edi
        movl DIVIDEND, %eax
        movl DIVIDEND_HIGH, %edx
        movl DIVISOR, %ebx
        movl DIVISOR_HIGH, %ecx
        # The magnitudes, divided unsigned: the most negative value is its
        # own magnitude as an unsigned number, so it needs no case of its
        # own. Then the quotient is negative when the signs differ, the
        # remainder when the dividend is.
        movl %edx, %edi
        xorl %ecx, %edi
        pushl %edi
        pushl %edx
        testl %edx, %edx
        jns 1f
        negl %edx
        negl %eax
        sbbl $0, %edx
1:      testl %ecx, %ecx
        jns 1f
        negl %ecx
        negl %ebx
        sbbl $0, %ecx
1:      calll divide
        popl %edi
        testl %edi, %edi
        jns 1f
        negl %ecx
        negl %ebx
        sbbl $0, %ecx
1:      popl %edi
        testl %edi, %edi
        jns .Lstore
        negl %edx
        negl %eax
        sbbl $0, %edx
.Lstore:
        movl REMAINDER, %esi
        testl %esi, %esi
        jz 1f
        movl %ebx, (%esi)
        movl %ecx, 4(%esi)
1:      popl %edi
        popl %esi
        popl %ebx
        retl

        .section .note.GNU-stack, "", @progbits
