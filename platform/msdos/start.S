/*
 * Entry of a tiny-model .COM.  DOS loads the image at offset 100h with CS, DS,
 * ES and SS all pointing at the program segment prefix.  The compiled code
 * addresses its stack through ESP, so the high half of ESP must be zero.
 */
        .code16
        .section .startup, "ax"
        .globl  _start
_start:
        cld
        /*
         * The whole program lives in one 64 KiB segment; DOS may have given
         * less than that when memory is short, and the stack would then
         * overwrite whatever follows.  The PSP word at offset 2 is the first
         * segment past the program's memory.
         */
        movw    %cs, %ax
        movw    0x2, %bx
        subw    %ax, %bx
        cmpw    $0x1000, %bx
        jb      no_memory
        movl    $0xFFF0, %esp

        /*
         * The flat image carries no .bss bytes: whatever DOS left there is
         * garbage.
         */
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb

        /* Static constructors, should any object need one. */
        movw    $__init_array_start, %si
next_constructor:
        cmpw    $__init_array_end, %si
        jae     constructors_done
        pushw   %si
        calll   *(%si)
        popw    %si
        addw    $4, %si
        jmp     next_constructor
constructors_done:
        calll   panelset_dos_main
        /* The entry never returns; should it do so, end with a failure code. */
        movw    $0x4C01, %ax
        int     $0x21

no_memory:
        movw    $no_memory_text, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4C01, %ax
        int     $0x21

no_memory_text:
        .ascii  "Not enough memory to run.\r\n$"
